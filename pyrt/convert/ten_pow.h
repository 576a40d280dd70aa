// Small powers of ten for the decimal and tick arithmetic.
#pragma once

#include <cstdint>

struct TenPow {
    // 10^n by binary exponentiation (1 for n = 0); n up to 9 fits 32 bits.
    static constexpr uint32_t pow(uint32_t n) {
        uint32_t result = 1;
        uint32_t base = 10;
        while (n != 0) {
            if ((n & 1) != 0) {
                result *= base;
            }
            n >>= 1;
            if (n != 0) {
                base *= base;
            }
        }
        return result;
    }
};

static_assert(TenPow::pow(0) == 1, "10^0");
static_assert(TenPow::pow(9) == 1000000000u, "10^9");
