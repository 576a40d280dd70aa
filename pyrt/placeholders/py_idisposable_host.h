// Host class of the IDisposable placeholder: the managed helper class
// "Korvex.Marlux.Interop.SiApiDisposable".
#pragma once

#include <string>

#include "placeholders/py_placeholder.h"

class PyHost_ph_Disposable : public PyHostPlaceholder<5> {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiDisposable";
    static const PyHost_ph_Disposable& get_instance();

    PyShPhTypeApi type_api() const { return type_api_at({0, false, false}); }

private:
    PyHost_ph_Disposable();
};

bool wrpPye_is_not_valid_idisposable(std::string& message);
const PyHostState& wrpPye_idisposable_host_state();
