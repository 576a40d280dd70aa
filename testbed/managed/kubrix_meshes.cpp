// Members of the 3D triangle mesh where they do more than the generated
// stubs:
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
#include <string>

#include "core.hpp"
#include "generic_control.h"
#include "streams.hpp"
#include "stubs.hpp"

namespace {

const char kTriMeshType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_TriMesh_F39C68D4";
const char kUInt16s[] = "57AC8DC4";
const char kInt32s[] = "A4A29720";

bool entered(const tbm::Call& call, const char* entry, void* self) {
    return !(call.threw() && !tbs::despite_throw(kTriMeshType, entry)) && tbm::require_live(self);
}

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
    if (!entered(call, "call_000_VerticesToArray", self)) return nullptr;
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
    if (!entered(call, Entry, self)) return;
    if (!tbs::byref_array(M8, in, out, &handles[0], nullptr) || *out != nullptr) return;
    *out = new_indices<T>(M8);
    handles[0] = *out;
}

const char kIndices16[] = "call_000_IndicesToArray";
const char kIndices32[] = "call_001_IndicesToArray";

TB_BINDING_OVERRIDE(kTriMeshType, {
    {kWriteVertices, tbm::entry(&write_to<kWriteVertices, kWriteVerticesKey>)},
    {kWrite16, tbm::entry(&write_to<kWrite16, kWrite16Key>)},
    {kWrite32, tbm::entry(&write_to<kWrite32, kWrite32Key>)},
    {"call_000_VerticesToArray", tbm::entry(&call_000_VerticesToArray)},
    {kIndices16, tbm::entry(&indices_to_array<kIndices16, kUInt16s, uint16_t>)},
    {kIndices32, tbm::entry(&indices_to_array<kIndices32, kInt32s, int32_t>)},
});

}  // namespace
