/*
 * Turns managed handles into Python wrappers and supplies the behaviour the wrappers share:
 * freeing, equality, hashing, text and run-time type. A conversion picks a Python type, either the
 * declared one or one that PyWrpTypesMap finds by key, and builds the wrapper with it. The helpers
 * that consult the map give the handle back when a Python error is pending, instead of wrapping
 * it. The slot functions come in pairs, for object and struct handles, which pass 0 or 1 as
 * is_struct to one shared body. The deallocators' addresses also serve to recognise this module's
 * own wrappers.
 */
#include "objects/py_clr_object.h"

#include <exception>

#include "base/py_intern_id.h"
#include "base/py_sibling_modules.h"
#include "exchange_host.h"
#include "object_host.h"
#include "objects/py_call_scope.h"
#include "objects/py_markattrs.h"
#include "objects/py_types_map.h"

namespace {

// Gives back the handle(s) of a conversion that cannot go ahead because a
// Python error is pending; true when it did.
bool release_if_error_pending(void* handle, int32_t is_struct) {
    // An error left by an earlier call counts too, and a null handle still answers true: the
    // caller must stop whether or not there was something to give back.
    if (!PyErr_Occurred())
        return false;
    if (handle != nullptr)
        PyShClrHandle_Release(handle, is_struct);
    return true;
}

__attribute__((always_inline)) inline void dealloc(PyClrObject* self, int32_t is_struct) {
    // A call under way may have read the handle before Python code dropped
    // the wrapper: it is given back when no call that began after it came
    // is under way.
    void* handle = self->handle;
    self->handle = nullptr;
    // With `since` 5 and the count of opened scopes still 5, the handle goes back at once. At 6,
    // with only that sixth scope open, it is queued until the scope closes.
    PyShCallScope_Retire(handle, is_struct, self->since);
    // Comes last, since the handle and `since` are read from the memory freed here.
    Py_TYPE(self)->tp_free(reinterpret_cast<PyObject*>(self));
}

PyObject* richcompare(void* handle_a, void* handle_b, int op, int32_t is_struct) {
    // Managed equality gives no order, so <, <=, > and >= are declined and Python raises its own
    // TypeError when the other operand declines as well.
    if (op != Py_EQ && op != Py_NE)
        Py_RETURN_NOTIMPLEMENTED;
    // The same handle on both sides is equal without a managed call, whatever the managed equality
    // would say.
    bool equal = handle_a == handle_b;
    if (!equal) {
        const ObjectHost* host = ObjectHost::get_instance();
        equal = is_struct ? host->equals_of_stc(handle_a, handle_b)
                          : host->equals_of_obj(handle_a, handle_b);
        // A failed comparison shows only as a pending error, so `equal` means nothing before this
        // check.
        if (PyErr_Occurred())
            return nullptr;
    }
    // For Py_NE the left side is false, so unequal operands (false == false) give True and equal
    // ones give False.
    return PyBool_FromLong((op == Py_EQ) == equal);
}

Py_hash_t hash(PyClrObject* self, int32_t is_struct) {
    const ObjectHost* host = ObjectHost::get_instance();
    const int value = is_struct ? host->get_hash_code_of_stc(self->handle)
                                : host->get_hash_code_of_obj(self->handle);
    if (PyErr_Occurred())
        return -1;
    // Python reserves -1 from a hash slot for "error set", so a managed hash code of -1 becomes
    // -2; a code such as 7 passes unchanged.
    return value == -1 ? -2 : static_cast<Py_hash_t>(value);
}

PyObject* str(PyClrObject* self, int32_t is_struct) {
    PyObject *held_type, *held_value, *held_tb;
    // An error already pending is set aside, otherwise the checks below would take it for a
    // failure of the managed ToString call.
    PyErr_Fetch(&held_type, &held_value, &held_tb);

    PyObject* result = nullptr;
    const ObjectHost* host = ObjectHost::get_instance();
    const int status = is_struct ? host->to_string_of_stc(self->handle, &result)
                                 : host->to_string_of_obj(self->handle, &result);
    const bool has_text = status == 1 && result != nullptr && !PyErr_Occurred();
    if (!has_text) {
        // A text that came with an error is dropped; without an error the
        // default representation stands in for the managed one.
        Py_CLEAR(result);
        // The fallback text is built only when no error is pending; a failed ToString call with an
        // error leaves `result` NULL.
        if (!PyErr_Occurred())
            result = PyUnicode_FromFormat("<%s object at %p>", Py_TYPE(self)->tp_name,
                                          static_cast<void*>(self));
    }

    if (held_type != nullptr) {
        // Only one error can be pending, and the caller's earlier one wins: a new one is reported
        // as unraisable first. Without an earlier error, the new one stays pending for the caller.
        if (PyErr_Occurred())
            PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
        PyErr_Restore(held_type, held_value, held_tb);
    }
    return result;
}

PyObject* get_type(PyClrObject* self, int32_t is_struct) {
    void* type_handle = nullptr;
    const ObjectHost* host = ObjectHost::get_instance();
    const int status = is_struct ? host->get_stc_type(self->handle, &type_handle)
                                 : host->get_obj_type(self->handle, &type_handle);
    // The type handle is an object handle even when `self` wraps a struct, hence the 0 here and in
    // the releases below.
    if (release_if_error_pending(type_handle, 0))
        return nullptr;
    if (status == 0 || type_handle == nullptr) {
        if (type_handle != nullptr)
            PyShClrHandle_Release(type_handle, 0);
        PyErr_SetString(PyExc_RuntimeError,
                        "get_type(): the managed side reported no type for this object");
        return nullptr;
    }
    if (wrpPyl_convcaps_clr_to_py_C08ECFAB_Type == nullptr) {
        PyShClrHandle_Release(type_handle, 0);
        PyErr_SetString(PyExc_RuntimeError, "get_type(): the Type converter is not available");
        return nullptr;
    }
    return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(type_handle);
}

// Wraps a value in the run-time type found for its key when that type
// implements interface_type implicitly, else in interface_type. is_struct
// marks a struct handle, which is boxed before it goes into the interface
// wrapper.
PyObject* wrap_interface(void* value, int32_t is_struct, int64_t key,
                         PyTypeObject* interface_type) {
    // Checked before the lookup for an error left by the managed call that produced the value, and
    // again after it for one raised by the lookup itself.
    if (release_if_error_pending(value, is_struct))
        return nullptr;
    PyTypeObject* type =
        PyWrpTypesMap::get_instance()->choose_interface_type(value, key, interface_type);
    if (release_if_error_pending(value, is_struct))
        return nullptr;
    // A more specific type takes the handle as it came, so a struct stays unboxed on this path.
    if (type != interface_type)
        return fn_py_clr_type_generic_new(value, type);
    if (is_struct) {
        void* boxed = ExchangeHost::get_instance()->box_stc_target(value);
        // The box is a handle of its own, so the struct handle goes back whether or not boxing
        // worked. From here on only `boxed` is left to release, as an object handle.
        PyShClrHandle_Release(value, 1);
        if (release_if_error_pending(boxed, 0))
            return nullptr;
        if (boxed == nullptr) {
            PyErr_SetString(PyExc_RuntimeError,
                            "the managed side could not box the struct value");
            return nullptr;
        }
        value = boxed;
    }
    return fn_py_clr_type_generic_new(value, interface_type);
}

// The run-time type found for the key (weak path), else the declared type.
PyObject* wrap_runtime_or_declared(void* value, int64_t key, PyTypeObject* declared) {
    if (release_if_error_pending(value, 0))
        return nullptr;
    PyTypeObject* type = PyWrpTypesMap::get_instance()->get_py_type_object_by_val(value, key);
    if (release_if_error_pending(value, 0))
        return nullptr;
    // A key without a known type is no error here: the declared type is the fallback, unlike in
    // fn_try_write_py_tpo.
    return fn_py_clr_type_generic_new(value, type != nullptr ? type : declared);
}

// A Python object that managed code handed back as itself.
PyObject* returned_python_object(void* value) {
    // `value` is a Python object and not a managed handle, so nothing goes to
    // PyShClrHandle_Release on an error. The caller gets a new reference.
    if (PyErr_Occurred())
        return nullptr;
    PyObject* obj = static_cast<PyObject*>(value);
    Py_INCREF(obj);
    return obj;
}

}  // namespace

void PyShObjectOut_Release(void* record) {
    auto* out = static_cast<PyObjectOutArg*>(record);
    PyShClrHandle_Release(out->handle, 0);
    out->handle = nullptr;
}

// The conversions here hand the handle over with this call and do not release it afterwards, even
// when the result is NULL.
PyObject* fn_py_clr_type_generic_new(void* handle, PyTypeObject* type) {
    return PyShClass_NewWith(handle, type, type->tp_new);
}

PyObject* fn_conv_clr_clsobj_to_py_clsobj(void* handle, PyTypeObject* type) {
    return PyShClass_HandleToPyWith(handle, type, type->tp_new);
}

PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl(const PyObjectOutArg& out,
                                            PyTypeObject* interface_type) {
    if (out.handle == nullptr) {
        return PyShNone_UnlessError();
    }
    // This record carries no kind that could mark a struct, so the handle is treated as an object
    // handle and never boxed.
    return wrap_interface(out.handle, 0, out.key, interface_type);
}

PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(const PyCollectionArg& out,
                                                PyTypeObject* interface_type) {
    if (out.value == nullptr) {
        return PyShNone_UnlessError();
    }
    if (out.kind == 2)
        return returned_python_object(out.value);
    // Kind 1 marks a struct handle; kind 2 has already returned above, and any other kind is an
    // object handle.
    return wrap_interface(out.value, out.kind == 1 ? 1 : 0, out.key, interface_type);
}

PyObject* fn_conv_clr_btpobj_to_py_btpobj(const PyCollectionArg& out, PyTypeObject* list_type) {
    if (out.value == nullptr) {
        return PyShNone_UnlessError();
    }
    // Only kind 1 consults the types map; any other kind is wrapped in `list_type` directly and
    // its key is not used.
    if (out.kind == 1)
        return wrap_runtime_or_declared(out.value, out.key, list_type);
    return fn_py_clr_type_generic_new(out.value, list_type);
}

PyObject* fn_conv_clr_absobj_to_py_absobj(const PyCollectionArg& out,
                                          PyTypeObject* stream_type) {
    if (out.value == nullptr) {
        return PyShNone_UnlessError();
    }
    if (out.kind == 2)
        return returned_python_object(out.value);
    return wrap_runtime_or_declared(out.value, out.key, stream_type);
}

PyObject* fn_conv_clr_vlarr_to_py_vlarr(const VariantArg& value, PyTypeObject* type0,
                                        PyTypeObject* type1) {
    if (value.value == nullptr) {
        return PyShNone_UnlessError();
    }
    // The kind alone decides: 0 selects `type0`, any other number `type1`, with no lookup by key.
    return fn_py_clr_type_generic_new(value.value, value.kind == 0 ? type0 : type1);
}

PyObject* fn_write_py_tpo(void* handle, int64_t key) {
    PyObject* out = nullptr;
    const int status = fn_try_write_py_tpo(handle, key, &out);
    // Status 0 comes without an error set and with the handle already given back, so only the
    // TypeError is added. For -1 the error is already pending and `out` is still NULL.
    if (status == 0)
        PyErr_SetString(PyExc_TypeError, "unknown wrapper type");
    return out;
}

// Answers 1 with a new wrapper in `*out`, 0 when the key has no known type (handle given back, no
// error set), or -1 with an error set. `*out` is written only for 1.
int fn_try_write_py_tpo(void* handle, int64_t key, PyObject** out) {
    try {
        if (release_if_error_pending(handle, 0))
            return -1;
        PyTypeObject* type =
            PyWrpTypesMap::get_instance()->get_py_type_object_by_obj(handle, key);
        if (release_if_error_pending(handle, 0))
            return -1;
        if (type == nullptr) {
            PyShClrHandle_Release(handle, 0);
            return 0;
        }
        PyObject* obj = fn_py_clr_type_generic_new(handle, type);
        if (obj == nullptr)
            return -1;
        *out = obj;
        return 1;
    } catch (const std::exception& e) {
        // C++ exceptions stop here and become a RuntimeError, so callers only have to look at the
        // status.
        PyErr_Format(PyExc_RuntimeError, "internal error: %s", e.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "internal error");
    }
    return -1;
}

void wrapClrObject_tp_dealloc(PyClrObject* self) { dealloc(self, 0); }
void wrapClrStruct_tp_dealloc(PyClrObject* self) { dealloc(self, 1); }

PyObject* wrapClrObject_tp_richcompare(void* handle_a, void* handle_b, int op) {
    return richcompare(handle_a, handle_b, op, 0);
}
PyObject* wrapClrStruct_tp_richcompare(void* handle_a, void* handle_b, int op) {
    return richcompare(handle_a, handle_b, op, 1);
}

Py_hash_t wrapClrObject_hash(PyClrObject* self) { return hash(self, 0); }
Py_hash_t wrapClrStruct_hash(PyClrObject* self) { return hash(self, 1); }

PyObject* wrapClrObject_str(PyClrObject* self) { return str(self, 0); }
PyObject* wrapClrStruct_str(PyClrObject* self) { return str(self, 1); }

PyObject* wrapClrObject_get_type(PyClrObject* self, PyObject*) { return get_type(self, 0); }
PyObject* wrapClrStruct_get_type(PyClrObject* self, PyObject*) { return get_type(self, 1); }

int wrapClrObject_tp_init_fault(PyObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "type has no available constructor");
    return -1;
}

int wrapClrObject_init_own_type(PyObject* self, PyTypeObject* own) {
    // The type must match exactly: an instance of a subclass of `own` is refused as well.
    if (Py_TYPE(self) == own)
        return 0;
    PyErr_Format(PyExc_TypeError, "%.100s.__init__() cannot initialize a '%.100s' object",
                 own->tp_name, Py_TYPE(self)->tp_name);
    return -1;
}

int fn_is_this_module_clr_instance(PyObject* obj, int32_t* is_struct) {
    // Compares the slot's address with this module's two deallocators, without any attribute
    // lookup. A class defined by a Python class statement has CPython's own deallocator in this
    // slot, so its instances answer 0 here. `*is_struct` is written only on a match.
    const destructor dealloc_slot = Py_TYPE(obj)->tp_dealloc;
    if (dealloc_slot == reinterpret_cast<destructor>(wrapClrObject_tp_dealloc)) {
        *is_struct = 0;
        return 1;
    }
    if (dealloc_slot == reinterpret_cast<destructor>(wrapClrStruct_tp_dealloc)) {
        *is_struct = 1;
        return 1;
    }
    return 0;
}

int fn_is_this_module_clr_object(PyObject* obj) {
    // Struct wrappers answer 0 too, since they carry the other deallocator.
    return Py_TYPE(obj)->tp_dealloc == reinterpret_cast<destructor>(wrapClrObject_tp_dealloc);
}

int fn_is_clr_wrapper_instance(PyObject* obj, int32_t* is_struct) {
    // The cheap slot comparison goes first; the mark attribute is consulted only for objects whose
    // deallocator is not one of this module's two.
    return fn_is_this_module_clr_instance(obj, is_struct) ||
           fn_is_instance_has_host_markattr(obj, is_struct);
}

namespace {

// The conversions below the wrappers ask this rule through their slot
// (base/py_host_slots.h), set before anything can convert.
const bool k_wrapper_rule_set = (PyShClrWrapper_IsInstance = &fn_is_clr_wrapper_instance, true);

}  // namespace
