// The validity state of a wrapper type: whether its host class, and the
// host classes of the types it depends on, bound completely. One
// function-local static per type, computed on first use.
#pragma once

#include <string>

struct PyHostState {
    bool not_valid = false;
    bool chained = false;  // the fault lies in a type depended on, not in the own host
    std::string message;   // the binding text of the host class that failed
};
