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
//   keeping a picture (images.hpp) of transparent black pixels, which a
//   texture unit's ToBitmap gives back as a new drawing Bitmap (every side
//   of a cube map shares the one picture);
// - a render target's CreateViewport makes a viewport of the camera (its
//   "Frustum"), the background colour (transparent black when none is
//   given) and the area, enabled, and adds it to the target's viewports;
//   rendering into a render texture clears the pixels of its targets with
//   the background colour of its enabled viewports, from the lowest z order
//   up (the area is not used: each viewport clears the whole picture, which
//   is all the stand-ins draw).
#include <cstdint>

#include <algorithm>

#include "core.hpp"
#include "drawing_records.hpp"
#include "generic_arrays.hpp"
#include "generic_lists.hpp"
#include "helper_types.hpp"
#include "images.hpp"
#include "stubs.hpp"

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
        !tbm::require_room(int64_t{width > 0 ? width : 0} * (height > 0 ? height : 0), int64_t{16} << 20))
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
    {"call_000_CreateRenderTexture", tbm::entry(&call_000_CreateRenderTexture)},
    {"call_001_CreateRenderTexture", tbm::entry(&call_001_CreateRenderTexture)},
    {"call_000_CreateTextureUnit", tbm::entry(&call_000_CreateTextureUnit)},
    {"call_001_CreateTextureUnit", tbm::entry(&call_001_CreateTextureUnit)},
    {"call_000_CreateDescriptorSet", tbm::entry(&call_000_CreateDescriptorSet)},
    {"call_000_CreateCubeRenderTexture", tbm::entry(&call_000_CreateCubeRenderTexture)},
    {"call_000_CreateRenderWindow", tbm::entry(&call_000_CreateRenderWindow)},
    {"call_000_CreateVertexBuffer", tbm::entry(&call_000_CreateVertexBuffer)},
    {"call_000_CreateIndexBuffer", tbm::entry(&call_000_CreateIndexBuffer)},
    {"call_000_CreatePipeline", tbm::entry(&call_000_CreatePipeline)},
    {"call_000_CreateUniformBuffer", tbm::entry(&call_000_CreateUniformBuffer)},
});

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
        tbrec::Color colour{};
        tbs::get_record(view, "BackgroundColor", &colour, sizeof colour);
        cleared = true;
        top = z_order;
        argb = (uint32_t{colour.a} << 24) | (uint32_t{colour.r} << 16) | (uint32_t{colour.g} << 8) |
               colour.b;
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
    {"call_000_Render", tbm::entry(&call_000_Render)},
    {"call_000_Execute", tbm::entry(&call_000_Execute)},
    {"get_RenderTarget", tbm::entry(&get_RenderTarget)},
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
    {"call_000_CreateViewport", tbm::entry(&call_000_CreateViewport)},
    {"call_001_CreateViewport", tbm::entry(&call_001_CreateViewport)},
    {"call_002_CreateViewport", tbm::entry(&call_002_CreateViewport)},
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

TB_BINDING_OVERRIDE(kTexture1DBinding, {{"call_000_ToBitmap", tbm::entry(&plane_bitmap<kTexture1DBinding>)}});
TB_BINDING_OVERRIDE(kTexture2DBinding, {{"call_000_ToBitmap", tbm::entry(&plane_bitmap<kTexture2DBinding>)}});
TB_BINDING_OVERRIDE(kCubemapType, {{"call_000_ToBitmap", tbm::entry(&cube_bitmap)}});

}  // namespace
