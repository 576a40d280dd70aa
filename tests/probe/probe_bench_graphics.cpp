// Floors of the drawing surface's benchmark rows (bench/graphics.py): a line
// drawn with four ints, a string drawn at two floats, and a string measured
// with its two by-reference counts. Each parses with CPython's plain
// argument parser, calls its managed entry point bound by name through the
// host, and builds its result and outputs directly, nothing else.
#include "probe.h"

#include <cstdint>
#include <cstring>

#include "base/py_records.h"
#include "objects/py_clr_object.h"

namespace {

enum GraphicsFloorIndex { kDrawLineI4, kDrawStringF2, kMeasureByRef, kFloorCount };

struct GraphicsFloor {
    const char* kind;
    void* entry;
    PyTypeObject* types[4];  // the wrapper and value types the parser checks, in order
};

GraphicsFloor g_floors[kFloorCount] = {
    {"draw_line_i4", nullptr, {}},   // (Graphics, Pen, 4 ints)
    {"draw_string_f2", nullptr, {}},  // (Graphics, str, Font, Brush, 2 floats)
    {"measure_byref", nullptr, {}},   // (Graphics, str, Font, SizeF, StringFormat, list, list)
};

void* floor_entry(GraphicsFloorIndex index) {
    void* entry = g_floors[index].entry;
    if (entry == nullptr)
        PyErr_Format(PyExc_RuntimeError, "floor '%s' is not bound", g_floors[index].kind);
    return entry;
}

void* handle_of(PyObject* obj) { return reinterpret_cast<PyClrObject*>(obj)->handle; }

PyStringArg string_of(PyObject* text) {
    return {static_cast<int32_t>(PyUnicode_GET_LENGTH(text)),
            static_cast<int32_t>(PyUnicode_KIND(text)), PyUnicode_DATA(text)};
}

// bench_graphics_bind(kind, assembly, binding_class, method, types): `types`
// a tuple of up to four types.
PyObject* bench_graphics_bind(PyObject*, PyObject* args) {
    const char *kind, *assembly, *binding_class, *method;
    PyObject* types;
    if (!PyArg_ParseTuple(args, "ssssO!:bench_graphics_bind", &kind, &assembly, &binding_class,
                          &method, &PyTuple_Type, &types))
        return nullptr;
    GraphicsFloor* floor = nullptr;
    for (GraphicsFloor& candidate : g_floors) {
        if (std::strcmp(candidate.kind, kind) == 0)
            floor = &candidate;
    }
    if (floor == nullptr || PyTuple_GET_SIZE(types) > 4) {
        PyErr_Format(PyExc_ValueError, "unknown floor '%s' or too many types", kind);
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(types); ++i) {
        if (!PyType_Check(PyTuple_GET_ITEM(types, i))) {
            PyErr_SetString(PyExc_TypeError, "bench_graphics_bind takes types");
            return nullptr;
        }
    }
    void* entry = probe_bench_entry(assembly, binding_class, method);
    if (entry == nullptr)
        return nullptr;
    for (Py_ssize_t i = 0; i < 4; ++i) {
        PyObject* type = i < PyTuple_GET_SIZE(types) ? PyTuple_GET_ITEM(types, i) : nullptr;
        Py_XINCREF(type);
        Py_XDECREF(floor->types[i]);
        floor->types[i] = reinterpret_cast<PyTypeObject*>(type);
    }
    floor->entry = entry;
    Py_RETURN_NONE;
}

// draw_line(pen, x1, y1, x2, y2) through its Int32 form.
PyObject* floor_draw_line_i4(PyObject*, PyObject* args) {
    void* entry = floor_entry(kDrawLineI4);
    PyTypeObject* const* types = g_floors[kDrawLineI4].types;
    PyObject *self, *pen;
    int x1, y1, x2, y2;
    if (entry == nullptr || !PyArg_ParseTuple(args, "O!O!iiii:floor_draw_line_i4", types[0],
                                              &self, types[1], &pen, &x1, &y1, &x2, &y2))
        return nullptr;
    reinterpret_cast<void (*)(void*, void*, int32_t, int32_t, int32_t, int32_t)>(entry)(
        handle_of(self), handle_of(pen), x1, y1, x2, y2);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

// draw_string(s, font, brush, x, y) through its first form.
PyObject* floor_draw_string_f2(PyObject*, PyObject* args) {
    void* entry = floor_entry(kDrawStringF2);
    PyTypeObject* const* types = g_floors[kDrawStringF2].types;
    PyObject *self, *text, *font, *brush;
    float x, y;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!UO!O!ff:floor_draw_string_f2", types[0], &self, &text,
                          types[1], &font, types[2], &brush, &x, &y) ||
        PyUnicode_READY(text) < 0)
        return nullptr;
    const PyStringArg s = string_of(text);
    reinterpret_cast<void (*)(void*, const PyStringArg*, void*, void*, float, float)>(entry)(
        handle_of(self), &s, handle_of(font), handle_of(brush), x, y);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

// The in value of a by-reference list: its first item, or 0.
bool in_value(PyObject* list, int32_t* value) {
    *value = 0;
    if (PyList_GET_SIZE(list) == 0 || PyList_GET_ITEM(list, 0) == Py_None)
        return true;
    const long item = PyLong_AsLong(PyList_GET_ITEM(list, 0));
    *value = static_cast<int32_t>(item);
    return !(item == -1 && PyErr_Occurred());
}

int store(PyObject* list, PyObject* value) {
    if (PyList_GET_SIZE(list) == 0)
        return PyList_Append(list, value);
    Py_INCREF(value);
    return PyList_SetItem(list, 0, value);
}

// measure_string(text, font, layout_area, string_format, characters_fitted,
// lines_filled): a new SizeF, the two counts stored into their lists.
PyObject* floor_measure_byref(PyObject*, PyObject* args) {
    void* entry = floor_entry(kMeasureByRef);
    PyTypeObject* const* types = g_floors[kMeasureByRef].types;
    PyObject *self, *text, *font, *area, *format, *fitted, *filled;
    if (entry == nullptr ||
        !PyArg_ParseTuple(args, "O!UO!O!O!O!O!:floor_measure_byref", types[0], &self, &text,
                          types[1], &font, types[2], &area, types[3], &format, &PyList_Type,
                          &fitted, &PyList_Type, &filled) ||
        PyUnicode_READY(text) < 0)
        return nullptr;
    int32_t fitted_in = 0, filled_in = 0;
    if (!in_value(fitted, &fitted_in) || !in_value(filled, &filled_in))
        return nullptr;
    // A value object holds its record right after the object header.
    alignas(8) unsigned char layout[32] = {}, result[32] = {};
    const std::size_t record_size =
        static_cast<std::size_t>(types[2]->tp_basicsize) - sizeof(PyObject);
    if (record_size > sizeof layout) {
        PyErr_SetString(PyExc_TypeError, "measure_byref takes a value type of 32 bytes at most");
        return nullptr;
    }
    std::memcpy(layout, reinterpret_cast<const unsigned char*>(area) + sizeof(PyObject),
                record_size);
    int32_t fitted_out = 0, filled_out = 0;
    const PyStringArg s = string_of(text);
    reinterpret_cast<void (*)(void*, const PyStringArg*, void*, const void*, void*, int32_t,
                              int32_t*, int32_t, int32_t*, void*)>(entry)(
        handle_of(self), &s, handle_of(font), layout, handle_of(format), fitted_in, &fitted_out,
        filled_in, &filled_out, result);
    if (PyErr_Occurred())
        return nullptr;
    PyObject* size = types[2]->tp_alloc(types[2], 0);
    PyObject* first = size ? PyLong_FromLong(fitted_out) : nullptr;
    PyObject* second = first ? PyLong_FromLong(filled_out) : nullptr;
    if (second == nullptr || store(fitted, first) < 0 || store(filled, second) < 0) {
        Py_XDECREF(size);
        Py_XDECREF(first);
        Py_XDECREF(second);
        return nullptr;
    }
    std::memcpy(reinterpret_cast<unsigned char*>(size) + sizeof(PyObject), result, record_size);
    Py_DECREF(first);
    Py_DECREF(second);
    return size;
}

PyMethodDef bench_graphics_functions[] = {
    {"bench_graphics_bind", bench_graphics_bind, METH_VARARGS, nullptr},
    {"floor_draw_line_i4", floor_draw_line_i4, METH_VARARGS, nullptr},
    {"floor_draw_string_f2", floor_draw_string_f2, METH_VARARGS, nullptr},
    {"floor_measure_byref", floor_measure_byref, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_bench_graphics(PyObject* module) {
    return PyModule_AddFunctions(module, bench_graphics_functions);
}
