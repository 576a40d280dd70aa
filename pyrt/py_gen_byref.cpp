#include "py_gen_byref.h"

#include "pygn_expl_stack_templates.h"

namespace {

// The most by-reference parameters one overload has.
constexpr std::size_t k_max_outs = 4;

PyShByRefSlot& slot_of(PyShArgSlot* args, std::size_t param) {
    return *reinterpret_cast<PyShByRefSlot*>(args[param].raw);
}

// The out value of one parameter as a result slot of its kind.
PyShArgSlot out_value(PyShArgSlot* args, const PyShByRefOut& out) {
    PyShArgSlot value;
    std::memset(&value, 0, sizeof value);
    std::memcpy(value.raw, slot_of(args, out.param).value, sizeof slot_of(args, out.param).value);
    return value;
}

}  // namespace

int PyShByRef_Convert(PyObject* obj, void* slot, PyShConverter element) {
    auto* record = static_cast<PyShByRefSlot*>(slot);
    record->ref.converter = element;
    record->ref.target = record->value;
    return fn_conv_py_parbyref_to_clr_parbyref(obj, &record->ref);
}

void PyShByRef_Finish(const PyShByRefSpec& spec, PyShArgSlot* args, PyShArgSlot& result) {
    PyShArgSlot raw = result;
    result.object = nullptr;
    if (spec.count > k_max_outs) {
        PyShResult_Drop(spec.result, raw);
        PyErr_SetString(PyExc_SystemError, "too many by-reference parameters");
        return;
    }
    // Out values that are managed handles are owned here until converted.
    PyTrPinHandleStack<k_max_outs> pins;
    for (std::size_t i = 0; i < spec.count; ++i) {
        if (spec.outs[i].value.kind == PyShResKind::Handle)
            pins[i] = out_value(args, spec.outs[i]).handle;
    }
    if (PyErr_Occurred()) {
        PyShResult_Drop(spec.result, raw);
        return;
    }
    // Slots 0 to count-1: the out values; slot count: the result.
    PyTrPyObjStack<k_max_outs + 1> values;
    values[spec.count] = PyShResult_Convert(spec.result, raw);
    if (values[spec.count] == nullptr)
        return;
    for (std::size_t i = 0; i < spec.count; ++i) {
        PyShArgSlot value = out_value(args, spec.outs[i]);
        ++pins;  // the converter takes the handle over
        values[i] = PyShResult_Convert(spec.outs[i].value, value);
        if (values[i] == nullptr)
            return;
    }
    for (std::size_t i = 0; i < spec.count; ++i) {
        if (fn_push_parbyref_outvalue(slot_of(args, spec.outs[i].param).ref.list, values[i]) < 0)
            return;
        ++values;  // the list took the reference
    }
    result.object = values[spec.count];
    ++values;
}
