// Floors of the call-overhead benchmark (bench/call_overhead.py): minimal
// hand-written methods that call the managed entry points a generated member
// calls (one, or an item read's length and item), bound by name through the
// host, with CPython's plain argument parser and nothing else (no validity
// gate, no overload table, no converter records). The benchmark times a
// generated member against the floor of the same entry points. The field floor reads a value type's
// field from its record the same way, without any managed call.
//
// `bench_count_allocations` counts the allocations of the object and
// memory domains made by n attribute reads or calls, through a counting
// hook in front of the interpreter's allocators, and the exception objects
// made meanwhile, through a counting hook in front of the constructors of
// the built-in exception types. `bench_count_instructions` runs such a loop
// under callgrind with only the loop collected (the warm-up before it is
// not).
#include "probe.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <vector>

#include "base/py_records.h"
#include "host_environment.h"
#include "probe_bench.h"

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KORVEX_PROBE_HAS_CALLGRIND 1
#endif
#endif
#ifndef KORVEX_PROBE_HAS_CALLGRIND
#define KORVEX_PROBE_HAS_CALLGRIND 0
#endif

BenchFloor g_bench_floors[kBenchFloorCount] = {
    {"get_f32", nullptr, nullptr, nullptr},     // (self) -> float
    {"call_3i", nullptr, nullptr, nullptr},     // (self, int, int, int) -> None
    {"call_4i", nullptr, nullptr, nullptr},     // (self, int, int, int, int) -> None
    {"call_fi", nullptr, nullptr, nullptr},     // (self, float, int) -> None
    {"static_obj", nullptr, nullptr, nullptr},  // () -> wrapper of target_type
    {"new_rec8", nullptr, nullptr, nullptr},    // (value of arg_type) -> new target_type
    {"new_obj", nullptr, nullptr, nullptr},     // (wrapper of arg_type) -> new target_type
    {"arr_item", nullptr, nullptr, nullptr},    // (float array, index) -> float (SqGetItem)
    {"arr_len", nullptr, nullptr, nullptr},     // the item floor's length (SqLength)
    {"arr_slice", nullptr, nullptr, nullptr},   // (float array, n) -> list (SqGetItemNoCheck)
    {"set_list", nullptr, nullptr, nullptr},    // (self, list) -> None, the list as kind 2
    {"get_bool", nullptr, nullptr, nullptr},    // (self) -> bool
    {"call_s", nullptr, nullptr, nullptr},      // (self, str) -> new wrapper of target_type
    {"new_none", nullptr, nullptr, nullptr},    // () -> new target_type
    {"new_dd", nullptr, nullptr, nullptr},      // (float, float) -> new target_type
    {"get_stc", nullptr, nullptr, nullptr},     // (self) -> new struct wrapper of arg_type
    {"call_ifc", nullptr, nullptr, nullptr},    // (self) -> new wrapper of arg_type (out record)
    {"get_i32", nullptr, nullptr, nullptr},     // (self) -> int
    {"static_ready", nullptr, nullptr, nullptr},  // () -> the ready object the entry made
    {"new_ddd", nullptr, nullptr, nullptr},     // (float, float, float) -> new struct target_type
};

PyTypeObject* g_bench_field_type = nullptr;
Py_ssize_t g_bench_field_offset = 0;

void* probe_bench_entry(const char* assembly, const char* binding_class, const char* method) {
    void* entry = nullptr;
    int status;
    try {
        const HostEnvironment* host =
            HostEnvironment::instance(nullptr, false, nullptr, nullptr, nullptr, nullptr);
        status = host->try_create_delegate(assembly, binding_class, method, &entry);
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
        return nullptr;
    }
    if (status != 0 || entry == nullptr) {
        PyErr_Format(PyExc_LookupError, "cannot bind %s.%s (status %d)", binding_class, method,
                     status);
        return nullptr;
    }
    return entry;
}

namespace {

// bench_bind(kind, assembly, binding_class, method, target_type, arg_type)
PyObject* bench_bind(PyObject*, PyObject* args) {
    const char *kind, *assembly, *binding_class, *method;
    PyObject *target_type, *arg_type;
    if (!PyArg_ParseTuple(args, "ssssOO:bench_bind", &kind, &assembly, &binding_class, &method,
                          &target_type, &arg_type))
        return nullptr;
    BenchFloor* floor = nullptr;
    for (BenchFloor& candidate : g_bench_floors) {
        if (std::strcmp(candidate.kind, kind) == 0)
            floor = &candidate;
    }
    if (floor == nullptr) {
        PyErr_Format(PyExc_ValueError, "unknown floor '%s'", kind);
        return nullptr;
    }
    for (PyObject* type : {target_type, arg_type}) {
        if (type != Py_None && !PyType_Check(type)) {
            PyErr_SetString(PyExc_TypeError, "bench_bind() expects types or None");
            return nullptr;
        }
    }
    if (target_type == Py_None) {
        PyErr_SetString(PyExc_TypeError, "bench_bind() needs the target type");
        return nullptr;
    }
    if (floor == &g_bench_floors[kNewObj] && arg_type == Py_None) {
        PyErr_SetString(PyExc_TypeError, "new_obj needs the argument's wrapper type");
        return nullptr;
    }
    if (floor == &g_bench_floors[kGetStc] && arg_type == Py_None) {
        PyErr_SetString(PyExc_TypeError, "get_stc needs the result's struct type");
        return nullptr;
    }
    if (floor == &g_bench_floors[kCallIfc] && arg_type == Py_None) {
        PyErr_SetString(PyExc_TypeError, "call_ifc needs the result's interface type");
        return nullptr;
    }
    // A wrapped value is read as its 8 record bytes right after the header.
    if (floor == &g_bench_floors[kNewRec8] &&
        (arg_type == Py_None || reinterpret_cast<PyTypeObject*>(arg_type)->tp_basicsize !=
                                    static_cast<Py_ssize_t>(sizeof(PyObject) + 8))) {
        PyErr_SetString(PyExc_TypeError, "new_rec8 needs a value type of 8 record bytes");
        return nullptr;
    }
    void* entry = probe_bench_entry(assembly, binding_class, method);
    if (entry == nullptr)
        return nullptr;
    PyTypeObject* old_target = floor->target_type;
    PyTypeObject* old_arg = floor->arg_type;
    floor->entry = entry;
    floor->target_type =
        target_type == Py_None ? nullptr : reinterpret_cast<PyTypeObject*>(target_type);
    floor->arg_type = arg_type == Py_None ? nullptr : reinterpret_cast<PyTypeObject*>(arg_type);
    Py_XINCREF(floor->target_type);
    Py_XINCREF(floor->arg_type);
    Py_XDECREF(old_target);
    Py_XDECREF(old_arg);
    Py_RETURN_NONE;
}

// bench_bind_field(value_type, offset): the field floor reads the int32 at
// `offset` in the records of `value_type`.
PyObject* bench_bind_field(PyObject*, PyObject* args) {
    PyObject* type;
    Py_ssize_t offset;
    if (!PyArg_ParseTuple(args, "O!n:bench_bind_field", &PyType_Type, &type, &offset))
        return nullptr;
    const Py_ssize_t record_size =
        reinterpret_cast<PyTypeObject*>(type)->tp_basicsize - static_cast<Py_ssize_t>(sizeof(PyObject));
    if (offset < 0 || offset + static_cast<Py_ssize_t>(sizeof(int32_t)) > record_size) {
        PyErr_SetString(PyExc_ValueError, "bench_bind_field(): the field is not in the record");
        return nullptr;
    }
    Py_INCREF(type);
    Py_XSETREF(g_bench_field_type, reinterpret_cast<PyTypeObject*>(type));
    g_bench_field_offset = offset;
    Py_RETURN_NONE;
}

// ---------------------------------------------------------------------------
// The floors

PyObject* floor_get_f32(PyObject*, PyObject* self) {
    void* entry = bench_entry_of(kGetF32);
    if (entry == nullptr)
        return nullptr;
    if (!PyObject_TypeCheck(self, g_bench_floors[kGetF32].target_type)) {
        PyErr_SetString(PyExc_TypeError, "floor_get_f32() expects the bound type");
        return nullptr;
    }
    const float value = reinterpret_cast<float (*)(void*)>(entry)(bench_handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    return PyFloat_FromDouble(static_cast<double>(value));
}

PyObject* floor_call_3i(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kCall3i);
    PyObject* self;
    int a, b, c;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!iii:floor_call_3i", g_bench_floors[kCall3i].target_type, &self, &a,
                          &b, &c))
        return nullptr;
    reinterpret_cast<void (*)(void*, int32_t, int32_t, int32_t)>(entry)(bench_handle_of(self), a, b, c);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* floor_call_4i(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kCall4i);
    PyObject* self;
    int a, b, c, d;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!iiii:floor_call_4i", g_bench_floors[kCall4i].target_type, &self, &a,
                          &b, &c, &d))
        return nullptr;
    reinterpret_cast<void (*)(void*, int32_t, int32_t, int32_t, int32_t)>(entry)(bench_handle_of(self),
                                                                               a, b, c, d);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* floor_call_fi(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kCallFi);
    PyObject* self;
    float f;
    int i;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!fi:floor_call_fi", g_bench_floors[kCallFi].target_type, &self, &f, &i))
        return nullptr;
    reinterpret_cast<void (*)(void*, float, int32_t)>(entry)(bench_handle_of(self), f, i);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* floor_static_obj(PyObject*, PyObject*) {
    void* entry = bench_entry_of(kStaticObj);
    if (entry == nullptr)
        return nullptr;
    return bench_wrap(g_bench_floors[kStaticObj].target_type, reinterpret_cast<void* (*)()>(entry)());
}

PyObject* floor_static_ready(PyObject*, PyObject*) {
    void* entry = bench_entry_of(kStaticReady);
    if (entry == nullptr)
        return nullptr;
    return reinterpret_cast<PyObject* (*)()>(entry)();
}

PyObject* floor_new_rec8(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kNewRec8);
    PyObject* value;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!:floor_new_rec8", g_bench_floors[kNewRec8].arg_type, &value))
        return nullptr;
    unsigned char record[8];
    std::memcpy(record, reinterpret_cast<const unsigned char*>(value) + sizeof(PyObject),
                sizeof record);
    return bench_wrap(g_bench_floors[kNewRec8].target_type,
                reinterpret_cast<void* (*)(const void*)>(entry)(record));
}

PyObject* floor_new_obj(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kNewObj);
    PyObject* arg;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!:floor_new_obj", g_bench_floors[kNewObj].arg_type, &arg))
        return nullptr;
    return bench_wrap(g_bench_floors[kNewObj].target_type,
                reinterpret_cast<void* (*)(void*)>(entry)(bench_handle_of(arg)));
}

PyObject* floor_field_i32(PyObject*, PyObject* value) {
    if (g_bench_field_type == nullptr || !PyObject_TypeCheck(value, g_bench_field_type)) {
        PyErr_SetString(PyExc_TypeError, "floor_field_i32() expects the bound value type");
        return nullptr;
    }
    int32_t field;
    std::memcpy(&field,
                reinterpret_cast<const unsigned char*>(value) + sizeof(PyObject) + g_bench_field_offset,
                sizeof field);
    return PyLong_FromLong(field);
}

// Like an item read of a list, it asks the length first and refuses an index
// outside it before the item is read.
PyObject* floor_arr_item(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kArrItem);
    void* length_entry = bench_entry_of(kArrLen);
    PyObject* self;
    Py_ssize_t index;
    if (entry == nullptr || length_entry == nullptr ||
        !PyArg_ParseTuple(args, "O!n:floor_arr_item", g_bench_floors[kArrItem].target_type, &self,
                          &index))
        return nullptr;
    const int32_t length = reinterpret_cast<int32_t (*)(void*)>(length_entry)(bench_handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    if (index < 0 || index >= length) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    float value = 0;
    const int32_t status = reinterpret_cast<int32_t (*)(void*, int32_t, float*)>(entry)(
        bench_handle_of(self), static_cast<int32_t>(index), &value);
    if (status != 0) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    return PyFloat_FromDouble(static_cast<double>(value));
}

PyObject* floor_arr_slice(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kArrSlice);
    PyObject* self;
    Py_ssize_t n;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!n:floor_arr_slice", g_bench_floors[kArrSlice].target_type, &self, &n))
        return nullptr;
    PyObject* list = PyList_New(n);
    if (list == nullptr)
        return nullptr;
    auto read = reinterpret_cast<float (*)(void*, int32_t)>(entry);
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PyFloat_FromDouble(read(bench_handle_of(self), static_cast<int32_t>(i)));
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, i, item);
    }
    return list;
}

PyObject* floor_set_list(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kSetList);
    PyObject *self, *list;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!O!:floor_set_list", g_bench_floors[kSetList].target_type, &self,
                          &PyList_Type, &list))
        return nullptr;
    const VariantArg arg{2, list};
    reinterpret_cast<void (*)(void*, const VariantArg*)>(entry)(bench_handle_of(self), &arg);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* floor_get_bool(PyObject*, PyObject* self) {
    void* entry = bench_entry_of(kGetBool);
    if (entry == nullptr)
        return nullptr;
    if (!PyObject_TypeCheck(self, g_bench_floors[kGetBool].target_type)) {
        PyErr_SetString(PyExc_TypeError, "floor_get_bool() expects the bound type");
        return nullptr;
    }
    const bool value = reinterpret_cast<bool (*)(void*)>(entry)(bench_handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(value);
}

PyObject* floor_call_s(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kCallS);
    PyObject *self, *text;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!U:floor_call_s", g_bench_floors[kCallS].target_type, &self, &text) ||
        PyUnicode_READY(text) < 0)
        return nullptr;
    const PyStringArg arg{static_cast<int32_t>(PyUnicode_GET_LENGTH(text)),
                          static_cast<int32_t>(PyUnicode_KIND(text)), PyUnicode_DATA(text)};
    return bench_wrap(g_bench_floors[kCallS].target_type,
                reinterpret_cast<void* (*)(void*, const PyStringArg*)>(entry)(bench_handle_of(self), &arg));
}

PyObject* floor_new_none(PyObject*, PyObject*) {
    void* entry = bench_entry_of(kNewNone);
    if (entry == nullptr)
        return nullptr;
    return bench_wrap(g_bench_floors[kNewNone].target_type, reinterpret_cast<void* (*)()>(entry)());
}

PyObject* floor_new_dd(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kNewDd);
    double a, b;
    if (entry == nullptr || !PyArg_ParseTuple(args, "dd:floor_new_dd", &a, &b))
        return nullptr;
    return bench_wrap(g_bench_floors[kNewDd].target_type,
                reinterpret_cast<void* (*)(double, double)>(entry)(a, b));
}

PyObject* floor_new_ddd(PyObject*, PyObject* args) {
    void* entry = bench_entry_of(kNewDdd);
    double a, b, c;
    if (entry == nullptr || !PyArg_ParseTuple(args, "ddd:floor_new_ddd", &a, &b, &c))
        return nullptr;
    return bench_wrap(g_bench_floors[kNewDdd].target_type,
                reinterpret_cast<void* (*)(double, double, double)>(entry)(a, b, c), 1);
}

PyObject* floor_get_stc(PyObject*, PyObject* self) {
    void* entry = bench_entry_of(kGetStc);
    if (entry == nullptr)
        return nullptr;
    if (!PyObject_TypeCheck(self, g_bench_floors[kGetStc].target_type)) {
        PyErr_SetString(PyExc_TypeError, "floor_get_stc() expects the bound type");
        return nullptr;
    }
    return bench_wrap(g_bench_floors[kGetStc].arg_type,
                reinterpret_cast<void* (*)(void*)>(entry)(bench_handle_of(self)), 1);
}

// An interface result: the entry point writes the handle into an out record,
// wrapped in the declared interface type as it stands (no run-time type).
PyObject* floor_call_ifc(PyObject*, PyObject* self) {
    void* entry = bench_entry_of(kCallIfc);
    if (entry == nullptr)
        return nullptr;
    if (!PyObject_TypeCheck(self, g_bench_floors[kCallIfc].target_type)) {
        PyErr_SetString(PyExc_TypeError, "floor_call_ifc() expects the bound type");
        return nullptr;
    }
    PyObjectOutArg out{};
    reinterpret_cast<void (*)(void*, PyObjectOutArg*)>(entry)(bench_handle_of(self), &out);
    return bench_wrap(g_bench_floors[kCallIfc].arg_type, out.handle);
}

PyObject* floor_get_i32(PyObject*, PyObject* self) {
    void* entry = bench_entry_of(kGetI32);
    if (entry == nullptr)
        return nullptr;
    if (!PyObject_TypeCheck(self, g_bench_floors[kGetI32].target_type)) {
        PyErr_SetString(PyExc_TypeError, "floor_get_i32() expects the bound type");
        return nullptr;
    }
    const int32_t value = reinterpret_cast<int32_t (*)(void*)>(entry)(bench_handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLong(value);
}

// ---------------------------------------------------------------------------
// Allocation counter: a hook in front of the object and memory allocators
// while it counts; frees are not counted.

struct CountingHook {
    PyMemAllocatorDomain domain;
    PyMemAllocatorEx next;
};

CountingHook g_hooks[] = {{PYMEM_DOMAIN_MEM, {}}, {PYMEM_DOMAIN_OBJ, {}}};
uint64_t g_allocations = 0;

void* counting_malloc(void* ctx, size_t size) {
    ++g_allocations;
    const PyMemAllocatorEx& next = static_cast<CountingHook*>(ctx)->next;
    return next.malloc(next.ctx, size);
}

void* counting_calloc(void* ctx, size_t count, size_t size) {
    ++g_allocations;
    const PyMemAllocatorEx& next = static_cast<CountingHook*>(ctx)->next;
    return next.calloc(next.ctx, count, size);
}

void* counting_realloc(void* ctx, void* ptr, size_t size) {
    ++g_allocations;
    const PyMemAllocatorEx& next = static_cast<CountingHook*>(ctx)->next;
    return next.realloc(next.ctx, ptr, size);
}

void counting_free(void* ctx, void* ptr) {
    const PyMemAllocatorEx& next = static_cast<CountingHook*>(ctx)->next;
    next.free(next.ctx, ptr);
}

void hooks_install() {
    for (CountingHook& hook : g_hooks) {
        PyMem_GetAllocator(hook.domain, &hook.next);
        PyMemAllocatorEx counting = {&hook, counting_malloc, counting_calloc, counting_realloc,
                                     counting_free};
        PyMem_SetAllocator(hook.domain, &counting);
    }
}

void hooks_remove() {
    for (CountingHook& hook : g_hooks)
        PyMem_SetAllocator(hook.domain, &hook.next);
}

// Exception counter: while it counts, the constructor of every built-in
// exception type counts its calls, then does its work. A class made in
// Python without a __new__ of its own copied the built-in constructor when
// it was made and is not counted; the errors of the interpreter and of the
// runtime are made from the built-in types.

struct ConstructorHook {
    PyTypeObject* type;
    newfunc next;
};

std::vector<ConstructorHook> g_constructors;
uint64_t g_exceptions = 0;

PyObject* counting_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
    ++g_exceptions;
    for (PyTypeObject* base = type; base != nullptr; base = base->tp_base) {
        for (const ConstructorHook& hook : g_constructors) {
            if (hook.type == base)
                return hook.next(type, args, kwds);
        }
    }
    PyErr_SetString(PyExc_SystemError, "no exception constructor to count");
    return nullptr;
}

// The built-in (static) types among `type` and its subclasses, each once.
bool collect_builtin_exceptions(PyTypeObject* type, std::vector<PyTypeObject*>& found) {
    for (PyTypeObject* known : found) {
        if (known == type)
            return true;
    }
    if (!(type->tp_flags & Py_TPFLAGS_HEAPTYPE) && type->tp_new != nullptr)
        found.push_back(type);
    PyObject* subclasses = PyObject_CallMethod(reinterpret_cast<PyObject*>(type),
                                               "__subclasses__", nullptr);
    if (subclasses == nullptr)
        return false;
    bool ok = PyList_Check(subclasses);
    for (Py_ssize_t i = 0; ok && i < PyList_GET_SIZE(subclasses); ++i)
        ok = collect_builtin_exceptions(
            reinterpret_cast<PyTypeObject*>(PyList_GET_ITEM(subclasses, i)), found);
    Py_DECREF(subclasses);
    return ok;
}

// The built-in exception types are found once, on first use (after that
// the counter allocates nothing of its own).
bool constructors_install() {
    static std::vector<PyTypeObject*> types;
    if (types.empty() &&
        !collect_builtin_exceptions(reinterpret_cast<PyTypeObject*>(PyExc_BaseException), types)) {
        types.clear();
        return false;
    }
    g_constructors.clear();
    for (PyTypeObject* type : types) {
        g_constructors.push_back({type, type->tp_new});
        type->tp_new = counting_new;
    }
    return true;
}

void constructors_remove() {
    for (const ConstructorHook& hook : g_constructors)
        hook.type->tp_new = hook.next;
    g_constructors.clear();
}

// A call as the interpreter makes it for `target(a, b, k=c)`: an argument
// vector with the keyword names apart (no dict is built for the callee).
class InterpreterCall {
public:
    // 0, or -1 with an error set.
    int prepare(PyObject* target, PyObject* args, PyObject* kwargs) {
        m_target = target;
        const Py_ssize_t nargs = PyTuple_GET_SIZE(args);
        m_nargs = nargs;
        for (Py_ssize_t i = 0; i < nargs; ++i)
            m_stack.push_back(PyTuple_GET_ITEM(args, i));
        if (kwargs != nullptr && PyDict_Size(kwargs) != 0) {
            m_kwnames = PyTuple_New(PyDict_Size(kwargs));
            if (m_kwnames == nullptr)
                return -1;
            Py_ssize_t pos = 0, index = 0;
            PyObject *key, *value;
            while (PyDict_Next(kwargs, &pos, &key, &value)) {
                Py_INCREF(key);
                PyTuple_SET_ITEM(m_kwnames, index++, key);
                m_stack.push_back(value);
            }
        }
        return 0;
    }
    ~InterpreterCall() { Py_XDECREF(m_kwnames); }
    PyObject* operator()() const {
#if PY_VERSION_HEX >= 0x03090000
        return PyObject_Vectorcall(m_target, m_stack.data(), static_cast<size_t>(m_nargs),
                                   m_kwnames);
#elif PY_VERSION_HEX >= 0x03080000
        return _PyObject_Vectorcall(m_target, m_stack.data(), static_cast<size_t>(m_nargs),
                                    m_kwnames);
#else
        // Before 3.8 the interpreter's own entry point for this form.
        return _PyObject_FastCallKeywords(m_target, const_cast<PyObject**>(m_stack.data()),
                                          m_nargs, m_kwnames);
#endif
    }

private:
    PyObject* m_target = nullptr;
    std::vector<PyObject*> m_stack;
    Py_ssize_t m_nargs = 0;
    PyObject* m_kwnames = nullptr;
};

// One use of a benchmark target: `what` is an attribute name (a read of
// target.what) or an argument tuple (a call target(*what, **kwargs), made as
// the interpreter makes it).
class BenchUse {
public:
    // 0, or -1 with an error set.
    int prepare(const char* caller, PyObject* target, PyObject* what, PyObject* kwargs) {
        m_target = target;
        m_what = what;
        m_is_read = PyUnicode_Check(what);
        if (!m_is_read && !PyTuple_Check(what)) {
            PyErr_Format(PyExc_TypeError, "%s() expects a name or a tuple", caller);
            return -1;
        }
        return m_is_read ? 0 : m_call.prepare(target, what, kwargs);
    }
    // `n` uses, each result dropped as it comes; false when one failed.
    bool run(Py_ssize_t n) const {
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* result = m_is_read ? PyObject_GetAttr(m_target, m_what) : m_call();
            if (result == nullptr)
                return false;
            Py_DECREF(result);
        }
        return true;
    }

private:
    PyObject* m_target = nullptr;
    PyObject* m_what = nullptr;
    bool m_is_read = false;
    InterpreterCall m_call;
};

// bench_count_allocations(n, target, what[, kwargs]): n uses of the target
// (BenchUse). The numbers of allocations and of exception objects made, as
// a pair.
PyObject* bench_count_allocations(PyObject*, PyObject* args) {
    Py_ssize_t n;
    PyObject *target, *what, *kwargs = nullptr;
    if (!PyArg_ParseTuple(args, "nOO|O!:bench_count_allocations", &n, &target, &what,
                          &PyDict_Type, &kwargs))
        return nullptr;
    BenchUse use;
    if (use.prepare("bench_count_allocations", target, what, kwargs) < 0)
        return nullptr;
    if (!constructors_install())
        return nullptr;
    g_allocations = 0;
    g_exceptions = 0;
    hooks_install();
    const bool ok = use.run(n);
    hooks_remove();
    constructors_remove();
    if (!ok)
        return nullptr;
    return Py_BuildValue("KK", static_cast<unsigned long long>(g_allocations),
                         static_cast<unsigned long long>(g_exceptions));
}

// bench_count_instructions(label, warmup, n, target, what[, kwargs]): under
// callgrind (started with --instr-atstart=no --collect-atstart=no), `warmup`
// uses of the target (BenchUse) with instrumentation on but nothing
// collected, then `n` uses collected, dumped as one profile part named
// `label`. Instrumentation stays on from the first count (turning it off
// and on again costs more than it saves). Whether the process runs under
// valgrind; outside it, neither loop runs.
PyObject* bench_count_instructions(PyObject*, PyObject* args) {
    const char* label;
    Py_ssize_t warmup, n;
    PyObject *target, *what, *kwargs = nullptr;
    if (!PyArg_ParseTuple(args, "snnOO|O!:bench_count_instructions", &label, &warmup, &n,
                          &target, &what, &PyDict_Type, &kwargs))
        return nullptr;
    BenchUse use;
    if (use.prepare("bench_count_instructions", target, what, kwargs) < 0)
        return nullptr;
#if KORVEX_PROBE_HAS_CALLGRIND
    if (!RUNNING_ON_VALGRIND)
        Py_RETURN_FALSE;
    CALLGRIND_START_INSTRUMENTATION;
    bool ok = use.run(warmup);
    if (ok) {
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        ok = use.run(n);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(label);
    }
    if (!ok)
        return nullptr;
    Py_RETURN_TRUE;
#else
    (void)label;
    (void)warmup;
    (void)n;
    PyErr_SetString(PyExc_RuntimeError, "the probe was built without valgrind's callgrind.h");
    return nullptr;
#endif
}

PyMethodDef bench_functions[] = {
    {"bench_bind", bench_bind, METH_VARARGS, nullptr},
    {"bench_bind_field", bench_bind_field, METH_VARARGS, nullptr},
    {"bench_count_allocations", bench_count_allocations, METH_VARARGS, nullptr},
    {"bench_count_instructions", bench_count_instructions, METH_VARARGS, nullptr},
    {"floor_get_f32", floor_get_f32, METH_O, nullptr},
    {"floor_call_3i", floor_call_3i, METH_VARARGS, nullptr},
    {"floor_call_4i", floor_call_4i, METH_VARARGS, nullptr},
    {"floor_call_fi", floor_call_fi, METH_VARARGS, nullptr},
    {"floor_static_obj", floor_static_obj, METH_NOARGS, nullptr},
    {"floor_static_ready", floor_static_ready, METH_NOARGS, nullptr},
    {"floor_new_rec8", floor_new_rec8, METH_VARARGS, nullptr},
    {"floor_new_obj", floor_new_obj, METH_VARARGS, nullptr},
    {"floor_field_i32", floor_field_i32, METH_O, nullptr},
    {"floor_get_bool", floor_get_bool, METH_O, nullptr},
    {"floor_call_s", floor_call_s, METH_VARARGS, nullptr},
    {"floor_new_none", floor_new_none, METH_NOARGS, nullptr},
    {"floor_new_dd", floor_new_dd, METH_VARARGS, nullptr},
    {"floor_new_ddd", floor_new_ddd, METH_VARARGS, nullptr},
    {"floor_get_stc", floor_get_stc, METH_O, nullptr},
    {"floor_call_ifc", floor_call_ifc, METH_O, nullptr},
    {"floor_get_i32", floor_get_i32, METH_O, nullptr},
    {"floor_arr_item", floor_arr_item, METH_VARARGS, nullptr},
    {"floor_arr_slice", floor_arr_slice, METH_VARARGS, nullptr},
    {"floor_set_list", floor_set_list, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_bench(PyObject* module) {
    return PyModule_AddFunctions(module, bench_functions);
}
