"""tools/include_layers.py over a scratch tree: a few folders of the order
with one source each. An include that runs up the order fails the check,
naming both files; includes of the same folder, of a folder below and of
the host layer pass."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "include_layers.py")

# Each case: (what it shows, {file: include lines}, the faults expected as
# (source, header) pairs; a header None stands for a fault without one).
CASES = [
    ("down, own folder and host", {
        "pyrt/objects/a.cpp": ['"objects/a.h"', '"base/b.h"', '"host_environment.h"',
                               '<Python.h>'],
        "generic/g.h": ['"objects/a.h"', '"placeholders/p.h"'],
        "kubrix/k.h": ['"../tessaline/t.h"', '"kubrix_gen.h"', '"generic_core.h"'],
    }, []),
    ("up", {
        "pyrt/base/b.cpp": ['"base/b.h"', '"objects/a.h"'],
        "pyrt/placeholders/p.h": ['"generic_core.h"'],
        "tessaline/t.h": ['"../kubrix/k.h"'],
    }, [("pyrt/base/b.cpp", "pyrt/objects/a.h"),
        ("pyrt/placeholders/p.h", "generic/generic_core.h"),
        ("tessaline/t.h", "kubrix/k.h")]),
    ("no file, no place", {
        "pyrt/convert/c.cpp": ['"PyH_Pen_7C757331.h"'],
        "pyrt/extra/e.h": ['"base/b.h"'],
    }, [("pyrt/convert/c.cpp", None), ("pyrt/extra/", None)]),
]

HEADERS = ["pyrt/base/b.h", "pyrt/objects/a.h", "pyrt/placeholders/p.h", "generic/generic_core.h",
           "tessaline/t.h", "kubrix/k.h", "host/host_environment.h"]


class IncludeLayersTest(unittest.TestCase):
    def run_tool(self, files, *args):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        for path in set(HEADERS) | set(files):
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "a") as f:
                for name in files.get(path, []):
                    f.write("#include %s\n" % name)
        return subprocess.run([sys.executable, TOOL, root] + list(args), stdout=subprocess.PIPE,
                              universal_newlines=True)

    def test_cases(self):
        for what, files, expected in CASES:
            with self.subTest(what):
                result = self.run_tool(files)
                lines = [l for l in result.stdout.splitlines() if not l[0].isdigit()]
                self.assertEqual(result.returncode, 1 if expected else 0, result.stdout)
                self.assertEqual(len(lines), len(expected), result.stdout)
                for (source, header), line in zip(sorted(expected), sorted(lines)):
                    self.assertTrue(line.startswith(source), line)
                    if header is not None:
                        self.assertIn("includes " + header, line)
                        self.assertIn("%s/ stands above %s/" % (header.rsplit("/", 1)[0],
                                                                source.rsplit("/", 1)[0]), line)

    def test_pairs(self):
        result = self.run_tool({"pyrt/base/b.cpp": ['"objects/a.h"', '"objects/a.h"'],
                                "pyrt/objects/a.cpp": ['"base/b.h"']}, "--pairs")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines(),
                         ["pyrt/base/ and pyrt/objects/: 2/1",
                          "1 pairs of folders include each other"])


if __name__ == "__main__":
    unittest.main()
