// Host class of the IDisposable placeholder: the managed helper class
// "Korvex.Marlux.Interop.SiApiDisposable".
#pragma once

#include <string>

#include "placeholders/py_placeholder.h"

// The entry points of the helper class, in binding order: the type helpers
// alone.
#define WRPPYE_IDISPOSABLE_ENTRIES(X) WRPPYE_PH_TYPE_ENTRIES(X)

struct PyShPhDisposableEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_IDISPOSABLE_ENTRIES);
};

class PyHost_ph_Disposable : public PyHostPlaceholder<PyShPhDisposableEntries> {
    using At = PyShPhDisposableEntries;

public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiDisposable";
    static const PyHost_ph_Disposable& get_instance();

    PyShPhTypeApi type_api() const { return placeholder_type_api(PyShPhAssignable::by_variant); }

private:
    PyHost_ph_Disposable();
};

bool wrpPye_is_not_valid_idisposable(std::string& message);
const PyHostState& wrpPye_idisposable_host_state();
