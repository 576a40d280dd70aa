// Point: two signed 32-bit integers x, y.
#include <cstddef>

#include "PyH_Point_A31206A9.h"
#include "py_value_impl.h"

namespace {

using H = PyHost_cs_A31206A9_Point;
using namespace pyv;

PYSH_VALUE_HOST(H)

const PyShValueField k_fields[] = {
    {offsetof(ShlPointObject, x), PyShValueScalar::Int32},
    {offsetof(ShlPointObject, y), PyShValueScalar::Int32},
};

extern const PyShValueSpec k_spec;
// The 2 is the number of rows in k_fields and must follow it. Point is the one type here that
// passes a CastFrom slot; Color, PointF and Rectangle pass -1 in that place.
const PyShValueSpec k_spec = {&wrpPye_tyds_FFFFFFFF_Point, "Point", sizeof(ShlPointObject),
                              &invalidate, &host_slots,
                              PYSH_VALUE_HELPER_SLOTS(H, H::slot_btp_CastFrom), k_fields, 2, 0, -1};

// Point(), Point(n), Point(size), Point(x, y).
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject* kwds) {
    if (PyShValue_RefuseKeywords(k_spec, kwds) < 0)
        return -1;
    ShlPointObject& point = PyShValue_Record<ShlPointObject>(self);
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Point() writes nothing, so the record stays as tp_new left it.
    if (count == 0)
        return 0;
    // The "i" format raises OverflowError for values outside the signed 32-bit range, so
    // Point(2147483648, 0) fails instead of wrapping.
    if (count == 2)
        return PyArg_ParseTuple(args, "ii", &point.x, &point.y) ? 0 : -1;
    // Must come before the item access below: PyTuple_GET_ITEM does no bounds check, and from here
    // on exactly one argument is certain.
    if (count != 1)
        return PyShValue_CountError("0, 1 or 2 arguments is required (%i given)", count);
    // A borrowed reference, kept alive by args, so it is not released here.
    PyObject* arg = PyTuple_GET_ITEM(args, 0);
    // Size is tested first, so the integer conversion below sees only other types and its error
    // message can name both accepted kinds.
    if (PyShValue_Is(arg, &wrpPye_tyds_FFFFFFFF_Size)) {
        const ShlSizeObject& size = PyShValue_Record<ShlSizeObject>(arg);
        // Width becomes x and height becomes y: a Size of 3 by 4 gives the point (3, 4).
        point.x = size.width;
        point.y = size.height;
        return 0;
    }
    // Converted into a local first, so a failed conversion leaves the point unchanged.
    int32_t n = 0;
    if (PyShValue_Int32(arg, &n, "integer or \"Size\" is required (got type '%s')") < 0)
        return -1;
    // A single integer sets both coordinates: Point(7) is (7, 7).
    point.x = point.y = n;
    return 0;
}

const char* const kw_dx_dy[] = {"dx", "dy", nullptr};
const char* const kw_p[] = {"p", nullptr};
const char* const kw_pt_sz[] = {"pt", "sz", nullptr};
const char* const kw_value[] = {"value", nullptr};

// Two integers or one Point. The result is Void because the managed call changes the point itself.
const PyShOverload k_offset[] = {
    overload<Void, true, I32, I32>(kw_dx_dy, H::slot_call_000_Offset),
    overload<Void, true, pyv::Point>(kw_p, H::slot_call_001_Offset),
};
const PyShOverload k_add[] = {overload<PointOut, false, pyv::Point, pyv::Size>(kw_pt_sz, H::slot_call_000_Add)};
const PyShOverload k_subtract[] = {
    overload<PointOut, false, pyv::Point, pyv::Size>(kw_pt_sz, H::slot_call_000_Subtract)};
// ceiling, truncate and round take a PointF and return a new Point; they differ only in the
// managed slot they call.
const PyShOverload k_ceiling[] = {overload<PointOut, false, pyv::PointF>(kw_value, H::slot_call_000_Ceiling)};
const PyShOverload k_truncate[] = {overload<PointOut, false, pyv::PointF>(kw_value, H::slot_call_000_Truncate)};
const PyShOverload k_round[] = {overload<PointOut, false, pyv::PointF>(kw_value, H::slot_call_000_Round)};
const PyShOverload k_is_empty[] = {overload<Bool, true>(k_no_keywords, H::slot_get_IsEmpty)};

// The last flag is true only for offset, the one member of this type that changes its instance;
// the other members return a result and leave it false.
const PyShValueMethod m_offset = PYSH_VALUE_MEMBER(k_offset, false, true);
const PyShValueMethod m_add = PYSH_VALUE_MEMBER(k_add, true, false);
const PyShValueMethod m_subtract = PYSH_VALUE_MEMBER(k_subtract, true, false);
const PyShValueMethod m_ceiling = PYSH_VALUE_MEMBER(k_ceiling, true, false);
const PyShValueMethod m_truncate = PYSH_VALUE_MEMBER(k_truncate, true, false);
const PyShValueMethod m_round = PYSH_VALUE_MEMBER(k_round, true, false);
const PyShValueMethod m_is_empty = PYSH_VALUE_MEMBER(k_is_empty, false, false);

// is_empty is missing here because it is exposed as an attribute in wrpPye_typd_Point. New rows go
// above the built-in rows, since no end row is written out.
PyMethodDef wrpPye_tymd_Point[] = {
    PYSH_VALUE_EMPTY_ROW(k_spec),
    PYSH_VALUE_METHOD("offset", m_offset),
    PYSH_VALUE_STATIC("add", m_add),
    PYSH_VALUE_STATIC("subtract", m_subtract),
    PYSH_VALUE_STATIC("ceiling", m_ceiling),
    PYSH_VALUE_STATIC("truncate", m_truncate),
    PYSH_VALUE_STATIC("round", m_round),
    PYSH_VALUE_BUILTIN_ROWS(k_spec),
};

const PyShValueAccessor a_x = PyShValue_FieldRow(PyShValueScalar::Int32, offsetof(ShlPointObject, x));
const PyShValueAccessor a_y = PyShValue_FieldRow(PyShValueScalar::Int32, offsetof(ShlPointObject, y));
const PyShValueAccessor a_is_empty = PyShValue_ManagedRow(m_is_empty);

// x and y have setters, is_empty has none. The all-null row ends the table for CPython and must
// stay last.
PyGetSetDef wrpPye_typd_Point[] = {
    PYSH_VALUE_GETSET("x", a_x),
    PYSH_VALUE_GETSET("y", a_y),
    PYSH_VALUE_GET("is_empty", a_is_empty),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

using Converters = PyShValueConverters<k_spec, ShlPointObject>;

}  // namespace

PyTypeObject wrpPye_tyds_FFFFFFFF_Point = PyShValueType_Make(
    {"korvex.tessaline.Point", sizeof(PyShPointObject), wrpPye_tymd_Point, wrpPye_typd_Point,
     &wrpPye_tybm_tp_init, &PyShValue_TpNew<k_spec>, &PyShValue_TpRichCompare<k_spec>});

// The v1 form fills the caller's record, the v0 form below yields a pointer to one; the two are
// not interchangeable, as out differs by one level of indirection.
int fn_conv_py_point_to_clr_point_v1(PyObject* obj, ShlPointObject* out) {
    return Converters::to_clr(obj, out);
}
int fn_conv_py_point_to_clr_point_v0(PyObject* obj, ShlPointObject** out) {
    return Converters::to_clr_pointer(obj, out);
}
PyObject* fn_conv_clr_point_to_py_point(const ShlPointObject& record) {
    return Converters::to_py(record);
}
bool wrpPy_is_not_valid_A31206A9_Point(std::string& text) {
    return PyShHostState_Query(host_state(), text);
}
