// Part of the 3D interop assembly.
// The value types of the 3D utilities namespace, where they do more than
// the generated stubs: the vectors, matrices and quaternions compute what
// their members say (kubrix_maths.hpp gives the conventions), the static
// fields hold the library's values (Vector3.X_AXIS is (1, 0, 0),
// Matrix4.identity and Quaternion.IDENTITY the identities), the bounding
// boxes grow, answer their extent and hold a geometry's control points,
// and MathUtils converts angles.
// Every constructor writes every component, so that two equal values are
// equal for the managed struct equality. A scripted result of (type, method)
// is answered as the generated stubs answer it.
//
// Where the library's choice is not known the stand-ins keep it simple:
// a parameterless constructor gives the all-zero struct (Quaternion() and
// Matrix4() included, as a managed struct's default is); a vector built
// from a Color takes its components divided by 255; a Vector4 built from
// three components has w = 1; normalising a zero vector gives it back;
// Vector3.AngleBetween(dir, up) is the angle to dir, negative where the
// turn from this vector to dir goes clockwise about up; Matrix4.Normalize
// scales the three axis rows to unit length; the default BoundingBox is the
// null box with zero corners, and an infinite box has infinite corners.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "core.hpp"
#include "drawing_records.hpp"
#include "generic_arrays.hpp"
#include "kubrix_maths.hpp"
#include "kubrix_meshes.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace {

using tbk::M4;
using tbk::Q;
using tbk::V3;
using tbk::V4;

// Computes the 3D value types behind their managed bindings. An entry function first builds a
// tbm::Call from its arguments, stops if that call threw or self is not live, then reads its
// operands into plain V3, V4, Q or M4 values, computes with the tbk helpers, and wraps the outcome
// in a new managed object or writes it back into self. The TB_BINDING_OVERRIDE tables tie entry
// names to these functions, and the TB_TO_STRING lines do the same for text. No state is kept here
// between calls: the components live as named properties on the managed objects.
#define UT "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_"
// The binding names are named arrays rather than literals at the point of use because several
// templates below take them as template arguments, which a string literal cannot be. UT is joined
// to each name by literal concatenation at compile time.
const char kV2[] = UT "Vector2_9F9569E6";
const char kV3[] = UT "Vector3_361B67C0";
const char kV4[] = UT "Vector4_29B75A02";
const char kF2[] = UT "FVector2_F91C323A";
const char kF3[] = UT "FVector3_90A22F14";
const char kF4[] = UT "FVector4_6FFB401E";
const char kM4[] = UT "Matrix4_FB77D528";
const char kFM[] = UT "FMatrix4_1D2EF32E";
const char kQ[] = UT "Quaterni_44B6DF76";
const char kMU[] = UT "MathUtil_A3586E1E";
const char kBox[] = UT "Bounding_2B9A7093";
const char kBox2[] = UT "Bounding_0DB21DE4";
#undef UT
// These are type names for creating and comparing box objects, not binding names: kBox goes to
// tbm::Call, while kBoxType goes to tb_object_new.
const char kBoxType[] = "Korvex.Kubrix.Utilities.BoundingBox";
const char kBox2Type[] = "Korvex.Kubrix.Utilities.BoundingBox2D";
const char kExtent[] = "Korvex.Kubrix.Utilities.BoundingBoxExtent";

// Results are scripted per method name, not per entry, so overloads such as call_000_Translate and
// call_001_Translate share one scripted answer.
bool scripted(const char* binding, const char* method) {
    return tb_scripted_result(binding, method) != nullptr;
}

// A struct result: the scripted one, else the computed one.
template <typename Make>
void* result(const char* binding, const char* method, const char* type, Make make) {
    // make runs only when nothing is scripted, so a scripted result costs no computation and
    // creates no second object. Numeric results differ: their computed value is worked out first
    // and passed to result_double or result_int.
    if (scripted(binding, method)) return tbs::result_object(binding, method, type);
    return make();
}

// Alpha is not carried, since a V3 has no room for it; ctor_000_Vector4 reads it by itself.
V3 color_v3(const void* record) {
    const auto* c = static_cast<const tbrec::Color*>(record);
    // A null colour gives the zero vector instead of being dereferenced.
    if (!c) return {};
    // Dividing by 255.0 rather than 255 keeps the fraction: a component of 51 gives 0.2, where
    // integer division would give 0.
    return {c->r / 255.0, c->g / 255.0, c->b / 255.0};
}

// Only the sign matters to callers. A NaN on either side gives 0, because both tests are false.
int compare(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

// Compares in the order the pairs are listed and lets the first difference decide. For (1, 5)
// against (1, 3) the x pair gives 0, so the y pair answers 1; for (2, 1) against (1, 9) x alone
// answers 1.
int compare_all(std::initializer_list<std::pair<double, double>> pairs) {
    for (const auto& p : pairs)
        if (int c = compare(p.first, p.second)) return c;
    // Reached when no pair differs, and for an empty list.
    return 0;
}

// Vector2 ------------------------------------------------------------------

void* ctor_000_Vector2(double s) {
    // The constructors share this opening: the call is built first, so its arguments are taken in
    // whatever follows, and a throw ends in a null handle unless despite_throw asks for the object
    // all the same.
    tbm::Call call(kV2, "ctor_000_Vector2", s);
    if (call.threw() && !tbs::despite_throw(kV2, "ctor_000_Vector2")) return nullptr;
    return tbk::new_v2(tbk::kVector2, s, s);
}

// The argument is read as a V3, and only its x and y go on into the new vector.
void* ctor_001_Vector2(const void* vec) {
    tbm::Call call(kV2, "ctor_001_Vector2", tbs::VarArg{vec});
    if (call.threw() && !tbs::despite_throw(kV2, "ctor_001_Vector2")) return nullptr;
    const V3 v = tbk::v3(tbk::arg(vec));
    return tbk::new_v2(tbk::kVector2, v.x, v.y);
}

void* ctor_003_Vector2() {
    tbm::Call call(kV2, "ctor_003_Vector2");
    if (call.threw() && !tbs::despite_throw(kV2, "ctor_003_Vector2")) return nullptr;
    // Both components are written out even though they are zero; a property left absent would
    // break the equality that the constructors keep.
    return tbk::new_v2(tbk::kVector2, 0, 0);
}

double call_000_Dot_V2(void* self, const void* rhs) {
    tbm::Call call(kV2, "call_000_Dot", self, tbs::VarArg{rhs});
    // The order of the tests matters: after a throw, require_live is not called, so a second error
    // is not raised on top of the first. The 0 is only a filler for a call that failed.
    if (call.threw() || !tbm::require_live(self)) return 0;
    const V3 a = tbk::v3(self), b = tbk::v3(tbk::arg(rhs));
    // Only x and y are multiplied, so a z that the V3 carries cannot reach the result: (1, 2) with
    // (3, 4) gives 3 + 8 = 11.
    return tbs::result_double(kV2, "Dot", a.x * b.x + a.y * b.y);
}

// Equals of a 2D vector type: the same x and y.
template <const char* Binding>
bool equals_v2(void* self, const void* rhs) {
    // One body serves kV2 and kF2; the Binding parameter decides the name under which the call and
    // the scripted result are looked up.
    tbm::Call call(Binding, "call_000_Equals", self, tbs::VarArg{rhs});
    if (call.threw() || !tbm::require_live(self)) return false;
    const V3 a = tbk::v3(self), b = tbk::v3(tbk::arg(rhs));
    // The comparison is exact, with no tolerance: 0 equals -0, and a NaN component makes two
    // values unequal, even a vector and itself.
    return tbs::result_int(Binding, "Equals", a.x == b.x && a.y == b.y) != 0;
}

// The 2D cross product is a single number, the z that the 3D product of the two vectors would
// have. It changes sign with the order of the operands: (1, 0) with (0, 1) gives 1, the other way
// round -1.
double call_000_Cross_V2(void* self, const void* v) {
    tbm::Call call(kV2, "call_000_Cross", self, tbs::VarArg{v});
    if (call.threw() || !tbm::require_live(self)) return 0;
    const V3 a = tbk::v3(self), b = tbk::v3(tbk::arg(v));
    return tbs::result_double(kV2, "Cross", a.x * b.y - a.y * b.x);
}

// Gives a new vector and leaves self as it was.
void* call_000_Normalize_V2(void* self) {
    tbm::Call call(kV2, "call_000_Normalize", self);
    if (!tbs::entered(call, kV2, "call_000_Normalize", self)) return nullptr;
    return result(kV2, "Normalize", tbk::kVector2, [&] {
        // z is fixed at 0 so that the length comes from x and y alone: (3, 4) has length 5 and
        // gives (0.6, 0.8).
        const V3 n = tbk::normalized({tbs::get_double(self, "x"), tbs::get_double(self, "y"), 0});
        return tbk::new_v2(tbk::kVector2, n.x, n.y);
    });
}

// Orders by x first and looks at y only when the x values compare equal.
int32_t call_000_CompareTo_V2(void* self, const void* other) {
    tbm::Call call(kV2, "call_000_CompareTo", self, tbs::VarArg{other});
    if (call.threw() || !tbm::require_live(self)) return 0;
    const V3 a = tbk::v3(self), b = tbk::v3(tbk::arg(other));
    // The cast narrows whatever result_int answers to the 32-bit integer that the entry returns;
    // the computed value is just -1, 0 or 1.
    return static_cast<int32_t>(
        tbs::result_int(kV2, "CompareTo", compare_all({{a.x, b.x}, {a.y, b.y}})));
}

// u and v name the same components as x and y.
double get_U(void* self) {
    tbm::Call call(kV2, "get_U", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    return tbs::get_double(self, "x");
}

// Writes the stored x itself, so later reads through get_U, Dot or Length see the new value. There
// is no separate u to keep in step.
void set_U(void* self, double value) {
    tbm::Call call(kV2, "set_U", self, value);
    if (call.threw() || !tbm::require_live(self)) return;
    tbs::put(self, "x", value);
}

double get_V(void* self) {
    tbm::Call call(kV2, "get_V", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    return tbs::get_double(self, "y");
}

void set_V(void* self, double value) {
    tbm::Call call(kV2, "set_V", self, value);
    if (call.threw() || !tbm::require_live(self)) return;
    // Must name the same property as get_V, or a value set through v would not be read back.
    tbs::put(self, "y", value);
}

double get_Length_V2(void* self) {
    tbm::Call call(kV2, "get_Length", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    // std::hypot avoids the overflow or underflow that squaring very large or very small
    // components could cause on the way; (3, 4) gives 5.
    return std::hypot(tbs::get_double(self, "x"), tbs::get_double(self, "y"));
}

// Each key repeats the entry name that its function passes to tbm::Call. The two have to be
// changed together, or calls would be noted under another name than the one they were bound by.
TB_BINDING_OVERRIDE(kV2, {
    {"ctor_000_Vector2", tbm::entry<&ctor_000_Vector2>()},
    {"ctor_001_Vector2", tbm::entry<&ctor_001_Vector2>()},
    {"ctor_003_Vector2", tbm::entry<&ctor_003_Vector2>()},
    {"call_000_Dot", tbm::entry<&call_000_Dot_V2>()},
    {"call_000_Equals", tbm::entry<&equals_v2<kV2>>()},
    {"call_000_Cross", tbm::entry<&call_000_Cross_V2>()},
    {"call_000_Normalize", tbm::entry<&call_000_Normalize_V2>()},
    {"call_000_CompareTo", tbm::entry<&call_000_CompareTo_V2>()},
    {"get_U", tbm::entry<&get_U>()},
    {"set_U", tbm::entry<&set_U>()},
    {"get_V", tbm::entry<&get_V>()},
    {"set_V", tbm::entry<&set_V>()},
    {"get_Length", tbm::entry<&get_Length_V2>()},
});

// Vector3 ------------------------------------------------------------------

void* ctor_001_Vector3(const void* vec) {
    // The source is read into a plain V3 first, and the new object is built from those numbers.
    tbm::Call call(kV3, "ctor_001_Vector3", tbs::VarArg{vec});
    if (call.threw() && !tbs::despite_throw(kV3, "ctor_001_Vector3")) return nullptr;
    return tbk::new_v3(tbk::kVector3, tbk::v3(tbk::arg(vec)));
}

// The colour is passed to the call as a ColorArg and then read straight from its record, not
// through tbk::arg as the vector arguments are.
void* ctor_002_Vector3(const void* color) {
    tbm::Call call(kV3, "ctor_002_Vector3", tbs::ColorArg{color});
    if (call.threw() && !tbs::despite_throw(kV3, "ctor_002_Vector3")) return nullptr;
    return tbk::new_v3(tbk::kVector3, color_v3(color));
}

// Spreads one number over the three components: 2 gives (2, 2, 2).
void* ctor_003_Vector3(double v) {
    tbm::Call call(kV3, "ctor_003_Vector3", v);
    if (call.threw() && !tbs::despite_throw(kV3, "ctor_003_Vector3")) return nullptr;
    return tbk::new_v3(tbk::kVector3, {v, v, v});
}

// Takes x, y and z and leaves w out. Nothing here divides by w, so (2, 4, 6, 2) gives (2, 4, 6)
// and not (1, 2, 3).
void* ctor_004_Vector3(const void* vec4) {
    tbm::Call call(kV3, "ctor_004_Vector3", tbs::VarArg{vec4});
    if (call.threw() && !tbs::despite_throw(kV3, "ctor_004_Vector3")) return nullptr;
    return tbk::new_v3(tbk::kVector3, tbk::v3(tbk::arg(vec4)));
}

void* ctor_005_Vector3() {
    tbm::Call call(kV3, "ctor_005_Vector3");
    if (call.threw() && !tbs::despite_throw(kV3, "ctor_005_Vector3")) return nullptr;
    return tbk::new_v3(tbk::kVector3, {});
}

// The unsigned angle in radians, from 0 to pi, found from the dot product over the product of the
// lengths. Both AngleBetween entries build on it.
double angle_between(V3 a, V3 b) {
    const double l = tbk::length(a) * tbk::length(b);
    // A zero vector has no direction, and dividing by its length would give NaN, so the angle is
    // taken as 0.
    if (l == 0) return 0;
    // Rounding can push the quotient of two parallel vectors just past 1 or -1, where acos gives
    // NaN, hence the clamp. For (1, 0, 0) and (0, 1, 0) the quotient is 0 and the angle pi / 2,
    // about 1.5708.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, tbk::dot(a, b) / l)));
}

double call_000_AngleBetween(void* self, const void* dir, const void* up) {
    tbm::Call call(kV3, "call_000_AngleBetween", self, tbs::VarArg{dir}, tbs::VarArg{up});
    if (call.threw() || !tbm::require_live(self)) return 0;
    const V3 a = tbk::v3(self), b = tbk::v3(tbk::arg(dir));
    const double angle = angle_between(a, b);
    // The cross product points along up for a counter-clockwise turn and against it for a
    // clockwise one. From (1, 0, 0) to (0, 1, 0) it is (0, 0, 1): with up (0, 0, 1) the angle
    // stays pi / 2, with up (0, 0, -1) it becomes -pi / 2. Where the product is 0, as for opposite
    // vectors, the angle stays positive.
    const bool clockwise = tbk::dot(tbk::cross(a, b), tbk::v3(tbk::arg(up))) < 0;
    return tbs::result_double(kV3, "AngleBetween", clockwise ? -angle : angle);
}

// Without an up vector there is no side to measure from, so the answer carries no sign and the
// order of the two vectors does not matter.
double call_001_AngleBetween(void* self, const void* dir) {
    tbm::Call call(kV3, "call_001_AngleBetween", self, tbs::VarArg{dir});
    if (call.threw() || !tbm::require_live(self)) return 0;
    return tbs::result_double(kV3, "AngleBetween",
                              angle_between(tbk::v3(self), tbk::v3(tbk::arg(dir))));
}

double call_000_Dot_V3(void* self, const void* rhs) {
    tbm::Call call(kV3, "call_000_Dot", self, tbs::VarArg{rhs});
    if (call.threw() || !tbm::require_live(self)) return 0;
    return tbs::result_double(kV3, "Dot", tbk::dot(tbk::v3(self), tbk::v3(tbk::arg(rhs))));
}

// One body for the members that map a vector to a vector of the same type. Entry names the call
// and Method the scripted result; F is fixed at compile time, so each instantiation is a plain
// function whose address the binding tables can hold.
template <const char* Binding, const char* Entry, const char* Method, const char* Type, V3 (*F)(V3)>
void* unary_v3(void* self) {
    tbm::Call call(Binding, Entry, self);
    if (!tbs::entered(call, Binding, Entry, self)) return nullptr;
    // F works on a copy of the components and its result goes into a new object, so self keeps its
    // value.
    return result(Binding, Method, Type, [&] { return tbk::new_v3(Type, F(tbk::v3(self))); });
}

// Works on each component by itself, in radians: (pi / 2, 0, 0) gives (1, 0, 0) to within
// rounding.
V3 sin_of(V3 v) { return {std::sin(v.x), std::sin(v.y), std::sin(v.z)}; }
V3 cos_of(V3 v) { return {std::cos(v.x), std::cos(v.y), std::cos(v.z)}; }

// Named arrays, for use as template arguments. The Normalize pair serves both Vector3 and
// FVector3.
const char kNormalizeEntry[] = "call_000_Normalize";
const char kNormalize[] = "Normalize";
const char kSinEntry[] = "call_000_Sin";
const char kSin[] = "Sin";
const char kCosEntry[] = "call_000_Cos";
const char kCos[] = "Cos";

// Binding and Type have to belong together: the first names the member called, the second the type
// of the object created.
template <const char* Binding, const char* Type>
void* cross_v3(void* self, const void* rhs) {
    tbm::Call call(Binding, "call_000_Cross", self, tbs::VarArg{rhs});
    if (!tbs::entered(call, Binding, "call_000_Cross", self)) return nullptr;
    return result(Binding, "Cross", Type, [&] {
        // self is the left operand. Swapping the two would turn the result round: x cross y is z,
        // y cross x is -z.
        return tbk::new_v3(Type, tbk::cross(tbk::v3(self), tbk::v3(tbk::arg(rhs))));
    });
}

void call_000_Set_V3(void* self, double x, double y, double z) {
    tbm::Call call(kV3, "call_000_Set", self, x, y, z);
    if (call.threw() || !tbm::require_live(self)) return;
    // Changes self in place and creates no object, unlike the members that return a vector.
    tbk::store_v3(self, {x, y, z});
}

// Orders by x, then y, then z.
int32_t call_000_CompareTo_V3(void* self, const void* other) {
    tbm::Call call(kV3, "call_000_CompareTo", self, tbs::VarArg{other});
    if (call.threw() || !tbm::require_live(self)) return 0;
    const V3 a = tbk::v3(self), b = tbk::v3(tbk::arg(other));
    return static_cast<int32_t>(
        tbs::result_int(kV3, "CompareTo", compare_all({{a.x, b.x}, {a.y, b.y}, {a.z, b.z}})));
}

// The squared length needs no square root: (1, 2, 2) gives 1 + 4 + 4 = 9, where get_Length gives
// 3.
double get_Length2(void* self) {
    tbm::Call call(kV3, "get_Length2", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    const V3 v = tbk::v3(self);
    return tbk::dot(v, v);
}

double get_Length_V3(void* self) {
    tbm::Call call(kV3, "get_Length", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    return tbk::length(tbk::v3(self));
}

// A static field of a vector type: a new value of the field each read.
template <const char* Binding, const char* Entry, const char* Type, int X, int Y, int Z>
void* vector_field() {
    // Static fields have no self, so entered is asked without one and no live check of an object
    // is made here.
    tbm::Call call(Binding, Entry);
    if (!tbs::entered(call, Binding, Entry)) return nullptr;
    // X, Y and Z are int because floating-point template parameters are not allowed before C++20;
    // they become doubles here. The lambda captures nothing, as all it uses is known at compile
    // time.
    return result(Binding, Entry, Type, [] { return tbk::new_v3(Type, {X, Y, Z}); });
}

// For the static fields one name does both jobs, as the entry and as the method that a scripted
// result is looked up by.
const char kOrigin[] = "getsa_Origin";
const char kUnitScale[] = "getsa_UnitScale";
const char kXAxis[] = "getsa_XAxis";
const char kYAxis[] = "getsa_YAxis";
const char kZAxis[] = "getsa_ZAxis";
const char kZero[] = "getsa_Zero";

// The type argument of each template entry must be the vector type of this binding; with another
// one, the member would create an object of the wrong type.
TB_BINDING_OVERRIDE(kV3, {
    {"ctor_001_Vector3", tbm::entry<&ctor_001_Vector3>()},
    {"ctor_002_Vector3", tbm::entry<&ctor_002_Vector3>()},
    {"ctor_003_Vector3", tbm::entry<&ctor_003_Vector3>()},
    {"ctor_004_Vector3", tbm::entry<&ctor_004_Vector3>()},
    {"ctor_005_Vector3", tbm::entry<&ctor_005_Vector3>()},
    {"call_000_AngleBetween", tbm::entry<&call_000_AngleBetween>()},
    {"call_001_AngleBetween", tbm::entry<&call_001_AngleBetween>()},
    {"call_000_Dot", tbm::entry<&call_000_Dot_V3>()},
    {"call_000_Normalize",
     tbm::entry<&unary_v3<kV3, kNormalizeEntry, kNormalize, tbk::kVector3, tbk::normalized>>()},
    {"call_000_Sin", tbm::entry<&unary_v3<kV3, kSinEntry, kSin, tbk::kVector3, sin_of>>()},
    {"call_000_Cos", tbm::entry<&unary_v3<kV3, kCosEntry, kCos, tbk::kVector3, cos_of>>()},
    {"call_000_Cross", tbm::entry<&cross_v3<kV3, tbk::kVector3>>()},
    {"call_000_Set", tbm::entry<&call_000_Set_V3>()},
    {"call_000_CompareTo", tbm::entry<&call_000_CompareTo_V3>()},
    {"get_Length2", tbm::entry<&get_Length2>()},
    {"get_Length", tbm::entry<&get_Length_V3>()},
    {"getsa_Origin", tbm::entry<&vector_field<kV3, kOrigin, tbk::kVector3, 0, 0, 0>>()},
    {"getsa_UnitScale", tbm::entry<&vector_field<kV3, kUnitScale, tbk::kVector3, 1, 1, 1>>()},
    {"getsa_XAxis", tbm::entry<&vector_field<kV3, kXAxis, tbk::kVector3, 1, 0, 0>>()},
    {"getsa_YAxis", tbm::entry<&vector_field<kV3, kYAxis, tbk::kVector3, 0, 1, 0>>()},
    {"getsa_ZAxis", tbm::entry<&vector_field<kV3, kZAxis, tbk::kVector3, 0, 0, 1>>()},
});

// Vector4 ------------------------------------------------------------------

void* ctor_000_Vector4(const void* color) {
    // Red, green and blue go through color_v3, and alpha is added below as w.
    tbm::Call call(kV4, "ctor_000_Vector4", tbs::ColorArg{color});
    if (call.threw() && !tbs::despite_throw(kV4, "ctor_000_Vector4")) return nullptr;
    const auto* c = static_cast<const tbrec::Color*>(color);
    const V3 v = color_v3(color);
    // A null colour gives four zeros, w included, so w must test the pointer again although
    // color_v3 has already done so.
    return tbk::new_v4(tbk::kVector4, {v.x, v.y, v.z, c ? c->a / 255.0 : 0.0});
}

// w comes from the caller and is stored as given: ((1, 2, 3), 0) gives (1, 2, 3, 0).
void* ctor_001_Vector4(const void* vec, double w) {
    tbm::Call call(kV4, "ctor_001_Vector4", tbs::VarArg{vec}, w);
    if (call.threw() && !tbs::despite_throw(kV4, "ctor_001_Vector4")) return nullptr;
    const V3 v = tbk::v3(tbk::arg(vec));
    return tbk::new_v4(tbk::kVector4, {v.x, v.y, v.z, w});
}

// Reads its argument as three components, so w has to be supplied here; ctor_003_Vector4 reads
// four and keeps the w it finds.
void* ctor_002_Vector4(const void* vec) {
    tbm::Call call(kV4, "ctor_002_Vector4", tbs::VarArg{vec});
    if (call.threw() && !tbs::despite_throw(kV4, "ctor_002_Vector4")) return nullptr;
    const V3 v = tbk::v3(tbk::arg(vec));
    return tbk::new_v4(tbk::kVector4, {v.x, v.y, v.z, 1});
}

void* ctor_003_Vector4(const void* vec) {
    tbm::Call call(kV4, "ctor_003_Vector4", tbs::VarArg{vec});
    if (call.threw() && !tbs::despite_throw(kV4, "ctor_003_Vector4")) return nullptr;
    // tbk::v4 rather than tbk::v3, so that w is copied too.
    return tbk::new_v4(tbk::kVector4, tbk::v4(tbk::arg(vec)));
}

void* ctor_004_Vector4(double x, double y, double z) {
    tbm::Call call(kV4, "ctor_004_Vector4", x, y, z);
    if (call.threw() && !tbs::despite_throw(kV4, "ctor_004_Vector4")) return nullptr;
    return tbk::new_v4(tbk::kVector4, {x, y, z, 1});
}

void* ctor_006_Vector4() {
    tbm::Call call(kV4, "ctor_006_Vector4");
    if (call.threw() && !tbs::despite_throw(kV4, "ctor_006_Vector4")) return nullptr;
    // All four components are zero, w included, unlike a vector built from three numbers.
    return tbk::new_v4(tbk::kVector4, {});
}

void call_000_Set_V4(void* self, double x, double y, double z) {
    tbm::Call call(kV4, "call_000_Set", self, x, y, z);
    if (call.threw() || !tbm::require_live(self)) return;
    // store_v3 covers x, y and z only, which is why w needs a step of its own.
    tbk::store_v3(self, {x, y, z});
    // Without this line the old w would stay: (1, 2, 3, 0) set to 4, 5, 6 must read (4, 5, 6, 1).
    tbs::put(self, "w", 1.0);
}

// The overload with an explicit w; apart from that it runs as the three-number one does.
void call_001_Set_V4(void* self, double x, double y, double z, double w) {
    tbm::Call call(kV4, "call_001_Set", self, x, y, z, w);
    if (call.threw() || !tbm::require_live(self)) return;
    tbk::store_v3(self, {x, y, z});
    tbs::put(self, "w", w);
}

// w is the last to be compared, so it decides only between vectors whose x, y and z compare equal.
int32_t call_000_CompareTo_V4(void* self, const void* other) {
    tbm::Call call(kV4, "call_000_CompareTo", self, tbs::VarArg{other});
    if (call.threw() || !tbm::require_live(self)) return 0;
    const V4 a = tbk::v4(self), b = tbk::v4(tbk::arg(other));
    return static_cast<int32_t>(tbs::result_int(
        kV4, "CompareTo", compare_all({{a.x, b.x}, {a.y, b.y}, {a.z, b.z}, {a.w, b.w}})));
}

TB_BINDING_OVERRIDE(kV4, {
    {"ctor_000_Vector4", tbm::entry<&ctor_000_Vector4>()},
    {"ctor_001_Vector4", tbm::entry<&ctor_001_Vector4>()},
    {"ctor_002_Vector4", tbm::entry<&ctor_002_Vector4>()},
    {"ctor_003_Vector4", tbm::entry<&ctor_003_Vector4>()},
    {"ctor_004_Vector4", tbm::entry<&ctor_004_Vector4>()},
    {"ctor_006_Vector4", tbm::entry<&ctor_006_Vector4>()},
    {"call_000_Set", tbm::entry<&call_000_Set_V4>()},
    {"call_001_Set", tbm::entry<&call_001_Set_V4>()},
    {"call_000_CompareTo", tbm::entry<&call_000_CompareTo_V4>()},
});

// Single-precision vectors ----------------------------------------------

void* ctor_001_FVector2(const void* vec) {
    // The components travel as doubles in this function too; tbk::kFVector2 is all that marks the
    // new object as single precision.
    tbm::Call call(kF2, "ctor_001_FVector2", tbs::VarArg{vec});
    if (call.threw() && !tbs::despite_throw(kF2, "ctor_001_FVector2")) return nullptr;
    const V3 v = tbk::v3(tbk::arg(vec));
    return tbk::new_v2(tbk::kFVector2, v.x, v.y);
}

void* ctor_002_FVector2() {
    tbm::Call call(kF2, "ctor_002_FVector2");
    if (call.threw() && !tbs::despite_throw(kF2, "ctor_002_FVector2")) return nullptr;
    return tbk::new_v2(tbk::kFVector2, 0, 0);
}

// Equals is the same template as for Vector2, instantiated with this binding's name.
TB_BINDING_OVERRIDE(kF2, {
    {"ctor_001_FVector2", tbm::entry<&ctor_001_FVector2>()},
    {"ctor_002_FVector2", tbm::entry<&ctor_002_FVector2>()},
    {"call_000_Equals", tbm::entry<&equals_v2<kF2>>()},
});

// Two constructors share this body, as both read their argument as a V3. Entry keeps them apart in
// the recorded calls and in despite_throw.
template <const char* Entry>
void* fvector3_of(const void* vec) {
    tbm::Call call(kF3, Entry, tbs::VarArg{vec});
    if (call.threw() && !tbs::despite_throw(kF3, Entry)) return nullptr;
    return tbk::new_v3(tbk::kFVector3, tbk::v3(tbk::arg(vec)));
}

// The names differ only in the number of the constructor, and each must match its key in the table
// below.
const char kF3Ctor1[] = "ctor_001_FVector3";
const char kF3Ctor2[] = "ctor_002_FVector3";

void* ctor_003_FVector3() {
    tbm::Call call(kF3, "ctor_003_FVector3");
    if (call.threw() && !tbs::despite_throw(kF3, "ctor_003_FVector3")) return nullptr;
    return tbk::new_v3(tbk::kFVector3, {});
}

// Normalize and Cross reuse the Vector3 templates with the single-precision type, so both
// precisions compute alike.
TB_BINDING_OVERRIDE(kF3, {
    {"ctor_001_FVector3", tbm::entry<&fvector3_of<kF3Ctor1>>()},
    {"ctor_002_FVector3", tbm::entry<&fvector3_of<kF3Ctor2>>()},
    {"ctor_003_FVector3", tbm::entry<&ctor_003_FVector3>()},
    {"call_000_Normalize",
     tbm::entry<&unary_v3<kF3, kNormalizeEntry, kNormalize, tbk::kFVector3, tbk::normalized>>()},
    {"call_000_Cross", tbm::entry<&cross_v3<kF3, tbk::kFVector3>>()},
    {"getsa_Zero", tbm::entry<&vector_field<kF3, kZero, tbk::kFVector3, 0, 0, 0>>()},
    {"getsa_UnitScale", tbm::entry<&vector_field<kF3, kUnitScale, tbk::kFVector3, 1, 1, 1>>()},
});

void* ctor_001_FVector4(float x, float y, float z) {
    // The floats are widened to double for the call, which is exact: 0.1f is seen as
    // 0.10000000149011612, not as 0.1.
    tbm::Call call(kF4, "ctor_001_FVector4", static_cast<double>(x), static_cast<double>(y),
                   static_cast<double>(z));
    if (call.threw() && !tbs::despite_throw(kF4, "ctor_001_FVector4")) return nullptr;
    return tbk::new_v4(tbk::kFVector4, {x, y, z, 1});
}

// Takes over all four components, where ctor_003_FVector4 reads three and adds w itself.
void* ctor_002_FVector4(const void* vec) {
    tbm::Call call(kF4, "ctor_002_FVector4", tbs::VarArg{vec});
    if (call.threw() && !tbs::despite_throw(kF4, "ctor_002_FVector4")) return nullptr;
    return tbk::new_v4(tbk::kFVector4, tbk::v4(tbk::arg(vec)));
}

void* ctor_003_FVector4(const void* vec) {
    tbm::Call call(kF4, "ctor_003_FVector4", tbs::VarArg{vec});
    if (call.threw() && !tbs::despite_throw(kF4, "ctor_003_FVector4")) return nullptr;
    const V3 v = tbk::v3(tbk::arg(vec));
    return tbk::new_v4(tbk::kFVector4, {v.x, v.y, v.z, 1});
}

// w is a float parameter, widened once for the call and once more on its way into the V4; neither
// step changes its value.
void* ctor_004_FVector4(const void* vec, float w) {
    tbm::Call call(kF4, "ctor_004_FVector4", tbs::VarArg{vec}, static_cast<double>(w));
    if (call.threw() && !tbs::despite_throw(kF4, "ctor_004_FVector4")) return nullptr;
    const V3 v = tbk::v3(tbk::arg(vec));
    return tbk::new_v4(tbk::kFVector4, {v.x, v.y, v.z, w});
}

void* ctor_005_FVector4() {
    tbm::Call call(kF4, "ctor_005_FVector4");
    if (call.threw() && !tbs::despite_throw(kF4, "ctor_005_FVector4")) return nullptr;
    // w is 0 here, not the 1 that the constructor from three numbers writes.
    return tbk::new_v4(tbk::kFVector4, {});
}

TB_BINDING_OVERRIDE(kF4, {
    {"ctor_001_FVector4", tbm::entry<&ctor_001_FVector4>()},
    {"ctor_002_FVector4", tbm::entry<&ctor_002_FVector4>()},
    {"ctor_003_FVector4", tbm::entry<&ctor_003_FVector4>()},
    {"ctor_004_FVector4", tbm::entry<&ctor_004_FVector4>()},
    {"ctor_005_FVector4", tbm::entry<&ctor_005_FVector4>()},
});

// Matrix4 ------------------------------------------------------------------

M4 rows_of(std::initializer_list<const void*> rows) {
    // Fills the matrix one row for each argument, in list order. Nothing here checks the number of
    // rows: both callers pass exactly four, and r must stay below 4 for m.at.
    M4 m;
    int r = 0;
    for (const void* row : rows) {
        // Each argument is read as a V4, so its w lands in the fourth column.
        const V4 v = tbk::v4(tbk::arg(row));
        m.at(r, 0) = v.x;
        m.at(r, 1) = v.y;
        m.at(r, 2) = v.z;
        m.at(r, 3) = v.w;
        ++r;
    }
    return m;
}

// The four vectors become rows, not columns: the x of r1 ends up in row 1, column 0.
void* ctor_000_Matrix4(const void* r0, const void* r1, const void* r2, const void* r3) {
    tbm::Call call(kM4, "ctor_000_Matrix4", tbs::VarArg{r0}, tbs::VarArg{r1}, tbs::VarArg{r2},
                   tbs::VarArg{r3});
    if (call.threw() && !tbs::despite_throw(kM4, "ctor_000_Matrix4")) return nullptr;
    return tbk::new_m4(tbk::kMatrix4, rows_of({r0, r1, r2, r3}));
}

// Copies the elements of the given matrix into a new one.
void* ctor_002_Matrix4(const void* m) {
    tbm::Call call(kM4, "ctor_002_Matrix4", tbs::VarArg{m});
    if (call.threw() && !tbs::despite_throw(kM4, "ctor_002_Matrix4")) return nullptr;
    return tbk::new_m4(tbk::kMatrix4, tbk::m4(tbk::arg(m)));
}

void* ctor_004_Matrix4() {
    tbm::Call call(kM4, "ctor_004_Matrix4");
    if (call.threw() && !tbs::despite_throw(kM4, "ctor_004_Matrix4")) return nullptr;
    // This is not the identity: multiplying by it gives zeros. identity_field is the one that
    // gives ones on the diagonal.
    return tbk::new_m4(tbk::kMatrix4, M4());
}

// A static factory of Matrix4: the matrix that `make` computes.
template <typename Make>
void* factory(const tbm::Call& call, const char* entry, const char* method, Make make) {
    // These members are static, so no self is checked. The call is built by each caller, because
    // only there are the arguments in their own types.
    if (!tbs::entered(call, kM4, entry)) return nullptr;
    return result(kM4, method, tbk::kMatrix4, [&] { return tbk::new_m4(tbk::kMatrix4, make()); });
}

// The lambda may capture by reference because factory runs it before returning, while t and the
// call still exist. t is read only if no result is scripted.
void* call_000_Translate_M4(const void* t) {
    tbm::Call call(kM4, "call_000_Translate", tbs::VarArg{t});
    return factory(call, "call_000_Translate", "Translate",
                   [&] { return tbk::translation(tbk::v3(tbk::arg(t))); });
}

// Passes the three numbers on as one vector, so both overloads compute the same matrix for the
// same offsets.
void* call_001_Translate_M4(double tx, double ty, double tz) {
    tbm::Call call(kM4, "call_001_Translate", tx, ty, tz);
    return factory(call, "call_001_Translate", "Translate",
                   [&] { return tbk::translation({tx, ty, tz}); });
}

void* call_000_Scale_M4(const void* s) {
    tbm::Call call(kM4, "call_000_Scale", tbs::VarArg{s});
    return factory(call, "call_000_Scale", "Scale",
                   [&] { return tbk::scaling(tbk::v3(tbk::arg(s))); });
}

// Uniform scaling: 2 becomes the factors (2, 2, 2).
void* call_001_Scale_M4(double s) {
    tbm::Call call(kM4, "call_001_Scale", s);
    return factory(call, "call_001_Scale", "Scale", [&] { return tbk::scaling({s, s, s}); });
}

void* call_002_Scale_M4(double sx, double sy, double sz) {
    tbm::Call call(kM4, "call_002_Scale", sx, sy, sz);
    return factory(call, "call_002_Scale", "Scale", [&] { return tbk::scaling({sx, sy, sz}); });
}

// Shares tbk::euler_rotation with the overload taking three numbers and with SetTRS, so the same
// angles give the same rotation in the three places.
void* call_000_RotateFromEuler(const void* eul) {
    tbm::Call call(kM4, "call_000_RotateFromEuler", tbs::VarArg{eul});
    return factory(call, "call_000_RotateFromEuler", "RotateFromEuler",
                   [&] { return tbk::euler_rotation(tbk::v3(tbk::arg(eul))); });
}

// rx, ry and rz become x, y and z of the vector form, in that order.
void* call_001_RotateFromEuler(double rx, double ry, double rz) {
    tbm::Call call(kM4, "call_001_RotateFromEuler", rx, ry, rz);
    return factory(call, "call_001_RotateFromEuler", "RotateFromEuler",
                   [&] { return tbk::euler_rotation({rx, ry, rz}); });
}

// Goes by way of a quaternion: angle and axis make the quaternion, and the quaternion makes the
// matrix. The result therefore agrees with building the quaternion by FromAngleAxis and calling
// ToMatrix on it.
void* call_000_Rotate_M4(double angle, const void* axis) {
    tbm::Call call(kM4, "call_000_Rotate", angle, tbs::VarArg{axis});
    return factory(call, "call_000_Rotate", "Rotate", [&] {
        return tbk::rotation(tbk::from_angle_axis(angle, tbk::v3(tbk::arg(axis))));
    });
}

void* call_001_Rotate_M4(const void* q) {
    tbm::Call call(kM4, "call_001_Rotate", tbs::VarArg{q});
    return factory(call, "call_001_Rotate", "Rotate",
                   [&] { return tbk::rotation(tbk::q(tbk::arg(q))); });
}

// An instance member of a matrix type giving a new matrix of `type`.
template <typename Make>
void* matrix_result(const tbm::Call& call, const char* binding, const char* entry,
                    const char* method, const char* type, void* self, Make make) {
    // The counterpart of factory for members with an object: self is passed to entered, and
    // binding and type are parameters because both Matrix4 and FMatrix4 use it.
    if (!tbs::entered(call, binding, entry, self)) return nullptr;
    return result(binding, method, type, [&] { return tbk::new_m4(type, make()); });
}

// self is the left factor and m2 the right one. Matrix products depend on that order, so
// exchanging them would change the result.
void* call_000_Concatenate_M4(void* self, const void* m2) {
    tbm::Call call(kM4, "call_000_Concatenate", self, tbs::VarArg{m2});
    return matrix_result(call, kM4, "call_000_Concatenate", "Concatenate", tbk::kMatrix4, self,
                         [&] { return tbk::mul(tbk::m4(self), tbk::m4(tbk::arg(m2))); });
}

// Exchanges rows and columns in a new matrix; self is only read.
void* call_000_Transpose_M4(void* self) {
    tbm::Call call(kM4, "call_000_Transpose", self);
    return matrix_result(call, kM4, "call_000_Transpose", "Transpose", tbk::kMatrix4, self,
                         [&] { return tbk::transposed(tbk::m4(self)); });
}

void* call_000_Normalize_M4(void* self) {
    tbm::Call call(kM4, "call_000_Normalize", self);
    return matrix_result(call, kM4, "call_000_Normalize", "Normalize", tbk::kMatrix4, self, [&] {
        // A local copy, so the steps below do not touch self.
        M4 m = tbk::m4(self);
        // Stops before row 3, and the loop body leaves column 3 alone. Row (0, 0, 5, 7), for
        // example, becomes (0, 0, 1, 7).
        for (int r = 0; r < 3; ++r) {
            // Each row is scaled by its own length, so unequal scale factors on the axes are taken
            // out one by one. The rows are not made perpendicular to each other.
            const V3 axis = tbk::normalized({m.at(r, 0), m.at(r, 1), m.at(r, 2)});
            m.at(r, 0) = axis.x;
            m.at(r, 1) = axis.y;
            m.at(r, 2) = axis.z;
        }
        return m;
    });
}

// The inverse is computed on plain numbers and returned as a new matrix; self keeps its elements.
void* call_000_Inverse_M4(void* self) {
    tbm::Call call(kM4, "call_000_Inverse", self);
    return matrix_result(call, kM4, "call_000_Inverse", "Inverse", tbk::kMatrix4, self,
                         [&] { return tbk::inverse(tbk::m4(self)); });
}

// Scaling, then the rotation of the Euler angles, then the translation.
void call_000_SetTRS(void* self, const void* t, const void* r, const void* s) {
    tbm::Call call(kM4, "call_000_SetTRS", self, tbs::VarArg{t}, tbs::VarArg{r}, tbs::VarArg{s});
    if (call.threw() || !tbm::require_live(self)) return;
    // The factors stand from left to right in the order they take effect. With s = (2, 2, 2), no
    // rotation and t = (10, 0, 0), the point (1, 0, 0) goes to (2, 0, 0) and then to (12, 0, 0);
    // with the translation first it would end at (22, 0, 0).
    const M4 m = tbk::mul(tbk::mul(tbk::scaling(tbk::v3(tbk::arg(s))),
                                   tbk::euler_rotation(tbk::v3(tbk::arg(r)))),
                          tbk::translation(tbk::v3(tbk::arg(t))));
    // Replaces the elements of self; nothing is returned and no new object is made.
    tbk::store_m4(self, m);
}

// Out values: what the matrix is made of (the in values are not read).
bool call_000_Decompose(void* self, const void* a0, void** t_out, const void* a1, void** s_out,
                        const void* a2, void** r_out, void** handles) {
    // a0, a1 and a2 are handed to the call and not used after that.
    tbm::Call call(kM4, "call_000_Decompose", self, tbs::VarArg{a0}, tbs::VarArg{a1},
                   tbs::VarArg{a2});
    // The checks on the out slots come before entered and before the first write, so they see the
    // slots as the caller passed them.
    tbs::expect_zeroed(t_out, sizeof *t_out);
    tbs::expect_zeroed(s_out, sizeof *s_out);
    tbs::expect_zeroed(r_out, sizeof *r_out);
    // On this path the out slots and handles stay as they came in.
    if (!tbs::entered(call, kM4, "call_000_Decompose", self)) return false;
    V3 t, s;
    Q r;
    const bool done = tbk::decompose(tbk::m4(self), &t, &s, &r);
    // Each new object goes to two places: its out slot and the same position in handles. The order
    // is translation, scale, rotation, and handles needs room for three entries.
    handles[0] = *t_out = tbk::new_v3(tbk::kVector3, t);
    handles[1] = *s_out = tbk::new_v3(tbk::kVector3, s);
    handles[2] = *r_out = tbk::new_q(r);
    // Only the success flag can be replaced by a scripted result. The three out values are the
    // computed ones in either case, and they are written even when done is false.
    return tbs::result_int(kM4, "Decompose", done) != 0;
}

double get_Determinant(void* self) {
    tbm::Call call(kM4, "get_Determinant", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    // The scripted result of this property is looked up under its full entry name,
    // get_Determinant.
    return tbs::result_double(kM4, "get_Determinant", tbk::determinant(tbk::m4(self)));
}

// Serves Matrix4 and FMatrix4. The matrix is built anew for each read, so a caller that changes
// the object it got does not alter what the next read gives.
template <const char* Binding, const char* Type>
void* identity_field() {
    tbm::Call call(Binding, "getsa_Identity");
    if (!tbs::entered(call, Binding, "getsa_Identity")) return nullptr;
    return result(Binding, "getsa_Identity", Type,
                  [] { return tbk::new_m4(Type, tbk::identity()); });
}

TB_BINDING_OVERRIDE(kM4, {
    {"ctor_000_Matrix4", tbm::entry<&ctor_000_Matrix4>()},
    {"ctor_002_Matrix4", tbm::entry<&ctor_002_Matrix4>()},
    {"ctor_004_Matrix4", tbm::entry<&ctor_004_Matrix4>()},
    {"call_000_Translate", tbm::entry<&call_000_Translate_M4>()},
    {"call_001_Translate", tbm::entry<&call_001_Translate_M4>()},
    {"call_000_Scale", tbm::entry<&call_000_Scale_M4>()},
    {"call_001_Scale", tbm::entry<&call_001_Scale_M4>()},
    {"call_002_Scale", tbm::entry<&call_002_Scale_M4>()},
    {"call_000_RotateFromEuler", tbm::entry<&call_000_RotateFromEuler>()},
    {"call_001_RotateFromEuler", tbm::entry<&call_001_RotateFromEuler>()},
    {"call_000_Rotate", tbm::entry<&call_000_Rotate_M4>()},
    {"call_001_Rotate", tbm::entry<&call_001_Rotate_M4>()},
    {"call_000_Concatenate", tbm::entry<&call_000_Concatenate_M4>()},
    {"call_000_Transpose", tbm::entry<&call_000_Transpose_M4>()},
    {"call_000_Normalize", tbm::entry<&call_000_Normalize_M4>()},
    {"call_000_Inverse", tbm::entry<&call_000_Inverse_M4>()},
    {"call_000_SetTRS", tbm::entry<&call_000_SetTRS>()},
    {"call_000_Decompose", tbm::entry<&call_000_Decompose>()},
    {"get_Determinant", tbm::entry<&get_Determinant>()},
    {"getsa_Identity", tbm::entry<&identity_field<kM4, tbk::kMatrix4>>()},
});

// FMatrix4 -----------------------------------------------------------------

void* ctor_001_FMatrix4(const void* mat) {
    // Reads the source through tbk::m4 as the Matrix4 copy does; only the type name of the new
    // object differs.
    tbm::Call call(kFM, "ctor_001_FMatrix4", tbs::VarArg{mat});
    if (call.threw() && !tbs::despite_throw(kFM, "ctor_001_FMatrix4")) return nullptr;
    return tbk::new_m4(tbk::kFMatrix4, tbk::m4(tbk::arg(mat)));
}

// Uses the same rows_of as Matrix4, so the arguments are rows here too.
void* ctor_002_FMatrix4(const void* r0, const void* r1, const void* r2, const void* r3) {
    tbm::Call call(kFM, "ctor_002_FMatrix4", tbs::VarArg{r0}, tbs::VarArg{r1}, tbs::VarArg{r2},
                   tbs::VarArg{r3});
    if (call.threw() && !tbs::despite_throw(kFM, "ctor_002_FMatrix4")) return nullptr;
    return tbk::new_m4(tbk::kFMatrix4, rows_of({r0, r1, r2, r3}));
}

// All elements are zero, as for the parameterless Matrix4.
void* ctor_003_FMatrix4() {
    tbm::Call call(kFM, "ctor_003_FMatrix4");
    if (call.threw() && !tbs::despite_throw(kFM, "ctor_003_FMatrix4")) return nullptr;
    return tbk::new_m4(tbk::kFMatrix4, M4());
}

// Both Concatenate entries of FMatrix4 compute the same product, self on the left. The Entry
// parameter is there so that each overload is recorded under its own name.
template <const char* Entry>
void* concatenate_fm(void* self, const void* m2) {
    tbm::Call call(kFM, Entry, self, tbs::VarArg{m2});
    return matrix_result(call, kFM, Entry, "Concatenate", tbk::kFMatrix4, self,
                         [&] { return tbk::mul(tbk::m4(self), tbk::m4(tbk::arg(m2))); });
}

const char kFMConcat0[] = "call_000_Concatenate";
const char kFMConcat1[] = "call_001_Concatenate";

// Same steps as the Matrix4 member, with the binding and result type of the single-precision
// matrix.
void* call_000_Transpose_FM(void* self) {
    tbm::Call call(kFM, "call_000_Transpose", self);
    return matrix_result(call, kFM, "call_000_Transpose", "Transpose", tbk::kFMatrix4, self,
                         [&] { return tbk::transposed(tbk::m4(self)); });
}

void* call_000_Inverse_FM(void* self) {
    tbm::Call call(kFM, "call_000_Inverse", self);
    return matrix_result(call, kFM, "call_000_Inverse", "Inverse", tbk::kFMatrix4, self,
                         [&] { return tbk::inverse(tbk::m4(self)); });
}

// The two Concatenate keys lead to two instantiations of one template, which differ only in the
// entry name they report.
TB_BINDING_OVERRIDE(kFM, {
    {"ctor_001_FMatrix4", tbm::entry<&ctor_001_FMatrix4>()},
    {"ctor_002_FMatrix4", tbm::entry<&ctor_002_FMatrix4>()},
    {"ctor_003_FMatrix4", tbm::entry<&ctor_003_FMatrix4>()},
    {"call_000_Concatenate", tbm::entry<&concatenate_fm<kFMConcat0>>()},
    {"call_001_Concatenate", tbm::entry<&concatenate_fm<kFMConcat1>>()},
    {"call_000_Transpose", tbm::entry<&call_000_Transpose_FM>()},
    {"call_000_Inverse", tbm::entry<&call_000_Inverse_FM>()},
    {"getsa_Identity", tbm::entry<&identity_field<kFM, tbk::kFMatrix4>>()},
});

// Quaternion ---------------------------------------------------------------

void* ctor_001_Quaternion() {
    // This gives a quaternion of length 0, which stands for no rotation at all; the neutral
    // rotation comes from getsa_Identity_Q.
    tbm::Call call(kQ, "ctor_001_Quaternion");
    if (call.threw() && !tbs::despite_throw(kQ, "ctor_001_Quaternion")) return nullptr;
    return tbk::new_q({});
}

// For static members that give a quaternion: binding and result type are fixed, and make supplies
// only the plain Q.
template <typename Make>
void* quaternion_static(const tbm::Call& call, const char* entry, const char* method, Make make) {
    if (!tbs::entered(call, kQ, entry)) return nullptr;
    return result(kQ, method, tbk::kQuaternion, [&] { return tbk::new_q(make()); });
}

// The instance form of quaternion_static: self goes to entered, so a dead object stops the member
// before make reads it.
template <typename Make>
void* quaternion_result(const tbm::Call& call, const char* entry, const char* method, void* self,
                        Make make) {
    if (!tbs::entered(call, kQ, entry, self)) return nullptr;
    return result(kQ, method, tbk::kQuaternion, [&] { return tbk::new_q(make()); });
}

// pitch, yaw and roll become x, y and z of the Euler vector, the same places in which the overload
// taking a vector reads them.
void* call_000_FromEulerAngle(double pitch, double yaw, double roll) {
    tbm::Call call(kQ, "call_000_FromEulerAngle", pitch, yaw, roll);
    return quaternion_static(call, "call_000_FromEulerAngle", "FromEulerAngle",
                             [&] { return tbk::from_euler({pitch, yaw, roll}); });
}

void* call_001_FromEulerAngle(const void* euler) {
    tbm::Call call(kQ, "call_001_FromEulerAngle", tbs::VarArg{euler});
    return quaternion_static(call, "call_001_FromEulerAngle", "FromEulerAngle",
                             [&] { return tbk::from_euler(tbk::v3(tbk::arg(euler))); });
}

// For a unit quaternion the conjugate is also the inverse.
void* call_000_Conjugate(void* self) {
    tbm::Call call(kQ, "call_000_Conjugate", self);
    return quaternion_result(call, "call_000_Conjugate", "Conjugate", self,
                             [&] { return tbk::conjugate(tbk::q(self)); });
}

// Differs from the conjugate when the length is not 1, as the inverse also divides by the squared
// length: for length 2 it is the conjugate divided by 4.
void* call_000_Inverse_Q(void* self) {
    tbm::Call call(kQ, "call_000_Inverse", self);
    return quaternion_result(call, "call_000_Inverse", "Inverse", self,
                             [&] { return tbk::inverse(tbk::q(self)); });
}

double call_000_Dot_Q(void* self, const void* other) {
    tbm::Call call(kQ, "call_000_Dot", self, tbs::VarArg{other});
    if (call.threw() || !tbm::require_live(self)) return 0;
    // Uses all four components, w included; for two unit quaternions a value near 1 or -1 means
    // nearly the same rotation.
    return tbs::result_double(kQ, "Dot", tbk::qdot(tbk::q(self), tbk::q(tbk::arg(other))));
}

// The result is a Vector3, so quaternion_result, which always creates a quaternion, cannot be used
// here.
void* call_000_EulerAngles(void* self) {
    tbm::Call call(kQ, "call_000_EulerAngles", self);
    if (!tbs::entered(call, kQ, "call_000_EulerAngles", self)) return nullptr;
    return result(kQ, "EulerAngles", tbk::kVector3,
                  [&] { return tbk::new_v3(tbk::kVector3, tbk::euler_of(tbk::q(self))); });
}

// Returns the scaled quaternion as a new object; the length of self, as get_Length reads it, does
// not change.
void* call_000_Normalize_Q(void* self) {
    tbm::Call call(kQ, "call_000_Normalize", self);
    return quaternion_result(call, "call_000_Normalize", "Normalize", self,
                             [&] { return tbk::qnormalized(tbk::q(self)); });
}

// Out values: the angle in radians and the unit axis (the in values are
// not read).
void call_000_ToAngleAxis(void* self, double a0, double* angle_out, const void* a1,
                          void** axis_out, void** handles) {
    tbm::Call call(kQ, "call_000_ToAngleAxis", self, a0, tbs::VarArg{a1});
    // Both slots are checked before entered, while they still hold what the caller put there.
    tbs::expect_zeroed(angle_out, sizeof *angle_out);
    tbs::expect_zeroed(axis_out, sizeof *axis_out);
    // Leaves the out values and handles unwritten.
    if (!tbs::entered(call, kQ, "call_000_ToAngleAxis", self)) return;
    double angle = 0;
    V3 axis;
    tbk::to_angle_axis(tbk::q(self), &angle, &axis);
    // handles has a single entry here, for the axis, since the angle is a plain number and needs
    // no handle. The angle has a scripted result of its own, under a name ending in .angle; the
    // axis is the computed one in either case.
    handles[0] = *axis_out = tbk::new_v3(tbk::kVector3, axis);
    *angle_out = tbs::result_double(kQ, "call_000_ToAngleAxis.angle", angle);
}

// self is the left factor, as in the matrix Concatenate. Quaternion products depend on the order,
// so the operands must not be exchanged.
void* call_000_Concat(void* self, const void* rhs) {
    tbm::Call call(kQ, "call_000_Concat", self, tbs::VarArg{rhs});
    return quaternion_result(call, "call_000_Concat", "Concat", self,
                             [&] { return tbk::qmul(tbk::q(self), tbk::q(tbk::arg(rhs))); });
}

// The same tbk::from_angle_axis that the angle and axis overload of Matrix4.Rotate starts from.
void* call_000_FromAngleAxis(double a, const void* axis) {
    tbm::Call call(kQ, "call_000_FromAngleAxis", a, tbs::VarArg{axis});
    return quaternion_static(call, "call_000_FromAngleAxis", "FromAngleAxis",
                             [&] { return tbk::from_angle_axis(a, tbk::v3(tbk::arg(axis))); });
}

// orig comes first and dest second; swapping them would ask for the turn in the other direction.
void* call_000_FromRotation(const void* orig, const void* dest) {
    tbm::Call call(kQ, "call_000_FromRotation", tbs::VarArg{orig}, tbs::VarArg{dest});
    return quaternion_static(call, "call_000_FromRotation", "FromRotation", [&] {
        return tbk::from_rotation(tbk::v3(tbk::arg(orig)), tbk::v3(tbk::arg(dest)));
    });
}

void* call_000_ToMatrix(void* self) {
    tbm::Call call(kQ, "call_000_ToMatrix", self);
    if (!tbs::entered(call, kQ, "call_000_ToMatrix", self)) return nullptr;
    // Uses the same conversion as the Matrix4.Rotate overload that takes a quaternion, so both
    // ways of turning a quaternion into a matrix agree.
    return result(kQ, "ToMatrix", tbk::kMatrix4,
                  [&] { return tbk::new_m4(tbk::kMatrix4, tbk::rotation(tbk::q(self))); });
}

// t runs from 0, which stands for from, to 1, which stands for to. It is not clamped here before
// it goes to slerp.
void* call_000_Interpolate(float t, const void* from, const void* to) {
    tbm::Call call(kQ, "call_000_Interpolate", static_cast<double>(t), tbs::VarArg{from},
                   tbs::VarArg{to});
    return quaternion_static(call, "call_000_Interpolate", "Interpolate", [&] {
        return tbk::slerp(t, tbk::q(tbk::arg(from)), tbk::q(tbk::arg(to)));
    });
}

double get_Length_Q(void* self) {
    tbm::Call call(kQ, "get_Length", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    // The square root of the sum of the four squares; a quaternion fit for use as a rotation has
    // length 1.
    return tbk::qlength(tbk::q(self));
}

void* getsa_Identity_Q() {
    tbm::Call call(kQ, "getsa_Identity");
    // The entry name is passed a second time as the method name, because a static field is
    // scripted under its entry name.
    return quaternion_static(call, "getsa_Identity", "getsa_Identity",
                             [] { return tbk::identity_quaternion(); });
}

TB_BINDING_OVERRIDE(kQ, {
    {"ctor_001_Quaternion", tbm::entry<&ctor_001_Quaternion>()},
    {"call_000_FromEulerAngle", tbm::entry<&call_000_FromEulerAngle>()},
    {"call_001_FromEulerAngle", tbm::entry<&call_001_FromEulerAngle>()},
    {"call_000_Conjugate", tbm::entry<&call_000_Conjugate>()},
    {"call_000_Inverse", tbm::entry<&call_000_Inverse_Q>()},
    {"call_000_Dot", tbm::entry<&call_000_Dot_Q>()},
    {"call_000_EulerAngles", tbm::entry<&call_000_EulerAngles>()},
    {"call_000_Normalize", tbm::entry<&call_000_Normalize_Q>()},
    {"call_000_ToAngleAxis", tbm::entry<&call_000_ToAngleAxis>()},
    {"call_000_Concat", tbm::entry<&call_000_Concat>()},
    {"call_000_FromAngleAxis", tbm::entry<&call_000_FromAngleAxis>()},
    {"call_000_FromRotation", tbm::entry<&call_000_FromRotation>()},
    {"call_000_ToMatrix", tbm::entry<&call_000_ToMatrix>()},
    {"call_000_Interpolate", tbm::entry<&call_000_Interpolate>()},
    {"get_Length", tbm::entry<&get_Length_Q>()},
    {"getsa_Identity", tbm::entry<&getsa_Identity_Q>()},
});

// MathUtils ----------------------------------------------------------------

template <double (*F)(double)>
V3 each(V3 v) {
    // F is a template parameter, so one helper serves both directions: with tbk::degrees, (pi, 0,
    // 0) gives (180, 0, 0).
    return {F(v.x), F(v.y), F(v.z)};
}

// Entry tells the overloads apart, Method is the name they share for scripted results, and F is
// the conversion.
template <const char* Entry, const char* Method, double (*F)(double)>
void* convert_vector(const void* v) {
    tbm::Call call(kMU, Entry, tbs::VarArg{v});
    if (!tbs::entered(call, kMU, Entry)) return nullptr;
    return result(kMU, Method, tbk::kVector3,
                  [&] { return tbk::new_v3(tbk::kVector3, each<F>(tbk::v3(tbk::arg(v)))); });
}

// The single-precision overload; the entry must keep float in its signature, as the table derives
// the binding from the function's type.
template <const char* Entry, const char* Method, double (*F)(double)>
float convert_single(float value) {
    tbm::Call call(kMU, Entry, static_cast<double>(value));
    // A static member with a plain number as its result: there is no self to check and no object
    // to give back, so only a throw matters.
    if (call.threw()) return 0;
    // F computes in double and the result is rounded to float before it is passed on, so the
    // computed value is already one that a float can hold; the outer cast then narrows a scripted
    // value as well. 180 degrees gives about 3.1415927.
    return static_cast<float>(tbs::result_double(kMU, Method, static_cast<float>(F(value))));
}

// Keeps double precision all the way, so its result can differ from the float overload in the
// later digits.
template <const char* Entry, const char* Method, double (*F)(double)>
double convert_double(double value) {
    tbm::Call call(kMU, Entry, value);
    if (call.threw()) return 0;
    return tbs::result_double(kMU, Method, F(value));
}

// The three numbers are recorded as three arguments but converted as one vector, giving a single
// Vector3.
template <const char* Entry, const char* Method, double (*F)(double)>
void* convert_xyz(double x, double y, double z) {
    tbm::Call call(kMU, Entry, x, y, z);
    if (!tbs::entered(call, kMU, Entry)) return nullptr;
    return result(kMU, Method, tbk::kVector3,
                  [&] { return tbk::new_v3(tbk::kVector3, each<F>({x, y, z})); });
}

double call_000_Clamp(double value, double low, double high) {
    tbm::Call call(kMU, "call_000_Clamp", value, low, high);
    if (call.threw()) return 0;
    // low is tested first and the bounds are not put in order: 7 within 0 and 5 gives 5, while 5
    // with low 10 and high 1 gives 10. A NaN value fails both tests and comes back unchanged.
    return tbs::result_double(kMU, "Clamp", value < low ? low : value > high ? high : value);
}

// ToDegree and ToRadian are the shared method names; the numbered names below them are the
// entries, one for each overload.
const char kToDegree[] = "ToDegree";
const char kToRadian[] = "ToRadian";
const char kTD0[] = "call_000_ToDegree";
const char kTD1[] = "call_001_ToDegree";
const char kTD2[] = "call_002_ToDegree";
const char kTD3[] = "call_003_ToDegree";
const char kTR0[] = "call_000_ToRadian";
const char kTR1[] = "call_001_ToRadian";
const char kTR2[] = "call_002_ToRadian";
const char kTR3[] = "call_003_ToRadian";

// In both groups number 0 takes a vector, 1 a float, 2 a double and 3 three doubles. A key paired
// with a template of another signature would read its arguments wrongly.
TB_BINDING_OVERRIDE(kMU, {
    {"call_000_ToDegree", tbm::entry<&convert_vector<kTD0, kToDegree, tbk::degrees>>()},
    {"call_001_ToDegree", tbm::entry<&convert_single<kTD1, kToDegree, tbk::degrees>>()},
    {"call_002_ToDegree", tbm::entry<&convert_double<kTD2, kToDegree, tbk::degrees>>()},
    {"call_003_ToDegree", tbm::entry<&convert_xyz<kTD3, kToDegree, tbk::degrees>>()},
    {"call_000_ToRadian", tbm::entry<&convert_vector<kTR0, kToRadian, tbk::radians>>()},
    {"call_001_ToRadian", tbm::entry<&convert_single<kTR1, kToRadian, tbk::radians>>()},
    {"call_002_ToRadian", tbm::entry<&convert_double<kTR2, kToRadian, tbk::radians>>()},
    {"call_003_ToRadian", tbm::entry<&convert_xyz<kTR3, kToRadian, tbk::radians>>()},
    {"call_000_Clamp", tbm::entry<&call_000_Clamp>()},
});

// Bounding boxes -------------------------------------------------------------
// A box keeps its extent ("Extent", a BoundingBoxExtent value) and its
// corners ("Minimum.x", ..., "Maximum.z").

int64_t extent_value(const char* member, int64_t declared) {
    // The numbers of the extent enum are asked for by member name, with the declared number handed
    // along, so code below compares through the three helpers and not with literal 0, 1 or 2.
    return tbs::enum_value(kExtent, member, declared);
}
// The extent, not the corners, is what makes a box null: its corners are zeros, just like those of
// a finite box around the origin alone.
int64_t null_extent() { return extent_value("Null", 0); }
int64_t finite_extent() { return extent_value("Finite", 1); }
int64_t infinite_extent() { return extent_value("Infinite", 2); }

// The first index picks the corner, 0 for the minimum and 1 for the maximum; the second picks the
// axis. kCorner[1][2] is "Maximum.z".
const char* const kCorner[2][3] = {{"Minimum.x", "Minimum.y", "Minimum.z"},
                                   {"Maximum.x", "Maximum.y", "Maximum.z"}};

// which must be 0 or 1. The z is read for a 2D box as well, but its users drop it: merge stores
// two axes and box_vector makes a Vector2.
V3 corner(void* box, int which) {
    return {tbs::get_double(box, kCorner[which][0]), tbs::get_double(box, kCorner[which][1]),
            tbs::get_double(box, kCorner[which][2])};
}

// Keeps a box's extent and the first `axes` coordinates of its corners.
void store_box(void* box, int axes, int64_t extent, V3 lo, V3 hi) {
    tbs::put(box, "Extent", extent);
    // Arrays let the loop below pair each coordinate with its property name by index.
    const double lows[3] = {lo.x, lo.y, lo.z}, highs[3] = {hi.x, hi.y, hi.z};
    // With axes at 2 the z properties are neither written nor cleared, so a 2D box never gains
    // any.
    for (int i = 0; i < axes; ++i) {
        tbs::put(box, kCorner[0][i], lows[i]);
        tbs::put(box, kCorner[1][i], highs[i]);
    }
}

// A box of `type` (2 or 3 dimensions: a 2D box keeps no z).
void* new_box(const char* type, int64_t extent, V3 lo, V3 hi) {
    void* box = tb_object_new(type, 0);
    // strcmp compares the text of the names, since the same name could be reached through
    // different pointers.
    store_box(box, std::strcmp(type, kBox2Type) == 0 ? 2 : 3, extent, lo, hi);
    return box;
}

// Works axis by axis, so the result need not be one of the inputs: lower of (1, 5, 0) and (3, 2,
// 0) is (1, 2, 0). Where one side is NaN, fmin and fmax take the other.
V3 lower(V3 a, V3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
V3 upper(V3 a, V3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }

// Accepts two opposite corners in any order: (3, 0, 0) and (1, 2, 0) give the minimum (1, 0, 0)
// and the maximum (3, 2, 0). Through this, a finite box keeps its minimum at or below its maximum
// on each axis.
void* finite_box(const char* type, V3 a, V3 b) {
    return new_box(type, finite_extent(), lower(a, b), upper(a, b));
}

// The extent of a box (a bare default value is the null box).
int64_t extent_of(void* box) {
    // Absence is tested before get_int, so that a box whose extent was never stored is a case of
    // its own and not a stored number.
    if (tb_prop_kind(box, "Extent") == TB_VAL_ABSENT) return null_extent();
    return tbs::get_int(box, "Extent");
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// The low corner is minus infinity and the high one plus infinity, so any finite point lies
// between them.
const V3 kInfiniteLow{-kInf, -kInf, -kInf}, kInfiniteHigh{kInf, kInf, kInf};

// Skips finite_box, as that would mark the box finite; the corners are in order already.
void* infinite_box(const char* type) {
    return new_box(type, infinite_extent(), kInfiniteLow, kInfiniteHigh);
}

void* ctor_000_BoundingBox(const void* lo, const void* hi) {
    tbm::Call call(kBox, "ctor_000_BoundingBox", tbs::VarArg{lo}, tbs::VarArg{hi});
    if (call.threw() && !tbs::despite_throw(kBox, "ctor_000_BoundingBox")) return nullptr;
    // The caller's corners may come in any order, because finite_box sorts them on each axis.
    return finite_box(kBoxType, tbk::v3(tbk::arg(lo)), tbk::v3(tbk::arg(hi)));
}

void* ctor_001_BoundingBox(double a0, double a1, double a2, double a3, double a4, double a5) {
    tbm::Call call(kBox, "ctor_001_BoundingBox", a0, a1, a2, a3, a4, a5);
    if (call.threw() && !tbs::despite_throw(kBox, "ctor_001_BoundingBox")) return nullptr;
    // The six numbers are two points, not three ranges: 0, 0, 0, 1, 2, 3 gives the corners (0, 0,
    // 0) and (1, 2, 3).
    return finite_box(kBoxType, {a0, a1, a2}, {a3, a4, a5});
}

void* ctor_002_BoundingBox() {
    tbm::Call call(kBox, "ctor_002_BoundingBox");
    if (call.threw() && !tbs::despite_throw(kBox, "ctor_002_BoundingBox")) return nullptr;
    // Goes through new_box and not finite_box: the corners would be the same zeros, but the extent
    // would say finite.
    return new_box(kBoxType, null_extent(), {}, {});
}

// Shared by the 3D and the 2D box, which store their extent under the same property name.
template <const char* Binding>
int32_t get_Extent(void* self) {
    tbm::Call call(Binding, "get_Extent", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    return static_cast<int32_t>(extent_of(self));
}

// A corner, the size or the centre of a box, as a vector of `type`.
enum class Part { kMinimum, kMaximum, kSize, kCenter };

// The entry name also serves as the method name for scripted results. P is a template parameter,
// so each getter is a function of its own with no extra argument.
template <const char* Binding, const char* Entry, const char* Type, Part P>
void* box_vector(void* self) {
    tbm::Call call(Binding, Entry, self);
    if (!tbs::entered(call, Binding, Entry, self)) return nullptr;
    return result(Binding, Entry, Type, [&] {
        const V3 lo = corner(self, 0), hi = corner(self, 1);
        // Size and centre are computed only for a finite box. For an infinite one the centre would
        // be minus infinity plus infinity, which is NaN.
        const bool finite = extent_of(self) == finite_extent();
        // Minimum and maximum are answered whatever the extent, so an infinite box gives infinite
        // corners; size and centre start from zero and stay there unless the box is finite.
        V3 v = P == Part::kMinimum ? lo : P == Part::kMaximum ? hi : V3{};
        if (P == Part::kSize && finite) v = tbk::sub(hi, lo);
        // Half the sum of the corners: (1, 2, 3) and (3, 6, 3) give the centre (2, 4, 3), and the
        // line above gives the size (2, 4, 0).
        if (P == Part::kCenter && finite) v = tbk::mul(tbk::add(lo, hi), 0.5);
        // The 2D box asks for a Vector2, which has no z, so the vector type chooses which
        // constructor helper is used.
        if (std::strcmp(Type, tbk::kVector2) == 0) return tbk::new_v2(Type, v.x, v.y);
        return tbk::new_v3(Type, v);
    });
}

const char kGetMinimum[] = "get_Minimum";
const char kGetMaximum[] = "get_Maximum";
const char kGetSize[] = "get_Size";
const char kGetCenter[] = "get_Center";

template <const char* Binding, const char* Type, bool Infinite>
void* box_field() {
    // The name follows from the Infinite flag, so a table entry has to pair the flag with the
    // matching key.
    const char* entry = Infinite ? "getsa_Infinite" : "getsa_Null";
    tbm::Call call(Binding, entry);
    if (!tbs::entered(call, Binding, entry)) return nullptr;
    return result(Binding, entry, Type, [] {
        return Infinite ? infinite_box(Type) : new_box(Type, null_extent(), {}, {});
    });
}

// Merging grows a finite 2D box to take in a point or another box; the null
// box becomes the point's or the other box's, an infinite one stays as it is.
void merge(void* self, int64_t extent, V3 lo, V3 hi) {
    const int64_t own = extent_of(self);
    // Two cases change nothing: a box without bounds cannot grow, and a null box has nothing to
    // add. The second test also keeps the zero corners of a null box from being taken as points.
    if (own == infinite_extent() || extent == null_extent()) return;
    // Taking in an infinite box makes self infinite, whether it was null or finite before.
    if (extent == infinite_extent()) {
        store_box(self, 2, infinite_extent(), kInfiniteLow, kInfiniteHigh);
        return;
    }
    // A null box is left out here because its stored corners are zeros. Merging the point (5, 5)
    // into it must give (5, 5) to (5, 5), not a box that reaches back to the origin.
    if (own != null_extent()) {
        lo = lower(lo, corner(self, 0));
        hi = upper(hi, corner(self, 1));
    }
    // lo and hi are put in order once more, which matters if the incoming corners were not. For a
    // box from (0, 0) to (2, 2) and the point (5, 1), the result runs from (0, 0) to (5, 2).
    store_box(self, 2, finite_extent(), lower(lo, hi), upper(lo, hi));
}

void call_000_Merge(void* self, const void* pt) {
    tbm::Call call(kBox2, "call_000_Merge", self, tbs::VarArg{pt});
    if (call.threw() || !tbm::require_live(self)) return;
    const V3 p = tbk::v3(tbk::arg(pt));
    // The point is passed as a finite box of no size, with both corners the same, so points and
    // boxes share one set of rules.
    merge(self, finite_extent(), {p.x, p.y, 0}, {p.x, p.y, 0});
}

void call_001_Merge(void* self, const void* bb) {
    tbm::Call call(kBox2, "call_001_Merge", self, tbs::VarArg{bb});
    if (call.threw() || !tbm::require_live(self)) return;
    void* other = tbk::arg(bb);
    // The other box's extent and corners are read before merge writes anything, so merging a box
    // with itself leaves its bounds as they are.
    merge(self, extent_of(other), corner(other, 0), corner(other, 1));
}

// The box of a geometry's control points (their x, y and z; the null box
// for none); a null geometry raises ArgumentNullException.
void* call_000_FromGeometry(void* geometry) {
    tbm::Call call(kBox, "call_000_FromGeometry", geometry);
    if (!tbs::entered(call, kBox, "call_000_FromGeometry")) return nullptr;
    // Tested before the null check, so a scripted result is answered for a null geometry too.
    if (scripted(kBox, "FromGeometry")) return tbs::result_object(kBox, "FromGeometry", kBoxType);
    if (!geometry) {
        // Raises the error and returns null at once; the lines below need a geometry.
        tbm::null_argument("geometry");
        return nullptr;
    }
    // Comes after the null check, so that null gets its own error and this test sees real handles
    // only.
    if (!tbm::require_live(geometry)) return nullptr;
    // The points are handed to tbk::new_bounding_box, defined at the end, which also settles the
    // case of no points.
    return tbk::new_bounding_box(tbmesh::points_of(geometry));
}

void* ctor_000_BoundingBox2D(const void* lo, const void* hi) {
    tbm::Call call(kBox2, "ctor_000_BoundingBox2D", tbs::VarArg{lo}, tbs::VarArg{hi});
    if (call.threw() && !tbs::despite_throw(kBox2, "ctor_000_BoundingBox2D")) return nullptr;
    const V3 a = tbk::v3(tbk::arg(lo)), b = tbk::v3(tbk::arg(hi));
    // z is set to 0 whatever the arguments carried, and new_box stores only two axes for this
    // type.
    return finite_box(kBox2Type, {a.x, a.y, 0}, {b.x, b.y, 0});
}

void* ctor_001_BoundingBox2D() {
    tbm::Call call(kBox2, "ctor_001_BoundingBox2D");
    if (call.threw() && !tbs::despite_throw(kBox2, "ctor_001_BoundingBox2D")) return nullptr;
    // Only the type name sets this apart from the parameterless 3D box; through it new_box leaves
    // out z.
    return new_box(kBox2Type, null_extent(), {}, {});
}

// The 3D getters are instantiated with tbk::kVector3, which makes box_vector keep z.
TB_BINDING_OVERRIDE(kBox, {
    {"ctor_000_BoundingBox", tbm::entry<&ctor_000_BoundingBox>()},
    {"ctor_001_BoundingBox", tbm::entry<&ctor_001_BoundingBox>()},
    {"ctor_002_BoundingBox", tbm::entry<&ctor_002_BoundingBox>()},
    {"call_000_FromGeometry", tbm::entry<&call_000_FromGeometry>()},
    {"get_Extent", tbm::entry<&get_Extent<kBox>>()},
    {"get_Minimum", tbm::entry<&box_vector<kBox, kGetMinimum, tbk::kVector3, Part::kMinimum>>()},
    {"get_Maximum", tbm::entry<&box_vector<kBox, kGetMaximum, tbk::kVector3, Part::kMaximum>>()},
    {"get_Size", tbm::entry<&box_vector<kBox, kGetSize, tbk::kVector3, Part::kSize>>()},
    {"get_Center", tbm::entry<&box_vector<kBox, kGetCenter, tbk::kVector3, Part::kCenter>>()},
    {"getsa_Null", tbm::entry<&box_field<kBox, kBoxType, false>>()},
    {"getsa_Infinite", tbm::entry<&box_field<kBox, kBoxType, true>>()},
});

// The 2D getters are instantiated with tbk::kVector2, and the Merge entries belong to this table
// because merge writes two axes.
TB_BINDING_OVERRIDE(kBox2, {
    {"ctor_000_BoundingBox2D", tbm::entry<&ctor_000_BoundingBox2D>()},
    {"ctor_001_BoundingBox2D", tbm::entry<&ctor_001_BoundingBox2D>()},
    {"call_000_Merge", tbm::entry<&call_000_Merge>()},
    {"call_001_Merge", tbm::entry<&call_001_Merge>()},
    {"get_Extent", tbm::entry<&get_Extent<kBox2>>()},
    {"get_Minimum", tbm::entry<&box_vector<kBox2, kGetMinimum, tbk::kVector2, Part::kMinimum>>()},
    {"get_Maximum", tbm::entry<&box_vector<kBox2, kGetMaximum, tbk::kVector2, Part::kMaximum>>()},
    {"getsa_Null", tbm::entry<&box_field<kBox2, kBox2Type, false>>()},
    {"getsa_Infinite", tbm::entry<&box_field<kBox2, kBox2Type, true>>()},
});

// ToString -----------------------------------------------------------------
// Values print as their components in parentheses, in the order of the
// constructors' parameters ("(1, 2.5, -3)", "(w, x, y, z)"), a matrix as its
// four rows; numbers as their shortest exact text. The library's own layout
// is not published: this one is kept plain.

std::string components(void* h, std::initializer_list<const char*> names) {
    // The precision comes from the object's own type, so one function can serve both. A float 0.1
    // widened to double would otherwise show as 0.10000000149011612.
    const bool single = tbk::is_single(tb_handle_type_name(h));
    std::string text = "(";
    for (const char* name : names) {
        // While the text is only the opening parenthesis, no component has been added yet, so no
        // comma is due.
        if (text.size() > 1) text += ", ";
        text += tbk::number_text(tbs::get_double(h, name), single);
    }
    return text + ")";
}

// The text is built as UTF-8 and converted at the end, because the printers return UTF-16.
std::u16string vector2_text(void* h) { return testbed::utf8_to_utf16(components(h, {"x", "y"})); }
std::u16string vector3_text(void* h) {
    return testbed::utf8_to_utf16(components(h, {"x", "y", "z"}));
}
std::u16string vector4_text(void* h) {
    return testbed::utf8_to_utf16(components(h, {"x", "y", "z", "w"}));
}
// w comes first here but last in vector4_text; the order of the names in the list is the order of
// printing.
std::u16string quaternion_text(void* h) {
    return testbed::utf8_to_utf16(components(h, {"w", "x", "y", "z"}));
}

std::u16string matrix_text(void* h) {
    std::string text = "(";
    for (int r = 0; r < 4; ++r) {
        if (r) text += ", ";
        // Elements are numbered row by row, so row r starts at 4 * r: row 2 uses the numbers 8 to
        // 11. Each row brings its own parentheses inside the outer pair, as in ((1, 0, 0, 0), (0,
        // 1, 0, 0), ...).
        text += components(h, {tbk::element_name(4 * r), tbk::element_name(4 * r + 1),
                               tbk::element_name(4 * r + 2), tbk::element_name(4 * r + 3)});
    }
    return testbed::utf8_to_utf16(text + ")");
}

// Double and single types share their printers, since components finds the precision from the
// handle.
TB_TO_STRING(tbk::kVector2, &vector2_text);
TB_TO_STRING(tbk::kVector3, &vector3_text);
TB_TO_STRING(tbk::kVector4, &vector4_text);
TB_TO_STRING(tbk::kFVector2, &vector2_text);
TB_TO_STRING(tbk::kFVector3, &vector3_text);
TB_TO_STRING(tbk::kFVector4, &vector4_text);
TB_TO_STRING(tbk::kQuaternion, &quaternion_text);
TB_TO_STRING(tbk::kMatrix4, &matrix_text);
TB_TO_STRING(tbk::kFMatrix4, &matrix_text);

}  // namespace

// Defined outside the unnamed namespace so that other code can call it, while it still uses the
// box helpers in there.
void* tbk::new_bounding_box(const std::vector<V3>& points) {
    // Must come before points[0], which does not exist for an empty list.
    if (points.empty()) return new_box(kBoxType, null_extent(), {}, {});
    // Starts from the first point, not from zero, or the box would always include the origin.
    V3 lo = points[0], hi = points[0];
    for (const V3& p : points) {
        lo = lower(lo, p);
        hi = upper(hi, p);
    }
    // A single point gives a finite box of size zero, which its extent keeps apart from the null
    // box. finite_box sorts the corners again, which changes nothing here.
    return finite_box(kBoxType, lo, hi);
}
