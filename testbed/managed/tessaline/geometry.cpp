// Geometry of the drawing interop assembly, where it does more than the
// generated stubs:
// - a matrix holds its six elements (m11, m12, m21, m22, dx, dy; the
//   identity until set) in its property bag ("M11" ... "OffsetX",
//   "OffsetY"); the constructors (six values, or a rectangle mapped onto
//   the parallelogram of three points), the transformations
//   (prepended unless the order says append), reset, invert and clone work
//   on them, and `Elements` lists them anew on each read;
// - a path keeps the points and point types of the figures added to it
//   (lines, line lists, rectangles, polygons, Beziers with their control
//   points, ellipses as four Beziers, strings as the boxes they are drawn
//   as; figures closed or started as a real path does; the types also as the byte[] property "PathTypes");
//   `PathPoints` and `PathData` give copies,
//   `GetBounds` the rectangle around the points (after a matrix, widened by
//   half a pen's width), zero for an empty path;
// - a region keeps its bounds: infinite when made, empty, or a rectangle
//   that the set operations, translation and transformation move; an
//   infinite region's bounds are the library's huge square around the
//   origin, an empty region's are zero. `IsVisible` answers whether the
//   point or rectangle meets that shape (an infinite region holds every
//   point, an empty one none). Scripted results of IsEmpty, IsInfinite
//   and IsVisible are answered instead of the kept state.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core.hpp"
#include "drawing_records.hpp"
#include "generic_control.h"
#include "geometry.hpp"
#include "stubs.hpp"

namespace tbgeo {

// Reads a raw point record passed in from managed code. The flag must match the record behind the
// pointer, since it decides how many bytes are copied: the integer form is read as a
// `tbrec::Point` and widened, the other is copied straight into a `PointF`, whose two coordinates
// are doubles. Copying bytes avoids any demand on the alignment of the pointer.
PointF point_of(const void* record, bool integral) {
    if (integral) {
        tbrec::Point p{};
        std::memcpy(&p, record, sizeof p);
        return {static_cast<double>(p.x), static_cast<double>(p.y)};
    }
    PointF p{};
    std::memcpy(&p, record, sizeof p);
    return p;
}

// Works as `point_of` does, for four values. Position and size come over as they are, so a
// negative or zero width passes through here; `area_of_rect` and `matrix_onto` are where such
// sizes are dealt with.
RectF rect_of(const void* record, bool integral) {
    if (integral) {
        tbrec::Rect r{};
        std::memcpy(&r, record, sizeof r);
        return {static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
                static_cast<double>(r.height)};
    }
    RectF r{};
    std::memcpy(&r, record, sizeof r);
    return r;
}

// The elements of a point or rectangle array argument, read as managed code
// reads it, as their coordinates (int32 or double each); false after the
// reader's failure was reported.
bool read_records(const char* m8, bool integral, const void* variant,
                  std::vector<std::vector<double>>* out, const char* parameter) {
    std::vector<std::string> records;
    bool is_null = false;
    if (!tbs::read_array(m8, variant, &records, &is_null)) return false;
    // A null array is refused only when the caller names a parameter for the message. Without a
    // name the function goes on with whatever records were read.
    if (is_null && parameter) return tbm::null_argument(parameter);
    const std::size_t width = integral ? sizeof(int32_t) : sizeof(double);
    for (const std::string& bytes : records) {
        std::vector<double> values;
        // Cuts each record into values of one width, so a 16-byte integer rectangle gives four
        // numbers and a 16-byte double point gives two. Bytes left over that do not fill a whole
        // value are dropped.
        for (std::size_t at = 0; at + width <= bytes.size(); at += width) {
            if (integral) {
                int32_t v = 0;
                std::memcpy(&v, bytes.data() + at, sizeof v);
                values.push_back(v);
            } else {
                double v = 0;
                std::memcpy(&v, bytes.data() + at, sizeof v);
                values.push_back(v);
            }
        }
        // Rows are appended, so what the caller's list held before stays in front.
        out->push_back(values);
    }
    return true;
}

bool read_points(const char* m8, bool integral, const void* variant, std::vector<PointF>* out,
                 const char* parameter) {
    std::vector<std::vector<double>> rows;
    if (!read_records(m8, integral, variant, &rows, parameter)) return false;
    // A record with fewer than two values becomes (0, 0) instead of being dropped, which keeps the
    // number of points equal to the number of array elements. Callers such as `matrix_onto` and
    // `add_beziers` judge the input by that count.
    for (const auto& r : rows) out->push_back(r.size() >= 2 ? PointF{r[0], r[1]} : PointF{0, 0});
    return true;
}

// ---------------------------------------------------------------------------
// Matrix

namespace {
// The order is that of `Affine::m`: index 0 to 3 are the linear part and 4 and 5 the offsets.
// `load_matrix` and `keep_matrix` both walk this list by index, so the names may not be reordered
// on their own.
const char* const kElementNames[6] = {"M11", "M12", "M21", "M22", "OffsetX", "OffsetY"};
}  // namespace

// Starts from the identity and overwrites just the elements whose property exists. An object on
// which nothing was stored therefore acts as the identity, not as a matrix of zeros.
Affine load_matrix(void* self) {
    Affine a;
    for (int i = 0; i < 6; ++i) {
        if (tb_prop_kind(self, kElementNames[i]) != TB_VAL_ABSENT)
            a.m[i] = tbs::get_double(self, kElementNames[i]);
    }
    return a;
}

void keep_matrix(void* self, const Affine& a) {
    // Each element is rounded to single precision before it is stored as a double, so 0.1 is kept
    // as about 0.1000000015. The arithmetic runs in doubles, but every stored step is rounded, and
    // reading the properties gives the same value as the float getters.
    for (int i = 0; i < 6; ++i) tbs::put(self, kElementNames[i], static_cast<double>(static_cast<float>(a.m[i])));
}

// Combines `op` with the matrix: before it (prepend, order 0) or after it
// (append, order 1).
void combine(void* self, const Affine& op, int32_t order) {
    // Order 1 appends, and every other value prepends. Take a matrix that scales by 2 and a
    // translation by (10, 0): prepended, a point is moved first and then scaled, which gives an
    // offset of 20; appended, it is scaled first and the offset stays 10.
    const Affine current = load_matrix(self);
    keep_matrix(self, order == 1 ? current.then(op) : op.then(current));
}

// Changes just the two offsets of an identity matrix, so the linear part leaves directions and
// sizes alone.
Affine translation(double dx, double dy) {
    Affine a;
    a.m[4] = dx;
    a.m[5] = dy;
    return a;
}

Affine scaling(double sx, double sy) {
    Affine a;
    a.m[0] = sx;
    a.m[3] = sy;
    return a;
}

// Takes degrees, while the standard functions want radians. With x' = x*m11 + y*m21 + dx and y' =
// x*m12 + y*m22 + dy, 90 degrees sends (1, 0) to (0, 1), which looks clockwise where y grows
// downwards. The minus sign belongs in m21; moving it to m12 would turn the other way.
Affine rotation(double degrees) {
    const double r = degrees * kPi / 180.0;
    Affine a;
    a.m[0] = std::cos(r);
    a.m[1] = std::sin(r);
    a.m[2] = -std::sin(r);
    a.m[3] = std::cos(r);
    return a;
}

}  // namespace tbgeo

namespace {

using namespace tbgeo;

// The first name identifies the binding for calls, scripted results and the override table; the
// second is the managed type name under which new objects are made. The two are not
// interchangeable.
const char kMatrixType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Matrix_0B05A18F";
const char kMatrix[] = "System.Drawing.Drawing2D.Matrix";

// The target must have room for four doubles, the size of a `RectF`. The `GetBounds` entries state
// the same size to `expect_zeroed` before they write.
void write_rect(void* out, const RectF& r) { std::memcpy(out, &r, sizeof r); }

// The horizontal shear goes into m21 and the vertical one into m12, because x' takes its share of
// y from m21. With sx = 2 and sy = 0 the point (1, 3) becomes (1 + 2*3, 3) = (7, 3).
Affine shearing(double sx, double sy) {
    Affine a;
    a.m[1] = sy;
    a.m[2] = sx;
    return a;
}

// Moves the pivot to the origin, turns, and moves it back; the order of the three steps is what
// keeps the pivot fixed. For 90 degrees about (10, 10), the point (20, 10) goes to (10, 0), then
// (0, 10), then (10, 20).
Affine rotation_at(double degrees, const void* point) {
    const PointF p = point_of(point, false);
    return translation(-p.x, -p.y).then(rotation(degrees)).then(translation(p.x, p.y));
}

// The common gate of the entries: work is done only if the call did not throw and the object is
// still live. The throw is tested first, so `require_live` is not run on top of an exception that
// the call has already produced.
bool live(tbm::Call& call, void* self) { return !call.threw() && tbm::require_live(self); }

void* matrix_ctor_000() {
    tbm::Call call(kMatrixType, "ctor_000_Matrix");
    // A constructor whose call threw returns null, unless `despite_throw` says that this entry is
    // to go on all the same; then the object is built as usual. The other constructors here follow
    // the same pattern.
    if (call.threw() && !tbs::despite_throw(kMatrixType, "ctor_000_Matrix")) return nullptr;
    void* self = tb_object_new(kMatrix, 0);
    keep_matrix(self, Affine());
    return self;
}

void* matrix_ctor_001(float a0, float a1, float a2, float a3, float a4, float a5) {
    tbm::Call call(kMatrixType, "ctor_001_Matrix", static_cast<double>(a0), static_cast<double>(a1),
                   static_cast<double>(a2), static_cast<double>(a3), static_cast<double>(a4),
                   static_cast<double>(a5));
    if (call.threw() && !tbs::despite_throw(kMatrixType, "ctor_001_Matrix")) return nullptr;
    void* self = tb_object_new(kMatrix, 0);
    Affine a;
    const float values[6] = {a0, a1, a2, a3, a4, a5};
    for (int i = 0; i < 6; ++i) a.m[i] = values[i];
    keep_matrix(self, a);
    return self;
}

// The matrix that maps a rectangle onto the parallelogram of three points
// (the images of its upper-left, upper-right and lower-left corners).
void* matrix_onto(const char* entry, const void* rect, bool integral, const char* m8,
                  const void* points) {
    // The call is made under the entry name handed in, because two constructors share this body.
    // The one `integral` flag governs both the rectangle and the points, so the two arguments are
    // of the same number type.
    tbm::Call call(kMatrixType, entry, tbm::Ptr{rect}, tbs::ArrArg{m8, points});
    if (call.threw() && !tbs::despite_throw(kMatrixType, entry)) return nullptr;
    std::vector<PointF> p;
    if (!read_points(m8, integral, points, &p)) return nullptr;
    const RectF r = rect_of(rect, integral);
    // The count must be exactly three, and a zero width or height would mean a division by zero
    // below. Negative sizes are accepted and give a mirrored matrix. The object is made only after
    // these checks, so a refused call leaves none behind.
    if (p.size() != 3 || r.width == 0 || r.height == 0) {
        tbm::raise("System.ArgumentException", "Parameter is not valid.");
        return nullptr;
    }
    // The upper edge divided by the width gives the image of one unit in x, and the left edge
    // divided by the height that of one unit in y. For the rectangle (1, 2, 10, 20) and the points
    // (5, 5), (25, 5), (5, 45), m11 = 20/10 = 2, m22 = 40/20 = 2, and m12 and m21 are 0.
    Affine a;
    a.m[0] = (p[1].x - p[0].x) / r.width;
    a.m[1] = (p[1].y - p[0].y) / r.width;
    a.m[2] = (p[2].x - p[0].x) / r.height;
    a.m[3] = (p[2].y - p[0].y) / r.height;
    // The offsets are chosen last, since they need the linear part: they make the rectangle's own
    // corner land on the first point. In the example dx = 5 - 2*1 - 0*2 = 3 and dy = 5 - 0*1 - 2*2
    // = 1, so (1, 2) goes to (5, 5).
    a.m[4] = p[0].x - a.m[0] * r.x - a.m[2] * r.y;
    a.m[5] = p[0].y - a.m[1] * r.x - a.m[3] * r.y;
    void* self = tb_object_new(kMatrix, 0);
    keep_matrix(self, a);
    return self;
}

void* matrix_ctor_002(const void* a0, const void* a1) {
    return matrix_onto("ctor_002_Matrix", a0, false, "2A1D6ECF", a1);
}

void* matrix_ctor_003(const void* a0, const void* a1) {
    return matrix_onto("ctor_003_Matrix", a0, true, "DC6A195F", a1);
}

void multiply(void* self, void* other, int32_t order) {
    // This runs after the check of the matrix itself, so a dead `self` is reported before a null
    // argument.
    if (!other) {
        tbm::raise("System.ArgumentNullException", "Value cannot be null.\nParameter name: matrix");
        return;
    }
    // The other matrix is loaded into a copy before anything is stored, so multiplying a matrix by
    // itself works and squares it.
    if (tbm::require_live(other)) combine(self, load_matrix(other), order);
}

// The forms without an order argument pass 0, which `combine` takes as prepend. This holds for the
// whole family below, from Multiply to Shear.
void matrix_Multiply0(void* self, void* a0) {
    tbm::Call call(kMatrixType, "call_000_Multiply", self, a0);
    if (live(call, self)) multiply(self, a0, 0);
}

void matrix_Multiply1(void* self, void* a0, int32_t a1) {
    tbm::Call call(kMatrixType, "call_001_Multiply", self, a0, static_cast<int64_t>(a1));
    if (live(call, self)) multiply(self, a0, a1);
}

void matrix_Translate0(void* self, float a0, float a1) {
    tbm::Call call(kMatrixType, "call_000_Translate", self, static_cast<double>(a0), static_cast<double>(a1));
    if (live(call, self)) combine(self, translation(a0, a1), 0);
}

void matrix_Translate1(void* self, float a0, float a1, int32_t a2) {
    tbm::Call call(kMatrixType, "call_001_Translate", self, static_cast<double>(a0), static_cast<double>(a1),
                   static_cast<int64_t>(a2));
    if (live(call, self)) combine(self, translation(a0, a1), a2);
}

void matrix_Scale0(void* self, float a0, float a1) {
    tbm::Call call(kMatrixType, "call_000_Scale", self, static_cast<double>(a0), static_cast<double>(a1));
    if (live(call, self)) combine(self, scaling(a0, a1), 0);
}

void matrix_Scale1(void* self, float a0, float a1, int32_t a2) {
    tbm::Call call(kMatrixType, "call_001_Scale", self, static_cast<double>(a0), static_cast<double>(a1),
                   static_cast<int64_t>(a2));
    if (live(call, self)) combine(self, scaling(a0, a1), a2);
}

void matrix_Rotate0(void* self, float a0) {
    tbm::Call call(kMatrixType, "call_000_Rotate", self, static_cast<double>(a0));
    if (live(call, self)) combine(self, rotation(a0), 0);
}

void matrix_Rotate1(void* self, float a0, int32_t a1) {
    tbm::Call call(kMatrixType, "call_001_Rotate", self, static_cast<double>(a0), static_cast<int64_t>(a1));
    if (live(call, self)) combine(self, rotation(a0), a1);
}

void matrix_RotateAt0(void* self, float a0, const void* a1) {
    tbm::Call call(kMatrixType, "call_000_RotateAt", self, static_cast<double>(a0), tbm::Ptr{a1});
    if (live(call, self)) combine(self, rotation_at(a0, a1), 0);
}

void matrix_RotateAt1(void* self, float a0, const void* a1, int32_t a2) {
    tbm::Call call(kMatrixType, "call_001_RotateAt", self, static_cast<double>(a0), tbm::Ptr{a1},
                   static_cast<int64_t>(a2));
    if (live(call, self)) combine(self, rotation_at(a0, a1), a2);
}

void matrix_Shear0(void* self, float a0, float a1) {
    tbm::Call call(kMatrixType, "call_000_Shear", self, static_cast<double>(a0), static_cast<double>(a1));
    if (live(call, self)) combine(self, shearing(a0, a1), 0);
}

void matrix_Shear1(void* self, float a0, float a1, int32_t a2) {
    tbm::Call call(kMatrixType, "call_001_Shear", self, static_cast<double>(a0), static_cast<double>(a1),
                   static_cast<int64_t>(a2));
    if (live(call, self)) combine(self, shearing(a0, a1), a2);
}

void matrix_Reset(void* self) {
    tbm::Call call(kMatrixType, "call_000_Reset", self);
    // Writes all six identity values instead of removing the properties; `load_matrix` reads the
    // same matrix either way.
    if (live(call, self)) keep_matrix(self, Affine());
}

void matrix_Invert(void* self) {
    tbm::Call call(kMatrixType, "call_000_Invert", self);
    if (!live(call, self)) return;
    const Affine a = load_matrix(self);
    const double d = a.determinant();
    // The test is for exactly zero. A matrix with the elements 2, 4, 1, 2 has the determinant 2*2
    // - 4*1 = 0 and is refused; the exception is raised before anything is stored, so the matrix
    // keeps its values. `IsInvertible` uses the same test, so the two agree.
    if (d == 0.0) {
        tbm::raise("System.ArgumentException", "Parameter is not valid.");
        return;
    }
    keep_matrix(self, a.inverted());
}

void* matrix_Clone(void* self) {
    tbm::Call call(kMatrixType, "call_000_Clone", self);
    // Does not use `live`, because a throwing call may still have to return an object when
    // `despite_throw` asks for it. The source must be live in either case, as its elements are
    // read below.
    if ((call.threw() && !tbs::despite_throw(kMatrixType, "call_000_Clone")) || !tbm::require_live(self))
        return nullptr;
    // A scripted result replaces the copy, and the real elements are then not looked at. Without
    // one, the clone gets its own properties, so later changes to either matrix do not reach the
    // other.
    if (tb_scripted_result(kMatrixType, "Clone") != nullptr)
        return tbs::result_object(kMatrixType, "Clone", kMatrix);
    void* copy = tb_object_new(kMatrix, 0);
    keep_matrix(copy, load_matrix(self));
    return copy;
}

void* matrix_get_Elements(void* self) {
    tbm::Call call(kMatrixType, "get_Elements", self);
    if (!live(call, self)) return nullptr;
    if (tb_scripted_result(kMatrixType, "get_Elements") != nullptr)
        return tbs::result_array(kMatrixType, "get_Elements", "FCB07591");
    // Builds a fresh array on each read, so writing into a returned array does not change the
    // matrix. The elements are handed over as four-byte floats, so `value` must stay a float: its
    // size is the number of bytes set.
    const Affine a = load_matrix(self);
    void* array = tbg_array_new("FCB07591", 6);
    for (int i = 0; i < 6; ++i) {
        const float value = static_cast<float>(a.m[i]);
        tbg_array_set_bytes(array, i, &value, sizeof value);
    }
    return array;
}

float matrix_get_OffsetX(void* self) {
    tbm::Call call(kMatrixType, "get_OffsetX", self);
    // A call that threw or an object that is no longer live gives 0, which a caller can't tell
    // from a real offset of 0 by the return value alone.
    return live(call, self) ? static_cast<float>(load_matrix(self).m[4]) : 0.0f;
}

float matrix_get_OffsetY(void* self) {
    tbm::Call call(kMatrixType, "get_OffsetY", self);
    return live(call, self) ? static_cast<float>(load_matrix(self).m[5]) : 0.0f;
}

bool matrix_get_IsIdentity(void* self) {
    tbm::Call call(kMatrixType, "get_IsIdentity", self);
    if (!live(call, self)) return false;
    const Affine a = load_matrix(self);
    const Affine identity;
    // Compares the six values exactly, with no tolerance. Steps that cancel out on paper count as
    // identity only if their rounded results are exactly 1 and 0.
    return std::equal(a.m, a.m + 6, identity.m);
}

bool matrix_get_IsInvertible(void* self) {
    tbm::Call call(kMatrixType, "get_IsInvertible", self);
    return live(call, self) && load_matrix(self).determinant() != 0.0;
}

// Each name here is the one that the function also hands to `tbm::Call`, so a renamed entry has to
// be changed in both places. The functions are template arguments, which lets `tbm::entry` be
// formed from their signatures.
TB_BINDING_OVERRIDE(kMatrixType, {
    {"ctor_000_Matrix", tbm::entry<&matrix_ctor_000>()},
    {"ctor_001_Matrix", tbm::entry<&matrix_ctor_001>()},
    {"ctor_002_Matrix", tbm::entry<&matrix_ctor_002>()},
    {"ctor_003_Matrix", tbm::entry<&matrix_ctor_003>()},
    {"call_000_Multiply", tbm::entry<&matrix_Multiply0>()},
    {"call_001_Multiply", tbm::entry<&matrix_Multiply1>()},
    {"call_000_Translate", tbm::entry<&matrix_Translate0>()},
    {"call_001_Translate", tbm::entry<&matrix_Translate1>()},
    {"call_000_Scale", tbm::entry<&matrix_Scale0>()},
    {"call_001_Scale", tbm::entry<&matrix_Scale1>()},
    {"call_000_Rotate", tbm::entry<&matrix_Rotate0>()},
    {"call_001_Rotate", tbm::entry<&matrix_Rotate1>()},
    {"call_000_RotateAt", tbm::entry<&matrix_RotateAt0>()},
    {"call_001_RotateAt", tbm::entry<&matrix_RotateAt1>()},
    {"call_000_Shear", tbm::entry<&matrix_Shear0>()},
    {"call_001_Shear", tbm::entry<&matrix_Shear1>()},
    {"call_000_Reset", tbm::entry<&matrix_Reset>()},
    {"call_000_Invert", tbm::entry<&matrix_Invert>()},
    {"call_000_Clone", tbm::entry<&matrix_Clone>()},
    {"get_Elements", tbm::entry<&matrix_get_Elements>()},
    {"get_OffsetX", tbm::entry<&matrix_get_OffsetX>()},
    {"get_OffsetY", tbm::entry<&matrix_get_OffsetY>()},
    {"get_IsIdentity", tbm::entry<&matrix_get_IsIdentity>()},
    {"get_IsInvertible", tbm::entry<&matrix_get_IsInvertible>()},
});

// ---------------------------------------------------------------------------
// GraphicsPath

const char kPathType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_Graphics_E8B9B59C";
const char kPath[] = "System.Drawing.Drawing2D.GraphicsPath";
const char kPathData[] = "System.Drawing.Drawing2D.PathData";

// Point types of a path.
constexpr uint8_t kStart = 0, kLine = 1, kBezier = 3, kClosed = 0x80;

// The figures of a path, attached to its managed object.
struct Path {
    // `points` and `types` run in parallel, one type byte for each point, and every method adds to
    // both together. `figure_open` tells whether the next point continues the last figure or
    // starts a new one.
    std::vector<PointF> points;
    std::string types;
    bool figure_open = false;

    // The first point of a figure gets the start type and the following ones the line type. Adding
    // the lines (0, 0)-(10, 0) and (20, 0)-(30, 0) one after the other gives the types 0, 1, 1, 1:
    // the second line is joined to the first through a connecting piece from (10, 0) to (20, 0).
    void line_to(PointF p) {
        types.push_back(static_cast<char>(figure_open ? kLine : kStart));
        points.push_back(p);
        figure_open = true;
    }
    // A cubic Bezier from the last point: its two control points and its
    // end, kept as the library keeps them.
    void bezier_to(PointF c1, PointF c2, PointF end) {
        // Stores three points of the Bezier type and leaves `figure_open` as it is. The start
        // point is not stored here, so a `line_to` or an earlier curve must come first; `figures`
        // reads the points back in the same groups of three.
        for (const PointF& p : {c1, c2, end}) {
            types.push_back(static_cast<char>(kBezier));
            points.push_back(p);
        }
    }
    // Closing adds no point: it sets the flag bit on the type of the last one, so a final line
    // point 1 becomes 0x81. Closing the same figure twice changes nothing, and on a path with no
    // points just the open state is cleared.
    void close() {
        if (!types.empty()) types.back() = static_cast<char>(types.back() | kClosed);
        figure_open = false;
    }
    // Clears the open state first, so the corners form a figure of their own and are not joined to
    // one that was still open. A rectangle added this way gets the types 0, 1, 1, 0x81.
    void closed_figure(const std::vector<PointF>& corners) {
        figure_open = false;
        for (const PointF& p : corners) line_to(p);
        close();
    }
    void rectangle(const RectF& r) {
        // The corners go round the rectangle from its origin, across the top, down and back, so
        // consecutive points share an edge. The fourth edge comes from the closing flag, not from
        // a fifth point.
        closed_figure({{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height},
                       {r.x, r.y + r.height}});
    }
};

Path& path_of(void* self) {
    // The `Path` is made on first use, so path objects that were not built by `path_from` get an
    // empty one here, and the returned reference is valid in every case. The managed object owns
    // it: the deleter handed to `tbrt_attach` frees it, so callers must not.
    auto* path = static_cast<Path*>(tbrt_attached(self));
    if (!path) {
        path = new Path();
        tbrt_attach(self, path, [](void* p) { delete static_cast<Path*>(p); });
    }
    return *path;
}

// The point types are also kept as the object's byte[] property
// "PathTypes", which the generated getter gives back.
void keep_types(void* self) {
    // This property is a copy and does not follow `types` by itself. Each function that changes
    // the types calls this afterwards; `path_StartFigure` and `path_Transform` do not need to, as
    // they leave the types alone.
    tbs::put_byte_data(self, "PathTypes", path_of(self).types);
}

// The bounds of points, zero for none.
RectF bounds_of(const std::vector<PointF>& points) {
    if (points.empty()) return {0, 0, 0, 0};
    // Starting from the first point and not from zero matters: for points that all lie right of
    // 100, a start at zero would stretch the box to the origin. Control points of Beziers count
    // like the others, so the box can be larger than the curve that is drawn.
    double left = points[0].x, top = points[0].y, right = left, bottom = top;
    for (const PointF& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

// Takes the points by value, so `path_bounds` can map them without changing the path. A null
// matrix or one that is no longer live leaves them as they are.
std::vector<PointF> transformed(std::vector<PointF> points, void* matrix) {
    if (matrix && tb_handle_is_live(matrix)) {
        const Affine a = load_matrix(matrix);
        for (PointF& p : points) p = a.apply(p);
    }
    return points;
}

// A path made from points and their types (pairs up to the shorter list).
void* path_from(const char* m8, bool integral, const void* points, const void* types,
                int32_t fill_mode) {
    std::vector<PointF> pts;
    if (!read_points(m8, integral, points, &pts)) return nullptr;
    const std::string bytes = tbs::byte_data(types);
    void* self = tb_object_new(kPath, 0);
    tbs::put(self, "FillMode", static_cast<int64_t>(fill_mode));
    Path& path = path_of(self);
    // Points and types are added in pairs, so the two lists stay equally long even if the arrays
    // were not: four points with three types give a path of three. The type bytes are kept as
    // given.
    for (std::size_t i = 0; i < pts.size() && i < bytes.size(); ++i) {
        path.points.push_back(pts[i]);
        path.types.push_back(bytes[i]);
    }
    // The last type decides whether the path can be continued. After a final 1 an added line joins
    // on, after a final 0x81 it starts a new figure, and a path without points starts closed.
    path.figure_open = !path.types.empty() && !(path.types.back() & kClosed);
    keep_types(self);
    return self;
}

// The four constructors differ in the number type of the points and in the fill mode, which is 0
// where the caller gives none. The row constant and the `integral` flag go together and have to be
// changed as a pair.
void* path_ctor_002(const void* a0, const void* a1) {
    tbm::Call call(kPathType, "ctor_002_GraphicsPath", tbs::ArrArg{kPointRow, a0}, tbs::BytesArg{a1});
    if (call.threw() && !tbs::despite_throw(kPathType, "ctor_002_GraphicsPath")) return nullptr;
    return path_from(kPointRow, true, a0, a1, 0);
}

void* path_ctor_003(const void* a0, const void* a1) {
    tbm::Call call(kPathType, "ctor_003_GraphicsPath", tbs::ArrArg{kPointFRow, a0}, tbs::BytesArg{a1});
    if (call.threw() && !tbs::despite_throw(kPathType, "ctor_003_GraphicsPath")) return nullptr;
    return path_from(kPointFRow, false, a0, a1, 0);
}

void* path_ctor_004(const void* a0, const void* a1, int32_t a2) {
    tbm::Call call(kPathType, "ctor_004_GraphicsPath", tbs::ArrArg{kPointRow, a0}, tbs::BytesArg{a1},
                   static_cast<int64_t>(a2));
    if (call.threw() && !tbs::despite_throw(kPathType, "ctor_004_GraphicsPath")) return nullptr;
    return path_from(kPointRow, true, a0, a1, a2);
}

void* path_ctor_005(const void* a0, const void* a1, int32_t a2) {
    tbm::Call call(kPathType, "ctor_005_GraphicsPath", tbs::ArrArg{kPointFRow, a0}, tbs::BytesArg{a1},
                   static_cast<int64_t>(a2));
    if (call.threw() && !tbs::despite_throw(kPathType, "ctor_005_GraphicsPath")) return nullptr;
    return path_from(kPointFRow, false, a0, a1, a2);
}

// Both ends go through `line_to`, so the first end is joined to a figure that is still open, and
// the line itself does not close anything.
void add_line(void* self, PointF a, PointF b) {
    Path& path = path_of(self);
    path.line_to(a);
    path.line_to(b);
    keep_types(self);
}

void path_AddLine0(void* self, const void* a0, const void* a1) {
    tbm::Call call(kPathType, "call_000_AddLine", self, tbm::Ptr{a0}, tbm::Ptr{a1});
    if (live(call, self)) add_line(self, point_of(a0, true), point_of(a1, true));
}

void path_AddLine1(void* self, const void* a0, const void* a1) {
    tbm::Call call(kPathType, "call_001_AddLine", self, tbm::Ptr{a0}, tbm::Ptr{a1});
    if (live(call, self)) add_line(self, point_of(a0, false), point_of(a1, false));
}

void path_AddLine2(void* self, int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
    tbm::Call call(kPathType, "call_002_AddLine", self, static_cast<int64_t>(a0), static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3));
    if (live(call, self)) add_line(self, {double(a0), double(a1)}, {double(a2), double(a3)});
}

void path_AddLine3(void* self, float a0, float a1, float a2, float a3) {
    tbm::Call call(kPathType, "call_003_AddLine", self, static_cast<double>(a0), static_cast<double>(a1),
                   static_cast<double>(a2), static_cast<double>(a3));
    if (live(call, self)) add_line(self, {a0, a1}, {a2, a3});
}

void add_lines(void* self, const char* m8, bool integral, const void* a0) {
    std::vector<PointF> points;
    // The array is read in full before the path is touched, so a failed read leaves the path as it
    // was. `add_polygon`, `add_rectangles` and `add_beziers` keep to the same order.
    if (!read_points(m8, integral, a0, &points)) return;
    Path& path = path_of(self);
    for (const PointF& p : points) path.line_to(p);
    keep_types(self);
}

void path_AddLines0(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_000_AddLines", self, tbs::ArrArg{kPointRow, a0});
    if (live(call, self)) add_lines(self, kPointRow, true, a0);
}

void path_AddLines1(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_001_AddLines", self, tbs::ArrArg{kPointFRow, a0});
    if (live(call, self)) add_lines(self, kPointFRow, false, a0);
}

void add_polygon(void* self, const char* m8, bool integral, const void* a0) {
    std::vector<PointF> points;
    if (!read_points(m8, integral, a0, &points)) return;
    path_of(self).closed_figure(points);
    keep_types(self);
}

void path_AddPolygon0(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_000_AddPolygon", self, tbs::ArrArg{kPointRow, a0});
    if (live(call, self)) add_polygon(self, kPointRow, true, a0);
}

void path_AddPolygon1(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_001_AddPolygon", self, tbs::ArrArg{kPointFRow, a0});
    if (live(call, self)) add_polygon(self, kPointFRow, false, a0);
}

void path_AddRectangle0(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_000_AddRectangle", self, tbm::Ptr{a0});
    if (!live(call, self)) return;
    path_of(self).rectangle(rect_of(a0, true));
    keep_types(self);
}

void path_AddRectangle1(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_001_AddRectangle", self, tbm::Ptr{a0});
    if (!live(call, self)) return;
    path_of(self).rectangle(rect_of(a0, false));
    keep_types(self);
}

void add_rectangles(void* self, const char* m8, bool integral, const void* a0) {
    std::vector<std::vector<double>> rects;
    if (!read_records(m8, integral, a0, &rects)) return;
    for (const auto& r : rects) {
        // Rows with fewer than four values are skipped. Every other row becomes a closed figure of
        // its own, so neighbouring rectangles are not joined by lines.
        if (r.size() >= 4) path_of(self).rectangle({r[0], r[1], r[2], r[3]});
    }
    keep_types(self);
}

void path_AddRectangles0(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_000_AddRectangles", self, tbs::ArrArg{kRectRow, a0});
    if (live(call, self)) add_rectangles(self, kRectRow, true, a0);
}

void path_AddRectangles1(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_001_AddRectangles", self, tbs::ArrArg{kRectFRow, a0});
    if (live(call, self)) add_rectangles(self, kRectFRow, false, a0);
}

void path_CloseFigure(void* self) {
    tbm::Call call(kPathType, "call_000_CloseFigure", self);
    if (!live(call, self)) return;
    path_of(self).close();
    keep_types(self);
}

void path_CloseAllFigures(void* self) {
    tbm::Call call(kPathType, "call_000_CloseAllFigures", self);
    if (!live(call, self)) return;
    Path& path = path_of(self);
    for (std::size_t i = 0; i < path.types.size(); ++i) {
        // A point ends its figure if it is the last of all or if the next one is a start. The
        // types 0, 1, 1, 0, 1 become 0, 1, 0x81, 0, 0x81. Looking ahead works while flags are
        // being set, because the type at i + 1 has not been altered yet.
        const bool last = i + 1 == path.types.size() || path.types[i + 1] == kStart;
        if (last) path.types[i] = static_cast<char>(path.types[i] | kClosed);
    }
    path.figure_open = false;
    keep_types(self);
}

void path_StartFigure(void* self) {
    tbm::Call call(kPathType, "call_000_StartFigure", self);
    // Just clears the open state. Nothing is stored until the next point arrives, which then gets
    // the start type; the figure before it stays open, without a closing flag.
    if (live(call, self)) path_of(self).figure_open = false;
}

void path_Reset(void* self) {
    tbm::Call call(kPathType, "call_000_Reset", self);
    if (!live(call, self)) return;
    // Assigns an empty value into the attached `Path` instead of replacing the attachment, so the
    // object goes on owning the same one. The fill mode lives in the property bag and has to be
    // reset separately below.
    path_of(self) = Path();
    keep_types(self);
    tbs::put(self, "FillMode", static_cast<int64_t>(0));
}

void path_Transform(void* self, void* a0) {
    tbm::Call call(kPathType, "call_000_Transform", self, a0);
    if (!live(call, self)) return;
    Path& path = path_of(self);
    // Maps the kept points for good, control points included, unlike `path_bounds`, which maps a
    // copy. Types and the open state stay, so figures keep their shape and can still be continued.
    path.points = transformed(path.points, a0);
}

int32_t path_get_PointCount(void* self) {
    tbm::Call call(kPathType, "get_PointCount", self);
    if (!live(call, self)) return 0;
    // Counts the stored points, control points included. A path with one ellipse has 13: the start
    // and three for each of its four Beziers.
    return static_cast<int32_t>(path_of(self).points.size());
}

// Each element is copied as the bytes of a `PointF`. The array is new on each call, so a caller
// that writes into it does not move the path.
void* points_array(const std::vector<PointF>& points) {
    void* array = tbg_array_new(kPointFRow, static_cast<int64_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        tbg_array_set_bytes(array, static_cast<int64_t>(i), &points[i], sizeof points[i]);
    return array;
}

void* path_get_PathPoints(void* self) {
    tbm::Call call(kPathType, "get_PathPoints", self);
    if (!live(call, self)) return nullptr;
    if (tb_scripted_result(kPathType, "get_PathPoints") != nullptr)
        return tbs::result_array(kPathType, "get_PathPoints", kPointFRow);
    return points_array(path_of(self).points);
}

void* path_get_PathData(void* self) {
    tbm::Call call(kPathType, "get_PathData", self);
    if ((call.threw() && !tbs::despite_throw(kPathType, "get_PathData")) || !tbm::require_live(self))
        return nullptr;
    if (tb_scripted_result(kPathType, "get_PathData") != nullptr)
        return tbs::result_object(kPathType, "get_PathData", kPathData);
    const Path& path = path_of(self);
    void* data = tb_object_new(kPathData, 0);
    void* points = points_array(path.points);
    tbs::put_object(data, "Points", points);
    // The handle was needed just to fill the property, so it is released once `put_object` has
    // taken the array. The `data` object goes to the caller and is not freed here.
    tb_handle_free(points);
    tbs::put_byte_data(data, "Types", path.types);
    return data;
}

void path_GetLastPoint(void* self, void* out) {
    tbm::Call call(kPathType, "call_000_GetLastPoint", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(PointF));
    if (!live(call, self)) return;
    const Path& path = path_of(self);
    // For an empty path nothing is written, so the caller's buffer keeps the zeros that it is
    // expected to hold, which reads as (0, 0).
    if (!path.points.empty()) std::memcpy(out, &path.points.back(), sizeof(PointF));
}

void path_bounds(void* self, void* matrix, void* pen, void* out) {
    RectF r = bounds_of(transformed(path_of(self).points, matrix));
    // The pen widens the box after the matrix was applied, so its width is not scaled along. For
    // points from (0, 0) to (10, 0) and a pen of width 4 the result is (-2, -2, 14, 4). An empty
    // path is left out, or it would get a box of the pen's size around the origin instead of zero.
    if (pen && tb_handle_is_live(pen) && !path_of(self).points.empty()) {
        const double half = tbs::get_double(pen, "Width") / 2;
        r = {r.x - half, r.y - half, r.width + 2 * half, r.height + 2 * half};
    }
    write_rect(out, r);
}

void path_GetBounds0(void* self, void* out) {
    tbm::Call call(kPathType, "call_000_GetBounds", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(RectF));
    if (live(call, self)) path_bounds(self, nullptr, nullptr, out);
}

void path_GetBounds1(void* self, void* a0, void* out) {
    tbm::Call call(kPathType, "call_001_GetBounds", self, a0, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(RectF));
    if (live(call, self)) path_bounds(self, a0, nullptr, out);
}

void path_GetBounds2(void* self, void* a0, void* a1, void* out) {
    tbm::Call call(kPathType, "call_002_GetBounds", self, a0, a1, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(RectF));
    if (live(call, self)) path_bounds(self, a0, a1, out);
}

// A Bezier from p0 (joined to an open figure by a line) to p3.
void add_bezier(void* self, PointF p0, PointF p1, PointF p2, PointF p3) {
    Path& path = path_of(self);
    // The start point must go in before the curve, since `bezier_to` stores only the control
    // points and the end. On a new figure the four types are 0, 3, 3, 3; on an open one they are
    // 1, 3, 3, 3.
    path.line_to(p0);
    path.bezier_to(p1, p2, p3);
    keep_types(self);
}

void path_AddBezier0(void* self, const void* a0, const void* a1, const void* a2, const void* a3) {
    tbm::Call call(kPathType, "call_000_AddBezier", self, tbm::Ptr{a0}, tbm::Ptr{a1}, tbm::Ptr{a2}, tbm::Ptr{a3});
    if (live(call, self))
        add_bezier(self, point_of(a0, true), point_of(a1, true), point_of(a2, true), point_of(a3, true));
}

void path_AddBezier1(void* self, const void* a0, const void* a1, const void* a2, const void* a3) {
    tbm::Call call(kPathType, "call_001_AddBezier", self, tbm::Ptr{a0}, tbm::Ptr{a1}, tbm::Ptr{a2}, tbm::Ptr{a3});
    if (live(call, self))
        add_bezier(self, point_of(a0, false), point_of(a1, false), point_of(a2, false), point_of(a3, false));
}

void path_AddBezier2(void* self, int32_t a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                     int32_t a6, int32_t a7) {
    tbm::Call call(kPathType, "call_002_AddBezier", self, a0, a1, a2, a3, a4, a5, a6, a7);
    if (live(call, self))
        add_bezier(self, {double(a0), double(a1)}, {double(a2), double(a3)}, {double(a4), double(a5)},
                   {double(a6), double(a7)});
}

void path_AddBezier3(void* self, float a0, float a1, float a2, float a3, float a4, float a5, float a6,
                     float a7) {
    tbm::Call call(kPathType, "call_003_AddBezier", self, double(a0), double(a1), double(a2), double(a3),
                   double(a4), double(a5), double(a6), double(a7));
    if (live(call, self)) add_bezier(self, {a0, a1}, {a2, a3}, {a4, a5}, {a6, a7});
}

// A run of Beziers: a start point, then three points for each curve.
void add_beziers(void* self, const char* m8, bool integral, const void* a0) {
    std::vector<PointF> points;
    if (!read_points(m8, integral, a0, &points)) return;
    // Valid counts are 4, 7, 10 and so on: 5 points leave (5 - 1) % 3 = 1 and are refused. The
    // lower limit is tested first, which also keeps `size() - 1` from wrapping round for an empty
    // list and refuses a single point, which the remainder alone would let through.
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) {
        tbm::raise("System.ArgumentException", "Parameter is not valid.");
        return;
    }
    Path& path = path_of(self);
    path.line_to(points[0]);
    // Each curve starts where the one before ended, so the end point is not stored again. Seven
    // points give two rounds, at i = 1 and i = 4.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) path.bezier_to(points[i], points[i + 1], points[i + 2]);
    keep_types(self);
}

void path_AddBeziers0(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_000_AddBeziers", self, tbs::ArrArg{kPointRow, a0});
    if (live(call, self)) add_beziers(self, kPointRow, true, a0);
}

void path_AddBeziers1(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_001_AddBeziers", self, tbs::ArrArg{kPointFRow, a0});
    if (live(call, self)) add_beziers(self, kPointFRow, false, a0);
}

// An ellipse as the library keeps one: a closed figure of four Beziers,
// starting at its rightmost point.
void add_ellipse(void* self, const RectF& r) {
    // The share of the radius at which the control points must lie for a cubic Bezier to come very
    // close to a quarter of a circle, 4/3 * (sqrt(2) - 1). It is applied to each half axis
    // separately, which covers ellipses too.
    constexpr double kKappa = 0.5522847498;
    const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    const double rx = r.width / 2, ry = r.height / 2, kx = kKappa * rx, ky = kKappa * ry;
    Path& path = path_of(self);
    // Without this the ellipse would be joined by a line to a figure that is still open.
    path.figure_open = false;
    // For the rectangle (0, 0, 20, 10) the centre is (10, 5) and the curve runs from (20, 5) over
    // (10, 10), (0, 5) and (10, 0) back to (20, 5). The last curve ends on the start point itself,
    // and its type becomes 0x83, a Bezier point with the closing flag.
    path.line_to({cx + rx, cy});
    path.bezier_to({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    path.bezier_to({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    path.bezier_to({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    path.bezier_to({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    path.close();
    keep_types(self);
}

void path_AddEllipse0(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_000_AddEllipse", self, tbm::Ptr{a0});
    if (live(call, self)) add_ellipse(self, rect_of(a0, false));
}

void path_AddEllipse1(void* self, float a0, float a1, float a2, float a3) {
    tbm::Call call(kPathType, "call_001_AddEllipse", self, double(a0), double(a1), double(a2), double(a3));
    if (live(call, self)) add_ellipse(self, {a0, a1, a2, a3});
}

void path_AddEllipse2(void* self, const void* a0) {
    tbm::Call call(kPathType, "call_002_AddEllipse", self, tbm::Ptr{a0});
    if (live(call, self)) add_ellipse(self, rect_of(a0, true));
}

void path_AddEllipse3(void* self, int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
    tbm::Call call(kPathType, "call_003_AddEllipse", self, a0, a1, a2, a3);
    if (live(call, self)) add_ellipse(self, {double(a0), double(a1), double(a2), double(a3)});
}

// Text as the stand-ins draw it: a closed rectangle for each line's box
// (tbgeo::text_boxes), in the em size given, at the origin or in the
// layout rectangle.
void add_string(void* self, const void* text, float em_size, const RectF& layout) {
    // A null string is treated as empty text, so `text_boxes` still gets a valid string and
    // decides what boxes there are. The types are refreshed once, after the last box.
    const auto chars = tbs::string_text(text);
    for (const RectF& box : text_boxes(chars ? *chars : std::u16string(), em_size, layout))
        path_of(self).rectangle(box);
    keep_types(self);
}

// In all four forms `a1`, `a2` and `a5` go into the call and have no influence on the figures; the
// text, the em size and the position decide those. The two point forms pass a layout of zero size,
// which carries the origin alone.
void path_AddString0(void* self, const void* a0, void* a1, int32_t a2, float a3, const void* a4, void* a5) {
    tbm::Call call(kPathType, "call_000_AddString", self, tbs::StrArg{a0}, a1, a2, double(a3), tbm::Ptr{a4}, a5);
    const PointF at = point_of(a4, true);
    if (live(call, self)) add_string(self, a0, a3, {at.x, at.y, 0, 0});
}

void path_AddString1(void* self, const void* a0, void* a1, int32_t a2, float a3, const void* a4, void* a5) {
    tbm::Call call(kPathType, "call_001_AddString", self, tbs::StrArg{a0}, a1, a2, double(a3), tbm::Ptr{a4}, a5);
    const PointF at = point_of(a4, false);
    if (live(call, self)) add_string(self, a0, a3, {at.x, at.y, 0, 0});
}

void path_AddString2(void* self, const void* a0, void* a1, int32_t a2, float a3, const void* a4, void* a5) {
    tbm::Call call(kPathType, "call_002_AddString", self, tbs::StrArg{a0}, a1, a2, double(a3), tbm::Ptr{a4}, a5);
    if (live(call, self)) add_string(self, a0, a3, rect_of(a4, true));
}

void path_AddString3(void* self, const void* a0, void* a1, int32_t a2, float a3, const void* a4, void* a5) {
    tbm::Call call(kPathType, "call_003_AddString", self, tbs::StrArg{a0}, a1, a2, double(a3), tbm::Ptr{a4}, a5);
    if (live(call, self)) add_string(self, a0, a3, rect_of(a4, false));
}

// The path type is bound through two tables that have no name in common: the curves and strings
// here, the constructors, straight figures and queries in the next one.
TB_BINDING_OVERRIDE(kPathType, {
    {"call_000_AddBezier", tbm::entry<&path_AddBezier0>()},
    {"call_001_AddBezier", tbm::entry<&path_AddBezier1>()},
    {"call_002_AddBezier", tbm::entry<&path_AddBezier2>()},
    {"call_003_AddBezier", tbm::entry<&path_AddBezier3>()},
    {"call_000_AddBeziers", tbm::entry<&path_AddBeziers0>()},
    {"call_001_AddBeziers", tbm::entry<&path_AddBeziers1>()},
    {"call_000_AddEllipse", tbm::entry<&path_AddEllipse0>()},
    {"call_001_AddEllipse", tbm::entry<&path_AddEllipse1>()},
    {"call_002_AddEllipse", tbm::entry<&path_AddEllipse2>()},
    {"call_003_AddEllipse", tbm::entry<&path_AddEllipse3>()},
    {"call_000_AddString", tbm::entry<&path_AddString0>()},
    {"call_001_AddString", tbm::entry<&path_AddString1>()},
    {"call_002_AddString", tbm::entry<&path_AddString2>()},
    {"call_003_AddString", tbm::entry<&path_AddString3>()},
});

TB_BINDING_OVERRIDE(kPathType, {
    {"ctor_002_GraphicsPath", tbm::entry<&path_ctor_002>()},
    {"ctor_003_GraphicsPath", tbm::entry<&path_ctor_003>()},
    {"ctor_004_GraphicsPath", tbm::entry<&path_ctor_004>()},
    {"ctor_005_GraphicsPath", tbm::entry<&path_ctor_005>()},
    {"call_000_AddLine", tbm::entry<&path_AddLine0>()},
    {"call_001_AddLine", tbm::entry<&path_AddLine1>()},
    {"call_002_AddLine", tbm::entry<&path_AddLine2>()},
    {"call_003_AddLine", tbm::entry<&path_AddLine3>()},
    {"call_000_AddLines", tbm::entry<&path_AddLines0>()},
    {"call_001_AddLines", tbm::entry<&path_AddLines1>()},
    {"call_000_AddPolygon", tbm::entry<&path_AddPolygon0>()},
    {"call_001_AddPolygon", tbm::entry<&path_AddPolygon1>()},
    {"call_000_AddRectangle", tbm::entry<&path_AddRectangle0>()},
    {"call_001_AddRectangle", tbm::entry<&path_AddRectangle1>()},
    {"call_000_AddRectangles", tbm::entry<&path_AddRectangles0>()},
    {"call_001_AddRectangles", tbm::entry<&path_AddRectangles1>()},
    {"call_000_CloseFigure", tbm::entry<&path_CloseFigure>()},
    {"call_000_CloseAllFigures", tbm::entry<&path_CloseAllFigures>()},
    {"call_000_StartFigure", tbm::entry<&path_StartFigure>()},
    {"call_000_Reset", tbm::entry<&path_Reset>()},
    {"call_000_Transform", tbm::entry<&path_Transform>()},
    {"call_000_GetLastPoint", tbm::entry<&path_GetLastPoint>()},
    {"call_000_GetBounds", tbm::entry<&path_GetBounds0>()},
    {"call_001_GetBounds", tbm::entry<&path_GetBounds1>()},
    {"call_002_GetBounds", tbm::entry<&path_GetBounds2>()},
    {"get_PointCount", tbm::entry<&path_get_PointCount>()},
    {"get_PathPoints", tbm::entry<&path_get_PathPoints>()},
    {"get_PathData", tbm::entry<&path_get_PathData>()},
});

// ---------------------------------------------------------------------------
// Region

const char kRegionType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Region_90ED2467";
const char kRegion[] = "System.Drawing.Region";
// The bounds a real infinite region reports: a square of 2^23 around the origin.
constexpr double kInfiniteHalf = 4194304.0;

}  // namespace

namespace tbgeo {

// A region's kept state: "Extent" (absent: infinite; 1: empty; 2: the
// rectangle "Bounds.X", "Bounds.Y", "Bounds.Width", "Bounds.Height"), each
// name after the object's prefix.
const char* const kBoundNames[4] = {"Bounds.X", "Bounds.Y", "Bounds.Width", "Bounds.Height"};

// An area that is not a rectangle answers from its extent alone. A rectangle includes its left and
// top edges but not the right and bottom ones: (0, 0, 10, 10) holds (0, 0) and (9.5, 9.5), but not
// (10, 5). Adjoining rectangles therefore never both hold a point on their common edge.
bool Area::contains(PointF p) const {
    if (extent != kRect) return extent == kInfinite;
    return rect.x <= p.x && p.x < rect.x + rect.width && rect.y <= p.y && p.y < rect.y + rect.height;
}

// A tested rectangle without a positive width and height meets nothing, not even an infinite area,
// so that test must stay ahead of the infinite case. Touching is not enough: for x ranges 0 to 10
// and 10 to 20 the comparison is 10 < 10, which is false.
bool Area::meets(const RectF& r) const {
    if (!(r.width > 0 && r.height > 0) || extent == kEmpty) return false;
    if (extent == kInfinite) return true;
    return std::max(r.x, rect.x) < std::min(r.x + r.width, rect.x + rect.width) &&
           std::max(r.y, rect.y) < std::min(r.y + r.height, rect.y + rect.height);
}

// The prefix goes in front of each property name, so one object can hold several areas side by
// side. It must be the same one that `keep_area` was given. An object with no stored extent reads
// as infinite.
Area load_area(void* object, const std::string& prefix) {
    Area a;
    a.extent = static_cast<Extent>(tbs::get_int(object, (prefix + "Extent").c_str()));
    double* fields[4] = {&a.rect.x, &a.rect.y, &a.rect.width, &a.rect.height};
    for (int i = 0; i < 4; ++i) *fields[i] = tbs::get_double(object, (prefix + kBoundNames[i]).c_str());
    return a;
}

// This is where areas get their rule that a rectangle has a positive width and height: whatever
// has none becomes empty. `combine_areas` relies on it and may pass in negative sizes for areas
// that do not overlap.
Area area_of_rect(const RectF& r) {
    Area a;
    a.extent = r.width > 0 && r.height > 0 ? kRect : kEmpty;
    if (a.extent == kRect) a.rect = r;
    return a;
}

void keep_area(void* object, const Area& a, const std::string& prefix) {
    tbs::put(object, (prefix + "Extent").c_str(), static_cast<int64_t>(a.extent));
    const double values[4] = {a.rect.x, a.rect.y, a.rect.width, a.rect.height};
    // The coordinates are written as zero unless the area is a rectangle, so no old numbers stay
    // behind when a region becomes empty or infinite. All five properties are written each time,
    // which keeps them consistent with one another.
    for (int i = 0; i < 4; ++i)
        tbs::put(object, (prefix + kBoundNames[i]).c_str(), a.extent == kRect ? values[i] : 0.0);
}

RectF area_bounds(const Area& a) {
    // The size is twice the half side, so the square runs from -4194304 to 4194304 in both
    // directions. An empty area reports zeros whatever its `rect` holds.
    if (a.extent == kInfinite) return {-kInfiniteHalf, -kInfiniteHalf, 2 * kInfiniteHalf, 2 * kInfiniteHalf};
    return a.extent == kRect ? a.rect : RectF{0, 0, 0, 0};
}

// Gives the smallest rectangle that covers both, including any gap between them: (0, 0, 10, 10)
// and (20, 0, 10, 10) give (0, 0, 30, 10). Both inputs should be real rectangles, since an empty
// one at the origin would pull the result there; `combine_areas` sorts those out beforehand.
RectF unite(const RectF& a, const RectF& b) {
    const double left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.width, b.x + b.width) - left,
            std::max(a.y + a.height, b.y + b.height) - top};
}

// The set operations on bounds: a union (and an exclusive or) covers both,
// an intersection their overlap; excluding keeps the region's bounds, a
// complement the other's.
Area combine_areas(const Area& self, const Area& other, Operation op) {
    switch (op) {
        case kIntersect:
            // The infinite cases come first because such an area has no usable coordinates: the
            // overlap with everything is the other side. Then an empty side gives an empty result,
            // and just two real rectangles get to the arithmetic.
            if (self.extent == kInfinite) return other;
            if (other.extent == kInfinite || self.extent == kEmpty) return self;
            if (other.extent == kEmpty) return other;
            {
                const double left = std::max(self.rect.x, other.rect.x);
                const double top = std::max(self.rect.y, other.rect.y);
                const double right = std::min(self.rect.x + self.rect.width, other.rect.x + other.rect.width);
                const double bottom = std::min(self.rect.y + self.rect.height, other.rect.y + other.rect.height);
                // For (0, 0, 10, 10) and (5, 5, 10, 10) the overlap is (5, 5, 5, 5). If the second
                // is (20, 0, 5, 5) instead, left is 20 and right is 10, the width comes out as
                // -10, and `area_of_rect` turns that into an empty area.
                return area_of_rect({left, top, right - left, bottom - top});
            }
        case kUnion:
        case kXor:
            // An infinite side wins and an empty side adds nothing, so either way one of the
            // operands is returned unchanged and `unite` sees just real rectangles.
            if (self.extent == kInfinite || other.extent == kEmpty) return self;
            if (other.extent == kInfinite || self.extent == kEmpty) return other;
            return area_of_rect(unite(self.rect, other.rect));
        case kExclude:
            // A single rectangle can't describe a hole, so the region's bounds stay as they are,
            // and just excluding everything makes it empty. The complement below is the same rule
            // with the two sides exchanged.
            return other.extent == kInfinite ? Area{kEmpty, {0, 0, 0, 0}} : self;
        case kComplement:
            return self.extent == kInfinite ? Area{kEmpty, {0, 0, 0, 0}} : other;
    }
    // Reached only when `op` holds none of the values listed above; the region then stays as it
    // was.
    return self;
}

Area mapped(const Area& a, const Affine& t) {
    // Infinite and empty areas stay what they are under every matrix, and their coordinates mean
    // nothing, so they must not be mapped.
    if (a.extent != kRect) return a;
    const RectF& r = a.rect;
    // All four corners are needed, because after a rotation any of them can be the outermost.
    // Turning (0, 0, 10, 20) by 90 degrees gives corners between x = -20 and 0 and y = 0 and 10,
    // so about (-20, 0, 20, 10). The result is upright again, so a turn by 45 degrees makes it
    // larger, and turning back does not shrink it to the old size.
    return area_of_rect(bounds_of({t.apply({r.x, r.y}), t.apply({r.x + r.width, r.y}),
                                   t.apply({r.x, r.y + r.height}), t.apply({r.x + r.width, r.y + r.height})}));
}

Area area_of_path(void* path) {
    // A null path or one that is no longer live counts as an empty area, without an exception.
    if (!path || !tb_handle_is_live(path)) return Area{kEmpty, {0, 0, 0, 0}};
    const std::vector<PointF>& points = path_of(path).points;
    if (points.empty()) return Area{kEmpty, {0, 0, 0, 0}};
    // The region gets the box around the path's points, not its outline. A path that is just a
    // horizontal line has a box of height 0 and so gives an empty region.
    return area_of_rect(bounds_of(points));
}

// Shared by the constructors and `region_Clone`. The state is written out as properties, so a
// clone has its own and does not follow the original.
void* region_new(const Area& a) {
    void* self = tb_object_new(kRegion, 0);
    keep_area(self, a);
    return self;
}

}  // namespace tbgeo

namespace {

void* region_ctor_000() {
    tbm::Call call(kRegionType, "ctor_000_Region");
    if (call.threw() && !tbs::despite_throw(kRegionType, "ctor_000_Region")) return nullptr;
    // A default `Area` is the infinite one, as a new region is; `region_MakeInfinite` stores the
    // same value.
    return region_new(Area());
}

void* region_ctor_001(const void* a0) {
    tbm::Call call(kRegionType, "ctor_001_Region", tbm::Ptr{a0});
    if (call.threw() && !tbs::despite_throw(kRegionType, "ctor_001_Region")) return nullptr;
    return region_new(area_of_rect(rect_of(a0, false)));
}

void* region_ctor_002(const void* a0) {
    tbm::Call call(kRegionType, "ctor_002_Region", tbm::Ptr{a0});
    if (call.threw() && !tbs::despite_throw(kRegionType, "ctor_002_Region")) return nullptr;
    return region_new(area_of_rect(rect_of(a0, true)));
}

void* region_ctor_003(void* a0) {
    tbm::Call call(kRegionType, "ctor_003_Region", a0);
    if (call.threw() && !tbs::despite_throw(kRegionType, "ctor_003_Region")) return nullptr;
    return region_new(area_of_path(a0));
}

// Reads the state, combines it and writes it back. The region is always the left operand, which
// matters for exclude and complement, where the two sides play different parts.
void operate(void* self, const Area& other, Operation op) {
    keep_area(self, combine_areas(load_area(self), other, op));
}

template <Operation Op>
struct SetOperation {
    // The rows are picked by the numeric value of the operation, so they must stay in the order of
    // the `Operation` enumeration. The columns are the four argument forms: `RectF`, `Rect`, path
    // and region.
    static const char* name(int form) {
        static const char* const names[5][4] = {
            {"call_000_Intersect", "call_001_Intersect", "call_002_Intersect", "call_003_Intersect"},
            {"call_000_Union", "call_001_Union", "call_002_Union", "call_003_Union"},
            {"call_000_Xor", "call_001_Xor", "call_002_Xor", "call_003_Xor"},
            {"call_000_Exclude", "call_001_Exclude", "call_002_Exclude", "call_003_Exclude"},
            {"call_000_Complement", "call_001_Complement", "call_002_Complement", "call_003_Complement"}};
        return names[Op][form];
    }
    static void with_rectf(void* self, const void* a0) {
        tbm::Call call(kRegionType, name(0), self, tbm::Ptr{a0});
        if (live(call, self)) operate(self, area_of_rect(rect_of(a0, false)), Op);
    }
    static void with_rect(void* self, const void* a0) {
        tbm::Call call(kRegionType, name(1), self, tbm::Ptr{a0});
        if (live(call, self)) operate(self, area_of_rect(rect_of(a0, true)), Op);
    }
    static void with_path(void* self, void* a0) {
        tbm::Call call(kRegionType, name(2), self, a0);
        // A null or dead path acts as an empty area here, so intersecting with it empties the
        // region and a union leaves it alone. The region form below is stricter: it raises for
        // null and requires a live argument.
        if (live(call, self)) operate(self, area_of_path(a0), Op);
    }
    static void with_region(void* self, void* a0) {
        tbm::Call call(kRegionType, name(3), self, a0);
        if (!live(call, self)) return;
        if (!a0) {
            tbm::raise("System.ArgumentNullException", "Value cannot be null.\nParameter name: region");
            return;
        }
        if (tbm::require_live(a0)) operate(self, load_area(a0), Op);
    }
};

void translate(void* self, double dx, double dy) {
    Area a = load_area(self);
    // The shift is added whatever the extent is. For an infinite or empty region it has no effect,
    // because `keep_area` then writes zeros instead of these coordinates.
    a.rect.x += dx;
    a.rect.y += dy;
    keep_area(self, a);
}

void region_Translate0(void* self, float a0, float a1) {
    tbm::Call call(kRegionType, "call_000_Translate", self, static_cast<double>(a0), static_cast<double>(a1));
    if (live(call, self)) translate(self, a0, a1);
}

void region_Translate1(void* self, int32_t a0, int32_t a1) {
    tbm::Call call(kRegionType, "call_001_Translate", self, static_cast<int64_t>(a0), static_cast<int64_t>(a1));
    if (live(call, self)) translate(self, a0, a1);
}

void region_Transform(void* self, void* a0) {
    tbm::Call call(kRegionType, "call_000_Transform", self, a0);
    // A null matrix or one that is no longer live leaves the region unchanged, without an
    // exception.
    if (live(call, self) && a0 && tb_handle_is_live(a0))
        keep_area(self, mapped(load_area(self), load_matrix(a0)));
}

void region_MakeInfinite(void* self) {
    tbm::Call call(kRegionType, "call_000_MakeInfinite", self);
    if (live(call, self)) keep_area(self, Area());
}

void region_MakeEmpty(void* self) {
    tbm::Call call(kRegionType, "call_000_MakeEmpty", self);
    if (live(call, self)) keep_area(self, Area{kEmpty, {0, 0, 0, 0}});
}

bool region_IsEmpty(void* self, void* a0) {
    tbm::Call call(kRegionType, "call_000_IsEmpty", self, a0);
    if (!live(call, self)) return false;
    // The computed answer is the value to fall back on, and a scripted result takes its place.
    // `a0` is passed to the call and not used for the answer. `region_IsInfinite` works in the
    // same way.
    return tbs::result_int(kRegionType, "IsEmpty", load_area(self).extent == kEmpty) != 0;
}

bool region_IsInfinite(void* self, void* a0) {
    tbm::Call call(kRegionType, "call_000_IsInfinite", self, a0);
    if (!live(call, self)) return false;
    return tbs::result_int(kRegionType, "IsInfinite", load_area(self).extent == kInfinite) != 0;
}

void region_GetBounds(void* self, void* a0, void* out) {
    tbm::Call call(kRegionType, "call_000_GetBounds", self, a0, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(RectF));
    if (live(call, self)) write_rect(out, area_bounds(load_area(self)));
}

// Whether a point or a rectangle meets the region's shape (scripted
// results answered instead). The Graphics some forms take changes
// nothing: the region and what is tested are both in world coordinates.
bool point_visible(tbm::Call& call, void* self, PointF p) {
    if (!live(call, self)) return false;
    return tbs::result_int(kRegionType, "IsVisible", load_area(self).contains(p)) != 0;
}

bool rect_visible(tbm::Call& call, void* self, const RectF& r) {
    if (!live(call, self)) return false;
    return tbs::result_int(kRegionType, "IsVisible", load_area(self).meets(r)) != 0;
}

// Forms 0 to 7 take floating-point coordinates and forms 8 to 14 integer ones; within each group
// come points first and then rectangles. All of them end in `point_visible` or `rect_visible`, so
// a change to the rule belongs there.
bool region_IsVisible0(void* self, float a0, float a1) {
    tbm::Call call(kRegionType, "call_000_IsVisible", self, static_cast<double>(a0), static_cast<double>(a1));
    return point_visible(call, self, {a0, a1});
}

bool region_IsVisible1(void* self, const void* a0) {
    tbm::Call call(kRegionType, "call_001_IsVisible", self, tbs::RecArg{"ShlPointFObject", a0});
    return point_visible(call, self, point_of(a0, false));
}

bool region_IsVisible2(void* self, float a0, float a1, void* a2) {
    tbm::Call call(kRegionType, "call_002_IsVisible", self, static_cast<double>(a0), static_cast<double>(a1), a2);
    return point_visible(call, self, {a0, a1});
}

bool region_IsVisible3(void* self, const void* a0, void* a1) {
    tbm::Call call(kRegionType, "call_003_IsVisible", self, tbs::RecArg{"ShlPointFObject", a0}, a1);
    return point_visible(call, self, point_of(a0, false));
}

bool region_IsVisible4(void* self, float a0, float a1, float a2, float a3) {
    tbm::Call call(kRegionType, "call_004_IsVisible", self, static_cast<double>(a0), static_cast<double>(a1),
                   static_cast<double>(a2), static_cast<double>(a3));
    return rect_visible(call, self, {a0, a1, a2, a3});
}

bool region_IsVisible5(void* self, const void* a0) {
    tbm::Call call(kRegionType, "call_005_IsVisible", self, tbs::RecArg{"ShlRectangleFObject", a0});
    return rect_visible(call, self, rect_of(a0, false));
}

bool region_IsVisible6(void* self, float a0, float a1, float a2, float a3, void* a4) {
    tbm::Call call(kRegionType, "call_006_IsVisible", self, static_cast<double>(a0), static_cast<double>(a1),
                   static_cast<double>(a2), static_cast<double>(a3), a4);
    return rect_visible(call, self, {a0, a1, a2, a3});
}

bool region_IsVisible7(void* self, const void* a0, void* a1) {
    tbm::Call call(kRegionType, "call_007_IsVisible", self, tbs::RecArg{"ShlRectangleFObject", a0}, a1);
    return rect_visible(call, self, rect_of(a0, false));
}

bool region_IsVisible8(void* self, int32_t a0, int32_t a1, void* a2) {
    tbm::Call call(kRegionType, "call_008_IsVisible", self, static_cast<int64_t>(a0), static_cast<int64_t>(a1), a2);
    return point_visible(call, self, {double(a0), double(a1)});
}

bool region_IsVisible9(void* self, const void* a0) {
    tbm::Call call(kRegionType, "call_009_IsVisible", self, tbs::RecArg{"ShlPointObject", a0});
    return point_visible(call, self, point_of(a0, true));
}

bool region_IsVisible10(void* self, const void* a0, void* a1) {
    tbm::Call call(kRegionType, "call_010_IsVisible", self, tbs::RecArg{"ShlPointObject", a0}, a1);
    return point_visible(call, self, point_of(a0, true));
}

bool region_IsVisible11(void* self, int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
    tbm::Call call(kRegionType, "call_011_IsVisible", self, static_cast<int64_t>(a0), static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3));
    return rect_visible(call, self, {double(a0), double(a1), double(a2), double(a3)});
}

bool region_IsVisible12(void* self, const void* a0) {
    tbm::Call call(kRegionType, "call_012_IsVisible", self, tbs::RecArg{"ShlRectangleObject", a0});
    return rect_visible(call, self, rect_of(a0, true));
}

bool region_IsVisible13(void* self, int32_t a0, int32_t a1, int32_t a2, int32_t a3, void* a4) {
    tbm::Call call(kRegionType, "call_013_IsVisible", self, static_cast<int64_t>(a0), static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3), a4);
    return rect_visible(call, self, {double(a0), double(a1), double(a2), double(a3)});
}

bool region_IsVisible14(void* self, const void* a0, void* a1) {
    tbm::Call call(kRegionType, "call_014_IsVisible", self, tbs::RecArg{"ShlRectangleObject", a0}, a1);
    return rect_visible(call, self, rect_of(a0, true));
}

void* region_Clone(void* self) {
    tbm::Call call(kRegionType, "call_000_Clone", self);
    if ((call.threw() && !tbs::despite_throw(kRegionType, "call_000_Clone")) || !tbm::require_live(self))
        return nullptr;
    // As with the matrix, a scripted result is returned instead of a copy, and the kept state is
    // read only when there is none.
    if (tb_scripted_result(kRegionType, "Clone") != nullptr)
        return tbs::result_object(kRegionType, "Clone", kRegion);
    return region_new(load_area(self));
}

// Writes the four rows of one operation. `name` must be a string literal, since it is joined to
// the prefix by the compiler, and the order of the forms must match the columns of
// `SetOperation::name`. The last row has no comma, so the table adds it after each use.
#define TB_REGION_SET_OPERATION(op, name)                                        \
    {"call_000_" name, tbm::entry<&SetOperation<op>::with_rectf>()},             \
        {"call_001_" name, tbm::entry<&SetOperation<op>::with_rect>()},          \
        {"call_002_" name, tbm::entry<&SetOperation<op>::with_path>()},          \
        {"call_003_" name, tbm::entry<&SetOperation<op>::with_region>()}

TB_BINDING_OVERRIDE(kRegionType, {
    {"ctor_000_Region", tbm::entry<&region_ctor_000>()},
    {"ctor_001_Region", tbm::entry<&region_ctor_001>()},
    {"ctor_002_Region", tbm::entry<&region_ctor_002>()},
    {"ctor_003_Region", tbm::entry<&region_ctor_003>()},
    TB_REGION_SET_OPERATION(kIntersect, "Intersect"),
    TB_REGION_SET_OPERATION(kUnion, "Union"),
    TB_REGION_SET_OPERATION(kXor, "Xor"),
    TB_REGION_SET_OPERATION(kExclude, "Exclude"),
    TB_REGION_SET_OPERATION(kComplement, "Complement"),
    {"call_000_Translate", tbm::entry<&region_Translate0>()},
    {"call_001_Translate", tbm::entry<&region_Translate1>()},
    {"call_000_Transform", tbm::entry<&region_Transform>()},
    {"call_000_MakeInfinite", tbm::entry<&region_MakeInfinite>()},
    {"call_000_MakeEmpty", tbm::entry<&region_MakeEmpty>()},
    {"call_000_IsEmpty", tbm::entry<&region_IsEmpty>()},
    {"call_000_IsInfinite", tbm::entry<&region_IsInfinite>()},
    {"call_000_GetBounds", tbm::entry<&region_GetBounds>()},
    {"call_000_IsVisible", tbm::entry<&region_IsVisible0>()},
    {"call_001_IsVisible", tbm::entry<&region_IsVisible1>()},
    {"call_002_IsVisible", tbm::entry<&region_IsVisible2>()},
    {"call_003_IsVisible", tbm::entry<&region_IsVisible3>()},
    {"call_004_IsVisible", tbm::entry<&region_IsVisible4>()},
    {"call_005_IsVisible", tbm::entry<&region_IsVisible5>()},
    {"call_006_IsVisible", tbm::entry<&region_IsVisible6>()},
    {"call_007_IsVisible", tbm::entry<&region_IsVisible7>()},
    {"call_008_IsVisible", tbm::entry<&region_IsVisible8>()},
    {"call_009_IsVisible", tbm::entry<&region_IsVisible9>()},
    {"call_010_IsVisible", tbm::entry<&region_IsVisible10>()},
    {"call_011_IsVisible", tbm::entry<&region_IsVisible11>()},
    {"call_012_IsVisible", tbm::entry<&region_IsVisible12>()},
    {"call_013_IsVisible", tbm::entry<&region_IsVisible13>()},
    {"call_014_IsVisible", tbm::entry<&region_IsVisible14>()},
    {"call_000_Clone", tbm::entry<&region_Clone>()},
});

}  // namespace

namespace tbgeo {

std::vector<Figure> figures(void* path) {
    std::vector<Figure> out;
    // A null or dead path gives an empty list, so callers have no separate case to handle.
    if (!path || !tb_handle_is_live(path)) return out;
    const Path& p = path_of(path);
    for (std::size_t i = 0; i < p.points.size() && i < p.types.size(); ++i) {
        const uint8_t type = static_cast<uint8_t>(p.types[i]);
        // The low three bits hold the kind of point and the flag bits are masked off. The first
        // point opens a figure whatever its type says, so `out.back()` below always exists.
        if ((type & 0x07) == kStart || out.empty()) out.emplace_back();
        std::vector<PointF>& points = out.back().points;
        // A Bezier needs a point before it and two more after this one. If either is missing, the
        // point is taken as a plain corner, so nothing is read past the end of the list.
        if ((type & 0x07) == kBezier && !points.empty() && i + 2 < p.points.size()) {
            // The curve starts at the last point stored, which is the end of the piece before it.
            // `bezier_points` takes its arguments by value and returns a list of its own, so
            // adding to `points` inside the loop does not disturb what is being read.
            for (const PointF& q : bezier_points(points.back(), p.points[i], p.points[i + 1], p.points[i + 2]))
                points.push_back(q);
            // Skips the second control point and the end, which were used up with this one; the
            // loop's own step then moves on to the next piece.
            i += 2;
        } else {
            points.push_back(p.points[i]);
        }
        // The type is read again and not taken from `type`, because after a Bezier `i` stands on
        // its end point, and that is the one that carries the closing flag.
        if (static_cast<uint8_t>(p.types[i]) & kClosed) out.back().closed = true;
    }
    return out;
}

RectF region_bounds(void* region) { return area_bounds(load_area(region)); }

// Enough points that no line stands further than a small part of a pixel
// from the curve of a picture's size.
constexpr int kEllipseSteps = 64;
constexpr int kBezierSteps = 32;

std::vector<PointF> ellipse_points(const RectF& r) {
    std::vector<PointF> points;
    const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    // Stops one step short of a full turn, so the first point, the rightmost one, is not repeated
    // at the end and the outline has to be closed by whoever uses it. With 64 steps and a radius
    // of 100 the edges stay within about 100 * (1 - cos(pi/64)) = 0.12 of the curve.
    for (int i = 0; i < kEllipseSteps; ++i) {
        const double t = 2 * kPi * i / kEllipseSteps;
        points.push_back({cx + r.width / 2 * std::cos(t), cy + r.height / 2 * std::sin(t)});
    }
    return points;
}

std::vector<PointF> bezier_points(PointF p0, PointF p1, PointF p2, PointF p3) {
    std::vector<PointF> points;
    // Begins at 1 because the start point is already in the caller's list; `figures` would
    // otherwise get it twice. The last round has t = 1, where the first three weights are 0, so
    // the curve ends on `p3`.
    for (int i = 1; i <= kBezierSteps; ++i) {
        const double t = static_cast<double>(i) / kBezierSteps, u = 1 - t;
        // The four weights add up to 1 for every t. At i = 16, t is 0.5 and they are 0.125, 0.375,
        // 0.375 and 0.125; for the points (0, 0), (0, 10), (10, 10), (10, 0) that gives (5, 7.5).
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        points.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                          a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
    return points;
}

}  // namespace tbgeo
