// Portable part of the platform layer.
#include "pal.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace pal {

bool getenv(const char* name, std::string& out) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') {
        // Cleared so that a failed lookup does not leave the caller's earlier text in place.
        out.clear();
        return false;
    }
    out = value;
    return true;
}

int to_int(const std::string& text) {
    // Parsing stops at the first character that is no digit: "12abc" gives 12, "abc" gives 0.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::string to_error_string_with_status_code(const std::string& prefix, int code,
                                             const std::string& suffix) {
    char hex[16];
    // The cast makes negative codes print as their bit pattern: -1 becomes 0xffffffff. That is ten
    // characters and a NUL at most, which fits the buffer.
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(code));
    return prefix + hex + suffix;
}

bool is_file_exists(const std::string& path) {
    // Existence is judged by opening for reading, so an unreadable file counts as missing. On
    // Linux a directory can be opened this way too, which get_app_folders relies on.
    std::ifstream stream(path);
    return stream.is_open();
}

std::string path_get_directory(const std::string& path) {
    const auto pos = path.rfind('/');
    // "/a/b.so" gives "/a"; a path without a slash, or with its only slash in front, gives an
    // empty string.
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

void path_append(std::string& path, const std::string& part) {
    if (path.empty())
        path = part;
    else
        path += "/" + part;
}

std::string join(const std::vector<std::string>& items, char separator, bool unique) {
    std::string result;
    // Points into items, which stays unchanged during the loop, so no text is copied for the
    // comparison.
    std::vector<const std::string*> written;
    for (const auto& item : items) {
        if (unique) {
            bool seen = false;
            for (const auto* w : written)
                seen = seen || *w == item;
            if (seen)
                continue;
        }
        // Tests written and not result, so an empty first item still gets its separator: "" and
        // "a" joined with ':' give ":a".
        if (!written.empty())
            result += separator;
        result += item;
        written.push_back(&item);
    }
    return result;
}

void out_vprintf(const char* format, va_list args) {
    std::vfprintf(stdout, format, args);
    std::fputs("\r\n", stdout);
    std::fflush(stdout);
}

}  // namespace pal
