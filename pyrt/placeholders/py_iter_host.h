// Host class of the Iter placeholder (a managed IEnumerator): the managed
// helper class "Korvex.Marlux.Interop.SiApiEnumerator".
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_placeholder.h"

// The entry points of the helper class, in binding order.
#define WRPPYE_ITER_ENTRIES(X) \
    X(MoveNext)                \
    WRPPYE_PH_TYPE_ENTRIES(X)

struct PyShPhIterEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_ITER_ENTRIES);
};

class PyHost_ph_Iter : public PyHostPlaceholder<PyShPhIterEntries> {
    using At = PyShPhIterEntries;

public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiEnumerator";
    static const PyHost_ph_Iter& get_instance();

    // 0 with a new reference in *item, 1 at the end, else failure.
    int32_t move_next(void* handle, PyObject** item) const {
        return entry<int32_t (*)(void*, PyObject**)>(At::MoveNext)(handle, item);
    }
    PyShPhTypeApi type_api() const { return placeholder_type_api(PyShPhAssignable::by_variant); }

private:
    PyHost_ph_Iter();
};

bool wrpPye_is_not_valid_iter(std::string& message);
const PyHostState& wrpPye_iter_host_state();
