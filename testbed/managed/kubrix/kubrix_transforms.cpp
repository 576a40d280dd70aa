// Transforms of the 3D interop assembly, where they do more than the
// generated stubs (kubrix_maths.hpp gives the conventions):
// - TransformBuilder keeps its matrix ("Matrix", identity for the form
//   without one) and its compose order; each step composes the step's matrix
//   with it, after it (ComposeOrder.APPEND: matrix * step) or before it
//   (PREPEND: step * matrix), and the steps that give a builder give the same
//   builder back. Degrees and radians are as the members name them; the
//   Euler forms rotate X, then Y, then Z, the forms with an order in the
//   order of the RotationOrder value; `rearrange` takes the new X, Y and Z
//   axes from the Axis values it is given; `compose` composes as the compose
//   order says, `append` and `prepend` whatever it says; `reset` makes the
//   matrix the identity again.
// - Transform keeps its translation, scale (1, 1, 1 until set) and rotation
//   (the identity quaternion until set); its Euler angles are the rotation's,
//   in degrees, and setting them sets the rotation; the set_ methods set the
//   same values and give the same transform back. Its transform matrix is
//   scaling * rotation * translation, and setting one sets the three values
//   it is made of. The stand-ins keep it simple: the pre- and post-rotations
//   and the geometric values are kept and read back, but do not enter the
//   matrix.
// - A node's world matrix is its transform's matrix followed by its parent
//   node's world matrix (scene_graph.cpp: the node whose children hold it), up
//   to the root;
//   Node.EvaluateGlobalTransform answers it, with the geometric transform
//   (geometric scaling * rotation * translation) first when asked, and
//   Node.GlobalTransform a new GlobalTransform of it on each read, whose
//   translation, scale, rotation and Euler angles (degrees) are the ones
//   the matrix is made of.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core.hpp"
#include "kubrix_maths.hpp"
#include "scene_graph.hpp"
#include "stubs.hpp"

namespace {

using tbk::M4;
using tbk::Q;
using tbk::V3;

// The kTB, kT, kNode and kGlobal strings are the names the entries are recorded, scripted and
// registered under, so the Call in an entry and the TB_BINDING_OVERRIDE table it is listed in have
// to use the same one. kBuilder and kGlobalType are managed type names instead, the ones handed to
// tb_object_new.
const char kTB[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_Transfor_5105DD2E";
const char kBuilder[] = "Korvex.Kubrix.Utilities.TransformBuilder";
const char kT[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Transfor_487DAA2C";
const char kNode[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Node_F44BC945";
const char kGlobal[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_GlobalTr_3B8ADD47";
const char kGlobalType[] = "Korvex.Kubrix.GlobalTransform";

// A struct value kept under `name` (a copy of `value`, whose handle is
// given back).
void keep(void* self, const char* name, void* value) {
    // The property has to take the value before the handle goes. Callers pass a handle they have
    // just made and must not use it afterwards.
    tb_prop_set_object(self, name, value);
    tb_handle_free(value);
}

// Asks whether the property was ever set, not what it holds, so that a vector set to (0, 0, 0) is
// not mistaken for one left at its default.
bool kept(void* self, const char* name) { return tb_prop_kind(self, name) != TB_VAL_ABSENT; }

// Reads a struct property into a plain value. Read is a template argument, so one body serves
// vectors, quaternions and matrices.
template <typename T, T (*Read)(void*)>
T read_kept(void* self, const char* name, T fallback) {
    if (!kept(self, name)) return fallback;
    void* value = tb_prop_object(self, name);
    // The value is copied out before its handle is freed, so the caller has nothing to release.
    const T read = Read(value);
    tb_handle_free(value);
    return read;
}

// The fallback is the caller's because the defaults differ: scales start at (1, 1, 1),
// translations and the geometric rotation at zero.
V3 kept_v3(void* self, const char* name, V3 fallback) {
    return read_kept<V3, tbk::v3>(self, name, fallback);
}
Q kept_q(void* self, const char* name) {
    return read_kept<Q, tbk::q>(self, name, tbk::identity_quaternion());
}
M4 kept_m4(void* self, const char* name) {
    return read_kept<M4, tbk::m4>(self, name, tbk::identity());
}

// TransformBuilder ---------------------------------------------------------

bool appends(void* self) {
    // The order is read again at every step, so a step follows the ComposeOrder the builder holds
    // at that moment. A value other than Append's counts as prepending.
    return tbs::get_int(self, "ComposeOrder") ==
           tbs::enum_value("Korvex.Kubrix.Utilities.ComposeOrder", "Append", 0);
}

// Points are taken as rows, so the left factor acts first. With Scale(2) and then Translate(1, 0,
// 0), appending gives S * T and takes the point (1, 0, 0) to 2 and then 3; prepending gives T * S
// and takes it to 2 and then 4.
void compose(void* self, const M4& step, bool after) {
    const M4 m = kept_m4(self, "Matrix");
    // The old matrix was copied into `m` above, so replacing the property with a newly made matrix
    // cannot disturb the product.
    keep(self, "Matrix", tbk::new_m4(tbk::kMatrix4, after ? tbk::mul(m, step) : tbk::mul(step, m)));
}

// Both constructors end here, so a builder starts with its matrix and its order both set, and
// later steps find the two properties in place.
void* new_builder(const M4& m, int32_t order) {
    void* self = tb_object_new(kBuilder, 0);
    keep(self, "Matrix", tbk::new_m4(tbk::kMatrix4, m));
    tbs::put(self, "ComposeOrder", static_cast<int64_t>(order));
    return self;
}

void* ctor_000_TransformBuilder(const void* initial, int32_t order) {
    tbm::Call call(kTB, "ctor_000_TransformBuilder", tbs::VarArg{initial},
                   static_cast<int64_t>(order));
    // A scripted throw ends the constructor with null, unless despite_throw says the object is to
    // be made all the same.
    if (call.threw() && !tbs::despite_throw(kTB, "ctor_000_TransformBuilder")) return nullptr;
    return new_builder(tbk::m4(tbk::arg(initial)), order);
}

void* ctor_001_TransformBuilder(int32_t order) {
    tbm::Call call(kTB, "ctor_001_TransformBuilder", static_cast<int64_t>(order));
    if (call.threw() && !tbs::despite_throw(kTB, "ctor_001_TransformBuilder")) return nullptr;
    return new_builder(tbk::identity(), order);
}

// One step that gives the builder back: the step's matrix composed as the
// compose order says.
template <typename Make>
void* step(const tbm::Call& call, const char* entry, const char* method, void* self, Make make) {
    // `make` has not run yet at this point. When the call is turned away here, the step's
    // arguments are not read and the matrix stays as it was.
    if (!tbs::entered(call, kTB, entry, self)) return nullptr;
    compose(self, make(), appends(self));
    return tbs::result_self(kTB, method, self);
}

// The counterpart of `step` for the entries that return nothing: the same composing by the
// builder's order, with no result to give back. Here too `make` runs only once the call has passed
// its checks.
template <typename Make>
void void_step(const tbm::Call& call, void* self, Make make) {
    if (call.threw() || !tbm::require_live(self)) return;
    compose(self, make(), appends(self));
}

// Unwraps a variant argument into a vector. The entries call it inside their lambdas, so it runs
// after the checks on the call.
V3 v3_arg(const void* variant) { return tbk::v3(tbk::arg(variant)); }
V3 degrees_to_radians(V3 v) { return {tbk::radians(v.x), tbk::radians(v.y), tbk::radians(v.z)}; }

void* call_000_Scale(void* self, double s) {
    tbm::Call call(kTB, "call_000_Scale", self, s);
    // One factor is used on all three axes. The lambda may capture by reference because `step`
    // runs it before returning.
    return step(call, "call_000_Scale", "Scale", self, [&] { return tbk::scaling({s, s, s}); });
}

void* call_001_Scale(void* self, double x, double y, double z) {
    tbm::Call call(kTB, "call_001_Scale", self, x, y, z);
    return step(call, "call_001_Scale", "Scale", self, [&] { return tbk::scaling({x, y, z}); });
}

void* call_002_Scale(void* self, const void* s) {
    tbm::Call call(kTB, "call_002_Scale", self, tbs::VarArg{s});
    return step(call, "call_002_Scale", "Scale", self, [&] { return tbk::scaling(v3_arg(s)); });
}

// Takes radians only. RotateDegree converts its angle before calling, and RotateRadian passes its
// own unchanged.
M4 angle_axis(double radians, const void* axis) {
    return tbk::rotation(tbk::from_angle_axis(radians, v3_arg(axis)));
}

void* call_000_RotateDegree(void* self, double angle, const void* axis) {
    tbm::Call call(kTB, "call_000_RotateDegree", self, angle, tbs::VarArg{axis});
    return step(call, "call_000_RotateDegree", "RotateDegree", self,
                [&] { return angle_axis(tbk::radians(angle), axis); });
}

void call_001_RotateDegree(void* self, const void* rot, int32_t order) {
    tbm::Call call(kTB, "call_001_RotateDegree", self, tbs::VarArg{rot},
                   static_cast<int64_t>(order));
    // The three angles are converted one by one and the order value goes through as it came, so
    // this form and the radian one differ only in the unit.
    void_step(call, self, [&] {
        return tbk::ordered_rotation(degrees_to_radians(v3_arg(rot)), order);
    });
}

void* call_000_RotateRadian(void* self, double angle, const void* axis) {
    tbm::Call call(kTB, "call_000_RotateRadian", self, angle, tbs::VarArg{axis});
    return step(call, "call_000_RotateRadian", "RotateRadian", self,
                [&] { return angle_axis(angle, axis); });
}

void call_001_RotateRadian(void* self, const void* rot, int32_t order) {
    tbm::Call call(kTB, "call_001_RotateRadian", self, tbs::VarArg{rot},
                   static_cast<int64_t>(order));
    void_step(call, self, [&] { return tbk::ordered_rotation(v3_arg(rot), order); });
}

void* call_000_RotateEulerRadian(void* self, double x, double y, double z) {
    tbm::Call call(kTB, "call_000_RotateEulerRadian", self, x, y, z);
    // No order is passed here, unlike the RotateRadian form that takes a vector: euler_rotation
    // has its order fixed.
    return step(call, "call_000_RotateEulerRadian", "RotateEulerRadian", self,
                [&] { return tbk::euler_rotation({x, y, z}); });
}

void* call_001_RotateEulerRadian(void* self, const void* r) {
    tbm::Call call(kTB, "call_001_RotateEulerRadian", self, tbs::VarArg{r});
    return step(call, "call_001_RotateEulerRadian", "RotateEulerRadian", self,
                [&] { return tbk::euler_rotation(v3_arg(r)); });
}

void* call_000_Translate(void* self, double x, double y, double z) {
    tbm::Call call(kTB, "call_000_Translate", self, x, y, z);
    return step(call, "call_000_Translate", "Translate", self,
                [&] { return tbk::translation({x, y, z}); });
}

void* call_001_Translate(void* self, const void* v) {
    tbm::Call call(kTB, "call_001_Translate", self, tbs::VarArg{v});
    return step(call, "call_001_Translate", "Translate", self,
                [&] { return tbk::translation(v3_arg(v)); });
}

void call_000_Compose(void* self, const void* m) {
    tbm::Call call(kTB, "call_000_Compose", self, tbs::VarArg{m});
    // The argument is itself the step's matrix, so nothing is built from it. Going through
    // void_step is what makes it follow the builder's order, where Append and Prepend fix the side
    // themselves.
    void_step(call, self, [&] { return tbk::m4(tbk::arg(m)); });
}

// One body for both entries, with the side fixed by After. It cannot go through `step`, which
// would take the side from the builder's ComposeOrder.
template <const char* Entry, const char* Method, bool After>
void* append_or_prepend(void* self, const void* m) {
    tbm::Call call(kTB, Entry, self, tbs::VarArg{m});
    if (!tbs::entered(call, kTB, Entry, self)) return nullptr;
    compose(self, tbk::m4(tbk::arg(m)), After);
    return tbs::result_self(kTB, Method, self);
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can.
const char kAppendEntry[] = "call_000_Append";
const char kAppend[] = "Append";
const char kPrependEntry[] = "call_000_Prepend";
const char kPrepend[] = "Prepend";

// Turns an Axis value into its unit vector by looking the three enum members up by name, instead
// of relying on their numbers. A value that matches none of them gives the zero vector.
V3 axis_of(int32_t value) {
    static const char* const kAxes[] = {"XAxis", "YAxis", "ZAxis"};
    for (int i = 0; i < 3; ++i)
        if (tbs::enum_value("Korvex.Kubrix.Axis", kAxes[i], i) == value)
            return {i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0};
    return {};
}

void* call_000_Rearrange(void* self, int32_t new_x, int32_t new_y, int32_t new_z) {
    tbm::Call call(kTB, "call_000_Rearrange", self, static_cast<int64_t>(new_x),
                   static_cast<int64_t>(new_y), static_cast<int64_t>(new_z));
    return step(call, "call_000_Rearrange", "Rearrange", self, [&] {
        M4 m = tbk::identity();
        const V3 axes[3] = {axis_of(new_x), axis_of(new_y), axis_of(new_z)};
        // Row r holds the direction the old axis r is sent to. Rearranging to Y, Z, X gives the
        // rows (0, 1, 0), (0, 0, 1) and (1, 0, 0), so the point (1, 2, 3) becomes (3, 1, 2).
        for (int r = 0; r < 3; ++r) {
            m.at(r, 0) = axes[r].x;
            m.at(r, 1) = axes[r].y;
            m.at(r, 2) = axes[r].z;
        }
        return m;
    });
}

void* call_000_Rotate(void* self, const void* q) {
    tbm::Call call(kTB, "call_000_Rotate", self, tbs::VarArg{q});
    return step(call, "call_000_Rotate", "Rotate", self,
                [&] { return tbk::rotation(tbk::q(tbk::arg(q))); });
}

void* call_000_RotateEulerDegree(void* self, double x, double y, double z) {
    tbm::Call call(kTB, "call_000_RotateEulerDegree", self, x, y, z);
    // After the conversion this is the same rotation as the radian form: 90 goes in as pi / 2.
    return step(call, "call_000_RotateEulerDegree", "RotateEulerDegree", self,
                [&] { return tbk::euler_rotation(degrees_to_radians({x, y, z})); });
}

void call_000_Reset(void* self) {
    tbm::Call call(kTB, "call_000_Reset", self);
    if (call.threw() || !tbm::require_live(self)) return;
    // Only the matrix is replaced. The compose order stays, so the steps after a reset go on
    // composing on the same side.
    keep(self, "Matrix", tbk::new_m4(tbk::kMatrix4, tbk::identity()));
}

void* get_Matrix(void* self) {
    tbm::Call call(kTB, "get_Matrix", self);
    if (!tbs::entered(call, kTB, "get_Matrix", self)) return nullptr;
    // Each read makes a new matrix object from the kept values, so the caller gets an object
    // separate from the one the builder keeps.
    return tbk::new_m4(tbk::kMatrix4, kept_m4(self, "Matrix"));
}

TB_BINDING_OVERRIDE(kTB, {
    {"ctor_000_TransformBuilder", tbm::entry<&ctor_000_TransformBuilder>()},
    {"ctor_001_TransformBuilder", tbm::entry<&ctor_001_TransformBuilder>()},
    {"call_000_Scale", tbm::entry<&call_000_Scale>()},
    {"call_001_Scale", tbm::entry<&call_001_Scale>()},
    {"call_002_Scale", tbm::entry<&call_002_Scale>()},
    {"call_000_RotateDegree", tbm::entry<&call_000_RotateDegree>()},
    {"call_001_RotateDegree", tbm::entry<&call_001_RotateDegree>()},
    {"call_000_RotateRadian", tbm::entry<&call_000_RotateRadian>()},
    {"call_001_RotateRadian", tbm::entry<&call_001_RotateRadian>()},
    {"call_000_RotateEulerRadian", tbm::entry<&call_000_RotateEulerRadian>()},
    {"call_001_RotateEulerRadian", tbm::entry<&call_001_RotateEulerRadian>()},
    {"call_000_Translate", tbm::entry<&call_000_Translate>()},
    {"call_001_Translate", tbm::entry<&call_001_Translate>()},
    {"call_000_Compose", tbm::entry<&call_000_Compose>()},
    {"call_000_Append", tbm::entry<&append_or_prepend<kAppendEntry, kAppend, true>>()},
    {"call_000_Prepend", tbm::entry<&append_or_prepend<kPrependEntry, kPrepend, false>>()},
    {"call_000_Rearrange", tbm::entry<&call_000_Rearrange>()},
    {"call_000_Rotate", tbm::entry<&call_000_Rotate>()},
    {"call_000_RotateEulerDegree", tbm::entry<&call_000_RotateEulerDegree>()},
    {"call_000_Reset", tbm::entry<&call_000_Reset>()},
    {"get_Matrix", tbm::entry<&get_Matrix>()},
});

// Transform ------------------------------------------------------------------

const V3 kUnit{1, 1, 1};

// Used by both ways of setting Euler angles, so the method and the property give the same
// quaternion for the same degrees.
Q euler_degrees_rotation(V3 degrees) { return tbk::from_euler(degrees_to_radians(degrees)); }

// The angles are worked out from the quaternion and are not stored, so they may read back as
// another triple for the same rotation: 370 degrees about X turns a point exactly as 10 degrees
// does.
V3 euler_degrees(Q q) {
    const V3 r = tbk::euler_of(q);
    return {tbk::degrees(r.x), tbk::degrees(r.y), tbk::degrees(r.z)};
}

void keep_v3(void* self, const char* name, V3 v) {
    keep(self, name, tbk::new_v3(tbk::kVector3, v));
}
// SetRotation, SetEulerAngles, the EulerAngles setter and the TransformMatrix setter all write
// this one property, so the last of them to run decides the rotation.
void keep_rotation(void* self, Q q) { keep(self, "Rotation", tbk::new_q(q)); }

// Built afresh from the three properties at each call, so there is no stored matrix to keep in
// step with them. Translation comes last and is therefore not scaled: with scale 2 and translation
// (5, 0, 0), the point (1, 0, 0) goes to 2 and then 7.
M4 matrix_of(void* self) {
    return tbk::mul(tbk::mul(tbk::scaling(kept_v3(self, "Scale", kUnit)),
                             tbk::rotation(kept_q(self, "Rotation"))),
                    tbk::translation(kept_v3(self, "Translation", {})));
}

// A set_ method: the values set, and the same transform given back.
template <const char* Entry, const char* Method, const char* Name>
void* set_vector(void* self, double x, double y, double z) {
    tbm::Call call(kT, Entry, self, x, y, z);
    if (!tbs::entered(call, kT, Entry, self)) return nullptr;
    keep_v3(self, Name, {x, y, z});
    return tbs::result_self(kT, Method, self);
}

// Makes the three strings set_vector needs for a method. SetScale, for one, gives kSetScaleEntry
// "call_000_SetScale", kSetScale "SetScale" and kSetScaleName "Scale". The last is the property's
// name and is also used by the getter in the table below, so the two cannot drift apart.
#define TB_SET_VECTOR(method, name)                      \
    const char k##method##Entry[] = "call_000_" #method; \
    const char k##method[] = #method;                    \
    const char k##method##Name[] = name;
TB_SET_VECTOR(SetGeometricTranslation, "GeometricTranslation")
TB_SET_VECTOR(SetGeometricScaling, "GeometricScaling")
TB_SET_VECTOR(SetGeometricRotation, "GeometricRotation")
TB_SET_VECTOR(SetTranslation, "Translation")
TB_SET_VECTOR(SetScale, "Scale")
TB_SET_VECTOR(SetPreRotation, "PreRotation")
TB_SET_VECTOR(SetPostRotation, "PostRotation")
#undef TB_SET_VECTOR
#define TB_SET_VECTOR_ENTRY(method) \
    {"call_000_" #method, tbm::entry<&set_vector<k##method##Entry, k##method, k##method##Name>>()}

void* call_000_SetEulerAngles(void* self, double x, double y, double z) {
    tbm::Call call(kT, "call_000_SetEulerAngles", self, x, y, z);
    if (!tbs::entered(call, kT, "call_000_SetEulerAngles", self)) return nullptr;
    keep_rotation(self, euler_degrees_rotation({x, y, z}));
    return tbs::result_self(kT, "SetEulerAngles", self);
}

void* call_000_SetRotation(void* self, double w, double x, double y, double z) {
    tbm::Call call(kT, "call_000_SetRotation", self, w, x, y, z);
    if (!tbs::entered(call, kT, "call_000_SetRotation", self)) return nullptr;
    // The scalar part comes first, both in the parameters and in Q.
    keep_rotation(self, {w, x, y, z});
    return tbs::result_self(kT, "SetRotation", self);
}

// The vectors whose value is (1, 1, 1) until set.
template <const char* Entry, const char* Name>
void* get_unit_default(void* self) {
    tbm::Call call(kT, Entry, self);
    if (!tbs::entered(call, kT, Entry, self)) return nullptr;
    // Reads with the same fallback as matrix_of, so the scale shown for an untouched transform is
    // the one its matrix is built with.
    return tbk::new_v3(tbk::kVector3, kept_v3(self, Name, kUnit));
}

const char kGetScale[] = "get_Scale";
const char kGetGeometricScaling[] = "get_GeometricScaling";

void* get_Rotation(void* self) {
    tbm::Call call(kT, "get_Rotation", self);
    if (!tbs::entered(call, kT, "get_Rotation", self)) return nullptr;
    return tbk::new_q(kept_q(self, "Rotation"));
}

void* get_EulerAngles(void* self) {
    tbm::Call call(kT, "get_EulerAngles", self);
    if (!tbs::entered(call, kT, "get_EulerAngles", self)) return nullptr;
    return tbk::new_v3(tbk::kVector3, euler_degrees(kept_q(self, "Rotation")));
}

void set_EulerAngles(void* self, const void* value) {
    tbm::Call call(kT, "set_EulerAngles", self, tbs::VarArg{value});
    if (call.threw() || !tbm::require_live(self)) return;
    keep_rotation(self, euler_degrees_rotation(v3_arg(value)));
}

void* get_TransformMatrix(void* self) {
    tbm::Call call(kT, "get_TransformMatrix", self);
    if (!tbs::entered(call, kT, "get_TransformMatrix", self)) return nullptr;
    return tbk::new_m4(tbk::kMatrix4, matrix_of(self));
}

void set_TransformMatrix(void* self, const void* value) {
    tbm::Call call(kT, "set_TransformMatrix", self, tbs::VarArg{value});
    if (call.threw() || !tbm::require_live(self)) return;
    V3 t, s;
    Q r;
    // The matrix itself is not kept, only the three values taken from it. Reading TransformMatrix
    // afterwards multiplies them together again, so a shear, which scaling * rotation *
    // translation cannot express, does not come back.
    tbk::decompose(tbk::m4(tbk::arg(value)), &t, &s, &r);
    keep_v3(self, "Translation", t);
    keep_v3(self, "Scale", s);
    keep_rotation(self, r);
}

TB_BINDING_OVERRIDE(kT, {
    TB_SET_VECTOR_ENTRY(SetGeometricTranslation),
    TB_SET_VECTOR_ENTRY(SetGeometricScaling),
    TB_SET_VECTOR_ENTRY(SetGeometricRotation),
    TB_SET_VECTOR_ENTRY(SetTranslation),
    TB_SET_VECTOR_ENTRY(SetScale),
    {"call_000_SetEulerAngles", tbm::entry<&call_000_SetEulerAngles>()},
    {"call_000_SetRotation", tbm::entry<&call_000_SetRotation>()},
    TB_SET_VECTOR_ENTRY(SetPreRotation),
    TB_SET_VECTOR_ENTRY(SetPostRotation),
    {"get_GeometricScaling",
     tbm::entry<&get_unit_default<kGetGeometricScaling, kSetGeometricScalingName>>()},
    {"get_Scale", tbm::entry<&get_unit_default<kGetScale, kSetScaleName>>()},
    {"get_EulerAngles", tbm::entry<&get_EulerAngles>()},
    {"set_EulerAngles", tbm::entry<&set_EulerAngles>()},
    {"get_Rotation", tbm::entry<&get_Rotation>()},
    {"get_TransformMatrix", tbm::entry<&get_TransformMatrix>()},
    {"set_TransformMatrix", tbm::entry<&set_TransformMatrix>()},
});
#undef TB_SET_VECTOR_ENTRY

// Node world matrices and GlobalTransform -----------------------------------

M4 local_matrix(void* node, bool geometric) {
    // The property read gives a handle that this function must free; a node without a transform
    // returns early with the identity and has none to free.
    void* transform = tb_prop_object(node, "Transform");
    if (!transform) return tbk::identity();
    M4 m = matrix_of(transform);
    if (geometric) {
        // The geometric rotation is kept as Euler angles in degrees, not as a quaternion like the
        // main rotation, so it is converted here.
        const V3 rotation = degrees_to_radians(kept_v3(transform, "GeometricRotation", {}));
        const M4 g = tbk::mul(tbk::mul(tbk::scaling(kept_v3(transform, "GeometricScaling", kUnit)),
                                       tbk::euler_rotation(rotation)),
                              tbk::translation(kept_v3(transform, "GeometricTranslation", {})));
        // On the left, the geometric part acts on a point before the node's own transform does.
        m = tbk::mul(g, m);
    }
    tb_handle_free(transform);
    return m;
}

// The node's matrix followed by its ancestors' (a parent chain that comes
// back to a node already met ends there).
M4 node_world_matrix(void* node, bool geometric) {
    M4 m = local_matrix(node, geometric);
    // Nodes are remembered by object id, since two handles may stand for the same object. The
    // starting node is put in first, so a chain that leads back to it ends as well.
    std::unordered_set<int64_t> met{tb_handle_object_id(node)};
    void* parent = tbsg::parent(node);
    // Stops at the root, where the parent is null, or at a node whose id is already in the set. If
    // A's parent is B and B's parent is A, starting from A gives A * B and then stops.
    while (parent && met.insert(tb_handle_object_id(parent)).second) {
        // An ancestor joins without its geometric transform, which concerns only the node asked
        // about. It multiplies on the right, so a child moved by (1, 0, 0) under a parent scaled
        // by 2 has its origin at (2, 0, 0).
        m = tbk::mul(m, local_matrix(parent, false));
        void* next = tbsg::parent(parent);
        // The next parent is fetched first because that needs this handle. The handle of `node`
        // belongs to the caller and is not freed here.
        tb_handle_free(parent);
        parent = next;
    }
    // Not null only when the loop stopped at a repeated node, whose handle has not been freed yet.
    if (parent) tb_handle_free(parent);
    return m;
}

void* call_000_EvaluateGlobalTransform(void* self, bool geometric) {
    tbm::Call call(kNode, "call_000_EvaluateGlobalTransform", self, geometric);
    if (!tbs::entered(call, kNode, "call_000_EvaluateGlobalTransform", self)) return nullptr;
    // A result scripted for the method takes the place of the computed matrix.
    if (tb_scripted_result(kNode, "EvaluateGlobalTransform"))
        return tbs::result_object(kNode, "EvaluateGlobalTransform", tbk::kMatrix4);
    return tbk::new_m4(tbk::kMatrix4, node_world_matrix(self, geometric));
}

void* get_GlobalTransform(void* self) {
    tbm::Call call(kNode, "get_GlobalTransform", self);
    if (!tbs::entered(call, kNode, "get_GlobalTransform", self)) return nullptr;
    if (tb_scripted_result(kNode, "get_GlobalTransform"))
        return tbs::result_object(kNode, "get_GlobalTransform", kGlobalType);
    void* global = tb_object_new(kGlobalType, 0);
    // The matrix is worked out now and kept in the new object, so a GlobalTransform is a snapshot:
    // moving the node or its ancestors later does not change one already handed out.
    keep(global, "Matrix", tbk::new_m4(tbk::kMatrix4, node_world_matrix(self, false)));
    return global;
}

TB_BINDING_OVERRIDE(kNode, {
    {"call_000_EvaluateGlobalTransform", tbm::entry<&call_000_EvaluateGlobalTransform>()},
    {"get_GlobalTransform", tbm::entry<&get_GlobalTransform>()},
});

// One part of a GlobalTransform's matrix.
enum class Of { kTranslation, kScale, kEulerAngles, kRotation, kMatrix };

// One body for all five getters. The part is a template argument, so each entry in the table below
// is its own instance with its own name.
template <const char* Entry, Of Part>
void* global_part(void* self) {
    tbm::Call call(kGlobal, Entry, self);
    if (!tbs::entered(call, kGlobal, Entry, self)) return nullptr;
    const M4 m = kept_m4(self, "Matrix");
    V3 t, s;
    Q r;
    // The parts are taken from the whole product, not gathered from the nodes along the chain.
    tbk::decompose(m, &t, &s, &r);
    switch (Part) {
        case Of::kTranslation: return tbk::new_v3(tbk::kVector3, t);
        case Of::kScale: return tbk::new_v3(tbk::kVector3, s);
        case Of::kEulerAngles: return tbk::new_v3(tbk::kVector3, euler_degrees(r));
        case Of::kRotation: return tbk::new_q(r);
        // The matrix is returned below as it was kept, not put together again from its parts, so
        // nothing the decomposition cannot express is lost.
        case Of::kMatrix: break;
    }
    return tbk::new_m4(tbk::kMatrix4, m);
}

// Template arguments for global_part. The scale getter uses kGetScale from the Transform section,
// since the entry has the same name there.
const char kGetTranslation[] = "get_Translation";
const char kGetEulerAngles[] = "get_EulerAngles";
const char kGetRotation[] = "get_Rotation";
const char kGetTransformMatrix[] = "get_TransformMatrix";

TB_BINDING_OVERRIDE(kGlobal, {
    {"get_Translation", tbm::entry<&global_part<kGetTranslation, Of::kTranslation>>()},
    {"get_Scale", tbm::entry<&global_part<kGetScale, Of::kScale>>()},
    {"get_EulerAngles", tbm::entry<&global_part<kGetEulerAngles, Of::kEulerAngles>>()},
    {"get_Rotation", tbm::entry<&global_part<kGetRotation, Of::kRotation>>()},
    {"get_TransformMatrix", tbm::entry<&global_part<kGetTransformMatrix, Of::kMatrix>>()},
});

}  // namespace

// Defined outside the unnamed namespace so that other sources can call it, while the helper it
// wraps stays private to this one. The geometric transform is left out.
tbk::M4 tbk::world_matrix(void* node) { return node_world_matrix(node, false); }

// The node's own matrix alone, without its ancestors or its geometric transform; the identity for
// a node that has no transform.
tbk::M4 tbk::node_matrix(void* node) { return local_matrix(node, false); }
