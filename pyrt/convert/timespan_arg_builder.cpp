#include "convert/timespan_arg_builder.h"

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kTicksPerMicrosecond = 10;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 864000000000;
// The TimeSpan range, 2^63 - 1 ticks, in whole seconds and the
// microseconds beyond them.
constexpr int64_t kMaxSeconds = 922337203685;
constexpr int64_t kMaxMicroseconds = 477580;

int64_t magnitude(int64_t value) {
    return value < 0 ? -value : value;
}

}  // namespace

void TimeSpanArgBuilder::normalize() {
    days += 1;
    const int64_t c = static_cast<int64_t>(seconds) * kMicrosecondsPerSecond + microseconds -
                      kSecondsPerDay * kMicrosecondsPerSecond;
    seconds = static_cast<int32_t>(c / kMicrosecondsPerSecond);
    microseconds = static_cast<int32_t>(c % kMicrosecondsPerSecond);
}

bool TimeSpanArgBuilder::is_overflow(int64_t seconds, int64_t microseconds) {
    const int64_t s = magnitude(seconds);
    return s > kMaxSeconds || (s == kMaxSeconds && magnitude(microseconds) > kMaxMicroseconds);
}

bool TimeSpanArgBuilder::to_ticks(int64_t* out) {
    if (days < 0) {
        normalize();
    }
    // Whole seconds carried out of the microseconds keep the product below
    // from overflowing whatever the fields hold; timedelta's own fields are
    // already in range and pass unchanged.
    const int64_t s = static_cast<int64_t>(days) * kSecondsPerDay + seconds +
                      microseconds / kMicrosecondsPerSecond;
    const int64_t us = microseconds % kMicrosecondsPerSecond;
    if (is_overflow(s, us)) {
        return false;
    }
    *out = (s * kMicrosecondsPerSecond + us) * kTicksPerMicrosecond;
    return true;
}

void TimeSpanArgBuilder::from_ticks(int64_t ticks) {
    const int64_t d = ticks / kTicksPerDay;
    days = static_cast<int32_t>(d);
    seconds = static_cast<int32_t>(ticks / kTicksPerSecond - kSecondsPerDay * d);
    microseconds = static_cast<int32_t>(ticks / kTicksPerMicrosecond -
                                        kMicrosecondsPerSecond * (ticks / kTicksPerSecond));
}
