// Argument records of generated calls: the variant conversion of values
// passed where the managed type Object is expected, the handle probes,
// by-reference and nullable parameters, argument counts and sizes.
#pragma once

#include <Python.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/py_records.h"

// "O&" element converter of by-reference and nullable parameters.
using PyShArgConverter = int (*)(PyObject*, void*);

// A by-reference parameter: the caller's list (exactly a list, borrowed),
// the element converter and the value it fills for the managed call.
struct PyParamByRef {
    PyObject* list;
    PyShArgConverter converter;
    void* target;
};

// A nullable value parameter; None leaves has_value 0.
struct PyNullableArg {
    int32_t has_value;
    PyShArgConverter converter;
    void* target;
};

// A temporary argument filled by a sibling module's converter: the value
// passed to the managed call and a reference held until the call is over.
struct PyInterimArgBuilder {
    void* value = nullptr;
    PyObject* held = nullptr;

    PyInterimArgBuilder() = default;
    PyInterimArgBuilder(const PyInterimArgBuilder&) = delete;
    PyInterimArgBuilder& operator=(const PyInterimArgBuilder&) = delete;
    ~PyInterimArgBuilder() { Py_XDECREF(held); }
};

// "O&" converter for parameters of the managed type Object: the kinds 0 to
// 16 (None, object handle, struct handle, str, bytes-like, bool, int, float,
// Decimal, DecimalTuple, datetime, date, time, timedelta, UUID, list,
// tuple). Kinds 3 to 16 hold the object itself, borrowed. 1, or 0 with an
// error set (TypeError "unknown variant type" for anything else).
int fn_conv_py_variant_to_clr_variant(PyObject* obj, VariantArg* out);

// Handle probes: 0 without an error when obj is not a wrapper (of a class
// or interface only, for the first). The wrapper rule is
// fn_is_clr_wrapper_instance's, asked through PyShClrWrapper_IsInstance.
int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* obj, void** handle);
int fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* obj, VariantArg* out);
// None gives a null value (kind as the caller zeroed it); else as above.
int fn_conv_py_obj_to_clr_gen_handle(PyObject* obj, VariantArg* out);
// The handle of a wrapper, null for anything else; always 1.
int fn_py_unknown_to_clr_unknown(PyObject* obj, void** handle);

PyObject* fn_py_return_none();

// By-reference parameters: parse into ref (1, or 0 with an error set); after
// the call push the out value (consumed on success) into the caller's list:
// 0, or -1 with an error set and value still owned by the caller.
int fn_conv_py_parbyref_to_clr_parbyref(PyObject* obj, PyParamByRef* ref);
int fn_push_parbyref_outvalue(PyObject* list, PyObject* value);

// Nullable value parameters: 1, or 0 with the element converter's error.
int fn_conv_py_nullable_to_clr_nullable(PyObject* obj, PyNullableArg* arg);

// True, with TypeError "%.150s%s takes %s %d argument%s (%zd given)" set,
// when given is outside [min, max].
bool fn_check_args_count_out_of_range(int64_t given, const char* name, int64_t min,
                                      int64_t max);

// The bounds of a managed Int32 (indexes, counts and positions).
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Sizes through the index protocol: 1, or 0 with an error set.
int fn_conv_py_obj_to_ssize_t(PyObject* obj, int64_t* out);
// Item 0 of an argument tuple; None (or no item) leaves out unchanged.
int fn_conv_py_optional_to_ssize_t(PyObject* args, int64_t* out);

int PyShlObject_HasLength(PyObject* obj);
int PyShlObject_HasIter(PyObject* obj);
// The items of a list or tuple (exact types) as a tuple, taken at one
// moment: a new reference (a tuple is returned as is), or NULL with an
// error set. Nothing runs between the tuple's allocation and the copy, so
// a list that Python code changed meanwhile (a collected cycle's __del__)
// is never read by a stale length.
PyObject* PyShlSequence_Snapshot(PyObject* obj);

// Range test of an index or count value of native type Native against the
// managed integer type Managed. Where every Native value fits, the test is
// constant (always in range).
enum class PyShLimitSubject { Index, Count };

template <PyShLimitSubject Subject, typename Managed, typename Native>
constexpr bool fn_is_limit_in_range(Native value) {
    static_assert(std::is_integral<Managed>::value && std::is_integral<Native>::value,
                  "integer types only");
    using MLimits = std::numeric_limits<Managed>;
    using NLimits = std::numeric_limits<Native>;
    if constexpr (NLimits::is_signed) {
        if (value < 0) {
            if constexpr (!MLimits::is_signed)
                return false;
            else if constexpr (static_cast<intmax_t>(NLimits::min()) <
                               static_cast<intmax_t>(MLimits::min()))
                return static_cast<intmax_t>(value) >= static_cast<intmax_t>(MLimits::min());
            else
                return true;
        }
    }
    if constexpr (static_cast<uintmax_t>(NLimits::max()) > static_cast<uintmax_t>(MLimits::max()))
        return static_cast<uintmax_t>(value) <= static_cast<uintmax_t>(MLimits::max());
    return true;
}
