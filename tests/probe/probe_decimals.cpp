// Probe functions of the decimal conversions: the "O&" converter and each of
// its steps through the argument parser, the result converter and the
// record splitter from raw words, and the small helpers.
#include "probe.h"

#include <cstdint>
#include <cstring>

#include "convert/decimal_arg_in_builder.h"
#include "convert/py_dec_convert.h"
#include "convert/ten_pow.h"

namespace {

using Converter = int (*)(PyObject*, uint32_t*);

// Pairs the step name a test passes with the converter it selects; probe_decimal_words searches
// the table of these by name.
struct Step {
    const char* name;
    Converter convert;
};

const Step steps[] = {
    {"any", fn_conv_py_decimal_to_clr_decimal},
    {"tuple", fn_conv_py_decimal_tuple_to_clr_decimal},
    {"decimal", fn_conv_py_decimal_obj_to_clr_decimal},
    {"long", fn_conv_py_long_to_clr_decimal},
    {"float", fn_conv_py_float_to_clr_decimal},
};

// The "k" format reads an unsigned long from the variable arguments, where nothing converts a
// uint32_t to it, so each word is cast explicitly.
PyObject* words_tuple(const uint32_t* record) {
    return Py_BuildValue("(kkkk)", static_cast<unsigned long>(record[0]),
                         static_cast<unsigned long>(record[1]),
                         static_cast<unsigned long>(record[2]),
                         static_cast<unsigned long>(record[3]));
}

// decimal_words(step, obj) -> (lo, mid, hi, flags); step is "any" (the
// parameter converter), "tuple", "decimal", "long" or "float".
PyObject* probe_decimal_words(PyObject*, PyObject* args) {
    const char* name = nullptr;
    PyObject* obj = nullptr;
    // This first pass only fetches the name and checks that an object is there. The object is
    // parsed again below, once the converter is known.
    if (!PyArg_ParseTuple(args, "sO:decimal_words", &name, &obj)) {
        return nullptr;
    }
    for (const Step& step : steps) {
        if (std::strcmp(step.name, name) == 0) {
            // Garbage first: the converter zeroes the record itself.
            uint32_t record[4] = {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
            // The same tuple is parsed a second time with "O&", so the converter runs inside the
            // argument parser. When it returns 0, the parse fails and its error goes to the
            // caller.
            if (!PyArg_ParseTuple(args, "sO&:decimal_words", &name, step.convert, record)) {
                return nullptr;
            }
            return words_tuple(record);
        }
    }
    PyErr_Format(PyExc_ValueError, "unknown step %s", name);
    return nullptr;
}

// decimal_result(lo, mid, hi, flags) -> Decimal
PyObject* probe_decimal_result(PyObject*, PyObject* args) {
    unsigned int words[4];
    // "I" does not check for overflow: it keeps the low 32 bits, so 0x100000001 arrives as 1.
    if (!PyArg_ParseTuple(args, "IIII:decimal_result", &words[0], &words[1], &words[2],
                          &words[3])) {
        return nullptr;
    }
    const uint32_t record[4] = {words[0], words[1], words[2], words[3]};
    return fn_conv_clr_decimal_to_py_decimal(record);
}

// decimal_split(lo, mid, hi, flags) -> (digits, scale, sign)
PyObject* probe_decimal_split(PyObject*, PyObject* args) {
    unsigned int words[4];
    if (!PyArg_ParseTuple(args, "IIII:decimal_split", &words[0], &words[1], &words[2],
                          &words[3])) {
        return nullptr;
    }
    const uint32_t record[4] = {words[0], words[1], words[2], words[3]};
    const DecimalArgInBuilder in(record);
    PyObject* digits = PyTuple_New(in.mantissa_length());
    if (digits == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < in.mantissa_length(); ++i) {
        PyObject* digit = PyLong_FromLong(in.mantissa_cbegin()[i]);
        if (digit == nullptr) {
            // Releasing a half-filled tuple works because PyTuple_New leaves the slots not yet set
            // null.
            Py_DECREF(digits);
            return nullptr;
        }
        // The tuple takes over the new digit reference, so there is no release here.
        PyTuple_SET_ITEM(digits, i, digit);
    }
    // "N" hands the reference to digits over to the result, where "O" would add one and leak the
    // tuple.
    return Py_BuildValue("(Nii)", digits, in.exponent(), in.sign());
}

// mantissa_group(digits, first, end) -> int
PyObject* probe_mantissa_group(PyObject*, PyObject* args) {
    PyObject* digits = nullptr;
    Py_ssize_t first = 0;
    Py_ssize_t end = 0;
    if (!PyArg_ParseTuple(args, "O!nn:mantissa_group", &PyTuple_Type, &digits, &first, &end)) {
        return nullptr;
    }
    // Nine digits is the most that fits 32 bits whatever the digits are: 999,999,999 is below
    // 4,294,967,295, while ten digits can exceed it.
    if (first < 0 || end > PyTuple_GET_SIZE(digits) || end - first > 9) {
        PyErr_SetString(PyExc_IndexError, "group out of range");
        return nullptr;
    }
    uint32_t group = 0;
    if (get_mantissa_group(digits, first, end, &group) == 0) {
        return nullptr;
    }
    return PyLong_FromUnsignedLong(group);
}

// ten_pow(n) -> 10^n, n from 0 to 9
PyObject* probe_ten_pow(PyObject*, PyObject* arg) {
    const long n = PyLong_AsLong(arg);
    // -1 is both a possible argument and the error return, so only a pending error makes it a
    // failure. A real -1 goes on to the range test.
    if (n == -1 && PyErr_Occurred()) {
        return nullptr;
    }
    // 10^9 = 1,000,000,000 is the largest power of ten below 2^32.
    if (n < 0 || n > 9) {
        PyErr_SetString(PyExc_ValueError, "n from 0 to 9");
        return nullptr;
    }
    return PyLong_FromUnsignedLong(TenPow::pow(static_cast<uint32_t>(n)));
}

PyMethodDef probe_functions[] = {
    {"decimal_words", probe_decimal_words, METH_VARARGS, nullptr},
    {"decimal_result", probe_decimal_result, METH_VARARGS, nullptr},
    {"decimal_split", probe_decimal_split, METH_VARARGS, nullptr},
    {"mantissa_group", probe_mantissa_group, METH_VARARGS, nullptr},
    {"ten_pow", probe_ten_pow, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// The function objects keep pointers into the table, so it must have static storage.
int probe_register_decimals(PyObject* module) {
    return PyModule_AddFunctions(module, probe_functions);
}
