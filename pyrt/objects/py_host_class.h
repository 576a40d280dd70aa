// What every generated host class shares: the binding of a managed binding
// class's entry points by name (through the runtime's slot binder, the one
// the placeholder hosts use).
//
// Nothing here touches Python, so the generated host units that include it
// are compiled once for every CPython.
#pragma once

#include <cstddef>
#include <string>

class HostEnvironment;

// The fields a host class starts with, in this order: the interop assembly's
// name (owned by the exchange service), the not-valid flag and the text of
// the first binding failure. The entry-point slots follow in the host class.
struct PyShHostCore {
    const char* assembly = nullptr;
    bool not_valid = false;
    std::string error;
};

// Binds one entry point of `binding_class` into `slot`; on failure stores the
// binding text in `core`, sets its flag and returns false.
bool PyShHost_SetMethodPtr(PyShHostCore& core, const HostEnvironment& environment,
                           const char* binding_class, const char* name, void** slot);

// The constructor of every host class: takes the assembly name, then binds
// the `count` entry points in order, stopping at the first that does not
// bind (the later slots stay null). Never throws.
void PyShHost_Bind(PyShHostCore& core, const char* binding_class, const char* const* names,
                   std::size_t count, void** slots);
