// Probe of the descriptor and method-object types and of the buffer view:
// a small static type `DescrProbe` carrying a static field and static,
// instance and mixed methods made with the runtime's constructors, and
// functions that lend memory through `_ShlBufferView`. `call_entry` calls a
// native callback entry and returns its result together with the Python
// error it left, which ctypes cannot show side by side.
#include "probe.h"

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/py_module_config.h"
#include "callbacks/py_buffer_view.h"
#include "objects/py_descr.h"

namespace {

// ---------------------------------------------------------------------------
// Members. Each method answers with what it was called with, so tests see
// self, the arguments and the keywords exactly as the method object passed
// them (None stands for a null self or keyword dictionary).

PyObject* none_if_null(PyObject* obj) {
    return obj != nullptr ? obj : Py_None;
}

PyObject* answer_varargs(const char* tag, PyObject* self, PyObject* args, PyObject* kwargs) {
    return Py_BuildValue("(sOOO)", tag, none_if_null(self), args, none_if_null(kwargs));
}

PyObject* static_varargs(PyObject* self, PyObject* args, PyObject* kwargs) {
    return answer_varargs("static", self, args, kwargs);
}
PyObject* static_one(PyObject* self, PyObject* arg) {
    return Py_BuildValue("(sOO)", "static_one", none_if_null(self), arg);
}
PyObject* static_none(PyObject* self, PyObject* arg) {
    return Py_BuildValue("(sOO)", "static_none", none_if_null(self), none_if_null(arg));
}
PyObject* instance_varargs(PyObject* self, PyObject* args, PyObject* kwargs) {
    return answer_varargs("instance", self, args, kwargs);
}
PyObject* instance_one(PyObject* self, PyObject* arg) {
    return Py_BuildValue("(sOO)", "instance_one", none_if_null(self), arg);
}
PyObject* instance_none(PyObject* self, PyObject* arg) {
    return Py_BuildValue("(sOO)", "instance_none", none_if_null(self), none_if_null(arg));
}
// A second function, so that two method records differ in their function.
PyObject* instance_other(PyObject* self, PyObject* arg) {
    return instance_none(self, arg);
}

#define PROBE_FN(fn) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(fn))

PyMethodDef static_defs[] = {
    {"svar", PROBE_FN(static_varargs), METH_VARARGS | METH_KEYWORDS | METH_STATIC,
     "static with arguments"},
    {"sone", PROBE_FN(static_one), METH_O | METH_STATIC, ""},
    {"snone", PROBE_FN(static_none), METH_NOARGS | METH_STATIC, nullptr},
};

PyMethodDef instance_defs[] = {
    {"ivar", PROBE_FN(instance_varargs), METH_VARARGS | METH_KEYWORDS, "instance with arguments"},
    {"ione", PROBE_FN(instance_one), METH_O, nullptr},
    {"inone", PROBE_FN(instance_none), METH_NOARGS, nullptr},
    {"iother", PROBE_FN(instance_other), METH_NOARGS, nullptr},
};

PyMethodDef mixed_static_def = {"mix", PROBE_FN(static_varargs),
                                METH_VARARGS | METH_KEYWORDS | METH_STATIC, "mixed static"};
PyMethodDef mixed_instance_def = {"mix", PROBE_FN(instance_varargs),
                                  METH_VARARGS | METH_KEYWORDS, "mixed instance"};

#undef PROBE_FN

// The static field counts its reads: every access calls the getter.
long field_reads = 0;

PyObject* get_counter(PyObject* self, void* closure) {
    if (self != nullptr || closure != &field_reads) {
        PyErr_SetString(PyExc_AssertionError, "static getter called with an object");
        return nullptr;
    }
    return PyLong_FromLong(++field_reads);
}

PyGetSetDef counter_def = {const_cast<char*>("counter"), get_counter, nullptr,
                           const_cast<char*>("reads so far"), &field_reads};

PyTypeObject make_probe_type() {
    PyTypeObject type{};
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = KORVEX_NAME("DescrProbe");
    type.tp_basicsize = sizeof(PyObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_new = PyType_GenericNew;
    return type;
}

PyTypeObject probe_type = make_probe_type();

// Stores a new descriptor (taken over) into the probe type's dictionary.
int install(const char* name, PyObject* descr) {
    if (descr == nullptr) {
        return -1;
    }
    const int status = PyDict_SetItemString(probe_type.tp_dict, name, descr);
    Py_DECREF(descr);
    return status;
}

int install_members() {
    if (install("counter", PyShDescr_NewStaticField(&probe_type, &counter_def)) < 0) {
        return -1;
    }
    for (PyMethodDef& def : static_defs) {
        if (install(def.ml_name, PyShDescr_NewStaticMethod(&probe_type, &def)) < 0) {
            return -1;
        }
    }
    for (PyMethodDef& def : instance_defs) {
        if (install(def.ml_name, PyShDescr_NewInstanceMethod(&probe_type, &def)) < 0) {
            return -1;
        }
    }
    if (install("mix", PyShDescr_NewMixedMethod(&probe_type, &mixed_static_def,
                                                &mixed_instance_def)) < 0) {
        return -1;
    }
    PyType_Modified(&probe_type);
    return 0;
}

// ---------------------------------------------------------------------------
// Functions

PyObject* null_if_none(PyObject* obj) {
    return obj == Py_None ? nullptr : obj;
}

// descr_get(descr, obj, owner): the descriptor's get slot called directly,
// None standing for a null argument.
PyObject* probe_descr_get(PyObject*, PyObject* args) {
    PyObject *descr, *obj, *owner;
    if (!PyArg_ParseTuple(args, "OOO", &descr, &obj, &owner)) {
        return nullptr;
    }
    descrgetfunc get = Py_TYPE(descr)->tp_descr_get;
    if (get == nullptr) {
        PyErr_SetString(PyExc_TypeError, "not a descriptor");
        return nullptr;
    }
    return get(descr, null_if_none(obj), null_if_none(owner));
}

// make_method(name, owner, self): a method object of one of the probe's
// records, None standing for a null owner or self.
PyObject* probe_make_method(PyObject*, PyObject* args) {
    const char* name;
    PyObject *owner, *self;
    if (!PyArg_ParseTuple(args, "sOO", &name, &owner, &self)) {
        return nullptr;
    }
    if (owner != Py_None && !PyType_Check(owner)) {
        PyErr_SetString(PyExc_TypeError, "owner must be a type or None");
        return nullptr;
    }
    PyMethodDef* def = nullptr;
    for (PyMethodDef& d : static_defs) {
        def = std::strcmp(d.ml_name, name) == 0 ? &d : def;
    }
    for (PyMethodDef& d : instance_defs) {
        def = std::strcmp(d.ml_name, name) == 0 ? &d : def;
    }
    if (def == nullptr) {
        PyErr_Format(PyExc_KeyError, "no method record '%s'", name);
        return nullptr;
    }
    return PyShCMethod_New(reinterpret_cast<PyTypeObject*>(null_if_none(owner)), def,
                           null_if_none(self));
}

// One lending at a time: the exporter's buffer stays pinned until it ends.
Py_buffer lent_buffer;
bool lending = false;

// lend(exporter, readonly): a buffer view over the exporter's memory.
PyObject* probe_lend(PyObject*, PyObject* args) {
    PyObject* exporter;
    int readonly;
    if (!PyArg_ParseTuple(args, "Op", &exporter, &readonly)) {
        return nullptr;
    }
    if (lending) {
        PyErr_SetString(PyExc_RuntimeError, "a lending is already running");
        return nullptr;
    }
    if (PyObject_GetBuffer(exporter, &lent_buffer, PyBUF_SIMPLE) < 0) {
        return nullptr;
    }
    PyObject* view = fn_create_shlbuffer_view(lent_buffer.buf, lent_buffer.len, readonly);
    if (view == nullptr) {
        PyBuffer_Release(&lent_buffer);
        return nullptr;
    }
    lending = true;
    return view;
}

// end_lending(view): ends the lending as a callback would when it returns.
PyObject* probe_end_lending(PyObject*, PyObject* view) {
    if (Py_TYPE(view) != &PyShShlBufferView_Type) {
        PyErr_SetString(PyExc_TypeError, "not a buffer view");
        return nullptr;
    }
    Py_INCREF(view);  // the release takes over one reference
    const int status = fn_release_shlbuffer_view(view);
    if (lending) {
        PyBuffer_Release(&lent_buffer);
        lending = false;
    }
    if (status < 0) {
        return nullptr;
    }
    Py_RETURN_NONE;
}

// ---------------------------------------------------------------------------
// Calling native callback entries

template <typename T>
bool read_arg(PyObject* obj, T* out) {
    if constexpr (std::is_pointer<T>::value) {
        void* address = PyLong_AsVoidPtr(obj);
        if (address == nullptr && PyErr_Occurred()) {
            return false;
        }
        *out = static_cast<T>(address);
    } else {
        const long long value = PyLong_AsLongLong(obj);
        if (value == -1 && PyErr_Occurred()) {
            return false;
        }
        *out = static_cast<T>(value);
    }
    return true;
}

// (result, the error left pending or None); the error is cleared.
PyObject* result_and_error(long long result) {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObject* answer = Py_BuildValue("(LO)", result, value != nullptr ? value : Py_None);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return answer;
}

template <typename R, typename... A, std::size_t... I>
PyObject* invoke(void* address, PyObject* args, std::index_sequence<I...>) {
    std::tuple<A...> values;
    if (!(read_arg(PyTuple_GET_ITEM(args, I + 2), &std::get<I>(values)) && ...)) {
        return nullptr;
    }
    const R result = reinterpret_cast<R (*)(A...)>(address)(std::get<I>(values)...);
    return result_and_error(static_cast<long long>(result));
}

template <typename R, typename... A>
PyObject* invoke_as(void* address, PyObject* args) {
    return invoke<R, A...>(address, args, std::index_sequence_for<A...>{});
}

struct EntrySignature {
    const char* text;  // result ':' parameters; i int32, q int64, p pointer
    Py_ssize_t arity;
    PyObject* (*invoke)(void*, PyObject*);
};

const EntrySignature entry_signatures[] = {
    {"i:p", 1, invoke_as<int32_t, void*>},
    {"q:p", 1, invoke_as<int64_t, void*>},
    {"i:pi", 2, invoke_as<int32_t, void*, int32_t>},
    {"i:pp", 2, invoke_as<int32_t, void*, void*>},
    {"q:pp", 2, invoke_as<int64_t, void*, void*>},
    {"i:pip", 3, invoke_as<int32_t, void*, int32_t, void*>},
    {"i:ppp", 3, invoke_as<int32_t, void*, void*, void*>},
};

// call_entry(address, signature, *args): Python objects and out records are
// passed by address (id() or ctypes.addressof); the caller looks after the
// references an entry consumes.
PyObject* probe_call_entry(PyObject*, PyObject* args) {
    if (PyTuple_GET_SIZE(args) < 2 || !PyUnicode_Check(PyTuple_GET_ITEM(args, 1))) {
        PyErr_SetString(PyExc_TypeError, "call_entry(address, signature, *args)");
        return nullptr;
    }
    void* address = PyLong_AsVoidPtr(PyTuple_GET_ITEM(args, 0));
    if (address == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_ValueError, "null entry");
        }
        return nullptr;
    }
    const char* text = PyUnicode_AsUTF8(PyTuple_GET_ITEM(args, 1));
    if (text == nullptr) {
        return nullptr;
    }
    for (const EntrySignature& signature : entry_signatures) {
        if (std::strcmp(signature.text, text) == 0) {
            if (PyTuple_GET_SIZE(args) != signature.arity + 2) {
                PyErr_Format(PyExc_TypeError, "signature %s takes %zd arguments", text,
                             signature.arity);
                return nullptr;
            }
            return signature.invoke(address, args);
        }
    }
    PyErr_Format(PyExc_ValueError, "unknown signature %s", text);
    return nullptr;
}

PyMethodDef probe_functions[] = {
    {"call_entry", probe_call_entry, METH_VARARGS, nullptr},
    {"descr_get", probe_descr_get, METH_VARARGS, nullptr},
    {"make_method", probe_make_method, METH_VARARGS, nullptr},
    {"lend", probe_lend, METH_VARARGS, nullptr},
    {"end_lending", probe_end_lending, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_descr(PyObject* module) {
    if (PyType_Ready(&probe_type) < 0 || install_members() < 0) {
        return -1;
    }
    Py_INCREF(&probe_type);
    if (PyModule_AddObject(module, "DescrProbe", reinterpret_cast<PyObject*>(&probe_type)) < 0) {
        Py_DECREF(&probe_type);
        return -1;
    }
    return PyModule_AddFunctions(module, probe_functions);
}
