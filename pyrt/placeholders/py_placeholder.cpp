/*
 * Does the work shared by placeholder kinds, so the per-kind templates only pass in their kind
 * record. Bound slots are first turned into a table of typed function pointers, and validity is
 * folded into one state per kind. Construction, comparison, casts and conversion then read both
 * through the record, passing the validity gate before they call a managed entry point. Which
 * pointers of the table are null decides whether a value travels as a bare handle or as a
 * VariantArg.
 */
#include "placeholders/py_placeholder.h"


#include "base/py_intern_id.h"
#include "base/py_sibling_modules.h"
#include "convert/py_args.h"
#include "errors/py_exception_chaining.h"
#include "exchange_host.h"
#include "objects/py_cast_result.h"
#include "objects/py_clr_object.h"
#include "objects/py_markattrs.h"

// ---------------------------------------------------------------------------
// Host classes

namespace {

// Slots are untyped, so Fn must match the managed entry point's real signature; neither the
// compiler nor the binding by name checks it.
template <typename Fn>
Fn slot_as_fn(void* const* slots, std::size_t at) {
    return reinterpret_cast<Fn>(slots[at]);
}

}  // namespace

PyShPhTypeApi wrpPye_tybm_type_api(void* const* slots, const PyShPhTypeSlots& at,
                                   PyShPhAssignable assignable) {
    PyShPhTypeApi api;
    // Just one of the two pointers is set. The other stays null, and callers test
    // is_assignable_handle to learn which form to use.
    if (assignable == PyShPhAssignable::by_handle)
        api.is_assignable_handle = slot_as_fn<int32_t (*)(void*)>(slots, at.is_assignable);
    else
        api.is_assignable = slot_as_fn<int32_t (*)(VariantArg*)>(slots, at.is_assignable);
    api.type_of = slot_as_fn<int32_t (*)(void**)>(slots, at.type_of);
    api.cast_to = slot_as_fn<int32_t (*)(VariantArg*, void**)>(slots, at.cast_to);
    // kPyShPhNoSlot is the largest size_t, so indexing with it would read far outside the table.
    // Without the slot, reinterpret_obj stays null.
    if (at.reinterpret_obj != kPyShPhNoSlot)
        api.reinterpret_obj = slot_as_fn<int32_t (*)(void*, void**)>(slots, at.reinterpret_obj);
    api.cast_as = slot_as_fn<int32_t (*)(VariantArg*, void**)>(slots, at.cast_as);
    api.are_same_proto_type = slot_as_fn<int32_t (*)(void*)>(slots, at.are_same_proto_type);
    return api;
}

PyShPhTypeApi wrpPye_tybm_collection_type_api(void* const* slots, const PyShPhTypeSlots& at) {
    PyShPhTypeApi api;
    api.type_of = slot_as_fn<int32_t (*)(void**)>(slots, at.type_of);
    api.cast_to = slot_as_fn<int32_t (*)(VariantArg*, void**)>(slots, at.cast_to);
    api.reinterpret_obj = slot_as_fn<int32_t (*)(void*, void**)>(slots, at.reinterpret_obj);
    // The btp_CastAs slot goes into cast_as_handle here and cast_as stays null. wrpPye_tybm_cast
    // picks the handle path by that pointer.
    api.cast_as_handle = slot_as_fn<int32_t (*)(void*, void**)>(slots, at.cast_as);
    api.is_assignable_handle = slot_as_fn<int32_t (*)(void*)>(slots, at.is_assignable);
    api.are_same_proto_type = slot_as_fn<int32_t (*)(void*)>(slots, at.are_same_proto_type);
    return api;
}

PyShPhTypeApi wrpPye_tybm_variant_type_api(void* const* slots, const PyShPhTypeSlots& at) {
    PyShPhTypeApi api;
    api.type_of = slot_as_fn<int32_t (*)(void**)>(slots, at.type_of);
    api.cast_to = slot_as_fn<int32_t (*)(VariantArg*, void**)>(slots, at.cast_to);
    api.cast_as = slot_as_fn<int32_t (*)(VariantArg*, void**)>(slots, at.cast_as);
    // Makes wrpPye_tybm_cast use the not-null conversion for cast_as, while cast_to still uses the
    // ordinary one.
    api.cast_as_not_null = true;
    api.is_assignable = slot_as_fn<int32_t (*)(VariantArg*)>(slots, at.is_assignable);
    api.are_same_proto_type = slot_as_fn<int32_t (*)(void*)>(slots, at.are_same_proto_type);
    return api;
}

const char* wrpPye_tybm_assembly_name() {
    return ExchangeHost::get_instance()->get_assembly_name();
}

// ---------------------------------------------------------------------------
// Validity

PyHostState wrpPye_tybm_build_host_state(PyShPhValidityFn own,
                                         std::initializer_list<PyShPhValidityFn> depends_on) {
    PyHostState state;
    // The kind's own fault wins and ends the search, so it is reported unchained even if a
    // dependency is broken too.
    if (own(state.message)) {
        state.not_valid = true;
        return state;
    }
    for (PyShPhValidityFn other : depends_on) {
        // The first failing dependency supplies the message. With two dependencies where only the
        // second fails, the state ends with its text and with not_valid and chained both true.
        if (other(state.message)) {
            state.not_valid = true;
            state.chained = true;
            return state;
        }
    }
    // Drops any text a validity function may have written while reporting itself valid.
    state.message.clear();
    return state;
}

int wrpPye_tybm_raise_invalid(const PyHostState& state) {
    // The specific message has to be raised first, since the chained error is put on top of it.
    PyErr_SetString(PyExc_TypeError, state.message.c_str());
    if (state.chained)
        PyShlErr_ChainFormat(PyExc_TypeError, "one or more refereced type is not initialized");
    return -1;
}

int PyShValidity_Ask(PyShHostStateOf state, bool& known_valid) {
    const PyHostState& known = state();
    // Written before the gate may raise, so a failed ask leaves the caller's flag false and the
    // next use asks again.
    known_valid = !known.not_valid;
    return wrpPye_tybm_invalidate(known);
}

// ---------------------------------------------------------------------------
// Slots and built-in helpers

PyObject* wrpPye_tybm_tp_new(const PyShPhKind& kind, PyTypeObject* type) {
    if (wrpPye_tybm_invalidate(kind.state()) < 0)
        return nullptr;
    PyObject* self = PyType_GenericAlloc(type, 0);
    if (self == nullptr)
        return nullptr;
    // A new wrapper holds no managed object until a handle is stored in it.
    reinterpret_cast<PyClrObject*>(self)->handle = nullptr;
    return self;
}

PyObject* wrpPye_tybm_tp_richcompare(const PyShPhKind& kind, PyObject* self, PyObject* other,
                                     int op) {
    // Only a genuine wrapper is read for a handle.
    int32_t is_struct = 0;
    if (!fn_is_clr_wrapper_instance(other, &is_struct))
        Py_RETURN_NOTIMPLEMENTED;
    PyObject* other_type = reinterpret_cast<PyObject*>(Py_TYPE(other));
    // NotImplemented, rather than an error, lets Python try the other operand's comparison and
    // then its default.
    if (!PyObject_HasAttr(other_type, PyWrpIdMarkattr_KorvexClrCastableObj))
        Py_RETURN_NOTIMPLEMENTED;
    PyObject* type_obj = PyObject_CallMethodObjArgs(other_type, PyWrpIdCastMeth_TypeOf, nullptr);
    if (type_obj == nullptr)
        return nullptr;
    void* type_handle = nullptr;
    // The converter is reached through a pointer that may be null, so that case is handled like a
    // failed conversion.
    if (wrpPyl_trancaps_py_to_clr_C08ECFAB_Type == nullptr ||
        wrpPyl_trancaps_py_to_clr_C08ECFAB_Type(type_obj, &type_handle) != 1) {
        Py_DECREF(type_obj);
        // An error already raised by the conversion is kept; the general message only fills the
        // gap when there is none.
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_TypeError, "%.100s._type_of() did not give a managed type",
                         Py_TYPE(other)->tp_name);
        return nullptr;
    }
    if (wrpPye_tybm_invalidate(kind.state()) < 0) {
        Py_DECREF(type_obj);
        return nullptr;
    }
    // type_obj is kept alive until this call returns, because type_handle was obtained from it.
    // From here on it is released once, before the results are examined.
    const int32_t same = kind.type_api().are_same_proto_type(type_handle);
    Py_DECREF(type_obj);
    if (PyErr_Occurred())
        return nullptr;
    // The answer has three ranges: negative is an error status, zero means different types and
    // gives NotImplemented, and positive lets the two handles be compared.
    if (same < 0)
        return wrpPye_tybm_status_error("btp_AreSameProtoType", same);
    if (same == 0)
        Py_RETURN_NOTIMPLEMENTED;
    return wrapClrObject_tp_richcompare(wrpPye_tybm_handle(self), wrpPye_tybm_handle(other), op);
}

PyObject* wrpPye_tybm_get_type(PyObject* self, PyObject* ignored) {
    return wrapClrObject_get_type(reinterpret_cast<PyClrObject*>(self), ignored);
}

PyObject* wrpPye_tybm_type_of(const PyShPhKind& kind) {
    if (wrpPye_tybm_invalidate(kind.state()) < 0)
        return nullptr;
    void* handle = nullptr;
    const int32_t status = kind.type_api().type_of(&handle);
    return PyShHelper_TypeOfResult(status, handle);
}

PyObject* wrpPye_tybm_cast(const PyShPhKind& kind, PyObject* arg, bool as) {
    if (wrpPye_tybm_invalidate(kind.state()) < 0)
        return nullptr;
    // One copy of the table serves both the choice of path and the call, so they can't disagree.
    const PyShPhTypeApi api = kind.type_api();
    VariantArg source{};
    void* out = nullptr;
    int32_t status = 0;
    if (as && api.cast_as_handle != nullptr) {
        // Only a reference-type wrapper is cast by its handle; None is none.
        if (fn_conv_py_obj_to_clr_refobj_not_null_handle(arg, &source.value) != 1)
            return PyShCastOpResult_New(0, nullptr);
        status = api.cast_as_handle(source.value, &out);
    } else {
        // The stricter conversion applies only to _cast_as on kinds with the flag. There None
        // fails to convert and yields the empty cast result without a managed call.
        const int converted = as && api.cast_as_not_null
                                  ? fn_conv_py_obj_to_clr_gen_not_null_handle(arg, &source)
                                  : fn_conv_py_obj_to_clr_gen_handle(arg, &source);
        // An argument that can't be converted is a failed cast, not an exception: the caller gets
        // the empty cast result.
        if (converted != 1)
            return PyShCastOpResult_New(0, nullptr);
        status = as ? api.cast_as(&source, &out) : api.cast_to(&source, &out);
    }
    // The wrapping and the release of out are passed as two separate steps, so the outcome of the
    // call decides what happens to the handle.
    return PyShCast_Result(
        status, [&] { return fn_conv_clr_clsobj_to_py_clsobj(out, kind.type); },
        [&] { PyShClrHandle_Release(out, 0); });
}

PyObject* wrpPye_tybm_cast_from(PyObject*, PyObject*) { return PyShCastOpResult_New(0, nullptr); }

PyObject* wrpPye_tybm_is_assignable(const PyShPhKind& kind, PyObject* arg) {
    if (wrpPye_tybm_invalidate(kind.state()) < 0)
        return nullptr;
    const PyShPhTypeApi api = kind.type_api();
    VariantArg value{};
    // A kind asked with a handle takes reference-type wrappers only.
    const int converted = api.is_assignable_handle != nullptr
                              ? fn_conv_py_obj_to_clr_refobj_not_null_handle(arg, &value.value)
                              : fn_conv_py_obj_to_clr_gen_not_null_handle(arg, &value);
    // A value that can't be converted is simply not assignable, so the answer is False instead of
    // an error.
    if (converted != 1)
        Py_RETURN_FALSE;
    const int32_t assignable = api.is_assignable_handle != nullptr
                                   ? api.is_assignable_handle(value.value)
                                   : api.is_assignable(&value);
    // Must precede the use of assignable, which means nothing when the managed call left an error
    // pending.
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(assignable != 0);
}

PyObject* wrpPye_tybm_reinterpret_obj(const PyShPhKind& kind, PyObject* arg) {
    // The kind record decides: a kind with its own function handles the request, and one without
    // it refuses with a TypeError naming both types.
    if (kind.reinterpret != nullptr)
        return kind.reinterpret(kind, arg);
    PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'",
                 Py_TYPE(arg)->tp_name, kind.type->tp_name);
    return nullptr;
}

namespace {

// Takes the kind's value_name, then the Python type's name. With value_name "X" and an int
// argument it reads: can't build X value from 'int'.
const char k_refusal[] = "can't build %s value from '%s'";

}  // namespace

// An "O&" converter: 1 means out is filled, 0 means an error is set. The tests run from cheapest
// to dearest, and the managed side is asked only when the Python-side tests don't settle it.
int wrpPye_tybm_convert(const PyShPhKind& kind, PyObject* obj, VariantArg* out) {
    if (obj == Py_None) {
        out->kind = 0;
        out->value = nullptr;
        return 1;
    }
    // Only the exact type matches here; other wrappers must pass the mark test or the managed
    // query below.
    if (Py_TYPE(obj) == kind.type) {
        out->kind = 0;
        out->value = wrpPye_tybm_handle(obj);
        return 1;
    }
    int32_t is_struct = 0;
    if (kind.type != nullptr && fn_is_this_module_clr_instance(obj, &is_struct) &&
        fn_contains_additional_ifc_markattr(obj, kind.type)) {
        // The wrapper may hold a struct, so the kind comes from the instance test instead of being
        // fixed at 0 as in the branches above.
        out->kind = is_struct;
        out->value = wrpPye_tybm_handle(obj);
        return 1;
    }
    // This fills out before assignability is known. A refused value can therefore leave out
    // written, and callers must go by the return value alone.
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(obj, out) == 1) {
        if (wrpPye_tybm_invalidate(kind.state()) < 0)
            return 0;
        const PyShPhTypeApi api = kind.type_api();
        const int32_t assignable = api.is_assignable_handle != nullptr
                                       ? api.is_assignable_handle(out->value)
                                       : api.is_assignable(out);
        if (PyErr_Occurred()) {
            PyShConv_QueryFailed(k_refusal, kind.value_name, Py_TYPE(obj)->tp_name);
            return 0;
        }
        if (assignable != 0)
            return 1;
    } else if (kind.fallback != nullptr && kind.fallback(obj, out) == 1) {
        return 1;
    }
    PyErr_Format(PyExc_TypeError, k_refusal, kind.value_name, Py_TYPE(obj)->tp_name);
    return 0;
}

// ---------------------------------------------------------------------------
// Types

PyTypeObject wrpPye_tybm_make_type(const PyShPhTypeSpec& spec) {
    // Value initialization zeroes each slot not set below, which CPython reads as absent and
    // PyType_Ready can inherit from the base. The result is returned by value, so it needs a
    // lasting home before PyType_Ready runs, as objects will point to that address.
    PyTypeObject type{};
    // A static type owns one reference to itself, as PyVarObject_HEAD_INIT would give it, so
    // balanced counting never brings it to zero.
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = spec.name;
    type.tp_basicsize = spec.basicsize;
    type.tp_itemsize = 0;
    type.tp_dealloc = reinterpret_cast<destructor>(wrapClrObject_tp_dealloc);
    type.tp_hash = reinterpret_cast<hashfunc>(wrapClrObject_hash);
    type.tp_as_sequence = spec.as_sequence;
    type.tp_as_mapping = spec.as_mapping;
    // Py_TPFLAGS_DEFAULT does not include Py_TPFLAGS_BASETYPE, so Python code can't subclass these
    // types.
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_doc = nullptr;
    type.tp_richcompare = spec.tp_richcompare;
    type.tp_iter = spec.tp_iter;
    type.tp_iternext = spec.tp_iternext;
    type.tp_methods = spec.methods;
    type.tp_getset = spec.getset;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = spec.tp_new;
    type.tp_base = spec.base;
    return type;
}

// ---------------------------------------------------------------------------
// Helpers of the slot functions

PyObject* wrpPye_tybm_no_item(const char* entry_point) {
    // Raising over a pending error would hide the real cause. With none pending, an entry_point of
    // "MoveNext" gives "MoveNext returned no item", so NULL is never returned without an error
    // set.
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_RuntimeError, "%s returned no item", entry_point);
    return nullptr;
}
