// Part of the 3D interop assembly.
// The arithmetic of kubrix_maths.hpp.
#include "kubrix_maths.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core.hpp"
#include "helper_types.hpp"
#include "stubs.hpp"

namespace tbk {

// Computes with vectors, 4x4 matrices and quaternions as plain values, and moves them to and from
// managed objects through named double properties. Points are row vectors: they multiply a matrix
// from the left, translation sits in row 3, and in mul(a, b) the effect of a comes first.
// Quaternions follow the column habit instead, so qmul(a, b) turns by b first; rotation and
// quaternion_of transpose between the two. A typical path reads a handle with v3, q or m4,
// calculates in double, and stores through a new_ or store_ function.
const char kVector2[] = "Korvex.Kubrix.Utilities.Vector2";
const char kVector3[] = "Korvex.Kubrix.Utilities.Vector3";
const char kVector4[] = "Korvex.Kubrix.Utilities.Vector4";
const char kFVector2[] = "Korvex.Kubrix.Utilities.FVector2";
const char kFVector3[] = "Korvex.Kubrix.Utilities.FVector3";
const char kFVector4[] = "Korvex.Kubrix.Utilities.FVector4";
const char kMatrix4[] = "Korvex.Kubrix.Utilities.Matrix4";
const char kFMatrix4[] = "Korvex.Kubrix.Utilities.FMatrix4";
const char kQuaternion[] = "Korvex.Kubrix.Utilities.Quaternion";

// Angles elsewhere in this code are radians, as they go straight to the sine and cosine; these two
// convert at the edges.
double degrees(double radians) { return radians * 180.0 / kPi; }
double radians(double degrees) { return degrees * kPi / 180.0; }

V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 mul(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(V3 a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged rather than as NaN, which from_angle_axis and from_rotation
// rely on.
V3 normalized(V3 a) {
    const double l = length(a);
    return l == 0 ? a : mul(a, 1.0 / l);
}

// Only the diagonal is written, so this relies on a new M4 starting out as zeros.
M4 identity() {
    M4 m;
    for (int i = 0; i < 4; ++i) m.at(i, i) = 1;
    return m;
}

M4 mul(const M4& a, const M4& b) {
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
            r.at(i, j) = sum;
        }
    return r;
}

M4 transposed(const M4& a) {
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = a.at(j, i);
    return r;
}

namespace {

// The cofactor of (row, column): the signed determinant of the 3x3 minor.
double cofactor(const M4& a, int row, int column) {
    double minor[3][3];
    // The indices r and c advance only past kept rows and columns, closing the gap: with row 1
    // left out, source row 2 lands in minor row 1.
    for (int i = 0, r = 0; i < 4; ++i) {
        if (i == row) continue;
        for (int j = 0, c = 0; j < 4; ++j) {
            if (j == column) continue;
            minor[r][c++] = a.at(i, j);
        }
        ++r;
    }
    const double d = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1]) -
                     minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0]) +
                     minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
    return (row + column) % 2 == 0 ? d : -d;
}

}  // namespace

double determinant(const M4& a) {
    double d = 0;
    for (int j = 0; j < 4; ++j) d += a.at(0, j) * cofactor(a, 0, j);
    return d;
}

// Adjugate over determinant: the swapped (j, i) is the transposition that step needs. The matrix
// must be invertible; a zero determinant is divided by as it is and gives infinities or NaN, not
// an exception.
M4 inverse(const M4& a) {
    const double d = determinant(a);
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = cofactor(a, j, i) / d;
    return r;
}

M4 translation(V3 t) {
    M4 m = identity();
    m.at(3, 0) = t.x;
    m.at(3, 1) = t.y;
    m.at(3, 2) = t.z;
    return m;
}

M4 scaling(V3 s) {
    M4 m = identity();
    m.at(0, 0) = s.x;
    m.at(1, 1) = s.y;
    m.at(2, 2) = s.z;
    return m;
}

// Expects a unit quaternion, since the lengths are not divided out. A quarter turn about z, q =
// (0.7071, 0, 0, 0.7071), gives row 0 = (0, 1, 0), so the point (1, 0, 0) moves to (0, 1, 0).
M4 rotation(Q q) {
    // The column-vector rotation of q, transposed for row vectors.
    const double xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const double xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const double wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    M4 m = identity();
    m.at(0, 0) = 1 - 2 * (yy + zz);
    m.at(1, 0) = 2 * (xy - wz);
    m.at(2, 0) = 2 * (xz + wy);
    m.at(0, 1) = 2 * (xy + wz);
    m.at(1, 1) = 1 - 2 * (xx + zz);
    m.at(2, 1) = 2 * (yz - wx);
    m.at(0, 2) = 2 * (xz - wy);
    m.at(1, 2) = 2 * (yz + wx);
    m.at(2, 2) = 1 - 2 * (xx + yy);
    return m;
}

M4 euler_rotation(V3 r) { return rotation(from_euler(r)); }

// Multiplies one rotation per letter, the first letter acting first on a point: "ZXY" turns about
// z, then x, then y. An order that matches none of the names is treated as XYZ, which is the same
// rotation as euler_rotation.
M4 ordered_rotation(V3 r, int order) {
    static const char* const kOrders[] = {"XYZ", "XZY", "YZX", "YXZ", "ZXY", "ZYX"};
    const char* axes = "XYZ";
    for (int i = 0; i < 6; ++i)
        if (tbs::enum_value("Korvex.Kubrix.Utilities.RotationOrder", kOrders[i], i) == order)
            axes = kOrders[i];
    M4 m = identity();
    for (const char* a = axes; *a; ++a) {
        const V3 axis{*a == 'X' ? 1.0 : 0.0, *a == 'Y' ? 1.0 : 0.0, *a == 'Z' ? 1.0 : 0.0};
        const double angle = *a == 'X' ? r.x : *a == 'Y' ? r.y : r.z;
        m = mul(m, rotation(from_angle_axis(angle, axis)));
    }
    return m;
}

// The point's fourth coordinate is taken as 1, so translation applies; column 3 of the matrix is
// ignored and there is no perspective divide.
V3 transform_point(V3 p, const M4& m) {
    return {p.x * m.at(0, 0) + p.y * m.at(1, 0) + p.z * m.at(2, 0) + m.at(3, 0),
            p.x * m.at(0, 1) + p.y * m.at(1, 1) + p.z * m.at(2, 1) + m.at(3, 1),
            p.x * m.at(0, 2) + p.y * m.at(1, 2) + p.z * m.at(2, 2) + m.at(3, 2)};
}

// Splits a matrix into scale, then rotation, then translation. The translation and scale are
// filled in even when it returns false.
bool decompose(const M4& m, V3* t, V3* s, Q* r) {
    *t = {m.at(3, 0), m.at(3, 1), m.at(3, 2)};
    V3 rows[3];
    for (int i = 0; i < 3; ++i) rows[i] = {m.at(i, 0), m.at(i, 1), m.at(i, 2)};
    *s = {length(rows[0]), length(rows[1]), length(rows[2])};
    // A negative triple product means the matrix mirrors, which no quaternion can express, so the
    // mirroring is put on x. For the diagonal (2, -3, 4) the scale becomes (-2, 3, 4), and what
    // remains, (-1, -1, 1), is a half turn about z.
    if (dot(cross(rows[0], rows[1]), rows[2]) < 0) s->x = -s->x;
    // With a zero scale the row has no direction to recover and the division below would fail, so
    // the rotation is reported as identity.
    if (s->x == 0 || s->y == 0 || s->z == 0) {
        *r = identity_quaternion();
        return false;
    }
    M4 pure = identity();
    const double scales[3] = {s->x, s->y, s->z};
    for (int i = 0; i < 3; ++i) {
        pure.at(i, 0) = rows[i].x / scales[i];
        pure.at(i, 1) = rows[i].y / scales[i];
        pure.at(i, 2) = rows[i].z / scales[i];
    }
    *r = quaternion_of(pure);
    return true;
}

// Q lists w first, unlike V4, where w is last; keep this in mind with brace initialisers.
Q identity_quaternion() { return {1, 0, 0, 0}; }

Q qmul(Q a, Q b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Q conjugate(Q q) { return {q.w, -q.x, -q.y, -q.z}; }
double qdot(Q a, Q b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }
double qlength(Q q) { return std::sqrt(qdot(q, q)); }

// Dividing the conjugate by the squared length makes this right for quaternions of any non-zero
// length; for a unit one it equals the conjugate.
Q inverse(Q q) {
    const double n = qdot(q, q);
    const Q c = conjugate(q);
    return {c.w / n, c.x / n, c.y / n, c.z / n};
}

Q qnormalized(Q q) {
    const double l = qlength(q);
    if (l == 0) return q;
    return {q.w / l, q.x / l, q.y / l, q.z / l};
}

Q from_angle_axis(double angle, V3 axis) {
    const V3 n = normalized(axis);
    const double s = std::sin(angle / 2);
    return {std::cos(angle / 2), n.x * s, n.y * s, n.z * s};
}

// The rightmost factor acts first, so the turns are about fixed x, then y, then z. euler_of undoes
// exactly this order, so the two must change together.
Q from_euler(V3 r) {
    const Q qx = from_angle_axis(r.x, {1, 0, 0});
    const Q qy = from_angle_axis(r.y, {0, 1, 0});
    const Q qz = from_angle_axis(r.z, {0, 0, 1});
    return qmul(qz, qmul(qy, qx));
}

// Expects a unit quaternion. The y angle comes back within a quarter turn either way, so the
// result may differ from the angles given to from_euler while meaning the same rotation: (0,
// 3pi/4, 0) returns as (pi, pi/4, pi).
V3 euler_of(Q q) {
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    const double sinp = std::clamp(2 * (q.w * q.y - q.z * q.x), -1.0, 1.0);
    return {std::atan2(2 * (q.w * q.x + q.y * q.z), 1 - 2 * (q.x * q.x + q.y * q.y)),
            std::asin(sinp),
            std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z))};
}

void to_angle_axis(Q q, double* angle, V3* axis) {
    if (qlength(q) == 0) {
        *angle = 0;
        *axis = {1, 0, 0};
        return;
    }
    const Q n = qnormalized(q);
    *angle = 2 * std::acos(std::clamp(n.w, -1.0, 1.0));
    // This is the sine of the half angle. Near zero there is hardly any turn and the axis is
    // undefined, so x is answered instead of dividing by it.
    const double s = std::sqrt(std::max(0.0, 1 - n.w * n.w));
    *axis = s < 1e-12 ? V3{1, 0, 0} : V3{n.x / s, n.y / s, n.z / s};
}

// Gives the shortest turn from one direction to the other; lengths do not matter. If either vector
// is zero, both the dot and cross products are zero and the result is identity.
Q from_rotation(V3 from, V3 to) {
    const V3 a = normalized(from), b = normalized(to);
    const double d = dot(a, b);
    if (d < -1 + 1e-12) {
        // Opposite directions: half a turn about any axis across them.
        V3 axis = cross({1, 0, 0}, a);
        // The first cross product vanishes when a lies along x; y is then certain to be across it.
        if (length(axis) < 1e-12) axis = cross({0, 1, 0}, a);
        return from_angle_axis(kPi, axis);
    }
    // Since 1 + cos and sin of the angle stand in the ratio of cos to sin of its half, normalising
    // (1 + d, c) yields the half-angle quaternion without trigonometry. From x to y: d = 0, c =
    // (0, 0, 1), giving (0.7071, 0, 0, 0.7071). For opposite vectors both parts vanish, hence the
    // branch above.
    const V3 c = cross(a, b);
    return qnormalized({1 + d, c.x, c.y, c.z});
}

// Expects unit quaternions. The value t is not clamped, so values outside 0 to 1 extrapolate.
Q slerp(double t, Q from, Q to) {
    double d = qdot(from, to);
    // A quaternion and its negative are the same rotation; flipping one makes the path take the
    // shorter way round.
    if (d < 0) {
        to = {-to.w, -to.x, -to.y, -to.z};
        d = -d;
    }
    double a = 1 - t, b = t;
    // For nearly equal inputs sin(theta) approaches zero, so the plain linear weights are kept.
    // The test also keeps acos within its domain.
    if (d < 1 - 1e-9) {
        const double theta = std::acos(d);
        a = std::sin((1 - t) * theta) / std::sin(theta);
        b = std::sin(t * theta) / std::sin(theta);
    }
    return {a * from.w + b * to.w, a * from.x + b * to.x, a * from.y + b * to.y,
            a * from.z + b * to.z};
}

// Expects a pure rotation, which is why decompose divides the scale out first. Each branch takes
// its root from a component that is not small, so the divisions stay accurate: identity has trace
// 3, s = 0.25 and w = 1, while a half turn has w = 0 and needs one of the other branches.
Q quaternion_of(const M4& m) {
    // The rows of a row-vector rotation are the columns of its column form.
    const double r00 = m.at(0, 0), r11 = m.at(1, 1), r22 = m.at(2, 2);
    const double r01 = m.at(1, 0), r10 = m.at(0, 1), r02 = m.at(2, 0), r20 = m.at(0, 2);
    const double r12 = m.at(2, 1), r21 = m.at(1, 2);
    const double trace = r00 + r11 + r22;
    Q q;
    if (trace > 0) {
        const double s = 0.5 / std::sqrt(trace + 1);
        q = {0.25 / s, (r21 - r12) * s, (r02 - r20) * s, (r10 - r01) * s};
    } else if (r00 > r11 && r00 > r22) {
        const double s = 2 * std::sqrt(1 + r00 - r11 - r22);
        q = {(r21 - r12) / s, 0.25 * s, (r01 + r10) / s, (r02 + r20) / s};
    } else if (r11 > r22) {
        const double s = 2 * std::sqrt(1 + r11 - r00 - r22);
        q = {(r02 - r20) / s, (r01 + r10) / s, 0.25 * s, (r12 + r21) / s};
    } else {
        const double s = 2 * std::sqrt(1 + r22 - r00 - r11);
        q = {(r10 - r01) / s, (r02 + r20) / s, (r12 + r21) / s, 0.25 * s};
    }
    return q;
}

// The index must be 0 to 15, counted row by row: 6 is "m12". m4 and store_m4 both go through this
// table, so reading and writing agree on the order.
const char* element_name(int index) {
    static const char* const kNames[16] = {"m00", "m01", "m02", "m03", "m10", "m11",
                                           "m12", "m13", "m20", "m21", "m22", "m23",
                                           "m30", "m31", "m32", "m33"};
    return kNames[index];
}

namespace {

// Rounds through float but stays a double, so the stored property has the value a single-precision
// field would hold: 0.1 becomes 0.10000000149011612.
double single(double value) { return static_cast<double>(static_cast<float>(value)); }

}  // namespace

bool is_single(const char* type) {
    return std::strcmp(type, kFVector2) == 0 || std::strcmp(type, kFVector3) == 0 ||
           std::strcmp(type, kFVector4) == 0 || std::strcmp(type, kFMatrix4) == 0;
}

V3 v3(void* h) {
    return {tbs::get_double(h, "x"), tbs::get_double(h, "y"), tbs::get_double(h, "z")};
}

V4 v4(void* h) {
    return {tbs::get_double(h, "x"), tbs::get_double(h, "y"), tbs::get_double(h, "z"),
            tbs::get_double(h, "w")};
}

Q q(void* h) {
    return {tbs::get_double(h, "w"), tbs::get_double(h, "x"), tbs::get_double(h, "y"),
            tbs::get_double(h, "z")};
}

M4 m4(void* h) {
    M4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = tbs::get_double(h, element_name(i));
    return m;
}

// Answers null for a missing record; the record's kind is not looked at, so the caller must know
// that it carries an object.
void* arg(const void* variant) {
    const auto* record = static_cast<const VariantArg*>(variant);
    return record ? record->value : nullptr;
}

void* new_v2(const char* type, double x, double y) {
    const bool f = is_single(type);
    void* self = tb_object_new(type, 0);
    tbs::put(self, "x", f ? single(x) : x);
    tbs::put(self, "y", f ? single(y) : y);
    return self;
}

void* new_v3(const char* type, V3 v) {
    const bool f = is_single(type);
    void* self = tb_object_new(type, 0);
    tbs::put(self, "x", f ? single(v.x) : v.x);
    tbs::put(self, "y", f ? single(v.y) : v.y);
    tbs::put(self, "z", f ? single(v.z) : v.z);
    return self;
}

void* new_v4(const char* type, V4 v) {
    const bool f = is_single(type);
    void* self = tb_object_new(type, 0);
    tbs::put(self, "x", f ? single(v.x) : v.x);
    tbs::put(self, "y", f ? single(v.y) : v.y);
    tbs::put(self, "z", f ? single(v.z) : v.z);
    tbs::put(self, "w", f ? single(v.w) : v.w);
    return self;
}

// Stores the doubles unrounded whatever the type of self; the rounding for single-precision types
// is in new_v3.
void store_v3(void* self, V3 v) {
    tbs::put(self, "x", v.x);
    tbs::put(self, "y", v.y);
    tbs::put(self, "z", v.z);
}

void store_q(void* self, Q value) {
    tbs::put(self, "w", value.w);
    tbs::put(self, "x", value.x);
    tbs::put(self, "y", value.y);
    tbs::put(self, "z", value.z);
}

void* new_q(Q value) {
    void* self = tb_object_new(kQuaternion, 0);
    store_q(self, value);
    return self;
}

// The precision comes from the type of the object itself, so new_m4 needs no rounding of its own.
void store_m4(void* self, const M4& m) {
    const bool f = is_single(tb_handle_type_name(self));
    for (int i = 0; i < 16; ++i)
        tbs::put(self, element_name(i), f ? single(m.m[i]) : m.m[i]);
}

void* new_m4(const char* type, const M4& m) {
    void* self = tb_object_new(type, 0);
    store_m4(self, m);
    return self;
}

// Gives the shortest text that reads back as the same number, independent of locale. The cast to
// float matters: a single 0.1 prints as "0.1", where its double value would print as
// 0.10000000149011612. to_chars writes no terminator, so the string ends at result.ptr.
std::string number_text(double value, bool as_single) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char text[64];
    char* const end = text + sizeof text;
    const auto result = as_single ? std::to_chars(text, end, static_cast<float>(value))
                                  : std::to_chars(text, end, value);
    return std::string(text, result.ptr);
}

}  // namespace tbk
