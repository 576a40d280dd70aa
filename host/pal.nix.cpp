// Linux part of the platform layer: loader, directories, /proc.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "netcore_version.h"
#include "netcore_version_parser.h"
#include "pal.h"

namespace pal {

std::string to_error_string(int code) {
    // Copied into a string at once, because strerror may reuse its buffer on a later call.
    return std::strerror(code);
}

std::string get_entry_point_exe() {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, 4095);
    // Both an error (-1) and an empty link end as an empty string.
    if (length <= 0)
        return std::string();
    // readlink does not terminate the text: its length is the only end mark.
    return std::string(buffer, static_cast<size_t>(length));
}

void* load_library(const std::string& path) {
    // RTLD_NOW resolves undefined functions during loading, so a missing one fails here with null
    // and not at its first call. RTLD_GLOBAL offers the library's symbols to libraries loaded
    // later.
    return ::dlopen(path.c_str(), RTLD_GLOBAL | RTLD_NOW);
}

// RTLD_NOLOAD finds a library only if it is already in the process. A hit still raises its
// reference count, so it needs its own free_library; a miss stores null.
bool get_module(const std::string& path, void** handle) {
    *handle = ::dlopen(path.c_str(), RTLD_NOLOAD | RTLD_NOW);
    return *handle != nullptr;
}

void* get_symbol(void* handle, const char* name) {
    return ::dlsym(handle, name);
}

void free_library(void* handle) {
    ::dlclose(handle);
}

namespace {

std::string child_path(const std::string& directory, const char* name) {
    std::string path = directory;
    // Adds a slash only where none is present: "/a" and "/a/" both give "/a/x" for the name "x".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

bool is_listed_directory(const dirent* entry) {
    // Goes by the type readdir reports, so a symbolic link to a directory does not count.
    return entry->d_type == DT_DIR && std::strcmp(entry->d_name, ".") != 0 &&
           std::strcmp(entry->d_name, "..") != 0;
}

}  // namespace

// Appends to out without clearing it, in the order readdir delivers, which is not sorted. A
// directory that cannot be opened adds nothing.
void get_app_folders(const std::string& directory, bool debug, std::vector<std::string>& out) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_listed_directory(entry))
            continue;
        std::string folder = child_path(directory, entry->d_name);
        // In debug mode the "debug" subdirectory stands in for its folder, and a folder without
        // one is left out.
        if (debug) {
            folder += "/debug";
            if (!is_file_exists(folder))
                continue;
        }
        out.push_back(folder);
    }
    ::closedir(dir);
}

bool get_major_netcore_path(const std::string& directory, const std::string& file_name,
                            std::string& out) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return false;
    std::vector<NetcoreFolder> folders;
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_listed_directory(entry))
            continue;
        NetcoreVersion version;
        if (try_parse(entry->d_name, version))
            folders.push_back(NetcoreFolder{version, entry->d_name});
    }
    ::closedir(dir);
    std::sort(folders.begin(), folders.end());
    // The sort is ascending, so walking backwards tries the highest version first: with
    // netcore6.0, netcore8.0 and netcore10.0, 8.0 is reached only if 10.0 lacks the file. When
    // none has it, out stays untouched.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const std::string candidate = child_path(directory, it->name.c_str());
        if (is_file_exists(candidate + "/" + file_name)) {
            out = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace pal
