"""The built-in helpers of every type of the 3D render namespace, as the call
log sees them, in their class and interface forms; rich comparison by exact
type; the argument converters of the interfaces; the disposable forms; and,
in fresh interpreters, which types a binding fault makes unusable."""

import sys
import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from kubrix_render_fixture import (BINDING, CLASSES, CONVERTERS, DERIVED, DISPOSABLES,
                                   INTERFACES, NAMES, R, convert, full_name, managed_name,
                                   render_type, wrap)
from kubrix_type_checks import (CANNOT_CONVERT, EXPECTS_OBJECT, NULL_REFERENCE, Marked,
                               StructMarked, TypeHelperChecks, check_bare_wrappers,
                               check_same_type_comparison, empty)
from kubrix_binding_checks import CHAINED, expected_chains, probe_without
from kubrix_root_fixture import A3D, carried, unbound_text

OBJECT_HOST = "Korvex.Marlux.Interop.ObjectHost"
SI_DISPOSABLE = "Korvex.Marlux.Interop.SiApiDisposable"

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def helper_calls(name):
    return [c[0] for c in calls(BINDING[name])]


def a_struct():
    """A wrapper of a struct of another namespace."""
    return k.utilities.Vector3()


class TypeHelpers(TypeHelperChecks, LeakFree):
    NAMES = NAMES
    BINDING = BINDING
    UNRELATED = (("Renderer", "RenderState"), ("GLSLSource", "SPIRVSource"),
                 ("ShaderSource", "ShaderSet"), ("IBuffer", "IPipeline"),
                 ("IIndexBuffer", "IVertexBuffer"), ("ITexture2D", "ITexture1D"),
                 ("ICommandList", "IRenderQueue"), ("StencilState", "Viewport"))

    CAST_NAMES = CLASSES

    def helper_type(self, name):
        return render_type(name)

    def managed_name(self, name):
        return managed_name(name)

    def helper_object(self, name):
        return wrap(name)

    def reinterprets(self, name):
        return name not in INTERFACES

    def test_interface_casts_wrap_in_the_interface_itself(self):
        # Also where the managed object is of a derived interface: the cast
        # never picks the run-time type.
        rows = [(name, name) for name in INTERFACES]
        rows += [(base, derived) for base, names in sorted(DERIVED.items()) for derived in names]
        for name, source in rows:
            cls = render_type(name)
            for helper, entry in (("_cast_to", "btp_CastTo"), ("_cast_as", "btp_CastAs")):
                with self.subTest(name=name, source=source, helper=helper):
                    obj = carried(managed_name(source))
                    ctl.tb_call_log_clear()
                    result = getattr(cls, helper)(obj)
                    self.assertIs(type(result.value), cls)
                    self.assertIs(cls._is_assignable(obj), True)
                    self.assertEqual(helper_calls(name), [entry, "btp_IsAssignable"])

    def test_base_views_along_the_bases(self):
        for name in ("GLSLSource", "SPIRVSource"):
            with self.subTest(name=name):
                view = R.ShaderSource._cast_to(wrap(name)).value
                self.assertIs(type(view), R.ShaderSource)
                self.assertIs(type(render_type(name)._cast_as(view).value), render_type(name))
        view = k.A3DObject._cast_to(wrap("PostProcessing")).value
        self.assertIs(type(view), k.A3DObject)
        self.assertIs(type(R.PostProcessing._cast_as(view).value), R.PostProcessing)

    def test_refusals_call_nothing(self):
        for name in NAMES:
            with self.subTest(name=name):
                cls, obj = render_type(name), wrap(name)
                ctl.tb_call_log_clear()
                for result in (cls._cast_to(5), cls._cast_as(None), cls._cast_as(5),
                               cls._cast_as(Marked()), cls._cast_to(StructMarked()),
                               cls._cast_as(StructMarked()), obj._cast_from(obj),
                               obj._cast_from(None)):
                    self.assertTrue(empty(result))
                for value in (None, "x", 42, Marked(), StructMarked(), R.CubeFace.NEGATIVE_X):
                    self.assertIs(cls._is_assignable(value), False)
                self.assertEqual(helper_calls(name), [])

    def test_a_struct_reaches_the_interfaces_only(self):
        # An interface takes its value as a variant, so a struct wrapper
        # reaches the managed side; a class takes object handles only.
        vector = a_struct()
        for name in NAMES:
            with self.subTest(name=name):
                cls = render_type(name)
                ctl.tb_call_log_clear()
                self.assertIs(cls._is_assignable(vector), False)
                self.assertTrue(empty(cls._cast_as(vector)))
                if name in INTERFACES:
                    self.assertEqual(helper_calls(name), ["btp_IsAssignable", "btp_CastAs"])
                    self.assertTrue(all(c[1].startswith("variant(1, ")
                                        for c in calls(BINDING[name])))
                else:
                    self.assertEqual(helper_calls(name), [])

    def test_reinterpret_refusals(self):
        # An interface never reaches the managed side; its text keeps the
        # two blanks after "from".
        node = k.Node()
        for name in NAMES:
            with self.subTest(name=name):
                cls = render_type(name)
                rows = [(1, "int")]
                if name in INTERFACES:
                    rows += [(None, "NoneType"), (node, "korvex.kubrix.Node"),
                             (wrap(name), full_name(name)), ("x" * 200, "str")]
                ctl.tb_call_log_clear()
                for value, type_name in rows:
                    if name in INTERFACES:
                        text = CANNOT_CONVERT % (type_name, full_name(name))
                    else:
                        text = EXPECTS_OBJECT % type_name
                    with self.assertRaises(TypeError) as caught:
                        cls._reinterpret_obj(value)
                    self.assertEqual(caught.exception.args, (text,))
                self.assertEqual(helper_calls(name), [])
        with self.assertRaises(TypeError) as caught:
            R.IBuffer._reinterpret_obj(1)
        self.assertEqual(str(caught.exception),
                         "cannot convert from  'int' to 'korvex.kubrix.render.IBuffer'")

    def test_a_bare_wrapper_reaches_the_managed_side_with_a_null_handle(self):
        check_bare_wrappers(self, dict((n, render_type(n)) for n in CLASSES))

    def test_interfaces_have_no_constructor(self):
        for name in INTERFACES:
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as caught:
                    render_type(name)()
                self.assertEqual(caught.exception.args, ("type has no available constructor",))


class Comparison(LeakFree):
    def test_same_type_compares_by_the_managed_answer(self):
        check_same_type_comparison(self, NAMES, render_type, wrap)

    def test_views_of_other_types_never_equal(self):
        # A derived interface's object and its base interface's view of the
        # same managed object; a class and its base's view.
        rows = [(base, derived) for base, names in sorted(DERIVED.items()) for derived in names]
        rows += [("ShaderSource", "GLSLSource"), ("ShaderSource", "SPIRVSource")]
        for base, name in rows:
            with self.subTest(name=name, base=base):
                one = wrap(name)
                view = render_type(base)._cast_to(one).value
                self.assertIs(type(view), render_type(base))
                self.assertFalse(one == view)
                self.assertFalse(view == one)
                self.assertTrue(one != view)
                self.assertFalse(one == carried(managed_name(name)))


class InterfaceArguments(LeakFree):
    """Each interface that members take, through its argument converter, as
    the entry it reaches receives the value."""

    def test_the_table_names_every_converter(self):
        self.assertEqual(sorted(CONVERTERS), sorted(
            ["IBuffer", "IIndexBuffer", "IVertexBuffer", "IDescriptorSet", "IPipeline",
             "ICommandList", "IRenderQueue", "IRenderTarget", "ITextureUnit"]))

    def test_none_own_and_derived_objects_pass_without_asking(self):
        for name in sorted(CONVERTERS):
            with self.subTest(name=name, source=None):
                self.assertEqual(convert(name, None), ("variant(0, null)", None))
                # A bare wrapper holds a null handle and passes it on.
                cls = render_type(name)
                self.assertEqual(convert(name, cls.__new__(cls)), ("variant(0, null)", None))
                self.assertEqual(helper_calls(name), [])
            for source in [name] + DERIVED.get(name, []):
                with self.subTest(name=name, source=source):
                    obj = wrap(source)
                    text = handle_text(obj)
                    self.assertEqual(convert(name, obj), ("variant(0, %s)" % text, None))
                    self.assertEqual(helper_calls(name), [])

    def test_an_assignable_wrapper_passes(self):
        for name in sorted(CONVERTERS):
            for source in [name] + DERIVED.get(name, []):
                with self.subTest(name=name, source=source):
                    # A wrapper of a root type over a managed object that
                    # implements the interface.
                    obj = carried(managed_name(source))
                    text = handle_text(obj)
                    self.assertEqual(convert(name, obj), ("variant(0, %s)" % text, None))
                    self.assertEqual(calls(BINDING[name]), [("btp_IsAssignable",
                                                              "variant(0, %s)" % text)])

    def test_refused_wrappers(self):
        # Another render interface, a class that lists no interface, a root
        # object, a drawing object and a struct: the managed side is asked.
        others = [("ICommandList", "IRenderQueue"), ("IRenderQueue", "ICommandList"),
                  ("IPipeline", "IDescriptorSet"), ("IBuffer", "ITexture2D")]
        rows = [(name, wrap(other), full_name(other)) for name, other in others]
        for name in sorted(CONVERTERS):
            rows += [(name, wrap("RenderState"), full_name("RenderState")),
                     (name, k.Node(), "korvex.kubrix.Node"),
                     (name, t.drawing2d.Matrix(), "korvex.tessaline.drawing2d.Matrix"),
                     (name, a_struct(), "korvex.kubrix.utilities.Vector3")]
        for name, value, type_name in rows:
            with self.subTest(name=name, value=type_name):
                count = sys.getrefcount(value)
                self.assertEqual(convert(name, value), (
                    None, "can't build %s value from '%s'" % (name, type_name)))
                self.assertEqual(sys.getrefcount(value), count)
                self.assertEqual(helper_calls(name), ["btp_IsAssignable"])
                binding, entry = CONVERTERS[name][:2]
                self.assertNotIn(entry, [c[0] for c in calls(binding)])
        self.assertEqual(convert("IPipeline", wrap("IVertexBuffer"))[1],
                         "can't build IPipeline value from 'korvex.kubrix.render.IVertexBuffer'")

    def test_plain_values_and_marker_only_objects_are_refused_unasked(self):
        for name in sorted(CONVERTERS):
            binding, entry = CONVERTERS[name][:2]
            for value, type_name in ((1, "int"), ([wrap(name)], "list"), ("x", "str"),
                                     (Marked(), "Marked"), (StructMarked(), "StructMarked"),
                                     (R.CubeFace.POSITIVE_X, "CubeFace")):
                with self.subTest(name=name, value=type_name):
                    self.assertEqual(convert(name, value), (
                        None, "can't build %s value from '%s'" % (name, type_name)))
                    self.assertEqual(helper_calls(name), [])
                    self.assertNotIn(entry, [c[0] for c in calls(binding)])

    def test_a_managed_error_while_asking_ends_the_call(self):
        for name in sorted(CONVERTERS):
            with self.subTest(name=name):
                obj = k.Node()
                ctl.tb_throw_next(BINDING[name], "btp_IsAssignable", "Boom", "bad")
                with self.assertRaises(TypeError) as caught:
                    CONVERTERS[name][-1](obj)
                self.assertEqual(caught.exception.args, (
                    "can't build %s value from 'korvex.kubrix.Node'" % name,))
                cause = caught.exception.__cause__
                self.assertEqual((type(cause), str(cause)),
                                 (RuntimeError, "Proxy error(Boom): bad"))


def disposed():
    return [a for m, a in calls(OBJECT_HOST) if m == "Dispose"]


class Disposable(LeakFree):
    def test_with_gives_the_object_and_disposes_it_at_the_end(self):
        for name in DISPOSABLES:
            with self.subTest(name=name):
                obj = wrap(name)
                text = handle_text(obj)
                count = sys.getrefcount(obj)
                with obj as entered:
                    self.assertIs(entered, obj)
                    self.assertEqual(disposed(), [])
                del entered
                self.assertEqual(sys.getrefcount(obj), count)
                self.assertEqual(disposed(), [text])
                # The wrapper keeps its handle; the managed side decides what
                # a disposed object does.
                self.assertEqual(handle_text(obj), text)

    def test_an_exception_in_the_block_passes_through(self):
        for name in DISPOSABLES:
            with self.subTest(name=name):
                obj = wrap(name)
                text = handle_text(obj)
                with self.assertRaises(ValueError):
                    with obj:
                        raise ValueError("inside")
                self.assertEqual(disposed(), [text])

    def test_exit_takes_any_positional_arguments(self):
        for name in DISPOSABLES:
            with self.subTest(name=name):
                obj = wrap(name)
                text = handle_text(obj)
                self.assertIsNone(obj.__exit__())
                self.assertIsNone(obj.__exit__(None, None, None, 4))
                self.assertEqual(disposed(), [text, text])
                with self.assertRaises(TypeError):
                    obj.__exit__(exc=None)
                self.assertIs(obj.__enter__(), obj)

    def test_a_managed_error_of_dispose_is_raised(self):
        for name in DISPOSABLES:
            with self.subTest(name=name):
                obj = wrap(name)
                ctl.tb_throw_next(OBJECT_HOST, "Dispose", "Boom", "bad")
                with self.assertRaises(RuntimeError) as caught:
                    with obj:
                        pass
                self.assertEqual(str(caught.exception), "Proxy error(Boom): bad")
                # A bare wrapper reaches the managed side with a null handle.
                cls = render_type(name)
                with self.assertRaises(RuntimeError) as caught:
                    cls.__new__(cls).__exit__()
                self.assertEqual(str(caught.exception), NULL_REFERENCE)

    def test_other_types_lack_enter(self):
        others = [n for n in NAMES if n not in DISPOSABLES]
        self.assertEqual(len(DISPOSABLES), 18)
        self.assertLessEqual({"ICommandList", "IRenderQueue", "PushConstant", "EntityRenderer"},
                             set(others))
        for name in others:
            with self.subTest(name=name):
                obj = wrap(name)
                self.assertFalse(hasattr(obj, "__enter__"))
                self.assertFalse(hasattr(obj, "__exit__"))
                with self.assertRaises(AttributeError):
                    with obj:
                        pass


def without_placeholder():
    """The chains of every render type in a fresh interpreter without the
    disposable placeholder, those expected, and what some members that take interfaces
    raise there: a disposable interface's converter given a foreign
    wrapper meets the gate, None passes it, and the plain interfaces stay
    usable as arguments."""
    extra = ("from kubrix_render_fixture import wrap\n"
             "from kubrix_root_fixture import carried\n"
             "commands = wrap('ICommandList')\n"
             "pipeline = carried('Korvex.Kubrix.Render.IPipeline')\n"
             "extra = [chain(lambda: commands.bind_pipeline(None)),\n"
             "         chain(lambda: commands.bind_pipeline(pipeline)),\n"
             "         chain(lambda: wrap('PushConstant').commit(0, commands)),\n"
             "         chain(lambda: wrap('EntityRenderer').frame_begin(\n"
             "             None, wrap('IRenderQueue')))]\n")
    removed = [(SI_DISPOSABLE, "btp_CastAs")]
    chains, _, said = probe_without(["%s::%s" % r for r in removed], "kubrix_render_fixture",
                                    "render_type", extra)
    return chains, expected_chains(NAMES, BINDING, removed, set(), set(DISPOSABLES)), said


class Validity(unittest.TestCase):
    """In fresh interpreters, each row removes entry points and names the
    types that fail with their own text and those that fail chained on the
    text of the first binding class; every other type of the namespace
    stays usable."""

    maxDiff = None
    ROWS = [
        # (removed: [(binding class, entry point)], own, chained)
        ([(BINDING["IBuffer"], "btp_CastAs")], {"IBuffer"}, set(DERIVED["IBuffer"])),
        ([(BINDING["IRenderTarget"], "btp_CastAs")], {"IRenderTarget"},
         set(DERIVED["IRenderTarget"])),
        ([(BINDING["ITextureUnit"], "btp_IsAssignable")], {"ITextureUnit"},
         set(DERIVED["ITextureUnit"])),
        ([(BINDING["ShaderSource"], "btp_TypeOf")], {"ShaderSource"},
         {"GLSLSource", "SPIRVSource"}),
        ([(A3D, "call_000_FindProperty")], set(), {"PostProcessing"}),
        # A derived type's own fault stays its own.
        ([(BINDING[n], "btp_CastAs") for n in ("IIndexBuffer", "IRenderWindow", "ITexture2D",
                                                "GLSLSource", "PostProcessing")],
         {"IIndexBuffer", "IRenderWindow", "ITexture2D", "GLSLSource", "PostProcessing"},
         set()),
    ]

    def test_faults_reach_the_dependent_types(self):
        for removed, own, chained in self.ROWS:
            with self.subTest(removed=removed[0]):
                chains, _, _ = probe_without(["%s::%s" % r for r in removed],
                                             "kubrix_render_fixture", "render_type")
                self.assertEqual(chains, expected_chains(NAMES, BINDING, removed, own, chained))

    def test_without_the_disposable_placeholder(self):
        # The twelve disposable interfaces and the disposable classes fail
        # chained; `ICommandList`, `IRenderQueue`, `PushConstant` and the
        # other plain types work.
        chains, expected, said = without_placeholder()
        self.assertEqual(chains, expected)
        self.assertEqual(said, [None, [CHAINED, unbound_text(SI_DISPOSABLE, "btp_CastAs")],
                                None, None])


if __name__ == "__main__":
    unittest.main()
