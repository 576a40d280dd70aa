"""The formats namespace's values, one sweep over every property of every
class with the call log as oracle: a good value of the property's kind is
passed as the log shows and reads back in its read type; a value of a wrong
kind raises the converter's text and calls nothing; deletion raises
TypeError and calls nothing."""

import unittest

import korvex.kubrix as k
import korvex_testbed
from korvex_testbed import LeakFree, calls, handle_text
from kubrix_dispatch_model import BINDINGS, CONSTRUCTIBLE, bad_values, good_values, make
from kubrix_root_fixture import carried

f = k.formats
u = k.utilities

# Each class's own properties in binding order: (Python name, managed name,
# value kind). Kinds: bool, int32, float64, str, bytes, Vector3, bool?,
# Vector3? (None for no value), enum:<Enumeration>, FileFormat (read-only),
# FileSystem, list (of str).
PROPERTIES = {
    "IOConfig": "file_format FileFormat FileFormat; encoding Encoding str;"
                " file_system FileSystem FileSystem; lookup_paths LookupPaths list;"
                " file_name FileName str",
    "Discreet3dsLoadOptions": "gamma_corrected_color GammaCorrectedColor bool;"
                              " flip_coordinate_system FlipCoordinateSystem bool;"
                              " apply_animation_transform ApplyAnimationTransform bool",
    "FbxLoadOptions": "keep_builtin_global_settings KeepBuiltinGlobalSettings bool",
    "GltfLoadOptions": "flip_tex_coord_v FlipTexCoordV bool",
    "ObjLoadOptions": "flip_coordinate_system FlipCoordinateSystem bool;"
                      " enable_materials EnableMaterials bool; scale Scale float64;"
                      " normalize_normal NormalizeNormal bool",
    "PlyLoadOptions": "flip_coordinate_system FlipCoordinateSystem bool",
    "StlLoadOptions": "flip_coordinate_system FlipCoordinateSystem bool;"
                      " recalculate_normal RecalculateNormal bool",
    "U3dLoadOptions": "flip_coordinate_system FlipCoordinateSystem bool",
    "XLoadOptions": "flip_coordinate_system FlipCoordinateSystem bool",
    "PdfLoadOptions": "password Password bytes",
    "RvmLoadOptions": "generate_materials GenerateMaterials bool;"
                      " cylinder_radial_segments CylinderRadialSegments int32;"
                      " dish_longitude_segments DishLongitudeSegments int32;"
                      " dish_latitude_segments DishLatitudeSegments int32;"
                      " torus_tubular_segments TorusTubularSegments int32;"
                      " rectangular_torus_segments RectangularTorusSegments int32;"
                      " center_scene CenterScene bool; attribute_prefix AttributePrefix str;"
                      " lookup_attributes LookupAttributes bool",
    "ColladaSaveOptions": "indented Indented bool;"
                          " transform_style TransformStyle enum:ColladaTransformStyle",
    "FbxSaveOptions": "reuse_primitive_mesh ReusePrimitiveMesh bool;"
                      " enable_compression EnableCompression bool;"
                      " fold_repeated_curve_data FoldRepeatedCurveData bool?;"
                      " export_legacy_material_properties ExportLegacyMaterialProperties bool;"
                      " video_for_texture VideoForTexture bool; embed_textures EmbedTextures bool;"
                      " generate_vertex_element_material GenerateVertexElementMaterial bool",
    "GltfSaveOptions": "pretty_print PrettyPrint bool; fallback_normal FallbackNormal Vector3?;"
                       " embed_assets EmbedAssets bool;"
                       " image_format ImageFormat enum:GltfEmbeddedImageFormat;"
                       " use_common_materials UseCommonMaterials bool;"
                       " external_draco_encoder ExternalDracoEncoder str;"
                       " flip_tex_coord_v FlipTexCoordV bool; buffer_file BufferFile str;"
                       " save_extras SaveExtras bool; draco_compression DracoCompression bool",
    "K3dwSaveOptions": "export_meta_data ExportMetaData bool; meta_data_prefix MetaDataPrefix str",
    "AmfSaveOptions": "enable_compression EnableCompression bool",
    "Discreet3dsSaveOptions": "export_light ExportLight bool; export_camera ExportCamera bool;"
                              " duplicated_name_separator DuplicatedNameSeparator str;"
                              " duplicated_name_counter_base DuplicatedNameCounterBase int32;"
                              " duplicated_name_counter_format DuplicatedNameCounterFormat str;"
                              " master_scale MasterScale float64;"
                              " gamma_corrected_color GammaCorrectedColor bool;"
                              " flip_coordinate_system FlipCoordinateSystem bool;"
                              " high_precise_color HighPreciseColor bool",
    "DracoSaveOptions": "position_bits PositionBits int32;"
                        " texture_coordinate_bits TextureCoordinateBits int32;"
                        " color_bits ColorBits int32; normal_bits NormalBits int32;"
                        " compression_level CompressionLevel enum:DracoCompressionLevel;"
                        " point_cloud PointCloud bool",
    "Html5SaveOptions": "show_grid ShowGrid bool; show_rulers ShowRulers bool;"
                        " show_ui ShowUI bool; orientation_box OrientationBox bool;"
                        " up_vector UpVector str; far_plane FarPlane float64;"
                        " near_plane NearPlane float64; look_at LookAt Vector3;"
                        " camera_position CameraPosition Vector3;"
                        " field_of_view FieldOfView float64",
    "ObjSaveOptions": "point_cloud PointCloud bool; verbose Verbose bool;"
                      " serialize_w SerializeW bool; enable_materials EnableMaterials bool;"
                      " flip_coordinate_system FlipCoordinateSystem bool",
    "PlySaveOptions": "point_cloud PointCloud bool; flip_coordinate FlipCoordinate bool;"
                      " vertex_element VertexElement str; face_element FaceElement str;"
                      " face_property FaceProperty str",
    "StlSaveOptions": "flip_coordinate_system FlipCoordinateSystem bool",
    "U3dSaveOptions": "flip_coordinate_system FlipCoordinateSystem bool;"
                      " mesh_compression MeshCompression bool; export_normals ExportNormals bool;"
                      " export_texture_coordinates ExportTextureCoordinates bool;"
                      " export_vertex_diffuse ExportVertexDiffuse bool;"
                      " export_vertex_specular ExportVertexSpecular bool;"
                      " embed_textures EmbedTextures bool",
    "UsdSaveOptions": "primitive_to_mesh PrimitiveToMesh bool; export_meta_data ExportMetaData bool",
    "PdfSaveOptions": "render_mode RenderMode enum:PdfRenderMode;"
                      " lighting_scheme LightingScheme enum:PdfLightingScheme;"
                      " background_color BackgroundColor Vector3; face_color FaceColor Vector3;"
                      " auxiliary_color AuxiliaryColor Vector3;"
                      " flip_coordinate_system FlipCoordinateSystem bool;"
                      " embed_textures EmbedTextures bool",
    "RvmSaveOptions": "file_note FileNote str; author Author str; creation_time CreationTime str;"
                      " attribute_prefix AttributePrefix str;"
                      " attribute_list_file AttributeListFile str;"
                      " export_attributes ExportAttributes bool",
}
# Every class that has IOConfig's properties; the codecs have none of
# their own.
OPTION_CLASSES = ["IOConfig", "LoadOptions", "SaveOptions"] + [
    n for n in CONSTRUCTIBLE]
BASES = ("IOConfig", "LoadOptions", "SaveOptions")


def properties(name):
    """(Python name, managed name, kind, declaring class) of every property
    an object of the class has: IOConfig's first."""
    rows = [(p, m, kind, "IOConfig")
            for p, m, kind in (r.split() for r in PROPERTIES["IOConfig"].split(";"))]
    if name not in BASES:
        rows += [(p, m, kind, name)
                 for p, m, kind in (r.split() for r in PROPERTIES[name].split(";"))]
    return rows


def obtain(name):
    """An object of exactly the class `name`."""
    if name in BASES:
        return getattr(f, name)._cast_to(carried("Korvex.Kubrix.Formats." + name)).value
    return make(name)


def variant_text(value):
    return "variant(1, %s)" % handle_text(value)


def read_matches(test, kind, got, expected):
    """The value read back has the property's read type and value."""
    if kind in ("Vector3", "Vector3?") and expected is not None:
        test.assertIs(type(got), u.Vector3)
        test.assertEqual([got.x, got.y, got.z], [expected.x, expected.y, expected.z])
    elif kind == "FileSystem" and expected is not None:
        test.assertIs(type(got), u.FileSystem)
    elif kind == "list" and expected is not None:
        test.assertIs(type(got), k._marlux._generic._ListWrapper_CBE911FC)
        test.assertEqual(list(got), expected)
    elif expected is not None or kind in ("bool?", "Vector3?", "FileSystem"):
        test.assertIs(type(got), type(expected))  # plain ints, never members
        test.assertEqual(got, expected)


class Values(LeakFree):
    def setUp(self):
        super().setUp()
        self.ctl = korvex_testbed.control()

    def test_sweep(self):
        for name in OPTION_CLASSES:
            obj = obtain(name)
            self.assertIs(type(obj), getattr(f, name))
            h = handle_text(obj)
            for prop, managed, kind, owner in properties(name):
                with self.subTest(name=name, prop=prop):
                    self.sweep(obj, h, prop, managed, kind, BINDINGS[owner])

    def test_own_properties(self):
        # Each class has exactly the table's properties of its own, in
        # their order; the others are reached through the bases.
        for name in BINDINGS:
            with self.subTest(name=name):
                own = [n for n, v in vars(getattr(f, name)).items()
                       if type(v).__name__ == "getset_descriptor" and not n.startswith("__")]
                rows = PROPERTIES.get(name, "")
                self.assertEqual(own, [r.split()[0] for r in rows.split(";") if r.strip()])

    def sweep(self, obj, h, prop, managed, kind, binding):
        if kind == "FileFormat":
            value = getattr(obj, prop)
            self.assertTrue(value is None or type(value) is k.FileFormat)
            self.ctl.tb_call_log_clear()
            with self.assertRaises(AttributeError):
                setattr(obj, prop, None)
            with self.assertRaises(AttributeError):
                delattr(obj, prop)
            self.assertEqual(calls(binding), [])
            return
        kept = None
        for value, expected, logged in good_values(kind):
            if logged is None and kind in ("Vector3", "Vector3?"):
                logged = ("1, " if kind == "Vector3?" else "") + variant_text(value)
            self.ctl.tb_call_log_clear()
            setattr(obj, prop, value)
            got = getattr(obj, prop)
            log = calls(binding)
            self.assertEqual([c[0] for c in log], ["set_" + managed, "get_" + managed])
            self.assertEqual(log[1][1], h + (", ptr" if kind == "list" else ""))  # its out record
            if logged is not None:
                self.assertEqual(log[0][1], "%s, %s" % (h, logged))
            elif kind == "list":
                self.assertTrue(log[0][1].startswith("%s, variant(%d" % (
                    h, {list: 2, tuple: 3, type(None): 0}[type(value)])), log[0][1])
            read_matches(self, kind, got, expected)
            kept = value
        if kind in ("bytes", "Vector3", "Vector3?", "list"):
            setattr(obj, prop, kept if kept is not None else good_values(kind)[0][0])
            first, second = getattr(obj, prop), getattr(obj, prop)
            self.assertIsNot(first, second)  # each read is a new object
        before = getattr(obj, prop)
        self.ctl.tb_call_log_clear()
        for value, error, message in bad_values(kind):
            with self.assertRaises(error) as caught:
                setattr(obj, prop, value)
            self.assertEqual(caught.exception.args, (message,))
        with self.assertRaises(TypeError):
            delattr(obj, prop)
        self.assertEqual(calls(binding), [])
        after = getattr(obj, prop)
        if kind not in ("Vector3", "Vector3?", "list", "FileSystem"):
            self.assertEqual(after, before)  # the property kept its value

    def test_bytes_reads_are_new_bytearrays(self):
        options = f.PdfLoadOptions()
        options.password = b"pw"
        first = options.password
        first.extend(b"!")
        self.assertEqual(options.password, bytearray(b"pw"))
        self.assertIsNot(options.password, options.password)

    def test_enumeration_properties_read_plain_ints(self):
        rows = [(f.ColladaSaveOptions(), "transform_style", f.ColladaTransformStyle.MATRIX),
                (f.GltfSaveOptions(None), "image_format", f.GltfEmbeddedImageFormat.PNG),
                (f.DracoSaveOptions(), "compression_level", f.DracoCompressionLevel.OPTIMAL),
                (f.PdfSaveOptions(), "render_mode", f.PdfRenderMode.SHADED_ILLUSTRATION),
                (f.PdfSaveOptions(), "lighting_scheme", f.PdfLightingScheme.NONE)]
        for obj, prop, member in rows:
            with self.subTest(prop=prop):
                setattr(obj, prop, member)
                got = getattr(obj, prop)
                self.assertIs(type(got), int)
                self.assertEqual(got, int(member))
                setattr(obj, prop, 99)  # no check against the members
                self.assertEqual(getattr(obj, prop), 99)


if __name__ == "__main__":
    unittest.main()
