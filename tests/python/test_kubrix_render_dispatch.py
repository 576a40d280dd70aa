"""The render namespace's dispatch, one table with the call log as oracle:
every constructor and every overloaded method of the namespace against a
small model of its forms (parameters, keywords, value kinds) that says
which form a call reaches or which messages it reports; the cases the
classes single out; a form whose managed call throws tries no other; then
the leaks of construction (failed forms, a second __init__, a managed
exception thrown by a constructor)."""

import decimal
import os
import re
import shutil
import tempfile
import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from kubrix_render_fixture import BINDING, R, is_wrapper, obtain
from kubrix_dispatch_model import assert_refused, convert as formats_convert, predict, type_name
from kubrix_type_checks import check_no_constructor

u = k.utilities

# The render interfaces.
INTERFACES = ("IBuffer IIndexBuffer IVertexBuffer IDescriptorSet IPipeline ICommandList"
              " IRenderQueue IRenderTarget IRenderTexture IRenderWindow ITextureUnit"
              " ITexture1D ITexture2D ITextureCubemap").split()


NONE = ""
# The constructor forms of each class in overload order: (entry point,
# "keyword:kind ..."). Kinds: the value kinds' names, a class, struct or
# interface by its name, and array_<element> for the arrays.
CONSTRUCTORS = {
    "DriverException": [("ctor_000_DriverException", "code:uint32 message:str")],
    "InitializationException": [("ctor_000_InitializationException", NONE),
                                ("ctor_001_InitializationException", "msg:str")],
    "ShaderException": [("ctor_000_ShaderException", "message:str")],
    "GLSLSource": [("ctor_000_GLSLSource", NONE)],
    "SPIRVSource": [("ctor_000_SPIRVSource", NONE)],
    "ShaderSet": [("ctor_000_ShaderSet", NONE)],
    "ShaderVariable": [("ctor_000_ShaderVariable", "name:str"),
                       ("ctor_001_ShaderVariable", "name:str shader_stage:int32")],
    "RenderParameters": [("ctor_000_RenderParameters", "double_buffering:bool color_bits:int32"
                          " depth_bits:int32 stencil_bits:int32")],
    "RenderState": [("ctor_000_RenderState", NONE)],
    "EntityRenderer": [("ctor_000_EntityRenderer", "key:str features:uint8"),
                       ("ctor_001_EntityRenderer", "key:str")],
    "EntityRendererKey": [("ctor_000_EntityRendererKey", "name:str")],
    "PushConstant": [("ctor_000_PushConstant", NONE)],
}
CONSTRUCTIBLE = sorted(CONSTRUCTORS)
NO_CONSTRUCTOR = ["ShaderSource", "ShaderProgram", "Renderer", "RenderFactory", "RenderResource",
                  "PostProcessing", "RendererVariableManager", "DescriptorSetUpdater"] + sorted(
    INTERFACES)

# The overloaded methods: (class, Python name) -> forms in overload order,
# each ((class whose binding serves it, entry point), parameters). The
# render targets share IRenderTarget's create_viewport, the buffers end
# with IBuffer's load_data.
SPAN = "start:int32 count:int32"
TARGET_VIEWPORT = [
    (("IRenderTarget", "call_000_CreateViewport"),
     "camera:Camera background_color:Color rect:RelativeRectangle"),
    (("IRenderTarget", "call_001_CreateViewport"), "camera:Camera rect:RelativeRectangle"),
    (("IRenderTarget", "call_002_CreateViewport"), "camera:Camera")]
FLAT_SAVE = [("call_000_Save", "path:str format:ImageFormat"), ("call_001_Save", "bitmap:Bitmap")]
BUFFER_LOAD = (("IBuffer", "call_000_LoadData"), "data:bytes")
METHODS = {
    ("ICommandList", "draw"): [("call_000_Draw", SPAN), ("call_001_Draw", NONE)],
    ("ICommandList", "draw_index"): [("call_000_DrawIndex", NONE), ("call_001_DrawIndex", SPAN)],
    ("ICommandList", "push_constants"): [("call_000_PushConstants", "stage:int32 data:bytes"),
                                         ("call_001_PushConstants",
                                          "stage:int32 data:bytes size:int32")],
    ("IIndexBuffer", "load_data"): [
        ("call_000_LoadData", "mesh:TriMesh"), ("call_001_LoadData", "indices:array_int32"),
        ("call_002_LoadData", "indices:array_uint32"), ("call_003_LoadData", "indices:array_int16"),
        BUFFER_LOAD],
    ("IVertexBuffer", "load_data"): [("call_000_LoadData", "mesh:TriMesh"),
                                     ("call_001_LoadData", "array:array_any"), BUFFER_LOAD],
    ("IRenderTarget", "create_viewport"): TARGET_VIEWPORT,
    ("IRenderTexture", "create_viewport"): TARGET_VIEWPORT,
    ("IRenderWindow", "create_viewport"): TARGET_VIEWPORT,
    ("ITexture1D", "save"): FLAT_SAVE,
    ("ITexture2D", "save"): FLAT_SAVE,
    ("RenderFactory", "create_render_texture"): [
        ("call_000_CreateRenderTexture",
         "parameters:RenderParameters targets:int32 width:int32 height:int32"),
        ("call_001_CreateRenderTexture", "parameters:RenderParameters width:int32 height:int32")],
    ("RenderFactory", "create_texture_unit"): [("call_000_CreateTextureUnit", "texture_type:int32"),
                                               ("call_001_CreateTextureUnit", NONE)],
    ("DescriptorSetUpdater", "bind"): [
        ("call_000_Bind", "buffer:IBuffer offset:int32 size:int32"),
        ("call_001_Bind", "buffer:IBuffer"), ("call_002_Bind", "binding:int32 buffer:IBuffer"),
        ("call_003_Bind", "binding:int32 buffer:IBuffer offset:int32 size:int32"),
        ("call_004_Bind", "texture:ITextureUnit"),
        ("call_005_Bind", "binding:int32 texture:ITextureUnit")],
    ("PushConstant", "write"): [
        ("call_000_Write", "mat:FMatrix4"), ("call_001_Write", "n:int32"),
        ("call_002_Write", "f:float32"), ("call_003_Write", "vec:FVector4"),
        ("call_004_Write", "vec:FVector3"),
        ("call_005_Write", "x:float32 y:float32 z:float32 w:float32")],
}
for (_cls, _method), _forms in list(METHODS.items()):
    METHODS[_cls, _method] = [f if isinstance(f[0], tuple) else ((_cls, f[0]), f[1])
                              for f in _forms]
# What each method's forms return: a type's name, or None.
RESULTS = {"bind": "DescriptorSetUpdater", "write": "PushConstant",
           "create_viewport": "Viewport", "create_render_texture": "IRenderTexture",
           "create_texture_unit": "ITextureUnit"}
INTERFACE_RESULTS = ("create_render_texture", "create_texture_unit")

UNKNOWN = "?"  # an argument text or a message that the model leaves open
CLASSES = {"Camera": lambda: k.entities.Camera, "TriMesh": lambda: k.entities.TriMesh,
           "RenderParameters": lambda: R.RenderParameters}
STRUCTS = ("FMatrix4", "FVector4", "FVector3", "RelativeRectangle")
CASTS = {"int32": "Int32", "uint8": "Byte", "uint32": "UInt32"}
LIMITS = {"int32": (-2 ** 31, 2 ** 31 - 1), "uint8": (0, 255), "uint32": (0, 2 ** 32 - 1)}


def lists(value, interface):
    """The interface is among the marks of the value's own type."""
    return getattr(R, interface) in vars(type(value)).get("_additional_interfaces", ())


def convert(kind, value):
    """(None, logged text) when a value of the kind converts, else
    (exception type, message); UNKNOWN where the model leaves it open."""
    name = type_name(value)
    if kind in LIMITS:
        low, high = LIMITS[kind]
        cast = CASTS[kind]
        if isinstance(value, bool) or not isinstance(value, (int, float, decimal.Decimal)):
            return TypeError, "can't build '%s' from '%s'" % (cast, name)
        if value != value:
            return OverflowError, "value is not a number"
        whole = isinstance(value, int)
        if value > high if whole else value >= high + 1:
            return OverflowError, "value too big to convert to '%s'" % cast
        if whole and value < low == 0:
            return OverflowError, UNKNOWN  # CPython's own words
        if value < low if whole else value <= low - 1:
            return OverflowError, "value too small to convert to '%s'" % cast
        return None, str(int(value))
    if kind == "float32":
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            return TypeError, "can't build 'Single' from '%s'" % name
        return None, "%.17g" % float(value)
    if kind == "bool":
        if isinstance(value, bool):
            return None, "true" if value else "false"
        return TypeError, "can't build bool from '%s'" % name
    if kind in ("str", "bytes"):
        return formats_convert(kind, value)
    if kind in INTERFACES:
        if value is None:
            return None, "variant(0, null)"
        if type(value) is getattr(R, kind) or lists(value, kind) or (
                is_wrapper(value) and managed_assignable(value, kind)):
            return None, "variant(0, %s)" % handle_text(value)
        return TypeError, "can't build %s value from '%s'" % (kind, name)
    if kind in CLASSES:
        if value is None:
            return None, "null"
        if isinstance(value, CLASSES[kind]()):
            return None, handle_text(value)
        return TypeError, "can't build %s value from '%s'" % (kind, name)
    if kind in STRUCTS:
        if type(value) is getattr(u, kind):
            return None, "variant(1, %s)" % handle_text(value)
        return TypeError, "can't build %s value from '%s'" % (kind, name)
    if kind == "Color":
        if type(value) is t.Color:
            return None, "color(%d, %d, %d, %d)" % (value.a, value.r, value.g, value.b)
        return TypeError, UNKNOWN
    if kind == "ImageFormat":
        return (None, UNKNOWN) if type(value) is t.imaging.ImageFormat else (TypeError, UNKNOWN)
    if kind == "Bitmap":
        if value is None:
            return None, "null"
        return (None, UNKNOWN) if type(value) is t.Bitmap else (TypeError, UNKNOWN)
    if kind.startswith("array_"):
        if value is None or isinstance(value, (list, tuple, bytes, bytearray)):
            return None, UNKNOWN
        return TypeError, UNKNOWN
    raise AssertionError("no model of the kind " + kind)


def is_a(result, name):
    """The result is of the declared type, or of a run-time type that lists
    it among its implicit interfaces."""
    declared = getattr(R, name)
    return type(result) is declared or declared in vars(type(result)).get(
        "_implicit_interfaces", ())


def managed_assignable(value, interface):
    """What the stand-ins answer when asked whether the value's managed
    object implements the interface."""
    ctl = korvex_testbed.control()
    managed = "Korvex.Kubrix.Render." + interface
    text = handle_text(value).split("#")[0]
    return bool(ctl.tb_type_is_assignable(managed, text))


def parameters(text):
    return [p.split(":", 1) for p in text.split()]


def matches(got, wanted):
    """A logged text or message against the model's, UNKNOWN matching any
    run of characters."""
    pattern = ".*".join(re.escape(part) for part in wanted.split(UNKNOWN))
    return re.fullmatch(pattern, got, re.S) is not None


def entries(bindings):
    """The constructor and call entries of the call log, of the given
    classes' bindings: (class, entry, arguments)."""
    by_binding = dict((BINDING[n], n) for n in bindings)
    ctl = korvex_testbed.control()
    rows = [ctl.tb_call_log_entry(i).split("\t") for i in range(ctl.tb_call_log_count())]
    return [(by_binding[r[1]], r[2], r[3]) for r in rows
            if r[1] in by_binding and r[2].startswith(("ctor_", "call_"))]


class Dispatch(LeakFree):
    """Each call against the model: the form reached, or the refusal. (The
    subtests name their arguments by repr: a subtest's parameters live
    until after tearDown, and a wrapper among them would hold a handle.)"""

    def check(self, call, forms, args, kwargs, result_type=None, static=False, out=False):
        """`out`: the forms hand an interface result's record last."""
        expected = predict(forms, args, kwargs, convert=convert)
        if out and expected[0] == "call":
            expected = expected[:2] + (", ".join(([expected[2]] if expected[2] else []) +
                                                 ["ptr"]),)
        bindings = set(owner for (owner, _), _ in forms)
        korvex_testbed.control().tb_call_log_clear()
        if expected[0] == "call":
            try:
                result = call(*args, **kwargs)
            except RuntimeError as error:
                result = error  # the managed side's own answer
            got = entries(bindings)
            self.assertEqual([(c[0], c[1]) for c in got], [expected[1]])
            head = got[0][2].split(", ", 1)
            logged = got[0][2] if static else (head[1] if len(head) > 1 else "")
            self.assertTrue(matches(logged, expected[2]), (logged, expected[2]))
            if result_type is not None and not isinstance(result, RuntimeError):
                self.assertTrue(result is None or is_a(result, result_type), result)
            return
        with self.assertRaises(expected[1]) as caught:
            call(*args, **kwargs)
        self.assertEqual(entries(bindings), [])
        assert_refused(self, caught.exception, expected[2][0], matches)

    def test_constructors(self):
        probes = [((), {}), ((None,), {}), (("k",), {}), ((1,), {}), ((True,), {}),
                  ((2.9,), {}), ((decimal.Decimal("3"),), {}), (("k", 1), {}),
                  (("k", 255.9), {}), (("k", 256), {}), (("k", -1.0), {}), (("k", True), {}),
                  (("k", R.ShaderStage.FRAGMENT_SHADER), {}), ((2 ** 32 - 1, "m"), {}),
                  ((2 ** 32, "m"), {}), ((-1, "m"), {}), ((float("nan"), "m"), {}),
                  ((True, 32, 24, 8), {}), ((1, 32, 24, 8), {}), ((True, 32.9, 24, 8), {}),
                  ((True, 32, 24), {}), (("a", "b"), {}), ((), {"key": "k", "features": 3}),
                  ((), {"key": "k"}), ((), {"msg": "m"}), ((), {"message": "m"}),
                  ((), {"name": "n", "shader_stage": 1}), ((), {"name": None}),
                  ((), {"code": 7, "message": None}), ((), {"bogus": 1})]
        for name in CONSTRUCTIBLE:
            cls = getattr(R, name)
            forms = [((name, e), text) for e, text in CONSTRUCTORS[name]]
            for args, kwargs in probes:
                with self.subTest(name=name, args=repr(args), kwargs=repr(kwargs)):
                    self.check(cls, forms, args, kwargs, static=True)

    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp()  # where the textures save their pictures
        self.addCleanup(shutil.rmtree, self.folder)

    def test_no_constructor(self):
        check_no_constructor(self, dict((n, getattr(R, n)) for n in NO_CONSTRUCTOR), ((), (1,)))

    def values(self):
        """Arguments of every kind that the forms take, and some that none
        takes."""
        made = dict((n, obtain(n)) for n in (
            "IBuffer", "IIndexBuffer", "IVertexBuffer", "ITextureUnit", "ITexture2D",
            "ICommandList", "RenderParameters"))
        made.update(m4=u.FMatrix4.IDENTITY, v4=u.FVector4(1, 2, 3, 4), v3=u.FVector3(1, 2, 3),
                    rect=u.RelativeRectangle(), camera=k.entities.Camera(),
                    mesh=k.entities.TriMesh("t", None), color=t.Color.red,
                    bitmap=t.Bitmap(2, 2), png=t.imaging.ImageFormat.png,
                    picture=os.path.join(self.folder, "f.png"))
        return made

    def test_methods(self):
        for (cls_name, method), forms in sorted(METHODS.items()):
            with self.subTest(method=cls_name + "." + method):
                v = self.values()
                receiver = obtain(cls_name) if cls_name != "PushConstant" else R.PushConstant()
                self.assertIn(method, vars(type(receiver)))
                for args, kwargs in self.probes(method, v):
                    with self.subTest(args=repr(args), kwargs=repr(kwargs)):
                        self.check(getattr(receiver, method), forms, args, kwargs,
                                   RESULTS.get(method), out=method in INTERFACE_RESULTS)

    def probes(self, method, v):
        common = [((), {}), ((None,), {}), ((1,), {}), ((1.5,), {}), ((True,), {}),
                  (("x",), {}), ((1, 2), {}), ((1, 2, 3), {}), ((object(),), {})]
        ib, tex = v["IBuffer"], v["ITextureUnit"]
        rows = {
            "draw": [((0, 3), {}), ((), {"start": 0, "count": 3}), ((0,), {}),
                     ((), {"count": 3})],
            "draw_index": [((0, 3), {}), ((), {"start": 1, "count": 2}), ((0, True), {})],
            "push_constants": [((1, b"ab"), {}), ((1, b"ab", 2), {}),
                               ((R.ShaderStage.VERTEX_SHADER, bytearray(b"x")), {}),
                               ((), {"stage": 0, "data": None, "size": 0}), ((1, "ab"), {})],
            "load_data": [((v["mesh"],), {}), (([1, 2, 3],), {}), ((b"\x01\x02",), {}),
                          ((), {"data": b"\x01\x02"}), ((), {"data": None}),
                          ((), {"mesh": None}), ((), {"indices": [1]}), ((), {"array": [1]}),
                          ((v["camera"],), {})],
            "create_viewport": [((v["camera"], v["color"], v["rect"]), {}),
                                ((v["camera"], v["rect"]), {}), ((v["camera"],), {}),
                                ((v["camera"], v["color"]), {}),
                                ((), {"camera": v["camera"], "rect": v["rect"]}),
                                ((None, None), {}), ((v["camera"], None, v["rect"]), {})],
            "save": [((v["picture"], v["png"]), {}), ((v["bitmap"],), {}), ((None,), {}),
                     ((), {"bitmap": v["bitmap"]})],
            "create_render_texture": [((v["RenderParameters"], 2, 640, 480), {}),
                                      ((v["RenderParameters"], 640, 480), {}),
                                      ((), {"parameters": v["RenderParameters"], "width": 640,
                                            "height": 480}),
                                      ((None, 640, 480), {}), ((5, 640, 480), {})],
            "create_texture_unit": [((R.TextureType.TEXTURE_2D,), {}),
                                    ((), {"texture_type": 1})],
            "bind": [((ib,), {}), ((0, ib), {}), ((ib, 0, 256), {}), ((0, ib, 0, 256), {}),
                     ((tex,), {}), ((1, tex), {}), ((v["IIndexBuffer"],), {}),
                     ((v["ITexture2D"],), {}), ((1, v["ITexture2D"]), {}),
                     ((v["ICommandList"],), {}), ((), {"texture": tex}),
                     ((), {"binding": 2, "buffer": None})],
            "write": [((v["m4"],), {}), ((7,), {}), ((), {"f": 1.5}), ((v["v4"],), {}),
                      ((v["v3"],), {}), ((2.0, 0.0, 0.0, 1.0), {}),
                      ((), {"x": 1, "y": 2, "z": 3, "w": 4}), ((), {"n": 2.9}),
                      ((None,), {}), ((2 ** 31,), {})],
        }
        if method == "load_data":  # a str is a sequence of characters there
            common = [row for row in common if row[0] != ("x",)]
        return common + rows[method]


class NamedCases(LeakFree):
    """The outcomes that the classes single out, written out."""

    def entry_of(self, binding_name, call):
        korvex_testbed.control().tb_call_log_clear()
        result = call()
        return [(c[1], c[2]) for c in entries([binding_name])], result

    def test_draw_and_draw_index_run_in_opposite_orders(self):
        cl = obtain("ICommandList")
        h = handle_text(cl)
        self.assertEqual(self.entry_of("ICommandList", lambda: cl.draw())[0],
                         [("call_001_Draw", h)])
        self.assertEqual(self.entry_of("ICommandList", lambda: cl.draw_index())[0],
                         [("call_000_DrawIndex", h)])
        self.assertEqual(self.entry_of("ICommandList", lambda: cl.draw(1, 2))[0],
                         [("call_000_Draw", h + ", 1, 2")])
        self.assertEqual(self.entry_of("ICommandList", lambda: cl.draw_index(1, 2))[0],
                         [("call_001_DrawIndex", h + ", 1, 2")])

    def test_bind_six_ways(self):
        updater = obtain("DescriptorSetUpdater")
        buffer, texture = obtain("IBuffer"), obtain("ITextureUnit")
        h, b, x = handle_text(updater), handle_text(buffer), handle_text(texture)
        rows = [((buffer, 0, 256), "call_000_Bind", "variant(0, %s), 0, 256" % b),
                ((buffer,), "call_001_Bind", "variant(0, %s)" % b),
                ((0, buffer), "call_002_Bind", "0, variant(0, %s)" % b),
                ((0, buffer, 0, 256), "call_003_Bind", "0, variant(0, %s), 0, 256" % b),
                ((texture,), "call_004_Bind", "variant(0, %s)" % x),
                ((1, texture), "call_005_Bind", "1, variant(0, %s)" % x),
                ((None,), "call_001_Bind", "variant(0, null)")]
        for args, entry, logged in rows:
            with self.subTest(entry=entry, args=len(args)):
                log, result = self.entry_of("DescriptorSetUpdater",
                                            lambda: updater.bind(*args))
                self.assertEqual(log, [(entry, h + ", " + logged)])
                # a new wrapper of the writer, equal to it
                self.assertIs(type(result), R.DescriptorSetUpdater)
                self.assertIsNot(result, updater)
                self.assertTrue(result == updater)
        with self.assertRaises(TypeError) as caught:
            updater.bind()
        self.assertEqual(len(caught.exception.args[0]), 6)

    def test_write_forms(self):
        pc = R.PushConstant()
        h = handle_text(pc)
        rows = [(lambda: pc.write(1.5), "call_001_Write", "1"),  # the Int32 form takes floats
                (lambda: pc.write(f=1.5), "call_002_Write", "1.5"),
                (lambda: pc.write(x=1, y=2, z=3, w=4), "call_005_Write", "1, 2, 3, 4"),
                (lambda: pc.write(7), "call_001_Write", "7")]
        for call, entry, logged in rows:
            with self.subTest(entry=entry, logged=logged):
                log, result = self.entry_of("PushConstant", call)
                self.assertEqual(log, [(entry, h + ", " + logged)])
                self.assertIs(type(result), R.PushConstant)
                self.assertIsNot(result, pc)
                self.assertTrue(result == pc)
        chained = pc.write(1).write(2.0, 0.0, 0.0, 1.0)
        self.assertIs(type(chained), R.PushConstant)
        self.assertTrue(chained == pc)
        korvex_testbed.control().tb_call_log_clear()
        with self.assertRaises(TypeError) as caught:
            pc.write(True)
        messages = caught.exception.args[0]
        self.assertIsInstance(messages, list)
        self.assertEqual(len(messages), 6)
        self.assertEqual(messages[1], "can't build 'Int32' from 'bool'")
        self.assertEqual(messages[2], "can't build 'Single' from 'bool'")
        self.assertEqual(entries(["PushConstant"]), [])

    def test_create_texture_unit_without_arguments(self):
        factory = obtain("RenderFactory")
        log, result = self.entry_of("RenderFactory", lambda: factory.create_texture_unit())
        self.assertEqual(log, [("call_001_CreateTextureUnit", handle_text(factory) + ", ptr")])
        self.assertTrue(result is None or is_a(result, "ITextureUnit"), result)
        with self.assertRaises(TypeError) as caught:
            factory.create_texture_unit(1, 2)
        self.assertEqual(len(caught.exception.args[0]), 2)

    def test_entity_renderer_features(self):
        # The features are one unsigned byte: 256, a negative float and a
        # bool fail the first form; a float in range is truncated.
        refusals = [(256, "value too big to convert to 'Byte'"),
                    (-1.0, "value too small to convert to 'Byte'"),
                    (True, "can't build 'Byte' from 'bool'")]
        for value, message in refusals:
            with self.subTest(value=value):
                korvex_testbed.control().tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    R.EntityRenderer("k", value)
                messages = caught.exception.args[0]
                self.assertIsInstance(messages, list)
                self.assertEqual(len(messages), 2)
                self.assertEqual(messages[0], message)
                self.assertEqual(entries(["EntityRenderer"]), [])
        rows = [(("k", 255.9), {}, "ctor_000_EntityRenderer", '"k", 255'),
                (("k", R.EntityRendererFeatures.FRAME_BEGIN), {}, "ctor_000_EntityRenderer",
                 '"k", %d' % R.EntityRendererFeatures.FRAME_BEGIN),
                ((), {"key": "k", "features": 3}, "ctor_000_EntityRenderer", '"k", 3'),
                (("k",), {}, "ctor_001_EntityRenderer", '"k"'),
                ((None,), {}, "ctor_001_EntityRenderer", "null")]
        for args, kwargs, entry, logged in rows:
            with self.subTest(entry=entry, logged=logged):
                log, made = self.entry_of("EntityRenderer",
                                          lambda: R.EntityRenderer(*args, **kwargs))
                self.assertEqual(log, [(entry, logged)])
                self.assertIs(type(made), R.EntityRenderer)

    def test_a_form_that_converts_is_final(self):
        # A managed exception of the form that converted ends the call; the
        # later forms are not tried.
        ctl = korvex_testbed.control()
        rows = [("InitializationException", "ctor_000_InitializationException",
                 lambda c: c()),
                ("EntityRenderer", "ctor_000_EntityRenderer", lambda c: c("k", 1)),
                ("ShaderVariable", "ctor_000_ShaderVariable", lambda c: c("n")),
                ("PushConstant", "call_001_Write", lambda o: o.write(1.5)),
                ("ICommandList", "call_000_Draw", lambda o: o.draw(0, 1)),
                ("DescriptorSetUpdater", "call_000_Bind", lambda o: o.bind(None, 0, 1)),
                ("IIndexBuffer", "call_001_LoadData", lambda o: o.load_data([1, 2])),
                ("RenderFactory", "call_000_CreateRenderTexture",
                 lambda o: o.create_render_texture(None, 2, 640, 480))]
        for name, entry, method in rows:
            with self.subTest(entry=name + "." + entry):
                # a class for its constructor, else an object
                receiver = obtain(name) if entry.startswith("call_") else getattr(R, name)
                ctl.tb_call_log_clear()
                ctl.tb_throw_next(BINDING[name], entry, "System.InvalidOperationException", "no")
                with self.assertRaises(RuntimeError) as caught:
                    method(receiver)
                self.assertEqual(str(caught.exception),
                                 "Proxy error(System.InvalidOperationException): no")
                self.assertEqual([c[1] for c in entries([name])], [entry])


def good_arguments(name):
    """Arguments that reach the first form of a class's constructor."""
    values = {"int32": 1, "uint32": 1, "uint8": 1, "str": "a", "bool": True}
    return tuple(values[kind] for _, kind in parameters(CONSTRUCTORS[name][0][1]))


class Leaks(LeakFree):
    """Handles come back whatever a constructor or a form does (the
    live-handle count that LeakFree checks)."""

    def test_second_init(self):
        # A second __init__ stores the new handle and gives the old one
        # back; one that fails leaves the object as it was.
        for name in CONSTRUCTIBLE:
            with self.subTest(name=name):
                made = getattr(R, name)(*good_arguments(name))
                first = handle_text(made)
                made.__init__(*good_arguments(name))
                second = handle_text(made)
                self.assertNotEqual(first, second)
                with self.assertRaises((TypeError, OverflowError)):
                    made.__init__(object(), object(), object(), object(), object())
                self.assertEqual(handle_text(made), second)

    def test_managed_exception_in_a_constructor(self):
        # Every constructor entry: the exception is raised and the handle
        # that the entry answered despite it is given back.
        ctl = korvex_testbed.control()
        values = {"int32": 1, "uint32": 1, "uint8": 1, "str": "a", "bool": True}
        for name in CONSTRUCTIBLE:
            for entry, text in CONSTRUCTORS[name]:
                with self.subTest(entry=entry):
                    kwargs = dict((kw, values[kind]) for kw, kind in parameters(text))
                    ctl.tb_script_result(BINDING[name], entry + "#despite_throw", "1")
                    ctl.tb_throw_next(BINDING[name], entry, "System.InvalidOperationException",
                                      "x")
                    with self.assertRaises(RuntimeError):
                        getattr(R, name)(**kwargs)
                    self.assertEqual(ctl.tb_throw_pending_count(), 0)
                    ctl.tb_script_result(BINDING[name], entry + "#despite_throw", None)

    def test_failed_forms_keep_no_reference(self):
        # The arguments of forms that failed are not kept alive.
        import sys
        pc, updater = R.PushConstant(), obtain("DescriptorSetUpdater")
        vector = u.FVector3(1, 2, 3)
        before = sys.getrefcount(vector)
        for _ in range(3):
            pc.write(vector)
            with self.assertRaises(TypeError):
                updater.bind(vector)
            with self.assertRaises(TypeError):
                R.EntityRenderer(vector)
        self.assertEqual(sys.getrefcount(vector), before)


# With Frustum's binding failing, Camera fails chained on it: each form of
# create_viewport refuses a wrapper with Camera's chained error.
UNBOUND_CAMERA = r"""
import json, korvex.kubrix as k, korvex_testbed as tb
from kubrix_render_fixture import obtain
target, node = obtain("IRenderTarget"), k.Node("n")
def chain(call):
    try:
        call()
    except TypeError as error:
        return tb.error_chain(error)
print(json.dumps([chain(lambda: target.create_viewport(node)),
                  chain(lambda: k.entities.Camera._is_assignable(node))]))
"""


class UnboundParameterClass(unittest.TestCase):
    def test_the_overload_list_keeps_the_binding_text_as_its_cause(self):
        frustum = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_Frustum_E178B2CF"
        env = {"KORVEX_TESTBED_REMOVE": "WrpInterop.Korvex.Kubrix!%s::get_Target" % frustum}
        overloaded, assignable = korvex_testbed.run_fresh_json(UNBOUND_CAMERA, env=env)
        chained = "one or more refereced type is not initialized"
        self.assertEqual(assignable[0], ["TypeError", chained])
        self.assertIn("'%s (Assembly=WrpInterop.Korvex.Kubrix)'" % frustum, assignable[1][1])
        self.assertEqual(len(assignable), 2)
        self.assertEqual(overloaded, [["TypeError", str([chained] * 3)]] + assignable)


if __name__ == "__main__":
    unittest.main()
