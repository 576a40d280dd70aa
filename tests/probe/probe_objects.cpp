// Probe of the wrapped-object runtime: wrapper types built from the shared
// slots, the markers, the types map, the variant conversion, the handle
// probes and the argument records, reachable from Python tests.
//
// Handles and type keys cross as Python ints.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/py_import.h"
#include "base/py_intern_id.h"
#include "base/py_module_config.h"
#include "base/py_sibling_modules.h"
#include "convert/py_args.h"
#include "dispatch/py_gen_byref.h"
#include "dispatch/py_gen_dispatch.h"
#include "dispatch/pygn_expl_stack_templates.h"
#include "exchange_host.h"
#include "objects/py_call_scope.h"
#include "objects/py_cast_result.h"
#include "objects/py_clr_object.h"
#include "objects/py_gen_type.h"
#include "objects/py_markattrs.h"
#include "objects/py_types_map.h"
#include "probe.h"
#include "start/py_module_protocol.h"

namespace {

// ---------------------------------------------------------------------------
// Wrapper types

PyObject* probe_tp_new(PyTypeObject* type, PyObject*, PyObject*) {
    // A new wrapper holds a null handle until one is stored into it.
    return type->tp_alloc(type, 0);
}

// Compares two wrappers by their handles. Types must match exactly, so a subclass or a foreign
// object gets NotImplemented and Python tries the other operand. The template parameter picks the
// struct or object comparison, which gives each slot a plain function pointer.
template <int IsStruct>
PyObject* probe_richcompare(PyObject* self, PyObject* other, int op) {
    if (Py_TYPE(other) != Py_TYPE(self))
        Py_RETURN_NOTIMPLEMENTED;
    // The casts hold because fill_type installs this slot only on types laid out as PyClrObject,
    // and the test above gave other the same type.
    void* a = reinterpret_cast<PyClrObject*>(self)->handle;
    void* b = reinterpret_cast<PyClrObject*>(other)->handle;
    return IsStruct ? wrapClrStruct_tp_richcompare(a, b, op)
                    : wrapClrObject_tp_richcompare(a, b, op);
}

PyMethodDef probe_object_methods[] = {
    {"get_type", reinterpret_cast<PyCFunction>(wrapClrObject_get_type), METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef probe_struct_methods[] = {
    {"get_type", reinterpret_cast<PyCFunction>(wrapClrStruct_get_type), METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// A wrapper of another deliverable: same layout, its own deallocation (so
// this runtime's dealloc test does not know it), recognised by its mark.
void probe_foreign_dealloc(PyObject* self) {
    // The handle is taken out and the field set to null before the release, so the object no
    // longer refers to the handle while it is being given up.
    void* handle = reinterpret_cast<PyClrObject*>(self)->handle;
    reinterpret_cast<PyClrObject*>(self)->handle = nullptr;
    PyShClrHandle_Release(handle, 0);
    // The types here are static, so an instance holds no reference to its type and none is dropped
    // after tp_free.
    Py_TYPE(self)->tp_free(self);
}

// Object and Struct take the runtime's shared slots. Foreign has the same layout but its own
// deallocation, and Narrow is only as large as a PyObject, so no handle may be read from or
// written to it.
enum class Form { Object, Struct, Foreign, Narrow };

// Fills the fields that a type needs before it is readied. Slots left null here are inherited from
// the base type when Python readies it, so changes to them must come between this call and
// PyShModule_AddType.
void fill_type(PyTypeObject& type, const char* name, Form form, const char* doc) {
    // The type objects start zeroed, without the usual head initializer, so the reference that
    // static storage stands for is set by hand.
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = name;
    type.tp_basicsize = form == Form::Narrow ? static_cast<Py_ssize_t>(sizeof(PyObject))
                                             : static_cast<Py_ssize_t>(sizeof(PyClrObject));
    type.tp_itemsize = 0;
    // Without Py_TPFLAGS_BASETYPE, Python code cannot subclass these types. ProbeForeignDerived
    // gets its base through tp_base in C instead.
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_doc = doc;
    type.tp_new = probe_tp_new;
    switch (form) {
    case Form::Object:
        type.tp_dealloc = reinterpret_cast<destructor>(wrapClrObject_tp_dealloc);
        type.tp_repr = reinterpret_cast<reprfunc>(wrapClrObject_str);
        type.tp_hash = reinterpret_cast<hashfunc>(wrapClrObject_hash);
        type.tp_richcompare = probe_richcompare<0>;
        type.tp_methods = probe_object_methods;
        break;
    case Form::Struct:
        type.tp_dealloc = reinterpret_cast<destructor>(wrapClrStruct_tp_dealloc);
        type.tp_repr = reinterpret_cast<reprfunc>(wrapClrStruct_str);
        type.tp_hash = reinterpret_cast<hashfunc>(wrapClrStruct_hash);
        type.tp_richcompare = probe_richcompare<1>;
        type.tp_methods = probe_struct_methods;
        break;
    case Form::Foreign:
        type.tp_dealloc = probe_foreign_dealloc;
        break;
    // No slots of its own: deallocation, repr and hash come from object, and none of those touch a
    // handle.
    case Form::Narrow:
        break;
    }
}

PyTypeObject ProbeObject_Type{};
PyTypeObject ProbeStruct_Type{};
PyTypeObject ProbeIface_Type{};
PyTypeObject ProbeImpl_Type{};
PyTypeObject ProbeNoCtor_Type{};
PyTypeObject ProbeForeign_Type{};
PyTypeObject ProbeForeignDerived_Type{};
PyTypeObject ProbeNarrow_Type{};

// One row for each wrapper type, read by ready_types. A host_mark of 0 sets no mark on the type
// itself, so whatever mark it shows comes from its base.
struct TypeEntry {
    PyTypeObject* type;
    const char* attribute;
    const char16_t* managed_name;  // registered in the types map, or null
    int host_mark;                 // 0 none, 1 object (None), 2 struct (Ellipsis)
};

// Managed names as the stand-in runtime's type table knows them.
const TypeEntry probe_types[] = {
    {&ProbeObject_Type, "ProbeObject", u"Korvex.Probe.Widget", 1},
    {&ProbeStruct_Type, "ProbeStruct", u"Korvex.Probe.Spot", 2},
    {&ProbeIface_Type, "ProbeIface", u"Korvex.Probe.IShape", 1},
    {&ProbeImpl_Type, "ProbeImpl", u"Korvex.Probe.Shape", 1},
    {&ProbeNoCtor_Type, "ProbeNoCtor", nullptr, 1},
    {&ProbeForeign_Type, "ProbeForeign", nullptr, 1},
    {&ProbeForeignDerived_Type, "ProbeForeignDerived", nullptr, 0},
    {&ProbeNarrow_Type, "ProbeNarrow", nullptr, 1},
};

// Fills all the types first, then adds each to the module, enters it in the types map and marks
// it, and last ties ProbeImpl to ProbeIface. Returns 0, or -1 at the first failure.
int ready_types(PyObject* module) {
    fill_type(ProbeObject_Type, KORVEX_NAME("ProbeObject"), Form::Object, "object wrapper");
    fill_type(ProbeStruct_Type, KORVEX_NAME("ProbeStruct"), Form::Struct, "struct wrapper");
    fill_type(ProbeIface_Type, KORVEX_NAME("ProbeIface"), Form::Object, "interface wrapper");
    // Set after fill_type. Calling the type from Python runs tp_init and so reaches the fault
    // function, while code that calls tp_new directly, as probe_iface_new does, never gets there.
    ProbeIface_Type.tp_init = wrapClrObject_tp_init_fault;
    fill_type(ProbeImpl_Type, KORVEX_NAME("ProbeImpl"), Form::Object,
              "class implementing ProbeIface implicitly");
    fill_type(ProbeNoCtor_Type, KORVEX_NAME("ProbeNoCtor"), Form::Object,
              "class without a public constructor");
    ProbeNoCtor_Type.tp_init = wrapClrObject_tp_init_fault;
    fill_type(ProbeForeign_Type, KORVEX_NAME("ProbeForeign"), Form::Foreign,
              "wrapper of another deliverable");
    fill_type(ProbeForeignDerived_Type, KORVEX_NAME("ProbeForeignDerived"), Form::Foreign,
              "inherits the host mark only");
    // The base must be in place before the type is readied, since that step fixes the method
    // resolution order and would otherwise choose object. ProbeForeign also stands before this
    // type in probe_types, so the base is added first.
    ProbeForeignDerived_Type.tp_base = &ProbeForeign_Type;
    fill_type(ProbeNarrow_Type, KORVEX_NAME("ProbeNarrow"), Form::Narrow,
              "marked, but too small to hold a handle");

    PyWrpTypesMap* map = PyWrpTypesMap::get_instance();
    for (const TypeEntry& entry : probe_types) {
        if (PyShModule_AddType(module, entry.type, entry.attribute) < 0)
            return -1;
        if (entry.managed_name != nullptr)
            map->add(entry.managed_name, entry.type);
        // The mark setters return 0 on failure, while PyShModule_AddType returns a negative value,
        // hence the opposite tests in this loop.
        if (entry.host_mark == 1 && !fn_set_obj_type_host_markattr(entry.type))
            return -1;
        if (entry.host_mark == 2 && !fn_set_stc_type_host_markattr(entry.type))
            return -1;
    }
    // The 1 is the number of interfaces that follow. The second marker is set only if the first
    // succeeded, and the non-zero results are turned into the 0 or -1 that this function returns.
    return fn_set_implicit_ifcs_markattr(&ProbeImpl_Type, 1, &ProbeIface_Type) &&
                   fn_set_additional_ifcs_markattr(&ProbeImpl_Type, 1, &ProbeIface_Type)
               ? 0
               : -1;
}

// ---------------------------------------------------------------------------
// Argument helpers

int conv_handle(PyObject* obj, void** handle) {
    // An "O&" converter: None gives a null handle, an int gives that address. It returns 1 on
    // success and 0 with an error pending, in which case *handle is left as it was.
    if (obj == Py_None) {
        *handle = nullptr;
        return 1;
    }
    void* value = PyLong_AsVoidPtr(obj);
    // Null is also what the int 0 converts to, so only a pending error makes it a failure. This is
    // also why callers must not have an error pending when they parse a handle.
    if (value == nullptr && PyErr_Occurred())
        return 0;
    *handle = value;
    return 1;
}

// The mask conversion wraps modulo 2^64 instead of raising, so a key can be given signed or
// unsigned: -1 and 2^64 - 1 both end up as -1.
int conv_key(PyObject* obj, int64_t* key) {
    const unsigned long long value = PyLong_AsUnsignedLongLongMask(obj);
    // All bits set is both the error value and the legitimate key -1, so the pending error
    // decides.
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred())
        return 0;
    *key = static_cast<int64_t>(value);
    return 1;
}

// The type is borrowed from the argument tuple and stays valid for as long as the caller holds
// that tuple. Anything that is not a type raises a TypeError naming its type.
int conv_type(PyObject* obj, PyTypeObject** type) {
    if (!PyType_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "a type is required, not '%.200s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    *type = reinterpret_cast<PyTypeObject*>(obj);
    return 1;
}

// The reverse of conv_handle: a null handle becomes None, not 0, so tests can tell a missing
// handle by identity.
PyObject* handle_to_py(void* handle) {
    if (handle == nullptr)
        Py_RETURN_NONE;
    return PyLong_FromVoidPtr(handle);
}

// ---------------------------------------------------------------------------
// Start-up

const int k_ref_version[4] = {22, 11, 0, 0};

// Imports two sibling modules and fills this runtime's capsule slots from them, the type
// conversions from the first and the cast result constructor from the second. Each failure returns
// -1 with the import's error pending.
int import_siblings() {
    PyObject* mirrolite =
        PyShImport_ImportRefModule(korvex_root_module, "korvex.mirrolite", k_ref_version);
    if (mirrolite == nullptr)
        return -1;
    // Each slot pairs a number in the capsule's table with the address of a symbol of this
    // runtime.
    const PyShCapsuleSlot type_slots[] = {
        PyShCapsule_Slot(1, &wrpPyl_convcaps_py_to_clr_C08ECFAB_Type),
        PyShCapsule_Slot(2, &wrpPyl_convcaps_clr_to_py_C08ECFAB_Type),
        PyShCapsule_Slot(3, &wrpPyl_trancaps_py_to_clr_C08ECFAB_Type),
    };
    int result = PyShCapsule_ImportSlots("korvex.mirrolite._C_APIT_Type", type_slots);
    // The module reference is dropped before the result is looked at, so success and failure both
    // release it.
    Py_DECREF(mirrolite);
    if (result < 0)
        return -1;
    PyObject* hollek =
        PyShImport_ImportRefModule(korvex_root_module, "korvex.hollek", k_ref_version);
    if (hollek == nullptr)
        return -1;
    const PyShCapsuleSlot cast_slots[] = {PyShCapsule_Slot(1, &PyShCastOpResult_New)};
    result = PyShCapsule_ImportSlots("korvex.hollek._C_APIF", cast_slots);
    Py_DECREF(hollek);
    return result;
}

// The sibling slots are imported before the host is initialized, and a failed import means that
// the host is not started at all.
PyObject* probe_start_host(PyObject*, PyObject*) {
    if (import_siblings() < 0)
        return nullptr;
    if (initialize_clr_host("3.1", "WrpInterop.Korvex.Probe", false, "korvex", "probe") < 0)
        return nullptr;
    Py_RETURN_NONE;
}

// ---------------------------------------------------------------------------
// Wrapped objects

PyObject* probe_wrap(PyObject*, PyObject* args) {
    PyTypeObject* type;
    void* handle;
    // The type comes first here, while conv_clsobj takes the handle first; both go through the
    // same two converters.
    if (!PyArg_ParseTuple(args, "O&O&:wrap", conv_type, &type, conv_handle, &handle))
        return nullptr;
    return fn_py_clr_type_generic_new(handle, type);
}

PyObject* probe_conv_clsobj(PyObject*, PyObject* args) {
    void* handle;
    PyTypeObject* type;
    if (!PyArg_ParseTuple(args, "O&O&:conv_clsobj", conv_handle, &handle, conv_type, &type))
        return nullptr;
    return fn_conv_clr_clsobj_to_py_clsobj(handle, type);
}

// Wraps with a Python error already pending, as a caller that forgot to
// check would: the handle must be given back and the error kept.
PyObject* probe_wrap_with_error(PyObject*, PyObject* args) {
    PyTypeObject* type;
    void* handle;
    if (!PyArg_ParseTuple(args, "O&O&:wrap_with_error", conv_type, &type, conv_handle, &handle))
        return nullptr;
    // The error is raised only after parsing. Had it been pending earlier, conv_handle would have
    // taken a null handle for a failed conversion.
    PyErr_SetString(PyExc_ValueError, "pending before the conversion");
    PyObject* result = fn_py_clr_type_generic_new(handle, type);
    // A wrapper made here means that the conversion ignored the pending error. It is dropped and
    // the ValueError replaced by an AssertionError, so the test sees which of the two happened.
    if (result != nullptr) {
        Py_DECREF(result);
        PyErr_SetString(PyExc_AssertionError, "a wrapper was made with an error pending");
    }
    // Null is returned on both paths, and the exception that reaches Python is the answer. If the
    // conversion had cleared the error, Python would report a SystemError for a null result
    // without an exception.
    return nullptr;
}

// Empties the list (dropping the wrappers it held) while a ValueError is
// propagating, as a frame torn down by an exception would.
PyObject* probe_release_during_error(PyObject*, PyObject* list) {
    if (!PyList_Check(list)) {
        PyErr_SetString(PyExc_TypeError, "a list is required");
        return nullptr;
    }
    PyErr_SetString(PyExc_ValueError, "propagating");
    // A null replacement deletes the whole slice, so wrappers whose last reference was in the list
    // are deallocated while the ValueError is pending. The test passes only if that same error
    // comes out.
    PyList_SetSlice(list, 0, PyList_GET_SIZE(list), nullptr);
    return nullptr;
}

// The representation slot entered with a ValueError pending.
PyObject* probe_repr_with_error(PyObject*, PyObject* obj) {
    // The exact type is required because the object is cast to PyClrObject and the slot function
    // is called directly, past Python's own type checks.
    if (Py_TYPE(obj) != &ProbeObject_Type) {
        PyErr_SetString(PyExc_TypeError, "a ProbeObject is required");
        return nullptr;
    }
    PyErr_SetString(PyExc_ValueError, "pending");
    PyObject* text = wrapClrObject_str(reinterpret_cast<PyClrObject*>(obj));
    // The text may be null and is not part of the answer. What counts is the error still pending
    // when null is returned.
    Py_XDECREF(text);
    return nullptr;
}

PyObject* probe_handle_of(PyObject*, PyObject* obj) {
    void* handle = nullptr;
    // The return value is not used. The answer rests on the handle alone, which starts null, so
    // None means that no handle was stored.
    fn_py_unknown_to_clr_unknown(obj, &handle);
    return handle_to_py(handle);
}

PyObject* probe_conv_ifcimpl(PyObject*, PyObject* args) {
    // The record starts zeroed and the parser writes the handle and key straight into its fields.
    PyObjectOutArg out = {};
    PyTypeObject* type;
    if (!PyArg_ParseTuple(args, "O&O&O&:conv_ifcimpl", conv_handle, &out.handle, conv_key,
                          &out.key, conv_type, &type))
        return nullptr;
    return fn_conv_clr_ifcimpl_to_py_ifcimpl(out, type);
}

// ---------------------------------------------------------------------------
// Call scopes

// in_scope(fn): fn() inside a call scope of its own.
PyObject* probe_in_scope(PyObject*, PyObject* fn) {
    // The scope closes when this local is destroyed, which is after the call's result has been
    // computed. The result is a reference of its own, so it outlives anything the scope lets go.
    PyShCallScope scope;
    return PyObject_CallObject(fn, nullptr);
}

// scope_hold(obj): obj held until the innermost scope of the thread closes.
PyObject* probe_scope_hold(PyObject*, PyObject* obj) {
    // The argument is borrowed from the caller, so a reference is added here for the scope to own.
    Py_INCREF(obj);
    PyShCallScope_Hold(obj);
    Py_RETURN_NONE;
}

// scope_retire(handle, since=0): an object handle given up as a wrapper
// gives it up, the wrapper having had it since `since` scopes had opened
// (scope_since()); 0 as a second __init__ gives one up.
PyObject* probe_scope_retire(PyObject*, PyObject* args) {
    PyObject* arg = nullptr;
    unsigned long long since = 0;
    if (!PyArg_ParseTuple(args, "O|K:scope_retire", &arg, &since))
        return nullptr;
    void* handle = nullptr;
    // The converter is called by hand on the parsed object, so None and ints are accepted just as
    // in the functions that use "O&".
    if (!conv_handle(arg, &handle))
        return nullptr;
    PyShCallScope_Retire(handle, 0, since);
    Py_RETURN_NONE;
}

// scope_since(): the count of scopes opened so far, as a wrapper keeps it.
PyObject* probe_scope_since(PyObject*, PyObject*) {
    return PyLong_FromUnsignedLongLong(PyShCallScope_Since());
}

// The inline converter takes its constructor as a template argument, which must be a constant.
// This function is one, and it reads tp_new when called, after fill_type has set it.
PyObject* probe_iface_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
    return ProbeIface_Type.tp_new(type, args, kwds);
}

// conv_ifcimpl_inline(handle, key, pending): ProbeIface's inline result
// converter (the one generated for a declared interface), entered with a
// ValueError pending when asked: (the wrapper or None, the type of the
// error left or None).
PyObject* probe_conv_ifcimpl_inline(PyObject*, PyObject* args) {
    PyObjectOutArg out = {};
    int pending;
    if (!PyArg_ParseTuple(args, "O&O&p:conv_ifcimpl_inline", conv_handle, &out.handle, conv_key,
                          &out.key, &pending))
        return nullptr;
    // Raised after the parse, as in probe_wrap_with_error, so that the argument converters do not
    // mistake it for their own failure.
    if (pending)
        PyErr_SetString(PyExc_ValueError, "pending");
    PyObject* obj = PyShInterface_OutToPy<&probe_iface_new>(out, &ProbeIface_Type);
    PyObject *type, *value, *traceback;
    // The fetch also clears the error, so the tuple can be built and returned as a normal result.
    // With no error pending, type is null and None is reported.
    PyErr_Fetch(&type, &value, &traceback);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyObject* result = Py_BuildValue("(OO)", obj != nullptr ? obj : Py_None,
                                     type != nullptr ? type : Py_None);
    // "O" added references for the tuple, so the ones held here are released whether or not the
    // tuple could be built.
    Py_XDECREF(obj);
    Py_XDECREF(type);
    return result;
}

// (kind, value, key, type): value is a handle, or any Python object for
// kind 2 (the record borrows it).
using CollectionConverter = PyObject* (*)(const PyCollectionArg&, PyTypeObject*);

// The shared parse of the collection probes. The format is passed in because it carries the
// function name for error messages; its units must stay int, object, key and type, in that order.
PyObject* conv_collection(PyObject* args, const char* format, CollectionConverter converter) {
    PyCollectionArg out = {};
    PyObject* value;
    PyTypeObject* type;
    if (!PyArg_ParseTuple(args, format, &out.kind, &value, conv_key, &out.key, conv_type, &type))
        return nullptr;
    // Kind 2 stores the object pointer itself, with None as null, and the argument tuple keeps it
    // alive during the conversion. For other kinds the value goes through conv_handle: kind 1 with
    // 4096 stores the address 0x1000, and a list is refused.
    if (out.kind == 2)
        out.value = value == Py_None ? nullptr : value;
    else if (!conv_handle(value, &out.value))
        return nullptr;
    return converter(out, type);
}

PyObject* probe_conv_ifcimpl_wps(PyObject*, PyObject* args) {
    return conv_collection(args, "iOO&O&:conv_ifcimpl_wps", fn_conv_clr_ifcimpl_to_py_ifcimpl_wps);
}
PyObject* probe_conv_btpobj(PyObject*, PyObject* args) {
    return conv_collection(args, "iOO&O&:conv_btpobj", fn_conv_clr_btpobj_to_py_btpobj);
}
PyObject* probe_conv_absobj(PyObject*, PyObject* args) {
    return conv_collection(args, "iOO&O&:conv_absobj", fn_conv_clr_absobj_to_py_absobj);
}

PyObject* probe_conv_vlarr(PyObject*, PyObject* args) {
    VariantArg value = {};
    PyTypeObject *type0, *type1;
    if (!PyArg_ParseTuple(args, "iO&O&O&:conv_vlarr", &value.kind, conv_handle, &value.value,
                          conv_type, &type0, conv_type, &type1))
        return nullptr;
    // The record and both types go on together, so the converter can choose between the two
    // wrapper types.
    return fn_conv_clr_vlarr_to_py_vlarr(value, type0, type1);
}

PyObject* probe_write_tpo(PyObject*, PyObject* args) {
    void* handle;
    int64_t key;
    if (!PyArg_ParseTuple(args, "O&O&:write_tpo", conv_handle, &handle, conv_key, &key))
        return nullptr;
    return fn_write_py_tpo(handle, key);
}

PyObject* probe_try_write_tpo(PyObject*, PyObject* args) {
    void* handle;
    int64_t key;
    if (!PyArg_ParseTuple(args, "O&O&:try_write_tpo", conv_handle, &handle, conv_key, &key))
        return nullptr;
    PyObject* obj = nullptr;
    const int status = fn_try_write_py_tpo(handle, key, &obj);
    // Only a negative status is an error. Zero and positive ones are reported to the test along
    // with the object.
    if (status < 0)
        return nullptr;
    // "N" takes over a reference. The object already comes with one, while None is borrowed and
    // needs its own added first.
    return Py_BuildValue("(iN)", status, obj != nullptr ? obj : (Py_INCREF(Py_None), Py_None));
}

PyObject* probe_is_this_module(PyObject*, PyObject* obj) {
    // Starts at -1 so that the answer shows whether the function wrote the flag at all.
    int32_t is_struct = -1;
    const int result = fn_is_this_module_clr_instance(obj, &is_struct);
    return Py_BuildValue("(ii)", result, is_struct);
}

// The dispatcher's pre-test of a class, struct or interface parameter.
PyObject* probe_arg_accepts(PyObject*, PyObject* args) {
    const char* kind = nullptr;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &kind, &value))
        return nullptr;
    const std::string name(kind);
    // Only "class" and "struct" are matched by name; whatever else is given selects the interface
    // test.
    const PyShAccepts test = name == "class"    ? PyShAccepts_ClassArg
                             : name == "struct" ? PyShAccepts_StructArg
                                                : PyShAccepts_InterfaceArg;
    return PyBool_FromLong(test(value));
}

PyObject* probe_is_this_module_object(PyObject*, PyObject* obj) {
    return PyBool_FromLong(fn_is_this_module_clr_object(obj));
}

// ---------------------------------------------------------------------------
// Markers

PyObject* probe_has_host_mark(PyObject*, PyObject* obj) {
    // As in probe_is_this_module, -1 in the answer means that the flag was left unwritten.
    int32_t is_struct = -1;
    const int result = fn_is_instance_has_host_markattr(obj, &is_struct);
    return Py_BuildValue("(ii)", result, is_struct);
}

PyObject* probe_is_refobj_mark(PyObject*, PyObject* obj) {
    return PyBool_FromLong(fn_is_refobj_has_host_markattr(obj));
}

PyObject* probe_contains_additional(PyObject*, PyObject* args) {
    PyObject* obj;
    PyTypeObject* ifc;
    if (!PyArg_ParseTuple(args, "OO&:contains_additional", &obj, conv_type, &ifc))
        return nullptr;
    return PyBool_FromLong(fn_contains_additional_ifc_markattr(obj, ifc));
}

PyObject* probe_contains_implicit(PyObject*, PyObject* args) {
    PyTypeObject *type, *ifc;
    if (!PyArg_ParseTuple(args, "O&O&:contains_implicit", conv_type, &type, conv_type, &ifc))
        return nullptr;
    return PyBool_FromLong(fn_contains_implicit_ifc_markattr(type, ifc));
}

PyObject* probe_has_external_ancestor(PyObject*, PyObject* args) {
    PyObject *obj, *ancestor;
    if (!PyArg_ParseTuple(args, "OO:has_external_ancestor", &obj, &ancestor))
        return nullptr;
    return PyBool_FromLong(fn_has_external_ancestor_markattr(obj, ancestor));
}

// set_marker(type, marker, *values): marker is "host_object", "host_struct",
// "castable", "additional", "implicit" or "external".
PyObject* probe_set_marker(PyObject*, PyObject* args) {
    // The arguments are read from the tuple by hand because their number varies with the marker.
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    PyTypeObject* type;
    const char* marker;
    // The count is tested first, so the first item is read only when it exists. If conv_type
    // failed, its own error is kept; if the count was too small, no error is pending yet and one
    // is raised here.
    if (count < 2 || !conv_type(PyTuple_GET_ITEM(args, 0), &type))
        return PyErr_Occurred() ? nullptr
                                : (PyErr_SetString(PyExc_TypeError, "type and marker needed"),
                                   nullptr);
    marker = PyUnicode_AsUTF8(PyTuple_GET_ITEM(args, 1));
    if (marker == nullptr)
        return nullptr;
    // A marker that takes one value gets None when none was given.
    PyObject* value = count > 2 ? PyTuple_GET_ITEM(args, 2) : Py_None;
    const std::string name = marker;
    int ok;
    if (name == "host_object") {
        ok = fn_set_obj_type_host_markattr(type);
    } else if (name == "host_struct") {
        ok = fn_set_stc_type_host_markattr(type);
    } else if (name == "castable") {
        ok = fn_set_castable_type_markattr(type, value);
    } else if (name == "external") {
        ok = fn_set_external_ancestor_markattr(type, value);
    } else if (name == "additional" || name == "implicit") {
        auto setter = name == "additional" ? fn_set_additional_ifcs_markattr
                                           : fn_set_implicit_ifcs_markattr;
        // The setter is called with two interface arguments whatever the count, so unused places
        // hold null. One interface T gives a count of 1 and the pair T, null.
        PyTypeObject* ifcs[2] = {nullptr, nullptr};
        // Must come before the loop, which would otherwise write past the two-element array.
        if (count - 2 > 2) {
            PyErr_SetString(PyExc_TypeError, "at most two interfaces");
            return nullptr;
        }
        for (Py_ssize_t i = 2; i < count; ++i)
            ifcs[i - 2] = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(args, i));
        ok = setter(type, static_cast<int>(count - 2), ifcs[0], ifcs[1]);
    } else {
        PyErr_Format(PyExc_ValueError, "unknown marker %s", marker);
        return nullptr;
    }
    // Whichever setter ran, 0 means that it failed and its error is passed on.
    if (!ok)
        return nullptr;
    Py_RETURN_NONE;
}

// ---------------------------------------------------------------------------
// Types map

int conv_u16(PyObject* obj, std::u16string* out) {
    // Naming the byte order keeps the codec from putting a byte order mark in front, and
    // "surrogatepass" lets lone surrogates through. An object that is not a str raises a TypeError
    // here, which probe_map_find relies on.
    PyObject* bytes = PyUnicode_AsEncodedString(obj, "utf-16-le", "surrogatepass");
    if (bytes == nullptr)
        return 0;
    // Two bytes make one unit: "Ab" gives 4 bytes and 2 units, while a character above U+FFFF
    // gives 4 bytes and 2 units by itself. The string copies them, so the bytes object can be
    // released.
    out->assign(reinterpret_cast<const char16_t*>(PyBytes_AS_STRING(bytes)),
                static_cast<size_t>(PyBytes_GET_SIZE(bytes) / 2));
    Py_DECREF(bytes);
    return 1;
}

// Returns a new reference, to the type or to None, so callers can return the result directly.
PyObject* type_or_none(PyTypeObject* type) {
    PyObject* obj = type != nullptr ? reinterpret_cast<PyObject*>(type) : Py_None;
    Py_INCREF(obj);
    return obj;
}

PyObject* probe_map_add(PyObject*, PyObject* args) {
    PyObject* name;
    PyTypeObject* type;
    std::u16string u16;
    // The name is set only by a successful parse, so the conversion has to stand on the right of
    // the ||.
    if (!PyArg_ParseTuple(args, "UO&:map_add", &name, conv_type, &type) || !conv_u16(name, &u16))
        return nullptr;
    PyWrpTypesMap::get_instance()->add(u16, type);
    Py_RETURN_NONE;
}

PyObject* probe_map_find(PyObject*, PyObject* name) {
    std::u16string u16;
    if (!conv_u16(name, &u16))
        return nullptr;
    PyTypeObject* type = nullptr;
    // The result is not tested: type stays null unless the map stores one, and null is answered as
    // None.
    PyWrpTypesMap::get_instance()->find(u16, type);
    return type_or_none(type);
}

PyObject* probe_map_find_key(PyObject*, PyObject* args) {
    int64_t key;
    int weak = 0;
    if (!PyArg_ParseTuple(args, "O&|p:map_find_key", conv_key, &key, &weak))
        return nullptr;
    PyTypeObject* type = nullptr;
    PyWrpTypesMap* map = PyWrpTypesMap::get_instance();
    const bool found = weak ? map->find_weak(key, type) : map->find(key, type);
    // Three answers are kept apart: False when the key is not in the map, None when it was found
    // without a type, and otherwise the type.
    if (!found)
        return PyBool_FromLong(0);
    return type_or_none(type);
}

PyObject* probe_map_reserve(PyObject*, PyObject* arg) {
    const long count = PyLong_AsLong(arg);
    if (count == -1 && PyErr_Occurred())
        return nullptr;
    PyWrpTypesMap::get_instance()->reserve(static_cast<int32_t>(count));
    Py_RETURN_NONE;
}

// Both lookup probes share this body, and weak selects the lookup by value instead of the one by
// object.
PyObject* map_lookup(PyObject* args, bool weak) {
    void* handle;
    int64_t key;
    if (!PyArg_ParseTuple(args, "O&O&", conv_handle, &handle, conv_key, &key))
        return nullptr;
    PyWrpTypesMap* map = PyWrpTypesMap::get_instance();
    PyTypeObject* type = weak ? map->get_py_type_object_by_val(handle, key)
                              : map->get_py_type_object_by_obj(handle, key);
    // A null type alone is not a failure and becomes None. Only a pending error turns the lookup
    // into an exception.
    if (PyErr_Occurred())
        return nullptr;
    return type_or_none(type);
}

PyObject* probe_type_by_obj(PyObject*, PyObject* args) { return map_lookup(args, false); }
PyObject* probe_type_by_val(PyObject*, PyObject* args) { return map_lookup(args, true); }

// ---------------------------------------------------------------------------
// Argument records

// (kind, value): the object itself for the kinds that carry it, the handle
// (an int) for wrappers.
PyObject* probe_variant(PyObject*, PyObject* obj) {
    VariantArg arg = {};
    if (!fn_conv_py_variant_to_clr_variant(obj, &arg))
        return nullptr;
    // Kinds 1 and 2 carry a handle, shown as an int or None. For the others value is read as a
    // Python object and must not be null, since "O" cannot build from a null pointer.
    if (arg.kind == 1 || arg.kind == 2)
        return Py_BuildValue("(iN)", arg.kind, handle_to_py(arg.value));
    return Py_BuildValue("(iO)", arg.kind, static_cast<PyObject*>(arg.value));
}

// Probes: None when the probe declined, with no error left pending.
PyObject* declined() {
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* probe_refobj_handle(PyObject*, PyObject* obj) {
    void* handle = nullptr;
    // Zero covers both a refusal and an error; declined() separates them, giving None for the
    // first and raising the second.
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle))
        return declined();
    // Null is not turned into None here, as None already means declined. A null handle would show
    // as 0.
    return PyLong_FromVoidPtr(handle);
}

PyObject* probe_gen_not_null_handle(PyObject*, PyObject* obj) {
    VariantArg arg = {};
    if (!fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &arg))
        return declined();
    return Py_BuildValue("(iN)", arg.kind, PyLong_FromVoidPtr(arg.value));
}

PyObject* probe_gen_handle(PyObject*, PyObject* obj) {
    VariantArg arg = {};
    arg.kind = -7;  // what the caller left in the record
    // The record's own address is a value no test can have passed, so a converter that reports
    // success without writing the record is noticed.
    arg.value = &arg;
    if (!fn_conv_py_obj_to_clr_gen_handle(obj, &arg))
        return declined();
    return Py_BuildValue("(iN)", arg.kind, handle_to_py(arg.value));
}

PyObject* probe_return_none(PyObject*, PyObject*) { return fn_py_return_none(); }

// Gives the Int64 conversion the void* target that the by-reference and nullable records expect.
// Whatever is passed as target must therefore point to an int64_t.
int conv_element(PyObject* obj, void* target) {
    return fn_conv_py_obj_to_ssize_t(obj, static_cast<int64_t*>(target));
}

// byref(arg, out_value): parses arg as a by-reference Int64 parameter, then
// pushes out_value back as the managed call's out value; returns the value
// the managed side would have read (None when it got the default).
PyObject* probe_byref(PyObject*, PyObject* args) {
    PyObject *arg, *out_value;
    if (!PyArg_ParseTuple(args, "OO:byref", &arg, &out_value))
        return nullptr;
    // The marker for a value that was never written. It is tested at the end, so an argument that
    // really is INT64_MIN also comes back as None.
    int64_t target = INT64_MIN;
    PyParamByRef ref = {nullptr, conv_element, &target};
    if (!fn_conv_py_parbyref_to_clr_parbyref(arg, &ref))
        return nullptr;
    PyTrPyObjStack<1> values;
    // The guard releases what its slots hold, so the borrowed argument needs a reference of its
    // own before it is stored.
    Py_INCREF(out_value);
    values[0] = out_value;
    if (fn_push_parbyref_outvalue(ref.list, values[0]) < 0)
        return nullptr;
    // Steps past the slot once the push has taken the object over, so the guard does not release
    // it again. If the push fails, this is not reached and the guard gives the reference back.
    ++values;
    if (target == INT64_MIN)
        Py_RETURN_NONE;
    return PyLong_FromLongLong(target);
}

// A generated call with one by-reference parameter whose entry point writes
// 7 as the out value and returns an object: None, or no object at all when
// `fail` is true (the result's conversion then fails).
int byref_call_convert(PyObject* obj, void* slot) {
    // Has the shape of an "O&" converter and adds the element conversion, which that shape has no
    // place for.
    return PyShByRef_Convert(obj, slot, conv_element);
}

// Carries the fail flag to the thunk, whose parameters are fixed by the call machinery. It is set
// before each call.
bool g_byref_call_fails = false;

void byref_call_thunk(void*, void*, PyShArgSlot* args, PyShArgSlot* result) {
    const int32_t out = 7;
    // Writes exactly four bytes, which must agree with the Int32 kind declared in byref_call_outs.
    std::memcpy(reinterpret_cast<PyShByRefSlot*>(args[0].raw)->out, &out, sizeof out);
    // The result slot gets a reference of its own, hence the increment on None. Null stands for a
    // call that returned no object.
    result->object = g_byref_call_fails ? nullptr : (Py_INCREF(Py_None), Py_None);
}

void* const* byref_call_slots() {
    // Static, because the caller keeps using the returned pointer after this function ends. The
    // thunk ignores the entry, so it only has to be present.
    static void* const entries[1] = {reinterpret_cast<void*>(&byref_call_thunk)};
    return entries;
}

const char* const byref_call_keywords[] = {"value", nullptr};
const PyShParam byref_call_params[] = {{byref_call_convert, PyShArgPrep::ByRef}};
// Ties the out value to parameter 0 and says that it is read back as an Int32, which turns the
// thunk's 7 into a Python int.
const PyShByRefOut byref_call_outs[] = {{0, {PyShResKind::Int32, nullptr}}};
const PyShByRefSpec byref_call_spec = {{PyShResKind::Object, nullptr}, 1, byref_call_outs, false};
// The format, the keyword list, the parameter table and the count 1 all describe the same single
// parameter and must be changed together.
const PyShOverload byref_call_overload = {
    "O&", byref_call_keywords, byref_call_params, 1, 0, byref_call_thunk,
    {PyShResKind::ByRef, &byref_call_spec}};
const PyShMethod byref_call_method = {&byref_call_overload, 1,       false, nullptr,
                                      byref_call_slots,     nullptr, nullptr};

PyObject* probe_byref_call(PyObject*, PyObject* args) {
    PyObject* list;
    int fail;
    if (!PyArg_ParseTuple(args, "Op:byref_call", &list, &fail))
        return nullptr;
    // Set on each call, so a failing run does not carry over into the next.
    g_byref_call_fails = fail != 0;
    // The call takes an argument tuple as Python would pass it, so the list is packed into a tuple
    // of one.
    PyObject* call_args = PyTuple_Pack(1, list);
    if (call_args == nullptr)
        return nullptr;
    PyObject* result = PyShCall_MethodOn(byref_call_method, nullptr, call_args, nullptr);
    Py_DECREF(call_args);
    return result;
}

// A method with an interface result whose managed side writes the record
// (the handle given) and, when asked, leaves a ValueError pending as well.
void* g_interface_call_handle = nullptr;
// Like the handle above it, set by probe_interface_call and read by the thunk during the call.
bool g_interface_call_fails = false;

// The record conversion passes only the record, so the wrapper type is fixed here.
PyObject* interface_call_to_py(const PyObjectOutArg& out) {
    return fn_conv_clr_ifcimpl_to_py_ifcimpl(out, &ProbeIface_Type);
}

void interface_call_thunk(void*, void*, PyShArgSlot*, PyShArgSlot* result) {
    // The raw result storage is viewed as the out record. Only the handle is written and the key
    // stays as the caller prepared it.
    auto* out = reinterpret_cast<PyObjectOutArg*>(result->raw);
    out->handle = g_interface_call_handle;
    // The error is raised after the handle is stored, so the caller finds a result and an
    // exception together and has to deal with both.
    if (g_interface_call_fails)
        PyErr_SetString(PyExc_ValueError, "raised with the result");
}

void* const* interface_call_slots() {
    static void* const entries[1] = {nullptr};
    return entries;
}

const char* const interface_call_keywords[] = {nullptr};
// A method without parameters: an empty format, no parameter table and a keyword list that holds
// only its end mark. The result names a release function beside the converter.
const PyShOverload interface_call_overload = {
    "", interface_call_keywords, nullptr, 0, 0, interface_call_thunk,
    {PyShResKind::Record, PYSH_RECORD_TOPY(PyObjectOutArg, interface_call_to_py),
     &PyShObjectOut_Release}};
const PyShMethod interface_call_method = {&interface_call_overload, 1,       false, nullptr,
                                          interface_call_slots,     nullptr, nullptr};

PyObject* probe_interface_call(PyObject*, PyObject* args) {
    int fail;
    // The handle is parsed straight into the global that the thunk reads, where it remains until
    // the next call.
    if (!PyArg_ParseTuple(args, "O&p:interface_call", conv_handle, &g_interface_call_handle, &fail))
        return nullptr;
    g_interface_call_fails = fail != 0;
    PyObject* call_args = PyTuple_New(0);
    if (call_args == nullptr)
        return nullptr;
    PyObject* result = PyShCall_MethodOn(interface_call_method, nullptr, call_args, nullptr);
    Py_DECREF(call_args);
    return result;
}

PyObject* probe_nullable(PyObject*, PyObject* obj) {
    int64_t target = 0;
    PyNullableArg arg = {0, conv_element, &target};
    if (!fn_conv_py_nullable_to_clr_nullable(obj, &arg))
        return nullptr;
    // "L" reads a long long from the variable arguments, and int64_t may be a different type,
    // hence the cast. Target starts at 0, which is what shows when the converter stores no value.
    return Py_BuildValue("(iL)", arg.has_value, static_cast<long long>(target));
}

PyObject* probe_check_args_count(PyObject*, PyObject* args) {
    long long given, min, max;
    PyObject* name;
    if (!PyArg_ParseTuple(args, "LOLL:check_args_count", &given, &name, &min, &max))
        return nullptr;
    const char* text = nullptr;
    // None leaves the text null. Otherwise the text belongs to the str object, which the argument
    // tuple keeps alive during the check.
    if (name != Py_None && (text = PyUnicode_AsUTF8(name)) == nullptr)
        return nullptr;
    // Non-zero means that the count was refused and an error raised, so False is the only value
    // this probe returns.
    if (fn_check_args_count_out_of_range(given, text, min, max))
        return nullptr;
    Py_RETURN_FALSE;
}

PyObject* probe_to_ssize_t(PyObject*, PyObject* obj) {
    int64_t value = 0;
    if (!fn_conv_py_obj_to_ssize_t(obj, &value))
        return nullptr;
    return PyLong_FromLongLong(value);
}

PyObject* probe_optional_ssize_t(PyObject*, PyObject* args) {
    PyObject* tuple;
    long long initial;
    if (!PyArg_ParseTuple(args, "O!L:optional_ssize_t", &PyTuple_Type, &tuple, &initial))
        return nullptr;
    // Starts as the caller's value, so a converter that stores nothing gives that value back.
    int64_t value = initial;
    if (!fn_conv_py_optional_to_ssize_t(tuple, &value))
        return nullptr;
    return PyLong_FromLongLong(value);
}

PyObject* probe_has_length(PyObject*, PyObject* obj) {
    return PyBool_FromLong(PyShlObject_HasLength(obj));
}

PyObject* probe_has_iter(PyObject*, PyObject* obj) {
    return PyBool_FromLong(PyShlObject_HasIter(obj));
}

// guards(objects, handles, handed_over): fills a PyTrPyObjStack<4> with new
// references to the objects and a PyTrPinHandleStack<3> with the handles,
// hands the first handed_over slots of each over (stolen objects go into a
// list returned; handed-over handles are returned unchanged) and lets the
// guards release the rest.
PyObject* probe_guards(PyObject*, PyObject* args) {
    PyObject *objects, *handles;
    int handed_over;
    if (!PyArg_ParseTuple(args, "O!O!i:guards", &PyList_Type, &objects, &PyList_Type, &handles,
                          &handed_over))
        return nullptr;
    // Checked before filling, because the guards have a fixed room of 4 and 3 slots.
    if (PyList_GET_SIZE(objects) > 4 || PyList_GET_SIZE(handles) > 3) {
        PyErr_SetString(PyExc_ValueError, "at most 4 objects and 3 handles");
        return nullptr;
    }
    PyTrPyObjStack<4> stack;
    PyTrPinHandleStack<3> pins;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(objects); ++i) {
        stack[i] = PyList_GET_ITEM(objects, i);
        // From here on the guard owns this reference, so each return below releases it unless the
        // slot is handed over first.
        Py_INCREF(stack[i]);
    }
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(handles); ++i) {
        // A bad handle ends the call, and both guards give back what was filled so far.
        if (!conv_handle(PyList_GET_ITEM(handles, i), &pins.get_buffer()[i]))
            return nullptr;
    }
    PyObject* kept = PyList_New(0);
    if (kept == nullptr)
        return nullptr;
    // With three objects and handed_over 2, objects 0 and 1 go into the list and the guard
    // releases object 2. The slots are indexed by i after each ++stack, so this relies on the
    // index counting from the first slot.
    for (int i = 0; i < handed_over; ++i) {
        if (i < 4 && stack[i] != nullptr) {
            const int failed = PyList_Append(kept, stack[i]);
            // The failed slot has not been stepped over yet, so the guard still releases it; only
            // the list needs dropping.
            if (failed < 0) {
                Py_DECREF(kept);
                return nullptr;
            }
            Py_DECREF(stack[i]);  // the list holds it now
        }
        // Tells the guard that this slot is no longer its own. Without it, the reference dropped
        // above would be released a second time.
        ++stack;
        if (i < 3)
            ++pins;
    }
    return kept;
}

// ---------------------------------------------------------------------------
// The cast helpers' argument conversions over a stand-in reflection converter

// The Python callable that the stand-in converter runs: it answers a handle
// (an int: converted), None (refused, no error) or raises.
PyObject* g_reflection_converter = nullptr;

// Returns 1 with the handle stored, 0 without an error when the callable answers None, and 0 with
// an error when it raises.
int stand_in_reflection_converter(PyObject* value, void** handle) {
    PyObject* answer = PyObject_CallFunctionObjArgs(g_reflection_converter, value, nullptr);
    if (answer == nullptr)
        return 0;
    const int converted = answer != Py_None;
    if (converted)
        *handle = PyLong_AsVoidPtr(answer);
    Py_DECREF(answer);
    // An answer that is not an int makes PyLong_AsVoidPtr raise, so the pending error turns the
    // apparent success into 0.
    return converted && !PyErr_Occurred() ? 1 : 0;
}

// cast_argument(kind, value, converter): the handle (an int) that
// PyShCast_ReinterpretArgument ("object") or PyShCast_TypeArgument ("type")
// finds behind value while the reflection module's converter is the
// stand-in running `converter`; their error otherwise.
PyObject* probe_cast_argument(PyObject*, PyObject* args) {
    const char* kind = nullptr;
    PyObject* value = nullptr;
    PyObject* converter = nullptr;
    if (!PyArg_ParseTuple(args, "sOO:cast_argument", &kind, &value, &converter))
        return nullptr;
    const bool object = std::strcmp(kind, "object") == 0;
    // A reference to the runtime's own function pointer, so the assignment below changes what the
    // cast helpers call. Any kind other than "object" selects the type slot.
    auto& slot = object ? wrpPyl_trancaps_py_to_clr_359C4ED8_Object
                        : wrpPyl_trancaps_py_to_clr_C08ECFAB_Type;
    const auto saved = slot;
    slot = &stand_in_reflection_converter;
    // Borrowed: the argument tuple keeps the callable alive until this function returns.
    g_reflection_converter = converter;
    void* handle = nullptr;
    const int found = object ? PyShCast_ReinterpretArgument(value, &handle)
                             : PyShCast_TypeArgument(value, &handle);
    g_reflection_converter = nullptr;
    // Nothing between the swap and this line returns early, so the real converter is back in place
    // whether or not the cast succeeded.
    slot = saved;
    return found == 1 ? PyLong_FromVoidPtr(handle) : nullptr;
}

// ---------------------------------------------------------------------------

PyMethodDef probe_functions[] = {
    {"start_host", probe_start_host, METH_NOARGS, nullptr},
    {"wrap", probe_wrap, METH_VARARGS, nullptr},
    {"wrap_with_error", probe_wrap_with_error, METH_VARARGS, nullptr},
    {"interface_call", probe_interface_call, METH_VARARGS, nullptr},
    {"conv_clsobj", probe_conv_clsobj, METH_VARARGS, nullptr},
    {"handle_of", probe_handle_of, METH_O, nullptr},
    {"release_during_error", probe_release_during_error, METH_O, nullptr},
    {"repr_with_error", probe_repr_with_error, METH_O, nullptr},
    {"conv_ifcimpl", probe_conv_ifcimpl, METH_VARARGS, nullptr},
    {"conv_ifcimpl_inline", probe_conv_ifcimpl_inline, METH_VARARGS, nullptr},
    {"in_scope", probe_in_scope, METH_O, nullptr},
    {"scope_hold", probe_scope_hold, METH_O, nullptr},
    {"scope_retire", probe_scope_retire, METH_VARARGS, nullptr},
    {"scope_since", probe_scope_since, METH_NOARGS, nullptr},
    {"conv_ifcimpl_wps", probe_conv_ifcimpl_wps, METH_VARARGS, nullptr},
    {"conv_btpobj", probe_conv_btpobj, METH_VARARGS, nullptr},
    {"conv_absobj", probe_conv_absobj, METH_VARARGS, nullptr},
    {"conv_vlarr", probe_conv_vlarr, METH_VARARGS, nullptr},
    {"write_tpo", probe_write_tpo, METH_VARARGS, nullptr},
    {"try_write_tpo", probe_try_write_tpo, METH_VARARGS, nullptr},
    {"is_this_module", probe_is_this_module, METH_O, nullptr},
    {"is_this_module_object", probe_is_this_module_object, METH_O, nullptr},
    {"arg_accepts", probe_arg_accepts, METH_VARARGS, nullptr},
    {"has_host_mark", probe_has_host_mark, METH_O, nullptr},
    {"is_refobj_mark", probe_is_refobj_mark, METH_O, nullptr},
    {"contains_additional", probe_contains_additional, METH_VARARGS, nullptr},
    {"contains_implicit", probe_contains_implicit, METH_VARARGS, nullptr},
    {"has_external_ancestor", probe_has_external_ancestor, METH_VARARGS, nullptr},
    {"set_marker", probe_set_marker, METH_VARARGS, nullptr},
    {"map_add", probe_map_add, METH_VARARGS, nullptr},
    {"map_find", probe_map_find, METH_O, nullptr},
    {"map_find_key", probe_map_find_key, METH_VARARGS, nullptr},
    {"map_reserve", probe_map_reserve, METH_O, nullptr},
    {"type_by_obj", probe_type_by_obj, METH_VARARGS, nullptr},
    {"type_by_val", probe_type_by_val, METH_VARARGS, nullptr},
    {"variant", probe_variant, METH_O, nullptr},
    {"refobj_handle", probe_refobj_handle, METH_O, nullptr},
    {"gen_not_null_handle", probe_gen_not_null_handle, METH_O, nullptr},
    {"gen_handle", probe_gen_handle, METH_O, nullptr},
    {"return_none", probe_return_none, METH_NOARGS, nullptr},
    {"byref", probe_byref, METH_VARARGS, nullptr},
    {"byref_call", probe_byref_call, METH_VARARGS, nullptr},
    {"nullable", probe_nullable, METH_O, nullptr},
    {"check_args_count", probe_check_args_count, METH_VARARGS, nullptr},
    {"to_ssize_t", probe_to_ssize_t, METH_O, nullptr},
    {"optional_ssize_t", probe_optional_ssize_t, METH_VARARGS, nullptr},
    {"has_length", probe_has_length, METH_O, nullptr},
    {"has_iter", probe_has_iter, METH_O, nullptr},
    {"guards", probe_guards, METH_VARARGS, nullptr},
    {"cast_argument", probe_cast_argument, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The range tests are constant where the native type cannot leave the
// managed range.
using Idx = PyShLimitSubject;
// The second template argument is the type whose range is tested and the third is the type of the
// value. With equal types even the lowest value passes.
static_assert(fn_is_limit_in_range<Idx::Index, int32_t, int32_t>(INT32_MIN), "");
static_assert(fn_is_limit_in_range<Idx::Index, int64_t, int32_t>(-1), "");
// 2^31 = 2,147,483,648 is one above the largest int32_t; the next line tests one below the
// smallest.
static_assert(!fn_is_limit_in_range<Idx::Index, int32_t, int64_t>(int64_t{1} << 31), "");
static_assert(!fn_is_limit_in_range<Idx::Count, int32_t, int64_t>(-(int64_t{1} << 31) - 1), "");
static_assert(!fn_is_limit_in_range<Idx::Index, uint32_t, int64_t>(-1), "");
// 4,294,967,295 is the upper limit itself, which still counts as inside.
static_assert(fn_is_limit_in_range<Idx::Index, uint32_t, int64_t>(UINT32_MAX), "");
// 40,000 is above 32,767, the largest int16_t.
static_assert(!fn_is_limit_in_range<Idx::Index, int16_t, int64_t>(40000), "");
static_assert(fn_is_limit_in_range<Idx::Index, uint64_t, uint32_t>(UINT32_MAX), "");

}  // namespace

// Interns the identifiers before anything is added, then adds the functions and last the types. On
// failure the module may be left partly filled, and the module's init function drops it.
int probe_register_objects(PyObject* module) {
    if (fn_intern_identifiers() < 0)
        return -1;
    if (PyModule_AddFunctions(module, probe_functions) < 0)
        return -1;
    return ready_types(module);
}
