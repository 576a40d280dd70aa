#include "start/py_module_protocol.h"

#include <exception>

#include "callbacks/py_callbacks.h"
#include "callbacks/py_exception_clr_host.h"
#include "convert/py_str_convert.h"
#include "errors/py_exception_extensions.h"
#include "exchange_host.h"
#include "host_environment.h"
#include "object_host.h"
#include "start/py_generic_hooks.h"

PyObject* fn_get_py_none() {
    Py_INCREF(Py_None);
    return Py_None;
}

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
    if (!exchange->initialize(assembly)) {
        PyErr_SetString(PyExc_TypeError, exchange->error_msg().c_str());
        return -1;
    }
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

    const ObjectHost* objects = ObjectHost::get_instance();
    if (objects->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, objects->error_msg().c_str());
        return -1;
    }
    return 0;
}

}  // namespace

int initialize_clr_host(std::string version, const char* assembly, bool debug,
                        std::string maker, std::string product) {
    try {
        return start_host(version, assembly, debug, maker, product);
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_TypeError, error.what());
    } catch (...) {
        PyErr_SetString(PyExc_TypeError, "unknown failure while starting the host");
    }
    return -1;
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
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_AddType, PyShModule_DefName(module),
                                                 type->tp_name);
        Py_DECREF(type);
        return -1;
    }
    return 0;
}
