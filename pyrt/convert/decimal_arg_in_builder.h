// Splits the exchange record of a managed Decimal (see
// decimal_arg_out_builder.h) into decimal digits, scale and sign.
#pragma once

#include <cstdint>

class DecimalArgInBuilder {
public:
    // Does the whole conversion; the record is read, never changed.
    explicit DecimalArgInBuilder(const uint32_t* record);

    // Digit values 0 to 9, most significant first.
    const uint8_t* mantissa_cbegin() const { return digits; }
    // At least 1 (a zero mantissa is the single digit 0), at most 29.
    int32_t mantissa_length() const { return length; }
    // The scale: the value is the digits divided by 10^exponent().
    int32_t exponent() const { return exponent_; }
    // 0 or 1.
    int32_t sign() const { return sign_; }

private:
    void assign();

    const uint32_t* record;
    uint8_t digits[32];
    int32_t length;
    int32_t exponent_;
    int32_t sign_;
};
