// The 3D texture data in the 3D interop assembly, where it does more than the
// generated stubs: TextureData read from a drawing Bitmap, a stream or a file
// keeps the picture (pictures.hpp) with its "Width", "Height" and
// "PixelFormat", 4 "BytesPerPixel", a "Stride" of four bytes per pixel and
// its pixels as "Data" (32-bit ARGB words, little-endian, row by row);
// ToBitmap makes a drawing Bitmap of the kept size, format and pixels.
#include <cstdint>
#include <string>

#include "core.hpp"
#include "helper_types.hpp"
#include "pictures.hpp"
#include "streams.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace {

const char kType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render.WrpCs_TextureD_D7B2CDC7";
const char kManaged[] = "Korvex.Kubrix.Render.TextureData";
const char kBitmap[] = "System.Drawing.Bitmap";

void* null_argument(const char* parameter) {
    tbm::null_argument(parameter);
    return nullptr;
}

// A new TextureData holding the picture.
void* texture_of(const tbimg::Picture& p) {
    void* self = tb_object_new(kManaged, 0);
    tbimg::keep(self, p);
    tbs::put(self, "BytesPerPixel", static_cast<int64_t>(4));
    tbs::put(self, "Stride", static_cast<int64_t>(4) * p.width);
    tbs::put_byte_data(self, "Data", tbimg::pixel_bytes(p));
    return self;
}

void* read_texture(const void* stream) {
    tbimg::Picture p;
    if (!tbimg::decode(stream, &p)) return nullptr;
    return texture_of(p);
}

void* call_000_FromBitmap(void* a0) {
    tbm::Call call(kType, "call_000_FromBitmap", a0);
    if (call.threw()) return nullptr;
    if (!a0) return null_argument("bitmap");
    if (!tbm::require_live(a0)) return nullptr;
    return texture_of(tbimg::load(a0));
}

void* call_000_ToBitmap(void* self) {
    tbm::Call call(kType, "call_000_ToBitmap", self);
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    void* bitmap = tb_object_new(kBitmap, 0);
    tbimg::keep(bitmap, tbimg::load(self));
    return bitmap;
}

void* call_000_FromStream(const void* a0) {
    tbm::Call call(kType, "call_000_FromStream", tbs::VarArg{a0});
    if (call.threw()) return nullptr;
    return read_texture(a0);
}

void* call_000_FromFile(const void* a0) {
    tbm::Call call(kType, "call_000_FromFile", tbs::StrArg{a0});
    if (call.threw()) return nullptr;
    const auto name = tbs::string_text(a0);
    if (!name) return null_argument("fileName");
    void* file = tbio::file_stream(testbed::utf16_to_utf8(*name), false);
    if (!file) return nullptr;
    const VariantArg stream{0, file};  // a managed stream
    void* texture = read_texture(&stream);
    tb_handle_free(file);
    return texture;
}

TB_BINDING_OVERRIDE(kType, {
    {"call_000_FromBitmap", tbm::entry<&call_000_FromBitmap>()},
    {"call_000_ToBitmap", tbm::entry<&call_000_ToBitmap>()},
    {"call_000_FromStream", tbm::entry<&call_000_FromStream>()},
    {"call_000_FromFile", tbm::entry<&call_000_FromFile>()},
});

}  // namespace
