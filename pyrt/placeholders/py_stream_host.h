// Host class of the Stream placeholder (a managed System.IO.Stream): the
// managed helper class "Korvex.Marlux.Interop.SiApiStream". Every failure is
// a Python error left pending by the managed side.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_placeholder.h"

// The entry points of the helper class, in binding order.
#define WRPPYE_STREAM_ENTRIES(X) \
    X(CanRead)                   \
    X(CanSeek)                   \
    X(CanWrite)                  \
    X(Length)                    \
    X(Position)                  \
    X(Close)                     \
    X(Flush)                     \
    X(Read)                      \
    X(Seek)                      \
    X(SetLength)                 \
    X(Write)                     \
    WRPPYE_PH_REINTERPRET_TYPE_ENTRIES(X)

struct PyShPhStreamEntries {
    WRPPYE_PH_ENTRY_TABLE(WRPPYE_STREAM_ENTRIES);
};

class PyHost_ph_Stream : public PyHostPlaceholder<PyShPhStreamEntries> {
    using At = PyShPhStreamEntries;

public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiStream";
    static const PyHost_ph_Stream& get_instance();

    uint8_t can_read(void* handle) const { return entry<uint8_t (*)(void*)>(At::CanRead)(handle); }
    uint8_t can_seek(void* handle) const { return entry<uint8_t (*)(void*)>(At::CanSeek)(handle); }
    uint8_t can_write(void* handle) const {
        return entry<uint8_t (*)(void*)>(At::CanWrite)(handle);
    }
    int64_t length(void* handle) const { return entry<int64_t (*)(void*)>(At::Length)(handle); }
    int64_t position(void* handle) const { return entry<int64_t (*)(void*)>(At::Position)(handle); }
    void close(void* handle) const { entry<void (*)(void*)>(At::Close)(handle); }
    void flush(void* handle) const { entry<void (*)(void*)>(At::Flush)(handle); }
    // The number of bytes stored, 0 at the end of the stream.
    int32_t read(void* handle, void* data, int32_t count) const {
        return entry<int32_t (*)(void*, void*, int32_t)>(At::Read)(handle, data, count);
    }
    // origin: 0 begin, 1 current, 2 end; the new position.
    int64_t seek(void* handle, int64_t offset, int32_t origin) const {
        return entry<int64_t (*)(void*, int64_t, int32_t)>(At::Seek)(handle, offset, origin);
    }
    int64_t set_length(void* handle, int32_t use_position, int64_t length) const {
        return entry<int64_t (*)(void*, int32_t, int64_t)>(At::SetLength)(handle, use_position,
                                                                          length);
    }
    void write(void* handle, const void* data, int32_t count) const {
        entry<void (*)(void*, const void*, int32_t)>(At::Write)(handle, data, count);
    }
    PyShPhTypeApi type_api() const { return placeholder_type_api(PyShPhAssignable::by_handle); }

private:
    PyHost_ph_Stream();
};

bool wrpPye_is_not_valid_stream(std::string& message);
const PyHostState& wrpPye_stream_host_state();
