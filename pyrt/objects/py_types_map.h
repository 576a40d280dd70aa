// The map from managed type identity to the Python wrapper type of this
// deliverable: by managed full type name (filled at import) and by managed
// type key (two caches filled on demand).
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class PyWrpTypesMap {
public:
    static PyWrpTypesMap* get_instance();

    // Name table. Written during import only, so not locked. add inserts or
    // replaces (an entry that cannot be allocated is left out, and its
    // type is then never chosen at run time).
    void add(const std::u16string& name, PyTypeObject* type);
    bool find(const std::u16string& name, PyTypeObject*& type) const;

    // Strong key table (hits only), under its own mutex.
    bool find(int64_t key, PyTypeObject*& type);
    void add(int64_t key, PyTypeObject* type);

    // Weak key table (hits and remembered misses, stored as null), under its
    // own mutex. find_weak is true for a remembered miss too.
    bool find_weak(int64_t key, PyTypeObject*& type);
    void add_weak(int64_t key, PyTypeObject* type);

    void reserve(int32_t count);

    // Run-time type of an object that managed code writes into Python:
    // strong table, else the managed type name; misses are not remembered.
    // The type, or null. Never raises itself, but the managed name query may
    // leave its exception pending: callers check PyErr_Occurred().
    PyTypeObject* get_py_type_object_by_obj(void* handle, int64_t key);
    // Run-time type of a result whose declaration leaves it open: weak
    // table, else the managed type name of the object or struct handle, the
    // answer (a miss included) remembered. A name query that left a Python
    // error pending is not remembered; callers check PyErr_Occurred().
    PyTypeObject* get_py_type_object_by_val(void* handle, int64_t key);

    // The Python type an interface result of `key` takes where `declared`
    // is the declared interface: the run-time type when it implements
    // `declared` implicitly, else `declared`. Once the weak table holds an
    // answer for the key, the choice is kept in a small memo of
    // (declared, key) pairs, so a repeated result takes no lock and no
    // table or mark lookup. Null with a Python error pending when the name
    // query raised. Called with the GIL held, which guards the memo; the
    // memo alone is asked inline by PyShInterfaceChoice_Find.
    PyTypeObject* choose_interface_type(void* handle, int64_t key, PyTypeObject* declared);

private:
    PyWrpTypesMap() = default;
    ~PyWrpTypesMap();
    PyWrpTypesMap(const PyWrpTypesMap&) = delete;
    PyWrpTypesMap& operator=(const PyWrpTypesMap&) = delete;

    // The registered type of the handle's managed type name, or null.
    PyTypeObject* find_by_type_name(void* handle) const;
    // The weak-table answer for the key (asking the managed side on a miss):
    // true once an answer is remembered, false when the query named nothing
    // or raised (see PyErr_Occurred()).
    bool lookup_by_val(void* handle, int64_t key, PyTypeObject*& type);


    std::unordered_map<std::u16string, PyTypeObject*> m_names;
    std::unordered_map<int64_t, PyTypeObject*> m_strong;
    std::unordered_map<int64_t, PyTypeObject*> m_weak;
    std::mutex m_strong_mutex;
    std::mutex m_weak_mutex;
};

// The memo of PyWrpTypesMap::choose_interface_type: per (declared interface,
// type key), the type chosen for them. The weak table's answer for a key
// never changes once given, nor do a type's interface marks once it is
// ready: a kept choice stays right.
struct PyShInterfaceChoice {
    PyTypeObject* declared;
    int64_t key;
    PyTypeObject* chosen;
};
constexpr std::size_t kPyShInterfaceChoices = 64;
extern PyShInterfaceChoice g_pysh_interface_choices[kPyShInterfaceChoices];

inline PyShInterfaceChoice& PyShInterfaceChoice_Slot(PyTypeObject* declared, int64_t key) {
    const uintptr_t mix = reinterpret_cast<uintptr_t>(declared) ^ static_cast<uintptr_t>(key) ^
                          (static_cast<uintptr_t>(key) >> 17);
    return g_pysh_interface_choices[(mix ^ (mix >> 7)) % kPyShInterfaceChoices];
}

// The memo's choice for an interface result, or NULL when it has none.
inline PyTypeObject* PyShInterfaceChoice_Find(PyTypeObject* declared, int64_t key) {
    const PyShInterfaceChoice& slot = PyShInterfaceChoice_Slot(declared, key);
    return slot.declared == declared && slot.key == key ? slot.chosen : nullptr;
}

// The choice for an interface result of `key` declared as `declared`, asked
// first of `last`, the choice kept by the one converter of `declared` (which
// starts empty): a result of the key its converter saw last costs one
// comparison. Else the memo's, which `last` then keeps; NULL when the memo
// has none either.
inline PyTypeObject* PyShInterfaceChoice_FindLast(PyShInterfaceChoice& last,
                                                  PyTypeObject* declared, int64_t key) {
    PyTypeObject* chosen = last.key == key ? last.chosen : nullptr;
    if (chosen == nullptr) {
        chosen = PyShInterfaceChoice_Find(declared, key);
        if (chosen != nullptr)
            last = PyShInterfaceChoice{declared, key, chosen};
    }
    return chosen;
}
