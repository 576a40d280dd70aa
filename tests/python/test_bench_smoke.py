"""The call-overhead benchmark still runs: a few calls of every case in a
fresh interpreter, every table printed, the allocation rule kept on every
row (later overloads included, keyword calls from 3.7 on, keyword
constructions from 3.9 on), no managed handle left behind and nothing
logged by the stand-ins while their call log is off, the code size of each
deliverable; the instruction mode prints a row per case under callgrind,
for the binding's own part and for the whole call. Nothing here judges a
time or a count."""

import os
import re
import shutil
import sys
import unittest

import korvex_testbed

SCRIPT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                       "..", "..", "bench", "call_overhead.py"))
CODE = ("import runpy, sys; sys.argv = [%r, '--calls', '20', '--runs', '1', '--imports', '1']; "
        "runpy.run_path(%r, run_name='__main__')" % (SCRIPT, SCRIPT))

# A timing row: generated; the fair floor, ratio, overhead (or '-' where the
# row has none); the plain floor, ratio, overhead; the pybind11 peer and
# ratio (or '-'); or the reason the member is not generated yet.
_VS = r"\s+\d+ns\s+(\d+\.\d+|nan)\s+[-+]\d+ns"
_NONE = r"\s+-\s+-\s+-"
_PEER = r"(\s+\d+ns\s+(\d+\.\d+|nan)|\s+-\s+-)"
TIMED = re.compile(r"^(?P<label>.{44}) (\s*\d+ns(%s|%s)%s%s|n/a: .+)$"
                   % (_VS, _NONE, _VS, _PEER))
# An allocation row: generated, floor, beyond the floor, exception objects,
# blocks held beyond the floor, verdict.
COUNTED = re.compile(r"^(?P<label>.{44}) \s*\d+\.\d+\s+\d+\.\d+\s+[-+]\d+\.\d+\s+\d+\.\d+"
                     r"\s+[-+]\d+\s+(?P<verdict>\w+)$")
# A row of the instruction mode: generated; the fair floor, ratio, overhead
# (or '-'); the plain floor, ratio, overhead; the pybind11 peer and ratio (or
# '-'); or why it is not available.
_IVS = r"\s+\d+\s+(\d+\.\d+|nan)\s+[-+]\d+"
_IPEER = r"(\s+\d+\s+(\d+\.\d+|nan)|\s+-\s+-)"
COUNTED_INSTRUCTIONS = re.compile(r"^(?P<label>.{44}) (\s*\d+(%s|%s)%s%s|n/a: .+)$"
                                  % (_IVS, _NONE, _IVS, _IPEER))
INSTRUCTIONS_CODE = ("import runpy, sys; sys.argv = [%r, '--instructions', '--calls', '20']; "
                     "runpy.run_path(%r, run_name='__main__')" % (SCRIPT, SCRIPT))
# An import row: the median time, or why the deliverable is not measured.
IMPORTED = re.compile(r"^(?P<name>korvex\.\w+) +(?P<figure>\d+\.\dms  \(min .*\)|n/a: not built)$")
# A code size row: the module's text size and file, or why there is none.
SIZED = re.compile(r"^(?P<name>korvex\.\w+) +(?P<figure>\d+  \S+\.so|n/a: .+)$")


class BenchSmokeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.result = korvex_testbed.run_fresh(CODE)
        cls.lines = cls.result.stdout.splitlines()

    def test_runs_clean(self):
        self.assertEqual(self.result.returncode, 0, self.result.stdout + self.result.stderr)
        self.assertIn("live managed handles after the run: +0", self.lines)
        self.assertIn("managed calls logged while the call log was off: 0", self.lines)

    def test_every_case_has_a_timing_row(self):
        timed = [m.group("label").strip() for m in map(TIMED.match, self.lines) if m]
        self.assertGreaterEqual(len(timed), 5, self.result.stdout)

    def test_every_available_case_has_an_allocation_row(self):
        rows = [m for m in map(COUNTED.match, self.lines) if m]
        available = [line for line in self.lines if TIMED.match(line) and "n/a:" not in line]
        self.assertEqual(len(rows), len(available), self.result.stdout)
        for row in rows:
            with self.subTest(row.group("label").strip()):
                # Keywords in a dict CPython builds: a call before 3.7, a
                # type's call (a constructor row) before 3.9.
                label = row.group("label")
                informative = "keywords" in label and sys.version_info < (
                    (3, 9) if "ctor" in label else (3, 7))
                self.assertEqual(row.group("verdict"), "info" if informative else "ok")

    def test_import_time_of_each_deliverable(self):
        rows = {m.group("name"): m.group("figure") for m in map(IMPORTED.match, self.lines) if m}
        self.assertEqual(sorted(rows), ["korvex.kubrix", "korvex.tessaline"], self.result.stdout)
        self.assertTrue(rows["korvex.tessaline"].endswith(")"), self.result.stdout)

    def test_text_size_of_each_deliverable(self):
        rows = {m.group("name"): m.group("figure") for m in map(SIZED.match, self.lines) if m}
        self.assertEqual(sorted(rows), ["korvex.kubrix", "korvex.tessaline"], self.result.stdout)
        if shutil.which("size"):
            self.assertGreater(int(rows["korvex.kubrix"].split()[0]), 0, self.result.stdout)


@unittest.skipIf(shutil.which("valgrind") is None, "valgrind is not installed")
@unittest.skipIf("libasan" in os.environ.get("LD_PRELOAD", ""),
                 "a sanitizer build does not run under valgrind")
class BenchInstructionsSmokeTest(unittest.TestCase):
    def test_every_case_has_a_row(self):
        result = korvex_testbed.run_fresh(INSTRUCTIONS_CODE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        rows = [m for m in map(COUNTED_INSTRUCTIONS.match, lines) if m]
        self.assertGreaterEqual(len(rows), 5, result.stdout)
        # Both tables, the binding's own part first, with a row per case each.
        own = [i for i, line in enumerate(lines) if line.startswith("the binding's own part")]
        whole = [i for i, line in enumerate(lines) if line == "the whole call"]
        self.assertTrue(own and whole and own[0] < whole[0], result.stdout)
        self.assertEqual(len([m for m in map(COUNTED_INSTRUCTIONS.match, lines[own[0]:whole[0]])
                              if m]) * 2, len(rows), result.stdout)
        # Some row counts the generated call and its fair floor (the peer's
        # column is '-' where the peer is not built).
        counted = [row.group(0)[44:].split()[:2] for row in rows]
        self.assertTrue(any(len(c) == 2 and c[0].isdigit() and c[1].isdigit() for c in counted),
                        result.stdout)


if __name__ == "__main__":
    unittest.main()
