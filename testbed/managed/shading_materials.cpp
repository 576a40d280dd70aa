// The texture slots of the shading namespace's materials: enumerating a
// material walks its slots, which the library gives every material the first
// time it is enumerated (one TextureSlot per standard slot name, with no
// texture set). Slots set on the material beforehand ("#count", "#<i>") are
// kept as they are.
#include <cstdint>

#include "core.hpp"
#include "generic_arrays.hpp"

namespace {

const char kEnumerable[] = "Korvex.Marlux.Generic.SiApiEnumerable_1FFB0A0F";
const char kTextureSlot[] = "Korvex.Kubrix.Shading.TextureSlot";
const char* const kSlotNames[] = {"Diffuse", "Specular", "Normal"};

void give_slots(void* material) {
    if (!tb_handle_is_live(material) || tb_prop_kind(material, "#count") != TB_VAL_ABSENT) return;
    int64_t count = 0;
    for (const char* name : kSlotNames) {
        void* slot = tb_object_new(kTextureSlot, 0);
        tb_prop_set_string(slot, "SlotName", name);
        tb_prop_set_object(material, ("#" + std::to_string(count++)).c_str(), slot);
        tb_handle_free(slot);
    }
    tb_prop_set_int(material, "#count", count);
}

int32_t GetEnumerator(void* material, tbg::PyObjectOutArg* out) {
    give_slots(material);
    return tbg::GetEnumerator<kEnumerable>(material, out);
}

TB_BINDING_OVERRIDE(kEnumerable, {
    {"GetEnumerator", tbm::entry(&GetEnumerator)},
});

}  // namespace
