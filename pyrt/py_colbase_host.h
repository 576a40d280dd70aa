// Host class of the ColBase placeholder (objects derived from System.Collections.CollectionBase):
// the managed helper class "Korvex.Marlux.Interop.SiApiCollectionBase". It binds only
// the type helpers; the elements are reached through the collection and list
// helper classes.
#pragma once

#include <Python.h>

#include <string>

#include "py_placeholder.h"

class PyHost_ph_ColBase : public PyHostPlaceholder<8> {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiCollectionBase";
    static const PyHost_ph_ColBase& get_instance();

    void* create_instance_from_py_list(PyObject* list) const {
        return entry<void* (*)(PyObject*)>(0)(list);
    }
    void* create_instance_from_py_sequence(PyObject* sequence) const {
        return entry<void* (*)(PyObject*)>(1)(sequence);
    }
    PyShPhTypeApi type_api() const { return type_api_at({2, true, true}); }

private:
    PyHost_ph_ColBase();
};

bool wrpPye_is_not_valid_colbase(std::string& message);
const PyHostState& wrpPye_colbase_host_state();
