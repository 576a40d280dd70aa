// Part of the drawing interop assembly.
// The drawing value types' managed behaviour, as the library documents it:
// Point and Size arithmetic and rounding, Rectangle geometry (offset,
// inflate, intersect, union, containment, ceiling, round, truncate) and
// Color (components, named and system colours with their known-colour
// numbers, names, hue, saturation, brightness and the queries), and the
// colour translations of ColorTranslator. Each
// function overrides the generated stub of its entry point; the stubs'
// type helpers stay.
//
// The Color record's state word, as this side reads and writes it: 0 a
// colour from components, 1 the empty colour, 2 | (known-colour number << 8)
// a known colour, 4 a named colour that is not known (its name is lost).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core.hpp"
#include "drawing_records.hpp"
#include "known_colors.hpp"
#include "stubs.hpp"

namespace {

using tbrec::Color;
using tbrec::Point;
using tbrec::PointF;
using tbrec::Rect;
using tbrec::RectF;
using tbrec::Size;
using tbrec::SizeF;

// Each name serves twice: the entry points pass it to tbm::Call, and the TB_BINDING_OVERRIDE
// tables below register their rows under it, so both uses must stay on the same constant.
const char kPoint[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Point_DC6A195F";
const char kPointF[] = "WrpNs_System.WrpNs_Drawing.WrpCs_PointF_2A1D6ECF";
const char kSize[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Size_CD3898A9";
const char kSizeF[] = "WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_036F772D";
const char kRect[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Rectangl_D94E3781";
const char kRectF[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Rectangl_37056592";
const char kColor[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Color_ADFCB9C9";

// Integer arithmetic of the managed structs wraps around.
int32_t add(int32_t a, int32_t b) {
    // Signed overflow is undefined in C++, so the sum is taken in uint32_t, which wraps modulo
    // 2^32: 2147483647 + 1 becomes 0x80000000, which reads back as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t sub(int32_t a, int32_t b) {
    // Unsigned for the same reason as in add: -2147483648 - 1 comes out as 2147483647.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Conversions of a float to an integer: ceiling, truncation, rounding half
// to even (the library's default midpoint rule).
int32_t to_int(double value) {
    // Casting a double outside the int32 range is undefined, so such values answer INT32_MIN. The
    // test is negated to catch NaN as well, since both comparisons are false for it. The upper
    // bound is exclusive because 2147483648.0 is already one past INT32_MAX.
    if (!(value >= -2147483648.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}
// The three roundings differ on fractions: 2.5 gives 3, 2 and 2, and -1.5 gives -1, -1 and -2.
// They round first and check the range afterwards, so 2147483647.5 is out of range for ceiling but
// not for truncate. They are also passed as template arguments to the conversions below.
int32_t ceiling(double value) { return to_int(std::ceil(value)); }
int32_t truncate(double value) { return to_int(std::trunc(value)); }
// nearbyint follows the current floating-point rounding mode, so halves go to even only while that
// mode is the default, to nearest.
int32_t round_even(double value) { return to_int(std::nearbyint(value)); }

// ---------------------------------------------------------------------------
// Point and PointF

void point_offset_xy(Point* self, int32_t dx, int32_t dy) {
    // The pattern the entry points below share: a tbm::Call naming the type and the entry is
    // constructed first, and when it reports threw() the function leaves before computing a
    // result, so self or out keeps what it held.
    tbm::Call call(kPoint, "call_000_Offset", static_cast<int64_t>(dx), static_cast<int64_t>(dy));
    if (call.threw()) return;
    self->x = add(self->x, dx);
    self->y = add(self->y, dy);
}
void point_offset_p(Point* self, const Point* p) {
    // Both fields of p are read before threw() is asked, so p must point to a record even for a
    // call that ends up throwing. p may be self: x and y are updated independently, and each
    // simply doubles.
    tbm::Call call(kPoint, "call_001_Offset", static_cast<int64_t>(p->x), static_cast<int64_t>(p->y));
    if (call.threw()) return;
    self->x = add(self->x, p->x);
    self->y = add(self->y, p->y);
}
void point_add(const Point* pt, const Size* sz, Point* out) {
    // The call is given the x and the width; the y and the height enter only the sum below. That
    // sum is built in full before it is assigned, so out may be the same record as pt.
    tbm::Call call(kPoint, "call_000_Add", static_cast<int64_t>(pt->x), static_cast<int64_t>(sz->width));
    if (call.threw()) return;
    *out = {add(pt->x, sz->width), add(pt->y, sz->height)};
}
void point_subtract(const Point* pt, const Size* sz, Point* out) {
    tbm::Call call(kPoint, "call_000_Subtract", static_cast<int64_t>(pt->x), static_cast<int64_t>(sz->width));
    if (call.threw()) return;
    *out = {sub(pt->x, sz->width), sub(pt->y, sz->height)};
}
// One body for the three conversions, with the rounding fixed at compile time. Point (1.5, -1.5)
// gives (2, -1) with ceiling, (1, -1) with truncate and (2, -2) with round_even.
template <int32_t (*Round)(double)>
void point_from_f(const PointF* value, Point* out) {
    // The entry's name is found by comparing the template argument. Whatever is neither ceiling
    // nor truncate is reported as Round, so a further rounding function would need its own branch
    // here.
    tbm::Call call(kPoint, Round == &ceiling ? "call_000_Ceiling" : Round == &truncate ? "call_000_Truncate"
                                                                                       : "call_000_Round",
                   value->x, value->y);
    if (call.threw()) return;
    *out = {Round(value->x), Round(value->y)};
}
bool point_is_empty(const Point* self) {
    tbm::Call call(kPoint, "get_IsEmpty");
    // A throwing call answers false, not true, so a caller never takes a failed query for an empty
    // point.
    return !call.threw() && self->x == 0 && self->y == 0;
}

void pointf_add_size(const PointF* pt, const Size* sz, PointF* out) {
    // The integer width goes to the call as int64_t, while the sum below converts it to floating
    // point; nothing wraps here, unlike in Point's Add.
    tbm::Call call(kPointF, "call_000_Add", pt->x, static_cast<int64_t>(sz->width));
    if (call.threw()) return;
    *out = {pt->x + sz->width, pt->y + sz->height};
}
void pointf_add_sizef(const PointF* pt, const SizeF* sz, PointF* out) {
    tbm::Call call(kPointF, "call_001_Add", pt->x, sz->width);
    if (call.threw()) return;
    *out = {pt->x + sz->width, pt->y + sz->height};
}
void pointf_subtract_size(const PointF* pt, const Size* sz, PointF* out) {
    tbm::Call call(kPointF, "call_000_Subtract", pt->x, static_cast<int64_t>(sz->width));
    if (call.threw()) return;
    *out = {pt->x - sz->width, pt->y - sz->height};
}
void pointf_subtract_sizef(const PointF* pt, const SizeF* sz, PointF* out) {
    tbm::Call call(kPointF, "call_001_Subtract", pt->x, sz->width);
    if (call.threw()) return;
    *out = {pt->x - sz->width, pt->y - sz->height};
}
bool pointf_is_empty(const PointF* self) {
    tbm::Call call(kPointF, "get_IsEmpty");
    // The comparison with zero is exact: -0.0 counts as zero, while a tiny value such as 1e-30 or
    // a NaN makes the point not empty.
    return !call.threw() && self->x == 0 && self->y == 0;
}

// ---------------------------------------------------------------------------
// Size and SizeF

void size_add(const Size* a, const Size* b, Size* out) {
    tbm::Call call(kSize, "call_000_Add", static_cast<int64_t>(a->width), static_cast<int64_t>(b->width));
    if (call.threw()) return;
    *out = {add(a->width, b->width), add(a->height, b->height)};
}
void size_subtract(const Size* a, const Size* b, Size* out) {
    // Nothing is clamped at zero, so a size can become negative: 3 x 5 minus 5 x 5 gives -2 x 0.
    tbm::Call call(kSize, "call_000_Subtract", static_cast<int64_t>(a->width), static_cast<int64_t>(b->width));
    if (call.threw()) return;
    *out = {sub(a->width, b->width), sub(a->height, b->height)};
}
template <int32_t (*Round)(double)>
void size_from_f(const SizeF* value, Size* out) {
    // Chosen as in point_from_f. A size of 2.5 x 3.5 gives 3 x 4 with ceiling, 2 x 3 with truncate
    // and 2 x 4 with round_even, where both halves go to the even neighbour.
    tbm::Call call(kSize, Round == &ceiling ? "call_000_Ceiling" : Round == &truncate ? "call_000_Truncate"
                                                                                      : "call_000_Round",
                   value->width, value->height);
    if (call.threw()) return;
    *out = {Round(value->width), Round(value->height)};
}
bool size_is_empty(const Size* self) {
    tbm::Call call(kSize, "get_IsEmpty");
    // Both sides must be zero: 0 x 5 is not an empty size, although a RectangleF of that size is
    // empty by Geometry<RectF>::empty.
    return !call.threw() && self->width == 0 && self->height == 0;
}

void sizef_add(const SizeF* a, const SizeF* b, SizeF* out) {
    tbm::Call call(kSizeF, "call_000_Add", a->width, b->width);
    if (call.threw()) return;
    *out = {a->width + b->width, a->height + b->height};
}
void sizef_subtract(const SizeF* a, const SizeF* b, SizeF* out) {
    tbm::Call call(kSizeF, "call_000_Subtract", a->width, b->width);
    if (call.threw()) return;
    *out = {a->width - b->width, a->height - b->height};
}
void sizef_to_pointf(const SizeF* self, PointF* out) {
    tbm::Call call(kSizeF, "call_000_ToPointF", self->width, self->height);
    if (call.threw()) return;
    *out = {self->width, self->height};
}
void sizef_to_size(const SizeF* self, Size* out) {
    // ToSize cuts toward zero, exactly as Size.Truncate does: 2.9 x -2.9 becomes 2 x -2.
    tbm::Call call(kSizeF, "call_000_ToSize", self->width, self->height);
    if (call.threw()) return;
    *out = {truncate(self->width), truncate(self->height)};
}
bool sizef_is_empty(const SizeF* self) {
    tbm::Call call(kSizeF, "get_IsEmpty");
    return !call.threw() && self->width == 0 && self->height == 0;
}

// ---------------------------------------------------------------------------
// Rectangle and RectangleF: one template over the coordinate type.

template <typename R>
struct Geometry;
// The Geometry specialisations hold what differs between the two rectangle types: the argument
// types, the type name for tbm::Call, the arithmetic and the meaning of empty. The functions below
// are written once against these members, so a new rectangle type would have to supply the same
// set.
template <>
struct Geometry<Rect> {
    using N = int32_t;
    using P = Point;
    using S = Size;
    static constexpr const char* type = kRect;
    // Edges computed through plus and minus wrap around like the other managed integer sums; code
    // that must not wrap adds the fields as doubles instead.
    static N plus(N a, N b) { return add(a, b); }
    static N minus(N a, N b) { return sub(a, b); }
    // Position counts too: a 0 x 0 rectangle at (5, 5) is not empty.
    static bool empty(const Rect& r) { return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0; }
};
template <>
struct Geometry<RectF> {
    using N = float;  // scalar arguments; the record holds doubles
    using P = PointF;
    using S = SizeF;
    static constexpr const char* type = kRectF;
    // The parameters are double although N is float, so a float argument is widened before the sum
    // and the result is not rounded back to float.
    static double plus(double a, double b) { return a + b; }
    static double minus(double a, double b) { return a - b; }
    // One side at or below zero is enough and the position is ignored: -1 x 10 at (5, 5) is empty.
    static bool empty(const RectF& r) { return r.width <= 0 || r.height <= 0; }
};

// Takes the larger of the left and top edges and the smaller of the right and bottom ones, then
// turns the edges back into a size. {0, 0, 10, 10} with {5, 5, 10, 10} has edges 5 and 10 both
// ways and gives {5, 5, 5, 5}. The arguments can be swapped without changing the result.
template <typename R>
R intersection(const R& a, const R& b) {
    using G = Geometry<R>;
    auto x1 = a.x > b.x ? a.x : b.x;
    // For Rect these edges go through the wrapping add, so a right edge past INT32_MAX turns
    // negative and takes part in the comparison as such.
    auto right_a = G::plus(a.x, a.width), right_b = G::plus(b.x, b.width);
    auto x2 = right_a < right_b ? right_a : right_b;
    auto y1 = a.y > b.y ? a.y : b.y;
    auto bottom_a = G::plus(a.y, a.height), bottom_b = G::plus(b.y, b.height);
    auto y2 = bottom_a < bottom_b ? bottom_a : bottom_b;
    // With >=, rectangles that just touch give a strip without width at the shared edge: {0, 0,
    // 10, 10} and {10, 0, 5, 10} give {10, 0, 0, 10}. Rectangles apart give the zero rectangle.
    // intersects_with answers false for that touching pair, since its comparisons are strict.
    if (x2 >= x1 && y2 >= y1) return R{x1, y1, G::minus(x2, x1), G::minus(y2, y1)};
    return R{};
}

template <typename R>
void inflate_by(R& r, double dx, double dy) {
    using G = Geometry<R>;
    using F = decltype(r.x);
    // F is the type of the record's own field: int32_t for Rect, double for RectF. The amounts
    // arrive as doubles, which hold any int32_t exactly, so the cast back loses nothing.
    const F x = static_cast<F>(dx), y = static_cast<F>(dy);
    // The position moves by the amount and the size grows by twice that, which keeps the centre:
    // {10, 10, 20, 20} by (2, 3) becomes {8, 7, 24, 26}. A negative amount shrinks without a stop
    // at zero, so a width of 4 by -3 ends at -2.
    r.x = G::minus(r.x, x);
    r.y = G::minus(r.y, y);
    r.width = G::plus(r.width, G::plus(x, x));
    r.height = G::plus(r.height, G::plus(y, y));
}

template <typename R>
bool contains_point(const R& r, double x, double y) {
    // Left and top edges are inside, right and bottom ones outside: {0, 0, 10, 10} holds (0, 0)
    // and (9, 9) but not (10, 10), and a rectangle without width holds no point. The far edges are
    // summed as doubles so that an integer rectangle near INT32_MAX does not wrap to a negative
    // edge.
    return r.x <= x && x < static_cast<double>(r.x) + r.width && r.y <= y &&
           y < static_cast<double>(r.y) + r.height;
}

// The entry points of both rectangle types, instantiated as RectOps and RectFOps. They are static
// functions with self as an explicit pointer, so that their addresses can serve as template
// arguments in the binding tables. Those with a non-const self change it in place; those with an
// out pointer leave their inputs alone and write there.
template <typename R>
struct Rects {
    using G = Geometry<R>;
    using N = typename G::N;
    using P = typename G::P;
    using S = typename G::S;

    static bool contains_xy(const R* self, N x, N y) {
        tbm::Call call(G::type, "call_000_Contains", static_cast<double>(x), static_cast<double>(y));
        return !call.threw() && contains_point(*self, x, y);
    }
    static bool contains_pt(const R* self, const P* pt) {
        tbm::Call call(G::type, "call_001_Contains", static_cast<double>(pt->x), static_cast<double>(pt->y));
        return !call.threw() && contains_point(*self, pt->x, pt->y);
    }
    static bool contains_rect(const R* self, const R* r) {
        tbm::Call call(G::type, "call_002_Contains", static_cast<double>(r->x), static_cast<double>(r->y));
        if (call.threw()) return false;
        // Edges may coincide here, unlike in contains_point: a rectangle contains itself, and {0,
        // 0, 10, 10} contains {10, 10, 0, 0} although it does not contain the point (10, 10). The
        // double sums again prevent wrapping.
        return self->x <= r->x && static_cast<double>(r->x) + r->width <= static_cast<double>(self->x) + self->width &&
               self->y <= r->y && static_cast<double>(r->y) + r->height <= static_cast<double>(self->y) + self->height;
    }
    static void inflate_xy(R* self, N x, N y) {
        tbm::Call call(G::type, "call_000_Inflate", static_cast<double>(x), static_cast<double>(y));
        if (!call.threw()) inflate_by(*self, x, y);
    }
    static void inflate_size(R* self, const S* size) {
        tbm::Call call(G::type, "call_001_Inflate", static_cast<double>(size->width), static_cast<double>(size->height));
        // The size is used as a pair of amounts for each side, not as the new size: a 2 x 3 size
        // adds 4 to the width and 6 to the height.
        if (!call.threw()) inflate_by(*self, size->width, size->height);
    }
    static void inflate_static(const R* rect, N x, N y, R* out) {
        tbm::Call call(G::type, "call_002_Inflate", static_cast<double>(x), static_cast<double>(y));
        if (call.threw()) return;
        *out = *rect;
        // Works on the copy just made in out, which leaves rect unchanged unless the caller passes
        // the same record for both.
        inflate_by(*out, x, y);
    }
    static void intersect_self(R* self, const R* r) {
        tbm::Call call(G::type, "call_000_Intersect", static_cast<double>(r->x), static_cast<double>(r->y));
        // intersection returns by value, so self is read completely before it is replaced. Where
        // the two rectangles lie apart, self becomes the zero rectangle and loses its old
        // position.
        if (!call.threw()) *self = intersection(*r, *self);
    }
    static void intersect_static(const R* a, const R* b, R* out) {
        tbm::Call call(G::type, "call_001_Intersect", static_cast<double>(a->x), static_cast<double>(b->x));
        if (!call.threw()) *out = intersection(*a, *b);
    }
    static void offset_pos(R* self, const P* pos) {
        tbm::Call call(G::type, "call_000_Offset", static_cast<double>(pos->x), static_cast<double>(pos->y));
        if (call.threw()) return;
        // Only the position moves; width and height stay. An integer rectangle's position wraps
        // around at the end of the range.
        self->x = G::plus(self->x, pos->x);
        self->y = G::plus(self->y, pos->y);
    }
    static void offset_xy(R* self, N x, N y) {
        tbm::Call call(G::type, "call_001_Offset", static_cast<double>(x), static_cast<double>(y));
        if (call.threw()) return;
        self->x = G::plus(self->x, x);
        self->y = G::plus(self->y, y);
    }
    static void from_ltrb(N left, N top, N right, N bottom, R* out) {
        tbm::Call call(G::type, "call_000_FromLTRB", static_cast<double>(left), static_cast<double>(top),
                       static_cast<double>(right), static_cast<double>(bottom));
        // Edges are taken as given and not put in order: left 10 and right 4 give a width of -6.
        // For Rect the difference wraps around.
        if (!call.threw()) *out = R{left, top, G::minus(right, left), G::minus(bottom, top)};
    }
    static bool intersects_with(const R* self, const R* r) {
        tbm::Call call(G::type, "call_000_IntersectsWith", static_cast<double>(r->x), static_cast<double>(r->y));
        if (call.threw()) return false;
        // Strict comparisons, so sharing an edge is not an intersection: {0, 0, 10, 10} and {10,
        // 0, 5, 5} answer false. A 0 x 0 rectangle strictly inside another still answers true, as
        // at (5, 5) in the first one. The far edges are doubles and do not wrap, while those in
        // intersection do for Rect.
        return r->x < static_cast<double>(self->x) + self->width && self->x < static_cast<double>(r->x) + r->width &&
               r->y < static_cast<double>(self->y) + self->height && self->y < static_cast<double>(r->y) + r->height;
    }
    static void union_of(const R* a, const R* b, R* out) {
        tbm::Call call(G::type, "call_000_Union", static_cast<double>(a->x), static_cast<double>(b->x));
        if (call.threw()) return;
        // The smallest rectangle around both: the lesser left and top, the greater right and
        // bottom. An empty input is not skipped, so its position still counts: {0, 0, 0, 0} with
        // {5, 5, 1, 1} gives {0, 0, 6, 6}.
        auto x1 = a->x < b->x ? a->x : b->x;
        auto y1 = a->y < b->y ? a->y : b->y;
        // Through G::plus, so integer edges wrap before they are compared.
        auto ra = G::plus(a->x, a->width), rb = G::plus(b->x, b->width);
        auto ba = G::plus(a->y, a->height), bb = G::plus(b->y, b->height);
        auto x2 = ra > rb ? ra : rb;
        auto y2 = ba > bb ? ba : bb;
        *out = R{x1, y1, G::minus(x2, x1), G::minus(y2, y1)};
    }
    static bool is_empty(const R* self) {
        tbm::Call call(G::type, "get_IsEmpty");
        // What counts as empty depends on the type: for Rect all four fields are zero, for RectF a
        // width or height not above zero.
        return !call.threw() && G::empty(*self);
    }
};

// The four fields are rounded separately, so the right edge of the result need not be the rounded
// right edge. With ceiling, x 0.1 and width 0.1 become 1 and 1, an edge at 2, although the edge at
// 0.2 would round up to 1.
template <int32_t (*Round)(double)>
void rect_from_f(const RectF* value, Rect* out) {
    tbm::Call call(kRect, Round == &ceiling ? "call_000_Ceiling" : Round == &truncate ? "call_000_Truncate"
                                                                                      : "call_000_Round",
                   value->x, value->y, value->width, value->height);
    if (call.threw()) return;
    *out = {Round(value->x), Round(value->y), Round(value->width), Round(value->height)};
}

// ---------------------------------------------------------------------------
// Color

struct KnownColor {
    // The managed spelling, which also forms the getter names after "getsa_" and is compared in
    // lower case when a colour is looked up by name.
    const char* name;
    // Packed as 0xAARRGGBB, the layout from_argb_value takes apart.
    uint32_t argb;
};

// Known-colour numbers 1 to 174: system colours 1-26, Transparent 27, the
// named colours 28-167, system colours 168-174.
const KnownColor kKnown[] = {
    {"ActiveBorder", 0xFFB4B4B4u},
    {"ActiveCaption", 0xFF99B4D1u},
    {"ActiveCaptionText", 0xFF000000u},
    {"AppWorkspace", 0xFFABABABu},
    {"Control", 0xFFF0F0F0u},
    {"ControlDark", 0xFFA0A0A0u},
    {"ControlDarkDark", 0xFF696969u},
    {"ControlLight", 0xFFE3E3E3u},
    {"ControlLightLight", 0xFFFFFFFFu},
    {"ControlText", 0xFF000000u},
    {"Desktop", 0xFF000000u},
    {"GrayText", 0xFF6D6D6Du},
    {"Highlight", 0xFF3399FFu},
    {"HighlightText", 0xFFFFFFFFu},
    {"HotTrack", 0xFF0066CCu},
    {"InactiveBorder", 0xFFF4F7FCu},
    {"InactiveCaption", 0xFFBFCDDBu},
    {"InactiveCaptionText", 0xFF434E54u},
    {"Info", 0xFFFFFFE1u},
    {"InfoText", 0xFF000000u},
    {"Menu", 0xFFF0F0F0u},
    {"MenuText", 0xFF000000u},
    {"ScrollBar", 0xFFC8C8C8u},
    {"Window", 0xFFFFFFFFu},
    {"WindowFrame", 0xFF646464u},
    {"WindowText", 0xFF000000u},
    {"Transparent", 0x00FFFFFFu},
    {"AliceBlue", 0xFFF0F8FFu},
    {"AntiqueWhite", 0xFFFAEBD7u},
    {"Aqua", 0xFF00FFFFu},
    {"Aquamarine", 0xFF7FFFD4u},
    {"Azure", 0xFFF0FFFFu},
    {"Beige", 0xFFF5F5DCu},
    {"Bisque", 0xFFFFE4C4u},
    {"Black", 0xFF000000u},
    {"BlanchedAlmond", 0xFFFFEBCDu},
    {"Blue", 0xFF0000FFu},
    {"BlueViolet", 0xFF8A2BE2u},
    {"Brown", 0xFFA52A2Au},
    {"BurlyWood", 0xFFDEB887u},
    {"CadetBlue", 0xFF5F9EA0u},
    {"Chartreuse", 0xFF7FFF00u},
    {"Chocolate", 0xFFD2691Eu},
    {"Coral", 0xFFFF7F50u},
    {"CornflowerBlue", 0xFF6495EDu},
    {"Cornsilk", 0xFFFFF8DCu},
    {"Crimson", 0xFFDC143Cu},
    {"Cyan", 0xFF00FFFFu},
    {"DarkBlue", 0xFF00008Bu},
    {"DarkCyan", 0xFF008B8Bu},
    {"DarkGoldenrod", 0xFFB8860Bu},
    {"DarkGray", 0xFFA9A9A9u},
    {"DarkGreen", 0xFF006400u},
    {"DarkKhaki", 0xFFBDB76Bu},
    {"DarkMagenta", 0xFF8B008Bu},
    {"DarkOliveGreen", 0xFF556B2Fu},
    {"DarkOrange", 0xFFFF8C00u},
    {"DarkOrchid", 0xFF9932CCu},
    {"DarkRed", 0xFF8B0000u},
    {"DarkSalmon", 0xFFE9967Au},
    {"DarkSeaGreen", 0xFF8FBC8Bu},
    {"DarkSlateBlue", 0xFF483D8Bu},
    {"DarkSlateGray", 0xFF2F4F4Fu},
    {"DarkTurquoise", 0xFF00CED1u},
    {"DarkViolet", 0xFF9400D3u},
    {"DeepPink", 0xFFFF1493u},
    {"DeepSkyBlue", 0xFF00BFFFu},
    {"DimGray", 0xFF696969u},
    {"DodgerBlue", 0xFF1E90FFu},
    {"Firebrick", 0xFFB22222u},
    {"FloralWhite", 0xFFFFFAF0u},
    {"ForestGreen", 0xFF228B22u},
    {"Fuchsia", 0xFFFF00FFu},
    {"Gainsboro", 0xFFDCDCDCu},
    {"GhostWhite", 0xFFF8F8FFu},
    {"Gold", 0xFFFFD700u},
    {"Goldenrod", 0xFFDAA520u},
    {"Gray", 0xFF808080u},
    {"Green", 0xFF008000u},
    {"GreenYellow", 0xFFADFF2Fu},
    {"Honeydew", 0xFFF0FFF0u},
    {"HotPink", 0xFFFF69B4u},
    {"IndianRed", 0xFFCD5C5Cu},
    {"Indigo", 0xFF4B0082u},
    {"Ivory", 0xFFFFFFF0u},
    {"Khaki", 0xFFF0E68Cu},
    {"Lavender", 0xFFE6E6FAu},
    {"LavenderBlush", 0xFFFFF0F5u},
    {"LawnGreen", 0xFF7CFC00u},
    {"LemonChiffon", 0xFFFFFACDu},
    {"LightBlue", 0xFFADD8E6u},
    {"LightCoral", 0xFFF08080u},
    {"LightCyan", 0xFFE0FFFFu},
    {"LightGoldenrodYellow", 0xFFFAFAD2u},
    {"LightGray", 0xFFD3D3D3u},
    {"LightGreen", 0xFF90EE90u},
    {"LightPink", 0xFFFFB6C1u},
    {"LightSalmon", 0xFFFFA07Au},
    {"LightSeaGreen", 0xFF20B2AAu},
    {"LightSkyBlue", 0xFF87CEFAu},
    {"LightSlateGray", 0xFF778899u},
    {"LightSteelBlue", 0xFFB0C4DEu},
    {"LightYellow", 0xFFFFFFE0u},
    {"Lime", 0xFF00FF00u},
    {"LimeGreen", 0xFF32CD32u},
    {"Linen", 0xFFFAF0E6u},
    {"Magenta", 0xFFFF00FFu},
    {"Maroon", 0xFF800000u},
    {"MediumAquamarine", 0xFF66CDAAu},
    {"MediumBlue", 0xFF0000CDu},
    {"MediumOrchid", 0xFFBA55D3u},
    {"MediumPurple", 0xFF9370DBu},
    {"MediumSeaGreen", 0xFF3CB371u},
    {"MediumSlateBlue", 0xFF7B68EEu},
    {"MediumSpringGreen", 0xFF00FA9Au},
    {"MediumTurquoise", 0xFF48D1CCu},
    {"MediumVioletRed", 0xFFC71585u},
    {"MidnightBlue", 0xFF191970u},
    {"MintCream", 0xFFF5FFFAu},
    {"MistyRose", 0xFFFFE4E1u},
    {"Moccasin", 0xFFFFE4B5u},
    {"NavajoWhite", 0xFFFFDEADu},
    {"Navy", 0xFF000080u},
    {"OldLace", 0xFFFDF5E6u},
    {"Olive", 0xFF808000u},
    {"OliveDrab", 0xFF6B8E23u},
    {"Orange", 0xFFFFA500u},
    {"OrangeRed", 0xFFFF4500u},
    {"Orchid", 0xFFDA70D6u},
    {"PaleGoldenrod", 0xFFEEE8AAu},
    {"PaleGreen", 0xFF98FB98u},
    {"PaleTurquoise", 0xFFAFEEEEu},
    {"PaleVioletRed", 0xFFDB7093u},
    {"PapayaWhip", 0xFFFFEFD5u},
    {"PeachPuff", 0xFFFFDAB9u},
    {"Peru", 0xFFCD853Fu},
    {"Pink", 0xFFFFC0CBu},
    {"Plum", 0xFFDDA0DDu},
    {"PowderBlue", 0xFFB0E0E6u},
    {"Purple", 0xFF800080u},
    {"Red", 0xFFFF0000u},
    {"RosyBrown", 0xFFBC8F8Fu},
    {"RoyalBlue", 0xFF4169E1u},
    {"SaddleBrown", 0xFF8B4513u},
    {"Salmon", 0xFFFA8072u},
    {"SandyBrown", 0xFFF4A460u},
    {"SeaGreen", 0xFF2E8B57u},
    {"SeaShell", 0xFFFFF5EEu},
    {"Sienna", 0xFFA0522Du},
    {"Silver", 0xFFC0C0C0u},
    {"SkyBlue", 0xFF87CEEBu},
    {"SlateBlue", 0xFF6A5ACDu},
    {"SlateGray", 0xFF708090u},
    {"Snow", 0xFFFFFAFAu},
    {"SpringGreen", 0xFF00FF7Fu},
    {"SteelBlue", 0xFF4682B4u},
    {"Tan", 0xFFD2B48Cu},
    {"Teal", 0xFF008080u},
    {"Thistle", 0xFFD8BFD8u},
    {"Tomato", 0xFFFF6347u},
    {"Turquoise", 0xFF40E0D0u},
    {"Violet", 0xFFEE82EEu},
    {"Wheat", 0xFFF5DEB3u},
    {"White", 0xFFFFFFFFu},
    {"WhiteSmoke", 0xFFF5F5F5u},
    {"Yellow", 0xFFFFFF00u},
    {"YellowGreen", 0xFF9ACD32u},
    {"ButtonFace", 0xFFF0F0F0u},
    {"ButtonHighlight", 0xFFFFFFFFu},
    {"ButtonShadow", 0xFFA0A0A0u},
    {"GradientActiveCaption", 0xFFB9D1EAu},
    {"GradientInactiveCaption", 0xFFD7E4F2u},
    {"MenuBar", 0xFFF0F0F0u},
    {"MenuHighlight", 0xFF3399FFu},
};
// A row's place is its meaning: row i holds known colour i + 1. The assertion below catches a
// missing or an extra row but not two rows in the wrong order, which would silently renumber those
// colours.
constexpr int kKnownCount = static_cast<int>(sizeof kKnown / sizeof kKnown[0]);
static_assert(kKnownCount == tbcolor::kCount, "one row for each known colour");

constexpr int32_t kStatePlain = 0;
constexpr int32_t kStateEmpty = tbrec::kColorStateEmpty;
// Stands in the low byte only, with the number in the bits above it. Black, number 35, has the
// state 2 | (35 << 8) = 0x2302, so a test for a known colour must mask the state and not compare
// it whole.
constexpr int32_t kStateKnown = 2;
constexpr int32_t kStateNamed = 4;

int known_number(const Color& c) {
    // 0x2302 has the low byte 2 and gives 35. Other states give 0, which is no known colour, so
    // callers test for 0 before they index kKnown with the number minus 1.
    return (c.state & 0xFF) == kStateKnown ? (c.state >> 8) : 0;
}
// False for 0, so the result of known_number can be passed in unchecked. The two ranges must agree
// with tbcolor::system_number, which produces the same numbers for the getters.
bool is_system(int known) { return (known >= 1 && known <= 26) || (known >= 168 && known <= 174); }

Color from_argb_value(uint32_t argb, int32_t state) {
    // The narrowing casts keep the low byte of each shifted value: 0x80FF4000 gives alpha 0x80,
    // red 0xFF, green 0x40 and blue 0. The initialisers follow the record's order, with the state
    // last.
    return Color{static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                 static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb), state};
}
using tbrec::argb_of;
Color known_color(int number) {
    // The number must lie in 1 to kKnownCount, as it indexes the table directly; color_from_known
    // tests that range before it calls, and the other callers pass numbers from the table or from
    // a template argument.
    return from_argb_value(kKnown[number - 1].argb, kStateKnown | (number << 8));
}

// Raises and answers false for a value outside 0 to 255. Callers chain these checks with ||, so
// the first bad component stops the chain: one exception is raised, and it names the earliest one
// in argument order.
bool check_component(int32_t value, const char* name) {
    if (value >= 0 && value <= 255) return true;
    const std::string text = "Value of '" + std::to_string(value) + "' is not valid for '" + name + "'. '" +
                             name + "' should be greater than or equal to 0 and less than or equal to 255.";
    tbm::raise("System.ArgumentException", text);
    return false;
}

void color_from_argb(int32_t argb, Color* out) {
    tbm::Call call(kColor, "call_000_FromArgb", argb);
    // The result is plain even where its value equals a known colour's: 0xFF000000 gives a black
    // whose ToKnownColor is 0 and whose Name is "ff000000".
    if (!call.threw()) *out = from_argb_value(static_cast<uint32_t>(argb), kStatePlain);
}
void color_from_argb4(int32_t alpha, int32_t red, int32_t green, int32_t blue, Color* out) {
    tbm::Call call(kColor, "call_001_FromArgb", alpha, red, green, blue);
    // threw() comes first so that no argument error is raised on top of a call that has already
    // thrown. After a refusal out is left as it was.
    if (call.threw() || !check_component(alpha, "alpha") || !check_component(red, "red") ||
        !check_component(green, "green") || !check_component(blue, "blue"))
        return;
    *out = Color{static_cast<uint8_t>(alpha), static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                 static_cast<uint8_t>(blue), kStatePlain};
}
void color_from_alpha_base(int32_t alpha, const Color* base, Color* out) {
    tbm::Call call(kColor, "call_002_FromArgb", alpha, static_cast<int64_t>(argb_of(*base)));
    if (call.threw() || !check_component(alpha, "alpha")) return;
    // Drops the base's own alpha, which the new one replaces: alpha 128 on 0xFFFF0000 gives
    // 0x80FF0000. The state is plain, so a known base colour loses its number and name.
    const uint32_t rgb = argb_of(*base) & 0x00FFFFFFu;
    *out = from_argb_value((static_cast<uint32_t>(alpha) << 24) | rgb, kStatePlain);
}
void color_from_rgb(int32_t red, int32_t green, int32_t blue, Color* out) {
    tbm::Call call(kColor, "call_003_FromArgb", red, green, blue);
    if (call.threw() || !check_component(red, "red") || !check_component(green, "green") ||
        !check_component(blue, "blue"))
        return;
    *out = Color{255, static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue), kStatePlain};
}
void color_from_known(int32_t number, Color* out) {
    // No exception for a number out of range: 0 and 175 both take the second branch of the choice
    // below, and the colour then answers true to IsNamedColor but false to IsKnownColor.
    tbm::Call call(kColor, "call_000_FromKnownColor", number);
    if (call.threw()) return;
    // A number that is no known colour gives a named colour without value.
    *out = number >= 1 && number <= kKnownCount ? known_color(number) : Color{0, 0, 0, 0, kStateNamed};
}

// The text with its ASCII capitals in lower case.
std::string ascii_lower(std::string text) {
    // Shifts A to Z alone (65 becomes 97), so the result does not depend on the C locale as it
    // would with std::tolower.
    for (char& ch : text) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    return text;
}

// The text in ASCII lower case, '?' for each other character.
std::string ascii_lower(const PyStringArg& s) {
    std::string text;
    for (int32_t i = 0; i < s.length; ++i) {
        // The text is stored in units of 1, 2 or 4 bytes, and the index counts units, so data must
        // be cast to the right unit before it is indexed.
        uint32_t c = s.char_width == 1 ? static_cast<const uint8_t*>(s.data)[i]
                     : s.char_width == 2 ? static_cast<const uint16_t*>(s.data)[i]
                                         : static_cast<const uint32_t*>(s.data)[i];
        // The '?' occurs in no known colour's name, so a text with characters outside ASCII can't
        // match one by accident.
        text.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    return ascii_lower(std::move(text));
}

// The number of the known colour whose name in lower case is `lower_name`,
// or 0.
int known_named(const std::string& lower_name) {
    // A linear search that lowers each table name as it goes; the argument must already be in
    // lower case, or nothing matches. "black" is found at index 34 and answers 35.
    for (int i = 0; i < kKnownCount; ++i)
        if (ascii_lower(kKnown[i].name) == lower_name) return i + 1;
    // 0 can mean not found because the numbers start at 1.
    return 0;
}

void color_from_name(const PyStringArg* name, Color* out) {
    tbm::Call call(kColor, "call_000_FromName", tbs::StrArg{name});
    if (call.threw()) return;
    // A null pointer or a negative length counts as a null string and is refused. An empty string
    // is not null: it goes on to the lookup, matches nothing and gives a named colour without a
    // value.
    if (!name || name->length < 0) {
        tbm::null_argument("name");
        return;
    }
    const int known = known_named(ascii_lower(*name));
    *out = known != 0 ? known_color(known) : Color{0, 0, 0, 0, kStateNamed};
}

// Hue, saturation and brightness of the HSL model, as the library gives them.
void rgb_unit(const Color& c, float& r, float& g, float& b, float& max, float& min) {
    // Dividing by a float constant avoids integer division, which would give 0 for components
    // below 255. The alpha takes no part.
    r = c.r / 255.0f;
    g = c.g / 255.0f;
    b = c.b / 255.0f;
    max = std::fmax(r, std::fmax(g, b));
    min = std::fmin(r, std::fmin(g, b));
}
float color_brightness(const Color* self) {
    tbm::Call call(kColor, "call_000_GetBrightness");
    if (call.threw()) return 0;
    float r, g, b, max, min;
    rgb_unit(*self, r, g, b, max, min);
    // The mean of the largest and smallest component, whatever the middle one is: red, 255, 0, 0,
    // gives 0.5, and so does yellow.
    return (max + min) / 2;
}
float color_hue(const Color* self) {
    tbm::Call call(kColor, "call_000_GetHue");
    // Greys have no hue and answer 0. Leaving here also keeps delta from being zero in the
    // divisions below.
    if (call.threw() || (self->r == self->g && self->g == self->b)) return 0;
    float r, g, b, max, min;
    rgb_unit(*self, r, g, b, max, min);
    const float delta = max - min;
    // Picks a third of the colour circle by the largest component: around 0 for red, 2 for green
    // and 4 for blue, each plus or minus up to 1, in steps of 60 degrees. The comparisons are
    // exact because max is a copy of one of the three. On a tie both formulas agree: yellow gives
    // 1 by the red one and 2 - 1 by the green one, thus 60 degrees.
    float hue = r == max ? (g - b) / delta : g == max ? 2 + (b - r) / delta : 4 + (r - g) / delta;
    hue *= 60;
    // The red branch goes negative when blue exceeds green: 255, 0, 128 gives about -30.1, which
    // becomes about 329.9.
    return hue < 0 ? hue + 360 : hue;
}
float color_saturation(const Color* self) {
    tbm::Call call(kColor, "call_000_GetSaturation");
    if (call.threw()) return 0;
    float r, g, b, max, min;
    rgb_unit(*self, r, g, b, max, min);
    // Greys have no saturation. Without this line black would divide by max + min = 0 and white by
    // 2 - max - min = 0.
    if (max == min) return 0;
    const float l = (max + min) / 2;
    // The divisor is the widest spread possible at that lightness. For 128, 64, 64 the lightness
    // is about 0.38 and the result 0.251 / 0.753, a third; for 255, 128, 128 it is about 0.75 and
    // the upper formula gives 1.
    return l <= 0.5f ? (max - min) / (max + min) : (max - min) / (2 - max - min);
}
int32_t color_to_argb(const Color* self) {
    tbm::Call call(kColor, "call_000_ToArgb");
    // The same 32 bits read as signed, so an opaque colour comes out negative: 0xFF000000 is
    // -16777216. A throwing call answers 0, which is also the value of the empty colour.
    return call.threw() ? 0 : static_cast<int32_t>(argb_of(*self));
}
int32_t color_to_known(const Color* self) {
    tbm::Call call(kColor, "call_000_ToKnownColor");
    // Reads the number from the state and does not search the table by value, so two known colours
    // with one value, such as Aqua and Cyan, stay apart.
    return call.threw() ? 0 : known_number(*self);
}
bool color_is_known(const Color* self) {
    tbm::Call call(kColor, "get_IsKnownColor");
    return !call.threw() && known_number(*self) != 0;
}
bool color_is_empty(const Color* self) {
    tbm::Call call(kColor, "get_IsEmpty");
    // Asks the state, not the components: FromArgb(0) has four zero components but a plain state,
    // and is not empty.
    return !call.threw() && self->state == kStateEmpty;
}
bool color_is_named(const Color* self) {
    tbm::Call call(kColor, "get_IsNamedColor");
    // Known colours, system ones included, count as named; so does the state left by FromName or
    // FromKnownColor when they find nothing.
    return !call.threw() && (known_number(*self) != 0 || self->state == kStateNamed);
}
bool color_is_system(const Color* self) {
    tbm::Call call(kColor, "get_IsSystemColor");
    return !call.threw() && is_system(known_number(*self));
}
void* color_name(const Color* self) {
    tbm::Call call(kColor, "get_Name");
    if (call.threw()) return nullptr;
    const int known = known_number(*self);
    std::string name;
    if (known != 0) {
        // A name from the table for a known colour, whatever the components hold; the branch below
        // is reached only with number 0.
        name = kKnown[known - 1].name;
    } else {
        char hex[16];
        // Lower-case hex without leading zeros: 0x00FF8000 reads "ff8000", and a colour with four
        // zero components reads "0". Eight digits at most, so the buffer suffices.
        std::snprintf(hex, sizeof hex, "%x", argb_of(*self));
        name = hex;
    }
    // Copying each char into a char16_t is a correct conversion here because the table names and
    // the hex digits are ASCII.
    return tbm::py_str(std::u16string(name.begin(), name.end()));
}

// The named colours' getters, 141 of them from Transparent on.
using tbcolor::kFirstNamed;
// One function per colour: a binding entry takes the function as a template argument and the
// getter has no parameter for the number, so the number has to be part of the function itself.
template <int Number>
void color_named(Color* out) {
    // Declared before the call, so the text its c_str() points to outlives the tbm::Call object.
    const std::string method = std::string("getsa_") + kKnown[Number - 1].name;
    tbm::Call call(kColor, method.c_str());
    if (!call.threw()) *out = known_color(Number);
}
template <int... I>
std::vector<tbm::Method> named_getters(std::integer_sequence<int, I...>) {
    static const std::string names[] = {(std::string("getsa_") + kKnown[kFirstNamed + I - 1].name)...};
    // Name and function are expanded from the same I, which keeps each name beside the getter of
    // its own number.
    return {{names[I].c_str(), tbm::entry<&color_named<kFirstNamed + I>>()}...};
}
// Defined ahead of the TB_BINDING_OVERRIDE that reads its data() and size(), since objects at
// namespace scope in one file are initialised in the order of their definitions.
const std::vector<tbm::Method> kNamedGetters = named_getters(std::make_integer_sequence<int, tbcolor::kNamedCount>());

// SystemColors: one getter per system colour, named after it.
const char kSystemColors[] = "WrpNs_System.WrpNs_Drawing.WrpCs_SystemCo_EB20FBC3";
// Works as color_named does, under the SystemColors type. The result carries its known number, so
// IsSystemColor and the translators recognise it.
template <int Number>
void system_color(Color* out) {
    const std::string method = std::string("getsa_") + kKnown[Number - 1].name;
    tbm::Call call(kSystemColors, method.c_str());
    if (!call.threw()) *out = known_color(Number);
}
template <int... I>
std::vector<tbm::Method> system_getters(std::integer_sequence<int, I...>) {
    // Known-colour numbers 1-26, then 168-174.
    static const std::string names[] = {(std::string("getsa_") + kKnown[tbcolor::system_number(I) - 1].name)...};
    // system_number bridges the gap in the numbering: I = 25 gives 26 and I = 26 gives 168. Names
    // and functions must both go through it, or they would drift apart from that point on.
    return {{names[I].c_str(), tbm::entry<&system_color<tbcolor::system_number(I)>>()}...};
}
const std::vector<tbm::Method> kSystemGetters = system_getters(std::make_integer_sequence<int, tbcolor::kSystemCount>());

using RectOps = Rects<Rect>;
using RectFOps = Rects<RectF>;

}  // namespace

namespace tbcolor {

// The table holds constants alone and so is initialised before dynamic initialisation starts.
// predefined.cpp relies on that: it calls this function while its own static tables are being
// built, possibly before this file's vectors exist. The number must be 1 to kCount.
const char* name(int number) { return kKnown[number - 1].name; }
tbrec::Color known(int number) { return known_color(number); }

}  // namespace tbcolor

// The name in a row is the same text the function gives its tbm::Call, written out separately in
// both places, so renaming an entry means changing both.
TB_BINDING_OVERRIDE(kPoint, {
    {"call_000_Offset", tbm::entry<&point_offset_xy>()},
    {"call_001_Offset", tbm::entry<&point_offset_p>()},
    {"call_000_Add", tbm::entry<&point_add>()},
    {"call_000_Subtract", tbm::entry<&point_subtract>()},
    {"call_000_Ceiling", tbm::entry<&point_from_f<&ceiling>>()},
    {"call_000_Truncate", tbm::entry<&point_from_f<&truncate>>()},
    {"call_000_Round", tbm::entry<&point_from_f<&round_even>>()},
    {"get_IsEmpty", tbm::entry<&point_is_empty>()},
});

// The number in a name separates overloads: 000 takes a Size and 001 a SizeF. The records hold
// different field types, so swapping two rows would make a function read integers as
// floating-point values.
TB_BINDING_OVERRIDE(kPointF, {
    {"call_000_Add", tbm::entry<&pointf_add_size>()},
    {"call_001_Add", tbm::entry<&pointf_add_sizef>()},
    {"call_000_Subtract", tbm::entry<&pointf_subtract_size>()},
    {"call_001_Subtract", tbm::entry<&pointf_subtract_sizef>()},
    {"get_IsEmpty", tbm::entry<&pointf_is_empty>()},
});

TB_BINDING_OVERRIDE(kSize, {
    {"call_000_Add", tbm::entry<&size_add>()},
    {"call_000_Ceiling", tbm::entry<&size_from_f<&ceiling>>()},
    {"call_000_Subtract", tbm::entry<&size_subtract>()},
    {"call_000_Truncate", tbm::entry<&size_from_f<&truncate>>()},
    {"call_000_Round", tbm::entry<&size_from_f<&round_even>>()},
    {"get_IsEmpty", tbm::entry<&size_is_empty>()},
});

TB_BINDING_OVERRIDE(kSizeF, {
    {"call_000_Add", tbm::entry<&sizef_add>()},
    {"call_000_Subtract", tbm::entry<&sizef_subtract>()},
    {"call_000_ToPointF", tbm::entry<&sizef_to_pointf>()},
    {"call_000_ToSize", tbm::entry<&sizef_to_size>()},
    {"get_IsEmpty", tbm::entry<&sizef_is_empty>()},
});

// Contains takes coordinates, a point and a rectangle in that order, and the third Inflate is the
// static one that writes to out. Ceiling, Truncate and Round stand here although they read a
// RectF, because their result is a Rect.
TB_BINDING_OVERRIDE(kRect, {
    {"call_000_Contains", tbm::entry<&RectOps::contains_xy>()},
    {"call_001_Contains", tbm::entry<&RectOps::contains_pt>()},
    {"call_002_Contains", tbm::entry<&RectOps::contains_rect>()},
    {"call_000_Inflate", tbm::entry<&RectOps::inflate_xy>()},
    {"call_001_Inflate", tbm::entry<&RectOps::inflate_size>()},
    {"call_002_Inflate", tbm::entry<&RectOps::inflate_static>()},
    {"call_000_Intersect", tbm::entry<&RectOps::intersect_self>()},
    {"call_001_Intersect", tbm::entry<&RectOps::intersect_static>()},
    {"call_000_Offset", tbm::entry<&RectOps::offset_pos>()},
    {"call_001_Offset", tbm::entry<&RectOps::offset_xy>()},
    {"call_000_FromLTRB", tbm::entry<&RectOps::from_ltrb>()},
    {"call_000_Ceiling", tbm::entry<&rect_from_f<&ceiling>>()},
    {"call_000_Truncate", tbm::entry<&rect_from_f<&truncate>>()},
    {"call_000_Round", tbm::entry<&rect_from_f<&round_even>>()},
    {"call_000_IntersectsWith", tbm::entry<&RectOps::intersects_with>()},
    {"call_000_Union", tbm::entry<&RectOps::union_of>()},
    {"get_IsEmpty", tbm::entry<&RectOps::is_empty>()},
});

// The same templates over RectF, without the three roundings, which are registered under kRect.
TB_BINDING_OVERRIDE(kRectF, {
    {"call_000_Contains", tbm::entry<&RectFOps::contains_xy>()},
    {"call_001_Contains", tbm::entry<&RectFOps::contains_pt>()},
    {"call_002_Contains", tbm::entry<&RectFOps::contains_rect>()},
    {"call_000_Inflate", tbm::entry<&RectFOps::inflate_xy>()},
    {"call_001_Inflate", tbm::entry<&RectFOps::inflate_size>()},
    {"call_002_Inflate", tbm::entry<&RectFOps::inflate_static>()},
    {"call_000_Intersect", tbm::entry<&RectFOps::intersect_self>()},
    {"call_001_Intersect", tbm::entry<&RectFOps::intersect_static>()},
    {"call_000_Offset", tbm::entry<&RectFOps::offset_pos>()},
    {"call_001_Offset", tbm::entry<&RectFOps::offset_xy>()},
    {"call_000_FromLTRB", tbm::entry<&RectFOps::from_ltrb>()},
    {"call_000_IntersectsWith", tbm::entry<&RectFOps::intersects_with>()},
    {"call_000_Union", tbm::entry<&RectFOps::union_of>()},
    {"get_IsEmpty", tbm::entry<&RectFOps::is_empty>()},
});

// The four FromArgb overloads are the packed value, four components, an alpha with a base colour,
// and three components. The named colours' getters join the same type from a second table at the
// end of the file.
TB_BINDING_OVERRIDE(kColor, {
    {"call_000_FromArgb", tbm::entry<&color_from_argb>()},
    {"call_001_FromArgb", tbm::entry<&color_from_argb4>()},
    {"call_002_FromArgb", tbm::entry<&color_from_alpha_base>()},
    {"call_003_FromArgb", tbm::entry<&color_from_rgb>()},
    {"call_000_FromKnownColor", tbm::entry<&color_from_known>()},
    {"call_000_FromName", tbm::entry<&color_from_name>()},
    {"call_000_GetBrightness", tbm::entry<&color_brightness>()},
    {"call_000_GetHue", tbm::entry<&color_hue>()},
    {"call_000_GetSaturation", tbm::entry<&color_saturation>()},
    {"call_000_ToArgb", tbm::entry<&color_to_argb>()},
    {"call_000_ToKnownColor", tbm::entry<&color_to_known>()},
    {"get_IsKnownColor", tbm::entry<&color_is_known>()},
    {"get_IsEmpty", tbm::entry<&color_is_empty>()},
    {"get_IsNamedColor", tbm::entry<&color_is_named>()},
    {"get_IsSystemColor", tbm::entry<&color_is_system>()},
    {"get_Name", tbm::entry<&color_name>()},
});

// ColorTranslator: the Win32 and OLE forms are 0x00BBGGRR (a colour read
// from one is opaque and plain); the HTML form is the name of a known colour
// (a system colour's in lower case), "#RRGGBB" for any other, "" for the
// empty colour, and reads back "#RRGGBB", "#RGB" or a known colour's name in
// any case (null or "" the empty colour; another text is refused, as the
// library's converter refuses it). Graphics.GetNearestColor answers the
// colour's own value on the stand-ins' 32-bit surfaces.
const char kTranslator[] = "WrpNs_System.WrpNs_Drawing.WrpCs_ColorTra_634B8567";
const char kGraphics[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Graphics_8D427901";

// Red goes in the low byte and alpha is dropped: red 0x12, green 0x34, blue 0x56 give 0x00563412.
// The components widen to int before the shifts, and the largest result, 0x00FFFFFF, stays
// positive.
int32_t win32_of(const Color& c) { return c.r | (c.g << 8) | (c.b << 16); }
Color from_win32(int32_t value) {
    // Takes the bytes in the reverse order of from_argb_value, and ignores the top byte of the
    // value. A colour sent through win32_of and back keeps its red, green and blue but loses its
    // alpha and its known number.
    return Color{255, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                 static_cast<uint8_t>(value >> 16), kStatePlain};
}

int32_t translator_to_win32(const Color* c) {
    tbm::Call call(kTranslator, "call_000_ToWin32", tbs::ColorArg{c});
    return call.threw() ? 0 : win32_of(*c);
}
int32_t translator_to_ole(const Color* c) {
    tbm::Call call(kTranslator, "call_000_ToOle", tbs::ColorArg{c});
    // Uses the same packing as ToWin32, so both calls give one number for a colour, and a system
    // colour goes out by its value.
    return call.threw() ? 0 : win32_of(*c);
}
void translator_from_ole(int32_t value, Color* out) {
    tbm::Call call(kTranslator, "call_000_FromOle", static_cast<int64_t>(value), tbm::Ptr{out});
    // Comes before the assignment below, as out has its result in it afterwards.
    tbs::expect_zeroed(out, sizeof *out);
    if (!call.threw()) *out = from_win32(value);
}
void translator_from_win32(int32_t value, Color* out) {
    tbm::Call call(kTranslator, "call_000_FromWin32", static_cast<int64_t>(value), tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof *out);
    if (!call.threw()) *out = from_win32(value);
}

int hex_digit(char c) {
    // Takes lower-case digits only, since the caller passes text already through ascii_lower; 'A'
    // would answer -1, as other characters do.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void translator_from_html(const PyStringArg* html, Color* out) {
    tbm::Call call(kTranslator, "call_000_FromHtml", tbs::StrArg{html}, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof *out);
    if (call.threw()) return;
    // Null and a negative length become an empty string and so the empty colour, where
    // color_from_name refuses them with an exception.
    const std::string text = html && html->length >= 0 ? ascii_lower(*html) : std::string();
    if (text.empty()) {
        *out = Color{0, 0, 0, 0, kStateEmpty};
        return;
    }
    // Seven characters are "#rrggbb" and four are "#rgb". A '#' text of another length falls
    // through to the name lookup, matches nothing there and is refused at the end.
    if (text[0] == '#' && (text.size() == 7 || text.size() == 4)) {
        const bool short_form = text.size() == 4;
        int parts[3];
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            // In the short form both digits come from the same character, so "#1af" reads as 11,
            // AA, FF. In the long form the pairs start at 1, 3 and 5: "#1e90ff" gives 30, 144 and
            // 255.
            const int high = hex_digit(text[short_form ? 1 + i : 1 + 2 * i]);
            const int low = hex_digit(text[short_form ? 1 + i : 2 + 2 * i]);
            // A bad digit ends the loop with ok false. The part computed from its -1 is then never
            // used, nor are the parts not yet filled in.
            ok = high >= 0 && low >= 0;
            parts[i] = high * 16 + low;
        }
        if (ok) {
            *out = Color{255, static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                         static_cast<uint8_t>(parts[2]), kStatePlain};
            return;
        }
    }
    // The table has the spelling "LightGray" only, so the other spelling is mapped to it before
    // the lookup.
    if (const int known = known_named(text == "lightgrey" ? "lightgray" : text)) {
        *out = known_color(known);
        return;
    }
    // The message carries the text as lowered, with '?' for characters outside ASCII, and not as
    // the caller wrote it.
    tbm::raise("System.Exception", text + " is not a valid value for Int32.");
}

void* translator_to_html(const Color* c) {
    tbm::Call call(kTranslator, "call_000_ToHtml", tbs::ColorArg{c});
    if (call.threw()) return nullptr;
    const int known = known_number(*c);
    std::string html;
    // Leaves html empty on purpose. Without this branch the empty colour, whose known number is 0,
    // would reach the last one and come out as "#000000".
    if (c->state == kStateEmpty) {
    } else if (known != 0) {
        html = kKnown[known - 1].name;
        // "ButtonFace" goes out as "buttonface" while "Red" keeps its capital;
        // translator_from_html ignores case and reads both back to the same known colour.
        if (is_system(known)) html = ascii_lower(html);
    } else {
        // Exactly enough for '#', six digits and the terminating zero, as each component is a byte
        // and prints two digits. The alpha is not written, so a translucent colour reads back
        // opaque.
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c->r, c->g, c->b);
        html = hex;
    }
    return tbm::py_str(std::u16string(html.begin(), html.end()));
}

void graphics_nearest_color(void* self, const Color* c, Color* out) {
    tbm::Call call(kGraphics, "call_000_GetNearestColor", self, tbs::ColorArg{c}, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof *out);
    // The Graphics is checked after threw(), so a call that has thrown raises nothing further. In
    // both cases out is not written; otherwise the colour keeps its four components, alpha
    // included, but becomes plain and loses a known number.
    if (call.threw() || !tbm::require_live(self)) return;
    *out = from_argb_value(argb_of(*c), kStatePlain);
}

TB_BINDING_OVERRIDE(kTranslator, {
    {"call_000_ToWin32", tbm::entry<&translator_to_win32>()},
    {"call_000_ToOle", tbm::entry<&translator_to_ole>()},
    {"call_000_FromOle", tbm::entry<&translator_from_ole>()},
    {"call_000_FromWin32", tbm::entry<&translator_from_win32>()},
    {"call_000_FromHtml", tbm::entry<&translator_from_html>()},
    {"call_000_ToHtml", tbm::entry<&translator_to_html>()},
});
TB_BINDING_OVERRIDE(kGraphics, {{"call_000_GetNearestColor", tbm::entry<&graphics_nearest_color>()}});

// A second table for kColor beside the one written out above. The vector must stay alive and
// unchanged after this, since its data is handed over by pointer.
TB_BINDING_OVERRIDE(kColor, kNamedGetters.data(), kNamedGetters.size());
TB_BINDING_OVERRIDE(kSystemColors, kSystemGetters.data(), kSystemGetters.size());
