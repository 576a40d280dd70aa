// Part of the drawing interop assembly.
// PrinterUnitConvert of the drawing module's printing namespace: a value in
// one printer unit converted to another, through each unit's count per inch
// (display 100, thousandths of an inch 1000, hundredths of a millimetre
// 2540, tenths of a millimetre 254); an integer result is the converted
// value rounded to the nearest (halves to even), and a point, size,
// rectangle or margins converts field by field. A unit outside these raises
// InvalidEnumArgumentException, as the library's does.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "core.hpp"
#include "drawing_records.hpp"
#include "stubs.hpp"

namespace {

const char kType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Printing.WrpCs_PrinterU_A0C2CDC5";
const char kUnit[] = "System.Drawing.Printing.PrinterUnit";
const char kMargins[] = "System.Drawing.Printing.Margins";

// Counts per inch of a unit; 0 after raising for a unit without one.
double per_inch(int32_t unit, const char* argument) {
    const struct {
        const char* member;
        int64_t fallback;
        double per_inch;
    } kUnits[] = {{"Display", 0, 100},
                  {"ThousandthsOfAnInch", 1, 1000},
                  {"HundredthsOfAMillimeter", 2, 2540},
                  {"TenthsOfAMillimeter", 3, 254}};
    for (const auto& u : kUnits)
        if (tbs::enum_value(kUnit, u.member, u.fallback) == unit) return u.per_inch;
    tbm::raise("System.ComponentModel.InvalidEnumArgumentException",
               ("The value of argument '" + std::string(argument) + "' (" + std::to_string(unit) +
                ") is invalid for Enum type 'PrinterUnit'.")
                   .c_str());
    return 0;
}

// False after raising for a unit without a count per inch.
bool factors(int32_t from, int32_t to, double* scale) {
    const double f = per_inch(from, "fromUnit");
    const double t = f != 0 ? per_inch(to, "toUnit") : 0;
    *scale = f != 0 ? t / f : 0;
    return f != 0 && t != 0;
}

int32_t rounded(int32_t value, double scale) {
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(value) * scale));
}

double call_000_Convert(double a0, int32_t a1, int32_t a2) {
    tbm::Call call(kType, "call_000_Convert", a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2));
    double scale = 0;
    if (call.threw() || !factors(a1, a2, &scale)) return 0;
    return a0 * scale;
}

int32_t call_001_Convert(int32_t a0, int32_t a1, int32_t a2) {
    tbm::Call call(kType, "call_001_Convert", static_cast<int64_t>(a0), static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2));
    double scale = 0;
    if (call.threw() || !factors(a1, a2, &scale)) return 0;
    return rounded(a0, scale);
}

// Convert of a record whose fields are all int32 (a Point, Size or
// Rectangle): each field converted and rounded.
template <typename Record>
void convert_fields(const char* method, const char* record_type, const void* a0, int32_t a1,
                    int32_t a2, void* out) {
    static_assert(sizeof(Record) % sizeof(int32_t) == 0, "a record of int32 fields");
    tbm::Call call(kType, method, tbs::RecArg{record_type, a0}, static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2), tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(Record));
    double scale = 0;
    if (call.threw() || !factors(a1, a2, &scale)) return;
    int32_t fields[sizeof(Record) / sizeof(int32_t)];
    std::memcpy(fields, a0, sizeof fields);
    for (int32_t& field : fields) field = rounded(field, scale);
    std::memcpy(out, fields, sizeof fields);
}

void call_002_Convert(const void* a0, int32_t a1, int32_t a2, void* out) {
    convert_fields<tbrec::Point>("call_002_Convert", "ShlPointObject", a0, a1, a2, out);
}

void call_003_Convert(const void* a0, int32_t a1, int32_t a2, void* out) {
    convert_fields<tbrec::Size>("call_003_Convert", "ShlSizeObject", a0, a1, a2, out);
}

void call_004_Convert(const void* a0, int32_t a1, int32_t a2, void* out) {
    convert_fields<tbrec::Rect>("call_004_Convert", "ShlRectangleObject", a0, a1, a2, out);
}

void* call_005_Convert(void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kType, "call_005_Convert", a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2));
    if (call.threw() && !tbs::despite_throw(kType, "call_005_Convert")) return nullptr;
    if (tb_scripted_result(kType, "Convert") != nullptr)
        return tbs::result_object(kType, "Convert", kMargins);
    double scale = 0;
    if (!tbm::require_live(a0) || !factors(a1, a2, &scale)) return nullptr;
    void* result = tb_object_new(kMargins, 0);
    for (const char* side : {"Left", "Right", "Top", "Bottom"})
        tbs::put(result, side, static_cast<int64_t>(rounded(static_cast<int32_t>(tbs::get_int(a0, side)), scale)));
    return result;
}

TB_BINDING_OVERRIDE(kType, {
    {"call_000_Convert", tbm::entry<&call_000_Convert>()},
    {"call_001_Convert", tbm::entry<&call_001_Convert>()},
    {"call_002_Convert", tbm::entry<&call_002_Convert>()},
    {"call_003_Convert", tbm::entry<&call_003_Convert>()},
    {"call_004_Convert", tbm::entry<&call_004_Convert>()},
    {"call_005_Convert", tbm::entry<&call_005_Convert>()},
});

}  // namespace
