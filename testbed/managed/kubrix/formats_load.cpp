// The load side of the formats in the 3D interop assembly, where it does
// more than the generated stubs.
//
// FbxLoadOptions made for a file format keeps it as its "FileFormat".
//
// The file systems' `read_file` and `write_file` open a named file as a
// managed stream, whichever binding class is called (a FileSystem wrapper
// reaches the behaviour of the object's own class, as a virtual call does):
// - MemoryFileSystem keeps its files in memory, each a MemoryStream kept
//   under "File:<name>": write_file makes the file anew and answers a stream
//   writing into it; read_file answers a new read-only stream of its bytes
//   (FileNotFoundException for a name never written); get_file_content its
//   bytes as the product builds a byte[] (None for a name never written);
//   file_names is the list of its names, in the order first written;
// - LocalFileSystem keeps its directory ("Directory"), and opens the file
//   under it (streams.hpp: file_stream);
// - ZipArchiveFileSystem keeps its archive: a Python file object (held until
//   the file system dies, never closed), a managed stream ("Stream") or a
//   file name ("FileName"); read_file answers the archive itself, the Python
//   file object as the object it is, and write_file refuses (the archive is
//   read-only);
// - DummyFileSystem answers no stream (null).
// Managed code that saves through a file system (tbfs::write_file) writes
// the file as write_file opens it: DummyFileSystem drops what it is given.
// The options are logged and otherwise unused.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core.hpp"
#include "file_systems.hpp"
#include "generic_arrays.hpp"
#include "generic_lists.hpp"
#include "helper_types.hpp"
#include "streams.hpp"
#include "streams_control.h"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace {

#define TB_UTILITIES "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities."
const char kFileSystemType[] = TB_UTILITIES "WrpCs_FileSyst_C7845F14";
const char kLocalType[] = TB_UTILITIES "WrpCs_LocalFil_52A4BD09";
const char kMemoryType[] = TB_UTILITIES "WrpCs_MemoryFi_1E3A88CD";
const char kDummyType[] = TB_UTILITIES "WrpCs_DummyFil_BF4EFED8";
const char kZipType[] = TB_UTILITIES "WrpCs_ZipArchi_0E489FE5";
#undef TB_UTILITIES

const char kLocal[] = "Korvex.Kubrix.Utilities.LocalFileSystem";
const char kMemory[] = "Korvex.Kubrix.Utilities.MemoryFileSystem";
const char kDummy[] = "Korvex.Kubrix.Utilities.DummyFileSystem";
const char kZip[] = "Korvex.Kubrix.Utilities.ZipArchiveFileSystem";

// The stream record the product reads a Stream result from.
struct StreamRecord {
    int32_t kind;
    void* value;
    int64_t key;
};

// A managed stream result (the record takes over the handle).
void answer_stream(void* stream, void* out) {
    if (!stream) return;
    auto* record = static_cast<StreamRecord*>(out);
    record->kind = 0;
    record->value = stream;
    record->key = static_cast<int64_t>(tb_handle_type_key(stream));
}

// A stream standing for a Python file object: the object itself, lent.
void answer_file(void* file, void* out) {
    auto* record = static_cast<StreamRecord*>(out);
    record->kind = 2;
    record->value = file;
    record->key = 0;
}

bool is(void* self, const char* type) {
    const char* name = tb_handle_type_name(self);
    return name && std::strcmp(name, type) == 0;
}

// The text of a file name argument; false after ArgumentNullException.
bool file_name(const void* arg, std::string* out) {
    const auto text = tbs::string_text(arg);
    if (!text) {
        tbm::null_argument("fileName");
        return false;
    }
    *out = testbed::utf16_to_utf8(*text);
    return true;
}

// ---------------------------------------------------------------------------
// MemoryFileSystem

std::string file_key(const std::string& name) { return "File:" + name; }

bool memory_content(void* self, const std::string& name, std::string* bytes);

void* memory_read(void* self, const std::string& name) {
    std::string bytes;
    if (!memory_content(self, name, &bytes)) {
        tbm::raise("System.IO.FileNotFoundException", "Could not find file '" + name + "'.");
        return nullptr;
    }
    return tbs_memory_stream_new(bytes.data(), static_cast<int64_t>(bytes.size()), TBS_READ | TBS_SEEK);
}

// The names of the files: the list file_names answers, to which writing a
// file adds its name (once).
void name_file(void* self, const std::string& name) {
    auto names = tbg::own(tbs::kept_collection(self, "FileNames", "CBE911FC", tbs::kIList));
    if (!names) return;
    const std::u16string text = testbed::utf8_to_utf16(name);
    const tbg::Val entry = tbg::bytes_val(text.data(), text.size() * 2);
    for (int64_t i = 0; i < tbg::count_of(names.get()); ++i) {
        const tbg::Val v = tbg::load(names.get(), i);
        if (!v.null && v.bytes == entry.bytes) return;
    }
    if (tbm::require_room(tbg::count_of(names.get()) + 1)) tbg::append(names.get(), entry);
}

void* memory_write(void* self, const std::string& name) {
    void* file = tbs_memory_stream_new(nullptr, 0, TBS_READ | TBS_WRITE | TBS_SEEK);
    tb_prop_set_object(self, file_key(name).c_str(), file);
    name_file(self, name);
    return file;
}

// The bytes of a file, or false when it was never written.
bool memory_content(void* self, const std::string& name, std::string* bytes) {
    void* file = tb_prop_object(self, file_key(name).c_str());
    if (!file) return false;
    bytes->assign(static_cast<std::size_t>(tbs_stream_size(file)), '\0');
    tbs_stream_copy(file, &(*bytes)[0], static_cast<int64_t>(bytes->size()));
    tb_handle_free(file);
    return true;
}


// ---------------------------------------------------------------------------
// LocalFileSystem

std::string local_path(void* self, const std::string& name) {
    const char* directory = tb_prop_string(self, "Directory");
    if (!directory || !*directory) return name;
    std::string path = directory;
    if (path.back() != '/') path += '/';
    return path + name;
}

// ---------------------------------------------------------------------------
// ZipArchiveFileSystem

void keep_archive(void* self, const void* stream) {
    const auto* v = static_cast<const VariantArg*>(stream);
    if (v && v->kind == 2) {
        tbs::hold_python(self, v->value);
    } else if (v && v->kind == 0 && v->value) {
        tb_prop_set_object(self, "Stream", v->value);
    }
}

void zip_read(void* self, void* out) {
    if (void* file = tbs::held_python(self)) {
        answer_file(file, out);
        return;
    }
    if (void* stream = tb_prop_object(self, "Stream")) {
        answer_stream(stream, out);
        return;
    }
    if (const char* path = tb_prop_string(self, "FileName")) answer_stream(tbio::file_stream(path, false), out);
}

// ---------------------------------------------------------------------------
// The entry points

// A managed stream over the file `name` of a memory or local file system
// (a new handle; null after a managed exception); the zip archive reads only
// as read_file answers it, other file systems open no files.
void* open_named(void* self, const std::string& name, bool write) {
    if (is(self, kMemory)) return write ? memory_write(self, name) : memory_read(self, name);
    if (is(self, kLocal)) return tbio::file_stream(local_path(self, name), write);
    tbm::raise("System.NotSupportedException",
               is(self, kZip) ? "The archive is read-only." : "The file system opens no files.");
    return nullptr;
}

// Opens `name_arg` on the file system behind `self` for reading or writing.
void open_file(void* self, const void* name_arg, bool write, void* out) {
    if (is(self, kDummy)) return;
    std::string name;
    if (!file_name(name_arg, &name)) return;
    if (is(self, kZip) && !write)
        zip_read(self, out);
    else
        answer_stream(open_named(self, name, write), out);
}

const char kReadFile[] = "call_000_ReadFile";
const char kWriteFile[] = "call_000_WriteFile";

template <const char* Type, const char* Entry>
void OpenFile(void* self, const void* a0, void* a1, void* out) {
    tbm::Call call(Type, Entry, self, tbs::StrArg{a0}, a1, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(StreamRecord));
    if (!tbs::entered(call, Type, Entry, self)) return;
    open_file(self, a0, Entry == kWriteFile, out);
}

#define TB_OPEN_ENTRIES(Type)                                  \
    {kReadFile, tbm::entry<&OpenFile<Type, kReadFile>>()},       \
        {kWriteFile, tbm::entry<&OpenFile<Type, kWriteFile>>()}

const char kFbxType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Formats.WrpCs_FbxLoadO_1026C8EB";
const char kFbxCtor[] = "ctor_000_FbxLoadOptions";

void* ctor_000_FbxLoadOptions(void* a0) {
    tbm::Call call(kFbxType, kFbxCtor, a0);
    if (!tbs::entered(call, kFbxType, kFbxCtor)) return nullptr;
    void* self = tb_object_new("Korvex.Kubrix.Formats.FbxLoadOptions", 0);
    tbs::put_object(self, "FileFormat", a0);
    return self;
}

const char kLocalCtor[] = "ctor_000_LocalFileSystem";
const char kZipCtor0[] = "ctor_000_ZipArchiveFileSystem";
const char kZipCtor1[] = "ctor_001_ZipArchiveFileSystem";
const char kZipCtor2[] = "ctor_002_ZipArchiveFileSystem";

void* ctor_000_LocalFileSystem(const void* a0) {
    tbm::Call call(kLocalType, kLocalCtor, tbs::StrArg{a0});
    if (!tbs::entered(call, kLocalType, kLocalCtor)) return nullptr;
    void* self = tb_object_new(kLocal, 0);
    tbs::put_string(self, "Directory", a0);
    return self;
}

void* ctor_000_ZipArchiveFileSystem(const void* a0, const void* a1) {
    tbm::Call call(kZipType, kZipCtor0, tbs::VarArg{a0}, tbs::StrArg{a1});
    if (!tbs::entered(call, kZipType, kZipCtor0)) return nullptr;
    void* self = tb_object_new(kZip, 0);
    keep_archive(self, a0);
    tbs::put_string(self, "BaseDir", a1);
    return self;
}

void* ctor_001_ZipArchiveFileSystem(const void* a0) {
    tbm::Call call(kZipType, kZipCtor1, tbs::VarArg{a0});
    if (!tbs::entered(call, kZipType, kZipCtor1)) return nullptr;
    void* self = tb_object_new(kZip, 0);
    keep_archive(self, a0);
    return self;
}

void* ctor_002_ZipArchiveFileSystem(const void* a0) {
    tbm::Call call(kZipType, kZipCtor2, tbs::StrArg{a0});
    if (!tbs::entered(call, kZipType, kZipCtor2)) return nullptr;
    void* self = tb_object_new(kZip, 0);
    tbs::put_string(self, "FileName", a0);
    return self;
}

const char kGetFileContent[] = "call_000_GetFileContent";

void* call_000_GetFileContent(void* self, const void* a0) {
    tbm::Call call(kMemoryType, kGetFileContent, self, tbs::StrArg{a0});
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    std::string name, bytes;
    if (!file_name(a0, &name)) return nullptr;
    auto builder = reinterpret_cast<tbm::BytesBuilder>(tbm::callbacks().py_bytes_builder);
    if (!memory_content(self, name, &bytes) || !builder) return tbm::py_none();
    return builder(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

TB_BINDING_OVERRIDE(kFbxType, {{"ctor_000_FbxLoadOptions", tbm::entry<&ctor_000_FbxLoadOptions>()}});
TB_BINDING_OVERRIDE(kFileSystemType, {TB_OPEN_ENTRIES(kFileSystemType)});
TB_BINDING_OVERRIDE(kMemoryType, {
    {kGetFileContent, tbm::entry<&call_000_GetFileContent>()},
    TB_OPEN_ENTRIES(kMemoryType),
});
TB_BINDING_OVERRIDE(kDummyType, {TB_OPEN_ENTRIES(kDummyType)});
TB_BINDING_OVERRIDE(kLocalType, {
    {"ctor_000_LocalFileSystem", tbm::entry<&ctor_000_LocalFileSystem>()},
    TB_OPEN_ENTRIES(kLocalType),
});
TB_BINDING_OVERRIDE(kZipType, {
    {"ctor_000_ZipArchiveFileSystem", tbm::entry<&ctor_000_ZipArchiveFileSystem>()},
    {"ctor_001_ZipArchiveFileSystem", tbm::entry<&ctor_001_ZipArchiveFileSystem>()},
    {"ctor_002_ZipArchiveFileSystem", tbm::entry<&ctor_002_ZipArchiveFileSystem>()},
    TB_OPEN_ENTRIES(kZipType),
});

}  // namespace

bool tbfs::write_file(void* file_system, const std::string& name, const std::string& data) {
    if (!tbm::require_live(file_system)) return false;
    if (is(file_system, kDummy)) return true;
    auto stream = tbg::own(open_named(file_system, name, true));
    const VariantArg target{0, stream.get()};
    return stream && tbio::write(&target, data);
}
