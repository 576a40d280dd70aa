/*
 * Converts between calendar fields and tick words with integer arithmetic alone. Toward ticks, the
 * fields are range-checked, a cumulative month table chosen by leap year gives the day number, the
 * time of day is added and the kind goes on last; the UTC form subtracts an offset in between. The
 * way back peels cycles of 400, 100, 4 and 1 years off the day number.
 */
#include "convert/datetime_arg_builder.h"

const int32_t DateTimeArgBuilder::m_days_to_month365[13] = {0,   31,  59,  90,  120, 151, 181,
                                                            212, 243, 273, 304, 334, 365};
const int32_t DateTimeArgBuilder::m_days_to_month366[13] = {0,   31,  60,  91,  121, 152, 182,
                                                            213, 244, 274, 305, 335, 366};

namespace {

constexpr int64_t kKindMask = int64_t{3} << 62;
constexpr int64_t kTicksMask = ~kKindMask;

// Floor modulo: the result lies in 0 to divisor - 1 for a positive divisor.
int64_t floor_mod(int64_t value, int64_t divisor) {
    // C++ division truncates toward zero, so -1 % 24 is -1; adding the divisor gives 23.
    const int64_t rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

}  // namespace

bool DateTimeArgBuilder::is_leap_year() const {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

const int32_t* DateTimeArgBuilder::days_to_month() const {
    return is_leap_year() ? m_days_to_month366 : m_days_to_month365;
}

// The time fields as ticks, or -1 when one is outside its range (hours 0 to
// 23 and so on); checked so that no product can overflow.
int64_t DateTimeArgBuilder::time_of_day_ticks() const {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        microsecond < 0 || microsecond > 999999) {
        return -1;
    }
    return kTicksPerHour * hour + kTicksPerMinute * minute + kTicksPerSecond * second +
           kTicksPerMicrosecond * microsecond;
}

bool DateTimeArgBuilder::to_ticks_non_kind(int64_t* out) const {
    if (year < 1 || year > 9999 || month < 1 || month > 12) {
        return false;
    }
    const int32_t* table = days_to_month();
    // Neighbouring table entries differ by the month's length: 60 - 31 = 29 for February of a leap
    // year.
    if (day < 1 || day > table[month] - table[month - 1]) {
        return false;
    }
    const int64_t time = time_of_day_ticks();
    if (time < 0) {
        return false;
    }
    const int64_t y = year - 1;
    // For 2000-03-01, y is 1999: 729635 + 499 - 19 + 4 + 60 + 0 = 730179 days.
    const int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + table[month - 1] + day - 1;
    const int64_t ticks = kTicksPerDay * days + time;
    *out = ticks;
    return ticks <= kMaxTicks;
}

bool DateTimeArgBuilder::to_ticks(int64_t* out) const {
    if (!to_ticks_non_kind(out)) {
        return false;
    }
    add_shift(out);
    return true;
}

bool DateTimeArgBuilder::to_utc_ticks(int64_t offset, int64_t* out) const {
    int64_t ticks = 0;
    if (!to_ticks_non_kind(&ticks)) {
        return false;
    }
    // Any offset a caller passes: the difference is checked, never wrapped.
    int64_t utc = 0;
    // kMaxTicks is below 2^62, so a result that passes leaves the two top bits clear for the kind.
    if (__builtin_sub_overflow(ticks, offset, &utc) || utc < 0 || utc > kMaxTicks) {
        return false;
    }
    *out = utc;
    add_shift(out);
    return true;
}

void DateTimeArgBuilder::to_time_ticks(int64_t offset, int64_t* out) const {
    // Time fields out of range count as midnight, as no failure can be returned. 01:00 at an
    // offset of two hours wraps to 23:00.
    const int64_t time = time_of_day_ticks();
    // Reduced first, so that no offset can make the difference overflow.
    *out = floor_mod((time < 0 ? 0 : time) - floor_mod(offset, kTicksPerDay), kTicksPerDay);
    add_shift(out);
}

void DateTimeArgBuilder::add_shift(int64_t* out) const {
    *out = static_cast<int64_t>(static_cast<uint64_t>(*out) |
                                (static_cast<uint64_t>(kind & 3) << 62));
}

void DateTimeArgBuilder::from_ticks(int64_t word) {
    // The shift is unsigned because kind 2 sets the sign bit and a signed shift would yield -2.
    kind = static_cast<int32_t>(static_cast<uint64_t>(word) >> 62);
    const int64_t t = word & kTicksMask;

    int64_t n = t / kTicksPerDay;
    const int64_t y400 = n / 146097;
    n -= 146097 * y400;
    int64_t y100 = n / 36524;
    // The last day of a 400-year cycle, n = 146096, divides to 4 but still belongs to the fourth
    // century.
    if (y100 == 4) {
        y100 = 3;
    }
    n -= 36524 * y100;
    const int64_t y4 = n / 1461;
    n -= 1461 * y4;
    int64_t y1 = n / 365;
    // Likewise 31 December of a leap year, n = 1460.
    if (y1 == 4) {
        y1 = 3;
    }
    n -= 365 * y1;

    year = static_cast<int32_t>(400 * y400 + 100 * y100 + 4 * y4 + y1 + 1);
    // The fourth year of a group is leap unless it closes a century other than the fourth: 1900
    // has y4 = 24 and y100 = 2, 2000 has y100 = 3.
    const bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int32_t* table = leap ? m_days_to_month366 : m_days_to_month365;
    // No month exceeds 31 days, so this guess is never too late. In a common year n = 59 starts at
    // month 2 and steps to 3, giving 1 March.
    int32_t m = static_cast<int32_t>(n / 32 + 1);
    while (n >= table[m]) {
        ++m;
    }
    month = m;
    day = static_cast<int32_t>(n - table[m - 1] + 1);

    hour = static_cast<int32_t>((t / kTicksPerHour) % 24);
    minute = static_cast<int32_t>((t / kTicksPerMinute) % 60);
    second = static_cast<int32_t>((t / kTicksPerSecond) % 60);
    microsecond = static_cast<int32_t>((t / kTicksPerMicrosecond) % 1000000);
}
