// The library's known colours (value_types.cpp), numbered as KnownColor
// numbers them: the system colours 1 to 26, Transparent 27, the named
// colours 28 to 167, the system colours 168 to 174. The predefined pens
// and brushes (predefined.cpp) take their colours from here.
#ifndef KORVEX_TESTBED_MANAGED_KNOWN_COLORS_HPP
#define KORVEX_TESTBED_MANAGED_KNOWN_COLORS_HPP

#include "drawing_records.hpp"

namespace tbcolor {

constexpr int kCount = 174;
constexpr int kFirstNamed = 27;  // Transparent, then the named colours
constexpr int kNamedCount = 141;
constexpr int kSystemCount = 33;

// The known-colour number of the i-th system colour (0 to 32).
constexpr int system_number(int i) { return i < 26 ? i + 1 : i + 142; }

// The managed name of the known colour `number` (1 to kCount): "Red",
// "ButtonFace".
const char* name(int number);
// The colour as Color.FromKnownColor gives it (known, named, its value).
tbrec::Color known(int number);

}  // namespace tbcolor

#endif
