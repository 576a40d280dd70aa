"""The README's quick start runs as it is written: each Python block under
"Quick start" runs in a fresh interpreter and prints what its closing
comment line says."""

import os
import re
import unittest

import korvex_testbed

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def quick_start_blocks():
    with open(README, encoding="utf-8") as f:
        text = f.read()
    section = text.split("## Quick start", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```python\n(.*?)```", section, re.S)


class QuickStartTest(unittest.TestCase):
    def test_blocks_print_what_they_say(self):
        blocks = quick_start_blocks()
        # One block per module.
        self.assertEqual([m for m in ("korvex.tessaline", "korvex.kubrix")
                          if any("import " + m in code for code in blocks)],
                         ["korvex.tessaline", "korvex.kubrix"])
        for code in blocks:
            expected = code.rstrip("\n").rsplit("\n", 1)[1]
            self.assertTrue(expected.startswith("# "), expected)
            with self.subTest(code.split("\n", 2)[1]):
                result = korvex_testbed.run_fresh(code)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected[2:] + "\n")


if __name__ == "__main__":
    unittest.main()
