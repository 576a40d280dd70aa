// Part of the 3D interop assembly.
// The 3D utilities' file systems as managed code writes through them
// (formats_load.cpp), and the files that managed code is given the names of
// (formats_codecs.cpp).
#ifndef KORVEX_TESTBED_MANAGED_FILE_SYSTEMS_HPP
#define KORVEX_TESTBED_MANAGED_FILE_SYSTEMS_HPP

#include <string>

namespace tbfs {

// Writes `data` as the file `name` of the file system `file_system`, as its
// write_file opens the file; false after a managed exception.
bool write_file(void* file_system, const std::string& name, const std::string& data);

// The file named by a PyStringArg written or read whole, as a FileStream of
// it is (streams.hpp: file_stream); false after the managed exception
// (ArgumentNullException for the null name).
bool write_named(const void* file_name, const std::string& data);
bool read_named(const void* file_name, std::string* data);

}  // namespace tbfs

#endif
