// Fair floors of the call-overhead benchmark (bench/call_overhead.py):
// hand-written static types whose members take the same CPython route as
// the generated members they are timed against, and call the same entry
// points as the plain floors (bound by bench_bind, probe_bench.cpp), with
// nothing else. They are written as fast as a skilled hand writes them,
// with the tricks the generated members use and no other: an exact int of
// one digit is read in line and an exact float's double read directly (an
// int becomes a double without a temporary float); a call without keywords
// goes straight to its conversions, without keyword matching; a keyword
// call binds its arguments by the identity of the interned names first.
//
// FairFloor: an instance made by bench_fair(wrapper[, keywords]) holds the
// wrapper's handle (and the wrapper, which owns it); its getset properties
// read (or set) through the bound entry points (`owner` is the wrapper),
// its methods are fast-call methods of the instance, and its static
// attributes are descriptors in the type's dict, read on the type as the
// generated static fields are.
//
// FairArray: made by bench_fair_array(array) over a float array's handle;
// its subscript slot reads an item (the length asked, then the checked
// entry point) or a slice (the length asked, then the unchecked entry point
// per item into a new list).
//
// FairNewNone, FairNewDd, FairNewRec8, FairNewObj, FairNewDdd: constructors
// of the five bound forms (the last makes a struct), tp_new + tp_init, and
// from CPython 3.9 on the type's vectorcall, which makes the object once
// the handle is there (FairNewDdd's also binds keywords x, y, z there, as
// call_3i binds its own); their instances give the handle back when they
// go.
//
// The capsule bench_peer_api hands the bound entry points to the pybind11
// peer (bench/peer).
#include "probe.h"

#include <structmember.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/py_records.h"
#include "convert/py_long_convert.h"
#include "objects/py_gen_type.h"
#include "placeholders/py_placeholder.h"
#include "probe_bench.h"

namespace {

// ---------------------------------------------------------------------------
// Arguments

// The conversions take the routes the generated members take: an exact
// int of one digit is read in line and an exact float's double read
// directly; anything else goes through CPython's own conversion (an int
// becomes a double without a temporary float).

// 0, or -1 with TypeError or OverflowError set, as the "i" format.
inline int as_i32(PyObject* value, int32_t* out) {
    long number;
    if (PyLong_CheckExact(value) && PyShLong_ReadOneDigit(value, &number)) {
        *out = static_cast<int32_t>(number);
        return 0;
    }
    number = PyLong_AsLong(value);
    if (number == -1 && PyErr_Occurred())
        return -1;
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        PyErr_SetString(PyExc_OverflowError, "signed integer is out of range");
        return -1;
    }
    *out = static_cast<int32_t>(number);
    return 0;
}

inline int as_f64(PyObject* value, double* out) {
    if (PyFloat_CheckExact(value)) {
        *out = PyFloat_AS_DOUBLE(value);
        return 0;
    }
    long number;
    if (PyLong_CheckExact(value) && PyShLong_ReadOneDigit(value, &number)) {
        *out = static_cast<double>(number);
        return 0;
    }
    *out = PyLong_Check(value) ? PyLong_AsDouble(value) : PyFloat_AsDouble(value);
    return *out == -1.0 && PyErr_Occurred() ? -1 : 0;
}

bool no_keywords(const char* name, PyObject* kwnames) {
    if (kwnames == nullptr || PyTuple_GET_SIZE(kwnames) == 0)
        return true;
    PyErr_Format(PyExc_TypeError, "%s() takes no keyword arguments", name);
    return false;
}

bool count_is(const char* name, Py_ssize_t nargs, Py_ssize_t expected) {
    if (nargs == expected)
        return true;
    PyErr_Format(PyExc_TypeError, "%s() takes %zd arguments (%zd given)", name, expected, nargs);
    return false;
}

PyObject* none_or_error() {
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

// A static type object of that name, the rest filled at registration.
PyTypeObject named_type(const char* name) {
    PyTypeObject type{};
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = name;
    return type;
}

// ---------------------------------------------------------------------------
// FairFloor

struct FairObject {
    PyObject_HEAD
    void* handle;
    PyObject* owner;     // the wrapper (or value) the handle (or record) belongs to
    PyObject* keywords;  // the names of call_3i's keyword arguments, a tuple of str
};

FairObject* fair(PyObject* self) {
    return reinterpret_cast<FairObject*>(self);
}

void fair_dealloc(PyObject* self) {
    Py_XDECREF(fair(self)->owner);
    Py_XDECREF(fair(self)->keywords);
    Py_TYPE(self)->tp_free(self);
}

PyObject* box_f32(float value) {
    return PyFloat_FromDouble(static_cast<double>(value));
}

PyObject* box_bool(bool value) {
    return PyBool_FromLong(value);
}

PyObject* box_i32(int32_t value) {
    return PyLong_FromLong(value);
}

// A property of a scalar: the entry point's result boxed.
template <typename T, BenchFloorIndex Index, PyObject* (*Box)(T)>
PyObject* fair_get(PyObject* self, void*) {
    void* entry = bench_entry_of(Index);
    if (entry == nullptr)
        return nullptr;
    const T value = reinterpret_cast<T (*)(void*)>(entry)(fair(self)->handle);
    if (PyErr_Occurred())
        return nullptr;
    return Box(value);
}

PyObject* fair_get_stc(PyObject* self, void*) {
    void* entry = bench_entry_of(kGetStc);
    if (entry == nullptr)
        return nullptr;
    return bench_wrap(g_bench_floors[kGetStc].arg_type,
                      reinterpret_cast<void* (*)(void*)>(entry)(fair(self)->handle), 1);
}

// The int32 field of the value the instance was made of.
PyObject* fair_field_i32(PyObject* self, void*) {
    PyObject* value = fair(self)->owner;
    if (g_bench_field_type == nullptr || Py_TYPE(value) != g_bench_field_type) {
        PyErr_SetString(PyExc_TypeError, "field_i32 expects the bound value type");
        return nullptr;
    }
    int32_t field;
    std::memcpy(&field,
                reinterpret_cast<const unsigned char*>(value) + sizeof(PyObject) +
                    g_bench_field_offset,
                sizeof field);
    return PyLong_FromLong(field);
}

int fair_set_list(PyObject* self, PyObject* list, void*) {
    void* entry = bench_entry_of(kSetList);
    if (entry == nullptr)
        return -1;
    if (list == nullptr || !PyList_Check(list)) {
        PyErr_SetString(PyExc_TypeError, "set_list expects a list");
        return -1;
    }
    const VariantArg arg{2, list};
    reinterpret_cast<void (*)(void*, const VariantArg*)>(entry)(fair(self)->handle, &arg);
    return PyErr_Occurred() ? -1 : 0;
}

// The arguments of a keyword call of a member `name` of three parameters
// bound to them by their names (interned): a name is first looked for by
// identity at its own place, then by identity among the others, then by
// value. False with TypeError set when they do not fit.
__attribute__((always_inline)) inline bool bind_3(const char* name, PyObject* names_tuple,
                                                  PyObject* const* args, Py_ssize_t nargs,
                                                  PyObject* kwnames, PyObject** bound) {
    const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
    if (nargs + nkw != 3) {
        PyErr_Format(PyExc_TypeError, "%s() takes 3 arguments (%zd given)", name, nargs + nkw);
        return false;
    }
    PyObject* const* names = reinterpret_cast<PyTupleObject*>(names_tuple)->ob_item;
    for (Py_ssize_t i = 0; i < 3; ++i)
        bound[i] = i < nargs ? args[i] : nullptr;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        Py_ssize_t slot = nargs + k;
        if (names[slot] != key) {
            slot = -1;
            for (Py_ssize_t j = 0; j < 3 && slot < 0; ++j)
                slot = names[j] == key ? j : -1;
            for (Py_ssize_t j = 0; j < 3 && slot < 0; ++j)
                slot = PyUnicode_Compare(names[j], key) == 0 ? j : -1;
        }
        if (slot < 0 || bound[slot] != nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", name,
                         key);
            return false;
        }
        bound[slot] = args[nargs + k];
    }
    return true;  // three arguments, none twice: every parameter has one
}

// call_3i(a, b, c): positionally (no keyword matching), or by the names the
// instance was given.
PyObject* fair_call_3i(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames) {
    void* entry = bench_entry_of(kCall3i);
    if (entry == nullptr)
        return nullptr;
    PyObject* bound[3];
    PyObject* const* given = args;
    if (kwnames != nullptr && PyTuple_GET_SIZE(kwnames) != 0) {
        if (!bind_3("call_3i", fair(self)->keywords, args, nargs, kwnames, bound))
            return nullptr;
        given = bound;
    } else if (!count_is("call_3i", nargs, 3)) {
        return nullptr;
    }
    int32_t values[3];
    if (as_i32(given[0], &values[0]) < 0 || as_i32(given[1], &values[1]) < 0 ||
        as_i32(given[2], &values[2]) < 0)
        return nullptr;
    reinterpret_cast<void (*)(void*, int32_t, int32_t, int32_t)>(entry)(
        fair(self)->handle, values[0], values[1], values[2]);
    return none_or_error();
}

PyObject* fair_call_fi(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames) {
    void* entry = bench_entry_of(kCallFi);
    if (entry == nullptr || !no_keywords("call_fi", kwnames) || !count_is("call_fi", nargs, 2))
        return nullptr;
    double f;
    int32_t i;
    if (as_f64(args[0], &f) < 0 || as_i32(args[1], &i) < 0)
        return nullptr;
    reinterpret_cast<void (*)(void*, float, int32_t)>(entry)(fair(self)->handle,
                                                              static_cast<float>(f), i);
    return none_or_error();
}

PyObject* fair_call_s(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames) {
    void* entry = bench_entry_of(kCallS);
    if (entry == nullptr || !no_keywords("call_s", kwnames) || !count_is("call_s", nargs, 1))
        return nullptr;
    PyObject* text = args[0];
    if (!PyUnicode_Check(text)) {
        PyErr_SetString(PyExc_TypeError, "call_s() expects a str");
        return nullptr;
    }
    if (PyUnicode_READY(text) < 0)
        return nullptr;
    const PyStringArg arg{static_cast<int32_t>(PyUnicode_GET_LENGTH(text)),
                          static_cast<int32_t>(PyUnicode_KIND(text)), PyUnicode_DATA(text)};
    return bench_wrap(g_bench_floors[kCallS].target_type,
                      reinterpret_cast<void* (*)(void*, const PyStringArg*)>(entry)(
                          fair(self)->handle, &arg));
}

PyObject* fair_call_ifc(PyObject* self, PyObject* const*, Py_ssize_t nargs, PyObject* kwnames) {
    void* entry = bench_entry_of(kCallIfc);
    if (entry == nullptr || !no_keywords("call_ifc", kwnames) || !count_is("call_ifc", nargs, 0))
        return nullptr;
    PyObjectOutArg out{};
    reinterpret_cast<void (*)(void*, PyObjectOutArg*)>(entry)(fair(self)->handle, &out);
    return bench_wrap(g_bench_floors[kCallIfc].arg_type, out.handle);
}

PyGetSetDef fair_getset[] = {
    {PYSH_NAME("get_f32"), fair_get<float, kGetF32, box_f32>, nullptr, nullptr, nullptr},
    {PYSH_NAME("get_bool"), fair_get<bool, kGetBool, box_bool>, nullptr, nullptr, nullptr},
    {PYSH_NAME("get_i32"), fair_get<int32_t, kGetI32, box_i32>, nullptr, nullptr, nullptr},
    {PYSH_NAME("get_stc"), fair_get_stc, nullptr, nullptr, nullptr},
    {PYSH_NAME("field_i32"), fair_field_i32, nullptr, nullptr, nullptr},
    {PYSH_NAME("set_list"), nullptr, fair_set_list, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef fair_methods[] = {
    {"call_3i", PYSH_METH(fair_call_3i), PYSH_FASTCALL, nullptr},
    {"call_fi", PYSH_METH(fair_call_fi), PYSH_FASTCALL, nullptr},
    {"call_s", PYSH_METH(fair_call_s), PYSH_FASTCALL, nullptr},
    {"call_ifc", PYSH_METH(fair_call_ifc), PYSH_FASTCALL, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMemberDef fair_members[] = {
    {PYSH_NAME("owner"), T_OBJECT, offsetof(FairObject, owner), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyTypeObject FairType = named_type("_korvex_rtprobe.FairFloor");

// A static attribute of FairFloor: a descriptor answering on the type.
struct FairStatic {
    PyObject_HEAD
    BenchFloorIndex index;
};

PyObject* fair_static_get(PyObject* self, PyObject*, PyObject*) {
    const BenchFloorIndex index = reinterpret_cast<FairStatic*>(self)->index;
    void* entry = bench_entry_of(index);
    if (entry == nullptr)
        return nullptr;
    if (index == kStaticReady)
        return reinterpret_cast<PyObject* (*)()>(entry)();
    return bench_wrap(g_bench_floors[kStaticObj].target_type,
                      reinterpret_cast<void* (*)()>(entry)());
}

PyTypeObject FairStaticType = named_type("_korvex_rtprobe.FairStatic");

// bench_fair(wrapper[, keywords]): a FairFloor over the wrapper's handle (a
// value: over its record); `keywords`, the names of call_3i's arguments.
PyObject* bench_fair(PyObject*, PyObject* args) {
    PyObject* owner;
    PyObject* keywords = nullptr;
    if (!PyArg_ParseTuple(args, "O|O!:bench_fair", &owner, &PyTuple_Type, &keywords))
        return nullptr;
    PyObject* given = keywords;
    if (given == nullptr) {
        given = Py_BuildValue("(sss)", "a", "b", "c");
        if (given == nullptr)
            return nullptr;
    } else {
        Py_INCREF(given);
    }
    // The names interned, as a call site's own are.
    keywords = PyTuple_GET_SIZE(given) == 3 ? PyTuple_New(3) : nullptr;
    for (Py_ssize_t i = 0; keywords != nullptr && i < 3; ++i) {
        PyObject* name = PyTuple_GET_ITEM(given, i);
        if (!PyUnicode_Check(name)) {
            PyErr_SetString(PyExc_TypeError, "bench_fair() takes keyword names as str");
            Py_CLEAR(keywords);
            break;
        }
        Py_INCREF(name);
        PyUnicode_InternInPlace(&name);
        PyTuple_SET_ITEM(keywords, i, name);
    }
    if (keywords == nullptr && !PyErr_Occurred())
        PyErr_SetString(PyExc_ValueError, "bench_fair() takes three keyword names");
    Py_DECREF(given);
    if (keywords == nullptr)
        return nullptr;
    PyObject* obj = FairType.tp_alloc(&FairType, 0);
    if (obj == nullptr) {
        Py_DECREF(keywords);
        return nullptr;
    }
    Py_INCREF(owner);
    fair(obj)->owner = owner;
    fair(obj)->keywords = keywords;
    fair(obj)->handle =
        Py_TYPE(owner)->tp_basicsize >= static_cast<Py_ssize_t>(sizeof(PyClrObject))
            ? bench_handle_of(owner)
            : nullptr;
    return obj;
}

// ---------------------------------------------------------------------------
// FairArray

// The float array's length, or -1 with an error set.
Py_ssize_t fair_array_length(void* handle) {
    void* entry = bench_entry_of(kArrLen);
    if (entry == nullptr)
        return -1;
    const int32_t length = reinterpret_cast<int32_t (*)(void*)>(entry)(handle);
    return PyErr_Occurred() ? -1 : length;
}

// a[i]: the length asked, a negative index counted from the end, the item
// read through the checked entry point.
PyObject* fair_array_item(void* handle, Py_ssize_t index) {
    void* entry = bench_entry_of(kArrItem);
    if (entry == nullptr)
        return nullptr;
    const Py_ssize_t length = fair_array_length(handle);
    if (length < 0)
        return nullptr;
    if (index < 0)
        index += length;
    float value = 0;
    if (index < 0 || index >= length ||
        reinterpret_cast<int32_t (*)(void*, int32_t, float*)>(entry)(
            handle, static_cast<int32_t>(index), &value) != 0) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    return PyFloat_FromDouble(static_cast<double>(value));
}

// a[start:stop:step]: a new list of the items, read through the unchecked
// entry point once the bounds are fitted to the length, each read's error
// looked up on the thread's state, asked once (as the generated slices do).
PyObject* fair_array_slice(void* handle, PyObject* key) {
    void* entry = bench_entry_of(kArrSlice);
    Py_ssize_t start, stop, step;
    if (entry == nullptr || PySlice_Unpack(key, &start, &stop, &step) < 0)
        return nullptr;
    const Py_ssize_t length = fair_array_length(handle);
    if (length < 0)
        return nullptr;
    const Py_ssize_t n = PySlice_AdjustIndices(length, &start, &stop, step);
    PyObject* list = PyList_New(n);
    if (list == nullptr)
        return nullptr;
    auto read = reinterpret_cast<float (*)(void*, int32_t)>(entry);
    const PyThreadState* tstate = PyThreadState_Get();
    for (Py_ssize_t i = 0; i < n; ++i) {
        const float value = read(handle, static_cast<int32_t>(start + i * step));
        PyObject* item = wrpPye_tybm_failed_on(tstate) ? nullptr : PyFloat_FromDouble(value);
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, i, item);
    }
    return list;
}

PyObject* fair_array_subscript(PyObject* self, PyObject* key) {
    void* handle = fair(self)->handle;
    long digit;
    if (PyLong_CheckExact(key) && PyShLong_ReadOneDigit(key, &digit))
        return fair_array_item(handle, digit);
    if (PyIndex_Check(key)) {
        const Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
        if (index == -1 && PyErr_Occurred())
            return nullptr;
        return fair_array_item(handle, index);
    }
    if (PySlice_Check(key))
        return fair_array_slice(handle, key);
    PyErr_Format(PyExc_TypeError, "indices must be integers or slices, not %.200s",
                 Py_TYPE(key)->tp_name);
    return nullptr;
}

PyMappingMethods fair_array_mapping = {nullptr, fair_array_subscript, nullptr};

PyTypeObject FairArrayType = named_type("_korvex_rtprobe.FairArray");

// bench_fair_array(array): a FairArray over the float array's handle.
PyObject* bench_fair_array(PyObject*, PyObject* array) {
    if (g_bench_floors[kArrItem].target_type == nullptr ||
        !PyObject_TypeCheck(array, g_bench_floors[kArrItem].target_type)) {
        PyErr_SetString(PyExc_TypeError, "bench_fair_array() expects the bound array type");
        return nullptr;
    }
    PyObject* obj = FairArrayType.tp_alloc(&FairArrayType, 0);
    if (obj == nullptr)
        return nullptr;
    Py_INCREF(array);
    fair(obj)->owner = array;
    fair(obj)->keywords = nullptr;
    fair(obj)->handle = bench_handle_of(array);
    return obj;
}

// ---------------------------------------------------------------------------
// Constructors

struct FairNew {
    PyObject_HEAD
    void* handle;
};

template <int IsStruct>
void fair_new_dealloc(PyObject* self) {
    void* handle = reinterpret_cast<FairNew*>(self)->handle;
    if (handle != nullptr)
        PyShClrHandle_Release(handle, IsStruct);
    Py_TYPE(self)->tp_free(self);
}

// The managed object of one constructor form made of `args`, or NULL with
// an error set.
using ConstructFn = void* (*)(PyObject* const* args, Py_ssize_t nargs);

void* construct_none(PyObject* const*, Py_ssize_t nargs) {
    void* entry = bench_entry_of(kNewNone);
    if (entry == nullptr || !count_is("FairNewNone", nargs, 0))
        return nullptr;
    return reinterpret_cast<void* (*)()>(entry)();
}

void* construct_dd(PyObject* const* args, Py_ssize_t nargs) {
    void* entry = bench_entry_of(kNewDd);
    double a, b;
    if (entry == nullptr || !count_is("FairNewDd", nargs, 2) || as_f64(args[0], &a) < 0 ||
        as_f64(args[1], &b) < 0)
        return nullptr;
    return reinterpret_cast<void* (*)(double, double)>(entry)(a, b);
}

void* construct_ddd(PyObject* const* args, Py_ssize_t nargs) {
    void* entry = bench_entry_of(kNewDdd);
    double a, b, c;
    if (entry == nullptr || !count_is("FairNewDdd", nargs, 3) || as_f64(args[0], &a) < 0 ||
        as_f64(args[1], &b) < 0 || as_f64(args[2], &c) < 0)
        return nullptr;
    return reinterpret_cast<void* (*)(double, double, double)>(entry)(a, b, c);
}

void* construct_rec8(PyObject* const* args, Py_ssize_t nargs) {
    void* entry = bench_entry_of(kNewRec8);
    if (entry == nullptr || !count_is("FairNewRec8", nargs, 1))
        return nullptr;
    if (!PyObject_TypeCheck(args[0], g_bench_floors[kNewRec8].arg_type)) {
        PyErr_SetString(PyExc_TypeError, "FairNewRec8() expects the bound value type");
        return nullptr;
    }
    unsigned char record[8];
    std::memcpy(record, reinterpret_cast<const unsigned char*>(args[0]) + sizeof(PyObject),
                sizeof record);
    return reinterpret_cast<void* (*)(const void*)>(entry)(record);
}

void* construct_obj(PyObject* const* args, Py_ssize_t nargs) {
    void* entry = bench_entry_of(kNewObj);
    if (entry == nullptr || !count_is("FairNewObj", nargs, 1))
        return nullptr;
    if (!PyObject_TypeCheck(args[0], g_bench_floors[kNewObj].arg_type)) {
        PyErr_SetString(PyExc_TypeError, "FairNewObj() expects the bound wrapper type");
        return nullptr;
    }
    return reinterpret_cast<void* (*)(void*)>(entry)(bench_handle_of(args[0]));
}

// The new handle of one constructor form made of `args`, or NULL with an
// error set (what came back with an error given back).
template <ConstructFn Construct, int IsStruct>
inline void* construct_checked(PyObject* const* args, Py_ssize_t nargs) {
    void* handle = Construct(args, nargs);
    if (handle == nullptr) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_RuntimeError, "the constructor made no object");
        return nullptr;
    }
    if (PyErr_Occurred()) {
        PyShClrHandle_Release(handle, IsStruct);
        return nullptr;
    }
    return handle;
}

// tp_init: the new handle stored in `self` (a handle it held before given
// back).
template <ConstructFn Construct, int IsStruct>
int fair_init(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (kwargs != nullptr && PyDict_Size(kwargs) != 0) {
        PyErr_SetString(PyExc_TypeError, "the constructor takes no keyword arguments");
        return -1;
    }
    void* handle = construct_checked<Construct, IsStruct>(
        reinterpret_cast<PyTupleObject*>(args)->ob_item, PyTuple_GET_SIZE(args));
    if (handle == nullptr)
        return -1;
    void* old = reinterpret_cast<FairNew*>(self)->handle;
    reinterpret_cast<FairNew*>(self)->handle = handle;
    if (old != nullptr)
        PyShClrHandle_Release(old, IsStruct);
    return 0;
}

// The names of FairNewDdd's parameters, interned: x, y, z.
PyObject* g_ddd_names = nullptr;

#if PY_VERSION_HEX >= 0x03090000
// The vectorcall: the object is made once the handle is there. `Names`,
// when there is one, holds the names of the form's three parameters, by
// which a keyword call binds them.
template <ConstructFn Construct, int IsStruct, PyObject** Names = nullptr>
PyObject* fair_vectorcall(PyObject* type, PyObject* const* args, size_t nargsf,
                          PyObject* kwnames) {
    const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    PyObject* bound[3];
    PyObject* const* given = args;
    if (kwnames != nullptr && PyTuple_GET_SIZE(kwnames) != 0) {
        if constexpr (Names == nullptr) {
            no_keywords("the constructor", kwnames);
            return nullptr;
        }
        if (!bind_3(reinterpret_cast<PyTypeObject*>(type)->tp_name, *Names, args, nargs, kwnames,
                    bound))
            return nullptr;
        given = bound;
    }
    void* handle = construct_checked<Construct, IsStruct>(given, given == args ? nargs : 3);
    if (handle == nullptr)
        return nullptr;
    // The type cannot be subclassed and its objects are not tracked: the
    // object is allocated and initialised directly, without
    // PyType_GenericAlloc's tests and zeroing (its one field is written
    // before anything sees it).
    PyTypeObject* t = reinterpret_cast<PyTypeObject*>(type);
    PyObject* self = PyObject_Init(static_cast<PyObject*>(PyObject_Malloc(sizeof(FairNew))), t);
    if (self == nullptr) {
        PyShClrHandle_Release(handle, IsStruct);
        return nullptr;
    }
    reinterpret_cast<FairNew*>(self)->handle = handle;
    return self;
}
#endif

PyTypeObject FairNewNoneType = named_type("_korvex_rtprobe.FairNewNone");
PyTypeObject FairNewDdType = named_type("_korvex_rtprobe.FairNewDd");
PyTypeObject FairNewRec8Type = named_type("_korvex_rtprobe.FairNewRec8");
PyTypeObject FairNewObjType = named_type("_korvex_rtprobe.FairNewObj");
PyTypeObject FairNewDddType = named_type("_korvex_rtprobe.FairNewDdd");

template <ConstructFn Construct, int IsStruct = 0, PyObject** Names = nullptr>
void fill_constructor_type(PyTypeObject& type) {
    type.tp_basicsize = sizeof(FairNew);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_dealloc = fair_new_dealloc<IsStruct>;
    type.tp_new = PyType_GenericNew;
    type.tp_init = fair_init<Construct, IsStruct>;
#if PY_VERSION_HEX >= 0x03090000
    type.tp_vectorcall = fair_vectorcall<Construct, IsStruct, Names>;
#endif
}

PyMethodDef fair_functions[] = {
    {"bench_fair", bench_fair, METH_VARARGS, nullptr},
    {"bench_fair_array", bench_fair_array, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

int add_type(PyObject* module, const char* name, PyTypeObject* type) {
    if (PyType_Ready(type) < 0)
        return -1;
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

int add_static(const char* name, BenchFloorIndex index) {
    FairStatic* descriptor = PyObject_New(FairStatic, &FairStaticType);
    if (descriptor == nullptr)
        return -1;
    descriptor->index = index;
    const int status =
        PyDict_SetItemString(FairType.tp_dict, name, reinterpret_cast<PyObject*>(descriptor));
    Py_DECREF(descriptor);
    return status;
}

PyObject* peer_wrap(PyTypeObject* type, void* handle, int is_struct) {
    return bench_wrap(type, handle, is_struct);
}

BenchPeerApi peer_api = {g_bench_floors,  &g_bench_field_type, &g_bench_field_offset,
                         bench_handle_of, peer_wrap,           PyShClrHandle_Release};

}  // namespace

int probe_register_bench_fair(PyObject* module) {
    FairType.tp_basicsize = sizeof(FairObject);
    FairType.tp_flags = Py_TPFLAGS_DEFAULT;
    FairType.tp_dealloc = fair_dealloc;
    FairType.tp_getset = fair_getset;
    FairType.tp_methods = fair_methods;
    FairType.tp_members = fair_members;
    FairArrayType.tp_basicsize = sizeof(FairObject);
    FairArrayType.tp_flags = Py_TPFLAGS_DEFAULT;
    FairArrayType.tp_dealloc = fair_dealloc;
    FairArrayType.tp_as_mapping = &fair_array_mapping;
    FairArrayType.tp_members = fair_members;
    FairStaticType.tp_basicsize = sizeof(FairStatic);
    FairStaticType.tp_flags = Py_TPFLAGS_DEFAULT;
    FairStaticType.tp_descr_get = fair_static_get;
    fill_constructor_type<construct_none>(FairNewNoneType);
    fill_constructor_type<construct_dd>(FairNewDdType);
    fill_constructor_type<construct_rec8>(FairNewRec8Type);
    fill_constructor_type<construct_obj>(FairNewObjType);
    fill_constructor_type<construct_ddd, 1, &g_ddd_names>(FairNewDddType);
    g_ddd_names = PyTuple_New(3);
    for (Py_ssize_t i = 0; g_ddd_names != nullptr && i < 3; ++i) {
        PyObject* name = PyUnicode_InternFromString(i == 0 ? "x" : i == 1 ? "y" : "z");
        if (name == nullptr)
            Py_CLEAR(g_ddd_names);
        else
            PyTuple_SET_ITEM(g_ddd_names, i, name);
    }
    if (g_ddd_names == nullptr)
        return -1;
    if (PyType_Ready(&FairStaticType) < 0 || add_type(module, "FairFloor", &FairType) < 0 ||
        add_static("static_obj", kStaticObj) < 0 || add_static("static_ready", kStaticReady) < 0)
        return -1;
    PyType_Modified(&FairType);
    if (add_type(module, "FairArray", &FairArrayType) < 0 ||
        add_type(module, "FairNewNone", &FairNewNoneType) < 0 ||
        add_type(module, "FairNewDd", &FairNewDdType) < 0 ||
        add_type(module, "FairNewRec8", &FairNewRec8Type) < 0 ||
        add_type(module, "FairNewObj", &FairNewObjType) < 0 ||
        add_type(module, "FairNewDdd", &FairNewDddType) < 0)
        return -1;
    PyObject* api = PyCapsule_New(&peer_api, KORVEX_BENCH_PEER_API, nullptr);
    if (api == nullptr || PyModule_AddObject(module, "bench_peer_api", api) < 0) {
        Py_XDECREF(api);
        return -1;
    }
    return PyModule_AddFunctions(module, fair_functions);
}
