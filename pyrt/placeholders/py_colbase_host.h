// Host class of the ColBase placeholder (objects derived from System.Collections.CollectionBase):
// the managed helper class "Korvex.Marlux.Interop.SiApiCollectionBase". It binds only
// the type helpers; the elements are reached through the collection and list
// helper classes.
#pragma once

#include <Python.h>

#include <string>

#include "placeholders/py_placeholder.h"

// The entry points of the two collection base classes' helper classes, in
// binding order.
#define WRPPYE_BASE_COLLECTION_ENTRIES(X) \
    X(CreateInstanceFromPyList)           \
    X(CreateInstanceFromPySequence)       \
    WRPPYE_PH_REINTERPRET_TYPE_ENTRIES(X)

struct PyShPhBaseCollectionEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_BASE_COLLECTION_ENTRIES);
};

// What the host classes of the two collection base classes (ColBase,
// RoColBase) share: the same eight entry points of their own helper class.
class PyHostPhBaseCollection : public PyHostPlaceholder<PyShPhBaseCollectionEntries> {
    using At = PyShPhBaseCollectionEntries;

public:
    void* create_instance_from_py_list(PyObject* list) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPyList)(list);
    }
    void* create_instance_from_py_sequence(PyObject* sequence) const {
        return entry<void* (*)(PyObject*)>(At::CreateInstanceFromPySequence)(sequence);
    }
    PyShPhTypeApi type_api() const { return placeholder_type_api(PyShPhAssignable::by_handle); }

protected:
    explicit PyHostPhBaseCollection(const char* managed_type);
};

class PyHost_ph_ColBase : public PyHostPhBaseCollection {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiCollectionBase";
    static const PyHost_ph_ColBase& get_instance();

private:
    PyHost_ph_ColBase() : PyHostPhBaseCollection(kManagedType) {}
};

bool wrpPye_is_not_valid_colbase(std::string& message);
const PyHostState& wrpPye_colbase_host_state();
