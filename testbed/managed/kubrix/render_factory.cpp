// The renderer and its render factory in the 3D interop assembly, where they
// do more than the generated stubs:
// - the factory makes rendering resources whose run-time types are the
//   render interfaces themselves ("Korvex.Kubrix.Render.IRenderTexture",
//   ...); a texture unit's type follows its texture type (a 1D, 2D or cube
//   map texture; ITextureUnit for the others; 2D when none is given). Each
//   resource keeps what it was made from: a render target its "Size" (as a
//   drawing Size record; a render window none) and "Parameters", a render
//   texture its targets (a new 2D texture unit per target, 1 unless given;
//   too many for memory raise OutOfMemoryException), a texture unit its "Type", a
//   uniform buffer its "Size", a vertex buffer
//   its "VertexDeclaration", a descriptor set its "Shader", a pipeline its
//   "Shader", "RenderState", "VertexDeclaration" and "DrawOperation". A
//   result scripted for (type, method) is answered as the generated stubs
//   answer it;
// - the renderer renders into a target (`render`, and `execute` of a
//   post-processing step), which it keeps as its "RenderTarget"; until then
//   it has none (null);
// - a render texture's target units are 2D textures of its size, each
//   keeping a picture (pictures.hpp) of transparent black pixels, which a
//   texture unit's ToBitmap gives back as a new drawing Bitmap and its Save
//   gives to a drawing Bitmap or writes to a named file, a PNG file unless
//   another image format is named (every side of a cube map shares the one
//   picture);
// - a render target's CreateViewport makes a viewport of the camera (its
//   "Frustum"), the background colour (transparent black when none is
//   given) and the area, enabled, and adds it to the target's viewports;
//   rendering into a render texture clears the pixels of its targets with
//   the background colour of its enabled viewports, from the lowest z order
//   up (the area is not used: each viewport clears the whole picture, which
//   is all the stand-ins draw there);
// - Scene.Render draws the scene through a camera into a drawing Bitmap or
//   a named file, written as a texture's Save writes one (see there).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core.hpp"
#include "drawing_records.hpp"
#include "file_systems.hpp"
#include "generic_arrays.hpp"
#include "generic_lists.hpp"
#include "helper_types.hpp"
#include "kubrix_maths.hpp"
#include "kubrix_meshes.hpp"
#include "pictures.hpp"
#include "scene_graph.hpp"
#include "stubs.hpp"
#include "tessaline/raster.hpp"

namespace {

#define TB_RENDER "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render."
const char kRendererType[] = TB_RENDER "WrpCs_Renderer_3DBC2987";
const char kFactoryType[] = TB_RENDER "WrpCs_RenderFa_B6E02CC1";
#undef TB_RENDER

#define TB_RENDER "Korvex.Kubrix.Render."
const char kBuffer[] = TB_RENDER "IBuffer";
const char kIndexBuffer[] = TB_RENDER "IIndexBuffer";
const char kVertexBuffer[] = TB_RENDER "IVertexBuffer";
const char kDescriptorSet[] = TB_RENDER "IDescriptorSet";
const char kPipeline[] = TB_RENDER "IPipeline";
const char kRenderTarget[] = TB_RENDER "IRenderTarget";
const char kRenderTexture[] = TB_RENDER "IRenderTexture";
const char kRenderWindow[] = TB_RENDER "IRenderWindow";
const char kTextureUnit[] = TB_RENDER "ITextureUnit";
const char kTexture1D[] = TB_RENDER "ITexture1D";
const char kTexture2D[] = TB_RENDER "ITexture2D";
const char kTextureCubemap[] = TB_RENDER "ITextureCubemap";
#undef TB_RENDER

const char kTarget[] = "RenderTarget";
const char kTargets[] = "Targets";
const char kTextureUnits[] = "18BDDF85";  // ITextureUnit elements
const char kViewports[] = "F4822066";     // Viewport elements
const char kViewport[] = "Korvex.Kubrix.Render.Viewport";
const char kBitmap[] = "System.Drawing.Bitmap";
constexpr int32_t kFormat32bppArgb = 2498570;

// TextureType values.
constexpr int32_t kTexture1DType = 0;
constexpr int32_t kTexture2DType = 1;
constexpr int32_t kCubeMapType = 3;

// The drawing Size record kept as a render target's size.
struct SizeRecord {
    int32_t width;
    int32_t height;
};

// A new resource of `type` written as the result of `method` (the record
// owns it), or, when a result is scripted, that one (then null).
void* made(const char* method, const char* type, const char* declared, void* out) {
    if (tb_scripted_result(kFactoryType, method)) {
        tbs::result_interface(kFactoryType, method, nullptr, nullptr, declared, out);
        return nullptr;
    }
    void* object = tb_object_new(type, TB_KIND_OBJECT);
    tbs::write_object_out(out, object);
    return object;
}

void keep_size(void* target, int32_t width, int32_t height) {
    const SizeRecord size{width, height};
    tbs::put_record(target, "Size", &size, sizeof size);
}

void* render_texture(const char* method, void* parameters, int32_t targets, int32_t width,
                     int32_t height, void* out) {
    if (!tbm::require_room(targets) ||
        !tbm::require_room(tbimg::pixel_count(width, height), tbimg::kMaxPixels))
        return nullptr;
    void* texture = made(method, kRenderTexture, kRenderTexture, out);
    if (!texture) return nullptr;
    tbs::put_object(texture, "Parameters", parameters);
    const auto units = tbg::own(tbs::kept_collection(texture, kTargets, kTextureUnits, tbs::kIList));
    tbimg::Picture picture;
    picture.width = width > 0 ? width : 0;
    picture.height = height > 0 ? height : 0;
    picture.format = kFormat32bppArgb;
    for (int32_t i = 0; units && i < targets; ++i) {
        const auto unit = tbg::own(tb_object_new(kTexture2D, TB_KIND_OBJECT));
        tbs::put(unit.get(), "Type", static_cast<int64_t>(kTexture2DType));
        tbimg::keep(unit.get(), picture);
        tbg::append(units.get(), tbg::Obj::from_arg(unit.get()));
    }
    keep_size(texture, width, height);
    return texture;
}

void call_000_CreateRenderTexture(void* self, void* parameters, int32_t targets, int32_t width,
                                  int32_t height, void* out) {
    tbm::Call call(kFactoryType, "call_000_CreateRenderTexture", self, parameters,
                   static_cast<int64_t>(targets), static_cast<int64_t>(width),
                   static_cast<int64_t>(height), tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    render_texture("CreateRenderTexture", parameters, targets, width, height, out);
}

void call_001_CreateRenderTexture(void* self, void* parameters, int32_t width, int32_t height,
                                  void* out) {
    tbm::Call call(kFactoryType, "call_001_CreateRenderTexture", self, parameters,
                   static_cast<int64_t>(width), static_cast<int64_t>(height), tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    render_texture("CreateRenderTexture", parameters, 1, width, height, out);
}

void call_000_CreateCubeRenderTexture(void* self, void* parameters, int32_t width,
                                      int32_t height, void* out) {
    tbm::Call call(kFactoryType, "call_000_CreateCubeRenderTexture", self, parameters,
                   static_cast<int64_t>(width), static_cast<int64_t>(height), tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    render_texture("CreateCubeRenderTexture", parameters, 1, width, height, out);
}

void call_000_CreateRenderWindow(void* self, void* parameters, void* handle, void* out) {
    tbm::Call call(kFactoryType, "call_000_CreateRenderWindow", self, parameters, handle,
                   tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    void* window = made("CreateRenderWindow", kRenderWindow, kRenderWindow, out);
    if (!window) return;
    tbs::put_object(window, "Parameters", parameters);
    tbs::put_object(window, "Handle", handle);
}

void texture_unit(const char* method, int32_t texture_type, void* out) {
    const char* type = texture_type == kTexture1DType   ? kTexture1D
                       : texture_type == kTexture2DType ? kTexture2D
                       : texture_type == kCubeMapType   ? kTextureCubemap
                                                        : kTextureUnit;
    void* unit = made(method, type, kTextureUnit, out);
    if (unit) tbs::put(unit, "Type", static_cast<int64_t>(texture_type));
}

void call_000_CreateTextureUnit(void* self, int32_t texture_type, void* out) {
    tbm::Call call(kFactoryType, "call_000_CreateTextureUnit", self,
                   static_cast<int64_t>(texture_type), tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    texture_unit("CreateTextureUnit", texture_type, out);
}

void call_001_CreateTextureUnit(void* self, void* out) {
    tbm::Call call(kFactoryType, "call_001_CreateTextureUnit", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    texture_unit("CreateTextureUnit", kTexture2DType, out);
}

void call_000_CreateDescriptorSet(void* self, void* shader, void* out) {
    tbm::Call call(kFactoryType, "call_000_CreateDescriptorSet", self, shader, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    void* set = made("CreateDescriptorSet", kDescriptorSet, kDescriptorSet, out);
    if (set) tbs::put_object(set, "Shader", shader);
}

void call_000_CreateVertexBuffer(void* self, void* declaration, void* out) {
    tbm::Call call(kFactoryType, "call_000_CreateVertexBuffer", self, declaration, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    void* buffer = made("CreateVertexBuffer", kVertexBuffer, kVertexBuffer, out);
    if (buffer) tbs::put_object(buffer, "VertexDeclaration", declaration);
}

void call_000_CreateIndexBuffer(void* self, void* out) {
    tbm::Call call(kFactoryType, "call_000_CreateIndexBuffer", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    made("CreateIndexBuffer", kIndexBuffer, kIndexBuffer, out);
}

void call_000_CreatePipeline(void* self, void* shader, void* render_state, void* declaration,
                             int32_t draw_operation, void* out) {
    tbm::Call call(kFactoryType, "call_000_CreatePipeline", self, shader, render_state,
                   declaration, static_cast<int64_t>(draw_operation), tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    void* pipeline = made("CreatePipeline", kPipeline, kPipeline, out);
    if (!pipeline) return;
    tbs::put_object(pipeline, "Shader", shader);
    tbs::put_object(pipeline, "RenderState", render_state);
    tbs::put_object(pipeline, "VertexDeclaration", declaration);
    tbs::put(pipeline, "DrawOperation", static_cast<int64_t>(draw_operation));
}

void call_000_CreateUniformBuffer(void* self, int32_t size, void* out) {
    tbm::Call call(kFactoryType, "call_000_CreateUniformBuffer", self,
                   static_cast<int64_t>(size), tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    void* buffer = made("CreateUniformBuffer", kBuffer, kBuffer, out);
    if (buffer) tbs::put(buffer, "Size", static_cast<int64_t>(size));
}

TB_BINDING_OVERRIDE(kFactoryType, {
    {"call_000_CreateRenderTexture", tbm::entry<&call_000_CreateRenderTexture>()},
    {"call_001_CreateRenderTexture", tbm::entry<&call_001_CreateRenderTexture>()},
    {"call_000_CreateTextureUnit", tbm::entry<&call_000_CreateTextureUnit>()},
    {"call_001_CreateTextureUnit", tbm::entry<&call_001_CreateTextureUnit>()},
    {"call_000_CreateDescriptorSet", tbm::entry<&call_000_CreateDescriptorSet>()},
    {"call_000_CreateCubeRenderTexture", tbm::entry<&call_000_CreateCubeRenderTexture>()},
    {"call_000_CreateRenderWindow", tbm::entry<&call_000_CreateRenderWindow>()},
    {"call_000_CreateVertexBuffer", tbm::entry<&call_000_CreateVertexBuffer>()},
    {"call_000_CreateIndexBuffer", tbm::entry<&call_000_CreateIndexBuffer>()},
    {"call_000_CreatePipeline", tbm::entry<&call_000_CreatePipeline>()},
    {"call_000_CreateUniformBuffer", tbm::entry<&call_000_CreateUniformBuffer>()},
});

// The background colour an object keeps (a viewport's, render options'), as
// a pixel: transparent black when none was set.
uint32_t background(void* object) {
    tbrec::Color colour{};
    tbs::get_record(object, "BackgroundColor", &colour, sizeof colour);
    return tbrec::argb_of(colour);
}

// Clears the pixels of a render texture's targets with the background
// colours of its enabled viewports, the lowest z order first: what is left
// is the colour of the last added of those with the highest z order.
void clear_targets(const void* render_target) {
    const auto* v = static_cast<const VariantArg*>(render_target);
    void* target = v ? v->value : nullptr;
    if (!target || tb_prop_kind(target, kTargets) == TB_VAL_ABSENT) return;
    bool cleared = false;
    int64_t top = 0;
    uint32_t argb = 0;
    const auto viewports = tbg::own(tbs::kept_collection(target, "Viewports", kViewports, tbs::kIList));
    for (int64_t i = 0; viewports && i < tbg::count_of(viewports.get()); ++i) {
        const tbg::Val viewport = tbg::load(viewports.get(), i);
        void* view = viewport.obj.get();
        if (!view || !tbs::get_bool(view, "Enabled")) continue;
        const int64_t z_order = tbs::get_int(view, "ZOrder");
        if (cleared && z_order < top) continue;
        cleared = true;
        top = z_order;
        argb = background(view);
    }
    if (!cleared) return;
    const auto units = tbg::own(tbs::kept_collection(target, kTargets, kTextureUnits, tbs::kIList));
    for (int64_t i = 0; units && i < tbg::count_of(units.get()); ++i) {
        const tbg::Val unit = tbg::load(units.get(), i);
        if (!unit.obj) continue;
        tbimg::Picture picture = tbimg::load(unit.obj.get());
        std::fill(picture.pixels.begin(), picture.pixels.end(), argb);
        tbimg::keep(unit.obj.get(), picture);
    }
}

void call_000_Render(void* self, const void* render_target) {
    tbm::Call call(kRendererType, "call_000_Render", self, tbs::VarArg{render_target});
    if (call.threw() || !tbm::require_live(self)) return;
    tbs::put_interface(self, kTarget, render_target);
    clear_targets(render_target);
}

void call_000_Execute(void* self, void* post_processing, const void* result) {
    tbm::Call call(kRendererType, "call_000_Execute", self, post_processing, tbs::VarArg{result});
    if (call.threw() || !tbm::require_live(self)) return;
    tbs::put_interface(self, kTarget, result);
}

void get_RenderTarget(void* self, void* out) {
    tbm::Call call(kRendererType, "get_RenderTarget", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbs::ObjectOut));
    if (call.threw() || !tbm::require_live(self)) return;
    if (tb_prop_kind(self, kTarget) == TB_VAL_ABSENT && !tb_scripted_result(kRendererType, "get_RenderTarget"))
        return;
    tbs::result_interface(kRendererType, "get_RenderTarget", self, kTarget, kRenderTarget, out);
}

TB_BINDING_OVERRIDE(kRendererType, {
    {"call_000_Render", tbm::entry<&call_000_Render>()},
    {"call_000_Execute", tbm::entry<&call_000_Execute>()},
    {"get_RenderTarget", tbm::entry<&get_RenderTarget>()},
});

// IRenderTarget.CreateViewport (camera, background colour, area).
void* new_viewport(void* target, void* camera, const void* colour, const void* area) {
    const auto viewports = tbg::own(tbs::kept_collection(target, "Viewports", kViewports, tbs::kIList));
    if (!viewports || !tbm::require_room(tbg::count_of(viewports.get()) + 1)) return nullptr;
    void* viewport = tb_object_new(kViewport, TB_KIND_OBJECT);
    tbs::put_object(viewport, "Frustum", camera);
    tbs::put(viewport, "Enabled", true);
    if (colour) tbs::put_record(viewport, "BackgroundColor", colour, sizeof(tbrec::Color));
    if (area) tbs::put_struct(viewport, "Area", area);
    tbg::append(viewports.get(), tbg::Obj::from_arg(viewport));
    return viewport;
}

const char kTargetType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render.WrpCs_IRenderT_BA5266A5";

// A viewport made although the call threw (scripted to come back with the
// exception) is a plain new one, as the generated stubs answer.
void* made_viewport(tbm::Call& call, void* self, void* camera, const void* colour,
                    const void* area) {
    if (tb_scripted_result(kTargetType, "CreateViewport") != nullptr)
        return tbs::result_object(kTargetType, "CreateViewport", kViewport);
    if (call.threw()) return tb_object_new(kViewport, TB_KIND_OBJECT);
    return new_viewport(self, camera, colour, area);
}

const char kViewport0[] = "call_000_CreateViewport";
const char kViewport1[] = "call_001_CreateViewport";
const char kViewport2[] = "call_002_CreateViewport";

void* call_000_CreateViewport(void* self, void* camera, const void* colour, const void* area) {
    tbm::Call call(kTargetType, kViewport0, self, camera, tbs::ColorArg{colour}, tbs::VarArg{area});
    if (!tbs::entered(call, kTargetType, kViewport0, self)) return nullptr;
    return made_viewport(call, self, camera, colour, area);
}

void* call_001_CreateViewport(void* self, void* camera, const void* area) {
    tbm::Call call(kTargetType, kViewport1, self, camera, tbs::VarArg{area});
    if (!tbs::entered(call, kTargetType, kViewport1, self)) return nullptr;
    return made_viewport(call, self, camera, nullptr, area);
}

void* call_002_CreateViewport(void* self, void* camera) {
    tbm::Call call(kTargetType, kViewport2, self, camera);
    if (!tbs::entered(call, kTargetType, kViewport2, self)) return nullptr;
    return made_viewport(call, self, camera, nullptr, nullptr);
}

TB_BINDING_OVERRIDE(kTargetType, {
    {"call_000_CreateViewport", tbm::entry<&call_000_CreateViewport>()},
    {"call_001_CreateViewport", tbm::entry<&call_001_CreateViewport>()},
    {"call_002_CreateViewport", tbm::entry<&call_002_CreateViewport>()},
});

// ITexture1D, ITexture2D and ITextureCubemap.ToBitmap: a new drawing Bitmap
// of the unit's picture.
template <const char* Type>
void* texture_bitmap(tbm::Call& call, void* self) {
    if (call.threw() || !tbm::require_live(self))
        return nullptr;
    if (tb_scripted_result(Type, "ToBitmap") != nullptr)
        return tbs::result_object(Type, "ToBitmap", kBitmap);
    void* bitmap = tb_object_new(kBitmap, 0);
    tbimg::keep(bitmap, tbimg::load(self));
    return bitmap;
}

const char kTexture1DBinding[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render.WrpCs_ITexture_6B9F0CF9";
const char kTexture2DBinding[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render.WrpCs_ITexture_B816C509";
const char kCubemapType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render.WrpCs_ITexture_D3D0BB59";

template <const char* Type>
void* plane_bitmap(void* self) {
    tbm::Call call(Type, "call_000_ToBitmap", self);
    return texture_bitmap<Type>(call, self);
}

void* cube_bitmap(void* self, int32_t side) {
    tbm::Call call(kCubemapType, "call_000_ToBitmap", self, static_cast<int64_t>(side));
    return texture_bitmap<kCubemapType>(call, self);
}

// Pictures written where a member is given a file name: as a PNG file when
// the image format named is PNG's or none is, else in the stand-ins' picture
// format (pictures.hpp).
void write_picture(const tbimg::Picture& picture, const void* file_name, void* format) {
    tbfs::write_named(file_name, !format || tbimg::is_png(format) ? tbimg::encode_png(picture)
                                                                  : tbimg::encode(picture));
}

bool require_bitmap(void* bitmap) {
    if (bitmap) return tbm::require_live(bitmap);
    tbm::null_argument("bitmap");
    return false;
}

// ITexture1D, ITexture2D and ITextureCubemap.Save: the unit's picture
// written to the named file, or given to the drawing Bitmap (its size,
// format and pixels; every side of a cube map is the one picture).
template <const char* Type>
void save_to_file(void* self, const void* path, void* format) {
    tbm::Call call(Type, "call_000_Save", self, tbs::StrArg{path}, format);
    if (call.threw() || !tbm::require_live(self)) return;
    write_picture(tbimg::load(self), path, format);
}

void save_to_bitmap(tbm::Call& call, void* self, void* bitmap) {
    if (call.threw() || !tbm::require_live(self) || !require_bitmap(bitmap)) return;
    tbimg::keep(bitmap, tbimg::load(self));
}

template <const char* Type>
void plane_save(void* self, void* bitmap) {
    tbm::Call call(Type, "call_001_Save", self, bitmap);
    save_to_bitmap(call, self, bitmap);
}

void cube_save(void* self, int32_t side, void* bitmap) {
    tbm::Call call(kCubemapType, "call_000_Save", self, static_cast<int64_t>(side), bitmap);
    save_to_bitmap(call, self, bitmap);
}

TB_BINDING_OVERRIDE(kTexture1DBinding, {
    {"call_000_ToBitmap", tbm::entry<&plane_bitmap<kTexture1DBinding>>()},
    {"call_000_Save", tbm::entry<&save_to_file<kTexture1DBinding>>()},
    {"call_001_Save", tbm::entry<&plane_save<kTexture1DBinding>>()},
});
TB_BINDING_OVERRIDE(kTexture2DBinding, {
    {"call_000_ToBitmap", tbm::entry<&plane_bitmap<kTexture2DBinding>>()},
    {"call_000_Save", tbm::entry<&save_to_file<kTexture2DBinding>>()},
    {"call_001_Save", tbm::entry<&plane_save<kTexture2DBinding>>()},
});
TB_BINDING_OVERRIDE(kCubemapType, {
    {"call_000_ToBitmap", tbm::entry<&cube_bitmap>()},
    {"call_000_Save", tbm::entry<&cube_save>()},
});

// Scene.Render: a picture of the scene seen through the camera, cleared
// with the render options' background colour (transparent black without
// options), then each polygon of the entities of the scene's nodes filled
// with its node's colour, the farthest first. The camera sits where its
// node places it (at the origin when no node of the scene holds it) and
// looks at its look_at (along its direction when none is set, else down
// -Z) with its up vector ((0, 1, 0) when not set), through a perspective of
// its field_of_view (degrees; 45 when not set) and the picture's aspect; a
// polygon with a point closer than the near plane (0.1 when not set) is
// left out. A node's colour is its material's diffuse colour, opaque (light
// grey without one).
struct Eye {
    tbk::V3 at, right, up, forward;
    double focal = 1.0;
    double near = 0.1;
};

tbk::V3 kept_v3(void* self, const char* name, tbk::V3 fallback) {
    if (tb_prop_kind(self, name) != TB_VAL_OBJECT) return fallback;
    return tbk::v3(tbg::own(tb_prop_object(self, name)).get());
}

double kept_positive(void* self, const char* name, double fallback) {
    const double value = tbs::get_double(self, name);
    return value > 0 ? value : fallback;
}

// A face projected into the picture: its corners and its mean depth.
struct Face {
    std::vector<tbk::V3> corners;  // x, y in pixels, z the depth
    double depth = 0;
    uint32_t colour = 0;
};

uint32_t node_colour(void* node) {
    const auto material = tbg::own(tbsg::material(node));
    if (!material || tb_prop_kind(material.get(), "DiffuseColor") != TB_VAL_OBJECT) return 0xffc0c0c0u;
    const tbk::V3 c = kept_v3(material.get(), "DiffuseColor", {});
    const auto channel = [](double v) {
        return static_cast<uint32_t>(std::lround(std::min(1.0, std::max(0.0, v)) * 255));
    };
    return 0xff000000u | channel(c.x) << 16 | channel(c.y) << 8 | channel(c.z);
}

// The nodes below `node` with their world matrices, each met once.
void walk(void* node, std::vector<std::pair<std::shared_ptr<void>, tbk::M4>>* nodes,
          std::vector<int64_t>* met) {
    const int64_t id = tb_handle_object_id(node);
    if (std::find(met->begin(), met->end(), id) != met->end()) return;
    met->push_back(id);
    nodes->emplace_back(tbg::own(tb_handle_dup(node)), tbk::world_matrix(node));
    for (const auto& child : tbsg::children(node)) walk(child.get(), nodes, met);
}

Eye eye_of(void* camera, const std::vector<std::pair<std::shared_ptr<void>, tbk::M4>>& nodes,
           const tbimg::Picture& picture) {
    Eye eye;
    bool placed = false;  // by the first node holding the camera
    for (const auto& node : nodes) {
        for (const auto& entity : tbsg::entities(node.first.get())) {
            if (placed || !tb_handle_same_object(entity.get(), camera)) continue;
            eye.at = tbk::transform_point({0, 0, 0}, node.second);
            placed = true;
        }
    }
    eye.forward = tb_prop_kind(camera, "LookAt") == TB_VAL_OBJECT
                      ? tbk::sub(kept_v3(camera, "LookAt", {}), eye.at)
                      : kept_v3(camera, "Direction", {0, 0, -1});
    eye.forward = tbk::normalized(eye.forward);
    eye.right = tbk::normalized(tbk::cross(eye.forward, kept_v3(camera, "Up", {0, 1, 0})));
    eye.up = tbk::cross(eye.right, eye.forward);
    const double fov = kept_positive(camera, "FieldOfView", 45.0);
    eye.focal = picture.height / 2.0 / std::tan(tbk::radians(fov) / 2);
    eye.near = kept_positive(camera, "NearPlane", 0.1);
    return eye;
}

// Fills a face with the drawing rasteriser's polygon fill (raster.hpp),
// which samples pixel (x, y) at its centre (x + 0.5, y + 0.5).
void fill(tbimg::Picture* p, const std::vector<tbk::V3>& corners, uint32_t colour) {
    std::vector<tbrec::PointF> ring;
    for (const tbk::V3& c : corners) ring.push_back({c.x, c.y});
    tbdraw::cover({ring}, true, p->width, p->height, [&](int32_t y, int32_t from, int32_t to) {
        const auto row = p->pixels.begin() + static_cast<std::ptrdiff_t>(y) * p->width;
        std::fill(row + from, row + to, colour);
    });
}

void render_scene(void* scene, void* camera, void* options, tbimg::Picture* picture) {
    std::fill(picture->pixels.begin(), picture->pixels.end(), options ? background(options) : 0u);
    std::vector<std::pair<std::shared_ptr<void>, tbk::M4>> nodes;
    std::vector<int64_t> met;
    if (const auto root = tbg::own(tb_prop_object(scene, "RootNode"))) walk(root.get(), &nodes, &met);
    const Eye eye = eye_of(camera, nodes, *picture);
    std::vector<Face> faces;
    for (const auto& node : nodes) {
        for (const auto& entity : tbsg::entities(node.first.get())) {
            const std::vector<tbk::V3> points = tbmesh::entity_points(entity.get());
            for (const auto& polygon : tbmesh::entity_polygons(entity.get())) {
                Face face;
                face.colour = node_colour(node.first.get());
                for (int32_t index : polygon) {
                    if (index < 0 || static_cast<size_t>(index) >= points.size()) break;
                    const tbk::V3 d = tbk::sub(tbk::transform_point(points[index], node.second), eye.at);
                    const double z = tbk::dot(d, eye.forward);
                    if (z < eye.near) break;
                    face.corners.push_back({picture->width / 2.0 + eye.focal * tbk::dot(d, eye.right) / z,
                                            picture->height / 2.0 - eye.focal * tbk::dot(d, eye.up) / z, z});
                    face.depth += z / polygon.size();
                }
                if (face.corners.size() == polygon.size() && face.corners.size() >= 3)
                    faces.push_back(face);
            }
        }
    }
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face& a, const Face& b) { return a.depth > b.depth; });
    for (const Face& face : faces) fill(picture, face.corners, face.colour);
}

const char kSceneType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Scene_B2322C55";
// The size of a picture rendered to a file when none is given.
constexpr int32_t kRenderWidth = 640;
constexpr int32_t kRenderHeight = 480;

bool require_camera(void* camera) {
    if (camera) return tbm::require_live(camera);
    tbm::null_argument("camera");
    return false;
}

void render_file(void* self, void* camera, const void* file_name, const void* size, void* format,
                 void* options) {
    if (!require_camera(camera) || (options && !tbm::require_live(options))) return;
    tbrec::Size wanted{kRenderWidth, kRenderHeight};
    if (size) wanted = *static_cast<const tbrec::Size*>(size);
    if (wanted.width <= 0 || wanted.height <= 0) {
        tbm::raise("System.ArgumentException", "Parameter is not valid.");
        return;
    }
    const int64_t count = tbimg::pixel_count(wanted.width, wanted.height);
    if (!tbm::require_room(count, tbimg::kMaxPixels)) return;
    tbimg::Picture picture;
    picture.width = wanted.width;
    picture.height = wanted.height;
    picture.format = kFormat32bppArgb;
    picture.pixels.assign(static_cast<size_t>(count), 0);
    render_scene(self, camera, options, &picture);
    write_picture(picture, file_name, format);
}

void render_bitmap(void* self, void* camera, void* bitmap, void* options) {
    if (!require_camera(camera) || !require_bitmap(bitmap) || (options && !tbm::require_live(options)))
        return;
    tbimg::Picture picture = tbimg::load(bitmap);
    render_scene(self, camera, options, &picture);
    tbimg::keep(bitmap, picture);
}

void call_000_Render_scene(void* self, void* a0, const void* a1) {
    tbm::Call call(kSceneType, "call_000_Render", self, a0, tbs::StrArg{a1});
    if (call.threw() || !tbm::require_live(self)) return;
    render_file(self, a0, a1, nullptr, nullptr, nullptr);
}

void call_001_Render_scene(void* self, void* a0, const void* a1, const void* a2, void* a3) {
    tbm::Call call(kSceneType, "call_001_Render", self, a0, tbs::StrArg{a1},
                   tbs::RecArg{"ShlSizeObject", a2}, a3);
    if (call.threw() || !tbm::require_live(self)) return;
    render_file(self, a0, a1, a2, a3, nullptr);
}

void call_002_Render_scene(void* self, void* a0, const void* a1, const void* a2, void* a3, void* a4) {
    tbm::Call call(kSceneType, "call_002_Render", self, a0, tbs::StrArg{a1},
                   tbs::RecArg{"ShlSizeObject", a2}, a3, a4);
    if (call.threw() || !tbm::require_live(self)) return;
    render_file(self, a0, a1, a2, a3, a4);
}

void call_003_Render_scene(void* self, void* a0, void* a1) {
    tbm::Call call(kSceneType, "call_003_Render", self, a0, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    render_bitmap(self, a0, a1, nullptr);
}

void call_004_Render_scene(void* self, void* a0, void* a1, void* a2) {
    tbm::Call call(kSceneType, "call_004_Render", self, a0, a1, a2);
    if (call.threw() || !tbm::require_live(self)) return;
    render_bitmap(self, a0, a1, a2);
}

TB_BINDING_OVERRIDE(kSceneType, {
    {"call_000_Render", tbm::entry<&call_000_Render_scene>()},
    {"call_001_Render", tbm::entry<&call_001_Render_scene>()},
    {"call_002_Render", tbm::entry<&call_002_Render_scene>()},
    {"call_003_Render", tbm::entry<&call_003_Render_scene>()},
    {"call_004_Render", tbm::entry<&call_004_Render_scene>()},
});

}  // namespace
