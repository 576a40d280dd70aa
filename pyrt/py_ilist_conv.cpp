/*
 * Builds the Python type for a managed IList, with indexing, slicing, in-place operators and the
 * list methods. The element functions are thin: each passes self and its arguments to a shared
 * wrpPye_tybm_list_* operation, along with one table of managed entry points obtained from api().
 * That table comes from the IList helper class except for the length, which the ICollection
 * wrapper supplies. Iteration is borrowed from the iterable wrapper in the same way.
 */
#include "py_ilist_conv.h"

#include "py_icol_conv.h"
#include "py_ilist_host.h"
#include "py_iterable_conv.h"
#include "py_list_ops.h"
#include "py_module_config.h"

namespace {

const PyHost_ph_IList& host() { return PyHost_ph_IList::get_instance(); }

PyShPhTypeApi type_api() { return host().type_api(); }

// The length comes from the ICol helper class.
const PyShPhListApi& api() {
    // Built on the first call and then reused, which also delays creating the host until an
    // element operation needs it. C++ runs this initialization once even if several threads arrive
    // together.
    static const PyShPhListApi table = host().list_api(wrpPye_bltp_icol_sq_length);
    return table;
}

using Builtins = PyShPhBuiltins<wrpPye_kind_ilist>;

// Filled during static initialization, which follows the order of definition within a file. This
// table and as_mapping must therefore stay above the type object that is made from them.
PySequenceMethods as_sequence = [] {
    PySequenceMethods m{};
    m.sq_length = wrpPye_bltp_icol_sq_length;
    m.sq_concat = wrpPye_bltp_ilist_sq_concat;
    m.sq_repeat = wrpPye_bltp_ilist_sq_repeat;
    m.sq_item = wrpPye_bltp_ilist_sq_item;
    m.sq_ass_item = wrpPye_bltp_ilist_sq_ssitem;
    m.sq_contains = wrpPye_bltp_ilist_sq_contains;
    m.sq_inplace_concat = wrpPye_bltp_ilist_sq_inplace_concat;
    m.sq_inplace_repeat = wrpPye_bltp_ilist_sq_inplace_repeat;
    return m;
}();

// Python prefers mp_subscript for `x[key]`, so indexes and slices written in Python code arrive
// here, while sq_item serves callers of the C sequence API.
PyMappingMethods as_mapping = [] {
    PyMappingMethods m{};
    m.mp_length = wrpPye_bltp_icol_sq_length;
    m.mp_subscript = wrpPye_bltp_ilist_mp_subscript;
    m.mp_ass_subscript = wrpPye_bltp_ilist_mp_ssubscript;
    return m;
}();

PyGetSetDef getset[] = {
    {const_cast<char*>("length"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// `sort` takes keywords, so its function has three parameters. The detour through void (*)() keeps
// compilers from warning about the cast, and METH_KEYWORDS makes Python call it with all three.
PyMethodDef methods[] = {
    {"append", wrpPye_bltp_ilist_append, METH_O, nullptr},
    {"insert", wrpPye_bltp_ilist_insert, METH_VARARGS, nullptr},
    {"extend", wrpPye_bltp_ilist_extend, METH_O, nullptr},
    {"remove", wrpPye_bltp_ilist_remove, METH_O, nullptr},
    {"pop", wrpPye_bltp_ilist_pop, METH_VARARGS, nullptr},
    {"clear", wrpPye_bltp_ilist_clear, METH_NOARGS, nullptr},
    {"index", wrpPye_bltp_ilist_index, METH_VARARGS, nullptr},
    {"count", wrpPye_bltp_ilist_count, METH_O, nullptr},
    {"contains", wrpPye_bltp_ilist_contains, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrpPye_bltp_ilist_sort)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", wrpPye_bltp_ilist_reverse, METH_NOARGS, nullptr},
    {"copy", wrpPye_bltp_ilist_copy, METH_NOARGS, nullptr},
    WRPPYE_PH_BUILTIN_METHODS(wrpPye_kind_ilist),
};

PyShPhTypeSpec spec() {
    PyShPhTypeSpec s;
    s.name = KORVEX_NAME("_marlux._interop._IListWrapper");
    s.tp_new = Builtins::tp_new;
    s.tp_richcompare = Builtins::tp_richcompare;
    s.tp_iter = wrpPye_bltp_iterable_iter;
    s.as_sequence = &as_sequence;
    s.as_mapping = &as_mapping;
    s.methods = methods;
    s.getset = getset;
    return s;
}

}  // namespace

// The fallback lets a plain Python list or another sized sequence be passed where an IList is
// expected.
const PyShPhKind wrpPye_kind_ilist = {
    &wrpPye_tyds_ilist, "List", wrpPye_ilist_host_state, type_api, wrpPye_tybm_list_fallback, nullptr,
};

PyTypeObject wrpPye_tyds_ilist = wrpPye_tybm_make_type(spec());

int wrpPye_conv_py_to_clr_ilist(PyObject* value, VariantArg* out) {
    return Builtins::convert(value, out);
}

// ---------------------------------------------------------------------------
// Slots and methods

PyObject* wrpPye_bltp_ilist_sq_item(PyObject* self, Py_ssize_t index) {
    return wrpPye_tybm_list_item(api(), self, index);
}
// A null `value` asks for a deletion, as PySequence_DelItem does.
int wrpPye_bltp_ilist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) {
    return wrpPye_tybm_list_ass_item(api(), self, index, value);
}
// Serves the `in` operator, whose slot answers 1, 0 or -1 with an error set. The `contains` method
// has an operation of its own because a method must return an object.
int wrpPye_bltp_ilist_sq_contains(PyObject* self, PyObject* value) {
    return wrpPye_tybm_list_contains(api(), self, value);
}
PyObject* wrpPye_bltp_ilist_sq_repeat(PyObject* self, Py_ssize_t count) {
    return wrpPye_tybm_list_repeat(api(), self, count);
}
PyObject* wrpPye_bltp_ilist_sq_concat(PyObject* self, PyObject* other) {
    return wrpPye_tybm_list_concat(api(), self, other);
}
// Python binds the result to the left side of `x += other`, so it has to be a reference that the
// caller owns.
PyObject* wrpPye_bltp_ilist_sq_inplace_concat(PyObject* self, PyObject* other) {
    return wrpPye_tybm_list_inplace_concat(api(), self, other);
}
PyObject* wrpPye_bltp_ilist_sq_inplace_repeat(PyObject* self, Py_ssize_t count) {
    return wrpPye_tybm_list_inplace_repeat(api(), self, count);
}
PyObject* wrpPye_bltp_ilist_mp_subscript(PyObject* self, PyObject* key) {
    return wrpPye_tybm_list_subscript(api(), self, key);
}
// Handles `x[key] = value` and, with a null `value`, `del x[key]`.
int wrpPye_bltp_ilist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) {
    return wrpPye_tybm_list_ass_subscript(api(), self, key, value);
}
PyObject* wrpPye_bltp_ilist_append(PyObject* self, PyObject* value) {
    return wrpPye_tybm_list_append(api(), self, value);
}
// METH_VARARGS delivers the arguments as one tuple, which the shared operation takes apart; `pop`
// and `index` work alike.
PyObject* wrpPye_bltp_ilist_insert(PyObject* self, PyObject* args) {
    return wrpPye_tybm_list_insert(api(), self, args);
}
PyObject* wrpPye_bltp_ilist_extend(PyObject* self, PyObject* other) {
    return wrpPye_tybm_list_extend(api(), self, other);
}
PyObject* wrpPye_bltp_ilist_remove(PyObject* self, PyObject* value) {
    return wrpPye_tybm_list_remove(api(), self, value);
}
PyObject* wrpPye_bltp_ilist_pop(PyObject* self, PyObject* args) {
    return wrpPye_tybm_list_pop(api(), self, args);
}
PyObject* wrpPye_bltp_ilist_clear(PyObject* self, PyObject*) {
    return wrpPye_tybm_list_clear(api(), self);
}
PyObject* wrpPye_bltp_ilist_index(PyObject* self, PyObject* args) {
    return wrpPye_tybm_list_index(api(), self, args);
}
PyObject* wrpPye_bltp_ilist_count(PyObject* self, PyObject* value) {
    return wrpPye_tybm_list_count(api(), self, value);
}
PyObject* wrpPye_bltp_ilist_contains(PyObject* self, PyObject* value) {
    return wrpPye_tybm_list_contains_method(api(), self, value);
}
// `kwargs` is null when the call names no keyword.
PyObject* wrpPye_bltp_ilist_sort(PyObject* self, PyObject* args, PyObject* kwargs) {
    return wrpPye_tybm_list_sort(api(), self, args, kwargs);
}
PyObject* wrpPye_bltp_ilist_reverse(PyObject* self, PyObject*) {
    return wrpPye_tybm_list_reverse(api(), self);
}
PyObject* wrpPye_bltp_ilist_copy(PyObject* self, PyObject*) {
    return wrpPye_tybm_list_copy(api(), self);
}
