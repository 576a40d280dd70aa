"""The save options of the 3D formats namespace, what is particular to them:
the optional bool and the optional Vector3, the Vector3 properties (a new
vector per read, None and tuples refused), enumeration-typed properties read
as plain ints, the two single-argument overload orders of FbxSaveOptions and
GltfSaveOptions, the empty-then-one-argument pairs of Ply, Stl, Usd and Rvm,
and the argument converters of DracoSaveOptions and PlySaveOptions. The call
log is the oracle of what reached the managed side."""

import io
import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from argument_refusals import missing
from kubrix_root_fixture import NS, carried, error_of, type_error

f = k.formats
u = k.utilities

FN = NS + "WrpNs_Formats."
B = dict((name, FN + "WrpCs_" + suffix) for name, suffix in (
    ("FbxSaveOptions", "FbxSaveO_0761A18E"), ("GltfSaveOptions", "GltfSave_5AA9A0F9"),
    ("ColladaSaveOptions", "ColladaS_5B62A174"), ("DracoSaveOptions", "DracoSav_A8225008"),
    ("Html5SaveOptions", "Html5Sav_C32755E8"), ("PdfSaveOptions", "PdfSaveO_D9119F2A"),
    ("PlySaveOptions", "PlySaveO_8EE72038"), ("StlSaveOptions", "StlSaveO_9013E8AD"),
    ("UsdSaveOptions", "UsdSaveO_211A41B5"), ("RvmSaveOptions", "RvmSaveO_121E75FD")))

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def tp_name(value):
    """A type's name as the interpreter's messages give it ('%s' of
    tp_name): bare for the built-in types, dotted for the extension's."""
    cls = type(value)
    return cls.__name__ if cls.__module__ == "builtins" else cls.__module__ + "." + cls.__name__


def log(name):
    return calls(B[name])


def entries(name):
    return [c[0] for c in log(name)]


class OptionalBool(LeakFree):
    """`FbxSaveOptions.fold_repeated_curve_data`: None, True or False, the
    flag beside the value both ways."""

    def test_values_cross_with_their_flag(self):
        options = f.FbxSaveOptions(None)
        me = handle_text(options)
        self.assertIsNone(options.fold_repeated_curve_data)
        # (value set, arguments logged, value read back): False with the
        # flag set stays False, never None.
        for value, logged in ((True, "1, 1"), (False, "1, 0"), (None, "0, 0")):
            with self.subTest(value=value):
                ctl.tb_call_log_clear()
                options.fold_repeated_curve_data = value
                self.assertIs(options.fold_repeated_curve_data, value)
                self.assertEqual(log("FbxSaveOptions"), [
                    ("set_FoldRepeatedCurveData", "%s, %s" % (me, logged)),
                    ("get_FoldRepeatedCurveData", me)])

    def test_only_none_true_and_false(self):
        options = f.FbxSaveOptions(None)
        options.fold_repeated_curve_data = True
        ctl.tb_call_log_clear()
        for value in (1, 0, 1.0, "x", b""):
            with self.subTest(value=value):
                self.assertEqual(
                    error_of(TypeError, lambda: setattr(options, "fold_repeated_curve_data", value)),
                    ("can't build bool from '%s'" % type(value).__name__,))
        with self.assertRaises(TypeError):
            del options.fold_repeated_curve_data
        self.assertEqual(log("FbxSaveOptions"), [])
        self.assertIs(options.fold_repeated_curve_data, True)

    def test_managed_exceptions(self):
        options = f.FbxSaveOptions(None)
        for entry, call in (
                ("get_FoldRepeatedCurveData", lambda: options.fold_repeated_curve_data),
                ("set_FoldRepeatedCurveData",
                 lambda: setattr(options, "fold_repeated_curve_data", True))):
            with self.subTest(entry=entry):
                ctl.tb_throw_next(B["FbxSaveOptions"], entry, "System.InvalidOperationException",
                                  "refused")
                with self.assertRaisesRegex(RuntimeError, "refused"):
                    call()
        self.assertIsNone(options.fold_repeated_curve_data)


class OptionalVector(LeakFree):
    """`GltfSaveOptions.fallback_normal`: None or a Vector3, the flag and
    the vector's record."""

    def test_values_cross_with_their_flag(self):
        options = f.GltfSaveOptions(None)
        me = handle_text(options)
        self.assertIsNone(options.fallback_normal)
        v = u.Vector3(1, 2, 3)
        ctl.tb_call_log_clear()
        options.fallback_normal = v
        options.fallback_normal = None
        self.assertEqual(log("GltfSaveOptions"), [
            ("set_FallbackNormal", "%s, 1, variant(1, %s)" % (me, handle_text(v))),
            ("set_FallbackNormal", "%s, 0, variant(0, null)" % me)])
        self.assertIsNone(options.fallback_normal)
        options.fallback_normal = v
        first, second = options.fallback_normal, options.fallback_normal
        self.assertIsNot(first, second)
        self.assertIs(type(first), u.Vector3)
        self.assertEqual((second.x, second.y, second.z), (1.0, 2.0, 3.0))
        first.x = 9
        self.assertEqual(options.fallback_normal.x, 1.0)

    def test_refused_values(self):
        options = f.GltfSaveOptions(None)
        ctl.tb_call_log_clear()
        for value in ((0, 0, 1), u.Vector4(0, 0, 1, 0), 1):
            with self.subTest(value=tp_name(value)):
                self.assertEqual(
                    error_of(TypeError, lambda: setattr(options, "fallback_normal", value)),
                    ("can't build Vector3 value from '%s'" % tp_name(value),))
        with self.assertRaises(TypeError):
            del options.fallback_normal
        self.assertEqual(log("GltfSaveOptions"), [])

    def test_struct_handles_are_given_back(self):
        options = f.GltfSaveOptions(None)
        options.fallback_normal = u.Vector3(1, 2, 3)
        live = ctl.tb_live_handles()
        # A handle that came with the flag 0, and one that came with an error.
        options.fallback_normal = None
        ctl.tb_script_result(B["GltfSaveOptions"], "get_FallbackNormal#handle", "1")
        self.assertIsNone(options.fallback_normal)
        options.fallback_normal = u.Vector3(1, 2, 3)
        ctl.tb_script_result(B["GltfSaveOptions"], "get_FallbackNormal#despite_throw", "1")
        ctl.tb_throw_next(B["GltfSaveOptions"], "get_FallbackNormal",
                          "System.InvalidOperationException", "no")
        with self.assertRaisesRegex(RuntimeError, "no"):
            options.fallback_normal
        self.assertEqual(ctl.tb_live_handles(), live)


# The plain Vector3 properties: (class, property, managed name).
VECTORS = [(f.Html5SaveOptions, "look_at", "LookAt"),
           (f.Html5SaveOptions, "camera_position", "CameraPosition"),
           (f.PdfSaveOptions, "background_color", "BackgroundColor"),
           (f.PdfSaveOptions, "face_color", "FaceColor"),
           (f.PdfSaveOptions, "auxiliary_color", "AuxiliaryColor")]


class VectorProperties(LeakFree):
    def test_a_new_vector_per_read(self):
        for cls, name, managed in VECTORS:
            with self.subTest(name=name):
                options = cls()
                me = handle_text(options)
                v = u.Vector3(0.5, -1, 2)
                ctl.tb_call_log_clear()
                setattr(options, name, v)
                self.assertEqual(log(cls.__name__),
                                 [("set_" + managed, "%s, variant(1, %s)" % (me, handle_text(v)))])
                first, second = getattr(options, name), getattr(options, name)
                self.assertIsNot(first, second)
                self.assertIsNot(first, v)
                self.assertEqual([(w.x, w.y, w.z) for w in (first, second)],
                                 [(0.5, -1.0, 2.0)] * 2)

    def test_none_and_tuples_refused(self):
        for cls, name, managed in VECTORS:
            options = cls()
            ctl.tb_call_log_clear()
            for value in (None, (0, 0, 1), [0, 0, 1], u.Vector4(0, 0, 1, 0)):
                with self.subTest(name=name, value=tp_name(value)):
                    self.assertEqual(error_of(TypeError, lambda: setattr(options, name, value)),
                                     ("can't build Vector3 value from '%s'" % tp_name(value),))
            self.assertEqual(log(cls.__name__), [])


# Enumeration-typed properties: (class, property, a member to assign).
ENUM_PROPERTIES = [(f.ColladaSaveOptions, "transform_style", f.ColladaTransformStyle.MATRIX),
                   (f.GltfSaveOptions, "image_format", f.GltfEmbeddedImageFormat.PNG),
                   (f.DracoSaveOptions, "compression_level", f.DracoCompressionLevel.OPTIMAL),
                   (f.PdfSaveOptions, "render_mode", f.PdfRenderMode.SHADED_WIREFRAME),
                   (f.PdfSaveOptions, "lighting_scheme", f.PdfLightingScheme.NONE)]


class EnumerationProperties(LeakFree):
    def test_plain_ints_both_ways(self):
        for cls, name, member in ENUM_PROPERTIES:
            with self.subTest(name=name):
                options = cls(None) if cls is f.GltfSaveOptions else cls()
                setattr(options, name, member)
                value = getattr(options, name)
                self.assertIs(type(value), int)
                self.assertEqual(value, int(member))
                # Unchecked against the members; floats truncated.
                for given, read in ((2.9, 2), (-7, -7), (2 ** 31 - 1, 2 ** 31 - 1)):
                    setattr(options, name, given)
                    self.assertEqual(getattr(options, name), read)
                ctl.tb_call_log_clear()
                for value, error in ((True, TypeError), ("1", TypeError),
                                     (2 ** 31, OverflowError), (None, TypeError)):
                    with self.assertRaises(error):
                        setattr(options, name, value)
                self.assertEqual(log(cls.__name__), [])


def list_error(call):
    """The list of per-overload messages of a failed two-form constructor."""
    value = type_error(call)[0]
    assert isinstance(value, list), value
    return value


INT32_FROM = "can't build 'Int32' from '%s'"
FORMAT_FROM = "can't build FileFormat value from '%s'"


class SingleArgumentOrders(LeakFree):
    """FbxSaveOptions tries `format` then `content_type`, GltfSaveOptions
    the other way round."""

    def test_forms_chosen(self):
        fmt = k.FileFormat.WAVEFRONT_OBJ
        handle = handle_text(fmt)
        rows = [  # (class, arguments, keywords, entry, arguments logged)
            (f.FbxSaveOptions, (None,), {}, "ctor_000_FbxSaveOptions", "null"),
            (f.GltfSaveOptions, (None,), {}, "ctor_001_GltfSaveOptions", "null"),
            (f.FbxSaveOptions, (fmt,), {}, "ctor_000_FbxSaveOptions", handle),
            (f.GltfSaveOptions, (), {"format": fmt}, "ctor_001_GltfSaveOptions", handle),
            (f.FbxSaveOptions, (1,), {}, "ctor_001_FbxSaveOptions", "1"),
            (f.FbxSaveOptions, (), {"content_type": 1}, "ctor_001_FbxSaveOptions", "1"),
            (f.GltfSaveOptions, (k.FileContentType.ASCII,), {}, "ctor_000_GltfSaveOptions", "1"),
            (f.GltfSaveOptions, (0.7,), {}, "ctor_000_GltfSaveOptions", "0"),
        ]
        for cls, args, kwargs, entry, logged in rows:
            with self.subTest(cls=cls.__name__, args=repr(args), kwargs=repr(kwargs)):
                ctl.tb_call_log_clear()
                cls(*args, **kwargs)
                self.assertEqual(log(cls.__name__), [(entry, logged)])

    def test_message_lists_in_overload_order(self):
        fbx = [  # (arguments, keywords, the messages of FbxSaveOptions)
            ((), {}, [missing("format", 1), missing("content_type", 1)]),
            ((True,), {}, [FORMAT_FROM % "bool", INT32_FROM % "bool"]),
            (("x",), {}, [FORMAT_FROM % "str", INT32_FROM % "str"]),
        ]
        for args, kwargs, messages in fbx:
            for cls, order in ((f.FbxSaveOptions, messages), (f.GltfSaveOptions, messages[::-1])):
                with self.subTest(cls=cls.__name__, args=args):
                    ctl.tb_call_log_clear()
                    self.assertEqual(list_error(lambda: cls(*args, **kwargs)), order)
                    self.assertEqual(log(cls.__name__), [])
        # Two lists of two, whatever else is wrong.
        for cls in (f.FbxSaveOptions, f.GltfSaveOptions):
            for args, kwargs in (((None, 1), {}), ((), {"format": 1}), ((), {"kind": 1}),
                                 ((1,), {"content_type": 1})):
                with self.subTest(cls=cls.__name__, args=args, kwargs=kwargs):
                    self.assertEqual(len(list_error(lambda: cls(*args, **kwargs))), 2)
        self.assertEqual(log("FbxSaveOptions") + log("GltfSaveOptions"), [])

    def test_overflow_in_the_second_form(self):
        # The range error of content_type is the message of its form.
        messages = list_error(lambda: f.FbxSaveOptions(2 ** 31))
        self.assertEqual(messages[0], FORMAT_FROM % "int")
        self.assertEqual(len(messages), 2)


class EmptyThenOneArgument(LeakFree):
    """Ply, Stl and Rvm: `()` then `(content_type)`; Usd: `()` then
    `(file_format)`."""

    PAIRS = [(f.PlySaveOptions, "content_type"), (f.StlSaveOptions, "content_type"),
             (f.RvmSaveOptions, "content_type"), (f.UsdSaveOptions, "file_format")]

    def test_forms_chosen(self):
        fmt = k.FileFormat.WAVEFRONT_OBJ
        handle = handle_text(fmt)
        for cls, keyword in self.PAIRS:
            name = cls.__name__
            one = (k.FileContentType.ASCII, "1") if keyword == "content_type" else (fmt, handle)
            rows = [((), {}, "ctor_000_" + name, ""),
                    ((one[0],), {}, "ctor_001_" + name, one[1]),
                    ((), {keyword: one[0]}, "ctor_001_" + name, one[1])]
            if keyword == "file_format":
                rows.append(((None,), {}, "ctor_001_" + name, "null"))
            else:
                rows.append(((), {keyword: 7}, "ctor_001_" + name, "7"))
            for args, kwargs, entry, logged in rows:
                with self.subTest(cls=name, args=repr(args), kwargs=repr(kwargs)):
                    ctl.tb_call_log_clear()
                    cls(*args, **kwargs)
                    self.assertEqual(log(name), [(entry, logged)])

    def test_message_lists(self):
        for cls, keyword in self.PAIRS:
            refused = 1 if keyword == "file_format" else True
            second = (FORMAT_FROM if keyword == "file_format" else INT32_FROM) % \
                type(refused).__name__
            ctl.tb_call_log_clear()
            with self.subTest(cls=cls.__name__):
                messages = list_error(lambda: cls(refused))
                self.assertEqual(len(messages), 2)
                self.assertEqual(messages[1], second)
                self.assertEqual(len(list_error(lambda: cls(None, None))), 2)
                self.assertEqual(len(list_error(lambda: cls(other=1))), 2)
                self.assertEqual(log(cls.__name__), [])


class ClassConverters(LeakFree):
    """The argument converters of DracoSaveOptions and PlySaveOptions."""

    # (class, how a codec passes an options object to the converter, the
    # codec's binding class, its entry). The codecs' methods are the only
    # users of these two converters.
    USERS = [
        (f.DracoSaveOptions, lambda options, entity: k.FileFormat.DRACO.encode(entity, options),
         FN + "WrpCs_DracoFor_D2446B8A", "call_002_Encode"),
        (f.PlySaveOptions,
         lambda options, entity: k.FileFormat.PLY.encode(entity=entity, stream=io.BytesIO(),
                                                         opt=options),
         FN + "WrpCs_PlyForma_E4C1575B", "call_000_Encode")]

    def passed(self, cls, use, binding, entry, options):
        """The options handle a codec's entry received, as the log shows it."""
        entity = k.entities.Box()
        ctl.tb_call_log_clear()
        use(options, entity)
        rows = [a for m, a in calls(binding) if m == entry]
        self.assertEqual(len(rows), 1)
        return rows[0].rsplit(", ", 1)[1]

    def test_accepted(self):
        for cls, use, binding, entry in self.USERS:
            with self.subTest(cls=cls.__name__):
                self.assertEqual(self.passed(cls, use, binding, entry, None), "null")
                own = cls()
                self.assertEqual(self.passed(cls, use, binding, entry, own), handle_text(own))
                # A SaveOptions wrapper of an object of the class: asked.
                managed = "Korvex.Kubrix.Formats." + cls.__name__
                wider = f.SaveOptions._cast_to(carried(managed)).value
                self.assertIs(type(wider), f.SaveOptions)
                expected = handle_text(wider)
                self.assertEqual(self.passed(cls, use, binding, entry, wider), expected)
                self.assertIn("btp_IsAssignable", entries(cls.__name__))

    def test_refused(self):
        for cls, use, binding, entry in self.USERS:
            other = f.FbxSaveOptions(None) if cls is f.DracoSaveOptions else f.ObjSaveOptions()
            for value, shown in ((other, type(other).__module__ + "." + type(other).__name__),
                                 (f.SaveOptions._cast_to(carried(
                                     "Korvex.Kubrix.Formats.ObjSaveOptions")).value,
                                  "korvex.kubrix.formats.SaveOptions"),
                                 (5, "int"), (cls, "type")):
                with self.subTest(cls=cls.__name__, value=shown):
                    entity = k.entities.Box()
                    ctl.tb_call_log_clear()
                    with self.assertRaises(TypeError) as caught:
                        use(value, entity)
                    text = "can't build %s value from '%s'" % (cls.__name__, shown)
                    self.assertIn(text, str(caught.exception))
                    self.assertNotIn(entry, [c[0] for c in calls(binding)])


if __name__ == "__main__":
    unittest.main()
