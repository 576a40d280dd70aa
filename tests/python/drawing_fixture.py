"""Shared fixture of the tests of the drawing module: its binding classes'
namespace, the built-in helpers of a class's and of an enumeration's
binding class, wrappers made through a class's capsule, the check of a
disposed object's members, the TypeError lists of refused calls, the
brief run of a benchmark, and a small white canvas to draw on."""

import ctypes

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import disposed_error

NS = "WrpNs_System.WrpNs_Drawing."
IMAGE = NS + "WrpCs_Image_E71BF8B3"
# The built-in helpers of a class's and of an enumeration's binding class.
HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
                "btp_IsAssignable", "btp_GetType"]


def capsule(name, to_clr_arg, to_py_arg):
    """The two entries of one of the module's capsules, callable."""
    return korvex_testbed.capsule("korvex.tessaline._C_APIT_" + name, to_clr_arg, to_py_arg)


def wrap(class_name, managed):
    """A new wrapper (through the class capsule) of a new managed object."""
    _, to_py = capsule(class_name, ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p)
    return to_py(korvex_testbed.control().tb_object_new(managed, 0))


cr_handle = korvex_testbed.wrapper_handle


def check_disposed_members(test, make, member, managed_type):
    """A new object of make(), whose member call `member` works while it
    lives: once disposed (by a with block) the member refuses with the
    disposed error of `managed_type`, while System.Object's members and a
    second disposal still answer."""
    obj = make()
    member(obj)  # works while the object lives
    with obj:
        pass
    with test.assertRaises(RuntimeError) as caught:
        member(obj)
    test.assertEqual(str(caught.exception), disposed_error(managed_type))
    test.assertIs(type(str(obj)), str)
    test.assertIs(type(hash(obj)), int)
    test.assertIsNotNone(obj.get_type())
    test.assertIsNone(obj.__exit__(None, None, None))


def messages(test, call, count):
    """The TypeError list that `call` raises, checked for its length."""
    with test.assertRaises(TypeError) as caught:
        call()
    texts = caught.exception.args[0]
    test.assertIsInstance(texts, list)
    test.assertEqual(len(texts), count, texts)
    return texts


def bench_rows_run(test, name, rows):
    """The benchmark bench/<name> runs briefly in a fresh interpreter, prints
    its rows and leaves no managed handle behind; its output lines."""
    result = korvex_testbed.run_bench(name, "--calls", 20, "--runs", 1)
    test.assertEqual(result.returncode, 0, result.stdout + result.stderr)
    lines = result.stdout.splitlines()
    # A row's ratio reads "nan" when a brief run measures no time beyond the loop's.
    test.assertEqual(len([line for line in lines if "ns " in line]), rows, result.stdout)
    test.assertIn("live managed handles after the run: +0", lines)
    return lines


def canvas(width=8, height=6):
    """A white bitmap and a Graphics drawing on it."""
    bitmap = t.Bitmap(width, height)
    g = t.Graphics.from_image(bitmap)
    g.clear(t.Color.white)
    return bitmap, g
