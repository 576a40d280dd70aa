"""The binding lists of the 3D formats namespace: each class asks its binding
class for exactly the entry points its table lists, in order, and each
enumeration its member getters and helpers at import; a missing entry point
stops the binding there; and which types a binding fault makes unusable,
along the base chains into the root's FileFormat."""

import unittest

import korvex_testbed
from kubrix_formats_fixture import (BASE, BINDING, CODECS, CONVERTERS, ENUM_BINDING, ENUMS, F,
                                    NAMES, OPTIONS)
from kubrix_type_checks import derived_from
from kubrix_root_fixture import ENUM_HELPERS, FORMAT, HELPERS, check_bind_order, unbound_text
from kubrix_binding_checks import (calls_of, check_binding_stops, ctors,
                                   probe_without as probe_types_without, rw)

CHAINED = "one or more refereced type is not initialized"


# Each class's entry points in binding order, as its table lists them.
ENTRY_POINTS = {
    "IOConfig": ["get_FileFormat"] + rw("Encoding", "FileSystem", "LookupPaths", "FileName") +
        HELPERS,
    "LoadOptions": HELPERS,
    "SaveOptions": HELPERS,
    "Discreet3dsLoadOptions": ctors("Discreet3dsLoadOptions", 1) +
        rw("GammaCorrectedColor", "FlipCoordinateSystem", "ApplyAnimationTransform") + HELPERS,
    "FbxLoadOptions": ctors("FbxLoadOptions", 2) + rw("KeepBuiltinGlobalSettings") + HELPERS,
    "GltfLoadOptions": ctors("GltfLoadOptions", 1) + rw("FlipTexCoordV") + HELPERS,
    "ObjLoadOptions": ctors("ObjLoadOptions", 1) +
        rw("FlipCoordinateSystem", "EnableMaterials", "Scale", "NormalizeNormal") + HELPERS,
    "PlyLoadOptions": ctors("PlyLoadOptions", 1) + rw("FlipCoordinateSystem") + HELPERS,
    "StlLoadOptions": ctors("StlLoadOptions", 2) +
        rw("FlipCoordinateSystem", "RecalculateNormal") + HELPERS,
    "U3dLoadOptions": ctors("U3dLoadOptions", 1) + rw("FlipCoordinateSystem") + HELPERS,
    "XLoadOptions": ctors("XLoadOptions", 1) + rw("FlipCoordinateSystem") + HELPERS,
    "PdfLoadOptions": ctors("PdfLoadOptions", 1) + rw("Password") + HELPERS,
    "RvmLoadOptions": ctors("RvmLoadOptions", 2) +
        rw("GenerateMaterials", "CylinderRadialSegments", "DishLongitudeSegments",
           "DishLatitudeSegments", "TorusTubularSegments", "RectangularTorusSegments",
           "CenterScene", "AttributePrefix", "LookupAttributes") + HELPERS,
    "ColladaSaveOptions": ctors("ColladaSaveOptions", 1) + rw("Indented", "TransformStyle") +
        HELPERS,
    "FbxSaveOptions": ctors("FbxSaveOptions", 2) +
        rw("ReusePrimitiveMesh", "EnableCompression", "FoldRepeatedCurveData",
           "ExportLegacyMaterialProperties", "VideoForTexture", "EmbedTextures",
           "GenerateVertexElementMaterial") + HELPERS,
    "GltfSaveOptions": ctors("GltfSaveOptions", 2) +
        rw("PrettyPrint", "FallbackNormal", "EmbedAssets", "ImageFormat", "UseCommonMaterials",
           "ExternalDracoEncoder", "FlipTexCoordV", "BufferFile", "SaveExtras",
           "DracoCompression") + HELPERS,
    "K3dwSaveOptions": ctors("K3dwSaveOptions", 1) + rw("ExportMetaData", "MetaDataPrefix") +
        HELPERS,
    "AmfSaveOptions": ctors("AmfSaveOptions", 1) + rw("EnableCompression") + HELPERS,
    "Discreet3dsSaveOptions": ctors("Discreet3dsSaveOptions", 1) +
        rw("ExportLight", "ExportCamera", "DuplicatedNameSeparator",
           "DuplicatedNameCounterBase", "DuplicatedNameCounterFormat", "MasterScale",
           "GammaCorrectedColor", "FlipCoordinateSystem", "HighPreciseColor") + HELPERS,
    "DracoSaveOptions": ctors("DracoSaveOptions", 1) +
        rw("PositionBits", "TextureCoordinateBits", "ColorBits", "NormalBits",
           "CompressionLevel", "PointCloud") + HELPERS,
    "Html5SaveOptions": ctors("Html5SaveOptions", 1) +
        rw("ShowGrid", "ShowRulers", "ShowUI", "OrientationBox", "UpVector", "FarPlane",
           "NearPlane", "LookAt", "CameraPosition", "FieldOfView") + HELPERS,
    "ObjSaveOptions": ctors("ObjSaveOptions", 1) +
        rw("PointCloud", "Verbose", "SerializeW", "EnableMaterials", "FlipCoordinateSystem") +
        HELPERS,
    "PlySaveOptions": ctors("PlySaveOptions", 2) +
        rw("PointCloud", "FlipCoordinate", "VertexElement", "FaceElement", "FaceProperty") +
        HELPERS,
    "StlSaveOptions": ctors("StlSaveOptions", 2) + rw("FlipCoordinateSystem") + HELPERS,
    "U3dSaveOptions": ctors("U3dSaveOptions", 1) +
        rw("FlipCoordinateSystem", "MeshCompression", "ExportNormals",
           "ExportTextureCoordinates", "ExportVertexDiffuse", "ExportVertexSpecular",
           "EmbedTextures") + HELPERS,
    "UsdSaveOptions": ctors("UsdSaveOptions", 2) + rw("PrimitiveToMesh", "ExportMetaData") +
        HELPERS,
    "PdfSaveOptions": ctors("PdfSaveOptions", 1) +
        rw("RenderMode", "LightingScheme", "BackgroundColor", "FaceColor", "AuxiliaryColor",
           "FlipCoordinateSystem", "EmbedTextures") + HELPERS,
    "RvmSaveOptions": ctors("RvmSaveOptions", 2) +
        rw("FileNote", "Author", "CreationTime", "AttributePrefix", "AttributeListFile",
           "ExportAttributes") + HELPERS,
    "DracoFormat": calls_of("Decode", 2) + calls_of("Encode", 3) + HELPERS,
    "PdfFormat": calls_of("Extract", 2) + calls_of("ExtractScene", 3) + HELPERS,
    "PlyFormat": calls_of("Encode", 2) + calls_of("Decode", 2) + HELPERS,
    "RvmFormat": calls_of("LoadAttributes", 2) + HELPERS,
}

# The entry point totals the description states for each class and
# enumeration.
TOTALS = {
    "IOConfig": 14, "LoadOptions": 5, "SaveOptions": 5, "Discreet3dsLoadOptions": 12,
    "FbxLoadOptions": 9, "GltfLoadOptions": 8, "ObjLoadOptions": 14, "PlyLoadOptions": 8,
    "StlLoadOptions": 11, "U3dLoadOptions": 8, "XLoadOptions": 8, "PdfLoadOptions": 8,
    "RvmLoadOptions": 25, "ColladaSaveOptions": 10, "FbxSaveOptions": 21, "GltfSaveOptions": 27,
    "K3dwSaveOptions": 10, "AmfSaveOptions": 8, "Discreet3dsSaveOptions": 24,
    "DracoSaveOptions": 18, "Html5SaveOptions": 26, "ObjSaveOptions": 16, "PlySaveOptions": 17,
    "StlSaveOptions": 9, "U3dSaveOptions": 20, "UsdSaveOptions": 11, "PdfSaveOptions": 20,
    "RvmSaveOptions": 19, "DracoFormat": 10, "PdfFormat": 10, "PlyFormat": 9, "RvmFormat": 7,
}
ENUM_TOTALS = {"ColladaTransformStyle": 9, "DracoCompressionLevel": 11,
               "GltfEmbeddedImageFormat": 10, "PdfLightingScheme": 19, "PdfRenderMode": 22}


def enum_entry_points(members):
    return ["getsa_" + getter for _, getter in members] + ENUM_HELPERS


# What each argument converter says of a root object in the probe of a
# fresh interpreter: the whole chain, or the message that a member of
# several forms lists.
CONVERTED = """
from kubrix_formats_fixture import CONVERTERS
def converted(name):
    place, call = CONVERTERS[name][3:]
    if place is None:
        return chain(lambda: call(k.Node()))
    try:
        call(k.Node())
    except TypeError as e:
        return [e.args[0][place]]
extra = dict((n, converted(n)) for n in CONVERTERS)
"""


def probe_without(removed, converters=False):
    """(chains, bound lists, converter texts or None) of every class in a
    fresh interpreter whose interop assembly lacks the entry points
    `removed`."""
    return probe_types_without(removed, "kubrix_formats_fixture", "formats_type",
                               CONVERTED if converters else "")


def derived(base):
    return derived_from(base, BASE, NAMES)


class BindOrder(unittest.TestCase):
    def test_the_tables_name_every_type_with_its_total(self):
        self.assertEqual(sorted(ENTRY_POINTS), sorted(NAMES))
        self.assertEqual(dict((n, len(e)) for n, e in ENTRY_POINTS.items()), TOTALS)
        self.assertEqual(sum(TOTALS.values()), 427)
        self.assertEqual(dict((n, len(enum_entry_points(m))) for n, _, m in ENUMS), ENUM_TOTALS)
        self.assertEqual(sum(ENUM_TOTALS.values()), 71)

    def test_each_class_binds_its_entry_points_in_order(self):
        check_bind_order(self, F, dict((n, (BINDING[n], ENTRY_POINTS[n])) for n in NAMES))

    def test_the_import_binds_the_enumerations_only(self):
        code = ("import json, korvex.tessaline, korvex_testbed as tb\n"
                "c = tb.control(); c.tb_bind_log_clear()\n"
                "import korvex.kubrix\n"
                "print(json.dumps(dict((b, tb.bound(b)) for b in %r)))"
                % (sorted(ENUM_BINDING.values()) + sorted(BINDING.values()),))
        asked = korvex_testbed.run_fresh_json(code)
        for name, _, members in ENUMS:
            with self.subTest(enum=name):
                self.assertEqual(asked[ENUM_BINDING[name]], enum_entry_points(members))
        self.assertEqual([n for n in NAMES if asked[BINDING[n]]], [])

    def test_a_missing_entry_point_stops_the_binding_there(self):
        check_binding_stops(self, ENTRY_POINTS, BINDING, "kubrix_formats_fixture", "formats_type")


class Validity(unittest.TestCase):
    """Each row removes one entry point and names the classes that fail with
    their own text and those that fail chained on it; every other class of
    the namespace stays usable, and so do the argument converters of the
    classes that stay usable."""

    ROWS = [
        # (binding class, entry point, own, chained, converters probed)
        (BINDING["IOConfig"], "set_LookupPaths", {"IOConfig"}, set(OPTIONS) - {"IOConfig"},
         True),
        (BINDING["LoadOptions"], "btp_CastAs", {"LoadOptions"}, derived("LoadOptions"), True),
        (BINDING["SaveOptions"], "btp_TypeOf", {"SaveOptions"}, derived("SaveOptions"), True),
        (FORMAT, "get_CanExport", set(), set(CODECS), False),
        (BINDING["PlySaveOptions"], "btp_IsAssignable", {"PlySaveOptions"}, set(), True),
        (BINDING["PdfFormat"], "call_001_ExtractScene", {"PdfFormat"}, set(), False),
    ]

    def test_faults_reach_the_derived_types(self):
        for binding, entry, own, chained, converters in self.ROWS:
            with self.subTest(removed=(binding, entry)):
                text = unbound_text(binding, entry)
                chains, _, said = probe_without(["%s::%s" % (binding, entry)], converters)
                expected = {}
                for name in NAMES:
                    if name in own:
                        expected[name] = [text]
                    elif name in chained:
                        expected[name] = [CHAINED, text]
                    else:
                        expected[name] = None
                self.assertEqual(chains, expected)
                if not converters:
                    continue
                expected = {}
                for name, (_, _, _, place, _) in CONVERTERS.items():
                    if name in own:
                        expected[name] = [text]
                    elif name in chained:
                        expected[name] = [CHAINED, text] if place is None else [CHAINED]
                    else:
                        expected[name] = ["can't build %s value from 'korvex.kubrix.Node'"
                                          % name]
                self.assertEqual(said, expected)


if __name__ == "__main__":
    unittest.main()
