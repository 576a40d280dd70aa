// Part of the 3D interop assembly.
// The texture slots of the shading namespace's materials: enumerating a
// material walks its slots, which the library gives every material the first
// time they are used (one TextureSlot per standard slot name, with no
// texture set). Slots set on the material beforehand ("#count", "#<i>") are
// kept as they are.
// - set_texture puts the texture (null: none) into the slot of that name,
//   adding a slot for a name that is not standard; get_texture answers the
//   texture of the slot of that name, null for an empty slot, an unknown
//   name or a null one; a slot's texture is what was put there;
// - the MAP_* static fields are the names of the standard slots.
#include <cstdint>
#include <cstring>
#include <string>

#include "core.hpp"
#include "generic_arrays.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace {

const char kEnumerable[] = "Korvex.Marlux.Generic.SiApiEnumerable_1FFB0A0F";
const char kTextureSlot[] = "Korvex.Kubrix.Shading.TextureSlot";
const char kMaterialType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Shading.WrpCs_Material_C7CA00E0";
const char kPbrSpecularType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Shading.WrpCs_PbrSpecu_0025FB2E";

// The standard slot names, as the static fields name them.
const char kDiffuse[] = "Diffuse";
const char kSpecular[] = "Specular";
const char kNormal[] = "Normal";
const char kEmissive[] = "Emissive";
const char kAmbient[] = "Ambient";
const char kSpecularGlossiness[] = "SpecularGlossiness";
const char* const kSlotNames[] = {kDiffuse, kSpecular, kNormal};

std::string slot_key(int64_t index) { return "#" + std::to_string(index); }

void* new_slot(const std::u16string& name) {
    void* slot = tb_object_new(kTextureSlot, 0);
    tb_prop_set_string16(slot, "SlotName", reinterpret_cast<const uint16_t*>(name.data()),
                         static_cast<int32_t>(name.size()));
    tb_prop_set_object(slot, "Texture", nullptr);
    return slot;
}

void add_slot(void* material, void* slot) {
    const int64_t count = tbs::element_count(material);
    tb_prop_set_object(material, slot_key(count).c_str(), slot);
    tb_prop_set_int(material, "#count", count + 1);
}

void give_slots(void* material) {
    if (!tb_handle_is_live(material) || tb_prop_kind(material, "#count") != TB_VAL_ABSENT) return;
    tb_prop_set_int(material, "#count", 0);
    for (const char* name : kSlotNames) {
        void* slot = new_slot(testbed::utf8_to_utf16(name));
        add_slot(material, slot);
        tb_handle_free(slot);
    }
}

// The slot of the material named `name` (a new handle), or null.
void* slot_named(void* material, const std::u16string& name) {
    for (int64_t i = 0; i < tbs::element_count(material); ++i) {
        void* slot = tb_prop_object(material, slot_key(i).c_str());
        int32_t count = 0;
        const uint16_t* units = slot ? tb_prop_string16(slot, "SlotName", &count) : nullptr;
        if (units && std::u16string(reinterpret_cast<const char16_t*>(units), count) == name)
            return slot;
        if (slot) tb_handle_free(slot);
    }
    return nullptr;
}

int32_t GetEnumerator(void* material, tbg::PyObjectOutArg* out) {
    give_slots(material);
    return tbg::GetEnumerator<kEnumerable>(material, out);
}

void* call_000_GetTexture(void* self, const void* a0) {
    tbm::Call call(kMaterialType, "call_000_GetTexture", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kMaterialType, "call_000_GetTexture", self)) return nullptr;
    const auto name = tbs::string_text(a0);
    if (!name) return nullptr;
    give_slots(self);
    void* slot = slot_named(self, *name);
    if (!slot) return nullptr;
    void* texture = tb_prop_object(slot, "Texture");
    tb_handle_free(slot);
    return texture;
}

void call_000_SetTexture(void* self, const void* a0, void* a1) {
    tbm::Call call(kMaterialType, "call_000_SetTexture", self, tbs::StrArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    const auto name = tbs::string_text(a0);
    if (!name) {
        tbm::null_argument("slotName");
        return;
    }
    if (a1 && !tbm::require_live(a1)) return;
    give_slots(self);
    void* slot = slot_named(self, *name);
    if (!slot) {
        slot = new_slot(*name);
        add_slot(self, slot);
    }
    tb_prop_set_object(slot, "Texture", a1);
    tb_handle_free(slot);
}

// A static field naming a standard slot (a scripted text instead).
template <const char* Type, const char* Entry, const char* Name>
void* slot_field() {
    tbm::Call call(Type, Entry);
    if (call.threw()) return nullptr;
    const char* scripted = tb_scripted_result(Type, Entry);
    return tbm::py_str(testbed::utf8_to_utf16(scripted ? scripted : Name));
}

const char kMapSpecular[] = "getsa_MapSpecular";
const char kMapDiffuse[] = "getsa_MapDiffuse";
const char kMapEmissive[] = "getsa_MapEmissive";
const char kMapAmbient[] = "getsa_MapAmbient";
const char kMapNormal[] = "getsa_MapNormal";
const char kMapSpecularGlossiness[] = "getsa_MapSpecularGlossiness";

TB_BINDING_OVERRIDE(kEnumerable, {
    {"GetEnumerator", tbm::entry<&GetEnumerator>()},
});

TB_BINDING_OVERRIDE(kMaterialType, {
    {"call_000_GetTexture", tbm::entry<&call_000_GetTexture>()},
    {"call_000_SetTexture", tbm::entry<&call_000_SetTexture>()},
    {kMapSpecular, tbm::entry<&slot_field<kMaterialType, kMapSpecular, kSpecular>>()},
    {kMapDiffuse, tbm::entry<&slot_field<kMaterialType, kMapDiffuse, kDiffuse>>()},
    {kMapEmissive, tbm::entry<&slot_field<kMaterialType, kMapEmissive, kEmissive>>()},
    {kMapAmbient, tbm::entry<&slot_field<kMaterialType, kMapAmbient, kAmbient>>()},
    {kMapNormal, tbm::entry<&slot_field<kMaterialType, kMapNormal, kNormal>>()},
});

TB_BINDING_OVERRIDE(kPbrSpecularType, {
    {kMapSpecularGlossiness, tbm::entry<&slot_field<kPbrSpecularType, kMapSpecularGlossiness,
                                                    kSpecularGlossiness>>()},
});

}  // namespace
