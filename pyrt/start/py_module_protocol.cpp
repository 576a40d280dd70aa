/*
 * Starts the managed host for a module, imports sibling modules under a version check, and offers
 * small helpers for importing types and adding them to modules. The host start hands over tables
 * of function pointers through which managed code calls back into Python, then starts the managed
 * services and finally checks the object service. Each step depends on the one before, and a
 * Python error left pending by the managed side counts as failure even though the calls themselves
 * return nothing that is tested. C++ exceptions are turned into Python errors at the outer entry
 * point.
 */
#include "start/py_module_protocol.h"

#include <exception>

#include "callbacks/py_callbacks.h"
#include "convert/py_str_convert.h"
#include "errors/py_exception_chaining.h"
#include "errors/py_exception_clr_host.h"
#include "errors/py_exception_extensions.h"
#include "exchange_host.h"
#include "host_environment.h"
#include "object_host.h"
#include "py_generic_hooks.h"
#include "start/py_intern_id.h"
#include "start/py_version_attr.h"

// Gives the caller a reference of its own, so the receiver must release it like any other new
// reference.
PyObject* fn_get_py_none() {
    Py_INCREF(Py_None);
    return Py_None;
}

// Accepts null, as does its counterpart below. Both change a reference count, so the calling
// thread must hold the GIL.
void fn_xinc_ref(PyObject* object) {
    Py_XINCREF(object);
}

void fn_xdec_ref(PyObject* object) {
    Py_XDECREF(object);
}

namespace {

template <typename Fn>
void* callback_ptr(Fn* fn) {
    return reinterpret_cast<void*>(fn);
}

// Entries are found by position, so their order is part of the contract with the managed side. The
// array has static storage because its address, not a copy made here, is handed over.
void* m_py_obj_api_callbacks[3] = {
    callback_ptr(&fn_get_py_none),
    callback_ptr(&fn_xinc_ref),
    callback_ptr(&fn_xdec_ref),
};

int start_host(const std::string& version, const char* assembly, bool debug,
               const std::string& maker, const std::string& product) {
    HostEnvironment::instance(version.c_str(), debug, maker.c_str(), product.c_str(), nullptr,
                              nullptr);

    ExchangeHost* exchange = ExchangeHost::get_instance();
    // Binding comes first: the setters below go through the exchange object that this call
    // connects to the assembly.
    if (!exchange->initialize(assembly)) {
        PyErr_SetString(PyExc_TypeError, exchange->error_msg().c_str());
        return -1;
    }
    // All callbacks are handed over before init_services, so that managed start-up code can
    // already report exceptions and build Python objects through them.
    exchange->set_exception_callback(callback_ptr(&on_clr_exception));
    exchange->set_catch_and_clear_error_callback(callback_ptr(&fn_catch_and_clear_py_error));
    exchange->set_u16_bytes_builder_callback(callback_ptr(&fn_create_u16_buffer));
    exchange->set_py_str_builder_callback(callback_ptr(&fn_conv_clr_string_to_py_string));
    exchange->set_py_unraisable_str_builder(callback_ptr(&fn_conv_clr_string_to_py_unraisable));
    exchange->set_py_obj_api_callbacks(m_py_obj_api_callbacks);
    exchange->set_py_static_callbacks(get_all_py_wrapper_callbacks());
    exchange->set_py_generic_callbacks(get_all_pygn_generic_callbacks());
    exchange->set_py_bytes_builder_callback(callback_ptr(&fn_conv_clr_bytes_to_py_bytes));
    exchange->init_services();
    // An error the managed side reported while taking the callbacks or
    // starting its services means the host is not usable: keep it as the
    // cause of the start-up failure.
    if (PyErr_Occurred()) {
        return -1;
    }

    // The object service is looked at last, once the managed services have been started without a
    // pending error.
    const ObjectHost* objects = ObjectHost::get_instance();
    if (objects->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, objects->error_msg().c_str());
        return -1;
    }
    return 0;
}

// VERSION or _BACKWARD_COMPATIBILITY_THRESHOLD of `module` when it is a
// version object (new reference); NULL with no error set otherwise.
PyObject* get_version_attr(PyObject* module, PyObject* name) {
    // A missing attribute and one of the wrong type look the same to the caller, which then raises
    // its own ImportError. The type check also ensures that the comparison and the view text are
    // applied to real version objects.
    PyObject* value = PyObject_GetAttr(module, name);
    if (value == nullptr) {
        PyErr_Clear();
        return nullptr;
    }
    if (!PyShVersionAttr_Check(value)) {
        Py_DECREF(value);
        return nullptr;
    }
    return value;
}

}  // namespace

int initialize_clr_host(std::string version, const char* assembly, bool debug,
                        std::string maker, std::string product) {
    // No C++ exception may leave through the Python C frames that lead here, so both handlers turn
    // it into a TypeError and share the -1 below.
    try {
        return start_host(version, assembly, debug, maker, product);
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_TypeError, error.what());
    } catch (...) {
        PyErr_SetString(PyExc_TypeError, "unknown failure while starting the host");
    }
    return -1;
}

PyObject* PyShImport_ImportRefModule(const char* importing, const char* dependency,
                                     const int ref[4]) {
    PyObject* module = PyImport_ImportModule(dependency);
    if (module == nullptr) {
        PyShlErr_DependencyImportError(dependency);
        return nullptr;
    }
    PyObject* version = get_version_attr(module, PyWrpIdOwn_Version);
    if (version == nullptr) {
        Py_DECREF(module);
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s "
                     "module found does not have 'VERSION' attribute to check version "
                     "compatibility.",
                     dependency, dependency);
        return nullptr;
    }
    if (PyShVersionAttr_Compare(ref, version) > 0) {
        // The message is formatted before the version is released, since its view text is borrowed
        // from that object. The threshold branch below follows the same order.
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s "
                     "module found has a version ('%U') that is lower than the referenced version "
                     "of that module ('%i.%i.%i.%i').",
                     dependency, dependency, PyShVersionAttr_GetView(version), ref[0], ref[1],
                     ref[2], ref[3]);
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    PyObject* threshold = get_version_attr(module, PyWrpIdOwn_BackwardCompatibilityThreshold);
    if (threshold == nullptr) {
        Py_DECREF(version);
        Py_DECREF(module);
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s "
                     "module found does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' attribute to "
                     "check version compatibility.",
                     dependency, dependency);
        return nullptr;
    }
    if (PyShVersionAttr_Compare(ref, threshold) < 0) {
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The "
                     "installed version of the module ('%U') is not compatible with the "
                     "referenced vesion of the module ('%i.%i.%i.%i'). The installed version of "
                     "the module is not compatible with the module versions < '%U'. Update "
                     "dendend module '%s' to a latest version.",
                     dependency, PyShVersionAttr_GetView(version), ref[0], ref[1], ref[2], ref[3],
                     PyShVersionAttr_GetView(threshold), importing);
        Py_DECREF(threshold);
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    Py_DECREF(threshold);
    Py_DECREF(version);
    return module;
}

PyObject* PyShImport_ImportType(const char* module, PyObject* name) {
    // An error that ends a call (MemoryError, an interrupt) stays as it
    // is: chained into an ImportError it would read as the module's fault,
    // and a converter's caller would take it for a refusal.
    PyObject* imported = PyImport_ImportModule(module);
    if (imported == nullptr) {
        if (!PyShConv_ErrorEndsCall())
            PyShlErr_UnableToImportModule(module);
        return nullptr;
    }
    PyObject* type = PyObject_GetAttr(imported, name);
    // The attribute read returned its own reference, so the module can be released before the
    // result is examined. `type` may be null here; the test below decides whether that error is
    // wrapped.
    Py_DECREF(imported);
    if (type == nullptr && !PyShConv_ErrorEndsCall()) {
        PyShlErr_UnableToImportType(name, module);
    }
    return type;
}

// Three results are possible: 1, 0, or -1 with an error set. Callers must test for -1 separately,
// because as a plain condition it would read as true.
int PyShImport_IsInstance(PyObject* obj, const char* module, PyObject* name) {
    PyObject* type = PyShImport_ImportType(module, name);
    if (type == nullptr) {
        return -1;
    }
    const int result = PyObject_IsInstance(obj, type);
    Py_DECREF(type);
    return result;
}

const char* PyShModule_DefName(PyObject* module) {
    // Called while an error is pending: touches no error state.
    PyModuleDef* def = PyModule_Check(module) ? PyModule_GetDef(module) : nullptr;
    return def != nullptr && def->m_name != nullptr ? def->m_name : "<module>";
}

int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* name) {
    if (PyType_Ready(type) < 0) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_ReadyType, type->tp_name);
        return -1;
    }
    // The reference taken here passes to the module on success; on failure PyModule_AddObject
    // leaves it with the caller, hence the release below.
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_AddType, PyShModule_DefName(module),
                                                 type->tp_name);
        Py_DECREF(type);
        return -1;
    }
    return 0;
}
