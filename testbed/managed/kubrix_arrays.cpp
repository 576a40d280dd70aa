// Members of the 3D interop assembly that take or give managed arrays,
// where they do more than the generated stubs:
// - Matrix4(double[]) takes the 16 elements of its array, read however the
//   array is passed (a managed array, or a Python list or sequence through
//   the product's item readers); fewer than 16 raise ArgumentException;
// - Matrix4.ToArray gives a new double array of the 16 elements, row by row;
// - FileFormat.Extensions is the string array kept for the format, else an
//   array of its one extension ("Extension"), else an empty one.
#include <cstring>
#include <string>
#include <vector>

#include "core.hpp"
#include "generic_arrays.hpp"
#include "generic_control.h"
#include "stubs.hpp"

namespace {

const char kMatrixType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_Matrix4_FB77D528";
const char kMatrix[] = "Korvex.Kubrix.Utilities.Matrix4";
const char kDoubles[] = "1BA766B5";
const char kFormatType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_FileForm_41D60507";
const char kStrings[] = "CBE911FC";

std::string element_name(int index) {
    return "m" + std::to_string(index / 4) + std::to_string(index % 4);
}

void* ctor_003_Matrix4(const void* a0) {
    tbm::Call call(kMatrixType, "ctor_003_Matrix4", tbs::ArrArg{kDoubles, a0});
    if (call.threw() && !tbs::despite_throw(kMatrixType, "ctor_003_Matrix4")) return nullptr;
    std::vector<std::string> records;
    if (!tbs::read_array(kDoubles, a0, &records)) return nullptr;
    if (records.size() < 16) {
        tbm::raise("System.ArgumentException", "The array must hold 16 elements.");
        return nullptr;
    }
    void* self = tb_object_new(kMatrix, 0);
    for (int i = 0; i < 16; ++i) {
        double value = 0;
        if (records[i].size() == sizeof value) std::memcpy(&value, records[i].data(), sizeof value);
        tbs::put(self, element_name(i).c_str(), value);
    }
    return self;
}

void* call_000_ToArray(void* self) {
    tbm::Call call(kMatrixType, "call_000_ToArray", self);
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    if (tb_scripted_result(kMatrixType, "ToArray") != nullptr)
        return tbs::result_array(kMatrixType, "ToArray", kDoubles);
    void* array = tbg_array_new(kDoubles, 16);
    for (int i = 0; i < 16; ++i) {
        const double value = tbs::get_double(self, element_name(i).c_str());
        tbg_array_set_bytes(array, i, &value, sizeof value);
    }
    return array;
}

void* get_Extensions(void* self) {
    tbm::Call call(kFormatType, "get_Extensions", self);
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    if (tb_prop_kind(self, "Extensions") == TB_VAL_OBJECT || tb_scripted_result(kFormatType, "get_Extensions"))
        return tbs::kept_array(kFormatType, "get_Extensions", self, "Extensions", kStrings);
    int32_t count = 0;
    const uint16_t* units = tb_prop_string16(self, "Extension", &count);
    void* array = tbg_array_new(kStrings, units ? 1 : 0);
    if (units) tbg_array_set_bytes(array, 0, units, count * 2);
    return array;
}

TB_BINDING_OVERRIDE(kMatrixType, {
    {"ctor_003_Matrix4", tbm::entry(&ctor_003_Matrix4)},
    {"call_000_ToArray", tbm::entry(&call_000_ToArray)},
});
TB_BINDING_OVERRIDE(kFormatType, {{"get_Extensions", tbm::entry(&get_Extensions)}});

}  // namespace
