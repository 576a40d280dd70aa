// The floors of the call-overhead benchmark shared by its probe units: the
// entry points bound by bench_bind (probe_bench.cpp) and the helpers every
// floor uses to reach a wrapper's handle and to wrap a result.
#pragma once

#include <Python.h>

#include "objects/py_clr_object.h"

// One floor: its bound entry point, the type its target must have (or
// that its result is made of) and the type of its argument where it takes
// a wrapped value.
struct BenchFloor {
    const char* kind;
    void* entry;
    PyTypeObject* target_type;
    PyTypeObject* arg_type;
};

enum BenchFloorIndex { kGetF32, kCall3i, kCall4i, kCallFi, kStaticObj, kNewRec8, kNewObj, kArrItem,
                       kArrLen, kArrSlice, kSetList, kGetBool, kCallS, kNewNone, kNewDd, kGetStc,
                       kCallIfc, kGetI32, kStaticReady, kNewDdd, kBenchFloorCount };

extern BenchFloor g_bench_floors[kBenchFloorCount];

// The value type whose records the field floor reads, and the offset of the
// int32 field in the record.
extern PyTypeObject* g_bench_field_type;
extern Py_ssize_t g_bench_field_offset;

inline void* bench_handle_of(PyObject* obj) {
    return reinterpret_cast<PyClrObject*>(obj)->handle;
}

// The entry point of a floor, or NULL with RuntimeError when never bound.
inline void* bench_entry_of(BenchFloorIndex index) {
    void* entry = g_bench_floors[index].entry;
    if (entry == nullptr)
        PyErr_Format(PyExc_RuntimeError, "floor '%s' is not bound", g_bench_floors[index].kind);
    return entry;
}

// A new wrapper of `type` that owns `handle` (an object's, or a struct's
// when `is_struct`), made the way a hand-written binding would: plain
// allocation, handle stored.
inline PyObject* bench_wrap(PyTypeObject* type, void* handle, int is_struct = 0) {
    if (handle == nullptr) {
        if (PyErr_Occurred())
            return nullptr;
        Py_RETURN_NONE;
    }
    PyObject* obj = PyErr_Occurred() ? nullptr : type->tp_alloc(type, 0);
    if (obj == nullptr) {
        PyShClrHandle_Release(handle, is_struct);
        return nullptr;
    }
    reinterpret_cast<PyClrObject*>(obj)->handle = handle;
    return obj;
}

// What the pybind11 peer of the benchmark (bench/peer) takes from the probe,
// through the capsule "_korvex_rtprobe.bench_peer_api": the same bound
// entry points, and the probe's own ways to reach a handle, wrap a result and
// give a handle back.
struct BenchPeerApi {
    BenchFloor* floors;
    PyTypeObject** field_type;
    Py_ssize_t* field_offset;
    void* (*handle_of)(PyObject* obj);
    PyObject* (*wrap)(PyTypeObject* type, void* handle, int is_struct);
    void (*release)(void* handle, int32_t is_struct);
};
#define KORVEX_BENCH_PEER_API "_korvex_rtprobe.bench_peer_api"
