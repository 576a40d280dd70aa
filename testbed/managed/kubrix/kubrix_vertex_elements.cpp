// Part of the 3D interop assembly.
// Vertex elements of the 3D entities, where they do more than the generated
// stubs:
// - a geometry keeps its elements in its vertex_elements collection:
//   add_element adds one (a null element adds nothing), create_element makes
//   the element class of the type asked for (VertexElementNormal for Normal,
//   ...; the base VertexElement for a type the library has no class of) with
//   the mapping and reference modes given, create_element_uv a
//   VertexElementUV of the texture mapping given, both added; get_element
//   finds the first of a type, get_vertex_element_of_uv the first UV element
//   of a texture mapping (null when there is none);
// - an element's vertex_element_type is that of its class, or the type it
//   was made for; a UV element made for a texture mapping keeps it;
// - set_data and set_indices keep the elements of the array they are given
//   in the element's data and indices (the collections that `data` and
//   `indices` answer; a null array empties them, as the library's setters
//   here keep it simple); clear empties both, copy_to copies both into the
//   target (a null target copies nowhere). The flag elements (holes,
//   visibility) read their arrays and keep nothing: no member reads them
//   back.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core.hpp"
#include "generic_arrays.hpp"
#include "generic_lists.hpp"
#include "stubs.hpp"

namespace {

#define TB_ENTITIES "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities."
const char kGeometryType[] = TB_ENTITIES "WrpCs_Geometry_55FA2394";
const char kElementType[] = TB_ENTITIES "WrpCs_VertexEl_B9948951";
const char kDoublesType[] = TB_ENTITIES "WrpCs_VertexEl_8FC7D613";
const char kIntsType[] = TB_ENTITIES "WrpCs_VertexEl_595FBFE2";
const char kVector4Type[] = TB_ENTITIES "WrpCs_VertexEl_6C94F4B9";
const char kUVType[] = TB_ENTITIES "WrpCs_VertexEl_2A0FDD31";
#undef TB_ENTITIES

const char kElementPrefix[] = "Korvex.Kubrix.Entities.VertexElement";
const char kUV[] = "Korvex.Kubrix.Entities.VertexElementUV";
const char kTypeEnum[] = "Korvex.Kubrix.Entities.VertexElementType";

// The members of VertexElementType in declaration order (their default
// values), each the name of its element class after "VertexElement".
const char* const kTypes[] = {"Binormal",       "Normal",       "Tangent",    "Material",
                              "PolygonGroup",   "UV",           "VertexColor", "SmoothingGroup",
                              "VertexCrease",   "EdgeCrease",   "UserData",   "Visibility",
                              "Specular",       "Weight",       "Hole"};

int64_t type_value(int index) { return tbs::enum_value(kTypeEnum, kTypes[index], index); }

// The element class of a type (the base class for a type without one).
std::string class_of(int64_t type) {
    for (int i = 0; i < static_cast<int>(sizeof kTypes / sizeof *kTypes); ++i)
        if (type_value(i) == type) return std::string(kElementPrefix) + kTypes[i];
    return kElementPrefix;
}

// The type of an element: the one it was made for, else its class's.
int64_t type_of(void* element) {
    if (tb_prop_kind(element, "VertexElementType") == TB_VAL_INT)
        return tbs::get_int(element, "VertexElementType");
    const char* name = tb_handle_type_name(element);
    const std::size_t prefix = std::strlen(kElementPrefix);
    for (int i = 0; name && i < static_cast<int>(sizeof kTypes / sizeof *kTypes); ++i)
        if (std::strncmp(name, kElementPrefix, prefix) == 0 && std::strcmp(name + prefix, kTypes[i]) == 0)
            return type_value(i);
    return 0;
}

using Own = std::shared_ptr<void>;

Own elements(void* geometry) {
    return tbg::own(tbs::kept_collection(geometry, "VertexElements", "B9948951", tbs::kIList));
}

void add(void* geometry, void* element) {
    const Own list = elements(geometry);
    if (list && tbm::require_room(tbg::count_of(list.get()) + 1))
        tbg::append(list.get(), tbg::Obj::from_arg(element));
}

// The first element of the geometry that `matches` (a new handle), or null.
template <typename Match>
void* first_element(void* geometry, Match matches) {
    const Own list = elements(geometry);
    for (int64_t i = 0; list && i < tbg::count_of(list.get()); ++i) {
        const tbg::Val v = tbg::load(list.get(), i);
        if (!v.null && v.obj && matches(v.obj.get())) return tb_handle_dup(v.obj.get());
    }
    return nullptr;
}

// A scripted result (a type name, "null") is answered as the generated
// stubs answer it.
bool scripted(const char* method) { return tb_scripted_result(kGeometryType, method) != nullptr; }

// A new element given its mapping and reference modes, added to the
// geometry.
void* added(void* self, void* element, int64_t mapping, int64_t reference) {
    tbs::put(element, "MappingMode", mapping);
    tbs::put(element, "ReferenceMode", reference);
    add(self, element);
    return element;
}

void* create(void* self, int64_t type, int64_t mapping, int64_t reference) {
    const std::string cls = class_of(type);
    void* element = tb_object_new(cls.c_str(), 0);
    if (cls == kElementPrefix) tbs::put(element, "VertexElementType", type);
    return added(self, element, mapping, reference);
}

void* create_uv(void* self, int64_t texture_mapping, int64_t mapping, int64_t reference) {
    void* element = tb_object_new(kUV, 0);
    tbs::put(element, "TextureMapping", texture_mapping);
    return added(self, element, mapping, reference);
}

void* call_000_CreateElement(void* self, int32_t a0) {
    tbm::Call call(kGeometryType, "call_000_CreateElement", self, static_cast<int64_t>(a0));
    if (!tbs::entered(call, kGeometryType, "call_000_CreateElement", self)) return nullptr;
    if (scripted("CreateElement")) return tbs::result_object(kGeometryType, "CreateElement", kElementPrefix);
    return create(self, a0, 0, 0);
}

void* call_001_CreateElement(void* self, int32_t a0, int32_t a1, int32_t a2) {
    tbm::Call call(kGeometryType, "call_001_CreateElement", self, static_cast<int64_t>(a0),
                   static_cast<int64_t>(a1), static_cast<int64_t>(a2));
    if (!tbs::entered(call, kGeometryType, "call_001_CreateElement", self)) return nullptr;
    if (scripted("CreateElement")) return tbs::result_object(kGeometryType, "CreateElement", kElementPrefix);
    return create(self, a0, a1, a2);
}

void* call_000_CreateElementUV(void* self, int32_t a0) {
    tbm::Call call(kGeometryType, "call_000_CreateElementUV", self, static_cast<int64_t>(a0));
    if (!tbs::entered(call, kGeometryType, "call_000_CreateElementUV", self)) return nullptr;
    if (scripted("CreateElementUV")) return tbs::result_object(kGeometryType, "CreateElementUV", kUV);
    return create_uv(self, a0, 0, 0);
}

void* call_001_CreateElementUV(void* self, int32_t a0, int32_t a1, int32_t a2) {
    tbm::Call call(kGeometryType, "call_001_CreateElementUV", self, static_cast<int64_t>(a0),
                   static_cast<int64_t>(a1), static_cast<int64_t>(a2));
    if (!tbs::entered(call, kGeometryType, "call_001_CreateElementUV", self)) return nullptr;
    if (scripted("CreateElementUV")) return tbs::result_object(kGeometryType, "CreateElementUV", kUV);
    return create_uv(self, a0, a1, a2);
}

void* call_000_GetElement(void* self, int32_t a0) {
    tbm::Call call(kGeometryType, "call_000_GetElement", self, static_cast<int64_t>(a0));
    if (!tbs::entered(call, kGeometryType, "call_000_GetElement", self)) return nullptr;
    if (scripted("GetElement")) return tbs::result_object(kGeometryType, "GetElement", kElementPrefix);
    return first_element(self, [&](void* element) { return type_of(element) == a0; });
}

void* call_000_GetVertexElementOfUV(void* self, int32_t a0) {
    tbm::Call call(kGeometryType, "call_000_GetVertexElementOfUV", self, static_cast<int64_t>(a0));
    if (!tbs::entered(call, kGeometryType, "call_000_GetVertexElementOfUV", self)) return nullptr;
    if (scripted("GetVertexElementOfUV"))
        return tbs::result_object(kGeometryType, "GetVertexElementOfUV", kUV);
    return first_element(self, [&](void* element) {
        const char* name = tb_handle_type_name(element);
        return name && std::strcmp(name, kUV) == 0 && tbs::get_int(element, "TextureMapping") == a0;
    });
}

void call_000_AddElement(void* self, void* a0) {
    tbm::Call call(kGeometryType, "call_000_AddElement", self, a0);
    if (call.threw() || !tbm::require_live(self)) return;
    if (a0 && tbm::require_live(a0)) add(self, a0);
}

int32_t get_VertexElementType(void* self) {
    tbm::Call call(kElementType, "get_VertexElementType", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    return static_cast<int32_t>(type_of(self));
}

void* ctor_001_VertexElementUV(int32_t a0) {
    tbm::Call call(kUVType, "ctor_001_VertexElementUV", static_cast<int64_t>(a0));
    if (call.threw() && !tbs::despite_throw(kUVType, "ctor_001_VertexElementUV")) return nullptr;
    void* self = tb_object_new(kUV, 0);
    tbs::put(self, "TextureMapping", static_cast<int64_t>(a0));
    return self;
}

// The data and indices of an element, each the collection of its row.
struct Store {
    const char* name;
    const char* m8;
};
const Store kIndices = {"Indices", "A4A29720"};

Own collection(void* element, const Store& store) {
    return tbg::own(tbs::kept_collection(element, store.name, store.m8, tbs::kIList));
}

// Keeps the elements of an array argument; false (nothing kept) when it
// cannot be read.
bool keep(void* self, const Store& store, const void* array) {
    std::vector<tbg::Val> items;
    bool is_null = false;
    if (!tbg::read_variant(store.m8, array, &items, &is_null)) return false;
    if (!tbm::require_room(static_cast<int64_t>(items.size()))) return false;
    const Own list = collection(self, store);
    if (list) tbg::store_all(list.get(), is_null ? std::vector<tbg::Val>() : items);
    return true;
}

void empty(void* self, const Store& store) {
    const Own list = collection(self, store);
    if (list) tbg::store_all(list.get(), {});
}

void copy(void* from, void* to, const Store& store) {
    const Own source = collection(from, store);
    const Own target = collection(to, store);
    if (!source || !target) return;
    std::vector<tbg::Val> items;
    for (int64_t i = 0; i < tbg::count_of(source.get()); ++i) items.push_back(tbg::load(source.get(), i));
    tbg::store_all(target.get(), items);
}

void call_000_SetIndices(void* self, const void* a0) {
    tbm::Call call(kElementType, "call_000_SetIndices", self, tbs::ArrArg{kIndices.m8, a0});
    if (call.threw() || !tbm::require_live(self)) return;
    keep(self, kIndices, a0);
}

void clear_indices(void* self) {
    tbm::Call call(kElementType, "call_000_Clear", self);
    if (call.threw() || !tbm::require_live(self)) return;
    empty(self, kIndices);
}

// The members of an element class keeping data of the row `M8`.
template <const char* Type, const char* M8>
struct Data {
    static constexpr Store store() { return Store{"Data", M8}; }

    static void SetData(void* self, const void* a0) {
        tbm::Call call(Type, "call_000_SetData", self, tbs::ArrArg{M8, a0});
        if (call.threw() || !tbm::require_live(self)) return;
        keep(self, store(), a0);
    }

    static void Clear(void* self) {
        tbm::Call call(Type, "call_000_Clear", self);
        if (call.threw() || !tbm::require_live(self)) return;
        empty(self, store());
        empty(self, kIndices);
    }

    static void CopyTo(void* self, void* a0) {
        tbm::Call call(Type, "call_000_CopyTo", self, a0);
        if (call.threw() || !tbm::require_live(self) || !a0 || !tbm::require_live(a0)) return;
        copy(self, a0, store());
        copy(self, a0, kIndices);
    }
};

const char kDoubles[] = "1BA766B5";
const char kInts[] = "A4A29720";
const char kVectors[] = "29B75A02";

using Doubles = Data<kDoublesType, kDoubles>;
using Ints = Data<kIntsType, kInts>;
using Vectors = Data<kVector4Type, kVectors>;

TB_BINDING_OVERRIDE(kGeometryType, {
    {"call_000_CreateElement", tbm::entry<&call_000_CreateElement>()},
    {"call_001_CreateElement", tbm::entry<&call_001_CreateElement>()},
    {"call_000_CreateElementUV", tbm::entry<&call_000_CreateElementUV>()},
    {"call_001_CreateElementUV", tbm::entry<&call_001_CreateElementUV>()},
    {"call_000_GetElement", tbm::entry<&call_000_GetElement>()},
    {"call_000_GetVertexElementOfUV", tbm::entry<&call_000_GetVertexElementOfUV>()},
    {"call_000_AddElement", tbm::entry<&call_000_AddElement>()},
});
TB_BINDING_OVERRIDE(kElementType, {
    {"call_000_SetIndices", tbm::entry<&call_000_SetIndices>()},
    {"call_000_Clear", tbm::entry<&clear_indices>()},
    {"get_VertexElementType", tbm::entry<&get_VertexElementType>()},
});
TB_BINDING_OVERRIDE(kUVType, {{"ctor_001_VertexElementUV", tbm::entry<&ctor_001_VertexElementUV>()}});
TB_BINDING_OVERRIDE(kDoublesType, {
    {"call_000_SetData", tbm::entry<&Doubles::SetData>()},
    {"call_000_Clear", tbm::entry<&Doubles::Clear>()},
    {"call_000_CopyTo", tbm::entry<&Doubles::CopyTo>()},
});
TB_BINDING_OVERRIDE(kIntsType, {
    {"call_000_SetData", tbm::entry<&Ints::SetData>()},
    {"call_000_Clear", tbm::entry<&Ints::Clear>()},
    {"call_000_CopyTo", tbm::entry<&Ints::CopyTo>()},
});
TB_BINDING_OVERRIDE(kVector4Type, {
    {"call_000_SetData", tbm::entry<&Vectors::SetData>()},
    {"call_000_Clear", tbm::entry<&Vectors::Clear>()},
    {"call_000_CopyTo", tbm::entry<&Vectors::CopyTo>()},
});

}  // namespace
