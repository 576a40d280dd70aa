/*
 * Turns Python arguments into values for managed code and puts by-reference results back into
 * their list. The converters return 1 on success and 0 on failure, and they store objects and
 * handles without taking a reference. The nullable and by-reference forms delegate to a converter
 * carried in their argument struct and make sure its failure leaves an exception set. The
 * remaining helpers check argument counts, read indexes and probe or copy sequences.
 */
#include "convert/py_args.h"

#include <datetime.h>

#include "base/py_host_slots.h"
#include "base/py_import.h"
#include "base/py_intern_id.h"
#include "convert/py_date_convert.h"

namespace {

// A converter that answered 0 without saying why still failed.
int element_conversion_failed() {
    if (!PyErr_Occurred())
        PyErr_SetString(PyExc_RuntimeError,
                        "argument conversion failed without reporting an error");
    return 0;
}

}  // namespace

// The first matching test decides the kind, so subclass checks must come before those of their
// base. The value is obj itself, borrowed, except for wrappers, where it is the managed handle.
int fn_conv_py_variant_to_clr_variant(PyObject* obj, VariantArg* out) {
    out->value = obj;
    if (obj == Py_None) {
        out->kind = 0;
        return 1;
    }
    if (PyLong_Check(obj)) {
        // bool is a subclass of int, so PyLong_Check accepts True as well; the exact type
        // separates them.
        out->kind = Py_TYPE(obj) == &PyBool_Type ? 5 : 6;
        return 1;
    }
    if (PyFloat_Check(obj)) {
        out->kind = 7;
        return 1;
    }

    // The table holds addresses of the name variables, so each call reads their current value, not
    // one frozen when the table was set up.
    static const struct {
        const char* module;
        PyObject* const* name;
        int32_t kind;
    } imported_kinds[] = {
        {"decimal", &PyWrpIdTypeName_DecimalTuple, 9},
        {"decimal", &PyWrpIdTypeName_Decimal, 8},
        {"uuid", &PyWrpIdTypeName_Uuid, 14},
    };
    for (const auto& entry : imported_kinds) {
        const int match = PyShImport_IsInstance(obj, entry.module, *entry.name);
        if (match < 0)
            return 0;
        if (match) {
            out->kind = entry.kind;
            return 1;
        }
    }

    // datetime.h gives each source file its own PyDateTimeAPI pointer, and the check macros below
    // dereference it, so it must be filled before the first of them.
    if (PyDateTimeAPI == nullptr)
        PyDateTimeAPI = static_cast<PyDateTime_CAPI*>(PyShDateTime_Api());
    if (PyDateTimeAPI == nullptr)
        return 0;
    if (PyDelta_Check(obj)) {
        out->kind = 13;
        return 1;
    }
    // datetime derives from date, so testing PyDate_Check first would report every datetime as
    // kind 11.
    if (PyDateTime_Check(obj)) {
        out->kind = 10;
        return 1;
    }
    if (PyDate_Check(obj)) {
        out->kind = 11;
        return 1;
    }
    if (PyTime_Check(obj)) {
        out->kind = 12;
        return 1;
    }

    if (PyUnicode_Check(obj)) {
        out->kind = 3;
        return 1;
    }
    if ((PyBytes_Check(obj) || PyByteArray_Check(obj) || Py_TYPE(obj) == &PyMemoryView_Type) &&
        PyObject_CheckBuffer(obj)) {
        out->kind = 4;
        return 1;
    }
    if (PyList_CheckExact(obj)) {
        out->kind = 15;
        return 1;
    }
    if (PyTuple_CheckExact(obj)) {
        out->kind = 16;
        return 1;
    }

    int32_t is_struct = 0;
    if (PyShClrWrapper_IsInstance(obj, &is_struct)) {
        void* handle = reinterpret_cast<PyClrObject*>(obj)->handle;
        // A wrapper with a null handle falls through to the TypeError.
        if (handle != nullptr) {
            out->kind = is_struct + 1;
            out->value = handle;
            return 1;
        }
    }
    PyErr_SetString(PyExc_TypeError, "unknown variant type");
    return 0;
}

int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* obj, void** handle) {
    int32_t is_struct = 0;
    // Struct wrappers are refused too, and this function sets no exception of its own when it
    // returns 0.
    if (!PyShClrWrapper_IsInstance(obj, &is_struct) || is_struct != 0)
        return 0;
    *handle = reinterpret_cast<PyClrObject*>(obj)->handle;
    return 1;
}

int fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* obj, VariantArg* out) {
    int32_t is_struct = 0;
    if (!PyShClrWrapper_IsInstance(obj, &is_struct))
        return 0;
    // The bare 0 or 1 is stored here, one less than the kind the variant converter gives the same
    // wrapper.
    out->kind = is_struct;
    out->value = reinterpret_cast<PyClrObject*>(obj)->handle;
    return 1;
}

int fn_conv_py_obj_to_clr_gen_handle(PyObject* obj, VariantArg* out) {
    // None leaves out->kind as the caller set it.
    if (obj == Py_None) {
        out->value = nullptr;
        return 1;
    }
    return fn_conv_py_obj_to_clr_gen_not_null_handle(obj, out);
}

// Never fails: an object that is no wrapper gives a null handle.
int fn_py_unknown_to_clr_unknown(PyObject* obj, void** handle) {
    int32_t is_struct = 0;
    *handle = PyShClrWrapper_IsInstance(obj, &is_struct)
                  ? reinterpret_cast<PyClrObject*>(obj)->handle
                  : nullptr;
    return 1;
}

PyObject* fn_py_return_none() { Py_RETURN_NONE; }

int fn_conv_py_parbyref_to_clr_parbyref(PyObject* obj, PyParamByRef* ref) {
    if (!PyList_CheckExact(obj)) {
        PyErr_Format(PyExc_TypeError,
                     "argument should be empty list or list contains default value, "
                     "not '%.200s'",
                     Py_TYPE(obj)->tp_name);
        return 0;
    }
    // The list is recorded even when it is empty or holds None; in both cases the target keeps the
    // value the caller put there.
    ref->list = obj;
    if (PyList_GET_SIZE(obj) == 0)
        return 1;
    PyObject* item = PyList_GET_ITEM(obj, 0);
    if (item == Py_None)
        return 1;
    if (ref->converter(item, ref->target) != 1)
        return element_conversion_failed();
    return 1;
}

// Takes over the caller's reference to value on success; on -1 the caller still owns it.
int fn_push_parbyref_outvalue(PyObject* list, PyObject* value) {
    if (!PyList_Check(list)) {
        PyErr_BadInternalCall();
        return -1;
    }
    if (PyList_GET_SIZE(list) > 0) {
        PyObject* old = PyList_GET_ITEM(list, 0);
        // PyList_SET_ITEM does not release the old item. That is done only after the slot holds
        // the new one, since a destructor may run code that looks at the list.
        PyList_SET_ITEM(list, 0, value);
        Py_DECREF(old);
        return 0;
    }
    if (PyList_Append(list, value) < 0)
        return -1;
    // PyList_Append took its own reference, so the one passed in is dropped.
    Py_DECREF(value);
    return 0;
}

int fn_conv_py_nullable_to_clr_nullable(PyObject* obj, PyNullableArg* arg) {
    // has_value is not cleared here, so the caller must set it to 0 beforehand for None to read as
    // absent.
    if (obj == Py_None)
        return 1;
    if (arg->converter(obj, arg->target) != 1)
        return element_conversion_failed();
    arg->has_value = 1;
    return 1;
}

// Returns true with a TypeError set when the count is wrong. For f with min 1 and max 3, none
// given reads "f() takes at least 1 argument (0 given)".
bool fn_check_args_count_out_of_range(int64_t given, const char* name, int64_t min,
                                      int64_t max) {
    if (given >= min && given <= max)
        return false;
    const bool too_few = given < min;
    const int64_t bound = too_few ? min : max;
    PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %lld argument%s (%lld given)",
                 name != nullptr ? name : "function", name != nullptr ? "()" : "",
                 min == max ? "exactly" : (too_few ? "at least" : "at most"),
                 static_cast<long long>(bound), bound == 1 ? "" : "s",
                 static_cast<long long>(given));
    return true;
}

int fn_conv_py_obj_to_ssize_t(PyObject* obj, int64_t* out) {
    if (!PyIndex_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'",
                     Py_TYPE(obj)->tp_name);
        return 0;
    }
    // Passing PyExc_OverflowError makes a too large integer raise instead of being clamped. As -1
    // is also a valid value, only a pending exception marks failure.
    const Py_ssize_t value = PyNumber_AsSsize_t(obj, PyExc_OverflowError);
    if (value == -1 && PyErr_Occurred())
        return 0;
    *out = value;
    return 1;
}

// An empty tuple or a None first item succeeds without writing out, so the caller's default
// stands.
int fn_conv_py_optional_to_ssize_t(PyObject* args, int64_t* out) {
    if (!PyTuple_Check(args) || PyTuple_GET_SIZE(args) < 1)
        return 1;
    PyObject* item = PyTuple_GET_ITEM(args, 0);
    if (item == Py_None)
        return 1;
    return fn_conv_py_obj_to_ssize_t(item, out);
}

int PyShlObject_HasLength(PyObject* obj) {
    const PyTypeObject* type = Py_TYPE(obj);
    if (type->tp_as_sequence != nullptr && type->tp_as_sequence->sq_length != nullptr)
        return 1;
    return type->tp_as_mapping != nullptr && type->tp_as_mapping->mp_length != nullptr;
}

int PyShlObject_HasIter(PyObject* obj) {
    // PySequence_Check also admits classes that define only __getitem__, which iter() accepts
    // without tp_iter.
    return Py_TYPE(obj)->tp_iter != nullptr || PySequence_Check(obj);
}

// Returns a new reference to a tuple that later changes to the list cannot affect. Anything but an
// exact tuple must be a list, because the size and item macros do not check.
PyObject* PyShlSequence_Snapshot(PyObject* obj) {
    if (PyTuple_CheckExact(obj)) {
        Py_INCREF(obj);
        return obj;
    }
    for (;;) {
        const Py_ssize_t size = PyList_GET_SIZE(obj);
        PyObject* items = PyTuple_New(size);
        if (items == nullptr)
            return nullptr;
        // The allocation may have run a collection that changed the list.
        if (PyList_GET_SIZE(obj) != size) {
            Py_DECREF(items);
            continue;
        }
        for (Py_ssize_t i = 0; i < size; ++i) {
            PyObject* item = PyList_GET_ITEM(obj, i);
            // PyTuple_SET_ITEM steals a reference, while the list's item is only borrowed.
            Py_INCREF(item);
            PyTuple_SET_ITEM(items, i, item);
        }
        return items;
    }
}
