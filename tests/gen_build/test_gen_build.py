"""The generator's build step: in a scratch project that runs the generator
through cmake/KorvexGen.cmake over a small description and compiles its host
units, one build after an edit to the description compiles the new text of
the edited unit (and a new unit), leaves the other units' objects alone, and
leaves nothing to do for the next build.

Run by ctest once (not per CPython), with the build's cmake, generator and
compiler in KORVEX_CMAKE, KORVEX_CMAKE_GENERATOR, KORVEX_MAKE_PROGRAM and
KORVEX_CXX (defaults: cmake and Ninja from PATH)."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CMAKE = os.environ.get("KORVEX_CMAKE", "cmake")
GENERATOR = os.environ.get("KORVEX_CMAKE_GENERATOR", "Ninja")

PROJECT = """cmake_minimum_required(VERSION 3.18)
project(gen_build CXX)
set(KORVEX_PYTHON_TAGS py)
set(KORVEX_PYTHON_EXE_py "%s")
set(KORVEX_PYRT_DIRS ${CMAKE_SOURCE_DIR}/pyrt/objects)
set(KORVEX_PYRT_INCLUDE_DIRS ${CMAKE_SOURCE_DIR}/pyrt)
include(cmake/KorvexGen.cmake)
korvex_generate(scratch DESCRIPTION ${CMAKE_SOURCE_DIR}/api/scratch/module.api)
add_library(hosts OBJECT ${KORVEX_GEN_scratch_HOSTS})
target_include_directories(hosts PRIVATE ${KORVEX_PYRT_INCLUDE_DIRS} ${KORVEX_GEN_scratch_DIR})
add_dependencies(hosts korvex_gen_scratch)
"""

KINDS = "{'kinds': {}, 'interfaces': {}}\n"

MODULE = """{'package': 'scratch', 'assembly': 'WrpInterop.Scratch',
 'decls_header': 'scratch_gen.h', 'namespaces': ['root.api']}
"""

NAMESPACE = """{
    'namespace': 'Scratch', 'package': 'scratch', 'managed_namespace': 'Scratch',
    'init': 'wrpPy_mlit_scratch', 'module_def': 'wrpPy_mlds_scratch',
    'unit': 'PyN_scratch', 'is_root': True,
    'enums': [
%s    ],
}
"""


def enum(name, h8):
    """A one-member enumeration whose binding class names it."""
    return ("        {'enum': '%s', 'h8': '%s', 'm8': '%s', 'managed': 'Scratch.%s',\n"
            "         'full_name': 'scratch.%s', 'binding': 'WrpCs_%s_%s',\n"
            "         'members': [('ONE', 'getsa_One', 1)]},\n") % (
                name, h8, h8, name, name, name, h8)


FIRST = enum("First", "0000000A")
SECOND = enum("Second", "0000000B")


class OneBuildAfterAnEdit(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="korvex_gen_build_")
        self.addCleanup(shutil.rmtree, self.folder)
        self.source = os.path.join(self.folder, "source")
        self.build = os.path.join(self.folder, "build")
        shutil.copytree(os.path.join(ROOT, "tools", "korvex_gen"),
                        os.path.join(self.source, "tools", "korvex_gen"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        os.makedirs(os.path.join(self.source, "cmake"))
        shutil.copy(os.path.join(ROOT, "cmake", "KorvexGen.cmake"),
                    os.path.join(self.source, "cmake"))
        os.makedirs(os.path.join(self.source, "pyrt", "objects"))
        shutil.copy(os.path.join(ROOT, "pyrt", "objects", "py_host_class.h"),
                    os.path.join(self.source, "pyrt", "objects"))
        self.write("CMakeLists.txt", PROJECT % sys.executable)
        self.write("api/kinds.api", KINDS)
        self.write("api/scratch/module.api", MODULE)

    def start(self, enums):
        """Configures and builds the scratch project over `enums`."""
        self.write("api/scratch/root.api", NAMESPACE % enums)
        command = [CMAKE, "-S", self.source, "-B", self.build, "-G", GENERATOR]
        if os.environ.get("KORVEX_MAKE_PROGRAM"):
            command.append("-DCMAKE_MAKE_PROGRAM=" + os.environ["KORVEX_MAKE_PROGRAM"])
        if os.environ.get("KORVEX_CXX"):
            command.append("-DCMAKE_CXX_COMPILER=" + os.environ["KORVEX_CXX"])
        self.run_step(command)
        self.run_step([CMAKE, "--build", self.build])
        return self.objects()

    def write(self, name, text):
        path = os.path.join(self.source, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as target:
            target.write(text)

    def run_step(self, command):
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             universal_newlines=True)
        self.assertEqual(run.returncode, 0, run.stdout)
        return run.stdout

    def objects(self):
        """{unit: (object's modification time, object's bytes)}."""
        result = {}
        for path in glob.glob(os.path.join(self.build, "**", "PyH_*.o"), recursive=True):
            with open(path, "rb") as source:
                result[os.path.basename(path)[:-2]] = (os.stat(path).st_mtime_ns, source.read())
        return result

    def build_once_more(self):
        """The build right after a build has nothing to do."""
        before = self.objects()
        output = self.run_step([CMAKE, "--build", self.build])
        if GENERATOR == "Ninja":
            self.assertIn("ninja: no work to do.", output)
        self.assertEqual(self.objects(), before)

    def build_after(self, enums):
        """Edits the description to `enums` and builds once: the objects."""
        self.write("api/scratch/root.api", NAMESPACE % enums)
        self.run_step([CMAKE, "--build", self.build])
        return self.objects()

    def check_graph(self):
        """Every file the generator wrote is produced by its step in Ninja's
        build graph (Ninja then looks at it again after the step)."""
        if GENERATOR != "Ninja":
            return
        generated = [path for path in glob.glob(os.path.join(self.build, "gen", "**", "*"),
                                                recursive=True)
                     if os.path.isfile(path) and not path.endswith("generated.stamp")]
        self.assertEqual(len(generated), 10)  # with the stubs, the header and waiting.txt
        for path in generated:
            with self.subTest(os.path.relpath(path, self.build)):
                query = self.run_step([CMAKE, "--build", self.build, "--", "-t", "query", path])
                self.assertIn("input: CUSTOM_COMMAND", query)

    def test_one_build_after_each_edit_compiles_exactly_the_new_units(self):
        first = "PyH_First_0000000A.cpp"
        second = "PyH_Second_0000000B.cpp"
        before = self.start(FIRST)
        self.assertEqual(sorted(before), [first])
        # A new unit: the list of units changes, the project configures again.
        after = self.build_after(FIRST + SECOND)
        self.assertEqual(sorted(after), [first, second])
        self.assertTrue(b"WrpCs_Second_0000000B" in after[second][1])
        self.assertEqual(after[first], before[first])
        self.build_once_more()
        self.check_graph()
        # An edited unit: compiled again; the unit whose text is the same is not.
        before = after
        after = self.build_after(FIRST + SECOND.replace("'WrpCs_Second_", "'WrpCs_Edited_"))
        self.assertTrue(b"WrpCs_Edited_0000000B" in after[second][1], "the object keeps the old text")
        self.assertFalse(b"WrpCs_Second_0000000B" in after[second][1], "the object keeps the old text")
        self.assertEqual(after[first], before[first])
        self.build_once_more()


if __name__ == "__main__":
    unittest.main()
