// Host class of the Stream placeholder (a managed System.IO.Stream): the
// managed helper class "Korvex.Marlux.Interop.SiApiStream". Every failure is
// a Python error left pending by the managed side.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "placeholders/py_placeholder.h"

class PyHost_ph_Stream : public PyHostPlaceholder<17> {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.SiApiStream";
    static const PyHost_ph_Stream& get_instance();

    uint8_t can_read(void* handle) const { return entry<uint8_t (*)(void*)>(0)(handle); }
    uint8_t can_seek(void* handle) const { return entry<uint8_t (*)(void*)>(1)(handle); }
    uint8_t can_write(void* handle) const { return entry<uint8_t (*)(void*)>(2)(handle); }
    int64_t length(void* handle) const { return entry<int64_t (*)(void*)>(3)(handle); }
    int64_t position(void* handle) const { return entry<int64_t (*)(void*)>(4)(handle); }
    void close(void* handle) const { entry<void (*)(void*)>(5)(handle); }
    void flush(void* handle) const { entry<void (*)(void*)>(6)(handle); }
    // The number of bytes stored, 0 at the end of the stream.
    int32_t read(void* handle, void* data, int32_t count) const {
        return entry<int32_t (*)(void*, void*, int32_t)>(7)(handle, data, count);
    }
    // origin: 0 begin, 1 current, 2 end; the new position.
    int64_t seek(void* handle, int64_t offset, int32_t origin) const {
        return entry<int64_t (*)(void*, int64_t, int32_t)>(8)(handle, offset, origin);
    }
    int64_t set_length(void* handle, int32_t use_position, int64_t length) const {
        return entry<int64_t (*)(void*, int32_t, int64_t)>(9)(handle, use_position, length);
    }
    void write(void* handle, const void* data, int32_t count) const {
        entry<void (*)(void*, const void*, int32_t)>(10)(handle, data, count);
    }
    PyShPhTypeApi type_api() const { return type_api_at({11, true, true}); }

private:
    PyHost_ph_Stream();
};

bool wrpPye_is_not_valid_stream(std::string& message);
const PyHostState& wrpPye_stream_host_state();
