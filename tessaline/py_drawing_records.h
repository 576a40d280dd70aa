// The exchange records of the drawing library's seven value types: the
// managed structs' layouts, shared by the drawing module (its value types,
// entry points and capsules) and by every module that takes them through
// those capsules.
#pragma once

#include <cstdint>

struct ShlPointObject {
    int32_t x;
    int32_t y;
};

struct ShlPointFObject {
    double x;
    double y;
};

struct ShlSizeObject {
    int32_t width;
    int32_t height;
};

struct ShlSizeFObject {
    double width;
    double height;
};

struct ShlRectangleObject {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct ShlRectangleFObject {
    double x;
    double y;
    double width;
    double height;
};

// state: 0 for a colour made from components here, 1 for the empty colour;
// every other value comes from the managed side, which alone reads it.
struct ShlColorObject {
    uint8_t a;
    uint8_t r;
    uint8_t g;
    uint8_t b;
    int32_t state;
};

static_assert(sizeof(ShlColorObject) == 8, "Color record is 8 bytes");
static_assert(sizeof(ShlRectangleFObject) == 32, "RectangleF record is 32 bytes");
