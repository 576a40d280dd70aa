"""Descriptors, method objects, the buffer view and the private submodules.

The probe module's `DescrProbe` carries a static field `counter` (counts its
reads), static methods `svar` (arguments), `sone` (one argument), `snone`
(none), instance methods `ivar`, `ione`, `inone`, `iother` and a mixed method
`mix`; each method answers (tag, self or None, arguments, keywords or None).
"""

import gc
import sys
import unittest
import weakref

import _korvex_rtprobe as probe

D = probe.DescrProbe
OWNER = "_korvex_rtprobe.DescrProbe"


def descr(name):
    return D.__dict__[name]


class StaticFieldTest(unittest.TestCase):
    def test_every_access_calls_the_getter(self):
        obj = D()
        for label, read in (("class", lambda: D.counter), ("instance", lambda: obj.counter),
                            ("__get__ without owner", lambda: descr("counter").__get__(obj))):
            with self.subTest(label):
                before = D.counter
                self.assertEqual(read(), before + 1)

    def test_assignment_is_refused(self):
        obj = D()
        for label, target in (("class", D), ("instance", obj)):
            with self.subTest(label):
                with self.assertRaises((TypeError, AttributeError)):
                    setattr(target, "counter", 5)
        self.assertEqual(type(descr("counter")).__name__, "_FieldDescrType")

    def test_owner_must_be_a_type(self):
        rows = (
            ("int owner", lambda: descr("counter").__get__(None, 5),
             "descriptor 'counter' needs a type, not 'int', as arg 2"),
            ("no instance, no owner", lambda: probe.descr_get(descr("counter"), None, None),
             "descriptor 'counter' needs a type, not 'NoneType', as arg 2"),
        )
        for label, call, message in rows:
            with self.subTest(label):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), message)

    def test_repr_and_doc(self):
        self.assertEqual(repr(descr("counter")), "<attribute 'counter' of '%s' objects>" % OWNER)
        self.assertEqual(descr("counter").__doc__, "reads so far")


class MethodCallTest(unittest.TestCase):
    """Linked (bound or static) and unbound calls of the three forms."""

    def test_calls(self):
        obj = D()
        rows = (
            ("static varargs", lambda: D.svar(1, a=2), ("static", None, (1,), {"a": 2})),
            ("static varargs from instance", lambda: obj.svar(), ("static", None, (), None)),
            ("static one", lambda: D.sone(5), ("static_one", None, 5)),
            ("static none", lambda: D.snone(), ("static_none", None, None)),
            ("bound varargs", lambda: obj.ivar(1, k=2), ("instance", obj, (1,), {"k": 2})),
            ("bound one", lambda: obj.ione(3), ("instance_one", obj, 3)),
            ("bound none", lambda: obj.inone(), ("instance_none", obj, None)),
            ("unbound varargs", lambda: D.ivar(obj, 1, 2), ("instance", obj, (1, 2), None)),
            ("unbound varargs keywords", lambda: D.ivar(obj, k=1), ("instance", obj, (), {"k": 1})),
            ("unbound one", lambda: D.ione(obj, 4), ("instance_one", obj, 4)),
            ("unbound none", lambda: D.inone(obj), ("instance_none", obj, None)),
            ("mixed on class", lambda: D.mix(1), ("static", None, (1,), None)),
            ("mixed on instance", lambda: obj.mix(2), ("instance", obj, (2,), None)),
        )
        for label, call, expected in rows:
            with self.subTest(label):
                self.assertEqual(call(), expected)

    def test_refusals(self):
        obj = D()
        rows = (
            ("static one, none given", lambda: D.sone(), "sone() takes exactly one argument (0 given)"),
            ("static one, keywords", lambda: D.sone(1, x=1), "sone() takes no keyword arguments"),
            ("static none, one given", lambda: D.snone(1), "snone() takes no arguments (1 given)"),
            ("static none, keywords", lambda: D.snone(x=1), "snone() takes no keyword arguments"),
            ("bound one, two given", lambda: obj.ione(1, 2), "ione() takes exactly one argument (2 given)"),
            ("bound none, one given", lambda: obj.inone(1), "inone() takes no arguments (1 given)"),
            ("unbound without self", lambda: D.ivar(), "unbound method ivar() needs a 'self' argument"),
            ("unbound one without self", lambda: D.ione(), "unbound method ione() needs a 'self' argument"),
            ("unbound with a stranger", lambda: D.ivar(5),
             "descriptor 'ivar' for '%s' objects doesn't apply to a 'int' object" % OWNER),
            ("unbound one, two given", lambda: D.ione(obj, 1, 2),
             "ione() takes exactly one argument (2 given)"),
            ("unbound one, none given", lambda: D.ione(obj), "ione() takes exactly one argument (0 given)"),
            ("unbound one, keywords", lambda: D.ione(obj, 1, k=2), "ione() takes no keyword arguments"),
            ("unbound none, one given", lambda: D.inone(obj, 1), "inone() takes no arguments (1 given)"),
            ("unbound none, keywords", lambda: D.inone(obj, k=2), "inone() takes no keyword arguments"),
            ("instance descriptor, stranger", lambda: descr("ione").__get__(5, D),
             "descriptor 'ione' for '%s' objects doesn't apply to a 'int' object" % OWNER),
            ("mixed descriptor, stranger", lambda: descr("mix").__get__("x", D),
             "descriptor 'mix' for '%s' objects doesn't apply to a 'str' object" % OWNER),
            ("static descriptor, int owner", lambda: descr("svar").__get__(None, 5),
             "descriptor 'svar' needs a type, not 'int', as arg 2"),
            ("instance descriptor, int owner", lambda: descr("ivar").__get__(None, 5),
             "descriptor 'ivar' needs a type, not 'int', as arg 2"),
            ("mixed descriptor, int owner", lambda: descr("mix").__get__(None, 5),
             "descriptor 'mix' needs a type, not 'int', as arg 2"),
        )
        for label, call, message in rows:
            with self.subTest(label):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), message)

    def test_calls_keep_no_reference(self):
        obj = D()
        args = (1, 2)
        before = (sys.getrefcount(obj), sys.getrefcount(args))
        for _ in range(100):
            obj.ivar(*args)
            D.ivar(obj, *args)
            D.ione(obj, args)
            obj.inone()
            D.svar(*args)
        self.assertEqual((sys.getrefcount(obj), sys.getrefcount(args)), before)

    def test_method_object_holds_self_and_is_collected(self):
        obj = D()
        before = sys.getrefcount(obj)
        method = obj.ione
        self.assertEqual(sys.getrefcount(obj), before + 1)
        self.assertTrue(gc.is_tracked(method))
        self.assertIn(obj, gc.get_referents(method))
        ref = weakref.ref(method)
        del method
        self.assertIsNone(ref())
        self.assertEqual(sys.getrefcount(obj), before)


class MissingSelfOrOwnerTest(unittest.TestCase):
    """A method object without self, and a descriptor's get without an owner
    or without both, answer sensibly and never crash."""

    def test_repr_of_method_objects(self):
        obj = D()
        rows = (
            ("bound", obj.ione, "<extension method ione of %s object at 0x" % OWNER),
            ("static", D.svar, "<extension method svar of '%s' objects>" % OWNER),
            ("unbound", D.ione, "<extension method ione of '%s' objects>" % OWNER),
            ("mixed static", D.mix, "<extension method mix of '%s' objects>" % OWNER),
            ("no owner, no self", probe.make_method("ione", None, None), "<extension method ione>"),
            ("no owner, self", probe.make_method("ione", None, obj),
             "<extension method ione of %s object at 0x" % OWNER),
        )
        for label, method, prefix in rows:
            with self.subTest(label):
                self.assertTrue(repr(method).startswith(prefix), repr(method))

    def test_get_without_owner(self):
        obj = D()
        rows = (
            ("static", lambda: descr("svar").__get__(obj), D.svar),
            ("instance", lambda: descr("ione").__get__(obj), obj.ione),
            ("mixed", lambda: descr("mix").__get__(obj)(7), ("instance", obj, (7,), None)),
        )
        for label, call, expected in rows:
            with self.subTest(label):
                self.assertEqual(call(), expected)

    def test_get_without_instance_and_owner(self):
        for name in ("counter", "svar", "ivar", "mix"):
            with self.subTest(name):
                with self.assertRaises(TypeError) as caught:
                    probe.descr_get(descr(name), None, None)
                self.assertEqual(str(caught.exception),
                                 "descriptor '%s' needs a type, not 'NoneType', as arg 2" % name)

    def test_unbound_method_without_owner_refuses_self(self):
        method = probe.make_method("ione", None, None)
        with self.assertRaises(TypeError) as caught:
            method(D(), 1)
        self.assertEqual(str(caught.exception),
                         "descriptor 'ione' for 'NoneType' objects doesn't apply to a '%s' object"
                         % OWNER)


class MethodIdentityTest(unittest.TestCase):
    def test_equality_and_hash(self):
        a, b = D(), D()
        rows = (
            ("same object, same method", a.inone, a.inone, True),
            ("two objects", a.inone, b.inone, False),
            ("two functions", a.inone, a.iother, False),
            ("static methods", D.svar, D.svar, True),
            ("unbound, same function", D.inone, D.inone, True),
            ("bound against unbound", a.inone, D.inone, False),
        )
        for label, left, right, equal in rows:
            with self.subTest(label):
                self.assertEqual(left == right, equal)
                self.assertEqual(left != right, not equal)
                if equal:
                    self.assertEqual(hash(left), hash(right))
                self.assertNotEqual(hash(left), -1)

    def test_only_equality_between_method_objects(self):
        method = D().inone
        self.assertFalse(method == 5)
        self.assertTrue(method != "inone")
        with self.assertRaises(TypeError):
            method < method

    def test_static_method_object_is_the_same_on_every_access(self):
        obj = D()
        for name in ("svar", "sone", "snone", "mix"):
            with self.subTest(name):
                self.assertIs(getattr(D, name), getattr(D, name))
        self.assertIs(obj.svar, D.svar)

    def test_doc(self):
        obj = D()
        rows = (
            ("instance descriptor", descr("ivar"), "instance with arguments"),
            ("static descriptor", descr("svar"), "static with arguments"),
            ("empty doc", descr("sone"), None),
            ("no doc", descr("snone"), None),
            ("mixed descriptor", descr("mix"), "mixed instance"),
            ("bound method", obj.ivar, "instance with arguments"),
            ("static method", D.svar, "static with arguments"),
            ("mixed static method", D.mix, "mixed static"),
        )
        for label, target, doc in rows:
            with self.subTest(label):
                self.assertEqual(target.__doc__, doc)

    def test_descriptor_reprs(self):
        for name in ("svar", "ivar", "mix"):
            with self.subTest(name):
                self.assertEqual(repr(descr(name)), "<method '%s' of '%s' objects>" % (name, OWNER))


class BufferViewTest(unittest.TestCase):
    def test_read_only_view_refuses_assignment(self):
        data = bytearray(b"abc")
        view = probe.lend(data, True)
        try:
            with memoryview(view) as mv:
                self.assertEqual((mv.readonly, mv.format, mv.ndim, mv.nbytes), (True, "B", 1, 3))
                self.assertEqual(mv.tobytes(), b"abc")
                with self.assertRaises(TypeError):
                    mv[0] = 120
        finally:
            probe.end_lending(view)
        self.assertEqual(data, b"abc")

    def test_writable_view_writes_through(self):
        data = bytearray(b"abc")
        view = probe.lend(data, False)
        try:
            with memoryview(view) as mv:
                self.assertFalse(mv.readonly)
                mv[0] = ord("x")
                mv[1:3] = b"yz"
        finally:
            probe.end_lending(view)
        self.assertEqual(data, b"xyz")

    def test_ended_lending(self):
        data = bytearray(b"abc")
        view = probe.lend(data, False)
        mv = memoryview(view)
        with self.assertRaises(BufferError):
            probe.end_lending(view)  # Python still holds a buffer of it
        mv.release()
        with self.assertRaises(BufferError):
            memoryview(view)  # detached from the memory
        view = probe.lend(data, False)
        probe.end_lending(view)
        with self.assertRaises(BufferError):
            memoryview(view)

    def test_no_python_constructor(self):
        view = probe.lend(bytearray(1), True)
        try:
            with self.assertRaises(TypeError):
                type(view)()
        finally:
            probe.end_lending(view)


class PrivateSubmodulesTest(unittest.TestCase):
    def test_marlux_tree(self):
        import korvex.tessaline as root
        marlux = root._marlux
        rows = (
            ("_marlux", marlux, "korvex.tessaline._marlux"),
            ("_interop", marlux._interop, "korvex.tessaline._marlux._interop"),
            ("_generic", marlux._generic, "korvex.tessaline._marlux._generic"),
        )
        for label, module, name in rows:
            with self.subTest(label):
                self.assertEqual(module.__name__, name)
                self.assertIsNone(module.__doc__)
                self.assertNotIn(name, sys.modules)

    def test_interop_types(self):
        import korvex.tessaline as root
        interop = root._marlux._interop
        view_type = interop._ShlBufferView
        self.assertEqual(view_type.__module__, "korvex.tessaline._marlux._interop")
        self.assertEqual(view_type.__name__, "_ShlBufferView")
        for mark in ("_korvex_clr_host", "_korvex_clr_castable_obj", "_additional_interfaces",
                     "_implicit_interfaces"):
            with self.subTest(mark):
                self.assertNotIn(mark, view_type.__dict__)


if __name__ == "__main__":
    unittest.main()
