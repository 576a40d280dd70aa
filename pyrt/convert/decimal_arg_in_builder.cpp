/*
 * Turns the 96-bit mantissa into decimal digits by repeated long division by 10, then unpacks
 * scale and sign from the flags word.
 */
#include "convert/decimal_arg_in_builder.h"

#include <algorithm>

#include "convert/decimal_arg_out_builder.h"

DecimalArgInBuilder::DecimalArgInBuilder(const uint32_t* record_)
    : record(record_), digits(), length(0), exponent_(0), sign_(0) {
    assign();
}

void DecimalArgInBuilder::assign() {
    // The mantissa is divided on a copy: the caller's record stays as it is.
    uint32_t mantissa[3] = {record[kDecimalLo], record[kDecimalMid], record[kDecimalHi]};
    length = 0;
    do {
        uint64_t remainder = 0;
        for (int i = kDecimalHi; i >= kDecimalLo; --i) {
            // The remainder carried down is at most 9, so the quotient always fits 32 bits.
            const uint64_t current = (remainder << 32) | mantissa[i];
            mantissa[i] = static_cast<uint32_t>(current / 10);
            remainder = current % 10;
        }
        digits[length++] = static_cast<uint8_t>(remainder);
    } while ((mantissa[0] | mantissa[1] | mantissa[2]) != 0);
    // Division yields the lowest digit first: 120 arrives as 0, 2, 1.
    std::reverse(digits, digits + length);
    const uint32_t flags = record[kDecimalFlags];
    exponent_ = static_cast<int32_t>((flags >> 16) & 0xFF);
    sign_ = static_cast<int32_t>(flags >> 31);
}
