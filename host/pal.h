// Platform layer of the host: environment, paths, directory scans, the
// dynamic loader and trace output. Nothing here touches Python.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace pal {

// True when the variable is set and not empty; an empty value counts as unset.
bool getenv(const char* name, std::string& out);
// strtol in base 10, no error reported, taken as a signed 32-bit int.
int to_int(const std::string& text);
std::string to_error_string(int code);
// prefix + "0x" + code as unsigned 32-bit lower-case hex + suffix.
std::string to_error_string_with_status_code(const std::string& prefix, int code,
                                             const std::string& suffix);
bool is_file_exists(const std::string& path);
std::string path_get_directory(const std::string& path);
void path_append(std::string& path, const std::string& part);

inline void build_path_parts(std::string&) {}
template <typename... Parts>
void build_path_parts(std::string& path, const std::string& part, const Parts&... rest) {
    path_append(path, part);
    build_path_parts(path, rest...);
}
template <typename... Parts>
std::string build_path(const std::string& base, const Parts&... parts) {
    std::string path = base;
    build_path_parts(path, parts...);
    return path;
}

std::string get_entry_point_exe();
void* load_library(const std::string& path);
bool get_module(const std::string& path, void** handle);
void* get_symbol(void* handle, const char* name);
void free_library(void* handle);
std::string join(const std::vector<std::string>& items, char separator, bool unique);
void out_vprintf(const char* format, va_list args);

void get_app_folders(const std::string& directory, bool debug, std::vector<std::string>& out);
bool get_major_netcore_path(const std::string& directory, const std::string& file_name,
                            std::string& out);

}  // namespace pal
