// Host class of the ColBase placeholder (objects derived from System.Collections.CollectionBase):
// the managed helper class "Korvex.Marlux.Interop.SiApiCollectionBase". It binds only
// the type helpers; the elements are reached through the collection and list
// helper classes.
#pragma once

#include <Python.h>

#include <string>

#include "placeholders/py_placeholder.h"

// What the host classes of the two collection base classes (ColBase,
// RoColBase) share: the same eight entry points of their own helper class.
class PyHostPhBaseCollection : public PyHostPlaceholder<8> {
public:
    void* create_instance_from_py_list(PyObject* list) const {
        return entry<void* (*)(PyObject*)>(0)(list);
    }
    void* create_instance_from_py_sequence(PyObject* sequence) const {
        return entry<void* (*)(PyObject*)>(1)(sequence);
    }
    PyShPhTypeApi type_api() const { return type_api_at({2, true, true}); }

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
