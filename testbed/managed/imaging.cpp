// The imaging namespace of the drawing interop assembly, where it does more
// than the generated stubs:
// - a metafile opened from a stream reads its picture (images.cpp); from a
//   Python file object it also keeps the file object (holding a reference)
//   as long as the managed metafile lives, and reads it again when its
//   header is read or a record is played, as a metafile that loads lazily
//   does;
// - a colour matrix made from rows keeps their 25 values (Matrix00 to
//   Matrix44), read through the product's item readers whether or not the
//   call is logged; a row that cannot be read ends the call with its error;
// - the installed codecs are two, listed anew (new objects) on every call.
#include <cstdint>

#include "core.hpp"
#include <string>
#include <vector>

#include "generic_control.h"
#include "helper_types.hpp"
#include "images.hpp"
#include "stubs.hpp"

namespace {

const char kType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_Metafile_BFDACD80";
const char kManaged[] = "System.Drawing.Imaging.Metafile";
const char kHeader[] = "System.Drawing.Imaging.MetafileHeader";
const char kCodecType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_ImageCod_0B12C88A";
const char kCodec[] = "System.Drawing.Imaging.ImageCodecInfo";

// Raw IO callbacks of the product (sub-table 9): read is entry 3.
using RawRead = int32_t (*)(void*, void*, int32_t);

RawRead raw_read() {
    void*** tables = tbm::callbacks().static_tables;
    return tables ? reinterpret_cast<RawRead>(tables[8][2]) : nullptr;
}

// Reads a few bytes of the metafile's file object, if it has one; false
// when the file failed, its Python error reported as managed code reports
// it (tbm::report_python_error).
bool read_some(void* self) {
    void* file = tbs::held_python(self);
    if (!file) return true;
    char buffer[4];
    RawRead read = raw_read();
    if (!read) return false;
    return read(file, buffer, sizeof buffer) >= 0 || tbm::report_python_error();
}

// A metafile of the named file.
void* ctor_000_Metafile(const void* a0) {
    tbm::Call call(kType, "ctor_000_Metafile", tbs::StrArg{a0});
    if (call.threw()) return nullptr;
    return tbimg::from_file(kManaged, a0);
}

void* ctor_001_Metafile(const void* a0) {
    tbm::Call call(kType, "ctor_001_Metafile", tbs::VarArg{a0});
    if (call.threw()) return nullptr;
    const auto* v = static_cast<const VariantArg*>(a0);
    void* self = tb_object_new(kManaged, 0);
    if (!tbimg::read_picture(a0, self)) {
        tb_handle_free(self);
        return nullptr;
    }
    if (v->kind == 2) tbs::hold_python(self, v->value);
    return self;
}

void* call_000_GetMetafileHeader(void* self) {
    tbm::Call call(kType, "call_000_GetMetafileHeader", self);
    if (call.threw() || !tbm::require_live(self) || !read_some(self)) return nullptr;
    return tbs::result_object(kType, "GetMetafileHeader", kHeader);
}

// The header of the metafile in a stream, read whole.
void* call_001_GetMetafileHeader(const void* a0) {
    tbm::Call call(kType, "call_001_GetMetafileHeader", tbs::VarArg{a0});
    if (call.threw()) return nullptr;
    void* picture = tb_object_new(kManaged, 0);
    const bool read = tbimg::read_picture(a0, picture);
    tb_handle_free(picture);
    return read ? tbs::result_object(kType, "GetMetafileHeader", kHeader) : nullptr;
}

void call_000_PlayRecord(void* self, int32_t record_type, int32_t flags, int32_t size,
                         const void* data) {
    tbm::Call call(kType, "call_000_PlayRecord", self, static_cast<int64_t>(record_type),
                   static_cast<int64_t>(flags), static_cast<int64_t>(size), tbs::BytesArg{data});
    if (call.threw() || !tbm::require_live(self)) return;
    read_some(self);
}

const char kMatrixType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging.WrpCs_ColorMat_42325840";
const char kMatrix[] = "System.Drawing.Imaging.ColorMatrix";

void* ctor_001_ColorMatrix(const void* a0) {
    tbm::Call call(kMatrixType, "ctor_001_ColorMatrix", tbs::ArrArg{"F25B175D", a0});
    if (call.threw()) return nullptr;
    std::vector<std::vector<double>> rows;
    if (!tbs::read_float_rows(a0, &rows)) return nullptr;
    void* self = tb_object_new(kMatrix, 0);
    for (std::size_t i = 0; i < rows.size() && i < 5; ++i) {
        for (std::size_t j = 0; j < rows[i].size() && j < 5; ++j) {
            const std::string name = "Matrix" + std::to_string(i) + std::to_string(j);
            tbs::put(self, name.c_str(), rows[i][j]);
        }
    }
    return self;
}

TB_BINDING_OVERRIDE(kMatrixType, {{"ctor_001_ColorMatrix", tbm::entry(&ctor_001_ColorMatrix)}});

// A new array of two new codecs.
void* codec_list(const char* method) {
    tbm::Call call(kCodecType, method);
    if (call.threw()) return nullptr;
    void* array = tbg_array_new("0B12C88A", 2);
    for (int64_t i = 0; array && i < 2; ++i) {
        void* codec = tb_object_new(kCodec, 0);
        tbg_array_set_object(array, i, codec);
        tb_handle_free(codec);
    }
    return array;
}

void* call_000_GetImageDecoders() { return codec_list("call_000_GetImageDecoders"); }
void* call_000_GetImageEncoders() { return codec_list("call_000_GetImageEncoders"); }

TB_BINDING_OVERRIDE(kCodecType, {
    {"call_000_GetImageDecoders", tbm::entry(&call_000_GetImageDecoders)},
    {"call_000_GetImageEncoders", tbm::entry(&call_000_GetImageEncoders)},
});

TB_BINDING_OVERRIDE(kType, {
    {"ctor_000_Metafile", tbm::entry(&ctor_000_Metafile)},
    {"ctor_001_Metafile", tbm::entry(&ctor_001_Metafile)},
    {"call_000_GetMetafileHeader", tbm::entry(&call_000_GetMetafileHeader)},
    {"call_001_GetMetafileHeader", tbm::entry(&call_001_GetMetafileHeader)},
    {"call_000_PlayRecord", tbm::entry(&call_000_PlayRecord)},
});

}  // namespace
