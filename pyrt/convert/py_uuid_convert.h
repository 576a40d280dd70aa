// Guid across the boundary: 16 bytes in the order of uuid.UUID.bytes_le.
#pragma once

#include <Python.h>

#include <cstdint>

// "O&" converter of Guid parameters: a uuid.UUID (subclasses included).
// 1, or 0 with an error set.
int fn_conv_py_uuid_to_clr_guid(PyObject* object, uint8_t* guid);
// The value step on a UUID: copies its bytes_le, which must be a bytes
// object of 16 bytes. 1, or 0 with an error set (the output is then zeroed).
int fn_conv_py_uuid_to_clr_guid_value(PyObject* object, uint8_t* guid);
// A new uuid.UUID of 16 bytes, or NULL with an error set.
PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t* guid);

// A Guid as a value record (array elements, results written through an out
// pointer): its 16 bytes in the order of uuid.UUID.bytes_le.
struct PyGnGuid {
    uint8_t bytes[16];
};
int pygn_conv_py_to_clr_guid(PyObject* value, PyGnGuid* out);
PyObject* pygn_conv_clr_to_py_guid(const PyGnGuid& guid);

// Callback entries for managed code.

// read 11: the value step on an object classified as a UUID; a failure
// leaves the error pending and the output zeroed.
void fn_read_py_guid(PyObject* object, uint8_t* guid);
// write 12: as fn_conv_clr_guid_to_py_uuid.
PyObject* fn_write_py_guid(const uint8_t* guid);
