"""tools/include_layers.py over a scratch tree: a few folders of the order
with one source each. An include that runs up the order fails the check,
naming both files; includes of the same folder, of a folder below and of
the host layer pass. So does a name declared in a folder and defined only
in one above it (a tie), naming the declaration and the definition; a name
defined in its own folder or below, or one that a folder above keeps to
itself, passes."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "include_layers.py")

# Each case: (what it shows, {file: include lines, or the file's text}, the
# faults expected as (source, header) pairs, or (source, definition, name)
# for a tie; a header None stands for a fault without one).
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
    ("declared and defined down, or kept to itself", {
        "pyrt/objects/a.h": "void down(int n);\nextern const char root_name[];\n"
                            "int own();\nint kept();\nint hidden();\n"
                            "inline int twice(int n) { return 2 * n; }\n",
        "pyrt/objects/a.cpp": "int own() { return 1; }\n",
        "pyrt/base/b.cpp": 'void down(int) {}\nextern "C" const char root_name[] = "x";\n',
        "pyrt/placeholders/p.cpp": "static int kept() { return 0; }\n"
                                   "namespace { int hidden() { return 0; } }\n"
                                   "int twice(int n);\n",
    }, []),
    ("tie up", {
        "pyrt/base/b.h": "void release(void* handle);\nextern PyTypeObject wrapper_type;\n"
                         "int kept(int n);\nnamespace pysh { int lent(); }\n",
        "pyrt/base/b.cpp": "int kept(int n) { return n; }\n",
        "pyrt/objects/a.cpp": "void release(void* handle) { free(handle); }\n"
                              "PyTypeObject wrapper_type = {};\n"
                              "int kept(double) { return 0; }\n"
                              "namespace pysh { int lent() { return 1; } }\n",
        "generic/g.h": 'extern "C" int hook();\n',
        "tessaline/t.cpp": 'extern "C" int hook() { return 0; }\n',
    }, [("pyrt/base/b.h", "pyrt/objects/a.cpp", "release"),
        ("pyrt/base/b.h", "pyrt/objects/a.cpp", "wrapper_type"),
        ("pyrt/base/b.h", "pyrt/objects/a.cpp", "pysh::lent"),
        ("generic/g.h", "tessaline/t.cpp", "hook")]),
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
                content = files.get(path, [])
                if isinstance(content, str):
                    f.write(content)
                    continue
                for name in content:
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
                for fault in expected:
                    source, header = fault[:2]
                    texts = []
                    if header is not None:
                        texts.append("includes " + header if len(fault) == 2 else
                                     "declares %s, which %s:" % (fault[2], header))
                        texts.append("%s/ stands above %s/" % (header.rsplit("/", 1)[0],
                                                               source.rsplit("/", 1)[0]))
                    found = [l for l in lines
                             if l.startswith(source) and all(t in l for t in texts)]
                    self.assertEqual(len(found), 1, (fault, result.stdout))

    def test_pairs(self):
        result = self.run_tool({"pyrt/base/b.cpp": ['"objects/a.h"', '"objects/a.h"'],
                                "pyrt/objects/a.cpp": ['"base/b.h"']}, "--pairs")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines(),
                         ["pyrt/base/ and pyrt/objects/: 2/1",
                          "1 pairs of folders include each other"])


if __name__ == "__main__":
    unittest.main()
