"""Runs the generator's command line (`python -m korvex_gen ...`)."""

import sys

from .cli import main

sys.exit(main(sys.argv[1:]))
