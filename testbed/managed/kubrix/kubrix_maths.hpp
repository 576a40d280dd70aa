// Part of the 3D interop assembly.
// The arithmetic of the 3D library's value types, shared by the stand-ins of
// the utilities structs, the transform builder and the node transforms.
//
// Conventions (the stand-ins' own where the library's are not published):
// - a Matrix4 is row-major, m<row><column>, and transforms row vectors
//   (p' = p * M): a translation sits in m30, m31, m32, and a * b applies a
//   first, then b;
// - angles are radians, except where a member says degrees;
// - Euler angles (x, y, z) rotate about X first, then Y, then Z;
// - a quaternion is (w, x, y, z) and a * b applies b first, then a, as
//   Hamilton products do on column vectors.
// A struct value keeps its components as doubles in its property bag ("x",
// "y", "z", "w"; "m00" to "m33"); a single-precision type keeps each one
// rounded to a single.
#ifndef KORVEX_TESTBED_MANAGED_KUBRIX_MATHS_HPP
#define KORVEX_TESTBED_MANAGED_KUBRIX_MATHS_HPP

#include <array>
#include <string>
#include <vector>

namespace tbk {

extern const char kVector2[];
extern const char kVector3[];
extern const char kVector4[];
extern const char kFVector2[];
extern const char kFVector3[];
extern const char kFVector4[];
extern const char kMatrix4[];
extern const char kFMatrix4[];
extern const char kQuaternion[];

struct V3 {
    double x = 0, y = 0, z = 0;
};
struct V4 {
    double x = 0, y = 0, z = 0, w = 0;
};
struct Q {
    double w = 0, x = 0, y = 0, z = 0;
};
struct M4 {
    std::array<double, 16> m{};  // row by row
    double& at(int row, int column) { return m[row * 4 + column]; }
    double at(int row, int column) const { return m[row * 4 + column]; }
};

constexpr double kPi = 3.14159265358979323846;
double degrees(double radians);
double radians(double degrees);

V3 add(V3 a, V3 b);
V3 sub(V3 a, V3 b);
V3 mul(V3 a, double s);
double dot(V3 a, V3 b);
V3 cross(V3 a, V3 b);
double length(V3 a);
V3 normalized(V3 a);  // a itself when its length is 0

M4 identity();
M4 mul(const M4& a, const M4& b);
M4 transposed(const M4& a);
double determinant(const M4& a);
M4 inverse(const M4& a);  // infinities and NaN for a singular matrix, as 1 / 0 gives
M4 translation(V3 t);
M4 scaling(V3 s);
M4 rotation(Q q);
M4 euler_rotation(V3 radians);
// The rotation of `radians` applied in the axis order of a RotationOrder
// value (its members' managed values).
M4 ordered_rotation(V3 radians, int order);
V3 transform_point(V3 p, const M4& m);
// A node's world matrix, and its own matrix, which its parent's world
// matrix follows in its world matrix (kubrix_transforms.cpp).
M4 world_matrix(void* node);
M4 node_matrix(void* node);
// A new BoundingBox around `points`, the null box for none
// (kubrix_utilities.cpp).
void* new_bounding_box(const std::vector<V3>& points);
// Translation, scaling and rotation of a matrix made of them
// (scaling * rotation * translation); false when a scale is zero.
bool decompose(const M4& m, V3* t, V3* s, Q* r);

Q identity_quaternion();
Q qmul(Q a, Q b);
Q conjugate(Q q);
Q inverse(Q q);
double qdot(Q a, Q b);
double qlength(Q q);
Q qnormalized(Q q);
Q from_euler(V3 radians);
V3 euler_of(Q q);
Q from_angle_axis(double radians, V3 axis);
void to_angle_axis(Q q, double* radians, V3* axis);
Q from_rotation(V3 from, V3 to);
Q slerp(double t, Q from, Q to);
Q quaternion_of(const M4& rotation);

// Reading a value (a handle, or the handle of a VariantArg; zeros for a
// null one) and making a new struct of a type.
V3 v3(void* handle);
V4 v4(void* handle);
Q q(void* handle);
M4 m4(void* handle);
void* arg(const void* variant);
void* new_v2(const char* type, double x, double y);
void* new_v3(const char* type, V3 v);
void* new_v4(const char* type, V4 v);
void* new_q(Q q);
void* new_m4(const char* type, const M4& m);
void store_v3(void* self, V3 v);
void store_q(void* self, Q q);
void store_m4(void* self, const M4& m);
bool is_single(const char* type);
// The property of a matrix element: "m00" to "m33", row by row.
const char* element_name(int index);

// The text of a number as the library formats one (the shortest text that
// reads back as the same double, or single for a single-precision type).
std::string number_text(double value, bool single);

}  // namespace tbk

#endif
