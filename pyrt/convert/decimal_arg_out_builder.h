// Builds the exchange record of a managed Decimal: four unsigned 32-bit
// words lo, mid, hi, flags. The mantissa is hi·2^64 + mid·2^32 + lo; flags
// hold the scale (0 to 28) in bits 16 to 23 and the sign in bit 31. A record
// whose flags are exactly 1 carries the IEEE 754 bits of a double in lo and
// mid instead, which the managed side converts itself.
#pragma once

#include <cstdint>

enum DecimalWord { kDecimalLo = 0, kDecimalMid = 1, kDecimalHi = 2, kDecimalFlags = 3 };

// Flags of the raw-double form.
constexpr uint32_t kDecimalRawDoubleFlags = 1;

// Accumulates decimal digits, most significant first and up to nine at a
// time, into the 96-bit mantissa of the record it is bound to. The digits
// kept are rounded once, half to even: the first dropped digit decides, and
// a dropped 5 rounds up when any digit after it is not zero.
class DecimalArgOutBuilder {
public:
    // (2^96 - 1) / 100, remainder 35: a mantissa above it cannot take two
    // more digits.
    static constexpr uint32_t est_max_value[3] = {687194767u, 4123168604u, 42949672u};
    static constexpr uint32_t est_max_remainder = 35;

    // Binds `record` and sets its four words to 0.
    explicit DecimalArgOutBuilder(uint32_t* record);

    // Starts a digit sequence of `sign` (0 or 1). `exponent` is the power of
    // ten of the last digit that will be kept (-28 or more); `round_at` the
    // digit count whose digit is dropped with rounding, -1 for none;
    // `tail_nonzero` whether a digit after that one, never passed in, is not 0.
    void begin_accept_decimal(int32_t sign, int64_t exponent, int32_t round_at,
                              bool tail_nonzero);
    // Appends `digits` (1 to 9) decimal digits given as their value.
    void accept_decimal_mantissa(uint32_t group, int32_t digits);
    // Writes the flags; false when the value does not fit the record.
    bool end_accept_decimal();

    // A 64-bit integer of the given magnitude, scale 0. Always true.
    bool accept_long(uint64_t magnitude, bool negative);
    // The raw-double form: -1 for NaN, 1 when |x| >= 2^96 (infinities
    // included), 0 when stored.
    int accept_double(double x);

private:
    void imul_and_add(uint32_t m, uint32_t a);
    // Drops `dropped`, the digit after `group`, rounding half to even;
    // `limit` is the power of ten that the rounded group must stay below.
    void round_last(uint32_t& group, uint32_t limit, uint32_t dropped);
    bool is_overflow_estimated(uint32_t group) const;
    bool is_zero() const;
    bool move_exponent_to_mantissa();

    uint32_t* out;
    bool overflow;
    int32_t round_at;
    int64_t exponent;
    int32_t sign;
    int32_t count;
    bool tail_nonzero;
};
