// Part of the 3D interop assembly.
// RelativeRectangle of the 3D utilities, where it does more than the
// generated stubs: a rectangle given relative to an outer one, as four
// single-precision scale factors ("ScaleX", "ScaleY", "ScaleWidth",
// "ScaleHeight") and four integer offsets ("OffsetX", ...), kept in the
// struct's property bag as its properties keep them.
// - FromScale makes one from the four scale factors (no offsets);
// - ToAbsolute places it in an outer rectangle (a Size is one at the
//   origin): x = outer.x + scale_x * outer.width + offset_x,
//   y = outer.y + scale_y * outer.height + offset_y,
//   width = scale_width * outer.width + offset_width,
//   height = scale_height * outer.height + offset_height, each product
//   taken in single precision and cut toward zero, as an integer
//   rectangle is made from a float one.
#include <cstdint>

#include "core.hpp"
#include "drawing_records.hpp"
#include "stubs.hpp"

namespace {

const char kType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_Relative_41B994C6";
const char kManaged[] = "Korvex.Kubrix.Utilities.RelativeRectangle";

float scale(void* self, const char* name) { return static_cast<float>(tbs::get_double(self, name)); }
int32_t offset(void* self, const char* name) { return static_cast<int32_t>(tbs::get_int(self, name)); }

int32_t part(void* self, const char* scale_name, int32_t extent, const char* offset_name) {
    return static_cast<int32_t>(scale(self, scale_name) * static_cast<float>(extent)) +
           offset(self, offset_name);
}

void to_absolute(void* self, const tbrec::Rect& outer, void* out) {
    auto* result = static_cast<tbrec::Rect*>(out);
    result->x = outer.x + part(self, "ScaleX", outer.width, "OffsetX");
    result->y = outer.y + part(self, "ScaleY", outer.height, "OffsetY");
    result->width = part(self, "ScaleWidth", outer.width, "OffsetWidth");
    result->height = part(self, "ScaleHeight", outer.height, "OffsetHeight");
}

void call_000_ToAbsolute(void* self, const void* a0, void* out) {
    tbm::Call call(kType, "call_000_ToAbsolute", self, tbs::RecArg{"ShlSizeObject", a0},
                   tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbrec::Rect));
    if (call.threw() || !tbm::require_live(self)) return;
    const auto* size = static_cast<const tbrec::Size*>(a0);
    to_absolute(self, tbrec::Rect{0, 0, size->width, size->height}, out);
}

void call_001_ToAbsolute(void* self, const void* a0, void* out) {
    tbm::Call call(kType, "call_001_ToAbsolute", self, tbs::RecArg{"ShlRectangleObject", a0},
                   tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbrec::Rect));
    if (call.threw() || !tbm::require_live(self)) return;
    to_absolute(self, *static_cast<const tbrec::Rect*>(a0), out);
}

void* call_000_FromScale(float a0, float a1, float a2, float a3) {
    tbm::Call call(kType, "call_000_FromScale", static_cast<double>(a0), static_cast<double>(a1),
                   static_cast<double>(a2), static_cast<double>(a3));
    if (call.threw() && !tbs::despite_throw(kType, "call_000_FromScale")) return nullptr;
    if (tb_scripted_result(kType, "FromScale") != nullptr)
        return tbs::result_object(kType, "FromScale", kManaged);
    void* made = tb_object_new(kManaged, 0);
    tbs::put(made, "ScaleX", static_cast<double>(a0));
    tbs::put(made, "ScaleY", static_cast<double>(a1));
    tbs::put(made, "ScaleWidth", static_cast<double>(a2));
    tbs::put(made, "ScaleHeight", static_cast<double>(a3));
    return made;
}

TB_BINDING_OVERRIDE(kType, {
    {"call_000_ToAbsolute", tbm::entry<&call_000_ToAbsolute>()},
    {"call_001_ToAbsolute", tbm::entry<&call_001_ToAbsolute>()},
    {"call_000_FromScale", tbm::entry<&call_000_FromScale>()},
});

}  // namespace
