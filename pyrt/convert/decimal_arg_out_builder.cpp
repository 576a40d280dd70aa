#include "convert/decimal_arg_out_builder.h"

#include <cmath>
#include <cstring>

#include "convert/ten_pow.h"

namespace {

constexpr uint32_t kTenPow9 = 1000000000u;

// Half to even: the first dropped digit decides, a dropped 5 rounds up when
// a digit after it is not zero or the last digit kept is odd.
bool rounds_up(bool odd, uint32_t dropped, bool tail_nonzero) {
    return dropped > 5 || (dropped == 5 && (tail_nonzero || odd));
}

}  // namespace

DecimalArgOutBuilder::DecimalArgOutBuilder(uint32_t* record)
    : out(record),
      overflow(false),
      round_at(-1),
      exponent(0),
      sign(0),
      count(0),
      tail_nonzero(false) {
    out[kDecimalLo] = 0;
    out[kDecimalMid] = 0;
    out[kDecimalHi] = 0;
    out[kDecimalFlags] = 0;
}

void DecimalArgOutBuilder::begin_accept_decimal(int32_t sign_, int64_t exponent_,
                                                int32_t round_at_, bool tail_nonzero_) {
    sign = sign_;
    exponent = exponent_;
    round_at = round_at_;
    tail_nonzero = tail_nonzero_;
}

void DecimalArgOutBuilder::accept_decimal_mantissa(uint32_t group, int32_t digits) {
    uint32_t multiplier = digits == 9 ? kTenPow9 : TenPow::pow(static_cast<uint32_t>(digits));
    int32_t total = count + digits;
    bool rounding = false;
    uint32_t dropped = 0;
    if (total == round_at) {
        dropped = group % 10;
        group /= 10;
        multiplier /= 10;
        --total;
        rounding = true;
    }
    count = total;
    // The group now holds the last two of 29 digits. When they do not fit
    // once rounded, one digit fewer is kept, rounded from every digit dropped.
    if (count == 29 && exponent < 0 && multiplier >= 10) {
        const bool odd = (group & 1) != 0;
        const uint32_t rounded = group + (rounding && rounds_up(odd, dropped, tail_nonzero));
        if (is_overflow_estimated(rounded)) {
            tail_nonzero = tail_nonzero || (rounding && dropped != 0);
            dropped = group % 10;
            group /= 10;
            multiplier /= 10;
            exponent += 1;
            rounding = true;
        }
    }
    if (rounding) {
        round_last(group, multiplier, dropped);
    }
    imul_and_add(multiplier, group);
}

bool DecimalArgOutBuilder::end_accept_decimal() {
    if (overflow) {
        return false;
    }
    if (is_zero()) {
        out[kDecimalFlags] = 0;  // zero keeps neither sign nor scale
        return true;
    }
    uint32_t flags = static_cast<uint32_t>(sign) << 31;
    if (exponent > 0) {
        if (!move_exponent_to_mantissa()) {
            return false;
        }
    } else {
        flags |= static_cast<uint32_t>(-exponent) << 16;
    }
    out[kDecimalFlags] = flags;
    return true;
}

bool DecimalArgOutBuilder::accept_long(uint64_t magnitude, bool negative) {
    out[kDecimalLo] = static_cast<uint32_t>(magnitude);
    out[kDecimalMid] = static_cast<uint32_t>(magnitude >> 32);
    out[kDecimalHi] = 0;
    out[kDecimalFlags] = negative ? 0x80000000u : 0;
    return true;
}

int DecimalArgOutBuilder::accept_double(double x) {
    if (std::isnan(x)) {
        return -1;
    }
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7FF) > 1118) {  // |x| >= 2^96
        return 1;
    }
    out[kDecimalLo] = static_cast<uint32_t>(bits);
    out[kDecimalMid] = static_cast<uint32_t>(bits >> 32);
    out[kDecimalHi] = 0;
    out[kDecimalFlags] = kDecimalRawDoubleFlags;
    return 0;
}

void DecimalArgOutBuilder::imul_and_add(uint32_t m, uint32_t a) {
    uint64_t carry = a;
    for (int i = kDecimalLo; i <= kDecimalHi; ++i) {
        const uint64_t product = static_cast<uint64_t>(out[i]) * m + carry;
        out[i] = static_cast<uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        overflow = true;
    }
}

void DecimalArgOutBuilder::round_last(uint32_t& group, uint32_t limit, uint32_t dropped) {
    // With no digit left in the group the last digit kept is the mantissa's.
    const bool odd = limit > 1 ? (group & 1) != 0 : (out[kDecimalLo] & 1) != 0;
    if (!rounds_up(odd, dropped, tail_nonzero)) {
        return;
    }
    ++group;
    if (group == limit) {
        imul_and_add(1, 1);
        group = 0;
    }
}

bool DecimalArgOutBuilder::is_overflow_estimated(uint32_t group) const {
    for (int i = kDecimalHi; i >= kDecimalLo; --i) {
        if (out[i] != est_max_value[i]) {
            return out[i] > est_max_value[i];
        }
    }
    return group > est_max_remainder;
}

bool DecimalArgOutBuilder::is_zero() const {
    return (out[kDecimalLo] | out[kDecimalMid] | out[kDecimalHi]) == 0;
}

// M·10^exponent; a non-zero mantissa overflows within four steps, so a huge
// exponent never makes a long loop.
bool DecimalArgOutBuilder::move_exponent_to_mantissa() {
    for (; exponent >= 9 && !overflow; exponent -= 9) {
        imul_and_add(kTenPow9, 0);
    }
    if (exponent > 0 && !overflow) {
        imul_and_add(TenPow::pow(static_cast<uint32_t>(exponent)), 0);
    }
    exponent = 0;
    return !overflow;
}
