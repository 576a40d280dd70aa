"""Checks of the built-in helpers that the types of every generated 3D
namespace share, as the call log sees them. A namespace's suite mixes
`TypeHelperChecks` into its test case and names its types."""

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import calls
from kubrix_root_fixture import carried

FAULT_STATUS = 2
EXPECTS_OBJECT = "_reinterpret_obj() expects a .Net Object argument, got a %s object"
CANNOT_CONVERT = "cannot convert from  '%s' to '%s'"


class Marked(object):
    """Marked as an object wrapper, without being one."""
    _korvex_clr_host = None


class StructMarked(object):
    """Marked as a struct wrapper, without being one."""
    _korvex_clr_host = Ellipsis


def dotnet_object():
    """A managed object as the reflection module gives it (what
    `_reinterpret_obj` takes)."""
    return k.entities.ApertureMode.VERTICAL._as_uni_enum()


def check_failure_statuses(test, cls, binding, source, reinterpret=True):
    """A type helper whose entry answers its failure status without an
    error raises RuntimeError; a cast status of 0 with an out handle filled
    gives the handle back and an empty result (`source` an object to
    cast, `binding` the type's binding class)."""
    ctl = korvex_testbed.control()
    rows = [("btp_TypeOf", cls._type_of)]
    if reinterpret:
        rows.append(("btp_ReInterpretObj",
                     lambda managed=dotnet_object(): cls._reinterpret_obj(managed)))
    for entry, call in rows:
        with test.subTest(name=cls.__name__, entry=entry):
            ctl.tb_fault_arm(1, FAULT_STATUS)
            try:
                with test.assertRaises(RuntimeError) as caught:
                    call()
            finally:
                ctl.tb_fault_arm(0, 0)
            test.assertEqual(str(caught.exception),
                             "%s failed with status 0 without reporting an error" % entry)
    for entry, helper in (("btp_CastTo", cls._cast_to), ("btp_CastAs", cls._cast_as)):
        with test.subTest(name=cls.__name__, entry=entry):
            ctl.tb_script_result(binding, entry, "-1")
            try:
                with test.assertRaises(RuntimeError) as caught:
                    helper(source)
            finally:
                ctl.tb_script_result(binding, entry, None)
            test.assertEqual(str(caught.exception),
                             "the managed cast failed without reporting why")
            # Status 0 with an out handle filled: the handle is given back
            # (the live-handle count says so).
            ctl.tb_script_result(binding, entry, "0")
            try:
                test.assertTrue(empty(helper(source)))
            finally:
                ctl.tb_script_result(binding, entry, None)


NULL_REFERENCE = ("Proxy error(System.NullReferenceException): "
                  "Object reference not set to an instance of an object.")


def check_no_constructor(test, types, calls=((),)):
    """Calling a type without a constructor (`types`: name -> Python type)
    passes the gate and raises "type has no available constructor", with
    each argument tuple of `calls`."""
    for name, cls in sorted(types.items()):
        for args in calls:
            with test.subTest(name=name, args=args):
                with test.assertRaises(TypeError) as caught:
                    cls(*args)
                test.assertEqual(caught.exception.args, ("type has no available constructor",))


def check_bare_wrappers(test, types):
    """A wrapper made by `T.__new__(T)` holds a null handle, which reaches
    the managed side (`types`: name -> Python type)."""
    for name, cls in sorted(types.items()):
        with test.subTest(name=name):
            with test.assertRaises(RuntimeError) as caught:
                cls.__new__(cls).get_type()
            test.assertEqual(str(caught.exception), NULL_REFERENCE)


def check_same_type_comparison(test, names, type_named, wrap, by_value=()):
    """Two wrappers of the same type compare by the managed answer, a new
    managed object is another object (for the `by_value` structs a new one
    of the same value is equal), and ordering is refused (`type_named` and
    `wrap` give a type and a wrapper over a new managed object by name)."""
    for name in names:
        with test.subTest(name=name):
            cls = type_named(name)
            one = wrap(name)
            other = cls._cast_to(one).value
            test.assertIsNot(one, other)
            test.assertTrue(one == other)
            test.assertFalse(one != other)
            test.assertTrue(one == one)
            same = name in by_value
            test.assertEqual(one == wrap(name), same)
            test.assertEqual(one != wrap(name), not same)
            for op in (lambda: one < other, lambda: one >= other):
                with test.assertRaises(TypeError):
                    op()


def empty(result):
    return (result.status, result.value) == (0, None)


def derived_from(base, bases, names):
    """The types among `names` whose base chain (`bases`: name -> base
    name or None) passes through `base`."""
    def chain(name):
        while name is not None:
            name = bases.get(name)
            yield name
    return set(n for n in names if base in chain(n))


class TypeHelperChecks(object):
    """Tests over every type a namespace's suite names. The suite sets
    NAMES (type names), BINDING (name -> binding class), UNRELATED (pairs
    (type, other type) whose objects the managed side refuses to cast) and
    CAST_NAMES, and defines helper_type(name) (the Python type),
    helper_object(name) (a wrapper of exactly that type) and
    managed_name(name); reinterprets(name) says whether the type has
    `_reinterpret_obj`."""

    NAMES = ()
    BINDING = {}
    UNRELATED = ()
    CAST_NAMES = ()  # the types whose casts and reinterpretation wrap in their own type

    def reinterprets(self, name):
        return True

    def helper_calls(self, name):
        return [c[0] for c in calls(self.BINDING[name])]

    def test_type_of_and_get_type(self):
        ctl = korvex_testbed.control()
        for name in self.NAMES:
            with self.subTest(name=name):
                obj = self.helper_object(name)
                ctl.tb_call_log_clear()
                self.assertEqual(type(self.helper_type(name)._type_of()).__name__, "Type")
                self.assertEqual(self.helper_calls(name), ["btp_TypeOf"])
                self.assertEqual(type(obj.get_type()).__name__, "Type")

    def test_casts_wrap_in_the_own_type(self):
        ctl = korvex_testbed.control()
        entries = {"_cast_to": "btp_CastTo", "_cast_as": "btp_CastAs",
                   "_reinterpret_obj": "btp_ReInterpretObj"}
        for name in self.CAST_NAMES:
            cls = self.helper_type(name)
            for helper, entry in sorted(entries.items()):
                with self.subTest(name=name, helper=helper):
                    if helper == "_reinterpret_obj":
                        source = dotnet_object()
                    else:
                        source = carried(self.managed_name(name))
                    ctl.tb_call_log_clear()
                    result = getattr(cls, helper)(source)
                    value = result if helper == "_reinterpret_obj" else result.value
                    self.assertIs(type(value), cls)
                    self.assertEqual(self.helper_calls(name), [entry])

    def test_the_managed_side_refuses_unrelated_objects(self):
        ctl = korvex_testbed.control()
        for name, other in self.UNRELATED:
            with self.subTest(name=name, other=other):
                cls, source = self.helper_type(name), self.helper_object(other)
                ctl.tb_call_log_clear()
                self.assertTrue(empty(cls._cast_to(source)))
                self.assertTrue(empty(cls._cast_as(source)))
                self.assertIs(cls._is_assignable(source), False)
                self.assertEqual(self.helper_calls(name),
                                 ["btp_CastTo", "btp_CastAs", "btp_IsAssignable"])

    def test_cast_to_none_sends_a_null_handle(self):
        ctl = korvex_testbed.control()
        for name in self.NAMES:
            with self.subTest(name=name):
                ctl.tb_call_log_clear()
                self.assertIsNone(self.helper_type(name)._cast_to(None).value)
                self.assertEqual(calls(self.BINDING[name]), [("btp_CastTo", "variant(0, null)")])

    def test_failure_statuses_are_errors(self):
        for name in self.NAMES:
            check_failure_statuses(self, self.helper_type(name), self.BINDING[name],
                                   self.helper_object(name), self.reinterprets(name))

    def test_assignability_errors_are_not_masked(self):
        ctl = korvex_testbed.control()
        for name in self.NAMES:
            with self.subTest(name=name):
                source = self.helper_object(name)
                ctl.tb_throw_next(self.BINDING[name], "btp_IsAssignable", "Boom", "bad")
                with self.assertRaises(RuntimeError) as caught:
                    self.helper_type(name)._is_assignable(source)
                self.assertEqual(str(caught.exception), "Proxy error(Boom): bad")
