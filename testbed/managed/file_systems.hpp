// The 3D utilities' file systems as managed code writes through them
// (formats_load.cpp).
#ifndef KORVEX_TESTBED_MANAGED_FILE_SYSTEMS_HPP
#define KORVEX_TESTBED_MANAGED_FILE_SYSTEMS_HPP

#include <string>

namespace tbfs {

// Writes `data` as the file `name` of the file system `file_system`, as its
// write_file opens the file; false after a managed exception.
bool write_file(void* file_system, const std::string& name, const std::string& data);

}  // namespace tbfs

#endif
