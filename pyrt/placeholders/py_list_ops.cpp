#include "placeholders/py_list_ops.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

#include "convert/py_args.h"
#include "convert/py_long_convert.h"
#include "object_host.h"
#include "objects/py_call_scope.h"
#include "objects/py_clr_object.h"
#include "objects/py_markattrs.h"
#include "placeholders/py_collector_hold.h"
#include "placeholders/py_icol_conv.h"
#include "placeholders/py_placeholder.h"

namespace {

const char k_index_error[] = "list index out of range";
const char k_no_removing[] = "elements removing not supported";

bool fits_int32(Py_ssize_t value) { return value >= kInt32Min && value <= kInt32Max; }

// A bound of a list operation, saturated to 32 bits: no managed list holds
// more than 2^31 - 1 elements, so the saturated bound means the same.
int32_t saturate(Py_ssize_t value) {
    return static_cast<int32_t>(value < kInt32Min ? kInt32Min
                                                  : (value > kInt32Max ? kInt32Max : value));
}

bool fixed_size(const PyShPhListApi& api) { return api.remove_at == nullptr; }

// Whether the managed side builds the Python object of each element it
// reads (the untyped kinds, and the typed tables that say so).
bool builds_objects(const PyShPhListApi& api) {
    return api.read_run == nullptr || api.builds_objects;
}

// Converts `value` into `elem`, the exchange form of the table's element
// type; 1, or 0 with an error set.
int convert_elem(const PyShElemConv& conv, PyObject* value, PyShElem* elem) {
    if (conv.from_py != nullptr)
        return conv.from_py(value, elem);
    VariantArg* out = reinterpret_cast<VariantArg*>(elem->bytes);
    *out = VariantArg{};
    return fn_conv_py_variant_to_clr_variant(value, out);
}

// One converted element argument; whatever the conversion holds (a buffer
// view) is released when it goes out of scope, after the managed call. It
// spans one call scope: what the conversion and the call lend lives until
// then.
class ElemArg {
public:
    explicit ElemArg(const PyShPhListApi& api) : m_conv(api.elem) {}
    ~ElemArg() {
        if (m_started && m_conv.release != nullptr)
            m_conv.release(&m_elem);
    }
    ElemArg(const ElemArg&) = delete;
    ElemArg& operator=(const ElemArg&) = delete;

    // 1, or 0 with an error set.
    int convert(PyObject* value) {
        m_started = true;
        return convert_elem(m_conv, value, &m_elem);
    }
    PyShElem* get() { return &m_elem; }

private:
    PyShCallScope m_scope;
    PyShElemConv m_conv;
    PyShElem m_elem;
    bool m_started = false;
};

// The converted elements of a whole source, all made before the managed
// list is asked for its length: no conversion (Python code) runs between
// that length and the writes. One call scope spans the conversions and the
// writes; the conversions' holdings are released, last first, after them.
class ElemArgs {
public:
    explicit ElemArgs(const PyShPhListApi& api) : m_conv(api.elem) {}
    ~ElemArgs() {
        if (m_conv.release == nullptr)
            return;
        for (std::size_t j = m_started; j-- > 0;)
            m_conv.release(&m_elems[j]);
    }
    ElemArgs(const ElemArgs&) = delete;
    ElemArgs& operator=(const ElemArgs&) = delete;

    // Converts every item of `items` (a tuple that no Python code
    // can change); 0, or -1 with an error set.
    int convert(PyObject* items) {
        const Py_ssize_t size = PySequence_Fast_GET_SIZE(items);
        try {
            m_elems.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            PyErr_NoMemory();
            return -1;
        }
        for (Py_ssize_t j = 0; j < size; ++j) {
            ++m_started;
            if (convert_elem(m_conv, PySequence_Fast_GET_ITEM(items, j), &m_elems[j]) != 1)
                return -1;
        }
        return 0;
    }
    PyShElem* at(Py_ssize_t j) { return &m_elems[static_cast<std::size_t>(j)]; }

private:
    PyShCallScope m_scope;
    PyShElemConv m_conv;
    std::vector<PyShElem> m_elems;
    std::size_t m_started = 0;
};

// "O&" converter into an ElemArg.
int convert_elem_arg(PyObject* value, void* arg) {
    return static_cast<ElemArg*>(arg)->convert(value);
}

// "O&" converter of a search bound: any integer, clamped to the Py_ssize_t
// range as a list's `index` takes its bounds.
int convert_bound(PyObject* value, void* out) {
    const Py_ssize_t bound = PyNumber_AsSsize_t(value, nullptr);
    if (bound == -1 && PyErr_Occurred())
        return 0;
    *static_cast<Py_ssize_t*>(out) = bound;
    return 1;
}

// A wrapper whose handle may be handed to the managed side in one call.
bool managed_source(PyObject* obj, VariantArg* out) {
    int32_t is_struct = 0;
    if (!fn_is_this_module_clr_instance(obj, &is_struct) &&
        !fn_is_instance_has_host_markattr(obj, &is_struct)) {
        return false;
    }
    out->kind = is_struct;
    out->value = wrpPye_tybm_handle(obj);
    return true;
}

}  // namespace

bool wrpPye_tybm_is_managed(PyObject* obj) {
    VariantArg source{};
    return managed_source(obj, &source);
}

namespace {

// Whether the wrapper `source` stands for self's own managed object: self
// itself, or another wrapper of the same object (managed Equals, which a list
// leaves to identity). 1 or 0, or -1 with an error set.
int same_object(PyObject* self, const VariantArg& source) {
    if (source.kind != 0)
        return 0;
    void* own = wrpPye_tybm_handle(self);
    if (source.value == own)
        return 1;
    const bool equal = ObjectHost::get_instance()->equals_of_obj(own, source.value);
    if (PyErr_Occurred())
        return -1;
    return equal ? 1 : 0;
}

// self's element count, as the table's length slot gives it: -1 with an
// error set. In line: an index read asks it before its element.
__attribute__((always_inline)) inline Py_ssize_t length_of(const PyShPhListApi& api,
                                                           PyObject* self) {
    if (api.sq_length != nullptr)
        return wrpPye_tybm_length_result(api.sq_length(wrpPye_tybm_handle(self)));
    return api.length(self);
}

// The unchecked element reads of a table, looked up once: the typed
// table's run thunk, or a run over the untyped entry point.
class NocheckReader {
public:
    explicit NocheckReader(const PyShPhListApi& api)
        : m_run(api.read_run != nullptr ? api.read_run : read_objects),
          m_entry(api.read_run != nullptr ? api.nocheck_entry
                                          : reinterpret_cast<void*>(api.sq_getitem_nocheck)) {}

    // The k elements at start, start + step, ... into `slots`, as the
    // table's `read_run`: 0, or -1 with an error set.
    int run(PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t k,
            PyObject** slots) const {
        return m_run(m_entry, self, start, step, k, slots);
    }

private:
    // The untyped reads: the managed side builds each element's object in
    // its read, so the callers run these under a PyShCollectorHold.
    static int read_objects(void* entry, PyObject* self, Py_ssize_t start, Py_ssize_t step,
                            Py_ssize_t k, PyObject** slots) {
        auto read = reinterpret_cast<PyObject* (*)(void*, int32_t)>(entry);
        const PyThreadState* tstate = PyThreadState_Get();
        for (Py_ssize_t j = 0; j < k; ++j, start += step) {
            PyObject* item = read(wrpPye_tybm_handle(self), static_cast<int32_t>(start));
            if (wrpPye_tybm_failed_on(tstate)) {
                Py_XDECREF(item);
                return -1;
            }
            if (item == nullptr) {
                wrpPye_tybm_no_item("SqGetItemNoCheck");
                return -1;
            }
            slots[j] = item;
        }
        return 0;
    }

    int (*m_run)(void* entry, PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t k,
                 PyObject** slots);
    void* m_entry;
};

// Takes self's first n elements (inside the list as its length last
// described it) into `items`, in one run of reads, or releases each when
// `keep` is false; 0, or -1 with an error set.
int fill_by_index(PyObject* self, PyShPhItems* items, Py_ssize_t n, bool keep,
                  const void* context) {
    if (n == 0)
        return 0;
    const PyShPhListApi& api = *static_cast<const PyShPhListApi*>(context);
    PyShPhItems dropped;
    PyObject** slots = (keep ? items : &dropped)->extend(n);
    return slots != nullptr ? NocheckReader(api).run(self, 0, 1, n, slots) : -1;
}

// Appends one value; 0, or -1 with an error set.
int append_value(const PyShPhListApi& api, PyObject* self, PyObject* value) {
    ElemArg arg(api);
    if (arg.convert(value) != 1)
        return -1;
    api.add(wrpPye_tybm_handle(self), arg.get());
    return wrpPye_tybm_failed() ? -1 : 0;
}

// Announces a bulk append of `count` items where the kind asks for it.
int reserve(const PyShPhListApi& api, PyObject* self, Py_ssize_t count) {
    if (api.ensure_capacity == nullptr)
        return 0;
    api.ensure_capacity(wrpPye_tybm_handle(self), saturate(count));
    return wrpPye_tybm_failed() ? -1 : 0;
}

// A slice key's bounds as given, unpacked (their `__index__` run) before
// the managed length is asked.
struct SliceBounds {
    Py_ssize_t start = 0, stop = 0, step = 0;

    // 0, or -1 with an error set.
    int unpack(PyObject* key) { return PySlice_Unpack(key, &start, &stop, &step) < 0 ? -1 : 0; }
    // The slice length against n, with *first its first index.
    Py_ssize_t adjust(Py_ssize_t n, Py_ssize_t* first) const {
        Py_ssize_t last = stop;
        *first = start;
        return PySlice_AdjustIndices(n, first, &last, step);
    }
    // The slice length against self's length, asked now; -1 with an error
    // set.
    Py_ssize_t adjust(const PyShPhListApi& api, PyObject* self, Py_ssize_t* first) const {
        const Py_ssize_t n = length_of(api, self);
        return n < 0 ? -1 : adjust(n, first);
    }
};

// Fills `list` (an empty list of this function's own, which the collector
// does not see) with the k elements at start, start + step, ... (inside
// the list as its length last described it); 0, or -1 with an error set.
// Its slots are made first, empty: the list then always holds what a list
// may hold, also when a read fails.
int fill_list(const PyShPhListApi& api, PyObject* self, PyObject* list, Py_ssize_t start,
              Py_ssize_t step, Py_ssize_t k) {
    if (k == 0)
        return 0;
    PyObject** slots = static_cast<PyObject**>(PyMem_Calloc(static_cast<std::size_t>(k),
                                                            sizeof(PyObject*)));
    if (slots == nullptr) {
        PyErr_NoMemory();
        return -1;
    }
    PyListObject* target = reinterpret_cast<PyListObject*>(list);
    target->ob_item = slots;
    target->allocated = k;
    target->ob_base.ob_size = k;
    return NocheckReader(api).run(self, start, step, k, slots);
}

// A new list of the elements of the slice `key` of self. The list is made
// before the length is asked, and is not seen by the collector until it is
// whole: a collection that its allocation runs, with the finalisers it
// calls, comes before the length, and no Python code that runs between the
// reads reaches the list while it has empty slots. Out of line: an index
// key's way stays short.
__attribute__((noinline)) PyObject* read_slice(const PyShPhListApi& api, PyObject* self,
                                               PyObject* key) {
    SliceBounds bounds;
    if (bounds.unpack(key) < 0)
        return nullptr;
    PyObject* list = PyList_New(0);
    if (list == nullptr)
        return nullptr;
    PyObject_GC_UnTrack(list);
    const PyShCollectorHold reads(builds_objects(api));
    Py_ssize_t start = 0;
    const Py_ssize_t k = reads.ok() ? bounds.adjust(api, self, &start) : -1;
    if (k < 0 || fill_list(api, self, list, start, bounds.step, k) < 0) {
        Py_DECREF(list);
        return nullptr;
    }
    PyObject_GC_Track(list);
    return list;
}

// A checked read that gave the status `status` (not 0): NULL with an error
// set, the item that came with it released.
PyObject* item_failed(int32_t status, PyObject* item) {
    Py_XDECREF(item);
    return wrpPye_tybm_item_failed(status);
}

// The element at `index` through the checked entry point: a new
// reference, or NULL with an error set. In line: the item slot and an
// index key's subscript read it.
__attribute__((always_inline)) inline PyObject* item_at(const PyShPhListApi& api, PyObject* self,
                                                        Py_ssize_t index) {
    if (!fits_int32(index)) {
        PyErr_SetString(PyExc_IndexError, k_index_error);
        return nullptr;
    }
    void* handle = wrpPye_tybm_handle(self);
    const int32_t index32 = static_cast<int32_t>(index);
    if (api.read_item != nullptr)
        return api.read_item(api.item_entry, handle, index32);
    PyObject* item = nullptr;
    const int32_t status = api.sq_getitem(handle, index32, &item);
    if (status == 0)
        return wrpPye_tybm_take_result("SqGetItem", item);
    return item_failed(status, item);
}

int key_type_error(PyObject* key) {
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s",
                 Py_TYPE(key)->tp_name);
    return -1;
}

// Whether `key` is an index key (an exact int, the usual one, first).
bool is_index_key(PyObject* key) { return PyLong_CheckExact(key) || PyIndex_Check(key); }

// The integer of an index key by its `__index__`: -1, with an error set
// when it failed (IndexError for one beyond Py_ssize_t).
__attribute__((noinline)) Py_ssize_t index_of_key(PyObject* key) {
    return PyNumber_AsSsize_t(key, PyExc_IndexError);
}

// The integer of an index key into *index: 0, or -1 with an error set. An
// exact int of one digit is read in line.
inline int integer_key(PyObject* key, Py_ssize_t* index) {
    long digit = 0;
    if (PyLong_CheckExact(key) && PyShLong_ReadOneDigit(key, &digit)) {
        *index = digit;
        return 0;
    }
    *index = index_of_key(key);
    return *index == -1 && PyErr_Occurred() ? -1 : 0;
}

// A negative index counted from the end of self: the length is asked after
// the key and the value were converted. 0, or -1 with an error set.
__attribute__((always_inline)) inline int from_end(const PyShPhListApi& api, PyObject* self,
                                                   Py_ssize_t* index) {
    const Py_ssize_t n = length_of(api, self);
    if (n < 0)
        return -1;
    if (*index < 0)
        *index += n;
    return 0;
}

// Writes the converted `value` at `index`, or removes the element there
// when `value` is null, through the checked entry points; 0, or -1 with an
// error set.
int store_at(const PyShPhListApi& api, PyObject* self, Py_ssize_t index, ElemArg* value) {
    if (!fits_int32(index)) {
        PyErr_SetString(PyExc_IndexError, k_index_error);
        return -1;
    }
    void* handle = wrpPye_tybm_handle(self);
    const int32_t index32 = static_cast<int32_t>(index);
    const int32_t status = value != nullptr ? api.sq_setitem(handle, index32, value->get())
                                            : api.remove_at(handle, index32);
    if (status == 2) {
        PyErr_SetString(PyExc_IndexError, k_index_error);
        return -1;
    }
    if (status != 0) {
        wrpPye_tybm_status_error(value != nullptr ? "SqSetItem" : "RemoveAt", status);
        return -1;
    }
    return wrpPye_tybm_failed() ? -1 : 0;
}

int size_mismatch(Py_ssize_t size, Py_ssize_t k) {
    PyErr_Format(PyExc_ValueError,
                 "attempt to assign sequence of size %zd to extended slice of size %zd", size, k);
    return -1;
}

// A step that fits 32 bits: with fewer than two elements only its direction
// counts.
int32_t step32(Py_ssize_t step, Py_ssize_t k) {
    return k < 2 ? (step > 0 ? 1 : -1) : static_cast<int32_t>(step);
}

// Writes `items` (a tuple that no Python code can change) into the
// slice: every item is converted first, then the length is asked and the
// slice adjusted, so the unchecked writes that follow stay inside the list
// that length described. 0, or -1 with an error set.
int store_items(const PyShPhListApi& api, PyObject* self, const SliceBounds& bounds,
                PyObject* items) {
    ElemArgs values(api);
    if (values.convert(items) < 0)
        return -1;
    Py_ssize_t start = 0;
    const Py_ssize_t k = bounds.adjust(api, self, &start);
    if (k < 0)
        return -1;
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(items);
    if (size != k)
        return size_mismatch(size, k);
    void* handle = wrpPye_tybm_handle(self);
    for (Py_ssize_t j = 0; j < k; ++j) {
        api.sq_setitem_nocheck(handle, static_cast<int32_t>(start + j * bounds.step),
                               values.at(j));
        if (wrpPye_tybm_failed())
            return -1;
    }
    return 0;
}

// A wrapper source offered to "MpSetItems" whole: 1 when the managed side
// took it, 0 when it declined (*items then the source read whole), -1 with
// an error set. A source that is self's own managed object is offered as a
// copy of its items, which no write of the slice can change.
int assign_managed(const PyShPhListApi& api, PyObject* self, const SliceBounds& bounds,
                   PyObject* value, VariantArg source, PyObject** items) {
    // The managed side reads a copy through the list callbacks, which
    // convert its items while the call runs.
    PyShCallScope scope;
    const Py_ssize_t size = PySequence_Size(value);
    if (size < 0)
        return -1;
    const int same = same_object(self, source);
    if (same < 0)
        return -1;
    PyObject* copy = nullptr;
    if (same == 1) {
        // Self's items, read as they are now (its enumeration builds them).
        const PyShCollectorHold reads;
        copy = reads.ok() ? PySequence_List(value) : nullptr;
        if (copy == nullptr)
            return -1;
        source = VariantArg{2, copy};
    }
    Py_ssize_t start = 0;
    const Py_ssize_t k = bounds.adjust(api, self, &start);
    int result = -1;
    if (k >= 0 && size != k) {
        size_mismatch(size, k);
    } else if (k >= 0) {
        const int32_t done = api.mp_set_items(wrpPye_tybm_handle(self), &source,
                                              static_cast<int32_t>(start),
                                              static_cast<int32_t>(size), step32(bounds.step, k));
        if (!wrpPye_tybm_failed()) {
            if (done == 1) {
                result = 1;
            } else {
                // A tuple of the copy's items: the copy itself is a list,
                // which a finaliser can reach through the collector.
                *items = copy != nullptr ? PyShlSequence_Snapshot(copy)
                                         : wrpPye_tybm_read_whole(value);
                result = *items != nullptr ? 0 : -1;
            }
        }
    }
    Py_XDECREF(copy);
    return result;
}

// The source is read whole (and its elements converted) before the length
// is asked and before the first write: Python code that runs while it is
// read cannot move the slice, an element conversion that changes a list
// source reads what it held, and a source that reads the target itself
// (`a[::-1] = a`) never sees a half-written slice.
int assign_slice(const PyShPhListApi& api, PyObject* self, const SliceBounds& bounds,
                 PyObject* value) {
    PyObject* items = nullptr;
    VariantArg source{};
    if (PyList_CheckExact(value) || PyTuple_CheckExact(value)) {
        items = PyShlSequence_Snapshot(value);
    } else if (PySequence_Check(value) && Py_TYPE(value)->tp_as_sequence->sq_length != nullptr) {
        if (managed_source(value, &source)) {
            const int taken = assign_managed(api, self, bounds, value, source, &items);
            if (taken != 0)
                return taken < 0 ? -1 : 0;
        } else {
            items = wrpPye_tybm_read_whole(value);
        }
    } else {
        PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
        return -1;
    }
    if (items == nullptr)
        return -1;
    const int result = store_items(api, self, bounds, items);
    Py_DECREF(items);
    return result;
}

int remove_slice(const PyShPhListApi& api, PyObject* self, Py_ssize_t start, Py_ssize_t step,
                 Py_ssize_t k) {
    // Deletion runs from the highest index down. With fewer than two
    // elements the step only gives the direction; otherwise it fits 32 bits.
    if (k < 2)
        step = step > 0 ? 1 : -1;
    if (step > 0) {
        start = start + step * (k - 1);
        step = -step;
    }
    if (step == -1 && api.remove_range_from_lowest)
        start = start - k + 1;
    if (start < 0)
        start = 0;
    api.mp_remove_items(wrpPye_tybm_handle(self), static_cast<int32_t>(start),
                        static_cast<int32_t>(k), static_cast<int32_t>(step));
    return wrpPye_tybm_failed() ? -1 : 0;
}

// Stores `value` at `index` (NULL: removes the element there). The value
// converts before the length is asked, with `count_from_end` a negative
// index counting from the end of the length asked then.
int store_value(const PyShPhListApi& api, PyObject* self, Py_ssize_t index, PyObject* value,
                bool count_from_end) {
    if (value == nullptr && fixed_size(api)) {
        PyErr_SetString(PyExc_ValueError, k_no_removing);
        return -1;
    }
    ElemArg arg(api);
    if (value != nullptr && arg.convert(value) != 1)
        return -1;
    if (count_from_end && from_end(api, self, &index) < 0)
        return -1;
    return store_at(api, self, index, value != nullptr ? &arg : nullptr);
}

}  // namespace

PyShPhListApi wrpPye_tybm_list_helper_api(void* const* slots, lenfunc length) {
    PyShPhListApi api{};
    using At = PyShListHelperEntries;
    auto at = [slots](At::Entry index, auto& entry) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(slots[index]);
    };
    api.length = length;
    at(At::Add, api.add);
    at(At::Remove, api.remove);
    at(At::Clear, api.clear);
    at(At::SqContains, api.sq_contains);
    at(At::SqGetItem, api.sq_getitem);
    at(At::SqGetItemNoCheck, api.sq_getitem_nocheck);
    at(At::SqSetItem, api.sq_setitem);
    at(At::SqSetItemNoChek, api.sq_setitem_nocheck);
    at(At::Insert, api.insert);
    at(At::RemoveAt, api.remove_at);
    at(At::Pop, api.pop);
    at(At::SqInplaceConcat, api.sq_inplaceconcat);
    at(At::SqInplaceRepeat, api.sq_inplacerepeat);
    at(At::MpSetItems, api.mp_set_items);
    at(At::MpRemoveItems, api.mp_remove_items);
    at(At::Reverse, api.reverse);
    at(At::Sort, api.sort);
    at(At::IndexBy, api.index_by);
    at(At::CountOf, api.count_of);
    at(At::EnsureCapacity, api.ensure_capacity);
    api.remove_range_from_lowest = true;
    return api;
}

int wrpPye_tybm_list_fallback(PyObject* obj, VariantArg* out) {
    if (PyList_Check(obj)) {
        out->kind = 2;
        out->value = obj;
        return 1;
    }
    if (PySequence_Check(obj) && Py_TYPE(obj)->tp_as_sequence->sq_length != nullptr) {
        out->kind = 3;
        out->value = obj;
        return 1;
    }
    return 0;
}

PyObject* wrpPye_tybm_item_failed(int32_t status) {
    if (status == 2) {
        PyErr_SetString(PyExc_IndexError, k_index_error);
        return nullptr;
    }
    return wrpPye_tybm_status_error("SqGetItem", status);
}

Py_ssize_t wrpPye_tybm_length_result(int32_t count) {
    if (wrpPye_tybm_failed())
        return -1;
    if (count < 0) {
        wrpPye_tybm_status_error("SqLength", count);
        return -1;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Sequence slots

PyObject* wrpPye_tybm_list_item(const PyShPhListApi& api, PyObject* self, Py_ssize_t index) {
    return item_at(api, self, index);
}

int wrpPye_tybm_list_ass_item(const PyShPhListApi& api, PyObject* self, Py_ssize_t index,
                              PyObject* value) {
    return store_value(api, self, index, value, false);
}

int wrpPye_tybm_list_contains(const PyShPhListApi& api, PyObject* self, PyObject* value) {
    ElemArg arg(api);
    if (arg.convert(value) != 1)
        return -1;
    const int32_t found = api.sq_contains(wrpPye_tybm_handle(self), arg.get());
    if (wrpPye_tybm_failed())
        return -1;
    // A negative answer is a failure, also when the managed side set no error.
    if (found < 0) {
        wrpPye_tybm_status_error("SqContains", found);
        return -1;
    }
    return found != 0 ? 1 : 0;
}

PyObject* wrpPye_tybm_list_repeat(const PyShPhListApi& api, PyObject* self, Py_ssize_t count) {
    return wrpPye_tybm_repeat(self, api.length, count, fill_by_index, &api, builds_objects(api));
}

PyObject* wrpPye_tybm_list_concat(const PyShPhListApi& api, PyObject* self, PyObject* other) {
    return wrpPye_tybm_concat(self, api.length, other, fill_by_index, &api, builds_objects(api));
}

PyObject* wrpPye_tybm_list_inplace_concat(const PyShPhListApi& api, PyObject* self,
                                          PyObject* other) {
    PyObject* done = wrpPye_tybm_list_extend(api, self, other);
    if (done == nullptr)
        return nullptr;
    Py_DECREF(done);
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_tybm_list_inplace_repeat(const PyShPhListApi& api, PyObject* self,
                                          Py_ssize_t count) {
    int32_t count32 = 0;
    if (count > 0) {
        const Py_ssize_t n = length_of(api, self);
        if (n < 0)
            return nullptr;
        // No managed list grows past 2^31 - 1 elements.
        if (n > 0 && count > kInt32Max / n) {
            PyErr_NoMemory();
            return nullptr;
        }
        count32 = saturate(count);
    }
    api.sq_inplacerepeat(wrpPye_tybm_handle(self), count32);
    if (wrpPye_tybm_failed())
        return nullptr;
    Py_INCREF(self);
    return self;
}

// ---------------------------------------------------------------------------
// Mapping slots

// As a Python list does, the key is unpacked (its `__index__`, the slice
// bounds) before the length is asked, and an assigned value converted or
// read whole before it: the length then describes the list that the element
// calls see.
PyObject* wrpPye_tybm_list_subscript(const PyShPhListApi& api, PyObject* self, PyObject* key) {
    if (is_index_key(key)) {
        Py_ssize_t index = 0;
        if (integer_key(key, &index) < 0 || from_end(api, self, &index) < 0)
            return nullptr;
        return item_at(api, self, index);
    }
    if (!PySlice_Check(key)) {
        key_type_error(key);
        return nullptr;
    }
    return read_slice(api, self, key);
}

int wrpPye_tybm_list_ass_subscript(const PyShPhListApi& api, PyObject* self, PyObject* key,
                                   PyObject* value) {
    if (is_index_key(key)) {
        Py_ssize_t index = 0;
        if (integer_key(key, &index) < 0)
            return -1;
        return store_value(api, self, index, value, true);
    }
    if (!PySlice_Check(key))
        return key_type_error(key);
    SliceBounds bounds;
    if (bounds.unpack(key) < 0)
        return -1;
    if (value != nullptr)
        return assign_slice(api, self, bounds, value);
    if (fixed_size(api)) {
        PyErr_SetString(PyExc_ValueError, k_no_removing);
        return -1;
    }
    Py_ssize_t start = 0;
    const Py_ssize_t k = bounds.adjust(api, self, &start);
    return k < 0 ? -1 : remove_slice(api, self, start, bounds.step, k);
}

// ---------------------------------------------------------------------------
// Methods

PyObject* wrpPye_tybm_list_append(const PyShPhListApi& api, PyObject* self, PyObject* value) {
    if (append_value(api, self, value) < 0)
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_tybm_list_insert(const PyShPhListApi& api, PyObject* self, PyObject* args) {
    Py_ssize_t index = 0;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "nO:insert", &index, &value))
        return nullptr;
    ElemArg arg(api);
    if (arg.convert(value) != 1)
        return nullptr;
    api.insert(wrpPye_tybm_handle(self), saturate(index), arg.get());
    if (wrpPye_tybm_failed())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_tybm_list_extend(const PyShPhListApi& api, PyObject* self, PyObject* other) {
    VariantArg source{};
    const bool managed = managed_source(other, &source);
    if (managed) {
        const int32_t done = api.sq_inplaceconcat(wrpPye_tybm_handle(self), &source);
        if (wrpPye_tybm_failed())
            return nullptr;
        if (done == 1)
            Py_RETURN_NONE;
    }
    // A list or tuple is read from a snapshot, which holds the items: an
    // item's conversion may change the list. A wrapper that the managed side
    // declined is read whole before the first append: it may be self, or
    // another wrapper of self's own object, which grows while it is walked.
    const bool whole = PyList_CheckExact(other) || PyTuple_CheckExact(other) ||
                       (managed && PyShlObject_HasIter(other));
    if (whole) {
        PyObject* items = wrpPye_tybm_read_whole(other);
        if (items == nullptr)
            return nullptr;
        const Py_ssize_t size = PySequence_Fast_GET_SIZE(items);
        int result = reserve(api, self, size);
        for (Py_ssize_t j = 0; result == 0 && j < size; ++j)
            result = append_value(api, self, PySequence_Fast_GET_ITEM(items, j));
        Py_DECREF(items);
        if (result < 0)
            return nullptr;
        Py_RETURN_NONE;
    }
    if (PySequence_Check(other) && Py_TYPE(other)->tp_as_sequence->sq_length != nullptr) {
        const Py_ssize_t size = PySequence_Size(other);
        if (size < 0) {
            return PyShNone_UnlessError();
        }
        if (reserve(api, self, size) < 0)
            return nullptr;
        for (Py_ssize_t j = 0; j < size; ++j) {
            PyObject* item = PySequence_GetItem(other, j);
            if (item == nullptr)
                return nullptr;
            const int appended = append_value(api, self, item);
            Py_DECREF(item);
            if (appended < 0)
                return nullptr;
        }
        Py_RETURN_NONE;
    }
    if (PyShlObject_HasIter(other)) {
        PyObject* iterator = PyObject_GetIter(other);
        if (iterator == nullptr) {
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_ValueError, "argument must be iterable");
            return nullptr;
        }
        PyObject* item;
        while ((item = PyIter_Next(iterator)) != nullptr) {
            const int appended = append_value(api, self, item);
            Py_DECREF(item);
            if (appended < 0)
                break;
        }
        Py_DECREF(iterator);
        return PyShNone_UnlessError();
    }
    PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
    return nullptr;
}

PyObject* wrpPye_tybm_list_remove(const PyShPhListApi& api, PyObject* self, PyObject* value) {
    ElemArg arg(api);
    if (arg.convert(value) != 1)
        return nullptr;
    const int32_t removed = api.remove(wrpPye_tybm_handle(self), arg.get());
    if (wrpPye_tybm_failed())
        return nullptr;
    if (removed == 0) {
        PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
        return nullptr;
    }
    Py_RETURN_NONE;
}

// The element is read and built before "Pop" removes it, so a pop whose
// element cannot be built (its wrapper class unusable) leaves the list as it
// was, as a Python list's pop never fails after removing its item.
PyObject* wrpPye_tybm_list_pop(const PyShPhListApi& api, PyObject* self, PyObject* args) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "pop", 0, 1))
        return nullptr;
    int64_t index = 0;
    if (fn_conv_py_optional_to_ssize_t(args, &index) != 1)
        return nullptr;
    // None stands for no index: the last element.
    const bool index_given = given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None;
    if (index_given && !fits_int32(static_cast<Py_ssize_t>(index))) {
        PyErr_SetString(PyExc_IndexError, "pop index out of range");
        return nullptr;
    }
    const Py_ssize_t n = length_of(api, self);
    if (n < 0)
        return nullptr;
    if (n == 0) {
        PyErr_SetString(PyExc_IndexError, "pop from empty list");
        return nullptr;
    }
    const Py_ssize_t at = !index_given ? n - 1 : (index < 0 ? index + n : index);
    if (at < 0 || at >= n) {
        PyErr_SetString(PyExc_IndexError, "pop index out of range");
        return nullptr;
    }
    PyObject* item = wrpPye_tybm_list_item(api, self, at);
    if (item == nullptr) {
        if (PyErr_ExceptionMatches(PyExc_IndexError))
            PyErr_SetString(PyExc_IndexError, "pop index out of range");
        return nullptr;
    }
    PyObject* popped = nullptr;
    const int32_t status = api.pop(wrpPye_tybm_handle(self), index_given ? 1 : 0,
                                   static_cast<int32_t>(index), &popped);
    if (status == 0) {
        // The removed element as "Pop" gave it; should that copy not build,
        // the one read before stands for it: the element is gone either way.
        if (!PyErr_Occurred() && popped != nullptr) {
            Py_DECREF(item);
            return popped;
        }
        Py_XDECREF(popped);
        PyErr_Clear();
        return item;
    }
    Py_DECREF(item);
    Py_XDECREF(popped);
    if (status == 1) {
        PyErr_SetString(PyExc_IndexError, "pop from empty list");
        return nullptr;
    }
    if (status == 2) {
        PyErr_SetString(PyExc_IndexError, "pop index out of range");
        return nullptr;
    }
    return wrpPye_tybm_status_error("Pop", status);
}

PyObject* wrpPye_tybm_list_clear(const PyShPhListApi& api, PyObject* self) {
    api.clear(wrpPye_tybm_handle(self));
    if (wrpPye_tybm_failed())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_tybm_list_index(const PyShPhListApi& api, PyObject* self, PyObject* args) {
    ElemArg arg(api);
    Py_ssize_t start = 0, stop = 0;
    if (!PyArg_ParseTuple(args, "O&|O&O&:index", convert_elem_arg, &arg, convert_bound, &start,
                          convert_bound, &stop))
        return nullptr;
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    const int32_t found =
        api.index_by(wrpPye_tybm_handle(self), given >= 2 ? 1 : 0, saturate(start),
                     given >= 3 ? 1 : 0, saturate(stop), arg.get());
    if (wrpPye_tybm_failed())
        return nullptr;
    if (found < 0) {
        PyErr_SetString(PyExc_ValueError, "value is not in list");
        return nullptr;
    }
    return PyLong_FromLong(found);
}

PyObject* wrpPye_tybm_list_count(const PyShPhListApi& api, PyObject* self, PyObject* value) {
    ElemArg arg(api);
    if (arg.convert(value) != 1)
        return nullptr;
    const int32_t count = api.count_of(wrpPye_tybm_handle(self), arg.get());
    if (wrpPye_tybm_failed())
        return nullptr;
    if (count < 0)
        return wrpPye_tybm_status_error("CountOf", count);
    return PyLong_FromLong(count);
}

PyObject* wrpPye_tybm_list_contains_method(const PyShPhListApi& api, PyObject* self,
                                           PyObject* value) {
    const int found = wrpPye_tybm_list_contains(api, self, value);
    return found < 0 ? nullptr : PyBool_FromLong(found);
}

PyObject* wrpPye_tybm_list_sort(const PyShPhListApi& api, PyObject* self, PyObject* args,
                                PyObject* kwargs) {
    static const char* keywords[] = {"key", "reverse", nullptr};
    PyObject* key = Py_None;
    int reverse = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|Op:sort", const_cast<char**>(keywords),
                                     &key, &reverse)) {
        return nullptr;
    }
    if (key != Py_None) {
        PyErr_SetString(PyExc_ValueError, "custom sorting key is not supported");
        return nullptr;
    }
    api.sort(wrpPye_tybm_handle(self), reverse != 0 ? 1 : 0);
    if (wrpPye_tybm_failed())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_tybm_list_reverse(const PyShPhListApi& api, PyObject* self) {
    api.reverse(wrpPye_tybm_handle(self));
    if (wrpPye_tybm_failed())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_tybm_list_copy(const PyShPhListApi& api, PyObject* self) {
    return wrpPye_tybm_list_repeat(api, self, 1);
}
