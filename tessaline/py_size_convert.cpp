// Size: two signed 32-bit integers width, height.
#include <cstddef>

#include "PyH_Size_9AEB81BC.h"
#include "py_value_impl.h"

namespace {

using H = PyHost_cs_9AEB81BC_Size;
using namespace pyv;

// Must come before k_spec and the member records, which take the addresses of the invalidate() and
// host_slots() it defines. The host state sits in a function-local static, so the first call
// computes it and later calls reuse it.
PYSH_VALUE_HOST(H)

const PyShValueField k_fields[] = {
    {offsetof(ShlSizeObject, width), PyShValueScalar::Int32},
    {offsetof(ShlSizeObject, height), PyShValueScalar::Int32},
};

extern const PyShValueSpec k_spec;
// k_fields has two entries, hence the 2. The state offset of -1 makes empty() skip its state
// write, so it returns the zero-filled record: width 0, height 0.
const PyShValueSpec k_spec = {&wrpPye_tyds_FFFFFFFF_Size, "Size", sizeof(ShlSizeObject),
                              &invalidate, &host_slots,
                              PYSH_VALUE_HELPER_SLOTS(H, H::slot_btp_CastFrom), k_fields, 2, 0, -1};

// Size(), Size(point), Size(width, height).
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject* kwds) {
    if (PyShValue_RefuseKeywords(k_spec, kwds) < 0)
        return -1;
    ShlSizeObject& size = PyShValue_Record<ShlSizeObject>(self);
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Nothing to write, because PyShValue_New allocated a zero-filled record. An explicit second
    // __init__() with no arguments therefore keeps the values already there.
    if (count == 0)
        return 0;
    if (count == 2)
        return PyArg_ParseTuple(args, "ii", &size.width, &size.height) ? 0 : -1;
    if (count != 1)
        return PyShValue_CountError("0, 1 or 2 arguments is required (%i given)", count);
    PyObject* arg = PyTuple_GET_ITEM(args, 0);
    // The match is by exact type, so Size(Size(3, 4)) ends in the TypeError while Size(Point(3,
    // 4)) gives width 3 and height 4.
    if (!PyShValue_Is(arg, &wrpPye_tyds_FFFFFFFF_Point)) {
        PyErr_Format(PyExc_TypeError, "\"Point\" is required (got type '%s')", Py_TYPE(arg)->tp_name);
        return -1;
    }
    const ShlPointObject& point = PyShValue_Record<ShlPointObject>(arg);
    size.width = point.x;
    size.height = point.y;
    return 0;
}

const char* const kw_sz1_sz2[] = {"sz1", "sz2", nullptr};
const char* const kw_value[] = {"value", nullptr};

const PyShOverload k_add[] = {overload<SizeOut, false, pyv::Size, pyv::Size>(kw_sz1_sz2, H::slot_call_000_Add)};
// Takes a SizeF but yields a Size: the parameter type selects the argument's converter and
// exact-type test, SizeOut the conversion of the returned record.
const PyShOverload k_ceiling[] = {overload<SizeOut, false, pyv::SizeF>(kw_value, H::slot_call_000_Ceiling)};
const PyShOverload k_subtract[] = {
    overload<SizeOut, false, pyv::Size, pyv::Size>(kw_sz1_sz2, H::slot_call_000_Subtract)};
const PyShOverload k_truncate[] = {overload<SizeOut, false, pyv::SizeF>(kw_value, H::slot_call_000_Truncate)};
const PyShOverload k_round[] = {overload<SizeOut, false, pyv::SizeF>(kw_value, H::slot_call_000_Round)};
// With true as second template argument the entry point receives a copy of the record first, so
// m_is_empty must have is_static false.
const PyShOverload k_is_empty[] = {overload<Bool, true>(k_no_keywords, H::slot_get_IsEmpty)};

const PyShValueMethod m_add = PYSH_VALUE_MEMBER(k_add, true, false);
const PyShValueMethod m_ceiling = PYSH_VALUE_MEMBER(k_ceiling, true, false);
const PyShValueMethod m_subtract = PYSH_VALUE_MEMBER(k_subtract, true, false);
const PyShValueMethod m_truncate = PYSH_VALUE_MEMBER(k_truncate, true, false);
const PyShValueMethod m_round = PYSH_VALUE_MEMBER(k_round, true, false);
const PyShValueMethod m_is_empty = PYSH_VALUE_MEMBER(k_is_empty, false, false);

// PYSH_VALUE_BUILTIN_ROWS ends with the all-null row that stops Python's scan, so a new member has
// to go above it.
PyMethodDef wrpPye_tymd_Size[] = {
    PYSH_VALUE_EMPTY_ROW(k_spec),
    PYSH_VALUE_STATIC("add", m_add),
    PYSH_VALUE_STATIC("ceiling", m_ceiling),
    PYSH_VALUE_STATIC("subtract", m_subtract),
    PYSH_VALUE_STATIC("truncate", m_truncate),
    PYSH_VALUE_STATIC("round", m_round),
    PYSH_VALUE_BUILTIN_ROWS(k_spec),
};

const PyShValueAccessor a_width = PyShValue_FieldRow(PyShValueScalar::Int32, offsetof(ShlSizeObject, width));
const PyShValueAccessor a_height = PyShValue_FieldRow(PyShValueScalar::Int32, offsetof(ShlSizeObject, height));
// Reading is_empty goes through PyShValue_Call and its validity test, whereas width and height are
// read straight from the record.
const PyShValueAccessor a_is_empty = PyShValue_ManagedRow(m_is_empty);

PyGetSetDef wrpPye_typd_Size[] = {
    PYSH_VALUE_GETSET("width", a_width),
    PYSH_VALUE_GETSET("height", a_height),
    PYSH_VALUE_GET("is_empty", a_is_empty),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

using Converters = PyShValueConverters<k_spec, ShlSizeObject>;

}  // namespace

PyTypeObject wrpPye_tyds_FFFFFFFF_Size = PyShValueType_Make(
    {"korvex.tessaline.Size", sizeof(PyShSizeObject), wrpPye_tymd_Size, wrpPye_typd_Size,
     &wrpPye_tybm_tp_init, &PyShValue_TpNew<k_spec>, &PyShValue_TpRichCompare<k_spec>});

int fn_conv_py_size_to_clr_size_v1(PyObject* obj, ShlSizeObject* out) {
    return Converters::to_clr(obj, out);
}
// The pointer handed out leads into obj itself, so it is good only while obj is alive, and a write
// through it changes the Python value.
int fn_conv_py_size_to_clr_size_v0(PyObject* obj, ShlSizeObject** out) {
    return Converters::to_clr_pointer(obj, out);
}
PyObject* fn_conv_clr_size_to_py_size(const ShlSizeObject& record) {
    return Converters::to_py(record);
}
bool wrpPy_is_not_valid_9AEB81BC_Size(std::string& text) {
    return PyShHostState_Query(host_state(), text);
}
