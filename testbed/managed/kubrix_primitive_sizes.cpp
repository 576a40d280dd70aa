// The sizes of the 3D primitives, refused as the library refuses them before
// anything is kept (kubrix_sizes.hpp): a dimension below 0 or not a number,
// a segment count below 1, each given to a constructor (naming its
// parameter) or to a setter (naming 'value'), raises
// ArgumentOutOfRangeException. A call that passes runs the generated stub;
// a refused one is not logged and changes nothing. The Cylinder constructor
// of one radius (entity_members.cpp) and the Pyramid constructors
// (kubrix_primitives.cpp) check theirs themselves.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core.hpp"
#include "kubrix_sizes.hpp"

namespace {

// Raises the exception and answers false, so a checker can write "test || out_of_range(...)" and
// hand back one bool. For a radius of -1 the message reads "Non-negative number required.
// (Parameter 'radius')".
bool out_of_range(const char* text, const char* parameter) {
    tbm::raise("System.ArgumentOutOfRangeException",
               std::string(text) + " (Parameter '" + parameter + "')");
    return false;
}

}  // namespace

bool tbsize::dimension(double value, const char* parameter) {
    // The test is written as >= 0 because each comparison with NaN is false, so NaN is refused
    // too; "value < 0" as the refusal would let it through. Zero and positive infinity pass.
    return value >= 0 || out_of_range("Non-negative number required.", parameter);
}

bool tbsize::segments(int32_t value, const char* parameter) {
    // 1 is the smallest count that passes; 0 and negative counts raise.
    return value >= 1 || out_of_range("Positive number required.", parameter);
}

namespace {

// A rule works together with the C++ type of its argument: kDimension takes effect on a double and
// kSegments on an int32_t. With another type the overloads of passes() let the value through, so
// rule and type must be paired with care.
enum Rule : char { kAny, kDimension, kSegments };

// What an argument of an entry point must be: its rule and its name.
struct Check {
    Rule rule;
    // Goes into the exception message as it stands; an entry with kAny never shows it.
    const char* parameter;
};

// Doubles under another rule, such as the angles, pass with any value, negative or NaN included.
bool passes(const Check& check, double value) {
    return check.rule != kDimension || tbsize::dimension(value, check.parameter);
}

// Chosen for int32_t arguments; the value is tested only when the entry's rule is kSegments.
bool passes(const Check& check, int32_t value) {
    return check.rule != kSegments || tbsize::segments(value, check.parameter);
}

// The template matches bool and pointers exactly, so a flag is not promoted to int32_t and sent to
// the segment overload. For double and int32_t the plain overloads win.
template <typename T>
bool passes(const Check&, T) {  // texts, flags: taken as they are
    return true;
}

// An entry point whose arguments are checked (the first refused raises),
// then given to the generated stub.
template <const char* Type, const char* Method, const Check* Checks, typename R, typename... A>
R checked(A... args) {
    // The && fold runs from left to right and stops at the first refusal, so "at" stays in step
    // with the arguments and one exception at most is raised. Checks needs an entry for each
    // argument, in the same order, since nothing compares the two lengths. A refusal returns R():
    // null for a constructor, nothing for a setter.
    std::size_t at = 0;
    if (!(passes(Checks[at++], args) && ...)) return R();
    // The stub is looked up by type and method name and called through a cast, so R and A must
    // match its real signature exactly; the compiler cannot notice a mismatch.
    return reinterpret_cast<R (*)(A...)>(tbm::generated_entry(Type, Method))(args...);
}

#define TB_ENTITIES "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities."
// These type names are arrays, not literals, because they are also template arguments of
// checked(), and a string literal cannot be one.
const char kBoxType[] = TB_ENTITIES "WrpCs_Box_1A3CEE21";
const char kPlaneType[] = TB_ENTITIES "WrpCs_Plane_690B79E2";
const char kSphereType[] = TB_ENTITIES "WrpCs_Sphere_0E00D2CD";
const char kCylinderType[] = TB_ENTITIES "WrpCs_Cylinder_45F5AAB9";
const char kTorusType[] = TB_ENTITIES "WrpCs_Torus_F87D6364";
const char kPyramidType[] = TB_ENTITIES "WrpCs_Pyramid_0D2F4947";
const char kDishType[] = TB_ENTITIES "WrpCs_Dish_F92DF2B2";
const char kRectangularTorusType[] = TB_ENTITIES "WrpCs_Rectangu_DA954B21";
#undef TB_ENTITIES

// The kAny entries hold a place in a check list so that the entries after them line up with their
// arguments.
constexpr Check kName{kAny, "name"};
// Shared by the constructors of several primitives; the text is the parameter name that the
// exception reports.
constexpr Check kLength{kDimension, "length"}, kWidth{kDimension, "width"},
    kHeight{kDimension, "height"}, kRadius{kDimension, "radius"},
    kRadiusTop{kDimension, "radiusTop"}, kRadiusBottom{kDimension, "radiusBottom"},
    kTube{kDimension, "tube"};
constexpr Check kLengthSegments{kSegments, "lengthSegments"},
    kWidthSegments{kSegments, "widthSegments"}, kHeightSegments{kSegments, "heightSegments"},
    kRadialSegments{kSegments, "radialSegments"}, kTubularSegments{kSegments, "tubularSegments"};
constexpr Check kAngle{kAny, "angle"}, kFlag{kAny, "openEnded"}, kSelf{kAny, "this"};

// Setters: the object, then the value.
constexpr Check kSetDimension[] = {kSelf, {kDimension, "value"}};
// The object comes first in a setter's arguments, so kSelf fills entry 0 and the value is tested
// against entry 1.
constexpr Check kSetSegments[] = {kSelf, {kSegments, "value"}};

// The function pointer for one setter, with its signature fixed as (void*, double); the int32_t
// counterpart follows.
template <const char* Type, const char* Method>
constexpr auto set_dimension = &checked<Type, Method, kSetDimension, void, void*, double>;
template <const char* Type, const char* Method>
constexpr auto set_segments = &checked<Type, Method, kSetSegments, void, void*, int32_t>;

// The names of the entry points, for the templates.
#define TB_NAME(method) const char n_##method[] = #method
// Defines n_ctor_001_Box holding "ctor_001_Box": a named array that can serve as a template
// argument. A method used in a table below needs its line here, once, even when several types have
// it.
TB_NAME(ctor_001_Box);
TB_NAME(ctor_002_Box);
TB_NAME(ctor_001_Plane);
TB_NAME(ctor_002_Plane);
TB_NAME(ctor_001_Sphere);
TB_NAME(ctor_002_Sphere);
TB_NAME(ctor_003_Sphere);
TB_NAME(ctor_002_Cylinder);
TB_NAME(ctor_003_Cylinder);
TB_NAME(ctor_004_Cylinder);
TB_NAME(ctor_001_Torus);
TB_NAME(ctor_002_Torus);
TB_NAME(ctor_003_Torus);
TB_NAME(ctor_001_Dish);
TB_NAME(ctor_002_Dish);
TB_NAME(set_Length);
TB_NAME(set_Width);
TB_NAME(set_Height);
TB_NAME(set_Radius);
TB_NAME(set_RadiusTop);
TB_NAME(set_RadiusBottom);
TB_NAME(set_Tube);
TB_NAME(set_InnerRadius);
TB_NAME(set_OuterRadius);
TB_NAME(set_LengthSegments);
TB_NAME(set_WidthSegments);
TB_NAME(set_HeightSegments);
TB_NAME(set_RadialSegments);
TB_NAME(set_TubularSegments);
#undef TB_NAME

// The table key and the name used to find the stub come from the same token, so they cannot drift
// apart. The result type is fixed to void*, which suits constructors; the argument types follow in
// the stub's order.
#define TB_CHECKED(type, method, checks, ...) \
    {#method, tbm::entry(&checked<type, n_##method, checks, void*, __VA_ARGS__>)}
// "kind" is pasted into set_dimension or set_segments, which decides both the rule and the type of
// the value.
#define TB_SET(type, method, kind) {#method, tbm::entry(set_##kind<type, n_##method>)}

// Box(2, -1, -3) passes length, then raises for 'width'; height is never looked at.
constexpr Check kBox1[] = {kLength, kWidth, kHeight};
// Seven entries for seven arguments: the name, three doubles, three counts. Adding an argument
// means changing this list and the type list in the table together.
constexpr Check kBox2[] = {kName, kLength, kWidth, kHeight, kLengthSegments, kWidthSegments,
                           kHeightSegments};
TB_BINDING_OVERRIDE(kBoxType, {
    TB_CHECKED(kBoxType, ctor_001_Box, kBox1, double, double, double),
    TB_CHECKED(kBoxType, ctor_002_Box, kBox2, const void*, double, double, double, int32_t,
               int32_t, int32_t),
    TB_SET(kBoxType, set_Length, dimension),
    TB_SET(kBoxType, set_Width, dimension),
    TB_SET(kBoxType, set_Height, dimension),
    TB_SET(kBoxType, set_LengthSegments, segments),
    TB_SET(kBoxType, set_WidthSegments, segments),
    TB_SET(kBoxType, set_HeightSegments, segments),
});

constexpr Check kPlane1[] = {kLength, kWidth};
// The name takes entry 0, so length is tested against the second argument here and against the
// first in kPlane1.
constexpr Check kPlane2[] = {kName, kLength, kWidth, kLengthSegments, kWidthSegments};
TB_BINDING_OVERRIDE(kPlaneType, {
    TB_CHECKED(kPlaneType, ctor_001_Plane, kPlane1, double, double),
    TB_CHECKED(kPlaneType, ctor_002_Plane, kPlane2, const void*, double, double, int32_t, int32_t),
    TB_SET(kPlaneType, set_Length, dimension),
    TB_SET(kPlaneType, set_Width, dimension),
    TB_SET(kPlaneType, set_LengthSegments, segments),
    TB_SET(kPlaneType, set_WidthSegments, segments),
});

constexpr Check kSphere1[] = {kRadius};
constexpr Check kSphere2[] = {kRadius, kWidthSegments, kHeightSegments};
// The four trailing doubles are not restricted, but each still needs its own entry.
constexpr Check kSphere3[] = {kName, kRadius, kWidthSegments, kHeightSegments,
                              kAngle, kAngle, kAngle, kAngle};
TB_BINDING_OVERRIDE(kSphereType, {
    TB_CHECKED(kSphereType, ctor_001_Sphere, kSphere1, double),
    TB_CHECKED(kSphereType, ctor_002_Sphere, kSphere2, double, int32_t, int32_t),
    TB_CHECKED(kSphereType, ctor_003_Sphere, kSphere3, const void*, double, int32_t, int32_t,
               double, double, double, double),
    TB_SET(kSphereType, set_Radius, dimension),
    TB_SET(kSphereType, set_WidthSegments, segments),
    TB_SET(kSphereType, set_HeightSegments, segments),
});

// The radii are tested one by one and never against each other: 0, 1 and 2 pass and reach the
// stub.
constexpr Check kCylinder2[] = {kRadiusTop, kRadiusBottom, kHeight};
// The radial count comes before the height count, as in the argument list; swapping them would
// still compile but name the wrong parameter.
constexpr Check kCylinder3[] = {kRadiusTop, kRadiusBottom, kHeight, kRadialSegments,
                                kHeightSegments, kFlag};
constexpr Check kCylinder4[] = {kName, kRadiusTop, kRadiusBottom, kHeight, kRadialSegments,
                                kHeightSegments, kFlag, kAngle, kAngle};
TB_BINDING_OVERRIDE(kCylinderType, {
    TB_CHECKED(kCylinderType, ctor_002_Cylinder, kCylinder2, double, double, double),
    TB_CHECKED(kCylinderType, ctor_003_Cylinder, kCylinder3, double, double, double, int32_t,
               int32_t, bool),
    TB_CHECKED(kCylinderType, ctor_004_Cylinder, kCylinder4, const void*, double, double, double,
               int32_t, int32_t, bool, double, double),
    TB_SET(kCylinderType, set_RadiusTop, dimension),
    TB_SET(kCylinderType, set_RadiusBottom, dimension),
    TB_SET(kCylinderType, set_Height, dimension),
    TB_SET(kCylinderType, set_RadialSegments, segments),
    TB_SET(kCylinderType, set_HeightSegments, segments),
});

constexpr Check kTorus1[] = {kRadius, kTube};
constexpr Check kTorus2[] = {kRadius, kTube, kAngle};
// The angle is last, after both counts, while in kTorus2 it directly follows the tube.
constexpr Check kTorus3[] = {kName, kRadius, kTube, kRadialSegments, kTubularSegments, kAngle};
TB_BINDING_OVERRIDE(kTorusType, {
    TB_CHECKED(kTorusType, ctor_001_Torus, kTorus1, double, double),
    TB_CHECKED(kTorusType, ctor_002_Torus, kTorus2, double, double, double),
    TB_CHECKED(kTorusType, ctor_003_Torus, kTorus3, const void*, double, double, int32_t, int32_t,
               double),
    TB_SET(kTorusType, set_Radius, dimension),
    TB_SET(kTorusType, set_Tube, dimension),
    TB_SET(kTorusType, set_RadialSegments, segments),
    TB_SET(kTorusType, set_TubularSegments, segments),
});

constexpr Check kDish1[] = {kRadius, kHeight};
constexpr Check kDish2[] = {kName, kRadius, kHeight, kWidthSegments, kHeightSegments};
TB_BINDING_OVERRIDE(kDishType, {
    TB_CHECKED(kDishType, ctor_001_Dish, kDish1, double, double),
    TB_CHECKED(kDishType, ctor_002_Dish, kDish2, const void*, double, double, int32_t, int32_t),
    TB_SET(kDishType, set_Radius, dimension),
    TB_SET(kDishType, set_Height, dimension),
    TB_SET(kDishType, set_WidthSegments, segments),
    TB_SET(kDishType, set_HeightSegments, segments),
});

// Setters alone are wrapped for this type. set_Height shares its name array with other primitives;
// the type argument is what leads each to its own stub.
TB_BINDING_OVERRIDE(kRectangularTorusType, {
    TB_SET(kRectangularTorusType, set_InnerRadius, dimension),
    TB_SET(kRectangularTorusType, set_OuterRadius, dimension),
    TB_SET(kRectangularTorusType, set_Height, dimension),
    TB_SET(kRectangularTorusType, set_RadialSegments, segments),
});

TB_BINDING_OVERRIDE(kPyramidType, {TB_SET(kPyramidType, set_Height, dimension)});

#undef TB_CHECKED
#undef TB_SET

}  // namespace
