// SizeF: two 64-bit floats width, height.
#include <cstddef>

#include "PyH_SizeF_3C9568BB.h"
#include "py_value_impl.h"

namespace {

using H = PyHost_cs_3C9568BB_SizeF;
using namespace pyv;

PYSH_VALUE_HOST(H)

const PyShValueField k_fields[] = {
    {offsetof(ShlSizeFObject, width), PyShValueScalar::Double},
    {offsetof(ShlSizeFObject, height), PyShValueScalar::Double},
};

extern const PyShValueSpec k_spec;
// Both compared fields are Double, so == compares them as numbers: 0.0 equals -0.0, and a SizeF
// holding a NaN is unequal even to itself.
const PyShValueSpec k_spec = {&wrpPye_tyds_FFFFFFFF_SizeF, "SizeF", sizeof(ShlSizeFObject),
                              &invalidate, &host_slots,
                              PYSH_VALUE_HELPER_SLOTS(H, H::slot_btp_CastFrom), k_fields, 2, 0, -1};

// SizeF(), SizeF(size_f), SizeF(point_f), SizeF(width, height).
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject* kwds) {
    if (PyShValue_RefuseKeywords(k_spec, kwds) < 0)
        return -1;
    ShlSizeFObject& size = PyShValue_Record<ShlSizeFObject>(self);
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count == 0)
        return 0;
    // The "dd" format takes ints as well as floats, so SizeF(3, 4.5) stores 3.0 and 4.5.
    if (count == 2)
        return PyArg_ParseTuple(args, "dd", &size.width, &size.height) ? 0 : -1;
    if (count != 1)
        return PyShValue_CountError("0, 1 or 2 arguments is required (%i given)", count);
    PyObject* arg = PyTuple_GET_ITEM(args, 0);
    // Both type tests are exact: a Size or Point with int fields matches neither branch and ends
    // in the TypeError.
    if (PyShValue_Is(arg, &wrpPye_tyds_FFFFFFFF_SizeF)) {
        // Assigns the whole record, so the new value shares nothing with arg and later changes to
        // one leave the other alone.
        size = PyShValue_Record<ShlSizeFObject>(arg);
        return 0;
    }
    if (PyShValue_Is(arg, &wrpPye_tyds_FFFFFFFF_PointF)) {
        const ShlPointFObject& point = PyShValue_Record<ShlPointFObject>(arg);
        size.width = point.x;
        size.height = point.y;
        return 0;
    }
    PyErr_Format(PyExc_TypeError, "\"SizeF\" or \"PointF\" is required (got type '%s')",
                 Py_TYPE(arg)->tp_name);
    return -1;
}

const char* const kw_sz1_sz2[] = {"sz1", "sz2", nullptr};

const PyShOverload k_add[] = {overload<SizeFOut, false, pyv::SizeF, pyv::SizeF>(kw_sz1_sz2, H::slot_call_000_Add)};
const PyShOverload k_subtract[] = {
    overload<SizeFOut, false, pyv::SizeF, pyv::SizeF>(kw_sz1_sz2, H::slot_call_000_Subtract)};
const PyShOverload k_to_point_f[] = {overload<PointFOut, true>(k_no_keywords, H::slot_call_000_ToPointF)};
// With no parameters the record copy is the entry point's sole input; SizeOut turns what it
// returns into a Size with int fields.
const PyShOverload k_to_size[] = {overload<SizeOut, true>(k_no_keywords, H::slot_call_000_ToSize)};
const PyShOverload k_is_empty[] = {overload<Bool, true>(k_no_keywords, H::slot_get_IsEmpty)};

const PyShValueMethod m_add = PYSH_VALUE_MEMBER(k_add, true, false);
const PyShValueMethod m_subtract = PYSH_VALUE_MEMBER(k_subtract, true, false);
// write_back is false, so whatever the entry point does to its copy is dropped and self keeps its
// values.
const PyShValueMethod m_to_point_f = PYSH_VALUE_MEMBER(k_to_point_f, false, false);
const PyShValueMethod m_to_size = PYSH_VALUE_MEMBER(k_to_size, false, false);
const PyShValueMethod m_is_empty = PYSH_VALUE_MEMBER(k_is_empty, false, false);

// The row kind must agree with the is_static flag of its member: Python passes a null self to
// METH_STATIC rows, and a member marked as instance would then copy its record from that null
// object.
PyMethodDef wrpPye_tymd_SizeF[] = {
    PYSH_VALUE_EMPTY_ROW(k_spec),
    PYSH_VALUE_STATIC("add", m_add),
    PYSH_VALUE_STATIC("subtract", m_subtract),
    PYSH_VALUE_NOARGS("to_point_f", m_to_point_f),
    PYSH_VALUE_NOARGS("to_size", m_to_size),
    PYSH_VALUE_BUILTIN_ROWS(k_spec),
};

// Offsets count from the start of the record, not of the Python object; the getter and setter add
// them to PyShValue_Record(self).
const PyShValueAccessor a_width = PyShValue_FieldRow(PyShValueScalar::Double, offsetof(ShlSizeFObject, width));
const PyShValueAccessor a_height = PyShValue_FieldRow(PyShValueScalar::Double, offsetof(ShlSizeFObject, height));
const PyShValueAccessor a_is_empty = PyShValue_ManagedRow(m_is_empty);

PyGetSetDef wrpPye_typd_SizeF[] = {
    PYSH_VALUE_GETSET("width", a_width),
    PYSH_VALUE_GETSET("height", a_height),
    PYSH_VALUE_GET("is_empty", a_is_empty),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

using Converters = PyShValueConverters<k_spec, ShlSizeFObject>;

}  // namespace

PyTypeObject wrpPye_tyds_FFFFFFFF_SizeF = PyShValueType_Make(
    {"korvex.tessaline.SizeF", sizeof(PyShSizeFObject), wrpPye_tymd_SizeF, wrpPye_typd_SizeF,
     &wrpPye_tybm_tp_init, &PyShValue_TpNew<k_spec>, &PyShValue_TpRichCompare<k_spec>});

// Follows the converter convention of the "O&" format: 1 after copying the record to out, 0 with a
// TypeError set.
int fn_conv_py_size_f_to_clr_size_f_v1(PyObject* obj, ShlSizeFObject* out) {
    return Converters::to_clr(obj, out);
}
int fn_conv_py_size_f_to_clr_size_f_v0(PyObject* obj, ShlSizeFObject** out) {
    return Converters::to_clr_pointer(obj, out);
}
PyObject* fn_conv_clr_size_f_to_py_size_f(const ShlSizeFObject& record) {
    return Converters::to_py(record);
}
// Reads the same cached state that invalidate() tests, so whichever runs first computes it for
// both.
bool wrpPy_is_not_valid_3C9568BB_SizeF(std::string& text) {
    return PyShHostState_Query(host_state(), text);
}
