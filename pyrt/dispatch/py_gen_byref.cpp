#include "dispatch/py_gen_byref.h"

#include "dispatch/pygn_expl_stack_templates.h"

namespace {

// The most by-reference parameters one overload has.
constexpr std::size_t k_max_outs = 4;

PyShByRefSlot& slot_of(PyShArgSlot* args, std::size_t param) {
    return *reinterpret_cast<PyShByRefSlot*>(args[param].raw);
}

// The out place of one parameter as a result slot of its kind.
PyShArgSlot out_value(PyShArgSlot* args, const PyShByRefOut& out) {
    PyShArgSlot value;
    std::memset(&value, 0, sizeof value);
    std::memcpy(value.raw, slot_of(args, out.param).out, sizeof slot_of(args, out.param).out);
    return value;
}

// The guards of one call. Object slots 0 to count-1 hold the out values and
// slot count the result; handle slot k the handle of the k-th out value
// that is a managed handle.
struct Guards {
    PyTrPinHandleStack<k_max_outs> pins;
    PyTrPyObjStack<k_max_outs + 1> values;
};

// After the call: converts the result and the out values into the guards
// and pushes the out values into their lists; the result, or NULL with an
// error set.
PyObject* finish(const PyShOverload& overload, const PyShByRefSpec& spec, PyShArgSlot* args,
                 PyShArgSlot& raw, Guards& guards) {
    // Out handles written only through their out places are owned here
    // until converted.
    for (std::size_t i = 0, k = 0; i < spec.count; ++i) {
        if (spec.outs[i].value.kind != PyShResKind::Handle)
            continue;
        if (guards.pins[k] == nullptr)
            guards.pins[k] = out_value(args, spec.outs[i]).handle;
        ++k;
    }
    if (PyErr_Occurred()) {
        PyShResult_Drop(spec.result, raw);
        return nullptr;
    }
    auto& values = guards.values;
    values[spec.count] = PyShResult_Convert(spec.result, raw);
    if (values[spec.count] == nullptr)
        return nullptr;
    for (std::size_t i = 0, k = 0; i < spec.count; ++i) {
        const PyShByRefOut& out = spec.outs[i];
        if (out.value.kind == PyShResKind::Object) {
            // Placed by the entry point into the object guard.
            if (values[i] == nullptr) {
                PyErr_Format(PyExc_RuntimeError,
                             "the managed call gave no value for the by-reference argument '%s'",
                             overload.keywords[out.param]);
                return nullptr;
            }
            continue;
        }
        PyShArgSlot value = out_value(args, out);
        if (out.value.kind == PyShResKind::Handle) {
            value.handle = guards.pins[k++];
            ++guards.pins;  // the converter takes the handle over
        }
        values[i] = PyShResult_Convert(out.value, value);
        if (values[i] == nullptr)
            return nullptr;
    }
    for (std::size_t i = 0; i < spec.count; ++i) {
        if (fn_push_parbyref_outvalue(slot_of(args, spec.outs[i].param).ref.list, values[i]) < 0)
            return nullptr;
        ++values;  // the list took the reference
    }
    PyObject* result = values[spec.count];
    ++values;
    return result;
}

}  // namespace

int PyShByRef_Convert(PyObject* obj, void* slot, PyShConverter element) {
    auto* record = static_cast<PyShByRefSlot*>(slot);
    record->ref.converter = element;
    record->ref.target = record->value;
    if (PyList_CheckExact(obj) && PyList_GET_SIZE(obj) > 0) {
        // Held before its conversion runs any Python code.
        record->held = PyList_GET_ITEM(obj, 0);
        Py_INCREF(record->held);
    }
    return fn_conv_py_parbyref_to_clr_parbyref(obj, &record->ref);
}

void PyShByRef_Call(const PyShOverload& overload, void* entry, void* self, PyShArgSlot* args,
                    PyShArgSlot& result) {
    const auto& spec = *static_cast<const PyShByRefSpec*>(overload.result.convert);
    std::memset(&result, 0, sizeof result);
    if (spec.count > k_max_outs) {
        PyErr_SetString(PyExc_SystemError, "too many by-reference parameters");
        return;
    }
    Guards guards;
    if (spec.guarded) {
        auto* arrays = reinterpret_cast<PyShGuardArrays*>(args[overload.argc].raw);
        arrays->objects = guards.values.get_buffer();
        arrays->handles = guards.pins.get_buffer();
    }
    overload.thunk(entry, self, args, &result);
    PyShArgSlot raw = result;
    result.object = finish(overload, spec, args, raw, guards);
}
