// The drawing value types' records as the native side lays them out (fixed:
// the managed side reads them from the product's copies).
#ifndef KORVEX_TESTBED_MANAGED_DRAWING_RECORDS_HPP
#define KORVEX_TESTBED_MANAGED_DRAWING_RECORDS_HPP

#include <cstdint>

namespace tbrec {

struct Point {
    int32_t x, y;
};
struct PointF {
    double x, y;
};
struct Size {
    int32_t width, height;
};
struct SizeF {
    double width, height;
};
struct Rect {
    int32_t x, y, width, height;
};
struct RectF {
    double x, y, width, height;
};
// A colour: its components and its state word (value_types.cpp).
struct Color {
    uint8_t a, r, g, b;
    int32_t state;
};

// The colour as a 32-bit ARGB pixel.
inline uint32_t argb(const Color& c) {
    return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

}  // namespace tbrec

#endif
