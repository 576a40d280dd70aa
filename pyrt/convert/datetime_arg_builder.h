// Calendar arithmetic of managed DateTime words: calendar fields and a kind,
// to and from signed 64-bit ticks of 100 ns since 0001-01-01 00:00:00
// (proleptic Gregorian), the kind in bits 62 and 63 (0 unspecified, 1 UTC,
// 2 local; 3 is read as local).
#pragma once

#include <cstdint>

class DateTimeArgBuilder {
public:
    static constexpr int64_t kTicksPerMicrosecond = 10;
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerMinute = 600000000;
    static constexpr int64_t kTicksPerHour = 36000000000;
    static constexpr int64_t kTicksPerDay = 864000000000;
    // The last tick of 9999-12-31.
    static constexpr int64_t kMaxTicks = 3155378975999999999;

    // Days before each month, then the year's length.
    static const int32_t m_days_to_month365[13];
    static const int32_t m_days_to_month366[13];

    int32_t kind = 0;
    int32_t year = 1;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t microsecond = 0;

    DateTimeArgBuilder() = default;
    explicit DateTimeArgBuilder(int64_t word) { from_ticks(word); }

    bool is_leap_year() const;

    // The fields as ticks without the kind. False when the date is not a
    // calendar date of years 1 to 9999, a time field is outside its range or
    // the ticks pass the last tick of 9999; the ticks are written to out
    // also when they are only too large.
    bool to_ticks_non_kind(int64_t* out) const;
    // to_ticks_non_kind, with the kind added on success.
    bool to_ticks(int64_t* out) const;
    // The fields' ticks minus offset (the UTC time of a clock time at that
    // offset), with the kind added. False when the fields are invalid or the
    // result leaves 0 to kMaxTicks.
    bool to_utc_ticks(int64_t offset, int64_t* out) const;
    // The fields' ticks minus offset wrapped into one day (0 to
    // kTicksPerDay - 1), with the kind added; the date fields are not read.
    void to_time_ticks(int64_t offset, int64_t* out) const;
    // ORs the kind into bits 62 and 63 of out.
    void add_shift(int64_t* out) const;
    // Reads every field from a DateTime word; ticks below a microsecond are
    // dropped.
    void from_ticks(int64_t word);

private:
    const int32_t* days_to_month() const;
    int64_t time_of_day_ticks() const;
};
