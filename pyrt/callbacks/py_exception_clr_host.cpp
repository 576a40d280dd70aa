#include "callbacks/py_exception_clr_host.h"

#include "base/py_intern_id.h"
#include "convert/py_str_convert.h"
#include "errors/py_exception_extensions.h"

namespace {

// The lines of traceback.format_exception(_only) joined into one str, or
// NULL: with a Python error set when formatting failed, without one when the
// module offers no callable formatter.
PyObject* format_with_traceback(PyObject* type, PyObject* value, PyObject* tb) {
    PyObject* module = PyImport_ImportModule("traceback");
    if (module == nullptr) {
        if (!PyErr_Occurred()) {
            PyShlErr_UnableToImportModule("traceback");
        }
        return nullptr;
    }
    PyObject* formatter = PyObject_GetAttr(
        module, tb != nullptr ? PyWrpIdTraceBack_FormatException
                              : PyWrpIdTraceBack_FormatExceptionOnly);
    Py_DECREF(module);
    if (formatter == nullptr) {
        return nullptr;
    }
    PyObject* text = nullptr;
    if (PyCallable_Check(formatter)) {
        PyObject* lines = tb != nullptr
                              ? PyObject_CallFunctionObjArgs(formatter, type, value, tb, nullptr)
                              : PyObject_CallFunctionObjArgs(formatter, type, value, nullptr);
        if (lines != nullptr) {
            text = PyUnicode_Join(PyWrpIdStr_Empty, lines);
            Py_DECREF(lines);
        }
    }
    Py_DECREF(formatter);
    return text;
}

// The text of a pending error. An error that the runtime raised over the one
// that made it (a callback's TypeError, with no frame of its own and that
// error as its cause) gives its own line, then its cause as any error is
// formatted: the text ends in the error that was raised, as it does for an
// error raised by Python code. NULL as format_with_traceback() gives it.
PyObject* format_error(PyObject* type, PyObject* value, PyObject* tb) {
    PyObject* text = format_with_traceback(type, value, tb);
    PyObject* cause = text != nullptr && tb == nullptr ? PyException_GetCause(value) : nullptr;
    if (cause == nullptr)
        return text;
    PyObject* cause_tb = PyException_GetTraceback(cause);
    PyObject* cause_text = format_with_traceback(
        reinterpret_cast<PyObject*>(Py_TYPE(cause)), cause, cause_tb);
    Py_XDECREF(cause_tb);
    Py_DECREF(cause);
    PyObject* whole = cause_text != nullptr ? PyUnicode_Concat(text, cause_text) : nullptr;
    Py_DECREF(text);
    Py_XDECREF(cause_text);
    return whole;
}

// "<name>: <str(value)>", or "<name>:" without a value; NULL with an error
// set when either part cannot be made.
PyObject* fallback_text(PyObject* type, PyObject* value) {
    PyObject* name = PyObject_GetAttr(type, PyWrpIdType_Qualname);
    if (name == nullptr) {
        PyErr_Clear();
    } else if (!PyUnicode_Check(name)) {
        Py_CLEAR(name);
    }
    if (name == nullptr) {
        name = PyObject_Str(type);
        if (name == nullptr) {
            return nullptr;
        }
    }
    PyObject* text = nullptr;
    if (value != nullptr) {
        PyObject* message = PyObject_Str(value);
        if (message != nullptr) {
            text = PyUnicode_FromFormat("%U: %U", name, message);
            Py_DECREF(message);
        }
    } else {
        text = PyUnicode_FromFormat("%U:", name);
    }
    Py_DECREF(name);
    return text;
}

}  // namespace

void on_clr_exception(PyObject* type_name, PyObject* message) {
    // A part the managed side could not make for want of memory is not
    // "<unknown>": that MemoryError is the call's outcome. So is one met
    // while the text is made (PyErr_Format would then leave a RuntimeError
    // without a text).
    if ((type_name != nullptr && message != nullptr) || !PyErr_Occurred() ||
        !PyErr_ExceptionMatches(PyExc_MemoryError)) {
        PyErr_Clear();
        PyObject* text = PyUnicode_FromFormat(
            "Proxy error(%U): %U", type_name != nullptr ? type_name : PyWrpIdTraceBack_Unknown,
            message != nullptr ? message : PyWrpIdTraceBack_Unknown);
        if (text != nullptr) {
            PyErr_SetObject(PyExc_RuntimeError, text);
            Py_DECREF(text);
        }
    }
    Py_XDECREF(type_name);
    Py_XDECREF(message);
}

int fn_catch_and_clear_py_error(PyObject** text_out, PyStringArg* arg_out) {
    if (!PyErr_Occurred()) {
        return -1;
    }
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);

    PyObject* text = nullptr;
    PyObject* saved_type = nullptr;
    PyObject* saved_value = nullptr;
    PyObject* saved_tb = nullptr;
    if (value != nullptr) {
        text = format_error(type, value, tb);
        if (text == nullptr && PyErr_Occurred()) {
            PyErr_Fetch(&saved_type, &saved_value, &saved_tb);
        }
    }
    if (text == nullptr && type != nullptr) {
        text = fallback_text(type, value);
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);

    int result = -1;
    if (text != nullptr) {
        if (fn_conv_py_string_to_clr_string_value(text, arg_out)) {
            *text_out = text;
            result = 0;
        } else {
            Py_DECREF(text);
        }
    }
    if (saved_type != nullptr) {
        if (PyErr_Occurred()) {
            Py_DECREF(saved_type);
            Py_XDECREF(saved_value);
            Py_XDECREF(saved_tb);
        } else {
            PyErr_Restore(saved_type, saved_value, saved_tb);
        }
    }
    if (PyErr_Occurred()) {
        PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    }
    return result;
}
