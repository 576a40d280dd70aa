"""The binding lists of the shading classes and of the render data classes:
each asks its binding class for exactly the entry points its table lists, in
order; a missing entry point stops the binding there; in fresh interpreters,
which classes a binding fault makes unusable along the bases, the root's
A3DObject and the enumerable of texture slots; and the built-in type helpers
of the shading classes."""

import unittest

import korvex_testbed
import kubrix_render_fixture as render
from korvex_testbed import LeakFree
import kubrix_shading_fixture as shading
from kubrix_shading_fixture import (MATERIALS, S, SLOT_ENUMERABLE, managed_name,
                                    shading_type, wrap)
from kubrix_type_checks import TypeHelperChecks
from kubrix_binding_checks import (calls_of, check_binding_stops, ctors, expected_chains,
                                   probe_without, rw)
from kubrix_root_fixture import A3D, HELPERS, check_bind_order
from kubrix_shading_bindings_fixture import BINDING, NAMES, RENDER_NAMES


def ro(*names):
    return ["get_" + n for n in names]


# Each class's entry points in binding order, as its table lists them.
RENDER_ENTRY_POINTS = {
    "StencilState": rw("Compare", "FailAction", "DepthFailAction", "PassAction") + HELPERS,
    "TextureData": ctors("TextureData", 3) +
        ["call_000_FromBitmap", "call_000_ToBitmap", "call_000_FromStream",
         "call_000_FromFile"] +
        ro("Data", "Width", "Height", "Stride", "BytesPerPixel", "PixelFormat") + HELPERS,
    "Viewport": rw("Frustum", "Enabled") + ro("RenderTarget") +
        rw("Area", "ZOrder", "BackgroundColor", "DepthClear") + HELPERS,
    "WindowHandle": HELPERS,
}
SHADING_ENTRY_POINTS = {
    "Material": calls_of("GetTexture", 1) + calls_of("SetTexture", 1) +
        ["getsa_MapSpecular", "getsa_MapDiffuse", "getsa_MapEmissive", "getsa_MapAmbient",
         "getsa_MapNormal"] + HELPERS,
    "LambertMaterial": ctors("LambertMaterial", 2) +
        rw("EmissiveColor", "AmbientColor", "DiffuseColor", "TransparentColor",
           "Transparency") + HELPERS,
    "PhongMaterial": ctors("PhongMaterial", 2) +
        rw("SpecularColor", "SpecularFactor", "Shininess", "ReflectionColor",
           "ReflectionFactor") + HELPERS,
    "PbrMaterial": ctors("PbrMaterial", 2) + calls_of("FromMaterial", 1) +
        rw("Transparency", "NormalTexture", "SpecularTexture", "AlbedoTexture", "Albedo",
           "OcclusionTexture", "OcclusionFactor", "MetallicFactor", "RoughnessFactor",
           "MetallicRoughness", "EmissiveTexture", "EmissiveColor") + HELPERS,
    "PbrSpecularMaterial": ctors("PbrSpecularMaterial", 1) +
        rw("Transparency", "NormalTexture", "SpecularGlossinessTexture", "GlossinessFactor",
           "Specular", "DiffuseTexture", "Diffuse", "EmissiveTexture", "EmissiveColor") +
        ["getsa_MapSpecularGlossiness"] + HELPERS,
    "ShaderMaterial": ctors("ShaderMaterial", 2) + ro("Techniques") + HELPERS,
    "TextureBase": ctors("TextureBase", 1) +
        calls_of("SetTranslation", 1) + calls_of("SetScale", 1) + calls_of("SetRotation", 1) +
        rw("Alpha", "AlphaSource", "WrapModeU", "WrapModeV", "WrapModeW", "MinFilter",
           "MagFilter", "MipFilter", "UVRotation", "UVScale", "UVTranslation") + HELPERS,
    "Texture": ctors("Texture", 2) + rw("EnableMipMap", "Content", "FileName") + HELPERS,
    "TextureSlot": ro("SlotName", "Texture") + HELPERS,
    "ShaderTechnique": ctors("ShaderTechnique", 1) + calls_of("AddBinding", 1) +
        rw("Description", "ShaderLanguage", "ShaderVersion", "ShaderFile", "ShaderContent",
           "ShaderEntry", "RenderAPI", "RenderAPIVersion") + HELPERS,
}
# The entry point totals the description states for each class.
TOTALS = {
    "StencilState": 13, "TextureData": 18, "Viewport": 18, "WindowHandle": 5,
    "Material": 12, "LambertMaterial": 17, "PhongMaterial": 17, "PbrMaterial": 32,
    "PbrSpecularMaterial": 25, "ShaderMaterial": 8, "TextureBase": 31, "Texture": 13,
    "TextureSlot": 7, "ShaderTechnique": 23,
}


class BindOrder(unittest.TestCase):
    def test_the_tables_name_every_class_with_its_total(self):
        self.assertEqual(sorted(SHADING_ENTRY_POINTS), sorted(shading.NAMES))
        entry_points = dict(SHADING_ENTRY_POINTS, **RENDER_ENTRY_POINTS)
        self.assertEqual(dict((n, len(e)) for n, e in entry_points.items()), TOTALS)
        self.assertEqual(sum(TOTALS[n] for n in shading.NAMES), 185)

    def test_render_data_classes(self):
        check_bind_order(self, render.R, dict((n, (render.BINDING[n], e))
                                              for n, e in RENDER_ENTRY_POINTS.items()))

    def test_shading_classes(self):
        check_bind_order(self, S, dict((n, (shading.BINDING[n], e))
                                       for n, e in SHADING_ENTRY_POINTS.items()))

    def test_a_missing_entry_point_stops_the_shading_bindings_there(self):
        check_binding_stops(self, SHADING_ENTRY_POINTS, shading.BINDING,
                            "kubrix_shading_fixture", "shading_type")

    def test_a_missing_entry_point_stops_the_render_bindings_there(self):
        check_binding_stops(self, RENDER_ENTRY_POINTS, render.BINDING, "kubrix_render_fixture",
                            "render_type")


def chains_without(removed):
    """{class: chain of its first uses} of the fourteen classes in a fresh
    interpreter whose interop assembly lacks `removed` ([(binding class,
    entry point)])."""
    return probe_without(["%s::%s" % r for r in removed], "kubrix_shading_bindings_fixture",
                         "any_type")[0]


class Validity(unittest.TestCase):
    """Each row removes entry points and names the classes that fail with
    their own text and those that fail chained on the first removed one;
    every other class stays usable."""

    SUBCLASSES = set(MATERIALS) - {"Material"}
    ROWS = [
        # (removed entry points, own, chained)
        ([(A3D, "call_000_FindProperty")], set(),
         set(MATERIALS) | {"TextureBase", "Texture"}),
        ([(BINDING["Material"], "call_000_SetTexture")], {"Material"}, SUBCLASSES),
        ([(BINDING["LambertMaterial"], "set_Transparency")], {"LambertMaterial"},
         {"PhongMaterial"}),
        ([(BINDING["TextureBase"], "set_UVScale")], {"TextureBase"}, {"Texture"}),
        ([(SLOT_ENUMERABLE, "GetEnumerator")], set(), set(MATERIALS)),
        # The classes that depend on nothing else never chain.
        ([(BINDING["TextureSlot"], "get_Texture"),
          (BINDING["ShaderTechnique"], "set_ShaderEntry"),
          (render.BINDING["StencilState"], "btp_CastAs"),
          (render.BINDING["TextureData"], "btp_TypeOf"),
          (render.BINDING["Viewport"], "btp_IsAssignable"),
          (render.BINDING["WindowHandle"], "btp_ReInterpretObj")],
         {"TextureSlot", "ShaderTechnique"} | set(RENDER_NAMES), set()),
    ]

    def test_faults_reach_the_dependent_classes(self):
        for removed, own, chained in self.ROWS:
            with self.subTest(removed=removed[0]):
                self.assertEqual(chains_without(removed),
                                 expected_chains(NAMES, BINDING, removed, own, chained))


class TypeHelpers(TypeHelperChecks, LeakFree):
    NAMES = shading.NAMES
    BINDING = shading.BINDING
    UNRELATED = (("TextureSlot", "ShaderTechnique"), ("PbrMaterial", "PhongMaterial"),
                 ("ShaderTechnique", "TextureBase"))
    CAST_NAMES = shading.NAMES

    def helper_type(self, name):
        return shading_type(name)

    def managed_name(self, name):
        return managed_name(name)

    def helper_object(self, name):
        return wrap(name)


if __name__ == "__main__":
    unittest.main()
