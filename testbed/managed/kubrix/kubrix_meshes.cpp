// Part of the 3D interop assembly.
// Members of the 3D meshes where they do more than the generated stubs:
// - a mesh keeps its polygons in the collection its `polygons` answers,
//   which its enumerator visits and PolygonCount counts: Mesh.CreatePolygon
//   (every form) adds a new array of the polygon's control-point indices to
//   it; the indices of a list form are read however the array is passed, and
//   an offset and length outside it raise ArgumentOutOfRangeException, as
//   does an index that names none of the mesh's control points.
//   GetPolygonSize answers a kept polygon's size (ArgumentOutOfRangeException
//   for any other index);
// - WriteVerticesTo, Write16bIndicesTo and Write32bIndicesTo write the bytes
//   scripted for them ("WriteVerticesTo", ...; none by default) into their
//   stream (a managed stream, or a Python file object through the product's
//   raw IO callbacks); a null stream raises ArgumentNullException;
// - VerticesToArray answers a bytearray made by the product's bytes builder
//   from the bytes scripted for it ("VerticesToArray", empty by default); with
//   "VerticesToArray#null" it answers NULL without an exception, with
//   "VerticesToArray#object" a new wrapper of a copy of the mesh;
// - IndicesToArray (16-bit and 32-bit) hands back the array it was given, as
//   the generated stubs do, and otherwise a new array of the mesh's indices
//   0, 1, 2, ... (their number scripted as "IndicesToArray#count", default
//   3); the array is written through the out place and into the release slot
//   before an exception scripted to come back with it
//   ("call_00N_IndicesToArray#despite_throw").
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core.hpp"
#include "generic_arrays.hpp"
#include "generic_control.h"
#include "generic_lists.hpp"
#include "kubrix_meshes.hpp"
#include "streams.hpp"
#include "stubs.hpp"

namespace {

const char kMeshType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_Mesh_8CFAC268";
const char kTriMeshType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_TriMesh_F39C68D4";
const char kUInt16s[] = "57AC8DC4";
const char kInt32s[] = "A4A29720";
const char kVector4s[] = "29B75A02";

void out_of_range() {
    tbm::raise("System.ArgumentOutOfRangeException", "Index was out of range.");
}

const tbs::ElementStore kMeshPolygons("Korvex.Kubrix.Entities.Mesh", "Polygons", "DAF680C1");

std::shared_ptr<void> polygons(void* self) { return tbg::own(kMeshPolygons.of(self)); }

int64_t polygon_count(void* self) {
    const auto list = polygons(self);
    return list ? tbg::count_of(list.get()) : 0;
}

}  // namespace

namespace tbmesh {

void keep_polygon(void* self, const std::vector<int32_t>& indices) {
    const auto list = polygons(self);
    if (!list || !tbm::require_room(tbg::count_of(list.get()) + 1)) return;
    void* polygon = tbg_array_new(kInt32s, static_cast<int64_t>(indices.size()));
    for (std::size_t i = 0; i < indices.size(); ++i)
        tbg_array_set_bytes(polygon, static_cast<int64_t>(i), &indices[i], sizeof indices[i]);
    tbg::append(list.get(), tbg::Obj::from_arg(polygon));
    tb_handle_free(polygon);
}

void keep_point(void* self, double x, double y, double z) {
    const auto list = tbg::own(tbs::kept_collection(self, "ControlPoints", kVector4s, tbs::kIList));
    if (!list || !tbm::require_room(tbg::count_of(list.get()) + 1)) return;
    void* point = tbk::new_v4(tbk::kVector4, {x, y, z, 1});
    tbg::append(list.get(), tbg::Obj::from_arg(point));
    tb_handle_free(point);
}

std::vector<tbk::V3> points_of(void* geometry) {
    std::vector<tbk::V3> points;
    if (tb_prop_kind(geometry, "ControlPoints") != TB_VAL_OBJECT) return points;
    const auto list = tbg::own(tbs::kept_collection(geometry, "ControlPoints", kVector4s, tbs::kIList));
    for (int64_t i = 0; list && i < tbg::count_of(list.get()); ++i) {
        const tbg::Val point = tbg::load(list.get(), i);
        if (!point.null && point.obj) points.push_back(tbk::v3(point.obj.get()));
    }
    return points;
}

std::vector<tbk::V3> entity_points(void* entity) {
    const auto shape = tbg::own(shape_mesh(entity));
    return points_of(shape ? shape.get() : entity);
}

std::vector<std::vector<int32_t>> entity_polygons(void* entity) {
    const auto shape = tbg::own(shape_mesh(entity));
    void* mesh = shape ? shape.get() : entity;
    std::vector<std::vector<int32_t>> faces;
    if (tb_prop_kind(mesh, "Polygons") != TB_VAL_OBJECT) return faces;
    const auto list = polygons(mesh);
    for (int64_t i = 0; list && i < tbg::count_of(list.get()); ++i) {
        const tbg::Val polygon = tbg::load(list.get(), i);
        if (polygon.null || !polygon.obj) continue;
        std::vector<int32_t> face;
        for (int64_t j = 0; j < tbg::count_of(polygon.obj.get()); ++j) {
            const tbg::Val index = tbg::load(polygon.obj.get(), j);
            int32_t value = 0;
            if (index.bytes.size() == sizeof value) std::memcpy(&value, index.bytes.data(), sizeof value);
            face.push_back(value);
        }
        faces.push_back(face);
    }
    return faces;
}

}  // namespace tbmesh

namespace {

using tbmesh::keep_polygon;

// The indices of a list form: all of them (`whole`), else `length` of them
// from `offset` on; false when the array cannot be read or the range lies
// outside it.
bool read_indices(const void* array, bool whole, int32_t offset, int32_t length,
                  std::vector<int32_t>* out) {
    std::vector<std::string> records;
    if (!tbs::read_array(kInt32s, array, &records)) return false;
    const int64_t size = static_cast<int64_t>(records.size());
    const int64_t begin = whole ? 0 : offset;
    const int64_t end = whole ? size : begin + length;
    if (begin < 0 || length < 0 || end > size) {
        out_of_range();
        return false;
    }
    for (int64_t i = begin; i < end; ++i) {
        int32_t value = 0;
        if (records[i].size() == sizeof value) std::memcpy(&value, records[i].data(), sizeof value);
        out->push_back(value);
    }
    return true;
}

// Whether every index names one of the mesh's control points; false after
// raising ArgumentOutOfRangeException (naming `parameter`) for one that
// does not, as the library refuses a polygon it could not draw.
bool indices_in_range(void* self, const std::vector<int32_t>& indices, const char* parameter) {
    int64_t points = 0;
    if (tb_prop_kind(self, "ControlPoints") == TB_VAL_OBJECT) {
        const auto list = tbg::own(tb_prop_object(self, "ControlPoints"));
        points = list ? tbg::count_of(list.get()) : 0;
    }
    for (int32_t index : indices) {
        if (index >= 0 && index < points) continue;
        tbm::raise("System.ArgumentOutOfRangeException",
                   std::string("Index was out of range. Must be non-negative and less than the size "
                               "of the collection. (Parameter '") +
                       parameter + "')");
        return false;
    }
    return true;
}

// The int forms name the first index out of range.
void keep_indices(void* self, const std::vector<int32_t>& indices) {
    static const char* const kNames[] = {"v1", "v2", "v3", "v4"};
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (!indices_in_range(self, {indices[i]}, kNames[i])) return;
    keep_polygon(self, indices);
}

void call_000_CreatePolygon(void* self, const void* indices, int32_t offset, int32_t length) {
    tbm::Call call(kMeshType, "call_000_CreatePolygon", self, tbs::ArrArg{kInt32s, indices},
                   static_cast<int64_t>(offset), static_cast<int64_t>(length));
    if (call.threw() || !tbm::require_live(self)) return;
    std::vector<int32_t> kept;
    if (read_indices(indices, false, offset, length, &kept) && indices_in_range(self, kept, "indices"))
        keep_polygon(self, kept);
}

void call_001_CreatePolygon(void* self, const void* indices) {
    tbm::Call call(kMeshType, "call_001_CreatePolygon", self, tbs::ArrArg{kInt32s, indices});
    if (call.threw() || !tbm::require_live(self)) return;
    std::vector<int32_t> kept;
    if (read_indices(indices, true, 0, 0, &kept) && indices_in_range(self, kept, "indices"))
        keep_polygon(self, kept);
}

void call_002_CreatePolygon(void* self, int32_t v1, int32_t v2, int32_t v3, int32_t v4) {
    tbm::Call call(kMeshType, "call_002_CreatePolygon", self, static_cast<int64_t>(v1),
                   static_cast<int64_t>(v2), static_cast<int64_t>(v3), static_cast<int64_t>(v4));
    if (call.threw() || !tbm::require_live(self)) return;
    keep_indices(self, {v1, v2, v3, v4});
}

void call_003_CreatePolygon(void* self, int32_t v1, int32_t v2, int32_t v3) {
    tbm::Call call(kMeshType, "call_003_CreatePolygon", self, static_cast<int64_t>(v1),
                   static_cast<int64_t>(v2), static_cast<int64_t>(v3));
    if (call.threw() || !tbm::require_live(self)) return;
    keep_indices(self, {v1, v2, v3});
}

int32_t call_000_GetPolygonSize(void* self, int32_t index) {
    tbm::Call call(kMeshType, "call_000_GetPolygonSize", self, static_cast<int64_t>(index));
    if (call.threw() || !tbm::require_live(self)) return 0;
    if (index < 0 || index >= polygon_count(self)) {
        out_of_range();
        return 0;
    }
    const tbg::Val polygon = tbg::load(polygons(self).get(), index);
    return static_cast<int32_t>(polygon.obj ? tbg::count_of(polygon.obj.get()) : 0);
}

int32_t get_PolygonCount(void* self) {
    tbm::Call call(kMeshType, "get_PolygonCount", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    return static_cast<int32_t>(polygon_count(self));
}

TB_BINDING_OVERRIDE(kMeshType, {
    {"call_000_CreatePolygon", tbm::entry<&call_000_CreatePolygon>()},
    {"call_001_CreatePolygon", tbm::entry<&call_001_CreatePolygon>()},
    {"call_002_CreatePolygon", tbm::entry<&call_002_CreatePolygon>()},
    {"call_003_CreatePolygon", tbm::entry<&call_003_CreatePolygon>()},
    {"call_000_GetPolygonSize", tbm::entry<&call_000_GetPolygonSize>()},
    {"get_PolygonCount", tbm::entry<&get_PolygonCount>()},
});

template <const char* Entry, const char* Key>
void write_to(void* self, const void* stream) {
    tbm::Call call(kTriMeshType, Entry, self, tbs::VarArg{stream});
    if (call.threw() || !tbm::require_live(self)) return;
    const char* scripted = tb_scripted_result(kTriMeshType, Key);
    tbio::write(stream, scripted ? scripted : "");
}

const char kWriteVertices[] = "call_000_WriteVerticesTo";
const char kWriteVerticesKey[] = "WriteVerticesTo";
const char kWrite16[] = "call_000_Write16bIndicesTo";
const char kWrite16Key[] = "Write16bIndicesTo";
const char kWrite32[] = "call_000_Write32bIndicesTo";
const char kWrite32Key[] = "Write32bIndicesTo";

void* call_000_VerticesToArray(void* self) {
    tbm::Call call(kTriMeshType, "call_000_VerticesToArray", self);
    if (!tbs::entered(call, kTriMeshType, "call_000_VerticesToArray", self)) return nullptr;
    if (tbs::result_int(kTriMeshType, "VerticesToArray#null", 0) != 0) return nullptr;
    if (tbs::result_int(kTriMeshType, "VerticesToArray#object", 0) != 0)
        return tbs::result_python(self, "Clone");
    const char* scripted = tb_scripted_result(kTriMeshType, "VerticesToArray");
    const std::string bytes = scripted ? scripted : "";
    auto builder = reinterpret_cast<tbm::BytesBuilder>(tbm::callbacks().py_bytes_builder);
    return builder(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

template <typename T>
void* new_indices(const char* m8) {
    const int64_t count = tbs::result_int(kTriMeshType, "IndicesToArray#count", 3);
    void* array = tbg_array_new(m8, count);
    for (int64_t i = 0; i < count; ++i) {
        const T value = static_cast<T>(i);
        tbg_array_set_bytes(array, i, &value, sizeof value);
    }
    return array;
}

template <const char* Entry, const char* M8, typename T>
void indices_to_array(void* self, const void* in, void** out, void** handles) {
    tbm::Call call(kTriMeshType, Entry, self, tbs::ArrArg{M8, in});
    tbs::expect_zeroed(out, sizeof *out);
    if (!tbs::entered(call, kTriMeshType, Entry, self)) return;
    if (!tbs::byref_array(M8, in, out, &handles[0], nullptr) || *out != nullptr) return;
    *out = new_indices<T>(M8);
    handles[0] = *out;
}

const char kIndices16[] = "call_000_IndicesToArray";
const char kIndices32[] = "call_001_IndicesToArray";

TB_BINDING_OVERRIDE(kTriMeshType, {
    {kWriteVertices, tbm::entry<&write_to<kWriteVertices, kWriteVerticesKey>>()},
    {kWrite16, tbm::entry<&write_to<kWrite16, kWrite16Key>>()},
    {kWrite32, tbm::entry<&write_to<kWrite32, kWrite32Key>>()},
    {"call_000_VerticesToArray", tbm::entry<&call_000_VerticesToArray>()},
    {kIndices16, tbm::entry<&indices_to_array<kIndices16, kUInt16s, uint16_t>>()},
    {kIndices32, tbm::entry<&indices_to_array<kIndices32, kInt32s, int32_t>>()},
});

}  // namespace
