/*
 * Binds managed entry points into slot arrays, one by one or as a whole table, and records the
 * outcome in the shared core.
 */
#include "objects/py_host_class.h"

#include "base/py_host_slots.h"
#include "exchange_host.h"
#include "host_environment.h"

bool PyShHost_SetMethodPtr(PyShHostCore& core, const HostEnvironment& environment,
                           const char* binding_class, const char* name, void** slot) {
    // Needs core.assembly to be set already; zero means the delegate was created.
    const int rc = environment.try_create_delegate(core.assembly, binding_class, name, slot);
    if (rc == 0)
        return true;
    core.error = missing_method_error_message(core.assembly, binding_class, name, rc);
    core.not_valid = true;
    return false;
}

void PyShHost_Bind(PyShHostCore& core, const char* binding_class, const char* const* names,
                   std::size_t count, void** slots) {
    core.assembly = ExchangeHost::get_instance()->get_assembly_name();
    // The binder returns true on success, hence the negation, and receives core.error for its
    // failure text.
    core.not_valid =
        !wrpPye_tybm_bind_slots(core.assembly, binding_class, names, slots, count, core.error);
}
