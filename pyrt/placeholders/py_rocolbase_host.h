// Host class of the RoColBase placeholder (objects derived from System.Collections.ReadOnlyCollectionBase):
// the managed helper class "Korvex.Marlux.Interop.SiApiReadOnlyCollectionBase". It binds only
// the type helpers; the elements are reached through the collection helper class.
#pragma once

#include <Python.h>

#include <string>

#include "placeholders/py_colbase_host.h"

class PyHost_ph_RoColBase : public PyHostPhBaseCollection {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiReadOnlyCollectionBase";
    static const PyHost_ph_RoColBase& get_instance();

private:
    PyHost_ph_RoColBase() : PyHostPhBaseCollection(kManagedType) {}
};

bool wrpPye_is_not_valid_rocolbase(std::string& message);
const PyHostState& wrpPye_rocolbase_host_state();
