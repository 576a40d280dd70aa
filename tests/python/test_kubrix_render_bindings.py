"""The binding lists of the 3D render namespace: each of its classes and
interfaces asks its binding class for exactly the entry points its table
lists, in order (interfaces end with four type helpers, classes with five);
a missing entry point stops the binding there; and each type's Python
members stand in the order of its method and property tables."""

import unittest

from kubrix_render_fixture import BINDING, DISPOSABLES, R, render_type
from kubrix_binding_checks import calls_of, check_binding_stops, ctors, rw
from kubrix_root_fixture import HELPERS, INTERFACE_HELPERS, check_bind_order


def ro(*names):
    return ["get_" + n for n in names]


# Each type's entry points in binding order, as its table lists them; the
# members that wait for later work (lists of viewports, targets and
# post-processing steps, the renderer's material) bind their entries all the
# same.
INTERFACE_ENTRY_POINTS = {
    "IBuffer": calls_of("LoadData", 1) + ro("Size") + INTERFACE_HELPERS,
    "IIndexBuffer": calls_of("LoadData", 4) + ro("IndexDataType", "Count") + INTERFACE_HELPERS,
    "IVertexBuffer": calls_of("LoadData", 2) + ro("VertexDeclaration") + INTERFACE_HELPERS,
    "IDescriptorSet": calls_of("BeginUpdate", 1) + INTERFACE_HELPERS,
    "IPipeline": INTERFACE_HELPERS,
    "ICommandList": calls_of("Draw", 2) + calls_of("DrawIndex", 2) +
        calls_of("PushConstants", 2) + calls_of("BindPipeline", 1) +
        calls_of("BindVertexBuffer", 1) + calls_of("BindIndexBuffer", 1) +
        calls_of("BindDescriptorSet", 1) + INTERFACE_HELPERS,
    "IRenderQueue": calls_of("Add", 1) + INTERFACE_HELPERS,
    "IRenderTarget": calls_of("CreateViewport", 3) + rw("Size") + ro("Viewports") +
        INTERFACE_HELPERS,
    "IRenderTexture": ro("Targets", "DepthTexture") + INTERFACE_HELPERS,
    "IRenderWindow": INTERFACE_HELPERS,
    "ITextureUnit": ro("Type", "Width", "Height", "Depth") +
        rw("UWrap", "VWrap", "WWrap", "Minification", "Magnification", "Mipmap", "Scroll",
           "Scale") + INTERFACE_HELPERS,
    # The flat textures bind Save before Load, the cube map Load before Save.
    "ITexture1D": calls_of("Save", 2) + calls_of("Load", 1) + calls_of("ToBitmap", 1) +
        INTERFACE_HELPERS,
    "ITexture2D": calls_of("Save", 2) + calls_of("Load", 1) + calls_of("ToBitmap", 1) +
        INTERFACE_HELPERS,
    "ITextureCubemap": calls_of("Load", 1) + calls_of("Save", 1) + calls_of("ToBitmap", 1) +
        INTERFACE_HELPERS,
}
SHADER_ENTRY_POINTS = {
    "DriverException": ctors("DriverException", 1) + ro("ErrorCode") + HELPERS,
    "InitializationException": ctors("InitializationException", 2) + HELPERS,
    "ShaderException": ctors("ShaderException", 1) + HELPERS,
    "ShaderSource": HELPERS,
    "GLSLSource": ctors("GLSLSource", 1) + calls_of("DefineInclude", 1) +
        rw("ComputeShader", "GeometryShader", "VertexShader", "FragmentShader") + HELPERS,
    "SPIRVSource": ctors("SPIRVSource", 1) +
        rw("MaximumDescriptorSets", "ComputeShader", "GeometryShader", "VertexShader",
           "FragmentShader") + HELPERS,
    "ShaderProgram": HELPERS,
    "ShaderSet": ctors("ShaderSet", 1) + rw("Lambert", "Phong", "Pbr", "Fallback") + HELPERS,
    "ShaderVariable": ctors("ShaderVariable", 2) + ro("Name") + HELPERS,
    "DescriptorSetUpdater": calls_of("Bind", 6) + HELPERS,
    "PushConstant": ctors("PushConstant", 1) + calls_of("Write", 6) + calls_of("Commit", 1) +
        HELPERS,
}
RENDERER_ENTRY_POINTS = {
    "Renderer": calls_of("ClearCache", 1) + calls_of("GetPostProcessing", 1) +
        calls_of("Execute", 1) + calls_of("CreateRenderer", 1) +
        calls_of("RegisterEntityRenderer", 1) + calls_of("Render", 1) + rw("ShaderSet") +
        ro("Variables") + rw("PresetShaders") + ro("RenderFactory", "AssetDirectories",
                                                   "PostProcessings") +
        rw("EnableShadows") + ro("RenderTarget") + rw("Node", "Frustum") + ro("RenderStage") +
        rw("Material", "Shader", "FallbackEntityRenderer") + HELPERS,
    "RenderFactory": calls_of("CreateRenderTexture", 2) + calls_of("CreateTextureUnit", 2) +
        calls_of("CreateDescriptorSet", 1) + calls_of("CreateCubeRenderTexture", 1) +
        calls_of("CreateRenderWindow", 1) + calls_of("CreateVertexBuffer", 1) +
        calls_of("CreateIndexBuffer", 1) + calls_of("CreateShaderProgram", 1) +
        calls_of("CreatePipeline", 1) + calls_of("CreateUniformBuffer", 1) + HELPERS,
    "RenderParameters": ctors("RenderParameters", 1) +
        rw("DoubleBuffering", "ColorBits", "DepthBits", "StencilBits") + HELPERS,
    "RenderResource": HELPERS,
}
STATE_ENTRY_POINTS = {
    "RenderState": ctors("RenderState", 1) + calls_of("CompareTo", 1) +
        rw("Blend", "BlendColor", "SourceBlendFactor", "DestinationBlendFactor", "CullFace",
           "CullFaceMode", "FrontFace", "DepthTest", "DepthMask", "DepthFunction",
           "StencilTest", "StencilReference", "StencilMask") +
        ro("StencilFrontFace", "StencilBackFace") +
        rw("ScissorTest", "ScissorBox", "PolygonMode") + HELPERS,
    "EntityRenderer": ctors("EntityRenderer", 2) +
        calls_of("Initialize", 1) + calls_of("ResetSceneCache", 1) + calls_of("FrameBegin", 1) +
        calls_of("FrameEnd", 1) + calls_of("PrepareRenderQueue", 1) +
        calls_of("RenderEntity", 1) + calls_of("Dispose", 1) + HELPERS,
    "EntityRendererKey": ctors("EntityRendererKey", 1) + HELPERS,
    "PostProcessing": rw("Input") + HELPERS,
    "RendererVariableManager": ro("WorldTime") +
        rw("ShadowCaster", "Shadowmap", "MatrixLightSpace") +
        ro("MatrixViewProjection", "MatrixWorldViewProjection", "MatrixWorld",
           "MatrixWorldNormal") +
        rw("MatrixProjection", "MatrixView", "CameraPosition", "DepthBias") +
        ro("ViewportSize", "WorldAmbient") + HELPERS,
}
DATA_ENTRY_POINTS = {
    "StencilState": rw("Compare", "FailAction", "DepthFailAction", "PassAction") + HELPERS,
    "TextureData": ctors("TextureData", 3) + calls_of("FromBitmap", 1) +
        calls_of("ToBitmap", 1) + calls_of("FromStream", 1) + calls_of("FromFile", 1) +
        ro("Data", "Width", "Height", "Stride", "BytesPerPixel", "PixelFormat") + HELPERS,
    "Viewport": rw("Frustum", "Enabled") + ro("RenderTarget") +
        rw("Area", "ZOrder", "BackgroundColor", "DepthClear") + HELPERS,
    "WindowHandle": HELPERS,
}
GROUPS = [INTERFACE_ENTRY_POINTS, SHADER_ENTRY_POINTS, RENDERER_ENTRY_POINTS,
          STATE_ENTRY_POINTS, DATA_ENTRY_POINTS]
ENTRY_POINTS = dict((n, e) for group in GROUPS for n, e in group.items())

# The entry point totals the description states for each type.
TOTALS = {
    "DriverException": 7, "InitializationException": 7, "ShaderException": 6,
    "ShaderSource": 5, "GLSLSource": 15, "SPIRVSource": 16, "ShaderProgram": 5,
    "ShaderSet": 14, "ShaderVariable": 8, "IBuffer": 6, "IIndexBuffer": 10, "IVertexBuffer": 7,
    "IDescriptorSet": 5, "IPipeline": 4, "ICommandList": 14, "IRenderQueue": 5,
    "IRenderTarget": 10, "IRenderTexture": 6, "IRenderWindow": 4, "ITextureUnit": 24,
    "ITexture1D": 8, "ITexture2D": 8, "ITextureCubemap": 7, "Renderer": 33, "RenderFactory": 17,
    "RenderParameters": 14, "RenderResource": 5, "RenderState": 41, "EntityRenderer": 14,
    "EntityRendererKey": 6, "PostProcessing": 7, "RendererVariableManager": 26,
    "DescriptorSetUpdater": 11, "PushConstant": 13, "StencilState": 13, "TextureData": 18,
    "Viewport": 18, "WindowHandle": 5,
}


# Each type's own Python methods and properties, in the order of its tables;
# a derived interface's tables end with the members it shares from its base.
TEXTURE_PROPERTIES = ["type", "width", "height", "depth", "u_wrap", "v_wrap", "w_wrap",
                      "minification", "magnification", "mipmap", "scroll", "scale"]
SHADER_STAGES = ["compute_shader", "geometry_shader", "vertex_shader", "fragment_shader"]
MEMBERS = {
    "IBuffer": (["load_data"], ["size"]),
    "IIndexBuffer": (["load_data"], ["index_data_type", "count", "size"]),
    "IVertexBuffer": (["load_data"], ["vertex_declaration", "size"]),
    "IDescriptorSet": (["begin_update"], []),
    "IPipeline": ([], []),
    "ICommandList": (["draw", "draw_index", "push_constants", "bind_pipeline",
                      "bind_vertex_buffer", "bind_index_buffer", "bind_descriptor_set"], []),
    "IRenderQueue": (["add"], []),
    "IRenderTarget": (["create_viewport"], ["size", "viewports"]),
    "IRenderTexture": (["create_viewport"], ["targets", "depth_texture", "size", "viewports"]),
    "IRenderWindow": (["create_viewport"], ["size", "viewports"]),
    "ITextureUnit": ([], TEXTURE_PROPERTIES),
    "ITexture1D": (["save", "load", "to_bitmap"], TEXTURE_PROPERTIES),
    "ITexture2D": (["save", "load", "to_bitmap"], TEXTURE_PROPERTIES),
    "ITextureCubemap": (["load", "save", "to_bitmap"], TEXTURE_PROPERTIES),
    "DriverException": ([], ["error_code"]),
    "InitializationException": ([], []),
    "ShaderException": ([], []),
    "ShaderSource": ([], []),
    "GLSLSource": (["define_include"], SHADER_STAGES),
    "SPIRVSource": ([], ["maximum_descriptor_sets"] + SHADER_STAGES),
    "ShaderProgram": ([], []),
    "ShaderSet": ([], ["lambert", "phong", "pbr", "fallback"]),
    "ShaderVariable": ([], ["name"]),
    "DescriptorSetUpdater": (["bind"], []),
    "PushConstant": (["write", "commit"], []),
    "Renderer": (["clear_cache", "get_post_processing", "execute", "create_renderer",
                  "register_entity_renderer", "render"],
                 ["shader_set", "variables", "preset_shaders", "render_factory",
                  "asset_directories", "post_processings", "enable_shadows", "render_target",
                  "node", "frustum", "render_stage", "material", "shader",
                  "fallback_entity_renderer"]),
    "RenderFactory": (["create_render_texture", "create_texture_unit", "create_descriptor_set",
                       "create_cube_render_texture", "create_render_window",
                       "create_vertex_buffer", "create_index_buffer", "create_shader_program",
                       "create_pipeline", "create_uniform_buffer"], []),
    "RenderParameters": ([], ["double_buffering", "color_bits", "depth_bits", "stencil_bits"]),
    "RenderResource": ([], []),
    "RenderState": (["compare_to"],
                    ["blend", "blend_color", "source_blend_factor", "destination_blend_factor",
                     "cull_face", "cull_face_mode", "front_face", "depth_test", "depth_mask",
                     "depth_function", "stencil_test", "stencil_reference", "stencil_mask",
                     "stencil_front_face", "stencil_back_face", "scissor_test", "scissor_box",
                     "polygon_mode"]),
    "EntityRenderer": (["initialize", "reset_scene_cache", "frame_begin", "frame_end",
                        "prepare_render_queue", "render_entity", "dispose"], []),
    "EntityRendererKey": ([], []),
    "PostProcessing": ([], ["input"]),
    "RendererVariableManager": ([], [
        "world_time", "shadow_caster", "shadowmap", "matrix_light_space",
        "matrix_view_projection", "matrix_world_view_projection", "matrix_world",
        "matrix_world_normal", "matrix_projection", "matrix_view", "camera_position",
        "depth_bias", "viewport_size", "world_ambient"]),
    "StencilState": ([], ["compare", "fail_action", "depth_fail_action", "pass_action"]),
    "TextureData": (["from_bitmap", "to_bitmap", "from_stream", "from_file"],
                    ["data", "width", "height", "stride", "bytes_per_pixel", "pixel_format"]),
    "Viewport": ([], ["frustum", "enabled", "render_target", "area", "z_order",
                      "background_color", "depth_clear"]),
    "WindowHandle": ([], []),
}
BUILTINS = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
            "_is_assignable"]
MARKS = ["_additional_interfaces", "_implicit_interfaces", "_korvex_clr_host",
         "_korvex_clr_castable_obj"]


def check_group(test, group):
    check_bind_order(test, R, dict((n, (BINDING[n], e)) for n, e in group.items()))


class BindOrder(unittest.TestCase):
    def test_the_tables_name_every_typed_class_with_its_total(self):
        self.assertEqual(sorted(ENTRY_POINTS), sorted(BINDING))
        self.assertEqual(dict((n, len(e)) for n, e in ENTRY_POINTS.items()), TOTALS)
        self.assertEqual(sum(TOTALS.values()), 442)

    def test_interfaces(self):
        check_group(self, INTERFACE_ENTRY_POINTS)

    def test_exceptions_shaders_and_writers(self):
        check_group(self, SHADER_ENTRY_POINTS)

    def test_renderer_and_factory(self):
        check_group(self, RENDERER_ENTRY_POINTS)

    def test_state_entity_renderers_and_variables(self):
        check_group(self, STATE_ENTRY_POINTS)

    def test_stencil_states_texture_data_viewports_and_window_handles(self):
        check_group(self, DATA_ENTRY_POINTS)

    def test_a_missing_entry_point_stops_the_binding_there(self):
        check_binding_stops(self, ENTRY_POINTS, BINDING, "kubrix_render_fixture", "render_type")


class MemberTables(unittest.TestCase):
    def test_the_table_names_every_typed_class(self):
        self.assertEqual(sorted(MEMBERS), sorted(ENTRY_POINTS))

    def test_methods_then_properties_in_table_order(self):
        # The disposable forms come first, the builtins after the methods.
        for name, (methods, properties) in sorted(MEMBERS.items()):
            with self.subTest(name=name):
                context = ["__enter__", "__exit__"] if name in DISPOSABLES else []
                expected = context + methods + BUILTINS + properties
                own = [n for n in vars(render_type(name))
                       if n not in MARKS and (not n.startswith("__") or n in context)]
                self.assertEqual(own, expected)


if __name__ == "__main__":
    unittest.main()
