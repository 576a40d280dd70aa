// Members of the 3D interop assembly that take entities, where they do more
// than the generated stubs:
// - a cylinder made from one radius and a height keeps that radius as both
//   its top and its bottom radius;
// - a morph target channel keeps one weight per target shape (read as 0 for
//   a shape never given one); a null target is the library's
//   NullReferenceException;
// - a watermark is text kept in a new mesh made from the input together
//   with its password: decoding with the same password (null matches null
//   only) reads the text back, otherwise, or from a mesh without one, null.
#include <cstdint>
#include <optional>
#include <string>

#include "core.hpp"
#include "stubs.hpp"

namespace {

const char kCylinderType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_Cylinder_45F5AAB9";
const char kCylinder[] = "Korvex.Kubrix.Entities.Cylinder";

void* ctor_001_Cylinder(double radius, double height) {
    tbm::Call call(kCylinderType, "ctor_001_Cylinder", radius, height);
    if (call.threw() && !tbs::despite_throw(kCylinderType, "ctor_001_Cylinder")) return nullptr;
    void* self = tb_object_new(kCylinder, 0);
    tbs::put(self, "RadiusTop", radius);
    tbs::put(self, "RadiusBottom", radius);
    tbs::put(self, "Height", height);
    return self;
}

TB_BINDING_OVERRIDE(kCylinderType, {{"ctor_001_Cylinder", tbm::entry(&ctor_001_Cylinder)}});

const char kChannelType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Deformers.WrpCs_MorphTar_3BD44F18";

std::string weight_key(void* target) {
    return "Weight." + std::to_string(tb_handle_object_id(target));
}

double call_000_GetWeight(void* self, void* target) {
    tbm::Call call(kChannelType, "call_000_GetWeight", self, target);
    if (call.threw() || !tbm::require_live(self) || !tbm::require_live(target)) return 0.0;
    return tbs::get_double(self, weight_key(target).c_str());
}

void call_000_SetWeight(void* self, void* target, double weight) {
    tbm::Call call(kChannelType, "call_000_SetWeight", self, target, weight);
    if (call.threw() || !tbm::require_live(self) || !tbm::require_live(target)) return;
    tbs::put(self, weight_key(target).c_str(), weight);
}

TB_BINDING_OVERRIDE(kChannelType, {
    {"call_000_GetWeight", tbm::entry(&call_000_GetWeight)},
    {"call_000_SetWeight", tbm::entry(&call_000_SetWeight)},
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
    {"call_000_EncodeWatermark", tbm::entry(&call_000_EncodeWatermark)},
    {"call_000_DecodeWatermark", tbm::entry(&call_000_DecodeWatermark)},
});

}  // namespace
