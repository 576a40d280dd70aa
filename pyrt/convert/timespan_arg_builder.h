// Managed TimeSpan ticks (signed 64-bit, 100 ns units) to and from Python's
// timedelta fields.
#pragma once

#include <cstdint>

class TimeSpanArgBuilder {
public:
    // timedelta's fields: on input seconds 0 to 86399 and microseconds 0 to
    // 999999 with the sign carried by days; after normalize() or from ticks
    // all three share the sign of the total.
    int32_t days = 0;
    int32_t seconds = 0;
    int32_t microseconds = 0;

    TimeSpanArgBuilder() = default;
    explicit TimeSpanArgBuilder(int64_t ticks) { from_ticks(ticks); }

    // The span as ticks; normalises a negative span first. False when it
    // does not fit in a TimeSpan (out is then not written).
    bool to_ticks(int64_t* out);
    // Moves one day into seconds and microseconds so that all three fields
    // are zero or negative; for days < 0, with |seconds| below 2^31 - 86400
    // so that the moved seconds still fit.
    void normalize();
    // Whether seconds and microseconds of one sign pass the TimeSpan range.
    static bool is_overflow(int64_t seconds, int64_t microseconds);
    // Reads the fields from ticks, truncating toward zero (ticks below a
    // microsecond are dropped).
    void from_ticks(int64_t ticks);
};
