// Building the Python module of one managed namespace from its tables.
//
// Every namespace initialisation is a table (PyShNamespaceTable) handed to
// PyShNamespace_Build, which creates the module and, in this order: adds the
// descriptor types (root only), creates the submodules, readies the
// interface wrapper types, the classes and the value types, builds the
// enumerations, registers each class (types map, markers, module attribute,
// installer, capsule) and finally the value types (castable marker, module
// attribute, installer, two capsules).
#pragma once

#include <Python.h>

#include <cstddef>

// A read-only view of a static array; empty by default.
template <typename T>
struct PyShTable {
    const T* items = nullptr;
    std::size_t count = 0;

    constexpr PyShTable() = default;
    template <std::size_t N>
    constexpr PyShTable(const T (&array)[N]) : items(array), count(N) {}

    const T* begin() const { return items; }
    const T* end() const { return items + count; }
};

// Two function pointers published through a capsule: Python to managed
// (an "O&" converter) and managed to Python.
struct PyShCapsuleRecord {
    void* to_clr;
    void* to_py;
};

template <typename ToClr, typename ToPy>
PyShCapsuleRecord PyShCapsule_Record(ToClr* to_clr, ToPy* to_py) {
    return {reinterpret_cast<void*>(to_clr), reinterpret_cast<void*>(to_py)};
}

// Creates a namespace module: new reference, or NULL with an ImportError set.
using PyShNamespaceInit = PyObject* (*)();
// Installs a type's static fields or mixed methods: 0, or -1 with an
// ImportError set.
using PyShTypeInstaller = int (*)();
// Builds an enumeration's IntEnum type: new reference, or NULL.
using PyShEnumBuilder = PyObject* (*)();

struct PyShSubmoduleEntry {
    const char* name;  // attribute name in the parent
    PyShNamespaceInit init;
};

enum class PyShHostKind { Object, Struct };

struct PyShClassEntry {
    PyTypeObject* type;
    const char16_t* managed_name;           // managed full name, nested types joined by '+'
    PyShTable<PyTypeObject*> interfaces;    // interface wrapper types, in marker order
    PyShHostKind host;
    PyTypeObject* outer;                    // the outer type of a nested type, else NULL
    PyShTypeInstaller installer;            // NULL when the class has none
    PyShCapsuleRecord* capsule;             // NULL for static classes
    const char* capsule_name;               // full capsule name; attribute after the last '.'
};

struct PyShEnumEntry {
    PyShEnumBuilder build;
    const char* full_name;  // short name after the last '.'
};

struct PyShValueTypeEntry {
    PyTypeObject* type;
    PyShTypeInstaller installer;  // NULL when none
    PyShCapsuleRecord* by_copy;
    const char* by_copy_name;     // "<module>._C_APITV1_<T>"
    PyShCapsuleRecord* by_pointer;
    const char* by_pointer_name;  // "<module>._C_APIT_<T>"
};

struct PyShNamespaceTable {
    PyModuleDef* definition;
    bool is_root;  // adds _FieldDescrType and _MixMethodDescrType
    PyShTable<PyShSubmoduleEntry> submodules;
    PyShTable<PyTypeObject*> interface_types;  // readied before the classes
    PyShTable<PyShClassEntry> classes;
    PyShTable<PyShEnumEntry> enums;
    PyShTable<PyShValueTypeEntry> value_types;
};

// The namespace's new module, or NULL with an ImportError set; the first
// failure ends the build and releases the module.
PyObject* PyShNamespace_Build(const PyShNamespaceTable& table);
