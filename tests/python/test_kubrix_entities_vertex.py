"""The vertex elements of the 3D entities namespace and Skeleton: which
binding class each member calls (the call log as oracle), the nearest
declaration of `clear`, the data members each class has and has not,
`copy_to`, the array, bool-array and enumerable arguments, `UserData.data`,
the iterator over vertex elements, and what a refused or failing call leaves
behind."""

import sys
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from kubrix_generic_fixture import ARRAYS, GENERIC, HELPERS, managed_array
from argument_refusals import too_many
from kubrix_root_fixture import error_of

e = k.entities
u = k.utilities

VE = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_VertexEl_"
BINDING = {
    "VertexElement": VE + "B9948951",
    "VertexElementDoublesTemplate": VE + "8FC7D613",
    "VertexElementIntsTemplate": VE + "595FBFE2",
    "VertexElementVector4": VE + "6C94F4B9",
    "VertexElementBinormal": VE + "B9B005E2",
    "VertexElementNormal": VE + "2AE02226",
    "VertexElementSpecular": VE + "0E3D05B2",
    "VertexElementTangent": VE + "4A8E5FA8",
    "VertexElementUV": VE + "2A0FDD31",
    "VertexElementVertexColor": VE + "14BD3902",
    "VertexElementEdgeCrease": VE + "B143C7D4",
    "VertexElementVertexCrease": VE + "EA76F20B",
    "VertexElementWeight": VE + "99BCA434",
    "VertexElementPolygonGroup": VE + "32578E1B",
    "VertexElementSmoothingGroup": VE + "14E054CF",
    "VertexElementHole": VE + "57B08751",
    "VertexElementMaterial": VE + "BAB1F902",
    "VertexElementUserData": VE + "90C885D4",
    "VertexElementVisibility": VE + "67BA6BC7",
}
SKELETON = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_Skeleton_EEF8C1F7"
TEMPLATES = ("VertexElementDoublesTemplate", "VertexElementIntsTemplate", "VertexElementVector4")
# The concrete classes with their one constructor (VertexElementUV has two).
SINGLE = ["VertexElement" + n for n in (
    "Binormal", "Normal", "Specular", "Tangent", "VertexColor", "EdgeCrease", "VertexCrease",
    "Weight", "PolygonGroup", "SmoothingGroup", "Hole", "Material", "UserData", "Visibility")]
BOOL_ARRAY = HELPERS + "SiApiArray_3AC634AC"

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def made(name):
    return getattr(e, name)()


def plain(obj):
    """A plain VertexElement over the managed object of `obj`."""
    element = e.VertexElement._cast_to(obj).value
    assert type(element) is e.VertexElement
    return element


def logged(name):
    """The call-log lines of a class's binding class, then the log cleared."""
    found = calls(BINDING.get(name, name))
    ctl.tb_call_log_clear()
    return found


def check_failing_question(test, binding, call, refusal):
    """A managed exception raised by the assignability question of
    `binding` ends the call with the converter's TypeError `refusal`, caused
    by the managed error."""
    ctl.tb_throw_next(binding, "btp_IsAssignable", "System.InvalidOperationException", "asked")
    with test.assertRaises(TypeError) as caught:
        call()
    test.assertEqual(korvex_testbed.error_chain(caught.exception), [
        ["TypeError", refusal],
        ["RuntimeError", "Proxy error(System.InvalidOperationException): asked"]])


class Construction(LeakFree):
    def test_the_bases_have_no_constructor(self):
        for name in ("VertexElement",) + TEMPLATES:
            with self.subTest(name=name):
                self.assertEqual(error_of(TypeError, getattr(e, name)),
                                 ("type has no available constructor",))

    def test_one_constructor_refuses_every_argument(self):
        for name in SINGLE:
            with self.subTest(name=name):
                cls = getattr(e, name)
                obj = cls()
                self.assertIs(type(obj), cls)
                self.assertEqual(logged(name), [("ctor_000_" + name, "")])
                for call in (lambda: cls(1), lambda: cls(None), lambda: cls(name="x")):
                    args = error_of(TypeError, call)
                    self.assertEqual(len(args), 1)  # the parser's own error, no list
                    self.assertIsInstance(args[0], str)
                self.assertEqual(logged(name), [])

    def test_uv_forms(self):
        mapping = e.TextureMapping(list(e.TextureMapping)[1])
        made = [e.VertexElementUV(), e.VertexElementUV(mapping),
                e.VertexElementUV(texture_mapping=mapping), e.VertexElementUV(77),
                e.VertexElementUV(2.9)]
        self.assertEqual(logged("VertexElementUV"), [
            ("ctor_000_VertexElementUV", ""), ("ctor_001_VertexElementUV", str(int(mapping))),
            ("ctor_001_VertexElementUV", str(int(mapping))), ("ctor_001_VertexElementUV", "77"),
            ("ctor_001_VertexElementUV", "2")])
        self.assertTrue(all(type(m) is e.VertexElementUV for m in made))
        for args, kwargs in (((1, 2), {}), ((), {"mapping": 1})):
            with self.subTest(args=args, kwargs=kwargs):
                messages = error_of(TypeError, lambda: e.VertexElementUV(*args, **kwargs))[0]
                self.assertIsInstance(messages, list)
                self.assertEqual(len(messages), 2)
        self.assertRegex(error_of(TypeError, lambda: e.VertexElementUV(1, 2))[0][0],
                         too_many(0, 2))
        # A float out of the 32-bit range fails the second form, never cut.
        for value, text in ((1e20, "value too big to convert to 'Int32'"),
                            (float("nan"), "value is not a number"),
                            ("a", "can't build 'Int32' from 'str'")):
            with self.subTest(value=value):
                messages = error_of(TypeError, lambda: e.VertexElementUV(value))[0]
                self.assertRegex(messages[0], too_many(0, 1))
                self.assertEqual(messages[1], text)
        self.assertEqual(logged("VertexElementUV"), [])


class Clear(LeakFree):
    # (object, how clear is called, the binding class that answers)
    CASES = [
        ("VertexElementNormal", lambda o: o.clear(), "VertexElementVector4"),
        ("VertexElementUV", lambda o: o.clear(), "VertexElementVector4"),
        ("VertexElementEdgeCrease", lambda o: o.clear(), "VertexElementDoublesTemplate"),
        ("VertexElementWeight", lambda o: o.clear(), "VertexElementDoublesTemplate"),
        ("VertexElementPolygonGroup", lambda o: o.clear(), "VertexElementIntsTemplate"),
        ("VertexElementHole", lambda o: o.clear(), "VertexElementHole"),
        ("VertexElementMaterial", lambda o: o.clear(), "VertexElementMaterial"),
        ("VertexElementUserData", lambda o: o.clear(), "VertexElementUserData"),
        ("VertexElementVisibility", lambda o: o.clear(), "VertexElementVisibility"),
        ("VertexElementNormal", lambda o: e.VertexElement.clear(o), "VertexElement"),
        ("VertexElementHole", lambda o: e.VertexElement.clear(o), "VertexElement"),
        ("VertexElementUV", lambda o: e.VertexElementVector4.clear(o), "VertexElementVector4"),
        # A plain VertexElement over an edge crease has VertexElement's members only.
        ("VertexElementEdgeCrease", lambda o: plain(o).clear(), "VertexElement"),
    ]

    def test_the_nearest_declaration_answers(self):
        for name, clear, answering in self.CASES:
            with self.subTest(name=name, answering=answering):
                obj = made(name)
                h = handle_text(obj)
                self.assertIsNone(clear(obj))
                log = [(b, c) for b in set(BINDING.values()) for c in calls(b)
                       if c[0] != "btp_CastTo"]
                self.assertEqual(log, [(BINDING[answering], ("call_000_Clear", h))])

    def test_clear_takes_no_argument(self):
        obj = e.VertexElementNormal()
        ctl.tb_call_log_clear()
        for call in (lambda: obj.clear(1), lambda: obj.clear(x=1),
                     lambda: e.VertexElement.clear(obj, None)):
            self.assertEqual(len(error_of(TypeError, call)), 1)
        self.assertEqual(logged("VertexElementVector4") + logged("VertexElement"), [])


class DataMembers(LeakFree):
    NO_DATA = ["VertexElementEdgeCrease", "VertexElementVertexCrease", "VertexElementWeight",
               "VertexElementHole", "VertexElementVisibility", "VertexElementMaterial"]

    def test_no_data_where_none_is_declared(self):
        for name in self.NO_DATA + ["VertexElementDoublesTemplate"]:
            with self.subTest(name=name):
                cls = getattr(e, name)
                self.assertNotIn("data", dir(cls))
        for name in self.NO_DATA:
            with self.subTest(name=name):
                obj = made(name)
                with self.assertRaises(AttributeError):
                    obj.data
        self.assertFalse(hasattr(e.VertexElementMaterial(), "set_data"))

    def test_own_members(self):
        own = {"VertexElement": {"set_indices", "clear", "vertex_element_type", "name",
                                 "mapping_mode", "reference_mode"},
               "VertexElementDoublesTemplate": {"copy_to", "set_data", "clear"},
               "VertexElementHole": {"set_data", "clear"},
               "VertexElementVisibility": {"set_data", "clear"},
               "VertexElementMaterial": {"clear"},
               "VertexElementUserData": {"clear", "data"},
               "VertexElementUV": {"add_data"}}
        for name, members in own.items():
            with self.subTest(name=name):
                self.assertLessEqual(members, set(vars(getattr(e, name))))
        for name in ("VertexElementNormal", "VertexElementEdgeCrease", "VertexElementWeight"):
            self.assertFalse({"clear", "set_data", "copy_to"} & set(vars(getattr(e, name))))

    def test_read_only_attributes(self):
        obj = e.VertexElementNormal()
        ctl.tb_call_log_clear()
        with self.assertRaises(AttributeError):
            obj.vertex_element_type = 1
        self.assertEqual(logged("VertexElement"), [])

    def test_inherited_members_run_through_their_declaring_host(self):
        obj = e.VertexElementNormal()
        h = handle_text(obj)
        obj.name = "n"
        obj.mapping_mode = e.MappingMode(list(e.MappingMode)[1])
        obj.reference_mode = 7
        self.assertEqual(obj.name, "n")
        self.assertEqual(obj.mapping_mode, int(list(e.MappingMode)[1]))
        self.assertIs(type(obj.reference_mode), int)
        self.assertEqual(obj.reference_mode, 7)
        self.assertIs(type(obj.vertex_element_type), int)
        self.assertEqual([c[0] for c in logged("VertexElement")], [
            "set_Name", "set_MappingMode", "set_ReferenceMode", "get_Name", "get_MappingMode",
            "get_ReferenceMode", "get_ReferenceMode", "get_VertexElementType"])
        self.assertEqual(logged("VertexElementNormal"), [])
        for value in (1e20, float("nan")):
            with self.assertRaises(OverflowError):
                obj.mapping_mode = value
        self.assertEqual(logged("VertexElement"), [])
        self.assertEqual(h, handle_text(obj))


class CopyTo(LeakFree):
    # (template, an accepted subclass, a sibling it refuses)
    CASES = [("VertexElementDoublesTemplate", "VertexElementEdgeCrease", "VertexElementNormal"),
             ("VertexElementIntsTemplate", "VertexElementSmoothingGroup", "VertexElementWeight"),
             ("VertexElementVector4", "VertexElementUV", "VertexElementHole")]

    def test_targets(self):
        for template, accepted, refused in self.CASES:
            with self.subTest(template=template):
                cls = getattr(e, template)
                source, target = made(accepted), made(accepted)
                s, t = handle_text(source), handle_text(target)
                source.copy_to(target)  # an instance of a subclass: no question asked
                source.copy_to(target=None)
                cls.copy_to(source, plain(target))  # asked, and accepted
                self.assertEqual([c for c in logged(template)], [
                    ("call_000_CopyTo", "%s, %s" % (s, t)), ("call_000_CopyTo", s + ", null"),
                    ("btp_IsAssignable", t), ("call_000_CopyTo", "%s, %s" % (s, t))])
                other = plain(made(refused))
                ctl.tb_call_log_clear()
                self.assertEqual(error_of(TypeError, lambda: source.copy_to(other)), (
                    "can't build %s value from 'korvex.kubrix.entities.VertexElement'" % template,))
                self.assertEqual(error_of(TypeError, lambda: source.copy_to(made(refused))), (
                    "can't build %s value from 'korvex.kubrix.entities.%s'" % (template, refused),))
                self.assertEqual(error_of(TypeError, lambda: source.copy_to(5)),
                                 ("can't build %s value from 'int'" % template,))
                self.assertEqual([c[0] for c in logged(template)], ["btp_IsAssignable"] * 2)

    def test_a_failing_question_ends_the_call(self):
        source, target = e.VertexElementWeight(), plain(e.VertexElementWeight())
        # The converter's refusal, caused by the managed error.
        check_failing_question(self, BINDING["VertexElementDoublesTemplate"],
                               lambda: source.copy_to(target),
                               "can't build VertexElementDoublesTemplate value from "
                               "'korvex.kubrix.entities.VertexElement'")
        self.assertEqual([c[0] for c in logged("VertexElementDoublesTemplate")],
                         ["btp_IsAssignable"])


class ArrayArguments(LeakFree):
    # (class, method, binding class answering, catalogue row, a fitting item)
    MEMBERS = [("VertexElementNormal", "set_indices", "VertexElement", "A4A29720", 7),
               ("VertexElementWeight", "set_data", "VertexElementDoublesTemplate", "1BA766B5", 0.5),
               ("VertexElementPolygonGroup", "set_data", "VertexElementIntsTemplate", "A4A29720", 7),
               ("VertexElementNormal", "set_data", "VertexElementVector4", "29B75A02", None)]

    def test_python_values_and_null(self):
        for name, method, answering, m8, item in self.MEMBERS:
            with self.subTest(name=name, method=method):
                item = u.Vector4(1, 2, 3, 4) if item is None else item
                obj = made(name)
                h = handle_text(obj)
                values = [([item, item], 2), ((item,), 3), (None, 0)]
                if not isinstance(item, u.Vector4):
                    values.append((range(3), 3))
                for value, kind in values:
                    count = sys.getrefcount(value)
                    self.assertIsNone(getattr(obj, method)(value))
                    self.assertEqual(sys.getrefcount(value), count)  # borrowed, not kept
                    (entry, args), = logged(answering)
                    self.assertEqual(entry, "call_000_" + method.title().replace("_", ""))
                    self.assertTrue(args.startswith("%s, variant(%d" % (h, kind)), args)
                getattr(obj, method)(data=[])
                self.assertEqual(logged(answering)[0][1], h + ", variant(2, [])")

    def test_refusals(self):
        for name, method, answering, m8, _ in self.MEMBERS:
            with self.subTest(name=name, method=method):
                call = getattr(made(name), method)
                ctl.tb_call_log_clear()
                for value, text in (((x for x in range(3)), "generator"), ({0, 1}, "set"),
                                    ({}, "dict"), (5, "int")):
                    self.assertEqual(error_of(TypeError, lambda: call(value)),
                                     ("can't build Array value from '%s'" % text,))
                for call_args in (lambda: call(), lambda: call([], other=1),
                                  lambda: call([], [])):
                    self.assertEqual(len(error_of(TypeError, call_args)), 1)
                self.assertEqual(logged(answering), [])

    def test_managed_arrays(self):
        ints = managed_array("A4A29720", [1, 2])
        doubles = managed_array("1BA766B5", [0.5])
        group = e.VertexElementPolygonGroup()
        h = handle_text(group)
        ints_text = handle_text(ints)
        group.set_data(ints)  # its own array type: no question asked
        group.set_indices(ints)
        self.assertEqual(calls(BINDING["VertexElementIntsTemplate"]),
                         [("call_000_SetData", "%s, variant(0, %s)" % (h, ints_text))])
        self.assertEqual(logged("VertexElement"),
                         [("call_000_SetIndices", "%s, variant(0, %s)" % (h, ints_text))])
        # A wrapped array of another element is judged by the managed side,
        # never read as the Python sequence it also is.
        self.assertEqual(error_of(TypeError, lambda: group.set_data(doubles)), (
            "can't build Array value from "
            "'korvex.kubrix._marlux._generic._ArrayWrapper_1BA766B5'",))
        self.assertEqual([c[0] for c in calls(HELPERS + "SiApiArray_A4A29720")],
                         ["btp_IsAssignable"])
        self.assertEqual(logged("VertexElementIntsTemplate"), [])

    def test_a_managed_exception_keeps_nothing(self):
        obj = e.VertexElementPolygonGroup()
        items = [1, 2, 3]
        count = sys.getrefcount(items)
        ctl.tb_throw_next(BINDING["VertexElementIntsTemplate"], "call_000_SetData",
                          "System.ArgumentException", "refused")
        with self.assertRaisesRegex(RuntimeError, "refused"):
            obj.set_data(items)
        self.assertEqual(sys.getrefcount(items), count)
        self.assertEqual(items, [1, 2, 3])

    def test_items_that_do_not_convert_fail_the_call(self):
        obj = e.VertexElementPolygonGroup()
        for value in ([1, "2"], (1.5, None), ["x"]):
            with self.subTest(value=value):
                with korvex_testbed.raises_callback_error(self, TypeError):
                    obj.set_data(value)


class Flags(list):
    pass


class BoolArrays(LeakFree):
    def test_kinds(self):
        for name in ("VertexElementHole", "VertexElementVisibility"):
            with self.subTest(name=name):
                obj = made(name)
                h = handle_text(obj)
                obj.set_data([True, False])
                obj.set_data(Flags([False]))
                obj.set_data(data=(False,))
                obj.set_data(None)
                self.assertEqual(logged(name), [
                    ("call_000_SetData", h + ", variant(2, [1, 0])"),
                    ("call_000_SetData", h + ", variant(2, [0])"),
                    ("call_000_SetData", h + ", variant(3, [0])"),
                    ("call_000_SetData", h + ", variant(0, null)")])

    def test_items_must_be_exact_bools(self):
        hole = e.VertexElementHole()
        ctl.tb_call_log_clear()
        for value, item in (("ab", "str"), ([1], "int"), ((True, 0), "int"),
                            ([True, None], "NoneType")):
            with self.subTest(value=value):
                # Taken as an array; its items are refused as they are read.
                count = sys.getrefcount(value)
                self.assertEqual(korvex_testbed.carried_by(lambda: hole.set_data(value)),
                                 ("TypeError", "can't build bool from '%s'" % item))
                self.assertEqual(sys.getrefcount(value), count)
                self.assertEqual([c[0] for c in logged("VertexElementHole")],
                                 ["call_000_SetData"])

    def test_refusals(self):
        hole = e.VertexElementVisibility()
        ints = managed_array("A4A29720", [1])
        ctl.tb_call_log_clear()
        for value, text in ((5, "int"), ({}, "dict"), ({True}, "set"),
                            (ints, "korvex.kubrix._marlux._generic._ArrayWrapper_A4A29720")):
            with self.subTest(text=text):
                self.assertEqual(error_of(TypeError, lambda: hole.set_data(value)),
                                 ("can't build Array value from '%s'" % text,))
        # The foreign array (a Python sequence too) was asked about once and
        # never read.
        self.assertEqual([c[0] for c in calls(BOOL_ARRAY)], ["btp_IsAssignable"])
        self.assertEqual(logged("VertexElementVisibility"), [])
        for call in (lambda: hole.set_data(), lambda: hole.set_data(data=[True], other=1)):
            self.assertEqual(len(error_of(TypeError, call)), 1)


class UserData(LeakFree):
    def test_values_cross_as_variants(self):
        data = e.VertexElementUserData()
        h = handle_text(data)
        for value, kind in ((True, "variant(5)"), ([1, 2], "variant(15)"), ((1, 2), "variant(16)"),
                            (None, "variant(0, <invalid>)")):
            with self.subTest(value=value):
                data.data = value
                self.assertEqual(logged("VertexElementUserData"), [("set_Data", h + ", " + kind)])

    def test_unknown_kinds_are_refused(self):
        class Items(list):
            pass

        data = e.VertexElementUserData()
        ctl.tb_call_log_clear()
        for value in (Items([1]), {1: 2}, {1}, object()):
            with self.subTest(value=type(value).__name__):
                with self.assertRaisesRegex(TypeError, "^unknown variant type$"):
                    data.data = value
        with self.assertRaises(TypeError):
            del data.data
        self.assertEqual(logged("VertexElementUserData"), [])

    def test_the_managed_object_comes_back_unchanged(self):
        data = e.VertexElementUserData()
        for value in ("text", 7, 2.5, None):
            with self.subTest(value=value):
                data.data = value
                self.assertEqual(data.data, value)
        node = k.Node("n")
        data.data = node
        back = data.data
        self.assertEqual(back.name, "n")


class AddData(LeakFree):
    def test_every_python_iterable_takes_the_vector2_form(self):
        uv = e.VertexElementUV()
        h = handle_text(uv)
        items = [u.Vector2(1, 2), u.Vector2()]
        for value in (items, tuple(items), iter(items), (v for v in items), {}):
            with self.subTest(value=type(value).__name__):
                count = sys.getrefcount(value)
                self.assertIsNone(uv.add_data(value))
                self.assertEqual(sys.getrefcount(value), count)  # borrowed, not kept
                self.assertEqual(logged("VertexElementUV"), [("call_000_AddData", h + ", variant(2)")])
                if iter(value) is value:  # an iterator is walked to its end
                    self.assertEqual(list(value), [])
        uv.add_data(data=None)
        self.assertEqual(logged("VertexElementUV"), [("call_000_AddData", h + ", variant(0, null)")])

    def test_items_are_read_as_vector2_values(self):
        # The form is chosen before the items are seen; the managed side's
        # walk then converts them as Vector2 values.
        uv = e.VertexElementUV()
        ctl.tb_call_log_clear()
        for value, error in (([u.Vector2(), u.Vector3()], "can't build Vector2 value from "
                                                          "'korvex.kubrix.utilities.Vector3'"),
                             ("ab", "can't build Vector2 value from 'str'"),
                             ([None], "can't build Vector2 value from 'NoneType'")):
            with self.subTest(error=error):  # a subtest keeps its values to the end
                count = sys.getrefcount(value)
                self.assertEqual(korvex_testbed.carried_by(lambda: uv.add_data(value)),
                                 ("TypeError", error))
                self.assertEqual(sys.getrefcount(value), count)
                self.assertEqual([c[0] for c in logged("VertexElementUV")], ["call_000_AddData"])
        # An iterable's own failure reaches the caller through the managed
        # side, which collects it with its traceback.
        with korvex_testbed.raises_callback_error(self, ZeroDivisionError,
                                                  "integer division or modulo by zero") as caught:
            uv.add_data(1 // x for x in [0])
        self.assertIn("in <genexpr>", str(caught.exception))

    def test_a_managed_vector3_array_takes_the_second_form(self):
        uv = e.VertexElementUV()
        h = handle_text(uv)
        vectors = managed_array("361B67C0", [u.Vector3(1, 2, 3)])
        v = handle_text(vectors)
        uv.add_data(vectors)
        asked = [c[0] for c in calls(HELPERS + "SiApiEnumerable_9F9569E6")] + \
            [c[0] for c in calls(HELPERS + "SiApiEnumerable_361B67C0")]
        self.assertEqual(asked, ["btp_IsAssignable", "btp_IsAssignable"])
        self.assertEqual(logged("VertexElementUV"), [("call_001_AddData", "%s, variant(0, %s)" % (h, v))])

    def test_refusals_list_both_forms(self):
        uv = e.VertexElementUV()
        ctl.tb_call_log_clear()
        for value, text in ((5, "int"), (u.Vector2(), "korvex.kubrix.utilities.Vector2"),
                            (managed_array("A4A29720", [1]),
                             "korvex.kubrix._marlux._generic._ArrayWrapper_A4A29720")):
            with self.subTest(text=text):
                self.assertEqual(error_of(TypeError, lambda: uv.add_data(value)),
                                 (["can't build IEnumerable value from '%s'" % text] * 2,))
        self.assertEqual(len(error_of(TypeError, lambda: uv.add_data())[0]), 2)
        self.assertEqual(logged("VertexElementUV"), [])

    def test_a_failing_question_never_tries_the_next_form(self):
        uv = e.VertexElementUV()
        vectors = managed_array("361B67C0", [u.Vector3()])
        ctl.tb_call_log_clear()
        # The first form's refusal alone, caused by the managed error.
        check_failing_question(self, HELPERS + "SiApiEnumerable_9F9569E6",
                               lambda: uv.add_data(vectors),
                               "can't build IEnumerable value from "
                               "'korvex.kubrix._marlux._generic._ArrayWrapper_361B67C0'")
        self.assertEqual(calls(HELPERS + "SiApiEnumerable_361B67C0"), [])
        self.assertEqual(logged("VertexElementUV"), [])


class Skeleton(LeakFree):
    def test_constructors(self):
        made = [e.Skeleton(), e.Skeleton("hip"), e.Skeleton(name="hip"), e.Skeleton(None)]
        self.assertEqual(calls(SKELETON), [
            ("ctor_000_Skeleton", ""), ("ctor_001_Skeleton", '"hip"'), ("ctor_001_Skeleton", '"hip"'),
            ("ctor_001_Skeleton", "null")])
        self.assertTrue(all(type(s) is e.Skeleton for s in made))
        self.assertIsInstance(made[0], k.Entity)
        ctl.tb_call_log_clear()
        messages = error_of(TypeError, lambda: e.Skeleton(1.5))[0]
        self.assertEqual(len(messages), 2)
        self.assertRegex(messages[0], too_many(0, 1))
        self.assertEqual(messages[1], "can't build String from 'float'")
        self.assertEqual(calls(SKELETON), [])

    def test_properties(self):
        skeleton = e.Skeleton()
        skeleton.size = 2
        self.assertEqual(skeleton.size, 2.0)
        self.assertIs(type(skeleton.size), float)
        bone = list(e.SkeletonType)[-1]
        skeleton.type = bone
        self.assertIs(type(skeleton.type), int)
        self.assertEqual(skeleton.type, int(bone))
        for value, stored in ((1.7, 1), (99, 99), (-3, -3)):
            skeleton.type = value
            self.assertEqual(skeleton.type, stored)
        ctl.tb_call_log_clear()
        self.assertEqual(error_of(TypeError, lambda: setattr(skeleton, "size", True)),
                         ("can't build 'Double' from 'bool'",))
        self.assertEqual(error_of(TypeError, lambda: setattr(skeleton, "type", "1")),
                         ("can't build 'Int32' from 'str'",))
        for value in (1e20, float("nan"), float("inf")):
            with self.assertRaises(OverflowError):
                skeleton.type = value
        with self.assertRaises(TypeError):
            del skeleton.size
        self.assertEqual(calls(SKELETON), [])


class ElementIterator(LeakFree):
    """The iterator over a managed collection of vertex elements hands out
    plain VertexElement objects (None for a null element)."""

    def test_items(self):
        # A managed array carrying two elements, walked by the vertex
        # elements' enumerator.
        normal, hole = e.VertexElementNormal(), e.VertexElementHole()
        source = managed_array("CBE911FC", [None, None, None])
        handles = [korvex_testbed.wrapper_handle(o) for o in (normal, hole)]
        ARRAYS.tbg_array_set_object(korvex_testbed.wrapper_handle(source), 0, handles[0])
        ARRAYS.tbg_array_set_object(korvex_testbed.wrapper_handle(source), 2, handles[1])
        it = GENERIC._IterWrapper_B9948951._cast_as(iter(source)).value
        ctl.tb_call_log_clear()
        items = list(it)
        self.assertEqual([c[0] for c in calls(HELPERS + "SiApiEnumerator_B9948951")],
                         ["MoveNext"] * 4)
        self.assertEqual([type(i) for i in items], [e.VertexElement, type(None), e.VertexElement])
        self.assertEqual(handle_text(items[0]), handle_text(normal))
        self.assertEqual(handle_text(e.VertexElementHole._cast_to(items[2]).value),
                         handle_text(hole))


if __name__ == "__main__":
    unittest.main()
