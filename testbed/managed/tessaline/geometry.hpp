// What the geometry of the drawing interop assembly (geometry.cpp) shares
// with the surfaces that draw it (graphics.cpp, fonts.cpp): the value
// records read from their arguments, the affine matrix a Matrix object (or
// a Graphics' world transform) keeps in its property bag, the figures of a
// path, a region's shape (which a Graphics keeps its clip as too) and the
// flattened curves.
#ifndef KORVEX_TESTBED_MANAGED_GEOMETRY_HPP
#define KORVEX_TESTBED_MANAGED_GEOMETRY_HPP

#include <string>
#include <vector>

#include "drawing_records.hpp"

namespace tbgeo {

using tbrec::PointF;
using tbrec::RectF;

constexpr double kPi = 3.14159265358979323846;
// The catalogue rows of the point and rectangle arrays.
constexpr char kPointFRow[] = "2A1D6ECF";
constexpr char kPointRow[] = "DC6A195F";
constexpr char kRectFRow[] = "37056592";
constexpr char kRectRow[] = "D94E3781";

// A Point or PointF record (`integral`: the int32 one), a Rectangle or
// RectangleF record, as doubles.
PointF point_of(const void* record, bool integral);
RectF rect_of(const void* record, bool integral);
// The elements of a point or rectangle array argument, read as managed
// code reads it, as their coordinates; false after the reader's failure
// was reported, or, when the `parameter` is named, after
// ArgumentNullException for the null array, as the library refuses it.
bool read_records(const char* m8, bool integral, const void* variant,
                  std::vector<std::vector<double>>* out, const char* parameter = nullptr);
bool read_points(const char* m8, bool integral, const void* variant, std::vector<PointF>* out,
                 const char* parameter = nullptr);

// An affine transformation: m11, m12, m21, m22, dx, dy.
struct Affine {
    double m[6] = {1, 0, 0, 1, 0, 0};

    PointF apply(PointF p) const {
        return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
    }
    // The transformation `*this` followed by `b`.
    Affine then(const Affine& b) const {
        Affine r;
        r.m[0] = m[0] * b.m[0] + m[1] * b.m[2];
        r.m[1] = m[0] * b.m[1] + m[1] * b.m[3];
        r.m[2] = m[2] * b.m[0] + m[3] * b.m[2];
        r.m[3] = m[2] * b.m[1] + m[3] * b.m[3];
        r.m[4] = m[4] * b.m[0] + m[5] * b.m[2] + b.m[4];
        r.m[5] = m[4] * b.m[1] + m[5] * b.m[3] + b.m[5];
        return r;
    }
    double determinant() const { return m[0] * m[3] - m[1] * m[2]; }
    // The inverse transformation (of an invertible one: determinant() != 0).
    Affine inverted() const {
        const double d = determinant();
        Affine r;
        r.m[0] = m[3] / d;
        r.m[1] = -m[1] / d;
        r.m[2] = -m[2] / d;
        r.m[3] = m[0] / d;
        r.m[4] = (m[2] * m[5] - m[3] * m[4]) / d;
        r.m[5] = (m[1] * m[4] - m[0] * m[5]) / d;
        return r;
    }
};

// The elements kept by an object ("M11" ... "OffsetX", "OffsetY"; the
// identity's where none is kept), keeping them, and combining a
// transformation with them: before (order 0, prepend) or after (order 1).
Affine load_matrix(void* self);
void keep_matrix(void* self, const Affine& a);
void combine(void* self, const Affine& op, int32_t order);
Affine translation(double dx, double dy);
Affine scaling(double sx, double sy);
Affine rotation(double degrees);

// The figures of a path, in order: their points and whether each is closed.
struct Figure {
    std::vector<PointF> points;
    bool closed = false;
};
std::vector<Figure> figures(void* path);
// The shape of a region as the stand-ins keep it: everything (infinite),
// nothing (empty) or one rectangle. The set operations keep the rectangle
// around their result, so the shape of a union of rectangles apart, or of
// a rectangle with a hole excluded, is that rectangle. A rectangle holds
// the points from its left edge up to its right one, that edge excluded
// (left <= x < right), and so from its top to its bottom.
enum Extent { kInfinite = 0, kEmpty = 1, kRect = 2 };

struct Area {
    Extent extent = kInfinite;
    RectF rect{0, 0, 0, 0};

    bool contains(PointF p) const;
    // Whether the rectangle shares some of its surface with the shape (none
    // for a rectangle of no width or height).
    bool meets(const RectF& r) const;
};

// The set operations on shapes, in the order of the Region members.
enum Operation { kIntersect, kUnion, kXor, kExclude, kComplement };

Area area_of_rect(const RectF& r);
// The shape of a path: the rectangle around its points (empty for none).
Area area_of_path(void* path);
Area combine_areas(const Area& self, const Area& other, Operation op);
// The shape mapped by a transformation: a rectangle becomes the one around
// its mapped corners.
Area mapped(const Area& a, const Affine& t);
// The bounds of a shape: its rectangle, zero for an empty one, the
// library's huge square for an infinite one.
RectF area_bounds(const Area& a);
// The shape an object keeps in its property bag under `prefix` (a region:
// none; infinite where nothing is kept), keeping one, and a new Region of
// a shape.
Area load_area(void* object, const std::string& prefix = std::string());
void keep_area(void* object, const Area& a, const std::string& prefix = std::string());
void* region_new(const Area& a);
// The bounds of a region.
RectF region_bounds(void* region);

// Curves as the points of the lines that stand for them: an ellipse in a
// rectangle (a closed ring of points, starting at angle 0), a cubic Bezier
// from p0 to p3 (p0 excluded).
std::vector<PointF> ellipse_points(const RectF& r);
std::vector<PointF> bezier_points(PointF p0, PointF p1, PointF p2, PointF p3);

// The boxes text is drawn as (fonts.cpp): one for each line the text lays
// out in, in the em size given, from the layout's corner (a layout width
// above 0 breaks longer lines); none for empty lines.
std::vector<RectF> text_boxes(const std::u16string& text, double em_size, const RectF& layout);

}  // namespace tbgeo

#endif
