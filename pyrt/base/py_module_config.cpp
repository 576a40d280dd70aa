/*
 * Joins the package name and a suffix with a dot in a new heap buffer.
 */
#include "base/py_module_config.h"

#include <cstring>

const char* PyShModule_FullName(const char* suffix) {
    const size_t root = std::strlen(korvex_root_module);
    const size_t rest = std::strlen(suffix);
    char* name = new char[root + 1 + rest + 1];
    std::memcpy(name, korvex_root_module, root);
    name[root] = '.';
    // The extra byte copies the suffix's terminating null.
    std::memcpy(name + root + 1, suffix, rest + 1);
    return name;
}
