// Members of the 3D interop assembly that take or give managed arrays,
// where they do more than the generated stubs:
// - Matrix4(double[]) takes the 16 elements of its array, read however the
//   array is passed (a managed array, or a Python list or sequence through
//   the product's item readers); any other count raises ArgumentException;
// - Matrix4.ToArray gives a new double array of the 16 elements, row by row.
#include <cstring>
#include <vector>

#include "core.hpp"
#include "generic_arrays.hpp"
#include "generic_control.h"
#include "kubrix_maths.hpp"
#include "stubs.hpp"

namespace {

const char kMatrixType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_Matrix4_FB77D528";
const char kDoubles[] = "1BA766B5";

void* ctor_003_Matrix4(const void* a0) {
    tbm::Call call(kMatrixType, "ctor_003_Matrix4", tbs::ArrArg{kDoubles, a0});
    if (call.threw() && !tbs::despite_throw(kMatrixType, "ctor_003_Matrix4")) return nullptr;
    std::vector<std::string> records;
    if (!tbs::read_array(kDoubles, a0, &records)) return nullptr;
    if (records.size() != 16) {
        tbm::raise("System.ArgumentException", "The array must hold 16 elements.");
        return nullptr;
    }
    tbk::M4 m;
    for (int i = 0; i < 16; ++i)
        if (records[i].size() == sizeof m.m[i]) std::memcpy(&m.m[i], records[i].data(), sizeof m.m[i]);
    return tbk::new_m4(tbk::kMatrix4, m);
}

void* call_000_ToArray(void* self) {
    tbm::Call call(kMatrixType, "call_000_ToArray", self);
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    if (tb_scripted_result(kMatrixType, "ToArray") != nullptr)
        return tbs::result_array(kMatrixType, "ToArray", kDoubles);
    void* array = tbg_array_new(kDoubles, 16);
    const tbk::M4 m = tbk::m4(self);
    for (int i = 0; i < 16; ++i) tbg_array_set_bytes(array, i, &m.m[i], sizeof m.m[i]);
    return array;
}

TB_BINDING_OVERRIDE(kMatrixType, {
    {"ctor_003_Matrix4", tbm::entry<&ctor_003_Matrix4>()},
    {"call_000_ToArray", tbm::entry<&call_000_ToArray>()},
});

}  // namespace
