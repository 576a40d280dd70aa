/*
 * Tests for digits and copies substrings by plain character comparison, independent of the locale.
 */
#include "str_utils.h"

bool cxxaw_isdigitstr(const std::string& text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string cxxaw_substr(const std::string& text, size_t position, size_t count) {
    std::string result;
    // A position past the end gives an empty string, where std::string::substr would throw.
    for (size_t i = position; i < text.size() && result.size() < count; ++i) {
        if (text[i] == '\0')
            break;
        result += text[i];
    }
    return result;
}
