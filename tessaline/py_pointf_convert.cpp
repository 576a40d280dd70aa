// PointF: two 64-bit floats x, y.
#include <cstddef>

#include "PyH_PointF_EDE1485C.h"
#include "py_value_impl.h"

namespace {

using H = PyHost_cs_EDE1485C_PointF;
using namespace pyv;

PYSH_VALUE_HOST(H)

const PyShValueField k_fields[] = {
    {offsetof(ShlPointFObject, x), PyShValueScalar::Double},
    {offsetof(ShlPointFObject, y), PyShValueScalar::Double},
};

extern const PyShValueSpec k_spec;
// Two fields, no state word (0 and -1 at the end) and no CastFrom slot (-1 in the helper slots).
// The 2 must match the rows of k_fields.
const PyShValueSpec k_spec = {&wrpPye_tyds_FFFFFFFF_PointF, "PointF", sizeof(ShlPointFObject),
                              &invalidate, &host_slots, PYSH_VALUE_HELPER_SLOTS(H, -1), k_fields,
                              2, 0, -1};

// PointF(), PointF(x, y).
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject* kwds) {
    // Refused before anything is written, so PointF(x=1.0, y=2.0) fails although x and y are
    // attribute names.
    if (PyShValue_RefuseKeywords(k_spec, kwds) < 0)
        return -1;
    ShlPointFObject& point = PyShValue_Record<ShlPointFObject>(self);
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Nothing is written for PointF(); the record keeps what tp_new put there.
    if (count == 0)
        return 0;
    // The "d" format also accepts integers, so PointF(1, 2) stores 1.0 and 2.0. Items are stored
    // as they are parsed: if y fails, x has already been written when -1 is returned.
    if (count == 2)
        return PyArg_ParseTuple(args, "dd", &point.x, &point.y) ? 0 : -1;
    // A single argument ends here too: unlike Point, this type has no form taking one number or a
    // size.
    return PyShValue_CountError("0 or 2 arguments is required (%i given)", count);
}

const char* const kw_pt_sz[] = {"pt", "sz", nullptr};

// Both overloads take two arguments under the same keywords, so only the type of sz, Size or
// SizeF, tells them apart. The same holds for k_subtract.
const PyShOverload k_add[] = {
    overload<PointFOut, false, pyv::PointF, pyv::Size>(kw_pt_sz, H::slot_call_000_Add),
    overload<PointFOut, false, pyv::PointF, pyv::SizeF>(kw_pt_sz, H::slot_call_001_Add),
};
const PyShOverload k_subtract[] = {
    overload<PointFOut, false, pyv::PointF, pyv::Size>(kw_pt_sz, H::slot_call_000_Subtract),
    overload<PointFOut, false, pyv::PointF, pyv::SizeF>(kw_pt_sz, H::slot_call_001_Subtract),
};
const PyShOverload k_is_empty[] = {overload<Bool, true>(k_no_keywords, H::slot_get_IsEmpty)};

// The first flag marks a static member and agrees with the false in the overloads. The last flag
// is false throughout, since no member here changes an instance.
const PyShValueMethod m_add = PYSH_VALUE_MEMBER(k_add, true, false);
const PyShValueMethod m_subtract = PYSH_VALUE_MEMBER(k_subtract, true, false);
const PyShValueMethod m_is_empty = PYSH_VALUE_MEMBER(k_is_empty, false, false);

// Rows are added above PYSH_VALUE_BUILTIN_ROWS, which has to close the table.
PyMethodDef wrpPye_tymd_PointF[] = {
    PYSH_VALUE_EMPTY_ROW(k_spec),
    PYSH_VALUE_STATIC("add", m_add),
    PYSH_VALUE_STATIC("subtract", m_subtract),
    PYSH_VALUE_BUILTIN_ROWS(k_spec),
};

// x and y are read and written in the record by offset, 0 and 8, without a managed method;
// is_empty below is answered by the managed getter.
const PyShValueAccessor a_x = PyShValue_FieldRow(PyShValueScalar::Double, offsetof(ShlPointFObject, x));
const PyShValueAccessor a_y = PyShValue_FieldRow(PyShValueScalar::Double, offsetof(ShlPointFObject, y));
const PyShValueAccessor a_is_empty = PyShValue_ManagedRow(m_is_empty);

PyGetSetDef wrpPye_typd_PointF[] = {
    PYSH_VALUE_GETSET("x", a_x),
    PYSH_VALUE_GETSET("y", a_y),
    PYSH_VALUE_GET("is_empty", a_is_empty),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

using Converters = PyShValueConverters<k_spec, ShlPointFObject>;

}  // namespace

PyTypeObject wrpPye_tyds_FFFFFFFF_PointF = PyShValueType_Make(
    {"korvex.tessaline.PointF", sizeof(PyShPointFObject), wrpPye_tymd_PointF, wrpPye_typd_PointF,
     &wrpPye_tybm_tp_init, &PyShValue_TpNew<k_spec>, &PyShValue_TpRichCompare<k_spec>});

// Fills a record supplied by the caller, whereas the two functions below produce a record pointer.
int fn_conv_py_point_f_to_clr_point_f_v1(PyObject* obj, ShlPointFObject* out) {
    return Converters::to_clr(obj, out);
}
int fn_conv_py_point_f_to_clr_point_f_v0(PyObject* obj, ShlPointFObject** out) {
    return Converters::to_clr_pointer(obj, out);
}
// Same behaviour as the v0 form under a second name; a change to one has to be made in the other
// as well.
int fn_conv_py_point_f_to_clr_point_f(PyObject* obj, ShlPointFObject** out) {
    return Converters::to_clr_pointer(obj, out);
}
PyObject* fn_conv_clr_point_f_to_py_point_f(const ShlPointFObject& record) {
    return Converters::to_py(record);
}
bool wrpPy_is_not_valid_EDE1485C_PointF(std::string& text) {
    return PyShHostState_Query(host_state(), text);
}
