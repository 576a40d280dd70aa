/*
 * Creates a private module from a definition and a table of wrapper types, and uses that to build
 * `_interop`. Each row travels through readying, interface marks, host and castable marks, and
 * finally the module attribute, so a row is the single description of its type. The builder is
 * shared: another private submodule can pass its own table and choose whether all types are
 * readied up front. Failures leave an ImportError set and release the module, so a caller sees
 * either a complete module or NULL.
 */
#include "start/py_interop_wrappers.h"

#include "base/py_module_config.h"
#include "callbacks/py_buffer_view.h"
#include "errors/py_exception_extensions.h"
#include "objects/py_markattrs.h"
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
#include "start/py_module_protocol.h"

namespace {

// ---------------------------------------------------------------------------
// _interop

PyModuleDef interop_module = PyShModule_PlainDef(KORVEX_NAME("_marlux._interop"));

// Row order matters, because this table is built without `ready_all_first`: an interface type must
// stand above the rows that list it, so that it is readied before it is stored in their marks.
// `_ColBaseWrapper`, for example, refers to three types readied by earlier rows. Keep the used
// interface slots at the front and the null ones behind them.
const PyShWrapperTypeRow k_interop_types[] = {
    {"_IDisposableWrapper", &wrpPye_tyds_IDisposableWrapper, true, {nullptr, nullptr, nullptr, nullptr}},
    {"_IterWrapper", &wrpPye_tyds_IterWrapper, true, {nullptr, nullptr, nullptr, nullptr}},
    {"_IterableWrapper", &wrpPye_tyds_IterableWrapper, true, {nullptr, nullptr, nullptr, nullptr}},
    {"_IColWrapper", &wrpPye_tyds_IColWrapper, true, {&wrpPye_tyds_IterableWrapper, nullptr, nullptr, nullptr}},
    {"_IListWrapper", &wrpPye_tyds_IListWrapper, true,
     {&wrpPye_tyds_IterableWrapper, &wrpPye_tyds_IColWrapper, nullptr, nullptr}},
    {"_RoColBaseWrapper", &wrpPye_tyds_RoColBaseWrapper, true,
     {&wrpPye_tyds_IterableWrapper, &wrpPye_tyds_IColWrapper, nullptr, nullptr}},
    {"_ColBaseWrapper", &wrpPye_tyds_ColBaseWrapper, true,
     {&wrpPye_tyds_IterableWrapper, &wrpPye_tyds_IColWrapper, &wrpPye_tyds_IListWrapper, nullptr}},
    {"_ArrayWrapper", &wrpPye_tyds_ArrayWrapper, true,
     {&wrpPye_tyds_IterableWrapper, &wrpPye_tyds_IColWrapper, &wrpPye_tyds_IListWrapper, nullptr}},
    {"_ArrListWrapper", &wrpPye_tyds_ArrListWrapper, true,
     {&wrpPye_tyds_IterableWrapper, &wrpPye_tyds_IColWrapper, &wrpPye_tyds_IListWrapper, nullptr}},
    {"_ShlBufferView", &PyShShlBufferView_Type, false, {nullptr, nullptr, nullptr, nullptr}},
    {"_StreamWrapper", &wrpPye_tyds_StreamWrapper, true, {&wrpPye_tyds_IDisposableWrapper, nullptr, nullptr, nullptr}},
};

// ---------------------------------------------------------------------------
// Private submodules of wrapper types

int interface_count(const PyShWrapperTypeRow& row) {
    int count = 0;
    // Counts the non-null slots wherever they stand, while the caller reads them from slot 0 on.
    // {A, B, null, null} gives 2 and passes A and B; a gap such as {A, null, B, null} would also
    // give 2 but pass A and null.
    for (PyTypeObject* ifc : row.interfaces) {
        count += ifc != nullptr ? 1 : 0;
    }
    return count;
}

using IfcsMarkSetter = int (*)(PyTypeObject*, int, ...);

// The setter is variadic, so the count it receives must match the pointers that follow, which is
// why each count has its own call. A row without interfaces would land in the default branch with
// four nulls; the caller therefore tests the count first. The setter's result is passed on
// unchanged, with 0 meaning failure.
int set_interface_marks(IfcsMarkSetter setter, const PyShWrapperTypeRow& row) {
    PyTypeObject* const* ifc = row.interfaces;
    switch (interface_count(row)) {
    case 1: return setter(row.type, 1, ifc[0]);
    case 2: return setter(row.type, 2, ifc[0], ifc[1]);
    case 3: return setter(row.type, 3, ifc[0], ifc[1], ifc[2]);
    default: return setter(row.type, 4, ifc[0], ifc[1], ifc[2], ifc[3]);
    }
}

int ready_wrapper_type(const PyShWrapperTypeRow& row) {
    if (PyType_Ready(row.type) < 0) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_ReadyType, row.type->tp_name);
        return -1;
    }
    return 0;
}

// Marks and adds one readied type to `module` (named `module_name`). 0, or
// -1 with an ImportError set.
int mark_and_add_wrapper_type(PyObject* module, const char* module_name,
                              const PyShWrapperTypeRow& row) {
    PyTypeObject* type = row.type;
    if (interface_count(row) > 0) {
        // The markers report failure as 0, the reverse of the -1 used by the functions in this
        // file.
        if (set_interface_marks(fn_set_additional_ifcs_markattr, row) == 0) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_AdditionalIfcsMarker,
                                                     type->tp_name);
            return -1;
        }
        if (set_interface_marks(fn_set_implicit_ifcs_markattr, row) == 0) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_ImplicitIfcsMarker,
                                                     type->tp_name);
            return -1;
        }
    }
    if (row.clr_marks) {
        if (fn_set_obj_type_host_markattr(type) == 0) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_HostMarker, type->tp_name);
            return -1;
        }
        if (fn_set_castable_type_markattr(type, Py_None) == 0) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_CastableMarker, type->tp_name);
            return -1;
        }
    }
    // PyModule_AddObject takes over a reference only when it succeeds. The extra one taken here is
    // what the module keeps, and the failure branch has to give it back itself.
    Py_INCREF(type);
    if (PyModule_AddObject(module, row.attribute, reinterpret_cast<PyObject*>(type)) < 0) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_AddType, module_name, type->tp_name);
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

}  // namespace

PyObject* PyShModule_CreateWithTypes(PyModuleDef* def, const PyShWrapperTypeRow* rows,
                                     std::size_t count, bool ready_all_first) {
    PyObject* module = PyModule_Create(def);
    if (module == nullptr) {
        PyShlErr_ModuleInitializationInternalError(kPyShInit_CreateModule, def->m_name);
        return nullptr;
    }
    // Either every type is readied before the first is marked, or each
    // type is readied, marked and added before the next.
    for (std::size_t i = 0; ready_all_first && i < count; ++i) {
        // Needed when a row may refer to a type further down the table: after this loop the order
        // of rows no longer matters for the marks.
        if (ready_wrapper_type(rows[i]) < 0) {
            Py_DECREF(module);
            return nullptr;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The short circuit keeps a type that could not be readied from being marked or added.
        if ((!ready_all_first && ready_wrapper_type(rows[i]) < 0) ||
            mark_and_add_wrapper_type(module, def->m_name, rows[i]) < 0) {
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}

PyObject* wrpPye_mlit_FFFFFFFF_interop_wrappers() {
    return PyShModule_CreateWithTypes(&interop_module, k_interop_types,
                                      sizeof k_interop_types / sizeof k_interop_types[0]);
}
