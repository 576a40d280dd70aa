// Small string helpers of the host layer.
#pragma once

#include <cstddef>
#include <string>

// True for a non-empty string of the digits '0' to '9' only.
bool cxxaw_isdigitstr(const std::string& text);
// At most count characters from position, stopping early at an embedded NUL.
std::string cxxaw_substr(const std::string& text, size_t position, size_t count);
