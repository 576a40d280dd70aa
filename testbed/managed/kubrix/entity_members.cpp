// Members of the 3D interop assembly that take entities, where they do more
// than the generated stubs:
// - a cylinder made from one radius and a height keeps that radius as both
//   its top and its bottom radius;
// - a morph target channel keeps its target shapes in `targets` and their
//   weights, by position, in `weights`: setting the weight of a new target
//   adds it to the targets (the weights grown with 0 to its position); a
//   target without a weight reads 0; a null target is the library's
//   NullReferenceException;
// - a watermark is text kept in a new mesh made from the input together
//   with its password: decoding with the same password (null matches null
//   only) reads the text back, otherwise, or from a mesh without one, null.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core.hpp"
#include "generic_arrays.hpp"
#include "generic_lists.hpp"
#include "kubrix_sizes.hpp"
#include "stubs.hpp"

namespace {

const char kCylinderType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_Cylinder_45F5AAB9";
const char kCylinder[] = "Korvex.Kubrix.Entities.Cylinder";

void* ctor_001_Cylinder(double radius, double height) {
    tbm::Call call(kCylinderType, "ctor_001_Cylinder", radius, height);
    if (call.threw() && !tbs::despite_throw(kCylinderType, "ctor_001_Cylinder")) return nullptr;
    if (!tbsize::dimension(radius, "radius") || !tbsize::dimension(height, "height")) return nullptr;
    void* self = tb_object_new(kCylinder, 0);
    tbs::put(self, "RadiusTop", radius);
    tbs::put(self, "RadiusBottom", radius);
    tbs::put(self, "Height", height);
    return self;
}

TB_BINDING_OVERRIDE(kCylinderType, {{"ctor_001_Cylinder", tbm::entry<&ctor_001_Cylinder>()}});

const char kChannelType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Deformers.WrpCs_MorphTar_3BD44F18";

using Weight = tbg::Num<double>;

std::shared_ptr<void> kept(void* self, const char* name, const char* m8) {
    return tbg::own(tbs::kept_collection(self, name, m8, tbs::kIList));
}
std::shared_ptr<void> targets(void* self) { return kept(self, "Targets", "B85AFE6F"); }
std::shared_ptr<void> weights(void* self) { return kept(self, "Weights", "1BA766B5"); }

// The position of `target` among the channel's targets, or -1.
int64_t target_index(const std::shared_ptr<void>& list, void* target) {
    for (int64_t i = 0; list && i < tbg::count_of(list.get()); ++i) {
        const tbg::Val v = tbg::load(list.get(), i);
        if (v.obj && tb_handle_same_object(v.obj.get(), target)) return i;
    }
    return -1;
}

double call_000_GetWeight(void* self, void* target) {
    tbm::Call call(kChannelType, "call_000_GetWeight", self, target);
    if (call.threw() || !tbm::require_live(self) || !tbm::require_live(target)) return 0.0;
    const int64_t at = target_index(targets(self), target);
    const auto list = weights(self);
    if (at < 0 || !list || at >= tbg::count_of(list.get())) return 0.0;
    return Weight::number(tbg::load(list.get(), at));
}

void call_000_SetWeight(void* self, void* target, double weight) {
    tbm::Call call(kChannelType, "call_000_SetWeight", self, target, weight);
    if (call.threw() || !tbm::require_live(self) || !tbm::require_live(target)) return;
    const auto shapes = targets(self);
    const auto list = weights(self);
    if (!shapes || !list) return;
    int64_t at = target_index(shapes, target);
    if (at < 0) {
        at = tbg::count_of(shapes.get());
        if (!tbm::require_room(at + 1)) return;
        tbg::append(shapes.get(), tbg::Obj::from_arg(target));
    }
    if (!tbm::require_room(at + 1)) return;
    while (tbg::count_of(list.get()) < at) tbg::append(list.get(), Weight::from_arg(0.0));
    if (at < tbg::count_of(list.get()))
        tbg::store(list.get(), at, Weight::from_arg(weight));
    else
        tbg::append(list.get(), Weight::from_arg(weight));
}

TB_BINDING_OVERRIDE(kChannelType, {
    {"call_000_GetWeight", tbm::entry<&call_000_GetWeight>()},
    {"call_000_SetWeight", tbm::entry<&call_000_SetWeight>()},
});

const char kWatermarkType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_Watermar_3CF64FFE";
const char kMesh[] = "Korvex.Kubrix.Entities.Mesh";
const char kText[] = "Watermark.Text";
const char kPassword[] = "Watermark.Password";

// Whether the password kept in `mesh` is the one given (null only matches
// null).
bool password_matches(void* mesh, const void* password) {
    std::optional<std::u16string> kept;
    if (tb_prop_kind(mesh, kPassword) == TB_VAL_STRING) {
        int32_t count = 0;
        const uint16_t* units = tb_prop_string16(mesh, kPassword, &count);
        kept.emplace(reinterpret_cast<const char16_t*>(units), count);
    }
    return kept == tbs::string_text(password);
}

void* call_000_EncodeWatermark(void* input, const void* text, const void* password) {
    tbm::Call call(kWatermarkType, "call_000_EncodeWatermark", input, tbs::StrArg{text},
                   tbs::StrArg{password});
    if ((call.threw() && !tbs::despite_throw(kWatermarkType, "call_000_EncodeWatermark")) ||
        !tbm::require_live(input))
        return nullptr;
    void* mesh = tb_object_new(kMesh, 0);
    tbs::put_string(mesh, kText, text);
    tbs::put_string(mesh, kPassword, password);
    return mesh;
}

void* call_000_DecodeWatermark(void* input, const void* password) {
    tbm::Call call(kWatermarkType, "call_000_DecodeWatermark", input, tbs::StrArg{password});
    if (call.threw() || !tbm::require_live(input)) return nullptr;
    if (!password_matches(input, password)) return tbm::py_none();
    return tbs::get_string(input, kText);
}

TB_BINDING_OVERRIDE(kWatermarkType, {
    {"call_000_EncodeWatermark", tbm::entry<&call_000_EncodeWatermark>()},
    {"call_000_DecodeWatermark", tbm::entry<&call_000_DecodeWatermark>()},
});

}  // namespace
