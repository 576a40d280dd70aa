/*
 * Turns a directory name into a NetcoreVersion: try_parse checks the prefix, split cuts the rest
 * at its dot, and try_parse_int converts each half. A step that refuses returns false, and the
 * caller's version is written only after all have succeeded.
 */
#include "netcore_version_parser.h"

#include <climits>

#include "str_utils.h"

namespace {
const char kPrefix[] = "netcore";
// sizeof counts the terminating NUL, hence the minus 1: the length is 7.
const size_t kPrefixLength = sizeof kPrefix - 1;
}  // namespace

bool split(const std::string& text, std::string parts[2]) {
    const auto dot = text.find('.');
    // Exactly one dot is accepted: "6.0" gives "6" and "0", while "6" and "6.0.1" are refused.
    if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos)
        return false;
    parts[0] = text.substr(0, dot);
    parts[1] = text.substr(dot + 1);
    return true;
}

bool try_parse_int(const std::string& text, int& value) {
    if (!cxxaw_isdigitstr(text))
        return false;
    long long result = 0;
    for (const char c : text) {
        result = result * 10 + (c - '0');
        // Tested after each digit, so result is at most INT_MAX before the next multiplication and
        // long long cannot overflow, however long the text.
        if (result > INT_MAX)
            return false;
    }
    value = static_cast<int>(result);
    return true;
}

bool try_parse(const std::string& name, NetcoreVersion& version) {
    if (name.compare(0, kPrefixLength, kPrefix) != 0)
        return false;
    std::string parts[2];
    int major = 0;
    int minor = 0;
    if (!split(cxxaw_substr(name, kPrefixLength, std::string::npos), parts) ||
        !try_parse_int(parts[0], major) || !try_parse_int(parts[1], minor))
        return false;
    version = NetcoreVersion(major, minor);
    return true;
}
