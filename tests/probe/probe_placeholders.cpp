// Probe unit of the placeholder wrappers: the probe's own `_interop` module
// and the placeholders' "O&" converters, which only generated code calls.
#include <cstring>

#include "probe.h"
#include "placeholders/py_array_conv.h"
#include "placeholders/py_arrlist_conv.h"
#include "placeholders/py_colbase_conv.h"
#include "placeholders/py_icol_conv.h"
#include "placeholders/py_idisposable_conv.h"
#include "placeholders/py_ilist_conv.h"
#include "placeholders/py_iter_conv.h"
#include "placeholders/py_iterable_conv.h"
#include "placeholders/py_rocolbase_conv.h"
#include "placeholders/py_stream_conv.h"
#include "pygn_core.h"
#include "start/py_interop_wrappers.h"

namespace {

PyObject* g_interop = nullptr;

// Generic enumerables of the probe's assembly (testbed/managed/probe/probe_generic.cpp)
// behind the IEnumerable argument converters of the generic core.
struct ProbeVector2Enumerable {
    static constexpr const char* kEnumerableHelper = "Korvex.Marlux.Generic.SiApiEnumerable_9F9569E6";
    static constexpr int kEnumerableForm = 1;
};
struct ProbeVector3Enumerable {
    static constexpr const char* kEnumerableHelper = "Korvex.Marlux.Generic.SiApiEnumerable_361B67C0";
    static constexpr int kEnumerableForm = 2;
};

// The probe's `_interop` module, built once.
PyObject* probe_ph_interop(PyObject*, PyObject*) {
    if (g_interop == nullptr) {
        g_interop = wrpPye_mlit_FFFFFFFF_interop_wrappers();
        if (g_interop == nullptr)
            return nullptr;
    }
    Py_INCREF(g_interop);
    return g_interop;
}

using Converter = int (*)(PyObject*, VariantArg*);

const struct {
    const char* kind;
    Converter convert;
} k_converters[] = {
    {"idisposable", wrpPye_conv_py_to_clr_idisposable},
    {"iter", wrpPye_conv_py_to_clr_iter},
    {"iterable", wrpPye_conv_py_to_clr_iterable},
    {"icollection", wrpPye_conv_py_to_clr_icollection},
    {"ilist", wrpPye_conv_py_to_clr_ilist},
    {"array", wrpPye_conv_py_to_clr_array},
    {"arrlist", wrpPye_conv_py_to_clr_arrlist},
    {"colbase", wrpPye_conv_py_to_clr_colbase},
    {"rocolbase", wrpPye_conv_py_to_clr_rocolbase},
    {"stream", wrpPye_conv_py_to_clr_stream},
    {"iterable_9F9569E6", PyShGnIterable<ProbeVector2Enumerable>::convert},
    {"iterable_361B67C0", PyShGnIterable<ProbeVector3Enumerable>::convert},
};

// ph_convert(kind, value): (variant kind, value as an int or None) of the
// kind's converter, from a zeroed record; its error propagates.
PyObject* probe_ph_convert(PyObject*, PyObject* args) {
    const char* kind;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sO:ph_convert", &kind, &value))
        return nullptr;
    for (const auto& row : k_converters) {
        if (std::strcmp(row.kind, kind) != 0)
            continue;
        VariantArg out{};
        if (row.convert(value, &out) != 1)
            return nullptr;
        if (out.value == nullptr)
            return Py_BuildValue("(iO)", out.kind, Py_None);
        return Py_BuildValue("(iN)", out.kind, PyLong_FromVoidPtr(out.value));
    }
    PyErr_Format(PyExc_ValueError, "no converter '%s'", kind);
    return nullptr;
}

PyMethodDef probe_functions[] = {
    {"ph_interop", probe_ph_interop, METH_NOARGS, nullptr},
    {"ph_convert", probe_ph_convert, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int probe_register_placeholders(PyObject* module) {
    return PyModule_AddFunctions(module, probe_functions);
}
