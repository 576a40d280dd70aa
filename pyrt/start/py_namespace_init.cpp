/*
 * Builds one namespace module from a static description: submodules, types, enums and capsules.
 * Creation is followed by a fixed sequence in which every type of the table is readied before any
 * class or value type is registered, because registration stores types in one another's marks and
 * dictionaries. Registration then marks each type, stores it, runs its optional installer and
 * publishes its capsules. The first failing step ends the build with an error set, and the
 * unfinished module is released.
 */
#include "start/py_namespace_init.h"

#include <cstring>
#include <string>
#include <utility>

#include "errors/py_exception_extensions.h"
#include "objects/py_descr.h"
#include "objects/py_markattrs.h"
#include "objects/py_types_map.h"
#include "start/py_module_protocol.h"

namespace {

// The C API version every namespace module is created with.
constexpr int k_module_api_version = 1013;

// The part of a dotted name after its last dot.
const char* short_name(const char* full_name) {
    // "a.b.Outer.Inner" gives "Inner", and a name without a dot is returned whole. The result
    // points into the argument and lives as long as it does.
    const char* dot = std::strrchr(full_name, '.');
    return dot != nullptr ? dot + 1 : full_name;
}

PyObject* as_object(PyTypeObject* type) {
    return reinterpret_cast<PyObject*>(type);
}

// The interface markers take their types as variadic arguments; a table row
// is spread into such a call through one instantiation per count.
using IfcsMarker = decltype(&fn_set_additional_ifcs_markattr);
// Sets how many call variants are instantiated below. A table row with more interfaces is refused
// at run time, so raise this value before adding one.
constexpr std::size_t k_max_interfaces = 8;

// Reads exactly as many entries as the sequence has indices; `interfaces` must hold at least that
// many.
template <std::size_t... I>
int spread_interfaces(IfcsMarker marker, PyTypeObject* type, PyTypeObject* const* interfaces,
                      std::index_sequence<I...>) {
    return marker(type, static_cast<int>(sizeof...(I)), interfaces[I]...);
}

template <std::size_t... N>
int set_interfaces_marker(IfcsMarker marker, PyTypeObject* type,
                          const PyShTable<PyTypeObject*>& interfaces,
                          std::index_sequence<N...>) {
    using Spread = int (*)(IfcsMarker, PyTypeObject*, PyTypeObject* const*);
    // Entry N handles N + 1 interfaces. For a count of 3, spreads[2] expands to marker(type, 3,
    // interfaces[0], interfaces[1], interfaces[2]).
    static constexpr Spread spreads[] = {
        [](IfcsMarker m, PyTypeObject* t, PyTypeObject* const* i) {
            return spread_interfaces(m, t, i, std::make_index_sequence<N + 1>());
        }...};
    // A count of 0 would wrap around in the index below, and one above 8 would run past the table.
    // The 0 returned here follows the markers' own convention for failure.
    if (interfaces.count == 0 || interfaces.count > sizeof...(N)) {
        PyErr_Format(PyExc_SystemError, "unsupported interface count %zu", interfaces.count);
        return 0;
    }
    return spreads[interfaces.count - 1](marker, type, interfaces.items);
}

int set_interfaces_marker(IfcsMarker marker, PyTypeObject* type,
                          const PyShTable<PyTypeObject*>& interfaces) {
    return set_interfaces_marker(marker, type, interfaces,
                                 std::make_index_sequence<k_max_interfaces>());
}

int ready_type(PyTypeObject* type) {
    if (PyType_Ready(type) < 0) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_ReadyType, type->tp_name);
        return -1;
    }
    return 0;
}

// Stores a new reference to `value` as `name` of `module`; on failure the
// reference is released and -1 returned with the store's error set.
int add_to_module(PyObject* module, const char* name, PyObject* value) {
    if (PyModule_AddObject(module, name, value) < 0) {
        Py_DECREF(value);
        return -1;
    }
    return 0;
}

int add_capsule(PyObject* module, PyShCapsuleRecord* record, const char* full_name) {
    // The capsule keeps the name pointer without copying the text and has no destructor for the
    // record, so both must outlive it. It carries the full dotted name, which PyCapsule_Import
    // compares, while the module attribute is the last part alone.
    PyObject* capsule = PyCapsule_New(record, full_name, nullptr);
    if (capsule == nullptr || add_to_module(module, short_name(full_name), capsule) < 0) {
        PyShlErr_ModuleInitializationInternalError(kPyShInit_AddCapsule,
                                                   PyShModule_DefName(module), full_name);
        return -1;
    }
    return 0;
}

int add_submodules(PyObject* module, const PyShTable<PyShSubmoduleEntry>& submodules) {
    for (const PyShSubmoduleEntry& entry : submodules) {
        PyObject* submodule = entry.init();
        // The entry's own init has already set an error, so nothing is added to it here.
        if (submodule == nullptr) {
            return -1;
        }
        // Taken before the submodule is handed over, since a failed add releases it and the error
        // text still needs its name.
        const char* child = PyShModule_DefName(submodule);
        if (add_to_module(module, entry.name, submodule) < 0) {
            PyShlErr_ModuleInitializationInternalError(kPyShInit_AddSubmodule,
                                                       PyShModule_DefName(module), child);
            return -1;
        }
    }
    return 0;
}

// Runs over the whole table before any registration. A class may name an interface or an outer
// type from a later row, and the outer type's dictionary exists only once it has been readied.
// Interface types are readied here but are not stored in the module by this code.
int ready_types(const PyShNamespaceTable& table) {
    for (PyTypeObject* type : table.interface_types) {
        if (ready_type(type) < 0) {
            return -1;
        }
    }
    for (const PyShClassEntry& entry : table.classes) {
        if (ready_type(entry.type) < 0) {
            return -1;
        }
    }
    for (const PyShValueTypeEntry& entry : table.value_types) {
        if (ready_type(entry.type) < 0) {
            return -1;
        }
    }
    return 0;
}

int build_enums(PyObject* module, const PyShTable<PyShEnumEntry>& enums) {
    for (const PyShEnumEntry& entry : enums) {
        PyObject* type = entry.build();
        if (type == nullptr) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_BuildEnum, entry.full_name);
            return -1;
        }
        // `build` returned a new reference, which passes to the module, so unlike the types in
        // store_type an enum needs no extra count.
        if (add_to_module(module, short_name(entry.full_name), type) < 0) {
            PyShlErr_TypeInitializationInternalError(
                kPyShInit_AddType, PyShModule_DefName(module), entry.full_name);
            return -1;
        }
    }
    return 0;
}

// Stores the type under its short name in the module, or in its outer
// type's dictionary for a nested type.
int store_type(PyObject* module, PyTypeObject* type, PyTypeObject* outer) {
    const char* name = short_name(type->tp_name);
    if (outer == nullptr) {
        // The module consumes a reference, so one is taken for it. The dictionary store for nested
        // types below takes its own, which is why that path has no matching increment.
        Py_INCREF(type);
        if (add_to_module(module, name, as_object(type)) < 0) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_AddType,
                                                     PyShModule_DefName(module), type->tp_name);
            return -1;
        }
        return 0;
    }
    if (PyDict_SetItemString(outer->tp_dict, name, as_object(type)) < 0) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_AddType, outer->tp_name,
                                                 type->tp_name);
        return -1;
    }
    // The entry was written straight into the type's dictionary, behind the back of Python's
    // attribute cache; without this call, lookups on the outer type or its subtypes could return
    // stale results.
    PyType_Modified(outer);
    return 0;
}

// Failure is signalled in two ways here: the markers return 0, while the storing, installer and
// capsule steps return a negative value. The order is map entry, marks, storage, installer,
// capsule, so an installer finds its type already marked and reachable.
int register_class(PyObject* module, const PyShClassEntry& entry) {
    PyTypeObject* type = entry.type;
    PyWrpTypesMap::get_instance()->add(std::u16string(entry.managed_name), type);
    // A row without interfaces must skip this block, because the marker helper rejects a count of
    // 0 as an error.
    if (entry.interfaces.count != 0) {
        if (!set_interfaces_marker(&fn_set_additional_ifcs_markattr, type, entry.interfaces)) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_AdditionalIfcsMarker,
                                                     type->tp_name);
            return -1;
        }
        if (!set_interfaces_marker(&fn_set_implicit_ifcs_markattr, type, entry.interfaces)) {
            PyShlErr_TypeInitializationInternalError(kPyShInit_ImplicitIfcsMarker,
                                                     type->tp_name);
            return -1;
        }
    }
    // Any kind other than Struct receives the object host marker.
    const int host_marked = entry.host == PyShHostKind::Struct
                                ? fn_set_stc_type_host_markattr(type)
                                : fn_set_obj_type_host_markattr(type);
    if (!host_marked) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_HostMarker, type->tp_name);
        return -1;
    }
    if (!fn_set_castable_type_markattr(type, Py_None)) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_CastableMarker, type->tp_name);
        return -1;
    }
    if (store_type(module, type, entry.outer) < 0) {
        return -1;
    }
    // The installer's error goes up unchanged, so it has to set one before it returns a negative
    // value.
    if (entry.installer != nullptr && entry.installer() < 0) {
        return -1;
    }
    if (entry.capsule != nullptr && add_capsule(module, entry.capsule, entry.capsule_name) < 0) {
        return -1;
    }
    return 0;
}

// Value types take a shorter path than classes: no entry in the types map, no interface or host
// marks here, and the castable mark is Py_True instead of Py_None. They are stored directly in the
// module, never inside an outer type.
int register_value_type(PyObject* module, const PyShValueTypeEntry& entry) {
    PyTypeObject* type = entry.type;
    if (!fn_set_castable_type_markattr(type, Py_True)) {
        PyShlErr_TypeInitializationInternalError(kPyShInit_CastableMarker, type->tp_name);
        return -1;
    }
    if (store_type(module, type, nullptr) < 0) {
        return -1;
    }
    if (entry.installer != nullptr && entry.installer() < 0) {
        return -1;
    }
    // Both capsules are required, whereas a class may do without one. If the first cannot be
    // added, the second is not attempted.
    if (add_capsule(module, entry.by_copy, entry.by_copy_name) < 0 ||
        add_capsule(module, entry.by_pointer, entry.by_pointer_name) < 0) {
        return -1;
    }
    return 0;
}

int fill_namespace(PyObject* module, const PyShNamespaceTable& table) {
    // The two descriptor types are added once per tree, to its root module, before any submodule
    // or class is processed.
    if (table.is_root &&
        (PyShModule_AddType(module, &PyShFieldDescr_Type, "_FieldDescrType") < 0 ||
         PyShModule_AddType(module, &PyShMixMethodDescr_Type, "_MixMethodDescrType") < 0)) {
        return -1;
    }
    // The || chain fixes the order: submodules, then readying, then enums, each started only if
    // the previous one succeeded. Classes and value types follow, when every type they refer to
    // within this table is ready.
    if (add_submodules(module, table.submodules) < 0 || ready_types(table) < 0 ||
        build_enums(module, table.enums) < 0) {
        return -1;
    }
    for (const PyShClassEntry& entry : table.classes) {
        if (register_class(module, entry) < 0) {
            return -1;
        }
    }
    for (const PyShValueTypeEntry& entry : table.value_types) {
        if (register_value_type(module, entry) < 0) {
            return -1;
        }
    }
    return 0;
}

}  // namespace

PyObject* PyShNamespace_Build(const PyShNamespaceTable& table) {
    // PyModule_Create2 compares the requested version with the interpreter's and issues a warning
    // if they differ.
    PyObject* module = PyModule_Create2(table.definition, k_module_api_version);
    if (module == nullptr) {
        PyShlErr_ModuleInitializationInternalError(kPyShInit_CreateModule,
                                                   table.definition->m_name);
        return nullptr;
    }
    if (fill_namespace(module, table) < 0) {
        // Dropping the module also drops the references it holds to whatever was already added.
        // The error set by the failing step remains for the caller.
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
