// Rectangle: four signed 32-bit integers x, y, width, height.
#include <cstddef>

#include "PyH_Rectangl_56D518C3.h"
#include "py_value_impl.h"

namespace {

using H = PyHost_cs_56D518C3_Rectangle;
using R = ShlRectangleObject;
using namespace pyv;

PYSH_VALUE_HOST(H)

constexpr PyShValueScalar k_int = PyShValueScalar::Int32;

// The order matters beyond the listing: x and y lie at offsets 0 and 4, width and height at 8 and
// 12, and the location and size attributes each rely on their two integers being adjacent.
const PyShValueField k_fields[] = {
    {offsetof(R, x), k_int}, {offsetof(R, y), k_int}, {offsetof(R, width), k_int}, {offsetof(R, height), k_int},
};

extern const PyShValueSpec k_spec;
// The 4 is the number of rows in k_fields, kept in step by hand. The closing 0 and -1 are the
// values used by a record without a state word.
const PyShValueSpec k_spec = {&wrpPye_tyds_FFFFFFFF_Rectangle, "Rectangle", sizeof(R), &invalidate,
                              &host_slots, PYSH_VALUE_HELPER_SLOTS(H, -1), k_fields, 4, 0, -1};

// Rectangle(), Rectangle(location, size), Rectangle(x, y, width, height).
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject* kwds) {
    if (PyShValue_RefuseKeywords(k_spec, kwds) < 0)
        return -1;
    R& rect = PyShValue_Record<R>(self);
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Rectangle() writes nothing and keeps the record from tp_new.
    if (count == 0)
        return 0;
    // The order is x, y, width, height, each a signed 32-bit integer; a value outside that range
    // raises OverflowError.
    if (count == 4)
        return PyArg_ParseTuple(args, "iiii", &rect.x, &rect.y, &rect.width, &rect.height) ? 0 : -1;
    // Guards the two unchecked PyTuple_GET_ITEM calls below, which are valid only for a tuple of
    // exactly two items.
    if (count != 2)
        return PyShValue_CountError("0, 2 or 4 arguments is required (%i given)", count);
    PyObject* location = PyTuple_GET_ITEM(args, 0);
    PyObject* size = PyTuple_GET_ITEM(args, 1);
    // Both arguments are checked before either record is read, because PyShValue_Record is told
    // the type and would otherwise be applied to a foreign object. The order is fixed: a Size
    // followed by a Point is refused.
    if (!PyShValue_Is(location, &wrpPye_tyds_FFFFFFFF_Point) ||
        !PyShValue_Is(size, &wrpPye_tyds_FFFFFFFF_Size)) {
        // Names both types even if only one is wrong: Rectangle(1, 2) reports 'int and int'.
        PyErr_Format(PyExc_TypeError, "\"Point\" and \"Size\" is required (got type '%s and %s')",
                     Py_TYPE(location)->tp_name, Py_TYPE(size)->tp_name);
        return -1;
    }
    // References into the two arguments, which args keeps alive during the call; nothing has to be
    // released.
    const ShlPointObject& point = PyShValue_Record<ShlPointObject>(location);
    const ShlSizeObject& extent = PyShValue_Record<ShlSizeObject>(size);
    // Point(1, 2) and a Size of 3 by 4 give x = 1, y = 2, width = 3, height = 4. The values are
    // copied, so later changes to the arguments do not reach the rectangle.
    rect = {point.x, point.y, extent.width, extent.height};
    return 0;
}

const char* const kw_x_y[] = {"x", "y", nullptr};
const char* const kw_pt[] = {"pt", nullptr};
const char* const kw_rect[] = {"rect", nullptr};
const char* const kw_width_height[] = {"width", "height", nullptr};
const char* const kw_size[] = {"size", nullptr};
const char* const kw_rect_x_y[] = {"rect", "x", "y", nullptr};
const char* const kw_a_b[] = {"a", "b", nullptr};
const char* const kw_pos[] = {"pos", nullptr};
// The third and fourth values are edges, not a width and height as in the constructor.
const char* const kw_ltrb[] = {"left", "top", "right", "bottom", nullptr};
const char* const kw_value[] = {"value", nullptr};

// The Point and Rectangle overloads both take one argument, so the argument's type or its keyword,
// pt or rect, decides between them.
const PyShOverload k_contains[] = {
    overload<Bool, true, I32, I32>(kw_x_y, H::slot_call_000_Contains),
    overload<Bool, true, pyv::Point>(kw_pt, H::slot_call_001_Contains),
    overload<Bool, true, pyv::Rectangle>(kw_rect, H::slot_call_002_Contains),
};
// The instance forms change the rectangle and return nothing. The static form, which returns a new
// Rectangle, has its own table although all three call the managed Inflate, because each table is
// bound to one kind of member.
const PyShOverload k_inflate[] = {
    overload<Void, true, I32, I32>(kw_width_height, H::slot_call_000_Inflate),
    overload<Void, true, pyv::Size>(kw_size, H::slot_call_001_Inflate),
};
const PyShOverload k_inflate_static[] = {
    overload<RectangleOut, false, pyv::Rectangle, I32, I32>(kw_rect_x_y, H::slot_call_002_Inflate)};
// Same split as for inflate: the instance form narrows this rectangle, while the static form takes
// two rectangles and returns a third.
const PyShOverload k_intersect[] = {overload<Void, true, pyv::Rectangle>(kw_rect, H::slot_call_000_Intersect)};
const PyShOverload k_intersect_static[] = {
    overload<RectangleOut, false, pyv::Rectangle, pyv::Rectangle>(kw_a_b, H::slot_call_001_Intersect)};
// Here the Point overload comes first and the integer pair second, the reverse of Point's own
// offset; the slot numbers follow the same order.
const PyShOverload k_offset[] = {
    overload<Void, true, pyv::Point>(kw_pos, H::slot_call_000_Offset),
    overload<Void, true, I32, I32>(kw_x_y, H::slot_call_001_Offset),
};
const PyShOverload k_from_ltrb[] = {
    overload<RectangleOut, false, I32, I32, I32, I32>(kw_ltrb, H::slot_call_000_FromLTRB)};
const PyShOverload k_ceiling[] = {overload<RectangleOut, false, pyv::RectangleF>(kw_value, H::slot_call_000_Ceiling)};
const PyShOverload k_truncate[] = {
    overload<RectangleOut, false, pyv::RectangleF>(kw_value, H::slot_call_000_Truncate)};
const PyShOverload k_round[] = {overload<RectangleOut, false, pyv::RectangleF>(kw_value, H::slot_call_000_Round)};
const PyShOverload k_intersects_with[] = {
    overload<Bool, true, pyv::Rectangle>(kw_rect, H::slot_call_000_IntersectsWith)};
const PyShOverload k_union[] = {
    overload<RectangleOut, false, pyv::Rectangle, pyv::Rectangle>(kw_a_b, H::slot_call_000_Union)};
const PyShOverload k_is_empty[] = {overload<Bool, true>(k_no_keywords, H::slot_get_IsEmpty)};

// The flags are static and changes-the-instance. Only inflate, intersect and offset set the second
// one, and these are the members whose overloads return Void.
const PyShValueMethod m_contains = PYSH_VALUE_MEMBER(k_contains, false, false);
const PyShValueMethod m_inflate = PYSH_VALUE_MEMBER(k_inflate, false, true);
const PyShValueMethod m_inflate_static = PYSH_VALUE_MEMBER(k_inflate_static, true, false);
const PyShValueMethod m_intersect = PYSH_VALUE_MEMBER(k_intersect, false, true);
const PyShValueMethod m_intersect_static = PYSH_VALUE_MEMBER(k_intersect_static, true, false);
const PyShValueMethod m_offset = PYSH_VALUE_MEMBER(k_offset, false, true);
const PyShValueMethod m_from_ltrb = PYSH_VALUE_MEMBER(k_from_ltrb, true, false);
const PyShValueMethod m_ceiling = PYSH_VALUE_MEMBER(k_ceiling, true, false);
const PyShValueMethod m_truncate = PYSH_VALUE_MEMBER(k_truncate, true, false);
const PyShValueMethod m_round = PYSH_VALUE_MEMBER(k_round, true, false);
const PyShValueMethod m_intersects_with = PYSH_VALUE_MEMBER(k_intersects_with, false, false);
const PyShValueMethod m_union = PYSH_VALUE_MEMBER(k_union, true, false);
const PyShValueMethod m_is_empty = PYSH_VALUE_MEMBER(k_is_empty, false, false);

// inflate and intersect are absent on purpose: each has a static and an instance form under one
// name, which a single row cannot express. wrpPy_eypi_56D518C3_Rectangle adds them.
PyMethodDef wrpPye_tymd_Rectangle[] = {
    PYSH_VALUE_EMPTY_ROW(k_spec),
    PYSH_VALUE_METHOD("contains", m_contains),
    PYSH_VALUE_METHOD("offset", m_offset),
    PYSH_VALUE_STATIC("from_ltrb", m_from_ltrb),
    PYSH_VALUE_STATIC("ceiling", m_ceiling),
    PYSH_VALUE_STATIC("truncate", m_truncate),
    PYSH_VALUE_STATIC("round", m_round),
    PYSH_VALUE_METHOD("intersects_with", m_intersects_with),
    PYSH_VALUE_STATIC("union", m_union),
    PYSH_VALUE_BUILTIN_ROWS(k_spec),
};

// The mixed members: instance forms (wrpPy_mxml_000_*) and static forms
// (wrpPy_mxml_001_*).
PyMethodDef wrpPy_mxml_000_inflate = PYSH_VALUE_METHOD("inflate", m_inflate);
// Carries the same Python name as the instance form above; the two are joined through k_mixed.
PyMethodDef wrpPy_mxml_001_inflate = PYSH_VALUE_STATIC("inflate", m_inflate_static);
PyMethodDef wrpPy_mxml_000_intersect = PYSH_VALUE_METHOD("intersect", m_intersect);
PyMethodDef wrpPy_mxml_001_intersect = PYSH_VALUE_STATIC("intersect", m_intersect_static);

// Each row is the name, the static form, then the instance form, so 001 stands before 000. Both
// are PyMethodDef pointers, so the compiler would accept them swapped.
const PyShValueMixed k_mixed[] = {
    {"inflate", &wrpPy_mxml_001_inflate, &wrpPy_mxml_000_inflate},
    {"intersect", &wrpPy_mxml_001_intersect, &wrpPy_mxml_000_intersect},
};

const PyShValueAccessor a_x = PyShValue_FieldRow(k_int, offsetof(R, x));
const PyShValueAccessor a_y = PyShValue_FieldRow(k_int, offsetof(R, y));
const PyShValueAccessor a_width = PyShValue_FieldRow(k_int, offsetof(R, width));
const PyShValueAccessor a_height = PyShValue_FieldRow(k_int, offsetof(R, height));
// Covers two adjacent integers starting at x, so location is x and y seen as one Point. The
// message is for an assigned value of another type.
const PyShValueAccessor a_location = PyShValue_PairRow(k_int, offsetof(R, x), &wrpPye_tyds_FFFFFFFF_Point,
                                                       "\"Point\" is required (got type '%s')");
// Starts at the offset of width, 8, and so takes in height at 12.
const PyShValueAccessor a_size = PyShValue_PairRow(k_int, offsetof(R, width), &wrpPye_tyds_FFFFFFFF_Size,
                                                   "\"Size\" is required (got type '%s')");
// Derived from two fields, not stored: for Rectangle(1, 2, 3, 4) right is 1 + 3 = 4 and bottom is
// 2 + 4 = 6.
const PyShValueAccessor a_right = PyShValue_SumRow(k_int, offsetof(R, x), offsetof(R, width));
const PyShValueAccessor a_bottom = PyShValue_SumRow(k_int, offsetof(R, y), offsetof(R, height));
const PyShValueAccessor a_is_empty = PyShValue_ManagedRow(m_is_empty);

// left and top reuse the accessors of x and y but without a setter, so they are read-only aliases.
// right and bottom are read-only too; moving an edge means assigning x, y, width or height.
PyGetSetDef wrpPye_typd_Rectangle[] = {
    PYSH_VALUE_GETSET("x", a_x),
    PYSH_VALUE_GETSET("y", a_y),
    PYSH_VALUE_GETSET("width", a_width),
    PYSH_VALUE_GETSET("height", a_height),
    PYSH_VALUE_GETSET("location", a_location),
    PYSH_VALUE_GETSET("size", a_size),
    PYSH_VALUE_GET("left", a_x),
    PYSH_VALUE_GET("top", a_y),
    PYSH_VALUE_GET("right", a_right),
    PYSH_VALUE_GET("bottom", a_bottom),
    PYSH_VALUE_GET("is_empty", a_is_empty),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

using Converters = PyShValueConverters<k_spec, R>;

}  // namespace

// The method table passed here lacks the two mixed members, so the type is complete only after its
// installer has run.
PyTypeObject wrpPye_tyds_FFFFFFFF_Rectangle = PyShValueType_Make(
    {"korvex.tessaline.Rectangle", sizeof(PyShRectangleObject), wrpPye_tymd_Rectangle,
     wrpPye_typd_Rectangle, &wrpPye_tybm_tp_init, &PyShValue_TpNew<k_spec>,
     &PyShValue_TpRichCompare<k_spec>});

// Copies into the caller's record; the v0 form below gives a pointer instead. Both are thin
// wrappers that bind the shared converters to this type's k_spec.
int fn_conv_py_rectangle_to_clr_rectangle_v1(PyObject* obj, R* out) {
    return Converters::to_clr(obj, out);
}
int fn_conv_py_rectangle_to_clr_rectangle_v0(PyObject* obj, R** out) {
    return Converters::to_clr_pointer(obj, out);
}
PyObject* fn_conv_clr_rectangle_to_py_rectangle(const R& record) {
    return Converters::to_py(record);
}
bool wrpPy_is_not_valid_56D518C3_Rectangle(std::string& text) {
    return PyShHostState_Query(host_state(), text);
}
// Returns 0, or -1 with an ImportError set, as the class and value type entries expect of an
// installer. The 2 is the number of rows in k_mixed and must grow with it, or a new mixed member
// would not be installed.
int wrpPy_eypi_56D518C3_Rectangle() {
    return PyShValue_InstallMixed(&wrpPye_tyds_FFFFFFFF_Rectangle, k_mixed, 2);
}
