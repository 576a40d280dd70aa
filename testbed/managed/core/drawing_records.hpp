// Part of the managed core, linked into every interop assembly.
// The drawing value types' records as the native side lays them out (fixed:
// the managed side reads them from the product's copies).
#ifndef KORVEX_TESTBED_MANAGED_DRAWING_RECORDS_HPP
#define KORVEX_TESTBED_MANAGED_DRAWING_RECORDS_HPP

#include <cstdint>
#include <cstring>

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
// The state word of the empty colour.
constexpr int32_t kColorStateEmpty = 1;

// A colour as a 32-bit ARGB word (0 for the empty colour).
inline uint32_t argb_of(const Color& c) {
    if (c.state == kColorStateEmpty) return 0;
    return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) |
           (static_cast<uint32_t>(c.g) << 8) | c.b;
}
// The colour of a Color record, as an ARGB word (0 for a null record).
inline uint32_t argb_of_record(const void* record) {
    Color c{};
    if (record) std::memcpy(&c, record, sizeof c);
    return argb_of(c);
}

}  // namespace tbrec

#endif
