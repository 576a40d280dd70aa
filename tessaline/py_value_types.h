// The drawing module's seven native value types: their exchange records
// (the managed structs' layouts, shared with every entry point, converter
// and capsule), their Python objects and what each type exports.
//
// A value type's Python object is a PyShValueObject of its record.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "base/py_records.h"
#include "py_drawing_records.h"

using PyShPointObject = PyShValueObject<ShlPointObject>;
using PyShPointFObject = PyShValueObject<ShlPointFObject>;
using PyShSizeObject = PyShValueObject<ShlSizeObject>;
using PyShSizeFObject = PyShValueObject<ShlSizeFObject>;
using PyShRectangleObject = PyShValueObject<ShlRectangleObject>;
using PyShRectangleFObject = PyShValueObject<ShlRectangleFObject>;
using PyShColorObject = PyShValueObject<ShlColorObject>;

// Type objects, readied and registered by the root namespace.
extern PyTypeObject wrpPye_tyds_FFFFFFFF_Point;
extern PyTypeObject wrpPye_tyds_FFFFFFFF_PointF;
extern PyTypeObject wrpPye_tyds_FFFFFFFF_Size;
extern PyTypeObject wrpPye_tyds_FFFFFFFF_SizeF;
extern PyTypeObject wrpPye_tyds_FFFFFFFF_Rectangle;
extern PyTypeObject wrpPye_tyds_FFFFFFFF_RectangleF;
extern PyTypeObject wrpPye_tyds_FFFFFFFF_Color;

// Per type: the by-copy argument converter ("O&": 1, or 0 with TypeError
// "argument should be <T>, not '%.200s'"; None refused), the by-pointer
// converter (points at the record inside the object), the managed-to-Python
// converter (a new value holding a copy), and the validity query.
int fn_conv_py_point_to_clr_point_v1(PyObject* obj, ShlPointObject* out);
int fn_conv_py_point_to_clr_point_v0(PyObject* obj, ShlPointObject** out);
PyObject* fn_conv_clr_point_to_py_point(const ShlPointObject& record);
bool wrpPy_is_not_valid_A31206A9_Point(std::string& text);

int fn_conv_py_point_f_to_clr_point_f_v1(PyObject* obj, ShlPointFObject* out);
int fn_conv_py_point_f_to_clr_point_f_v0(PyObject* obj, ShlPointFObject** out);
int fn_conv_py_point_f_to_clr_point_f(PyObject* obj, ShlPointFObject** out);  // the same as _v0
PyObject* fn_conv_clr_point_f_to_py_point_f(const ShlPointFObject& record);
bool wrpPy_is_not_valid_EDE1485C_PointF(std::string& text);

int fn_conv_py_size_to_clr_size_v1(PyObject* obj, ShlSizeObject* out);
int fn_conv_py_size_to_clr_size_v0(PyObject* obj, ShlSizeObject** out);
PyObject* fn_conv_clr_size_to_py_size(const ShlSizeObject& record);
bool wrpPy_is_not_valid_9AEB81BC_Size(std::string& text);

int fn_conv_py_size_f_to_clr_size_f_v1(PyObject* obj, ShlSizeFObject* out);
int fn_conv_py_size_f_to_clr_size_f_v0(PyObject* obj, ShlSizeFObject** out);
PyObject* fn_conv_clr_size_f_to_py_size_f(const ShlSizeFObject& record);
bool wrpPy_is_not_valid_3C9568BB_SizeF(std::string& text);

int fn_conv_py_rectangle_to_clr_rectangle_v1(PyObject* obj, ShlRectangleObject* out);
int fn_conv_py_rectangle_to_clr_rectangle_v0(PyObject* obj, ShlRectangleObject** out);
PyObject* fn_conv_clr_rectangle_to_py_rectangle(const ShlRectangleObject& record);
bool wrpPy_is_not_valid_56D518C3_Rectangle(std::string& text);
// Installs the mixed methods `inflate` and `intersect`: 0, or -1 with the
// ImportError (-1020) set.
int wrpPy_eypi_56D518C3_Rectangle();

int fn_conv_py_rectangle_f_to_clr_rectangle_f_v1(PyObject* obj, ShlRectangleFObject* out);
int fn_conv_py_rectangle_f_to_clr_rectangle_f_v0(PyObject* obj, ShlRectangleFObject** out);
PyObject* fn_conv_clr_rectangle_f_to_py_rectangle_f(const ShlRectangleFObject& record);
bool wrpPy_is_not_valid_9003D9E4_RectangleF(std::string& text);
int wrpPy_eypi_9003D9E4_RectangleF();

int fn_conv_py_color_to_clr_color_v1(PyObject* obj, ShlColorObject* out);
int fn_conv_py_color_to_clr_color_v0(PyObject* obj, ShlColorObject** out);
PyObject* fn_conv_clr_color_to_py_color(const ShlColorObject& record);
bool wrpPy_is_not_valid_52DA2AC5_Color(std::string& text);
// Installs the 141 named colours as static fields: 0, or -1 with the
// ImportError (-1020) set.
int wrpPy_eypi_52DA2AC5_Color();
