// Managed streams of the interop assemblies and the helper class through
// which the runtime's stream placeholder reaches them:
// Korvex.Marlux.Interop.SiApiStream.
//
// A memory stream keeps its bytes natively, attached to its object. A PyStream
// stands for a Python file object passed as a stream argument: every
// operation calls the product's raw IO callbacks, as the managed stream
// wrapper of the real runtime does.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core.hpp"
#include "helper_types.hpp"
#include "streams.hpp"
#include "streams_control.h"

namespace {

const char kStreamHelper[] = "Korvex.Marlux.Interop.SiApiStream";
const char kFactory[] = "Korvex.Testbed.StreamFactory";
const char kStream[] = "System.IO.Stream";
const char kMemoryStream[] = "System.IO.MemoryStream";
const char kForwardStream[] = "Korvex.Testbed.ForwardStream";
const char kPyStream[] = "Korvex.Testbed.PyStream";
const char kFileStream[] = "System.IO.FileStream";

TB_MANAGED_TYPE(kStream, "System.Object", "System.IDisposable", TB_KIND_OBJECT);
TB_MANAGED_TYPE(kMemoryStream, "System.IO.Stream", nullptr, TB_KIND_OBJECT);
TB_MANAGED_TYPE(kForwardStream, "System.IO.Stream", nullptr, TB_KIND_OBJECT);
TB_MANAGED_TYPE(kPyStream, "System.IO.Stream", nullptr, TB_KIND_OBJECT);
TB_MANAGED_TYPE(kFileStream, "System.IO.Stream", nullptr, TB_KIND_OBJECT);

struct StreamState {
    std::vector<char> data;
    int64_t position = 0;
    int abilities = 0;
    bool closed = false;
    void* file = nullptr;  // PyStream: the Python file object, held
    std::string path;      // a FileStream opened for writing: its file
    bool dirty = false;    // bytes written since the file was last written

    StreamState() = default;
    StreamState(StreamState&& o) noexcept
        : data(std::move(o.data)), position(o.position), abilities(o.abilities), closed(o.closed),
          file(o.file), path(std::move(o.path)), dirty(o.dirty) {
        o.file = nullptr;
        o.path.clear();
        o.dirty = false;
    }
    StreamState& operator=(StreamState&&) = delete;
    // A written FileStream that is dropped unclosed still reaches its file,
    // as a managed FileStream's finaliser flushes it.
    ~StreamState() { save(); }

    // Writes the bytes of a FileStream back to its file when they changed.
    bool save() {
        if (path.empty() || !dirty) return true;
        dirty = false;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool done = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
        return std::fclose(f) == 0 && done;
    }
};

// The state of a live stream handle, or null. It lives as long as the
// managed stream object.
StreamState* find(void* handle) { return static_cast<StreamState*>(tbrt_attached(handle)); }

// The state for an entry point, or null after a managed exception.
StreamState* require(void* handle) {
    if (!tbm::require_live(handle)) return nullptr;
    StreamState* s = find(handle);
    if (!s) tbm::raise("System.NotSupportedException", "The object is not a testbed stream.");
    return s;
}

bool open(StreamState* s) {
    if (!s) return false;
    if (s->closed) {
        tbm::raise("System.ObjectDisposedException", "Cannot access a closed Stream.");
        return false;
    }
    return true;
}

bool able(StreamState* s, int ability, const char* text) {
    if (!open(s)) return false;
    if ((s->abilities & ability) == 0) {
        tbm::raise("System.NotSupportedException", text);
        return false;
    }
    return true;
}

// A memory stream is at most Int32.MaxValue bytes long, as a managed
// MemoryStream; this one keeps its bytes in the process, so past kMemoryCap
// it reports OutOfMemoryException rather than allocating.
constexpr int64_t kMaxLength = 0x7FFFFFFF;
constexpr int64_t kMemoryCap = int64_t{64} << 20;
const char kTooLong[] = "Stream length must be non-negative and less than 2^31 - 1 - origin.";

// False after reporting why a memory stream cannot hold `size` bytes.
bool can_hold(int64_t size, const char* too_long_type, const char* too_long) {
    if (size > kMaxLength) {
        tbm::raise(too_long_type, too_long);
        return false;
    }
    if (size > kMemoryCap) {
        tbm::raise("System.OutOfMemoryException",
                   "Insufficient memory to continue the execution of the program.");
        return false;
    }
    return true;
}

// Raw IO callbacks of the product (sub-table 9).
enum { kRawIo = 9 };

template <typename Fn>
Fn rawio(int entry) {
    void*** tables = tbm::callbacks().static_tables;
    return tables ? reinterpret_cast<Fn>(tables[kRawIo - 1][entry - 1]) : nullptr;
}

// A callback's failure result leaves a Python error pending; as the managed
// stream wrapper of the real runtime, the failure is then taken as a managed
// exception carrying that error (tbm::report_python_error). True after a
// failure.
bool failed(int64_t result) {
    if (result >= 0) return false;
    tbm::report_python_error();
    return true;
}

// The answer of a raw IO ability query (entries 8 to 10): 1 or 0, or -1
// after its Python error was reported (the call then reads nothing more from
// Python).
int32_t file_ability(void* file, int entry) {
    const int32_t answer = rawio<int32_t (*)(void*)>(entry)(file);
    return failed(answer) ? -1 : answer;
}

// The length of a Python file object (raw IO entry 12), or -2 when it
// cannot seek; -1 after ObjectDisposedException for a closed one or its
// Python error reported.
int64_t file_length(void* file) {
    const int64_t length = rawio<int64_t (*)(void*)>(12)(file);
    if (length == -3) {
        tbm::raise("System.ObjectDisposedException", "Cannot access a closed Stream.");
        return -1;
    }
    return length == -2 || !failed(length) ? length : -1;
}

// ---------------------------------------------------------------------------
// SiApiStream

uint8_t ability(void* h, const char* method, int flag, int rawio_entry) {
    tbm::Call call(kStreamHelper, method, h);
    if (call.threw()) return 0;
    StreamState* s = require(h);
    if (!s) return 0;
    if (s->file) return file_ability(s->file, rawio_entry) > 0 ? 1 : 0;
    return !s->closed && (s->abilities & flag) != 0 ? 1 : 0;
}

uint8_t CanRead(void* h) { return ability(h, "CanRead", TBS_READ, 8); }
uint8_t CanWrite(void* h) { return ability(h, "CanWrite", TBS_WRITE, 9); }
uint8_t CanSeek(void* h) { return ability(h, "CanSeek", TBS_SEEK, 10); }

int64_t Length(void* h) {
    tbm::Call call(kStreamHelper, "Length", h);
    if (call.threw()) return 0;
    StreamState* s = require(h);
    if (!s) return 0;
    if (s->file) {
        const int64_t length = file_length(s->file);
        if (length == -2) tbm::raise("System.NotSupportedException", "Stream does not support seeking.");
        return length < 0 ? 0 : length;
    }
    if (!able(s, TBS_SEEK, "Stream does not support seeking.")) return 0;
    return static_cast<int64_t>(s->data.size());
}

int64_t Position(void* h) {
    tbm::Call call(kStreamHelper, "Position", h);
    if (call.threw()) return 0;
    StreamState* s = require(h);
    if (!s) return 0;
    if (s->file) {
        const int64_t at = rawio<int64_t (*)(void*)>(11)(s->file);
        return failed(at) ? 0 : at;
    }
    if (!able(s, TBS_SEEK, "Stream does not support seeking.")) return 0;
    return s->position;
}

void release_file(StreamState* s) {
    void* file = s->file;
    s->file = nullptr;
    if (file) reinterpret_cast<tbm::XRef>(tbm::callbacks().obj_api[2])(file);
}

// A FileStream's bytes reach its file, or IOException is reported.
void saved(StreamState* s) {
    if (!s->save()) tbm::raise("System.IO.IOException", "Could not write the file '" + s->path + "'.");
}

void Close(void* h) {
    tbm::Call call(kStreamHelper, "Close", h);
    if (call.threw()) return;
    StreamState* s = require(h);
    if (!s || s->closed) return;
    s->closed = true;
    if (s->file) {
        rawio<void (*)(void*)>(7)(s->file);
        release_file(s);
    }
    saved(s);
}

void Flush(void* h) {
    tbm::Call call(kStreamHelper, "Flush", h);
    if (call.threw()) return;
    StreamState* s = require(h);
    if (s && s->file) {
        failed(rawio<int32_t (*)(void*)>(6)(s->file));
        return;
    }
    if (open(s)) saved(s);
}

// Up to `count` bytes of the stream into `data`: the count read, or -1
// after a failure (a callback's Python error or a managed exception
// reported).
int32_t read_into(StreamState* s, void* data, int32_t count) {
    if (s->file) {
        // The managed buffer lives only for this call.
        std::vector<char> buffer(static_cast<size_t>(count > 0 ? count : 0));
        const int32_t got = rawio<int32_t (*)(void*, void*, int32_t)>(3)(s->file, buffer.data(), count);
        if (failed(got)) return -1;
        if (got > 0) std::memcpy(data, buffer.data(), static_cast<size_t>(got));
        return got;
    }
    if (!able(s, TBS_READ, "Stream does not support reading.")) return -1;
    const int64_t size = static_cast<int64_t>(s->data.size());
    const int64_t got = std::max<int64_t>(0, std::min<int64_t>(count, size - s->position));
    if (got > 0) std::memcpy(data, s->data.data() + s->position, static_cast<size_t>(got));
    s->position += got;
    return static_cast<int32_t>(got);
}

int32_t Read(void* h, void* data, int32_t count) {
    tbm::Call call(kStreamHelper, "Read", h, tbm::Ptr{data}, count);
    int32_t status = 0;
    if (call.threw()) return 0;
    if (scripted(kStreamHelper, "Read", &status)) return status;
    StreamState* s = require(h);
    if (!s) return 0;
    const int32_t got = read_into(s, data, count);
    return got < 0 ? 0 : got;
}

int64_t Seek(void* h, int64_t offset, int32_t origin) {
    tbm::Call call(kStreamHelper, "Seek", h, offset, origin);
    if (call.threw()) return 0;
    StreamState* s = require(h);
    if (!s) return 0;
    if (s->file) {
        const int64_t at = rawio<int64_t (*)(void*, int64_t, int32_t)>(5)(s->file, offset, origin);
        return failed(at) ? 0 : at;
    }
    if (!able(s, TBS_SEEK, "Stream does not support seeking.")) return 0;
    int64_t base = 0;
    switch (origin) {
        case 0: base = 0; break;
        case 1: base = s->position; break;
        case 2: base = static_cast<int64_t>(s->data.size()); break;
        default:
            tbm::raise("System.ArgumentException", "Invalid seek origin.");
            return 0;
    }
    if (base + offset < 0) {
        tbm::raise("System.IO.IOException",
                   "An attempt was made to move the position before the beginning of the stream.");
        return 0;
    }
    if (offset > kMaxLength - base) {
        tbm::raise("System.ArgumentOutOfRangeException", kTooLong);
        return 0;
    }
    s->position = base + offset;
    return s->position;
}

int64_t SetLength(void* h, int32_t use_position, int64_t length) {
    tbm::Call call(kStreamHelper, "SetLength", h, use_position, length);
    if (call.threw()) return 0;
    StreamState* s = require(h);
    if (!s) return 0;
    if (s->file) {
        tbm::raise("System.NotSupportedException", "Stream does not support setting the length.");
        return 0;
    }
    if (!able(s, TBS_WRITE | TBS_SEEK, "Stream does not support writing.")) return 0;
    const int64_t size = use_position ? s->position : length;
    if (size < 0) {
        tbm::raise("System.ArgumentOutOfRangeException", kTooLong);
        return 0;
    }
    if (!can_hold(size, "System.ArgumentOutOfRangeException", kTooLong)) return 0;
    s->data.resize(static_cast<size_t>(size));
    s->dirty = true;
    return size;
}

// Writes `count` bytes of `data`; false after a failure.
bool write_from(StreamState* s, const void* data, int32_t count) {
    if (s->file) {
        // A raw write may take fewer bytes: the rest is offered again.
        std::vector<char> buffer(static_cast<const char*>(data),
                                 static_cast<const char*>(data) + (count > 0 ? count : 0));
        int32_t done = 0;
        do {
            const int32_t wrote = rawio<int32_t (*)(void*, const void*, int32_t)>(1)(
                s->file, buffer.data() + done, count - done);
            if (failed(wrote)) return false;
            if (wrote == 0 && count > done) {
                tbm::raise("System.IO.IOException", "The file object took no bytes.");
                return false;
            }
            done += wrote;
        } while (done < count);
        return true;
    }
    if (!able(s, TBS_WRITE, "Stream does not support writing.")) return false;
    if (!can_hold(s->position + (count > 0 ? count : 0), "System.IO.IOException",
                  "Stream was too long."))
        return false;
    const size_t end = static_cast<size_t>(s->position) + static_cast<size_t>(count);
    if (s->data.size() < end) s->data.resize(end);
    if (count > 0) std::memcpy(s->data.data() + s->position, data, static_cast<size_t>(count));
    s->position = static_cast<int64_t>(end);
    s->dirty = true;
    return true;
}

void Write(void* h, const void* data, int32_t count) {
    tbm::Call call(kStreamHelper, "Write", h, tbm::Ptr{data}, count);
    if (call.threw()) return;
    StreamState* s = require(h);
    if (s) write_from(s, data, count);
}

using StreamHelpers = ClassHelpers<kStreamHelper, kStream>;

TB_BINDING_CLASS(kStreamHelper, {
    {"CanRead", tbm::entry<&CanRead>()},
    {"CanSeek", tbm::entry<&CanSeek>()},
    {"CanWrite", tbm::entry<&CanWrite>()},
    {"Length", tbm::entry<&Length>()},
    {"Position", tbm::entry<&Position>()},
    {"Close", tbm::entry<&Close>()},
    {"Flush", tbm::entry<&Flush>()},
    {"Read", tbm::entry<&Read>()},
    {"Seek", tbm::entry<&Seek>()},
    {"SetLength", tbm::entry<&SetLength>()},
    {"Write", tbm::entry<&Write>()},
    TB_CLASS_HELPERS(StreamHelpers),
});

void* new_stream(const char* type, StreamState state) {
    void* h = tb_object_new(type, TB_KIND_OBJECT);
    tbrt_attach(h, new StreamState(std::move(state)),
                [](void* kept) { delete static_cast<StreamState*>(kept); });
    return h;
}

// A managed Stream for a stream argument.
void* FromVariant(VariantArg* v) {
    tbm::Call call(kFactory, "FromVariant", [&] { return variant_text(v); });
    if (call.threw() || !v) return nullptr;
    if (v->kind == 0) return v->value ? (tbm::require_live(v->value) ? tb_handle_dup(v->value) : nullptr) : nullptr;
    if (v->kind != 2) {
        tbm::raise("System.NotSupportedException", "A stream argument is a handle or a file object.");
        return nullptr;
    }
    reinterpret_cast<tbm::XRef>(tbm::callbacks().obj_api[1])(v->value);
    StreamState state;
    state.file = v->value;
    state.abilities = TBS_READ | TBS_WRITE | TBS_SEEK;
    return new_stream(kPyStream, std::move(state));
}

TB_BINDING_CLASS(kFactory, {{"FromVariant", tbm::entry<&FromVariant>()}});

// What a whole-stream operation does with its stream.
enum class Use { kRead, kWrite };

// The bytes left in a stream whose length is not known.
constexpr int64_t kUnbounded = std::numeric_limits<int64_t>::max();

// Asks a stream what a decoder or an encoder of the library asks before it
// reads or writes: whether it can read (or write), and for reading whether
// it can seek and then its length and position, which bound the bytes read
// (`remaining`, unbounded for a stream that cannot seek). A stream that
// cannot do the work is refused with ArgumentException, a closed one with
// ObjectDisposedException; false after a refusal or a failed query.
bool ready(StreamState* s, Use use, int64_t* remaining) {
    *remaining = kUnbounded;
    const char* refusal = use == Use::kRead ? "Stream was not readable." : "Stream was not writable.";
    if (!s->file) {
        if (!open(s)) return false;
        if ((s->abilities & (use == Use::kRead ? TBS_READ : TBS_WRITE)) == 0) {
            tbm::raise("System.ArgumentException", refusal);
            return false;
        }
        if (use == Use::kRead && (s->abilities & TBS_SEEK) != 0)
            *remaining = std::max<int64_t>(0, static_cast<int64_t>(s->data.size()) - s->position);
        return true;
    }
    const int32_t able = file_ability(s->file, use == Use::kRead ? 8 : 9);
    if (able <= 0) {
        if (able == 0) tbm::raise("System.ArgumentException", refusal);
        return false;
    }
    if (use == Use::kWrite) return true;
    const int32_t seekable = file_ability(s->file, 10);
    if (seekable <= 0) return seekable == 0;
    const int64_t length = file_length(s->file);
    if (length == -2) return true;  // it stopped seeking meanwhile: read to its end
    if (length < 0) return false;
    const int64_t at = rawio<int64_t (*)(void*)>(11)(s->file);
    if (failed(at)) return false;
    *remaining = std::max<int64_t>(0, length - at);
    return true;
}

// The managed stream of a stream argument, for one whole-stream operation:
// kind 0 the stream object itself, kind 2 a transient PyStream over the
// Python file object (which is not closed afterwards), asked first whether
// it can do the work (ready()).
class Argument {
public:
    Argument(const void* variant, Use use) {
        const auto* v = static_cast<const VariantArg*>(variant);
        if (!v || (v->kind == 0 && !v->value)) {
            tbm::null_argument("stream");
        } else if (v->kind == 0) {
            m_state = require(v->value);
        } else if (v->kind == 2) {
            m_file.file = v->value;
            m_file.abilities = TBS_READ | TBS_WRITE | TBS_SEEK;
            m_state = &m_file;
        } else {
            tbm::raise("System.NotSupportedException", "A stream argument is a handle or a file object.");
        }
        if (m_state && !ready(m_state, use, &m_remaining)) m_state = nullptr;
    }
    ~Argument() { m_file.file = nullptr; }  // borrowed, never released here
    Argument(const Argument&) = delete;
    Argument& operator=(const Argument&) = delete;
    StreamState* state() const { return m_state; }
    // The bytes left to read from the position (kUnbounded when unknown).
    int64_t remaining() const { return m_remaining; }

private:
    StreamState m_file;
    StreamState* m_state = nullptr;
    int64_t m_remaining = kUnbounded;
};

}  // namespace

namespace tbio {

bool read(const void* stream_variant, int64_t count, std::string* out) {
    if (tbm::callback_failed()) return false;
    Argument stream(stream_variant, Use::kRead);
    if (!stream.state()) return false;
    count = std::min(count, stream.remaining());
    std::vector<char> piece(static_cast<size_t>(kChunk));
    while (count > 0) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(count, kChunk));
        const int32_t got = read_into(stream.state(), piece.data(), want);
        if (got < 0) {
            tbm::callback_failed() = true;
            return false;
        }
        if (got == 0) break;
        out->append(piece.data(), static_cast<size_t>(std::min(got, want)));
        count -= got;
    }
    return true;
}

bool write(const void* stream_variant, const std::string& data) {
    if (tbm::callback_failed()) return false;
    Argument stream(stream_variant, Use::kWrite);
    if (!stream.state()) return false;
    for (size_t done = 0; done < data.size(); done += static_cast<size_t>(kChunk)) {
        const int32_t count = static_cast<int32_t>(std::min<size_t>(data.size() - done, kChunk));
        if (!write_from(stream.state(), data.data() + done, count)) {
            tbm::callback_failed() = true;
            return false;
        }
    }
    return true;
}

void* file_stream(const std::string& path, bool write) {
    // No file's name holds a NUL: such a name opens nothing (never the file
    // named by the text before it).
    std::FILE* f = path.find('\0') == std::string::npos
                       ? std::fopen(path.c_str(), write ? "wb" : "rb")
                       : nullptr;
    if (!f) {
        if (write)
            tbm::raise("System.IO.IOException", "Could not create the file '" + path + "'.");
        else
            tbm::raise("System.IO.FileNotFoundException", "Could not find file '" + path + "'.");
        return nullptr;
    }
    StreamState state;
    char piece[4096];
    size_t got = 0;
    bool fits = true;
    while (!write && fits && (got = std::fread(piece, 1, sizeof piece, f)) > 0) {
        fits = can_hold(static_cast<int64_t>(state.data.size() + got), "System.IO.IOException",
                        "Stream was too long.");
        state.data.insert(state.data.end(), piece, piece + got);
    }
    std::fclose(f);
    if (!fits) return nullptr;
    state.abilities = TBS_SEEK | (write ? TBS_WRITE : TBS_READ);
    if (write) state.path = path;
    return new_stream(kFileStream, std::move(state));
}

}  // namespace tbio

extern "C" {

TB_API void* tbs_memory_stream_new(const char* data, int64_t size, int abilities) {
    StreamState state;
    if (data && size > 0) state.data.assign(data, data + size);
    state.abilities = abilities;
    return new_stream((abilities & TBS_SEEK) ? kMemoryStream : kForwardStream, std::move(state));
}

TB_API int64_t tbs_stream_size(void* stream) {
    StreamState* s = find(stream);
    return s ? static_cast<int64_t>(s->data.size()) : -1;
}

TB_API int64_t tbs_stream_position(void* stream) {
    StreamState* s = find(stream);
    return s ? s->position : -1;
}

TB_API int64_t tbs_stream_copy(void* stream, char* out, int64_t size) {
    StreamState* s = find(stream);
    if (!s || !out) return 0;
    const int64_t n = std::min<int64_t>(size, static_cast<int64_t>(s->data.size()));
    std::memcpy(out, s->data.data(), static_cast<size_t>(n));
    return n;
}

TB_API int tbs_stream_is_closed(void* stream) {
    StreamState* s = find(stream);
    return s && s->closed ? 1 : 0;
}

}  // extern "C"
