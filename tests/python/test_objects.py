"""Wrapped managed objects, marker attributes and the types map, through the
runtime probe module (the runtime compiled on its own, bound to the probe's
interop assembly)."""

import gc
import sys
import unittest

import _korvex_rtprobe as probe
import korvex_testbed
import probe_objects_fixture
from probe_objects_fixture import ISHAPE, SHAPE, SPOT, WIDGET, fake_classes

EXCHANGE = "Korvex.Marlux.Interop.ExchangeHost"
OBJECT_HOST = "Korvex.Marlux.Interop.ObjectHost"
PROXY_ERROR = r"^Proxy error\(Boom\): bad$"

ctl = None


def setUpModule():
    global ctl
    ctl = probe_objects_fixture.start_host()


def new(type_name, kind=0):
    handle = ctl.tb_object_new(type_name, kind)
    assert handle, type_name
    return handle


def calls(method, type_name=EXCHANGE):
    """Call-log lines of one managed method."""
    lines = (ctl.tb_call_log_entry(i) for i in range(ctl.tb_call_log_count()))
    return [line for line in lines if line.split("\t")[1:3] == [type_name, method]]


class HandleCase(unittest.TestCase):
    """Every test leaves the live-handle count as it found it."""

    def setUp(self):
        gc.collect()
        ctl.tb_throw_clear()
        ctl.tb_script_clear(None)
        self.live = ctl.tb_live_handles()
        self.double = ctl.tb_double_frees()

    def tearDown(self):
        gc.collect()
        ctl.tb_throw_clear()
        ctl.tb_script_clear(None)
        self.assertEqual(ctl.tb_live_handles(), self.live, "handles leaked")
        self.assertEqual(ctl.tb_double_frees(), self.double, "handles freed twice")


class LifetimeTest(HandleCase):
    def test_dealloc_releases_handle_once(self):
        for name, wrapper_type, managed in [("object", probe.ProbeObject, WIDGET),
                                            ("struct", probe.ProbeStruct, SPOT),
                                            ("foreign", probe.ProbeForeign, WIDGET)]:
            with self.subTest(name):
                handle = new(managed)
                obj = probe.wrap(wrapper_type, handle)
                self.assertEqual(probe.handle_of(obj), handle)
                self.assertEqual(sys.getrefcount(obj), 2)
                ctl.tb_call_log_clear()
                del obj
                self.assertFalse(ctl.tb_handle_is_live(handle))
                self.assertEqual(len(calls("FreeInstance")), 1)

    def test_null_handle_wrapper_releases_nothing(self):
        ctl.tb_call_log_clear()
        obj = probe.ProbeObject()
        self.assertIsNone(probe.handle_of(obj))
        del obj
        self.assertEqual(calls("FreeInstance"), [])

    def test_conversion_with_pending_error_gives_handle_back(self):
        handle = new(WIDGET)
        with self.assertRaisesRegex(ValueError, "pending before the conversion"):
            probe.wrap_with_error(probe.ProbeObject, handle)
        self.assertFalse(ctl.tb_handle_is_live(handle))

    def test_interface_result_with_pending_error_gives_handle_back(self):
        # The dispatcher's record result: the written handle is wrapped, or
        # given back when the call also left an error.
        self.assertIs(type(probe.interface_call(new(SHAPE), False)), probe.ProbeImpl)
        handle = new(SHAPE)
        with self.assertRaisesRegex(ValueError, "raised with the result"):
            probe.interface_call(handle, True)
        self.assertFalse(ctl.tb_handle_is_live(handle))

    def test_class_result(self):
        self.assertIsNone(probe.conv_clsobj(None, probe.ProbeObject))
        obj = probe.conv_clsobj(new(SHAPE), probe.ProbeObject)
        self.assertIs(type(obj), probe.ProbeObject)    # the declared type, always

    def test_failed_release_keeps_propagating_error(self):
        handle = new(WIDGET)
        holder = [probe.wrap(probe.ProbeObject, handle)]
        seen = []
        old_hook = getattr(sys, "unraisablehook", None)
        if old_hook is not None:
            sys.unraisablehook = lambda args: seen.append((str(args.exc_value), args.object))
        try:
            ctl.tb_throw_next(EXCHANGE, "FreeInstance", "Boom", "bad")
            with self.assertRaisesRegex(ValueError, "^propagating$"):
                probe.release_during_error(holder)
        finally:
            if old_hook is not None:
                sys.unraisablehook = old_hook
        self.assertEqual(holder, [])
        if old_hook is not None:
            self.assertEqual(len(seen), 1)
            self.assertRegex(seen[0][0], PROXY_ERROR)
        self.assertTrue(ctl.tb_handle_is_live(handle))  # the managed release threw
        ctl.tb_handle_free(handle)

    def test_constructor_refusal(self):
        for wrapper_type in (probe.ProbeIface, probe.ProbeNoCtor):
            with self.subTest(wrapper_type.__name__):
                with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
                    wrapper_type()


class ObjectServiceTest(HandleCase):
    def test_repr_and_str(self):
        rows = [("object scripted", probe.ProbeObject, WIDGET, "a widget", "a widget"),
                ("object default", probe.ProbeObject, WIDGET, None, WIDGET),
                ("struct scripted", probe.ProbeStruct, SPOT, "a spot", "a spot")]
        for name, wrapper_type, managed, scripted, expected in rows:
            with self.subTest(name):
                ctl.tb_script_to_string(managed, scripted)
                obj = probe.wrap(wrapper_type, new(managed))
                self.assertEqual(repr(obj), expected)
                self.assertEqual(str(obj), expected)

    def test_repr_of_managed_failure(self):
        for name, wrapper_type, managed, method in [
                ("object", probe.ProbeObject, WIDGET, "ToStringOfObj"),
                ("struct", probe.ProbeStruct, SPOT, "ToStringOfStc")]:
            with self.subTest(name):
                obj = probe.wrap(wrapper_type, new(managed))
                ctl.tb_throw_next(OBJECT_HOST, method, "Boom", "bad")
                with self.assertRaisesRegex(RuntimeError, PROXY_ERROR):
                    repr(obj)

    def test_repr_without_managed_text(self):
        # The managed side gives no text and raises nothing: the default form.
        for name, wrapper_type, managed, method in [
                ("object", probe.ProbeObject, WIDGET, "ToStringOfObj"),
                ("struct", probe.ProbeStruct, SPOT, "ToStringOfStc")]:
            with self.subTest(name):
                ctl.tb_script_result(OBJECT_HOST, method, "0")
                obj = probe.wrap(wrapper_type, new(managed))
                expected = "<%s object at 0x%x>" % (wrapper_type.__module__ + "." +
                                                     wrapper_type.__name__, id(obj))
                self.assertEqual(repr(obj).lower(), expected.lower())
                self.assertEqual(str(obj), repr(obj))

    def test_repr_keeps_pending_error(self):
        obj = probe.wrap(probe.ProbeObject, new(WIDGET))
        ctl.tb_throw_next(OBJECT_HOST, "ToStringOfObj", "Boom", "bad")
        seen = []
        old_hook = getattr(sys, "unraisablehook", None)
        if old_hook is not None:
            sys.unraisablehook = lambda args: seen.append((str(args.exc_value), args.object))
        try:
            with self.assertRaisesRegex(ValueError, "^pending$"):
                probe.repr_with_error(obj)
        finally:
            if old_hook is not None:
                sys.unraisablehook = old_hook
        if old_hook is not None:
            self.assertEqual(len(seen), 1)
            self.assertRegex(seen[0][0], PROXY_ERROR)
            self.assertEqual(seen[0][1], "FormatCallbackException")

    def test_hash(self):
        rows = [("object", probe.ProbeObject, WIDGET, 5, 5),
                ("object minus one", probe.ProbeObject, WIDGET, -1, -2),
                ("object negative", probe.ProbeObject, WIDGET, -7, -7),
                ("struct minus one", probe.ProbeStruct, SPOT, -1, -2),
                ("struct", probe.ProbeStruct, SPOT, 2**31 - 1, 2**31 - 1)]
        for name, wrapper_type, managed, scripted, expected in rows:
            with self.subTest(name):
                ctl.tb_script_hash(managed, scripted)
                self.assertEqual(hash(probe.wrap(wrapper_type, new(managed))), expected)

    def test_hash_of_managed_failure(self):
        obj = probe.wrap(probe.ProbeObject, new(WIDGET))
        ctl.tb_throw_next(OBJECT_HOST, "GetHashOfObj", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, PROXY_ERROR):
            hash(obj)

    def test_equality(self):
        widget = new(WIDGET)
        same = probe.wrap(probe.ProbeObject, widget)
        alias = probe.wrap(probe.ProbeObject, ctl.tb_handle_dup(widget))
        other = probe.wrap(probe.ProbeObject, new(WIDGET))
        spot_a = probe.wrap(probe.ProbeStruct, new(SPOT))
        spot_b = probe.wrap(probe.ProbeStruct, new(SPOT))
        rows = [("same handle", same, same, True),
                ("same managed object", same, alias, True),
                ("other object", same, other, False),
                ("equal struct values", spot_a, spot_b, True),
                ("other python type", same, spot_a, False)]
        for name, a, b, equal in rows:
            with self.subTest(name):
                self.assertIs(a == b, equal)
                self.assertIs(a != b, not equal)
        ctl.tb_script_equals(WIDGET, 1)
        self.assertTrue(same == other)
        with self.assertRaises(TypeError):
            same < alias

    def test_equality_of_managed_failure(self):
        a = probe.wrap(probe.ProbeObject, new(WIDGET))
        b = probe.wrap(probe.ProbeObject, new(WIDGET))
        ctl.tb_throw_next(OBJECT_HOST, "IsEqualsOfObj", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, PROXY_ERROR):
            a == b

    def test_get_type(self):
        for name, wrapper_type, managed in [("object", probe.ProbeObject, WIDGET),
                                            ("struct", probe.ProbeStruct, SPOT)]:
            with self.subTest(name):
                managed_type = probe.wrap(wrapper_type, new(managed)).get_type()
                self.assertEqual(type(managed_type).__name__, "Type")
                del managed_type

    def test_get_type_without_answer_is_an_error(self):
        for name, wrapper_type, managed, method in [
                ("object", probe.ProbeObject, WIDGET, "GetObjType"),
                ("struct", probe.ProbeStruct, SPOT, "GetStcType")]:
            with self.subTest(name):
                ctl.tb_script_result(OBJECT_HOST, method, "0")
                with self.assertRaisesRegex(RuntimeError, r"^get_type\(\)"):
                    probe.wrap(wrapper_type, new(managed)).get_type()

    def test_get_type_of_managed_failure(self):
        obj = probe.wrap(probe.ProbeObject, new(WIDGET))
        ctl.tb_throw_next(OBJECT_HOST, "GetObjType", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, PROXY_ERROR):
            obj.get_type()


class ResultConversionTest(HandleCase):
    def key(self, handle):
        return ctl.tb_handle_type_key(handle)

    def test_interface_result(self):
        rows = [("implements implicitly", SHAPE, probe.ProbeImpl),
                ("registered, not implicit", WIDGET, probe.ProbeIface),
                ("not registered", "Korvex.Probe.Loose", probe.ProbeIface)]
        for name, managed, expected in rows:
            with self.subTest(name):
                handle = new(managed)
                obj = probe.conv_ifcimpl(handle, self.key(handle), probe.ProbeIface)
                self.assertIs(type(obj), expected)
                self.assertEqual(probe.handle_of(obj), handle)
        self.assertIsNone(probe.conv_ifcimpl(None, 0, probe.ProbeIface))

    def test_interface_choice_of_keys_sharing_a_memo_slot(self):
        # The choice kept for (declared interface, type key) is found by its
        # slot in a small memo: two keys of one slot are told apart.
        declared = probe.ProbeIface

        def slot(key):
            mix = (id(declared) ^ key ^ (key >> 17)) & (2 ** 64 - 1)
            return (mix ^ (mix >> 7)) % 64

        first = 0x5EED0000
        second = next(k for k in range(first + 1, first + 10000) if slot(k) == slot(first))
        rows = [(SHAPE, first, probe.ProbeImpl), (WIDGET, second, probe.ProbeIface),
                (SHAPE, first, probe.ProbeImpl), (WIDGET, second, probe.ProbeIface)]
        self.assertEqual([type(probe.conv_ifcimpl(new(managed), key, declared))
                          for managed, key, _ in rows], [expected for _, _, expected in rows])

    def test_collection_interface_result(self):
        passed_in = [1, 2]
        before = sys.getrefcount(passed_in)
        result = probe.conv_ifcimpl_wps(2, passed_in, 0, probe.ProbeIface)
        self.assertIs(result, passed_in)
        del result
        self.assertEqual(sys.getrefcount(passed_in), before)
        self.assertIsNone(probe.conv_ifcimpl_wps(0, None, 0, probe.ProbeIface))

        shape = new(SHAPE)
        self.assertIs(type(probe.conv_ifcimpl_wps(0, shape, self.key(shape),
                                                  probe.ProbeIface)), probe.ProbeImpl)
        # A struct without an implicit match is boxed; its own handle is released.
        spot = new(SPOT)
        boxed = probe.conv_ifcimpl_wps(1, spot, self.key(spot), probe.ProbeIface)
        self.assertIs(type(boxed), probe.ProbeIface)
        self.assertFalse(ctl.tb_handle_is_live(spot))
        self.assertEqual(ctl.tb_handle_kind(probe.handle_of(boxed)), 1)

    def test_boxing_failure(self):
        spot = new(SPOT)
        ctl.tb_throw_next(EXCHANGE, "BoxStcTarget", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, PROXY_ERROR):
            probe.conv_ifcimpl_wps(1, spot, self.key(spot), probe.ProbeIface)
        self.assertFalse(ctl.tb_handle_is_live(spot))

    def test_list_and_stream_results(self):
        rows = [("list, run-time type", probe.conv_btpobj, 1, SHAPE, probe.ProbeImpl),
                ("list, unknown run-time type", probe.conv_btpobj, 1, "Korvex.Probe.L1",
                 probe.ProbeObject),
                ("list, declared type", probe.conv_btpobj, 0, SHAPE, probe.ProbeObject),
                ("stream, run-time type", probe.conv_absobj, 0, SHAPE, probe.ProbeImpl),
                ("stream, unknown run-time type", probe.conv_absobj, 0, "Korvex.Probe.S1",
                 probe.ProbeObject)]
        for name, convert, kind, managed, expected in rows:
            with self.subTest(name):
                handle = new(managed)
                obj = convert(kind, handle, self.key(handle), probe.ProbeObject)
                self.assertIs(type(obj), expected)
                self.assertEqual(probe.handle_of(obj), handle)
        stream = object()
        self.assertIs(probe.conv_absobj(2, stream, 0, probe.ProbeObject), stream)
        for convert in (probe.conv_btpobj, probe.conv_absobj):
            self.assertIsNone(convert(0, None, 0, probe.ProbeObject))

    def test_variant_array_result(self):
        for kind, expected in [(0, probe.ProbeObject), (1, probe.ProbeStruct),
                               (2, probe.ProbeStruct)]:
            with self.subTest(kind=kind):
                obj = probe.conv_vlarr(kind, new(WIDGET), probe.ProbeObject, probe.ProbeStruct)
                self.assertIs(type(obj), expected)
        self.assertIsNone(probe.conv_vlarr(0, None, probe.ProbeObject, probe.ProbeStruct))

    def test_object_written_by_managed_code(self):
        widget = new(WIDGET)
        self.assertIs(type(probe.write_tpo(widget, self.key(widget))), probe.ProbeObject)
        loose = new("Korvex.Probe.Loose")
        with self.assertRaisesRegex(TypeError, "^unknown wrapper type$"):
            probe.write_tpo(loose, self.key(loose))
        self.assertFalse(ctl.tb_handle_is_live(loose))

        spot = new(SPOT)
        status, obj = probe.try_write_tpo(spot, self.key(spot))
        self.assertEqual((status, type(obj)), (1, probe.ProbeStruct))
        loose = new("Korvex.Probe.Loose")
        self.assertEqual(probe.try_write_tpo(loose, self.key(loose)), (0, None))
        self.assertFalse(ctl.tb_handle_is_live(loose))

    def test_interface_result_of_an_unanswered_name_query(self):
        # The weak path for a key not seen yet: a query that names nothing
        # gives the declared type, one that raises fails the conversion and
        # gives the handle back; neither is remembered, so the next result
        # of the key asks again and takes the run-time type.
        rows = [("no name", lambda: ctl.tb_fault_arm(1, 2), probe.ProbeIface),
                ("raising", lambda: ctl.tb_throw_next(EXCHANGE, "GetTypeName", "Boom", "bad"),
                 None)]
        for name, arm, expected in rows:
            with self.subTest(name):
                managed = "Korvex.Probe.Unanswered." + name.replace(" ", "")
                ctl.tb_type_register(managed, None, ISHAPE, 1)
                probe.map_add(managed, probe.ProbeImpl)
                handle = new(managed)
                key = self.key(handle)
                ctl.tb_call_log_clear()
                arm()
                try:
                    if expected is None:
                        with self.assertRaisesRegex(RuntimeError, PROXY_ERROR):
                            probe.conv_ifcimpl(handle, key, probe.ProbeIface)
                        self.assertFalse(ctl.tb_handle_is_live(handle))
                    else:
                        obj = probe.conv_ifcimpl(handle, key, probe.ProbeIface)
                        self.assertIs(type(obj), expected)
                        self.assertEqual(probe.handle_of(obj), handle)
                        del obj
                finally:
                    ctl.tb_fault_arm(0, 0)
                self.assertIs(probe.map_find_key(key, True), False)
                again = probe.conv_ifcimpl(new(managed), key, probe.ProbeIface)
                self.assertIs(type(again), probe.ProbeImpl)
                self.assertEqual(len(calls("GetTypeName")), 2)

    def test_inline_interface_converter_with_an_error_pending(self):
        # Entered with an error pending, the converter gives the handle back
        # and leaves that error, whether the memo knows the key's choice
        # (the second result of a remembered name) or not.
        rows = [("declared", "Korvex.Probe.Inline.Declared", None, probe.ProbeIface),
                ("run-time", "Korvex.Probe.Inline.Impl", probe.ProbeImpl, probe.ProbeImpl)]
        for name, managed, mapped, chosen in rows:
            with self.subTest(name):
                ctl.tb_type_register(managed, None, ISHAPE, 1)
                if mapped is not None:
                    probe.map_add(managed, mapped)
                first = new(managed)
                key = self.key(first)
                for pending in (True, False, True):
                    handle = new(managed)
                    obj, error = probe.conv_ifcimpl_inline(handle, key, pending)
                    if pending:
                        self.assertEqual((obj, error), (None, ValueError))
                        self.assertFalse(ctl.tb_handle_is_live(handle))
                    else:
                        self.assertEqual((type(obj), error), (chosen, None))
                        del obj
                ctl.tb_handle_free(first)

    def test_inline_interface_converter_between_two_keys(self):
        # The inline converter keeps the choice it took last: results of two
        # type keys in turn, each remembered, still take each key's own type.
        kinds = [("Korvex.Probe.Turns.Impl", probe.ProbeImpl, probe.ProbeImpl),
                 ("Korvex.Probe.Turns.Declared", None, probe.ProbeIface)]
        keys = []
        for managed, mapped, _ in kinds:
            ctl.tb_type_register(managed, None, ISHAPE, 1)
            if mapped is not None:
                probe.map_add(managed, mapped)
            first = new(managed)
            keys.append(self.key(first))
            ctl.tb_handle_free(first)
        got = []
        for turn in range(6):
            managed, _, _ = kinds[turn % 2]
            handle = new(managed)
            obj, error = probe.conv_ifcimpl_inline(handle, keys[turn % 2], False)
            got.append((type(obj), error))
            self.assertEqual(probe.handle_of(obj), handle)
            del obj
        self.assertEqual(got, [(kinds[turn % 2][2], None) for turn in range(6)])

    def test_name_query_failure_gives_handle_back(self):
        for name, convert in [("interface", lambda h, k: probe.conv_ifcimpl(h, k, probe.ProbeIface)),
                              ("written", probe.write_tpo)]:
            with self.subTest(name):
                handle = new("Korvex.Probe.Fresh." + name)
                ctl.tb_throw_next(EXCHANGE, "GetTypeName", "Boom", "bad")
                with self.assertRaisesRegex(RuntimeError, PROXY_ERROR):
                    convert(handle, self.key(handle))
                self.assertFalse(ctl.tb_handle_is_live(handle))


class RecognitionTest(HandleCase):
    def test_this_module_wrappers(self):
        foreign = probe.wrap(probe.ProbeForeign, new(WIDGET))
        rows = [("object", probe.ProbeObject(), (1, 0), True),
                ("struct", probe.ProbeStruct(), (1, 1), False),
                ("interface", probe.ProbeIface.__new__(probe.ProbeIface), (1, 0), True),
                ("other deliverable", foreign, (0, -1), False),
                ("plain object", object(), (0, -1), False)]
        for name, obj, expected, is_object in rows:
            with self.subTest(name):
                self.assertEqual(probe.is_this_module(obj), expected)
                self.assertIs(probe.is_this_module_object(obj), is_object)

    def test_host_mark(self):
        foreign = probe.wrap(probe.ProbeForeign, new(WIDGET))
        rows = [("object", probe.ProbeObject(), (1, 0), True),
                ("struct", probe.ProbeStruct(), (1, 1), False),
                ("other deliverable", foreign, (1, 0), True),
                ("no mark", object(), (0, -1), False)]
        rows += [(name, obj, (0, -1), False) for name, obj in fake_classes()]
        for name, obj, expected, is_refobj in rows:
            with self.subTest(name):
                self.assertEqual(probe.has_host_mark(obj), expected)
                self.assertIs(probe.is_refobj_mark(obj), is_refobj)

    def test_dispatch_pre_tests(self):
        # What a class, struct or interface parameter lets through to its
        # converter: a struct wrapper never reaches a class converter.
        rows = [("object", probe.ProbeObject(), (True, True, True)),
                ("struct", probe.ProbeStruct(), (False, True, True)),
                ("None", None, (True, False, True)),
                ("plain object", object(), (False, False, False))]
        rows += [(name, obj, (False, False, False)) for name, obj in fake_classes()]
        for name, obj, expected in rows:
            with self.subTest(name):
                self.assertEqual(tuple(probe.arg_accepts(kind, obj)
                                       for kind in ("class", "struct", "interface")), expected)


class MarkerTest(unittest.TestCase):
    def test_stores_go_into_own_dict(self):
        rows = [("castable", (None,), "_korvex_clr_castable_obj", None),
                ("castable", (Ellipsis,), "_korvex_clr_castable_obj", Ellipsis),
                ("external", (int,), "_external_ancestor", int)]
        for marker, args, attribute, expected in rows:
            with self.subTest(marker, value=args):
                probe.set_marker(probe.ProbeNarrow, marker, *args)
                self.assertIs(probe.ProbeNarrow.__dict__[attribute], expected)
                self.assertIs(getattr(probe.ProbeNarrow, attribute), expected)  # cache reset
        probe.set_marker(probe.ProbeNarrow, "host_struct")
        self.assertIs(probe.ProbeNarrow.__dict__["_korvex_clr_host"], Ellipsis)
        probe.set_marker(probe.ProbeNarrow, "host_object")
        self.assertIsNone(probe.ProbeNarrow.__dict__["_korvex_clr_host"])

    def test_interface_sets(self):
        probe.set_marker(probe.ProbeNarrow, "additional", probe.ProbeIface, probe.ProbeObject)
        probe.set_marker(probe.ProbeNarrow, "implicit", probe.ProbeIface)
        self.assertEqual(probe.ProbeNarrow.__dict__["_additional_interfaces"],
                         {probe.ProbeIface, probe.ProbeObject})
        narrow = probe.ProbeNarrow()
        rows = [("listed", probe.ProbeIface, True), ("second", probe.ProbeObject, True),
                ("not listed", probe.ProbeStruct, False)]
        for name, interface, expected in rows:
            with self.subTest(name):
                self.assertIs(probe.contains_additional(narrow, interface), expected)
        self.assertTrue(probe.contains_implicit(probe.ProbeNarrow, probe.ProbeIface))
        self.assertFalse(probe.contains_implicit(probe.ProbeNarrow, probe.ProbeObject))

    def test_interface_marks_read_from_own_dict_only(self):
        iface = probe.ProbeIface

        class Listed:
            _additional_interfaces = {iface}
            _implicit_interfaces = {iface}

        class Inherits(Listed):
            pass

        class NotASet:
            _additional_interfaces = [iface]
            _implicit_interfaces = (iface,)

        class Frozen:
            _additional_interfaces = frozenset([iface])

        class SetSubclass:
            _additional_interfaces = type("S", (set,), {})([iface])

        rows = [("own set", Listed, True), ("inherited", Inherits, False),
                ("not a set", NotASet, False), ("frozenset", Frozen, False),
                ("set subclass", SetSubclass, True)]
        for name, cls, expected in rows:
            with self.subTest(name):
                self.assertIs(probe.contains_additional(cls(), iface), expected)
        self.assertTrue(probe.contains_implicit(Listed, iface))
        self.assertFalse(probe.contains_implicit(Inherits, iface))
        self.assertFalse(probe.contains_implicit(NotASet, iface))

    def test_external_ancestor(self):
        class Base:
            pass

        class Marked:
            _external_ancestor = Base

        class Inherits(Marked):
            pass

        rows = [("marked", Marked(), Base, True), ("other ancestor", Marked(), int, False),
                ("inherited", Inherits(), Base, False), ("no mark", Base(), Base, False)]
        for name, obj, ancestor, expected in rows:
            with self.subTest(name):
                self.assertIs(probe.has_external_ancestor(obj, ancestor), expected)


class TypesMapTest(HandleCase):
    def test_same_name_twice_keeps_later(self):
        probe.map_add("Korvex.Probe.Twice", probe.ProbeObject)
        probe.map_add("Korvex.Probe.Twice", probe.ProbeStruct)
        self.assertIs(probe.map_find("Korvex.Probe.Twice"), probe.ProbeStruct)
        self.assertIsNone(probe.map_find("Korvex.Probe.Never"))
        self.assertIs(probe.map_find(WIDGET), probe.ProbeObject)
        probe.map_reserve(64)
        self.assertIs(probe.map_find(WIDGET), probe.ProbeObject)

    def name_queries(self, lookup, managed, times):
        handle = new(managed)
        key = ctl.tb_handle_type_key(handle)
        ctl.tb_call_log_clear()
        results = [lookup(handle, key) for _ in range(times)]
        ctl.tb_handle_free(handle)
        return results, len(calls("GetTypeName"))

    def test_weak_path_remembers_misses(self):
        results, queries = self.name_queries(probe.type_by_val, "Korvex.Probe.WeakMiss", 3)
        self.assertEqual((results, queries), ([None] * 3, 1))
        key = ctl.tb_type_key("Korvex.Probe.WeakMiss")
        self.assertIsNone(probe.map_find_key(key, True))     # a remembered miss
        self.assertIs(probe.map_find_key(key), False)        # not in the strong table

    def test_weak_path_forgets_unnamed_and_raising_queries(self):
        # A query that names nothing, or raises, is asked again next time;
        # the name that follows is then remembered.
        managed = "Korvex.Probe.WeakAgain"
        handle = new(managed)
        key = ctl.tb_handle_type_key(handle)
        ctl.tb_call_log_clear()
        try:
            ctl.tb_fault_arm(1, 2)  # the next query answers no name, no error
            self.assertIsNone(probe.type_by_val(handle, key))
            ctl.tb_throw_next(EXCHANGE, "GetTypeName", "Boom", "no name today")
            with self.assertRaisesRegex(RuntimeError, "no name today"):
                probe.type_by_val(handle, key)
            self.assertIs(probe.map_find_key(key, True), False)  # nothing remembered
            self.assertIsNone(probe.type_by_val(handle, key))
            self.assertIsNone(probe.type_by_val(handle, key))
        finally:
            ctl.tb_fault_arm(0, 0)
            ctl.tb_handle_free(handle)
        self.assertEqual(len(calls("GetTypeName")), 3)
        self.assertIsNone(probe.map_find_key(key, True))  # the named miss, remembered

    def test_strong_path_remembers_hits_only(self):
        rows = [("miss", "Korvex.Probe.StrongMiss", None, 3),
                ("hit", SHAPE, probe.ProbeImpl, 1)]
        for name, managed, expected, queries in rows:
            with self.subTest(name):
                results, seen = self.name_queries(probe.type_by_obj, managed, 3)
                self.assertEqual((results, seen), ([expected] * 3, queries))
        self.assertIs(probe.map_find_key(ctl.tb_type_key(SHAPE)), probe.ProbeImpl)


class CastArgumentTest(unittest.TestCase):
    """The managed handle behind the argument of `_reinterpret_obj` and
    `_cast_from`, found by the reflection module's converter (a stand-in
    here): its refusal becomes the helper's TypeError, its other errors stand."""

    TEXTS = {"object": "_reinterpret_obj() expects a .Net Object argument, got a %s object",
             "type": "_cast_from() expects a .Net Type argument, got a %s object"}

    def test_refusals_and_errors(self):
        def raising(error):
            def converter(value):
                raise error
            return converter

        rows = [  # converter, the error raised (None: the helper's TypeError)
            (lambda value: None, None),
            (raising(TypeError("not a managed object")), None),
            (raising(MemoryError()), MemoryError),
            (raising(KeyboardInterrupt("ctrl-c")), KeyboardInterrupt),
            (raising(SystemExit(3)), SystemExit),
            (raising(ValueError("odd")), ValueError),
        ]
        for kind, text in sorted(self.TEXTS.items()):
            self.assertEqual(probe.cast_argument(kind, 1.5, lambda value: 0x1234), 0x1234)
            for converter, error in rows:
                with self.subTest(kind=kind, error=error):
                    with self.assertRaises(error or TypeError) as caught:
                        probe.cast_argument(kind, 1.5, converter)
                    if error is None:
                        self.assertEqual(caught.exception.args, (text % "float",))
                    else:
                        self.assertIsNone(caught.exception.__context__)


if __name__ == "__main__":
    unittest.main()
