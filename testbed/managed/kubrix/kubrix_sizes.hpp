// Part of the 3D interop assembly.
// The sizes the 3D primitives take, checked as the library checks them.
#ifndef KORVEX_TESTBED_MANAGED_KUBRIX_SIZES_HPP
#define KORVEX_TESTBED_MANAGED_KUBRIX_SIZES_HPP

#include <cstdint>

namespace tbsize {

// A dimension (a length, width, height, radius or tube): false after
// raising ArgumentOutOfRangeException "Non-negative number required." naming
// the parameter, for one below 0 or not a number.
bool dimension(double value, const char* parameter);
// A segment count: false after raising ArgumentOutOfRangeException
// "Positive number required." naming the parameter, for one below 1.
bool segments(int32_t value, const char* parameter);

}  // namespace tbsize

#endif
