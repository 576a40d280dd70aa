"""The project driver's command line: help that builds nothing and names
every option, options refused before anything builds, the jobs limit, the
supported CPython versions and the sanitizer build's generator. Each run gets
a cmake, ctest, ninja and apt-get of its own on PATH that only record how
they were called, so nothing is configured, built or installed."""

import os
import re
import stat
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
KX = os.path.join(ROOT, "kx")
VERSIONS = "3.6, 3.7, 3.8, 3.9, 3.10"
RECORDER = '#!/bin/sh\necho "$(basename "$0") $*" >> "$KX_TEST_LOG"\n'
# Every option each command takes, as its --help must name it (the options
# of every command besides).
EVERY_COMMAND = ("-j N", "--jobs N", "-h", "--help")
OPTIONS = {
    "build": (),
    "test": (),
    "demo": ("--py X.Y", "--out DIR"),
    "py": ("--py X.Y", "SCRIPT", "-c CODE", "-m MODULE"),
    "bench": ("--py X.Y", "--calls CALLS", "--runs RUNS", "--imports IMPORTS", "--instructions"),
    "sanitize": ("--py X.Y", "-R REGEX", "--tests-regex REGEX", "-E REGEX", "-L REGEX",
                 "-LE REGEX", "-I SPEC", "-U", "--rerun-failed", "--repeat MODE:N",
                 "--stop-on-failure", "-N", "-V", "-VV", "-Q"),
    "fuzz": ("--py X.Y", "--seed SEED", "--calls CALLS", "--seconds SECONDS", "--subset SUBSET",
             "--faults", "--call CALL", "--queries", "--start START",
             "--max-failures MAX_FAILURES", "--list", "--leak N"),
}
# Command lines refused before anything is configured or built, and what the
# refusal names.
REFUSED = (
    (("build", "--bogus"), "unknown option '--bogus'"),
    (("build", "everything"), "unexpected argument 'everything'"),
    (("test", "-R", "kx"), "unknown option '-R'"),
    (("demo", "--bogus"), "unknown option '--bogus'"),
    (("demo", "--py", "3.9", "--out", "x", "--bogus"), "unknown option '--bogus'"),
    (("demo", "--out"), "--out takes a value (DIR)"),
    (("py", "--bogus", "-c", "pass"), "unknown option '--bogus'"),
    (("bench", "--bogus"), "unrecognized arguments: --bogus"),
    (("bench", "--runs", "3", "--calls", "many"), "argument --calls: invalid int value: 'many'"),
    (("sanitize", "--bogus"), "unknown option '--bogus'"),
    (("sanitize", "-R"), "-R takes a value (REGEX)"),
    (("fuzz", "--bogus"), "unrecognized arguments: --bogus"),
    (("fuzz", "--seed", "7", "--py", "3.9", "--bogus", "1"), "unrecognized arguments: --bogus 1"),
)


class KxTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="kx-test-")
        self.addCleanup(self.dir.cleanup)
        tools = os.path.join(self.dir.name, "bin")
        os.mkdir(tools)
        for tool in ("cmake", "ctest", "ninja", "apt-get"):
            path = os.path.join(tools, tool)
            with open(path, "w") as f:
                f.write(RECORDER)
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        self.log = os.path.join(self.dir.name, "calls.log")
        self.build = os.path.join(self.dir.name, "build")
        self.sanitize = os.path.join(self.dir.name, "build-sanitize")
        self.env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"],
                        KX_TEST_LOG=self.log, KX_BUILD_DIR=self.build,
                        KX_SANITIZE_DIR=self.sanitize)
        self.env.pop("KX_JOBS", None)

    def kx(self, *args, **env):
        run = subprocess.run([KX] + list(args), env=dict(self.env, **env), cwd=ROOT,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             universal_newlines=True)
        return run.returncode, run.stdout, run.stderr

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def test_help_builds_nothing(self):
        for command in ("build", "test", "demo", "py", "bench", "sanitize", "fuzz"):
            for flag in ("--help", "-h"):
                with self.subTest(command=command, flag=flag):
                    code, out, err = self.kx(command, flag)
                    self.assertEqual((code, err), (0, ""))
                    self.assertIn("./kx " + command, out)
                    self.assertNotIn("demo.py", out)
                    self.assertEqual(self.calls(), [])
                    self.assertFalse(os.path.exists(self.build))
        for args, code in ((("--help",), 0), (("-h",), 0), ((), 2), (("nothing",), 2)):
            with self.subTest(args=args):
                got, out, _ = self.kx(*args)
                self.assertEqual(got, code)
                self.assertTrue(out.startswith("Project driver:"), out)
                self.assertIn("./kx sanitize", out)
                self.assertEqual(self.calls(), [])
        # Each command's help is its own: its usage line and the options it
        # takes (the fuzzer's and the benchmark's from their own scripts).
        own = {"build": ("usage: ./kx build\n", "--jobs N", "KX_BUILD_DIR"),
               "test": ("usage: ./kx test\n", "ctest", "--jobs N"),
               "py": ("SCRIPT|-c CODE", "--py X.Y"),
               "bench": ("--py X.Y", "--instructions", "--calls", "--runs", "--imports"),
               "sanitize": ("[CTEST OPTIONS...]", "--py X.Y", "KX_SANITIZE_DIR"),
               "fuzz": ("--py X.Y", "--seconds", "--faults", "--seed", "--leak", "--subset")}
        for command, words in own.items():
            with self.subTest(own=command):
                code, out, err = self.kx(command, "--help")
                self.assertEqual((code, err), (0, ""))
                for word in words:
                    self.assertIn(word, out)
                self.assertNotIn("COMMAND", out)
        # The demo's own options, whatever comes before the flag.
        code, out, _ = self.kx("demo", "--py", "3.9", "--out", self.dir.name, "--help")
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("usage: ./kx demo [--py X.Y] [--out DIR]"), out)
        self.assertIn("--out DIR", out)
        self.assertEqual(self.calls(), [])

    def test_help_names_every_option(self):
        for command, options in OPTIONS.items():
            code, out, err = self.kx(command, "--help")
            self.assertEqual((code, err), (0, ""))
            for option in options + EVERY_COMMAND:
                with self.subTest(command=command, option=option):
                    self.assertRegex(out, r"(^|[\s,|\[])%s($|[\s,\]])" % re.escape(option))

    def test_options_refused_before_building(self):
        for args, message in REFUSED:
            with self.subTest(args=args):
                open(self.log, "w").close()
                code, out, err = self.kx(*args)
                self.assertEqual((code, out), (2, ""))
                self.assertIn("kx %s: %s\n" % (args[0], message), err)
                self.assertIn("\nusage: ./kx %s " % args[0] if OPTIONS[args[0]]
                              else "\nusage: ./kx %s\n" % args[0], err)
                self.assertEqual(self.calls(), [])
                self.assertFalse(os.path.exists(self.build))
                self.assertFalse(os.path.exists(self.sanitize))

    def test_options_reach_what_runs(self):
        # Options anywhere among kx's own; each command's own ones in their
        # order to what it runs, and everything after py's code to Python.
        out_dir = os.path.join(self.dir.name, "out")
        os.makedirs(self.sanitize)
        show = "import sys; print(sys.argv[1:])"
        rows = ((("demo", "--out", out_dir, "-j", "2", "--py", "3.10"), "--target korvex_py310"),
                (("py", "--py=3.10", "-j2", "-c", show, "--bogus", "-j", "3"),
                 "['--bogus', '-j', '3']"),
                (("bench", "--calls", "5", "--py", "3.10", "--instructions"),
                 "--target korvex_py310 korvex_probe_py310"),
                (("fuzz", "--list", "-j", "2", "--seed=7"), "cmake --build %s -j 2" % self.build),
                (("sanitize", "--tests-regex", "kx", "-j", "2", "-LE", "slow", "-VV"),
                 "--timeout 1800 --tests-regex kx -LE slow -VV"))
        for args, shown in rows:
            with self.subTest(args=args):
                open(self.log, "w").close()
                code, out, err = self.kx(*args)
                self.assertNotIn("usage:", err)
                self.assertIn(shown, out + "\n".join(self.calls()))
        self.assertTrue(os.path.isdir(out_dir))

    def test_unsupported_versions(self):
        for args in (("py", "--py", "3.11", "-c", "pass"), ("demo", "--py", "3.5"),
                     ("bench", "--py", "2.7"), ("fuzz", "--py", "3.11"),
                     ("sanitize", "--py", "3.11"), ("py", "--py")):
            with self.subTest(args=args):
                open(self.log, "w").close()
                code, _, err = self.kx(*args)
                self.assertEqual(code, 2)
                self.assertIn("the supported versions are " + VERSIONS, err)
                self.assertEqual(self.calls(), [])

    def test_jobs(self):
        # kx counts the processors this process may run on, as nproc does
        # (under taskset, fewer than the machine has).
        processors = int(subprocess.check_output(["nproc"]).decode())
        rows = [((), {}, str(processors + 1)), (("-j", "3"), {}, "3"), (("-j5",), {}, "5"),
                ((), {"KX_JOBS": "2"}, "2"), (("-j", "4"), {"KX_JOBS": "2"}, "4")]
        for before, env, jobs in rows:
            for after in (False, True):
                with self.subTest(before=before, env=env, after=after):
                    os.makedirs(self.build, exist_ok=True)
                    open(os.path.join(self.build, "CMakeCache.txt"), "w").close()
                    open(self.log, "w").close()
                    args = ("test",) + before if after else before + ("test",)
                    code, _, err = self.kx(*args, **env)
                    self.assertEqual((code, err), (0, ""))
                    self.assertEqual(self.calls(), [
                        "cmake --build %s -j %s" % (self.build, jobs),
                        "ctest -j %s --output-on-failure --timeout 900" % jobs])
        for args, env in ((("-j", "0", "build"), {}), (("build", "-j", "x"), {}),
                          (("build",), {"KX_JOBS": "many"}), (("-j",), {})):
            with self.subTest(refused=args, env=env):
                code, _, err = self.kx(*args, **env)
                self.assertEqual(code, 2)
                self.assertIn("-j takes a number of jobs above 0", err)

    def test_sanitizer_generator(self):
        # A new folder is made with Ninja; one made with Make keeps Make
        # (CMake refuses another generator there) and says how to change.
        os.makedirs(self.sanitize)
        code, _, err = self.kx("-j", "2", "sanitize", "-R", "none")
        self.assertEqual((code, err), (0, ""))
        configure, build, test = self.calls()
        self.assertTrue(configure.startswith("cmake -S %s -B %s -G Ninja " % (ROOT, self.sanitize)),
                        configure)
        self.assertIn("-DKORVEX_PYTHON_VERSIONS=3.10", configure)
        self.assertEqual(build, "cmake --build %s -j 2" % self.sanitize)
        self.assertTrue(test.startswith("ctest -j 2 ") and test.endswith(" -R none"), test)
        with open(os.path.join(self.sanitize, "CMakeCache.txt"), "w") as f:
            f.write("CMAKE_GENERATOR:INTERNAL=Unix Makefiles\n")
        open(self.log, "w").close()
        code, _, err = self.kx("sanitize")
        self.assertEqual(code, 0)
        self.assertIn("configured for Unix Makefiles and keeps it", err)
        self.assertNotIn("-G", self.calls()[0])


if __name__ == "__main__":
    unittest.main()
