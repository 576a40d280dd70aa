"""The render namespace's exceptions, shader sources, programs, shader sets
and variables, and its two chaining writers (the descriptor set updater and
push constants): what each class does beyond the namespace-wide tables, as
the call log and the stand-ins' property bags see it."""

import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, wrapper_handle
from kubrix_render_fixture import BINDING, R, managed_name
from argument_refusals import missing_pattern as missing, too_many
from kubrix_root_fixture import error_of

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def made(name):
    """A wrapper of a new managed object of the render type `name`, read
    through a property declared as object, so that the types map gives it
    its own Python type (interfaces and classes without constructors
    included)."""
    holder = k.entities.VertexElementUserData()
    handle = ctl.tb_object_new(managed_name(name), 0)
    ctl.tb_prop_set_object(wrapper_handle(holder), "Data", handle)
    ctl.tb_handle_free(handle)
    obj = holder.data
    assert type(obj) is getattr(R, name), type(obj)
    return obj


def logged(name):
    """(entry point, arguments) of the calls of a render class's binding
    class, then the log cleared."""
    found = calls(BINDING[name])
    ctl.tb_call_log_clear()
    return found


def object_id(obj):
    return ctl.tb_handle_object_id(wrapper_handle(obj))


class Exceptions(LeakFree):
    def test_no_python_exceptions(self):
        made_ones = [R.DriverException(7, "lost"), R.InitializationException(),
                     R.ShaderException("bad")]
        for obj in made_ones:
            with self.subTest(type=type(obj).__name__):
                self.assertNotIsInstance(obj, BaseException)
                self.assertEqual(type(obj).__mro__, (type(obj), object))
                with self.assertRaisesRegex(TypeError, "BaseException"):
                    raise obj
                # A second wrapper of the same managed exception is ==.
                self.assertEqual(type(obj)._cast_to(obj).value, obj)

    def test_driver_exception_code_is_unsigned_and_read_only(self):
        error = R.DriverException(code=4294967295, message=None)
        self.assertEqual(logged("DriverException"),
                         [("ctor_000_DriverException", "4294967295, null")])
        ctl.tb_prop_set_int(wrapper_handle(error), "ErrorCode", 4294967295)
        self.assertEqual(error.error_code, 4294967295)
        self.assertEqual(logged("DriverException"),
                         [("get_ErrorCode", "Korvex.Kubrix.Render.DriverException#%d"
                           % object_id(error))])
        for change in (lambda: setattr(error, "error_code", 1),
                       lambda: delattr(error, "error_code")):
            with self.assertRaises(AttributeError):
                change()
        # One form: the converter's own error, no list.
        for args, kind, text in [((-1, "m"), OverflowError, None),
                                 ((2 ** 32, "m"), OverflowError, "value too big to convert to 'UInt32'"),
                                 ((True, "m"), TypeError, "can't build 'UInt32' from 'bool'"),
                                 ((1, 2), TypeError, "can't build String from 'int'")]:
            with self.subTest(args=args):
                raised = error_of(kind, lambda: R.DriverException(*args))
                self.assertIsInstance(raised[0], str)
                if text:
                    self.assertEqual(raised, (text,))
        self.assertEqual(logged("DriverException"), [])

    def test_constructor_forms(self):
        init, shader = R.InitializationException, R.ShaderException
        for build, entry, args in [
                (lambda: init(), "ctor_000_InitializationException", ""),
                (lambda: init(msg="m"), "ctor_001_InitializationException", '"m"'),
                (lambda: init(None), "ctor_001_InitializationException", "null"),
                (lambda: shader(message="s"), "ctor_000_ShaderException", '"s"')]:
            with self.subTest(entry=entry, args=args):
                obj = build()
                self.assertEqual(logged(type(obj).__name__), [(entry, args)])
        # Both forms of InitializationException fail: the list of both
        # messages; the keyword is `msg`.
        for args, kwargs in [(("a", "b"), {}), ((), {"message": "x"})]:
            with self.subTest(args=args, kwargs=kwargs):
                messages = error_of(TypeError, lambda: init(*args, **kwargs))[0]
                self.assertIsInstance(messages, list)
                self.assertEqual(len(messages), 2)
                self.assertRegex(messages[0], too_many(0, len(args) or len(kwargs)))
        self.assertRegex(error_of(TypeError, lambda: init(message="x"))[0][1],
                         missing("msg", 1))
        # ShaderException has one form: the parser's own error, no list.
        self.assertRegex(error_of(TypeError, shader)[0], missing("message", 1))
        ctl.tb_call_log_clear()

    def test_managed_exception_becomes_runtime_error(self):
        ctl.tb_throw_next(BINDING["ShaderException"], "ctor_000_ShaderException",
                          "Korvex.Kubrix.Render.ShaderException", "cannot compile")
        text = error_of(RuntimeError, lambda: R.ShaderException("x"))[0]
        self.assertIn("Korvex.Kubrix.Render.ShaderException", text)
        self.assertIn("cannot compile", text)


class ShaderSources(LeakFree):
    STAGES = ["compute_shader", "geometry_shader", "vertex_shader", "fragment_shader"]

    def test_sources_are_shader_sources(self):
        self.assertEqual(error_of(TypeError, R.ShaderSource), ("type has no available constructor",))
        for cls in (R.GLSLSource, R.SPIRVSource):
            with self.subTest(cls=cls.__name__):
                self.assertIsInstance(cls(), R.ShaderSource)
                self.assertRegex(error_of(TypeError, lambda: cls(1))[0], too_many(0, 1))
                self.assertRegex(error_of(TypeError, lambda: cls(x=1))[0], too_many(0, 1))

    def test_glsl_stages_are_text(self):
        source = R.GLSLSource()
        me = "Korvex.Kubrix.Render.GLSLSource#%d" % object_id(source)
        ctl.tb_call_log_clear()
        for stage in self.STAGES:
            with self.subTest(stage=stage):
                entry = "".join(w.capitalize() for w in stage.split("_"))
                text = "void main() { /* %s \u00e9\U0001F600 */ }" % stage
                setattr(source, stage, text)
                first, second = getattr(source, stage), getattr(source, stage)
                self.assertEqual(first, text)
                self.assertIsNot(first, second)
                setattr(source, stage, None)
                self.assertIsNone(getattr(source, stage))
                self.assertEqual(logged("GLSLSource"), [
                    ("set_" + entry, '%s, "%s"' % (me, text)),
                    ("get_" + entry, me), ("get_" + entry, me),
                    ("set_" + entry, me + ", null"), ("get_" + entry, me)])
                self.assertEqual(error_of(TypeError, lambda: setattr(source, stage, b"x")),
                                 ("can't build String from 'bytes'",))
                with self.assertRaises(TypeError):
                    delattr(source, stage)
                self.assertEqual(logged("GLSLSource"), [])

    def test_define_include(self):
        source = R.GLSLSource()
        me = "Korvex.Kubrix.Render.GLSLSource#%d" % object_id(source)
        ctl.tb_call_log_clear()
        self.assertIsNone(source.define_include("light.glsl", "vec3 l;"))
        self.assertIsNone(source.define_include(content="c", file_name="f"))
        self.assertEqual(logged("GLSLSource"), [
            ("call_000_DefineInclude", me + ', "light.glsl", "vec3 l;"'),
            ("call_000_DefineInclude", me + ', "f", "c"')])
        for args in [("f",), ("f", "c", "x"), ("f", 1)]:
            with self.subTest(args=args):
                with self.assertRaises(TypeError):
                    source.define_include(*args)
        self.assertEqual(logged("GLSLSource"), [])

    def test_spirv_stages_are_bytes(self):
        source = R.SPIRVSource()
        me = "Korvex.Kubrix.Render.SPIRVSource#%d" % object_id(source)
        for value in (b"\x03\x02\x23\x07", bytearray(b"\x00\xff"), memoryview(b"abc"), b""):
            with self.subTest(value=value):
                source.vertex_shader = value
                first, second = source.vertex_shader, source.vertex_shader
                self.assertEqual((type(first), first), (bytearray, bytes(value)))
                self.assertIsNot(first, second)
                first[:0] = b"changed"
                self.assertEqual(source.vertex_shader, bytes(value))
        ctl.tb_call_log_clear()
        source.fragment_shader = None
        self.assertIsNone(source.fragment_shader)
        self.assertEqual(logged("SPIRVSource"), [("set_FragmentShader", me + ", null"),
                                                 ("get_FragmentShader", me)])
        self.assertEqual(error_of(TypeError, lambda: setattr(source, "compute_shader", "x")),
                         ("can't build byte[] from 'str'",))
        with self.assertRaises(BufferError):
            source.geometry_shader = memoryview(b"abcd")[::2]
        self.assertEqual(logged("SPIRVSource"), [])

    def test_spirv_descriptor_sets(self):
        source = R.SPIRVSource()
        for value, read in [(8, 8), (-2 ** 31, -2 ** 31), (2.9, 2)]:
            with self.subTest(value=value):
                source.maximum_descriptor_sets = value
                self.assertEqual(source.maximum_descriptor_sets, read)
        for value, kind in [(True, TypeError), ("1", TypeError), (2 ** 31, OverflowError)]:
            with self.subTest(value=value):
                with self.assertRaises(kind):
                    source.maximum_descriptor_sets = value
        self.assertEqual(source.maximum_descriptor_sets, 2)

    def test_managed_exception_in_a_setter(self):
        source = R.GLSLSource()
        ctl.tb_throw_next(BINDING["GLSLSource"], "set_VertexShader", "System.InvalidOperationException",
                          "locked")
        self.assertIn("locked", error_of(RuntimeError,
                                         lambda: setattr(source, "vertex_shader", "x"))[0])


class ShaderProgramsAndSets(LeakFree):
    SLOTS = ["lambert", "phong", "pbr", "fallback"]

    def test_programs_come_from_elsewhere(self):
        self.assertEqual(error_of(TypeError, R.ShaderProgram),
                         ("type has no available constructor",))
        self.assertRegex(error_of(TypeError, lambda: R.ShaderSet(1))[0], too_many(0, 1))

    def test_set_slots_hold_programs(self):
        shader_set = R.ShaderSet()
        program = made("ShaderProgram")
        me = "Korvex.Kubrix.Render.ShaderSet#%d" % object_id(shader_set)
        ctl.tb_call_log_clear()
        for slot in self.SLOTS:
            with self.subTest(slot=slot):
                entry = slot.capitalize()
                self.assertIsNone(getattr(shader_set, slot))
                setattr(shader_set, slot, program)
                first, second = getattr(shader_set, slot), getattr(shader_set, slot)
                # A new wrapper of the same managed program on each read.
                self.assertEqual([type(first), type(second)], [R.ShaderProgram] * 2)
                self.assertIsNot(first, second)
                self.assertIsNot(first, program)
                self.assertEqual([object_id(first), object_id(second)], [object_id(program)] * 2)
                self.assertEqual(first, program)
                setattr(shader_set, slot, None)
                self.assertIsNone(getattr(shader_set, slot))
                self.assertEqual(logged("ShaderSet"), [
                    ("get_" + entry, me),
                    ("set_" + entry, "%s, Korvex.Kubrix.Render.ShaderProgram#%d"
                     % (me, object_id(program))),
                    ("get_" + entry, me), ("get_" + entry, me),
                    ("set_" + entry, me + ", null"), ("get_" + entry, me)])
                with self.assertRaises(TypeError):
                    delattr(shader_set, slot)

    def test_set_slots_refuse_other_objects(self):
        shader_set = R.ShaderSet()
        glsl = R.GLSLSource()
        # Another wrapper is asked of the managed side; a plain object is not.
        for value, asked in [(glsl, True), (object(), False), (1, False)]:
            with self.subTest(value=type(value).__name__):
                ctl.tb_call_log_clear()
                text = error_of(TypeError, lambda: setattr(shader_set, "pbr", value))[0]
                self.assertRegex(text, r"^can't build ShaderProgram value from '(\w+\.)*%s'$"
                                 % type(value).__name__)
                self.assertEqual([m for m, _ in logged("ShaderProgram")],
                                 ["btp_IsAssignable"] if asked else [])
                self.assertEqual(logged("ShaderSet"), [])

    def test_set_slot_takes_what_the_managed_side_accepts(self):
        shader_set = R.ShaderSet()
        other = R.GLSLSource()
        ctl.tb_script_result(BINDING["ShaderProgram"], "btp_IsAssignable", "1")
        shader_set.lambert = other
        self.assertEqual(object_id(shader_set.lambert), object_id(other))


class ShaderVariables(LeakFree):
    def test_constructor_forms(self):
        var = R.ShaderVariable
        stage = R.ShaderStage.GEOMETRY_SHADER
        for build, entry, args in [
                (lambda: var("light"), "ctor_000_ShaderVariable", '"light"'),
                (lambda: var(name="light"), "ctor_000_ShaderVariable", '"light"'),
                (lambda: var(None), "ctor_000_ShaderVariable", "null"),
                (lambda: var("light", stage), "ctor_001_ShaderVariable", '"light", %d' % stage),
                (lambda: var(shader_stage=1, name="x"), "ctor_001_ShaderVariable", '"x", 1')]:
            with self.subTest(entry=entry, args=args):
                made_one = build()
                self.assertEqual(logged("ShaderVariable"), [(entry, args)])
                self.assertEqual(made_one.name, None if args == "null" else args.split('"')[1])
                ctl.tb_call_log_clear()
        # Both forms fail: the list of both messages, in form order.
        for args, texts in [((), [missing("name", 1), missing("name", 1)]),
                            (("a", "b"), [too_many(1, 2), "^can't build 'Int32' from 'str'$"]),
                            ((1,), ["^can't build String from 'int'$"] * 2)]:
            with self.subTest(args=args):
                messages = error_of(TypeError, lambda: var(*args))[0]
                self.assertEqual(len(messages), 2)
                for message, text in zip(messages, texts):
                    self.assertRegex(message, text)
        self.assertEqual(logged("ShaderVariable"), [])

    def test_name_is_read_only(self):
        variable = R.ShaderVariable("n")
        for change in (lambda: setattr(variable, "name", "m"), lambda: delattr(variable, "name")):
            with self.assertRaises(AttributeError):
                change()
        self.assertEqual(variable.name, "n")


class Writers(LeakFree):
    def test_push_constant_chain(self):
        command_list = made("ICommandList")
        pc = R.PushConstant()
        me = "Korvex.Kubrix.Render.PushConstant#%d" % object_id(pc)
        ctl.tb_call_log_clear()
        chain = [pc.write(1)]
        chain.append(chain[-1].write(2.0, 0.0, 0.0, 1.0))
        chain.append(chain[-1].commit(R.ShaderStage.VERTEX_SHADER, command_list))
        chain.append(chain[-1].commit(stage=3, command_list=None))
        self.assertEqual(logged("PushConstant"), [
            ("call_001_Write", me + ", 1"), ("call_005_Write", me + ", 2, 0, 0, 1"),
            ("call_000_Commit", "%s, 0, variant(0, Korvex.Kubrix.Render.ICommandList#%d)"
             % (me, object_id(command_list))),
            ("call_000_Commit", me + ", 3, variant(0, null)")])
        self.check_chain(pc, chain)

    def test_descriptor_set_updater_chain(self):
        updater, buffer = made("DescriptorSetUpdater"), made("IVertexBuffer")
        texture = made("ITexture2D")
        ctl.tb_call_log_clear()
        chain = [updater.bind(buffer)]
        chain.append(chain[-1].bind(0, buffer, 0, 256))
        chain.append(chain[-1].bind(1, texture))
        chain.append(chain[-1].bind(None))
        self.assertEqual([m for m, _ in logged("DescriptorSetUpdater")],
                         ["call_001_Bind", "call_003_Bind", "call_005_Bind", "call_001_Bind"])
        self.check_chain(updater, chain)

    def check_chain(self, writer, chain):
        # Each result is a new wrapper of the same managed writer: distinct
        # objects that compare equal.
        self.assertEqual([type(r) for r in chain], [type(writer)] * len(chain))
        self.assertEqual(len(set(map(id, [writer] + chain))), len(chain) + 1)
        self.assertEqual(set(map(object_id, chain)), {object_id(writer)})
        self.assertTrue(all(r == writer for r in chain))
        self.assertFalse(any(r != writer for r in chain))

    def test_results_as_the_managed_side_answers(self):
        pc = R.PushConstant()
        binding = BINDING["PushConstant"]
        ctl.tb_script_result(binding, "Write", "null")
        self.assertIsNone(pc.write(1))
        # Another object of the class comes back as its own wrapper.
        ctl.tb_script_result(binding, "Commit", "Korvex.Kubrix.Render.PushConstant")
        other = pc.commit(0, None)
        self.assertEqual((type(other), other == pc), (R.PushConstant, False))

    def test_failures_call_nothing(self):
        pc = R.PushConstant()
        self.assertRegex(error_of(TypeError, lambda: R.PushConstant(1))[0], too_many(0, 1))
        self.assertEqual(error_of(TypeError, R.DescriptorSetUpdater),
                         ("type has no available constructor",))
        ctl.tb_call_log_clear()
        for args, text in [((0, 1), "can't build ICommandList value from 'int'"),
                           (("a", None), "can't build 'Int32' from 'str'")]:
            with self.subTest(args=args):
                self.assertEqual(error_of(TypeError, lambda: pc.commit(*args)), (text,))
        self.assertEqual(logged("PushConstant"), [])

    def test_a_chain_that_throws(self):
        pc = R.PushConstant()
        ctl.tb_throw_next(BINDING["PushConstant"], "call_001_Write", "System.InvalidOperationException",
                          "full")
        self.assertIn("full", error_of(RuntimeError, lambda: pc.write(1).write(2))[0])
        ctl.tb_throw_next(BINDING["PushConstant"], "call_001_Write", "System.InvalidOperationException",
                          "full")
        ctl.tb_script_result(BINDING["PushConstant"], "call_001_Write#despite_throw", "1")
        ctl.tb_call_log_clear()
        # A writer handed back with the exception is given back.
        error_of(RuntimeError, lambda: pc.write(1))
        self.assertEqual([m for m, _ in logged("PushConstant")], ["call_001_Write"])


if __name__ == "__main__":
    unittest.main()
