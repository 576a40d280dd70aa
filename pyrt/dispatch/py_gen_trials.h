// The dispatcher's own parts that its rooms share, for the runtime's
// dispatch sources only (the generated units include
// dispatch/py_gen_dispatch.h): one trial of a form and its argument slots,
// the list of refused forms and their messages, and the general way
// (dispatch/py_gen_trials.cpp); the whole dispatch on a target read already
// (dispatch/py_gen_dispatch.cpp), which construction takes too.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "dispatch/py_gen_byref.h"
#include "dispatch/py_gen_dispatch.h"
#include "objects/py_call_scope.h"

namespace pysh::detail {

// The longest parameter list the argument parser is spread over.
constexpr std::size_t k_max_params = 16;

// Whether a fast-call method may get keyword values that only a dict holds:
// CPython 3.6 unpacks every keyword call from a dict it made for the call,
// and the first 3.7 releases unpack `f(**d)` from `d` itself, both without
// references of their own; later releases, and every one from 3.8 on, keep
// the values on a stack that holds them until the method returns.
constexpr bool k_vector_keywords_borrowed = PY_VERSION_HEX < 0x03080000;

// Argument slots of one trial: prepared before parsing, released on every
// path. The trial is one call scope: what its conversions and the managed
// call lend stays alive until the slots are released.
class TrialSlots {
public:
    explicit TrialSlots(const PyShOverload& overload) : m_overload(overload) {
        for (std::size_t i = 0; i < overload.argc; ++i) {
            // Only a by-reference parameter uses the whole slot.
            const PyShArgPrep prep = overload.params[i].prep;
            const bool by_ref = prep == PyShArgPrep::ByRef || prep == PyShArgPrep::ByRefBytes;
            PyShArgSlot_Clear(&m_args[i], by_ref ? sizeof(PyShArgSlot) : PyShArgSlot_PlainSize);
            switch (prep) {
            case PyShArgPrep::Zero:
                break;
            case PyShArgPrep::String:
                m_args[i].string.length = -1;
                break;
            case PyShArgPrep::Interim:
                new (m_args[i].raw) PyInterimArgBuilder();
                break;
            case PyShArgPrep::Bytes:
                new (m_args[i].raw) PyBytesArgBuilder();
                break;
            case PyShArgPrep::ByRef:
            case PyShArgPrep::ByRefBytes:
                PyShByRef_Prepare(m_args[i].raw, overload.params[i].prep == PyShArgPrep::ByRefBytes);
                break;
            }
        }
    }
    ~TrialSlots() {
        for (std::size_t i = 0; i < m_overload.argc; ++i) {
            switch (m_overload.params[i].prep) {
            case PyShArgPrep::Zero:
            case PyShArgPrep::String:
                break;
            case PyShArgPrep::Interim:
                reinterpret_cast<PyInterimArgBuilder*>(m_args[i].raw)->~PyInterimArgBuilder();
                break;
            case PyShArgPrep::Bytes:
                reinterpret_cast<PyBytesArgBuilder*>(m_args[i].raw)->~PyBytesArgBuilder();
                break;
            case PyShArgPrep::ByRef:
            case PyShArgPrep::ByRefBytes:
                PyShByRef_Release(m_args[i].raw, m_overload.params[i].prep == PyShArgPrep::ByRefBytes);
                break;
            }
        }
    }
    TrialSlots(const TrialSlots&) = delete;
    TrialSlots& operator=(const TrialSlots&) = delete;
    PyShArgSlot* get() { return m_args; }

private:
    PyShCallScope m_scope;
    const PyShOverload& m_overload;
    // One slot past the parameters: the guards' slot arrays of by-reference
    // calls that take them.
    PyShArgSlot m_args[k_max_params + 1];
};

// The outcome of one trial.
enum class Trial : uint8_t {
    Called,   // the entry point was called: the dispatch is over
    Refused,  // refused before any conversion; no error was built
    Failed,   // a converter failed; its error is pending
    Ended,    // an error no form refuses with (a converter's failed managed query, an
              // interrupt, MemoryError): pending, it ends the dispatch
};

// Calls the overload's entry point with converted arguments.
inline void invoke(const PyShOverload& overload, void* const* entries, void* self,
                   PyShArgSlot* args, PyShArgSlot& result) {
    // A value result is returned into one word; a record result is filled
    // through a pointer by the managed side, and its thunk zeroes the record
    // first (a refused sized byte[] the whole slot).
    result.i64 = 0;
    overload.thunk(entries[overload.slot], self, args, &result);
}

// One trial of `overload`. Nothing is converted before the arguments are
// bound and every `accepts` and `may_convert` test has passed; a converter
// that refuses leaves its error pending (Failed), or none (Refused: its
// message is made later like the others'). `args` is set: a method without
// parameters has a single form, which the dispatch calls without a trial.
Trial try_overload(const PyShOverload& overload, void* const* entries, void* self,
                   const PyShArgs* args, PyShArgSlot& result);

// The value of the pending error, its type and traceback released; NULL
// when making the value raised an error that ends the call (MemoryError),
// which is then pending.
PyObject* fetch_value();

// The failures of the overloads tried so far: a kept error value, or a
// refused overload whose message is made only when the list is raised.
class FailureList {
public:
    explicit FailureList(const PyShArgs* args) : m_args(args) {}
    FailureList(const FailureList&) = delete;
    FailureList& operator=(const FailureList&) = delete;
    ~FailureList() {
        for (std::size_t i = 0; i < m_count; ++i)
            Py_XDECREF(m_items[i].value);
    }
    // Records the outcome of a trial that did not call; false when its
    // error's value could not be made (that error, pending, ends the call).
    bool keep(Trial trial, const PyShOverload& overload) {
        if (m_count == k_capacity)
            return true;
        if (trial != Trial::Failed) {
            m_items[m_count++] = Item{nullptr, &overload};
            return true;
        }
        PyObject* value = fetch_value();
        if (value == nullptr)
            return false;
        m_items[m_count++] = Item{value, nullptr};
        return true;
    }
    void keep_value(PyObject* value) {
        if (m_count < k_capacity)
            m_items[m_count++] = Item{value, nullptr};
        else
            Py_DECREF(value);
    }
    // TypeError whose single argument is the list of the failures' texts,
    // caused by the first failure that has a cause of its own (a parameter
    // type that cannot be used, over the reason why); or the error that
    // ended the making of a refused form's text.
    void raise();

private:
    // The first failure (borrowed) that was raised with a cause; NULL when
    // none was.
    PyObject* first_cause() const;

    struct Item {
        PyObject* value;                 // owned
        const PyShOverload* refused;     // when value is NULL
    };
    static constexpr std::size_t k_capacity = 64;
    const PyShArgs* m_args;
    Item m_items[k_capacity];  // only the first m_count are set: no zeroing per call
    std::size_t m_count = 0;
};

// The error of a single overload refused before any conversion: CPython's
// parser runs the form's own converters over the arguments, so the text is
// the parser's for counts and keywords, or the refusing converter's. False
// when that error must end the dispatch instead (a converter's managed
// query failed, an interrupt or MemoryError, or the arguments could not be
// rebuilt).
bool raise_single_refusal(const PyShOverload& overload, const PyShArgs& args);

// The general way of a dispatch (its own frame: the quick way's is small):
// the no-arguments road, or the forms tried one by one from the first, the
// keyword values CPython may lend held first. True when an overload was
// called (its raw result in `result`, `chosen` the overload), false with an
// error pending.
bool general_way(const PyShMethod& method, void* const* entries, void* self,
                 const PyShArgs* args, PyShArgSlot& result, const PyShOverload*& chosen);

// The whole dispatch on a target read already (the unbound road, the tuple
// form, constructors): the quick way, then the general way; as general_way.
bool quick_then_general(const PyShMethod& method, void* self, const PyShArgs* args,
                        PyShArgSlot& result, const PyShOverload*& chosen);

// The tuple form of a call, or NULL for a method without parameters.
const PyShArgs* tuple_args(PyShArgs& storage, PyObject* args, PyObject* kwds);

}  // namespace pysh::detail
