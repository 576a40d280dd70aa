"""The shading namespace's materials, textures, texture slots and shader
techniques: constructor dispatch with the call log as the oracle, member
values, iteration over texture slots, and the Node and Renderer members that
take materials."""

import unittest

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed

from korvex_testbed import LeakFree, calls, handle_text
from kubrix_render_fixture import wrap as render_wrap
from kubrix_root_fixture import type_error
from argument_refusals import missing
from kubrix_shading_fixture import BINDING

S = k.shading
U = k.utilities
NODE = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Node_F44BC945"
TWO_FAIL = "function takes at most 0 arguments (1 given)"

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


class Dispatch(LeakFree):
    def test_name_overloads(self):
        # (call, the log of the class's binding) for the three name-taking materials and Texture.
        for name in ("LambertMaterial", "PhongMaterial", "ShaderMaterial", "Texture"):
            cls = getattr(S, name)
            with self.subTest(name=name):
                ctl.tb_call_log_clear()
                cls()
                cls("a")
                cls(name="b")
                cls(None)
                self.assertEqual(calls(BINDING[name]), [
                    ("ctor_000_" + name, ""), ("ctor_001_" + name, '"a"'),
                    ("ctor_001_" + name, '"b"'), ("ctor_001_" + name, "null")])
                self.assertEqual(type_error(lambda: cls(1)),
                                 ([TWO_FAIL, "can't build String from 'int'"],))

    def test_single_overloads_raise_the_parser_error(self):
        self.assertEqual(type_error(lambda: S.PbrSpecularMaterial(1)), (TWO_FAIL,))
        self.assertEqual(type_error(lambda: S.TextureBase()),
                         (missing("name", 1),))
        ctl.tb_call_log_clear()
        S.TextureBase(name=None)
        self.assertEqual(calls(BINDING["TextureBase"]), [("ctor_000_TextureBase", "null")])
        self.assertEqual(type_error(lambda: S.ShaderTechnique(1)), (TWO_FAIL,))

    def test_pbr_albedo(self):
        ctl.tb_call_log_clear()
        material = S.PbrMaterial(t.Color.from_argb(1, 2, 3, 4))
        self.assertEqual([m for m, _ in calls(BINDING["PbrMaterial"])], ["ctor_001_PbrMaterial"])
        # The colour argument is not the Vector3 property of the same name.
        self.assertIs(type(material.albedo), U.Vector3)
        args = type_error(lambda: S.PbrMaterial(albedo=None))[0]
        self.assertEqual(args[-1], "argument should be Color, not 'NoneType'")

    def test_no_constructor(self):
        for cls in (S.Material, S.TextureSlot):
            with self.subTest(cls=cls.__name__):
                self.assertEqual(type_error(cls), ("type has no available constructor",))

    def test_from_material(self):
        ctl.tb_call_log_clear()
        self.assertIs(type(S.PbrMaterial.from_material(S.LambertMaterial())), S.PbrMaterial)
        S.PbrMaterial.from_material(None)
        self.assertEqual(calls(BINDING["PbrMaterial"])[-1], ("call_000_FromMaterial", "null"))
        self.assertEqual(type_error(lambda: S.PbrMaterial.from_material(3)),
                         ("can't build Material value from 'int'",))


class Values(LeakFree):
    def test_vectors(self):
        cases = [(S.PhongMaterial(), "diffuse_color", U.Vector3),
                 (S.PbrSpecularMaterial(), "specular", U.Vector3),
                 (S.TextureBase("t"), "uv_rotation", U.Vector3),
                 (S.TextureBase("t"), "uv_scale", U.Vector2)]
        for obj, name, vtype in cases:
            with self.subTest(name=name):
                first, second = getattr(obj, name), getattr(obj, name)
                self.assertIs(type(first), vtype)
                self.assertIsNot(first, second)
                setattr(obj, name, vtype())
                self.assertEqual(type_error(lambda: setattr(obj, name, None)),
                                 ("can't build %s value from 'NoneType'" % vtype.__name__,))

    def test_doubles_and_ints(self):
        material = S.PhongMaterial()
        material.transparency = 1
        self.assertEqual(material.transparency, 1.0)
        self.assertEqual(type_error(lambda: setattr(material, "shininess", True)),
                         ("can't build 'Double' from 'bool'",))
        texture = S.TextureBase("t")
        texture.wrap_mode_u = S.WrapMode.CLAMP
        self.assertIs(type(texture.wrap_mode_u), int)
        self.assertEqual(texture.wrap_mode_u, int(S.WrapMode.CLAMP))
        texture.alpha_source = 1.9
        self.assertEqual(texture.alpha_source, 1)
        self.assertEqual(type_error(lambda: setattr(texture, "alpha_source", True)),
                         ("can't build 'Int32' from 'bool'",))
        with self.assertRaises(TypeError):
            del texture.alpha

    def test_strings_and_bytes(self):
        texture = S.Texture()
        texture.content = b"abc"
        self.assertEqual(texture.content, bytearray(b"abc"))
        self.assertIs(type(texture.content), bytearray)
        self.assertEqual(type_error(lambda: setattr(texture, "content", "abc")),
                         ("can't build byte[] from 'str'",))
        self.assertEqual(type_error(lambda: setattr(texture, "enable_mip_map", 1)),
                         ("can't build bool from 'int'",))
        technique = S.ShaderTechnique()
        technique.shader_language = "glsl"
        self.assertEqual(technique.shader_language, "glsl")
        self.assertEqual(type_error(lambda: setattr(technique, "shader_language",
                                                    S.ShadingLanguage.GLSL)),
                         ("can't build String from 'ShadingLanguage'",))
        ctl.tb_call_log_clear()
        technique.add_binding("prop", None)
        self.assertEqual(calls(BINDING["ShaderTechnique"])[-1][0], "call_000_AddBinding")
        self.assertTrue(calls(BINDING["ShaderTechnique"])[-1][1].endswith('"prop", null'))

    def test_textures(self):
        material = S.PbrMaterial()
        self.assertIsNone(material.normal_texture)
        material.normal_texture = S.Texture("n")
        read = material.normal_texture
        self.assertIs(type(read), S.TextureBase)
        self.assertIs(type(S.Texture._cast_as(read).value), S.Texture)
        material.normal_texture = None
        self.assertIsNone(material.normal_texture)
        self.assertEqual(type_error(lambda: setattr(material, "normal_texture", 3)),
                         ("can't build TextureBase value from 'int'",))
        ctl.tb_call_log_clear()
        material.set_texture(S.Material.MAP_DIFFUSE, None)
        material.get_texture(None)
        self.assertEqual([m for m, _ in calls(BINDING["Material"]) if m.startswith("call_")],
                         ["call_000_SetTexture", "call_000_GetTexture"])
        self.assertTrue(calls(BINDING["Material"])[-1][1].endswith(", null"))

    def test_slots_by_their_field_names(self):
        # Each field names a slot; a texture set under it is the one read
        # back from it, the slot name and the texture crossing in their order.
        material = S.PbrSpecularMaterial()
        h = handle_text(material)
        for owner, field, name in ((S.Material, "MAP_SPECULAR", "Specular"),
                                   (S.Material, "MAP_DIFFUSE", "Diffuse"),
                                   (S.Material, "MAP_EMISSIVE", "Emissive"),
                                   (S.Material, "MAP_AMBIENT", "Ambient"),
                                   (S.PhongMaterial, "MAP_NORMAL", "Normal"),
                                   (S.PbrSpecularMaterial, "MAP_SPECULAR_GLOSSINESS",
                                    "SpecularGlossiness")):
            with self.subTest(field=field):
                slot = getattr(owner, field)
                self.assertEqual(slot, name)
                texture = S.Texture(name.lower())
                ctl.tb_call_log_clear()
                self.assertIsNone(material.set_texture(slot_name=slot, texture=texture))
                got = material.get_texture(slot)
                self.assertIs(type(got), S.TextureBase)
                self.assertEqual(S.Texture._cast_as(got).value.name, name.lower())
                self.assertEqual(calls(BINDING["Material"]), [
                    ("call_000_SetTexture", '%s, "%s", %s' % (h, name, handle_text(texture))),
                    ("call_000_GetTexture", '%s, "%s"' % (h, name))])
        self.assertIsNone(material.get_texture("Glow"))
        with self.assertRaisesRegex(RuntimeError, "ArgumentNullException"):
            material.set_texture(None, None)
        del material, texture, got

    def test_static_fields_read_afresh(self):
        for owner in (S.Material, S.PhongMaterial, S.LambertMaterial()):
            with self.subTest(owner=repr(owner)):
                ctl.tb_call_log_clear()
                for _ in range(3):
                    self.assertIsInstance(owner.MAP_DIFFUSE, str)
                self.assertEqual(calls(BINDING["Material"]), [("getsa_MapDiffuse", "")] * 3)
        material = S.PhongMaterial()
        for owner in (S.Material, material):
            with self.subTest(owner=repr(owner)), self.assertRaises((TypeError, AttributeError)):
                owner.MAP_DIFFUSE = "x"
        self.assertIsInstance(material.MAP_DIFFUSE, str)
        self.assertIsInstance(S.PbrSpecularMaterial.MAP_SPECULAR_GLOSSINESS, str)
        self.assertFalse("MAP_SPECULAR_GLOSSINESS" in vars(S.PbrMaterial))


class Iteration(LeakFree):
    def test_materials_yield_texture_slots(self):
        for name in ("LambertMaterial", "PhongMaterial", "PbrMaterial", "PbrSpecularMaterial",
                     "ShaderMaterial"):
            with self.subTest(name=name):
                material = getattr(S, name)()
                slots = list(material)
                self.assertTrue(slots)
                self.assertTrue(all(type(s) is S.TextureSlot for s in slots))
                self.assertTrue(all(isinstance(s.slot_name, str) for s in slots))
                self.assertIsNot(iter(material), iter(material))
                with self.assertRaises(AttributeError):
                    slots[0].texture = None
        self.assertIsNone(list(S.PhongMaterial())[0].texture)  # an empty slot


class CompletedMembers(LeakFree):
    def test_node_material(self):
        node = k.Node("n")
        self.assertIsNone(node.material)
        node.material = S.PhongMaterial()
        self.assertIs(type(node.material), S.Material)
        node.material = S.LambertMaterial("varnish")  # read back with its name
        self.assertEqual(node.material.name, "varnish")
        ctl.tb_call_log_clear()
        node.material = None
        self.assertEqual(calls(NODE), [("set_Material", handle_text(node) + ", null")])
        self.assertEqual(type_error(lambda: setattr(node, "material", 3)),
                         ("can't build Material value from 'int'",))

    def test_create_child_node_forms(self):
        node = k.Node("n")
        material = S.LambertMaterial()
        text = handle_text(material)
        ctl.tb_call_log_clear()
        node.create_child_node()
        node.create_child_node("a")
        node.create_child_node("b", None, material)
        node.create_child_node(node_name="c", entity=None, material=None)
        log = [c for c in calls(NODE) if c[0].startswith("call_")]
        self.assertEqual([m for m, _ in log], ["call_000_CreateChildNode", "call_001_CreateChildNode",
                                               "call_004_CreateChildNode", "call_004_CreateChildNode"])
        self.assertTrue(log[2][1].endswith('"b", null, ' + text))
        self.assertTrue(log[3][1].endswith('"c", null, null'))
        self.assertIs(type(node.create_child_node("d", None, material)), k.Node)

    def test_renderer_material(self):
        renderer = render_wrap("Renderer")
        self.assertIsNone(renderer.material)
        renderer.material = S.PbrMaterial()
        self.assertIs(type(renderer.material), S.Material)
        renderer.material = None
        self.assertIsNone(renderer.material)


if __name__ == "__main__":
    unittest.main()
