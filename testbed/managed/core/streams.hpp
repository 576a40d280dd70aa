// Part of the managed core, linked into every interop assembly.
// Whole-stream reading and writing for managed code that takes a stream
// argument (a VariantArg: kind 0 a managed stream, kind 2 a Python file
// object reached through the product's raw IO callbacks), as a decoder or an
// encoder of the real library does.
#ifndef KORVEX_TESTBED_MANAGED_STREAMS_HPP
#define KORVEX_TESTBED_MANAGED_STREAMS_HPP

#include <cstdint>
#include <string>

namespace tbio {

// Size of the pieces read and written at a time.
constexpr int32_t kChunk = 64 * 1024;

// Appends up to `count` bytes read from the stream at its position to `out`,
// in pieces, stopping early at its end; a failed read stops at once (a
// callback's Python error taken and reported as a managed exception carrying
// it, or a managed exception reported). A null stream
// raises ArgumentNullException. The stream is asked first, as a decoder of
// the library asks it: CanRead (a stream that cannot read raises
// ArgumentException "Stream was not readable.", a closed one
// ObjectDisposedException), then CanSeek and, when it can seek, Length and
// Position, which bound the bytes read. A Python file object is asked
// through the product's raw IO callbacks (readable, seekable, length, tell).
bool read(const void* stream_variant, int64_t count, std::string* out);
// Writes the bytes at the stream's position, in pieces, after asking
// CanWrite (ArgumentException "Stream was not writable." when it cannot).
bool write(const void* stream_variant, const std::string& data);

// A new "System.IO.FileStream" over the file at `path` (the caller owns the
// handle). For reading: a seekable stream of the file's bytes, or null after
// FileNotFoundException. For writing: the file created empty at once (null
// after IOException when it cannot be), and the bytes written reaching it
// on Flush, Close and when the stream dies.
void* file_stream(const std::string& path, bool write);

}  // namespace tbio

#endif
