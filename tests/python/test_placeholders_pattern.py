"""The placeholder pattern: the types of `_marlux._interop`, their built-in
helpers, comparison, validity, converters, and the IDisposable, Iter and
Iterable kinds."""

import ctypes
import sys
import unittest

import _korvex_rtprobe as probe
import korvex_testbed
from placeholder_testbed import (ARRAY_LIST, BAG, CONTROL, DISPOSABLE_LIST, INTEROP, SEQUENCE,
                                 SI_COLLECTION, SI_DISPOSABLE, SI_ENUMERABLE, SI_ENUMERATOR,
                                 SI_LIST, HandleCase, calls, cast, handle_of, ilist,
                                 new_collection, wrap_ilist)

PREFIX = "korvex.tessaline._marlux._interop."
KINDS = [  # attribute, helper class, interface marks
    ("_IDisposableWrapper", SI_DISPOSABLE, None),
    ("_IterWrapper", SI_ENUMERATOR, None),
    ("_IterableWrapper", SI_ENUMERABLE, None),
    ("_IColWrapper", SI_COLLECTION, {"_IterableWrapper"}),
    ("_IListWrapper", SI_LIST, {"_IterableWrapper", "_IColWrapper"}),
]
PROXY_ERROR = r"^Proxy error\(System.Boom\): bad$"


def kind(name):
    return getattr(INTEROP, name)


def of_kind(name, values=(1, 2), type_name=DISPOSABLE_LIST):
    """A wrapper of the kind `name` over a new managed collection."""
    if name == "_IListWrapper":
        return ilist(values, type_name)
    if name == "_IterWrapper":
        return iter(cast(INTEROP._IterableWrapper, values, type_name))
    return cast(kind(name), values, type_name)


class TypesTest(HandleCase):
    def test_types(self):
        for name, _, marks in KINDS:
            with self.subTest(name):
                t = kind(name)
                self.assertEqual(t.__name__, name)
                self.assertEqual(t.__module__ + "." + t.__qualname__, PREFIX + name)
                self.assertIsNone(t.__doc__)
                self.assertIsNone(t.__dict__["_korvex_clr_host"])
                self.assertIsNone(t.__dict__["_korvex_clr_castable_obj"])
                for mark in ("_additional_interfaces", "_implicit_interfaces"):
                    got = t.__dict__.get(mark)
                    self.assertEqual(None if got is None else {i.__name__ for i in got}, marks)
                with self.assertRaises(TypeError):
                    type("Derived", (t,), {})
                with self.assertRaises(TypeError) as caught:
                    t()
                self.assertEqual(str(caught.exception), "type has no available constructor")

    def test_method_order(self):
        builtins = ["get_type", "_type_of", "_cast_to", "_cast_from", "_is_assignable",
                    "_reinterpret_obj", "_cast_as"]
        rows = [("_IDisposableWrapper", ["__enter__", "__exit__"]),
                ("_IColWrapper", ["count", "copy", "contains"]),
                ("_IListWrapper", ["append", "insert", "extend", "remove", "pop", "clear",
                                   "index", "count", "contains", "sort", "reverse", "copy"])]
        for name, own in rows:
            with self.subTest(name):
                names = [n for n, v in kind(name).__dict__.items()
                         if callable(v) or isinstance(v, staticmethod)
                         if not n.startswith("__") or n in ("__enter__", "__exit__")]
                self.assertEqual([n for n in names if n in own + builtins], own + builtins)


class BuiltinsTest(HandleCase):
    def test_type_of(self):
        for name, helper, _ in KINDS:
            with self.subTest(name):
                CONTROL.tb_call_log_clear()
                managed_type = kind(name)._type_of()
                self.assertEqual(type(managed_type).__name__, "Type")
                self.assertEqual(calls(helper), ["btp_TypeOf(ptr)"])

    def test_type_of_failures(self):
        rows = [  # scripted answer of btp_TypeOf, message
            ("0", "^btp_TypeOf failed with status 0 without reporting an error$"),
            ("1", "^btp_TypeOf returned no type$"),  # a success with no Type handle
            ("throw", PROXY_ERROR)]
        for name, helper, _ in KINDS:
            for scripted, message in rows:
                with self.subTest(name, scripted=scripted):
                    if scripted == "throw":
                        CONTROL.tb_throw_next(helper, "btp_TypeOf", "System.Boom", "bad")
                    else:
                        CONTROL.tb_script_result(helper, "btp_TypeOf", scripted)
                    try:
                        with self.assertRaisesRegex(RuntimeError, message):
                            kind(name)._type_of()
                    finally:
                        CONTROL.tb_script_clear(None)

    def test_get_type(self):
        managed_type = ilist([]).get_type()
        self.assertEqual(type(managed_type).__name__, "Type")

    def test_casts(self):
        rows = [  # kind, source type, method, status, result type
            ("_IterableWrapper", ARRAY_LIST, "_cast_to", 1, "_IterableWrapper"),
            ("_IterableWrapper", ARRAY_LIST, "_cast_as", 1, "_IterableWrapper"),
            ("_IColWrapper", BAG, "_cast_to", 1, "_IColWrapper"),
            ("_IListWrapper", BAG, "_cast_to", 0, None),
            ("_IDisposableWrapper", ARRAY_LIST, "_cast_to", 0, None),
            ("_IDisposableWrapper", ARRAY_LIST, "_cast_as", 1, None),
            ("_IDisposableWrapper", DISPOSABLE_LIST, "_cast_to", 1, "_IDisposableWrapper"),
            ("_IterWrapper", ARRAY_LIST, "_cast_to", 0, None),
        ]
        helpers = dict((n, h) for n, h, _ in KINDS)
        for name, source_type, method, status, result in rows:
            with self.subTest(kind=name, source=source_type, method=method):
                source = ilist([1], source_type)
                CONTROL.tb_call_log_clear()
                got = getattr(kind(name), method)(source)
                self.assertEqual(got.status, status)
                self.assertEqual(None if got.value is None else type(got.value).__name__, result)
                entry = "btp_CastTo" if method == "_cast_to" else "btp_CastAs"
                self.assertEqual([c.split("(")[0] for c in calls(helpers[name])], [entry])
                if got.value is not None:
                    self.assertEqual(sys.getrefcount(got.value), 2)  # the result, the argument

    def test_cast_of_what_is_no_wrapper(self):
        for value in (5, "text", [1], object()):
            with self.subTest(value=value):
                CONTROL.tb_call_log_clear()
                got = INTEROP._IListWrapper._cast_to(value)
                self.assertEqual((got.status, got.value), (0, None))
                self.assertEqual(calls(SI_LIST), [])
        got = INTEROP._IListWrapper._cast_as(None)
        self.assertEqual((got.status, got.value), (1, None))
        got = ilist([])._cast_from(ilist([]))
        self.assertEqual((got.status, got.value), (0, None))

    def test_cast_failures(self):
        # A failure result without an error is worded as a generated class's
        # cast is (test_gen_patterns); either way nothing is kept.
        rows = [("-1 without an error", "-1", "^the managed cast failed without reporting why$"),
                ("managed exception", "throw", PROXY_ERROR)]
        source = ilist([1], ARRAY_LIST)
        for name, helper, _ in KINDS:
            for method, entry in (("_cast_to", "btp_CastTo"), ("_cast_as", "btp_CastAs")):
                for row, scripted, message in rows:
                    with self.subTest(name, method=method, row=row):
                        if scripted == "throw":
                            CONTROL.tb_throw_next(helper, entry, "System.Boom", "bad")
                        else:
                            CONTROL.tb_script_result(helper, entry, scripted)
                        live = CONTROL.tb_live_handles()
                        try:
                            with self.assertRaisesRegex(RuntimeError, message):
                                getattr(kind(name), method)(source)
                        finally:
                            CONTROL.tb_script_clear(None)
                        self.assertEqual(CONTROL.tb_live_handles(), live)

    def test_is_assignable(self):
        rows = [("_IListWrapper", ARRAY_LIST, True), ("_IColWrapper", BAG, True),
                ("_IListWrapper", BAG, False), ("_IDisposableWrapper", ARRAY_LIST, False),
                ("_IDisposableWrapper", DISPOSABLE_LIST, True), ("_IterWrapper", BAG, False)]
        for name, source_type, expected in rows:
            with self.subTest(kind=name, source=source_type):
                self.assertIs(kind(name)._is_assignable(ilist([], source_type)), expected)
        for value in (5, None, [1]):
            with self.subTest(value=value):
                self.assertIs(INTEROP._IListWrapper._is_assignable(value), False)
        CONTROL.tb_throw_next(SI_LIST, "btp_IsAssignable", "System.Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, PROXY_ERROR):
            INTEROP._IListWrapper._is_assignable(ilist([]))

    def test_reinterpret_is_refused(self):
        for name, _, _ in KINDS:
            with self.subTest(name):
                with self.assertRaises(TypeError) as caught:
                    kind(name)._reinterpret_obj(1)
                self.assertEqual(str(caught.exception),
                                 "cannot convert from  'int' to '%s%s'" % (PREFIX, name))


class Castable(object):
    """Carries the marks of a wrapper type but is a Python class."""
    _korvex_clr_host = None
    _korvex_clr_castable_obj = None
    asked = 0

    @staticmethod
    def _type_of():
        Castable.asked += 1
        return INTEROP._IListWrapper._type_of()


class ComparisonTest(HandleCase):
    def test_comparisons(self):
        shared = new_collection([1, 2])
        dup = CONTROL.tb_handle_dup(shared)
        a, b = wrap_ilist(shared), wrap_ilist(dup)
        other = ilist([1, 2])
        icol_of_a = INTEROP._IColWrapper._cast_to(a).value
        iterator = iter(a)
        rows = [
            ("same object", lambda: a == b, True),
            ("same object, !=", lambda: a != b, False),
            ("other object", lambda: a == other, False),
            ("int", lambda: a == 1, False),
            ("int, !=", lambda: a != 1, True),
            ("IList against its ICollection", lambda: a == icol_of_a, True),
            ("ICollection against its IList", lambda: icol_of_a == a, True),
            ("IList against an enumerator", lambda: a == iterator, False),
            ("Python class with the marks", lambda: a == Castable(), False),
        ]
        for name, compare, expected in rows:
            with self.subTest(name):
                self.assertIs(compare(), expected)
        self.assertEqual(Castable.asked, 0)
        with self.assertRaises(TypeError):
            a < b  # noqa: B015 - ordering is not supported
        self.assertEqual(hash(a), hash(b))

    def test_proto_type_failure(self):
        a, b = ilist([]), ilist([])
        CONTROL.tb_script_result(SI_LIST, "btp_AreSameProtoType", "-1")
        with self.assertRaisesRegex(RuntimeError, "btp_AreSameProtoType"):
            a == b  # noqa: B015


class DisposableTest(HandleCase):
    def test_with_disposes_and_returns_the_object(self):
        disposable = of_kind("_IDisposableWrapper")
        with disposable as entered:
            self.assertIs(entered, disposable)
            self.assertFalse(CONTROL.tb_handle_is_disposed(handle_of(disposable)))
        self.assertTrue(CONTROL.tb_handle_is_disposed(handle_of(disposable)))
        del entered
        self.assertEqual(sys.getrefcount(disposable), 2)

    def test_exception_in_the_block_propagates(self):
        disposable = of_kind("_IDisposableWrapper")
        with self.assertRaises(ZeroDivisionError):
            with disposable:
                1 / 0
        self.assertTrue(CONTROL.tb_handle_is_disposed(handle_of(disposable)))

    def test_exit_takes_any_arguments(self):
        disposable = of_kind("_IDisposableWrapper")
        self.assertIsNone(disposable.__exit__(1, 2, 3, 4))
        self.assertIsNotNone(handle_of(disposable))


class IterTest(HandleCase):
    def test_iteration(self):
        iterable = of_kind("_IterableWrapper", [1, "a", None], ARRAY_LIST)
        iterator = iter(iterable)
        self.assertIs(type(iterator), INTEROP._IterWrapper)
        self.assertIs(iter(iterator), iterator)
        self.assertEqual([next(iterator), next(iterator), next(iterator)], [1, "a", None])
        CONTROL.tb_call_log_clear()
        for _ in range(2):
            with self.assertRaises(StopIteration) as caught:
                next(iterator)
            self.assertEqual(caught.exception.args, ())
        self.assertEqual(len(calls(SI_ENUMERATOR, "MoveNext")), 2)

    def test_each_iter_is_a_new_enumerator(self):
        iterable = of_kind("_IterableWrapper", [1, 2], SEQUENCE)
        first, second = iter(iterable), iter(iterable)
        self.assertIsNot(first, second)
        self.assertEqual((list(first), list(second)), ([1, 2], [1, 2]))

    def test_collection_wrappers_iterate(self):
        for name in ("_IColWrapper", "_IListWrapper"):
            with self.subTest(name):
                self.assertEqual(list(of_kind(name, [3, 4])), [3, 4])

    def test_failures(self):
        rows = [
            (SI_ENUMERABLE, "GetEnumerator", "0", TypeError, "non-iterator"),
            (SI_ENUMERABLE, "GetEnumerator", "-1", RuntimeError, "GetEnumerator failed"),
            (SI_ENUMERATOR, "MoveNext", "5", RuntimeError, "MoveNext failed"),
            (SI_ENUMERATOR, "MoveNext", "throw", RuntimeError, PROXY_ERROR),
        ]
        for helper, method, scripted, error, message in rows:
            with self.subTest(method=method, scripted=scripted):
                iterable = of_kind("_IterableWrapper")
                if scripted == "throw":
                    CONTROL.tb_throw_next(helper, method, "System.Boom", "bad")
                else:
                    CONTROL.tb_script_result(helper, method, scripted)
                with self.assertRaisesRegex(error, message):
                    list(iterable)
                CONTROL.tb_script_clear(None)


class ConverterTest(HandleCase):
    """The converters of the probe's runtime copy, on the probe's types."""

    @classmethod
    def setUpClass(cls):
        probe.start_host()
        cls.types = probe.ph_interop()
        cls.write_ilist = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(
            CONTROL.tb_asm_static_callback("WrpInterop.Korvex.Probe", 7, 9))

    def test_python_values(self):
        def gen():
            yield 1

        generator = gen()

        class ListChild(list):
            pass

        child = ListChild()
        rows = [  # converter, value, variant kind or the type named in the refusal
            ("idisposable", None, 0), ("iter", None, 0), ("ilist", None, 0),
            ("iter", generator, 2), ("iter", iter([1]), 2), ("iter", [1], "IEnumerator"),
            ("iterable", [1], 2), ("iterable", (1,), 2), ("iterable", generator, 2),
            ("iterable", range(2), 2), ("iterable", 5, "IEnumerable"),
            ("icollection", [1], 2), ("icollection", {1: 2}, 2),
            ("icollection", generator, "List"),
            ("ilist", [1], 2), ("ilist", child, 2), ("ilist", (1,), 3), ("ilist", range(3), 3),
            ("ilist", {1: 2}, "List"), ("ilist", generator, "List"),
            ("idisposable", [1], "IDisposable"), ("idisposable", Castable(), "IDisposable"),
            ("ilist", Castable(), "List"),
        ]
        for converter, value, expected in rows:
            with self.subTest(converter=converter, value=type(value).__name__):
                if isinstance(expected, int):
                    got = probe.ph_convert(converter, value)
                    self.assertEqual(got, (expected, None if value is None else id(value)))
                else:
                    with self.assertRaises(TypeError) as caught:
                        probe.ph_convert(converter, value)
                    self.assertEqual(str(caught.exception), "can't build %s value from '%s'"
                                     % (expected, type(value).__name__))

    def test_wrappers(self):
        own_list = self.write_ilist(new_collection([1]))
        foreign_list = ilist([1])                       # the drawing module's wrapper
        foreign_disposable = ilist([1], DISPOSABLE_LIST)
        rows = [  # converter, value, managed assignability asked
            ("ilist", own_list, False),
            ("icollection", own_list, False),            # through its interface marks
            ("iterable", own_list, False),
            ("ilist", foreign_list, True),
            ("idisposable", foreign_disposable, True),
        ]
        for converter, value, asked in rows:
            with self.subTest(converter=converter, value=type(value).__module__):
                CONTROL.tb_call_log_clear()
                self.assertEqual(probe.ph_convert(converter, value), (0, handle_of(value)))
                lines = [CONTROL.tb_call_log_entry(i) for i in range(CONTROL.tb_call_log_count())]
                self.assertEqual(any("btp_IsAssignable" in line for line in lines), asked)
        for converter in ("idisposable", "iter"):
            with self.subTest(refused=converter):
                with self.assertRaises(TypeError) as caught:
                    probe.ph_convert(converter, foreign_list)
                self.assertIn("value from 'korvex.tessaline._marlux._interop._IListWrapper'",
                              str(caught.exception))


VALIDITY = r"""
import json, korvex.tessaline as t
interop = t._marlux._interop
found = {}
for name in ("_IDisposableWrapper", "_IterWrapper", "_IterableWrapper", "_IColWrapper",
             "_IListWrapper"):
    results = []
    for call in (getattr(interop, name)._type_of, getattr(interop, name)):
        try:
            call()
            results.append(None)
        except TypeError as error:
            cause = error.__cause__
            results.append([str(error), None if cause is None else str(cause)])
    found[name] = results
print(json.dumps(found))
"""


class ValidityTest(unittest.TestCase):
    def test_a_missing_entry_point(self):
        chained = "one or more refereced type is not initialized"
        no_ctor = [["type has no available constructor", None]]
        rows = [
            (SI_ENUMERABLE, "CreateInstanceFromPyIterable",
             {"_IterableWrapper": "own", "_IColWrapper": "chained", "_IListWrapper": "chained"}),
            (SI_LIST, "Sort", {"_IListWrapper": "own"}),
            (SI_COLLECTION, "btp_AreSameProtoType",
             {"_IColWrapper": "own", "_IListWrapper": "chained"}),
            (SI_ENUMERATOR, "MoveNext", {"_IterWrapper": "own"}),
            (SI_DISPOSABLE, "btp_CastAs", {"_IDisposableWrapper": "own"}),
        ]
        for helper, method, broken in rows:
            with self.subTest(helper=helper, method=method):
                found = korvex_testbed.run_fresh_json(
                    VALIDITY, env={"KORVEX_TESTBED_REMOVE": "%s::%s" % (helper, method)})
                for name, _, _ in KINDS:
                    results = found[name]
                    state = broken.get(name)
                    if state is None:
                        self.assertEqual(results[0], None, name)
                        self.assertEqual(results[1:], no_ctor, name)
                        continue
                    for text, cause in results:
                        if state == "own":
                            self.assertIn(method, text, name)
                            self.assertIsNone(cause, name)
                        else:
                            self.assertEqual(text, chained, name)
                            self.assertIn(method, cause, name)


if __name__ == "__main__":
    unittest.main()
