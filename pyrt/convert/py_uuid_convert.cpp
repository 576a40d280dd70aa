/*
 * Converts between uuid.UUID objects and 16-byte Guid buffers through the bytes_le form, so no
 * bytes are reordered here. Reading tests the type first and then runs a value step that fetches
 * and checks the attribute; writing calls the UUID class with the bytes as a keyword. The callback
 * entries and the PyGnGuid functions forward to these same routines.
 */
#include "convert/py_uuid_convert.h"

#include <cstring>

#include "base/py_import.h"
#include "base/py_intern_id.h"

namespace {

constexpr Py_ssize_t k_guid_size = 16;

}  // namespace

int fn_conv_py_uuid_to_clr_guid(PyObject* object, uint8_t* guid) {
    const int match = PyShImport_IsInstance(object, "uuid", PyWrpIdTypeName_Uuid);
    if (match < 0) {
        return 0;
    }
    if (match == 0) {
        PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    return fn_conv_py_uuid_to_clr_guid_value(object, guid);
}

int fn_conv_py_uuid_to_clr_guid_value(PyObject* object, uint8_t* guid) {
    // Cleared before anything can fail, so that a caller without a status, such as
    // fn_read_py_guid, never sees stale bytes.
    std::memset(guid, 0, k_guid_size);
    PyObject* bytes = PyObject_GetAttr(object, PyWrpIdUuid_BytesLe);
    if (bytes == nullptr) {
        return 0;
    }
    int status = 0;
    // A subclass may override bytes_le, so type and size are checked before a fixed 16 bytes are
    // copied.
    if (!PyBytes_Check(bytes) || PyBytes_GET_SIZE(bytes) != k_guid_size) {
        PyErr_Format(PyExc_ValueError, "bytes_le of '%s' is not 16 bytes",
                     Py_TYPE(object)->tp_name);
    } else {
        std::memcpy(guid, PyBytes_AS_STRING(bytes), k_guid_size);
        status = 1;
    }
    Py_DECREF(bytes);
    return status;
}

PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t* guid) {
    if (guid == nullptr) {
        PyErr_SetString(PyExc_ValueError, "invalid Guid buffer");
        return nullptr;
    }
    PyObject* uuid_type = PyShImport_ImportType("uuid", PyWrpIdTypeName_Uuid);
    if (uuid_type == nullptr) {
        return nullptr;
    }
    PyObject* result = nullptr;
    PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(guid), k_guid_size);
    PyObject* no_args = PyTuple_New(0);
    PyObject* keywords = PyDict_New();
    // One test covers all three allocations; if any step fails, result stays NULL and the
    // null-tolerant releases below still run.
    if (bytes != nullptr && no_args != nullptr && keywords != nullptr &&
        PyDict_SetItem(keywords, PyWrpIdUuid_BytesLe, bytes) == 0) {
        // The first positional parameter of uuid.UUID is the hex string, so bytes_le has to be
        // passed by name.
        result = PyObject_Call(uuid_type, no_args, keywords);
    }
    Py_XDECREF(keywords);
    Py_XDECREF(no_args);
    Py_XDECREF(bytes);
    Py_DECREF(uuid_type);
    return result;
}

void fn_read_py_guid(PyObject* object, uint8_t* guid) {
    // The status is dropped, so the pending Python error is the only sign of failure.
    fn_conv_py_uuid_to_clr_guid_value(object, guid);
}

PyObject* fn_write_py_guid(const uint8_t* guid) {
    return fn_conv_clr_guid_to_py_uuid(guid);
}

int pygn_conv_py_to_clr_guid(PyObject* value, PyGnGuid* out) {
    // Goes through the type-checking converter, since an element can be any object.
    return fn_conv_py_uuid_to_clr_guid(value, out->bytes);
}

PyObject* pygn_conv_clr_to_py_guid(const PyGnGuid& guid) {
    return fn_conv_clr_guid_to_py_uuid(guid.bytes);
}
