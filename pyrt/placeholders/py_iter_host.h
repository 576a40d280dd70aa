// Host class of the Iter placeholder (a managed IEnumerator): the managed
// helper class "Korvex.Marlux.Interop.SiApiEnumerator".
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_placeholder.h"

class PyHost_ph_Iter : public PyHostPlaceholder<6> {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiEnumerator";
    static const PyHost_ph_Iter& get_instance();

    // 0 with a new reference in *item, 1 at the end, else failure.
    int32_t move_next(void* handle, PyObject** item) const {
        return entry<int32_t (*)(void*, PyObject**)>(0)(handle, item);
    }
    PyShPhTypeApi type_api() const { return type_api_at({1, false, false}); }

private:
    PyHost_ph_Iter();
};

bool wrpPye_is_not_valid_iter(std::string& message);
const PyHostState& wrpPye_iter_host_state();
