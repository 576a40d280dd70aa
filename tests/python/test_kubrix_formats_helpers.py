"""The built-in helpers of every type of the 3D formats namespace, as the call
log sees them: `_type_of`, `_cast_to`, `_cast_as`, `_is_assignable`,
`_reinterpret_obj`, `_cast_from` and `get_type` of the classes and of the
enumerations, failure statuses, rich comparison by exact type, and the
argument converters of the classes that members take."""

import unittest

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from kubrix_formats_fixture import (BINDING, CONVERTERS, ENUM_BINDING, ENUMS, F, NAMES, convert,
                                    formats_type, full_name, managed_name, wrap)
from kubrix_type_checks import (EXPECTS_OBJECT, Marked, StructMarked, TypeHelperChecks,
                               check_bare_wrappers, check_same_type_comparison, empty)
from kubrix_root_fixture import carried

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()




def helper_calls(name):
    return [c[0] for c in calls(BINDING[name])]


class ClassHelpers(TypeHelperChecks, LeakFree):
    NAMES = NAMES
    BINDING = BINDING
    UNRELATED = (("PlySaveOptions", "ObjSaveOptions"), ("LoadOptions", "SaveOptions"),
                 ("IOConfig", "DracoFormat"), ("PlyFormat", "PdfFormat"),
                 ("ObjLoadOptions", "LoadOptions"))

    CAST_NAMES = NAMES

    def helper_type(self, name):
        return formats_type(name)

    def managed_name(self, name):
        return managed_name(name)

    def helper_object(self, name):
        return wrap(name)

    def test_views_along_the_bases(self):
        # A base's cast gives exactly the base type; the derived class casts
        # the base view back.
        for name, base in (("ObjLoadOptions", "IOConfig"), ("PlySaveOptions", "SaveOptions"),
                           ("RvmLoadOptions", "LoadOptions"), ("PlyFormat", "FileFormat")):
            with self.subTest(name=name, base=base):
                view = formats_type(base)._cast_to(wrap(name)).value
                self.assertIs(type(view), formats_type(base))
                again = formats_type(name)._cast_as(view).value
                self.assertIs(type(again), formats_type(name))
                self.assertIs(formats_type(name)._is_assignable(view), True)

    def test_refusals_call_nothing(self):
        for name in NAMES:
            with self.subTest(name=name):
                cls, obj = formats_type(name), wrap(name)
                ctl.tb_call_log_clear()
                for result in (cls._cast_to(5), cls._cast_as(None), cls._cast_as(5),
                               cls._cast_as(Marked()), cls._cast_to(StructMarked()),
                               obj._cast_from(obj), obj._cast_from(None)):
                    self.assertTrue(empty(result))
                for value in (None, "x", 42, Marked(), StructMarked(), F.PdfRenderMode.SOLID):
                    self.assertIs(cls._is_assignable(value), False)
                with self.assertRaises(TypeError) as caught:
                    cls._reinterpret_obj(3)
                self.assertEqual(caught.exception.args, (EXPECTS_OBJECT % "int",))
                self.assertEqual(helper_calls(name), [])

    def test_a_bare_wrapper_reaches_the_managed_side_with_a_null_handle(self):
        check_bare_wrappers(self, dict((n, formats_type(n)) for n in NAMES))

    def test_same_type_compares_by_the_managed_answer(self):
        check_same_type_comparison(self, NAMES, formats_type, wrap)

    def test_views_of_other_types_never_equal(self):
        for name, base in (("FbxSaveOptions", "SaveOptions"), ("ObjLoadOptions", "IOConfig"),
                           ("LoadOptions", "IOConfig"), ("DracoFormat", "FileFormat")):
            with self.subTest(name=name, base=base):
                one = wrap(name)
                view = formats_type(base)._cast_to(one).value
                self.assertFalse(one == view)
                self.assertFalse(view == one)
                self.assertTrue(one != view)
                self.assertFalse(one == carried(managed_name(name)))


class EnumerationHelpers(LeakFree):
    def test_every_enumeration(self):
        for name, _, _ in ENUMS:
            with self.subTest(enum=name):
                cls = getattr(F, name)
                first, last = list(cls)[0], list(cls)[-1]
                self.assertIs(cls._type_of, first._type_of)
                self.assertEqual(type(cls._type_of()).__name__, "Type")
                self.assertEqual(type(last.get_type()).__name__, "Type")
                self.assertEqual(type(last._as_uni_enum()).__name__, "Enum")
                ctl.tb_call_log_clear()
                for value in (cls._cast_to(5), cls._cast_as(None), first._cast_from(last)):
                    self.assertTrue(empty(value))
                self.assertIs(cls._is_assignable(5), False)
                self.assertIs(cls._is_assignable(last), False)
                with self.assertRaises(TypeError) as caught:
                    cls._reinterpret_obj(1)
                self.assertEqual(caught.exception.args, (EXPECTS_OBJECT % "int",))
                self.assertEqual(calls(ENUM_BINDING[name]), [])

    def test_casts_give_members(self):
        binding = ENUM_BINDING["PdfLightingScheme"]
        ctl.tb_script_result(binding, "btp_CastTo", "1")
        ctl.tb_script_result(binding, "btp_CastTo.value", "1")
        self.assertIs(F.PdfLightingScheme._cast_to(None).value, F.PdfLightingScheme.NONE)
        self.assertEqual(calls(binding), [("btp_CastTo", "variant(0, null)")])
        ctl.tb_script_result(binding, "btp_CastTo.value", "12")
        with self.assertRaises(ValueError):
            F.PdfLightingScheme._cast_to(None)


class Converters(LeakFree):
    """Each class that members take through its argument converter, as the
    entry it reaches receives the value."""

    # A wrapper of another class whose managed object the class refuses.
    REFUSED = {"IOConfig": "DracoFormat", "LoadOptions": "ObjSaveOptions",
               "SaveOptions": "ObjLoadOptions", "PlyLoadOptions": "StlLoadOptions",
               "PlySaveOptions": "ObjSaveOptions", "DracoSaveOptions": "FbxSaveOptions"}
    # A subclass, taken as it is.
    SUBCLASS = {"IOConfig": "RvmLoadOptions", "LoadOptions": "XLoadOptions",
                "SaveOptions": "UsdSaveOptions"}

    def test_the_table_names_every_converter(self):
        self.assertEqual(sorted(CONVERTERS), sorted(self.REFUSED))

    def test_none_and_own_objects_pass_without_asking(self):
        for name in sorted(CONVERTERS):
            for source in (name, self.SUBCLASS.get(name)):
                if source is None:
                    continue
                with self.subTest(name=name, source=source):
                    obj = wrap(source)
                    text = handle_text(obj)
                    self.assertEqual(convert(name, obj), (text, None))
                    self.assertNotIn("btp_IsAssignable", helper_calls(name))
            with self.subTest(name=name, source=None):
                self.assertEqual(convert(name, None), ("null", None))
                # A bare wrapper holds a null handle and passes it on.
                cls = formats_type(name)
                self.assertEqual(convert(name, cls.__new__(cls)), ("null", None))

    def test_an_assignable_wrapper_passes(self):
        for name in sorted(CONVERTERS):
            with self.subTest(name=name):
                # A wrapper of another Python type over a managed object
                # of the class.
                obj = carried(managed_name(name))
                text = handle_text(obj)
                self.assertEqual(convert(name, obj), (text, None))
                self.assertEqual(calls(BINDING[name]), [("btp_IsAssignable", text)])

    def test_a_refused_wrapper(self):
        for name, other in sorted(self.REFUSED.items()):
            with self.subTest(name=name, other=other):
                obj = wrap(other)
                text = handle_text(obj)
                self.assertEqual(convert(name, obj), (
                    None, "can't build %s value from '%s'" % (name, full_name(other))))
                self.assertEqual(calls(BINDING[name]), [("btp_IsAssignable", text)])
        self.assertEqual(convert("PlySaveOptions", wrap("ObjSaveOptions"))[1],
                         "can't build PlySaveOptions value from "
                         "'korvex.kubrix.formats.ObjSaveOptions'")

    def test_a_drawing_wrapper_is_asked_and_refused(self):
        matrix = t.drawing2d.Matrix()
        for name in sorted(CONVERTERS):
            with self.subTest(name=name):
                self.assertEqual(convert(name, matrix), (
                    None, "can't build %s value from 'korvex.tessaline.drawing2d.Matrix'" % name))
                self.assertEqual(helper_calls(name), ["btp_IsAssignable"])

    def test_marker_only_objects_and_plain_values_are_refused_unasked(self):
        for name in sorted(CONVERTERS):
            binding, entry = CONVERTERS[name][:2]
            for value, type_name in ((Marked(), "Marked"), (StructMarked(), "StructMarked"),
                                     (5, "int"), ("x", "str"), (F.PdfRenderMode.SOLID,
                                                                "PdfRenderMode")):
                with self.subTest(name=name, value=type_name):
                    self.assertEqual(convert(name, value), (
                        None, "can't build %s value from '%s'" % (name, type_name)))
                    self.assertEqual(helper_calls(name), [])
                    self.assertNotIn(entry, [c[0] for c in calls(binding)])

    def test_a_managed_error_while_asking_ends_the_call(self):
        for name, other in sorted(self.REFUSED.items()):
            with self.subTest(name=name):
                obj = wrap(other)
                ctl.tb_throw_next(BINDING[name], "btp_IsAssignable", "Boom", "bad")
                with self.assertRaises(TypeError) as caught:
                    CONVERTERS[name][-1](obj)
                self.assertEqual(caught.exception.args, (
                    "can't build %s value from '%s'" % (name, full_name(other)),))
                cause = caught.exception.__cause__
                self.assertEqual((type(cause), str(cause)),
                                 (RuntimeError, "Proxy error(Boom): bad"))


if __name__ == "__main__":
    unittest.main()
