// Pictures of the drawing interop assembly: bitmaps, images and icons keep
// their pixels (pictures.hpp) and read and write them as PNG files or in the
// stand-ins' picture format; an image saved to a file name writes that
// file. Bitmaps are copied, scaled, cropped, rotated and flipped as the
// library does.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core.hpp"
#include "drawing_records.hpp"
#include "helper_types.hpp"
#include "pictures.hpp"
#include "streams.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace {

using tbimg::Picture;
using tbimg::decode;
using tbimg::encode;
using tbimg::from_file;
using tbimg::keep;
using tbimg::load;

// The type names come in pairs: a kXxxType string names the wrapper in Call and in the binding
// table, while its shorter partner is the managed name given to tb_object_new.
const char kBitmapType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Bitmap_DB30973A";
const char kBitmap[] = "System.Drawing.Bitmap";
const char kImageType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Image_E71BF8B3";
const char kIconType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Icon_3BF6B873";
const char kIcon[] = "System.Drawing.Icon";

using tbimg::kFormat32bppArgb;

// A new object of `managed` holding the picture of the stream, or null.
void* from_stream(const char* managed, const void* stream) {
    // The object has to exist before the read, because read_picture puts the picture into it; a
    // failed read therefore has to free the handle before returning null.
    void* self = tb_object_new(managed, 0);
    if (tbimg::read_picture(stream, self)) return self;
    tb_handle_free(self);
    return nullptr;
}

// Writes the picture to a stream argument: as a PNG file when the format
// (an ImageFormat, or null) is PNG's.
void save(void* self, const void* stream, void* format = nullptr) {
    const Picture p = load(self);
    tbio::write(stream, tbimg::is_png(format) ? tbimg::encode_png(p) : encode(p));
}

// Writes the picture as the named file (a PyStringArg), in the format
// given; the library writes a picture of no file format of its own (a new
// bitmap, a picture of the stand-ins' format) as PNG.
void save_file(void* self, const void* file_name, void* format, bool raw) {
    // A null name ends the save before a stream is opened, so no file is touched.
    const auto name = tbs::string_text(file_name);
    if (!name) {
        tbm::null_argument("filename");
        return;
    }
    // With raw set, the `format` argument is ignored and the picture's own RawFormat is looked up
    // instead. The handle belongs to this function and is released at the end.
    void* kept = raw ? tb_prop_object(self, "RawFormat") : nullptr;
    void* png = nullptr;
    // When the raw format is not PNG, a temporary ImageFormat with PNG's Guid takes its place. So
    // the raw path ends in a PNG file either way: through `kept` when that is PNG already, through
    // `png` otherwise.
    if (raw && !tbimg::is_png(kept)) {
        png = tb_object_new("System.Drawing.Imaging.ImageFormat", 0);
        tbs::put_record(png, "Guid", tbimg::guid_bytes(tbimg::kPngFormat).data(), 16);
    }
    // The file stream is wrapped as a stream argument of kind 0, so that save can write to a file
    // the same way it writes to a stream passed by a caller.
    const VariantArg stream{0, tbio::file_stream(testbed::utf16_to_utf8(*name), true)};
    if (stream.value) {
        save(self, &stream, raw ? (png ? png : kept) : format);
        tb_handle_free(stream.value);
    }
    // The format handles are freed after the save, which may have used one of them, and outside
    // the stream test, so they are released even when no stream could be opened.
    if (kept) tb_handle_free(kept);
    if (png) tb_handle_free(png);
}

using tbimg::invalid_parameter;

// ---------------------------------------------------------------------------
// Bitmap

void* ctor_000_Bitmap(const void* a0) {
    // The pattern of the methods here: Call is built first, with the arguments in the order of the
    // signature, and threw() is asked before any work. Returning at this point leaves nothing to
    // free, as no object has been made yet.
    tbm::Call call(kBitmapType, "ctor_000_Bitmap", tbs::StrArg{a0});
    if (call.threw()) return nullptr;
    return from_file(kBitmap, a0);
}

// The flag is passed to Call and has no effect on how the file is loaded.
void* ctor_001_Bitmap(const void* a0, bool a1) {
    tbm::Call call(kBitmapType, "ctor_001_Bitmap", tbs::StrArg{a0}, a1);
    if (call.threw()) return nullptr;
    return from_file(kBitmap, a0);
}

void* ctor_002_Bitmap(const void* a0) {
    tbm::Call call(kBitmapType, "ctor_002_Bitmap", tbs::VarArg{a0});
    if (call.threw()) return nullptr;
    return from_stream(kBitmap, a0);
}

// Does the same as ctor_002_Bitmap; the extra flag goes to Call alone.
void* ctor_009_Bitmap(const void* a0, bool a1) {
    tbm::Call call(kBitmapType, "ctor_009_Bitmap", tbs::VarArg{a0}, a1);
    if (call.threw()) return nullptr;
    return from_stream(kBitmap, a0);
}

// Whether a new bitmap of the size can be made: ArgumentException for a
// width or height below 1, or for more pixels than a picture holds, as the
// library refuses a bitmap it cannot make.
bool holdable(int32_t width, int32_t height) {
    // The count is held in 64 bits because the product of two 32-bit sizes may not fit in 32:
    // 65536 by 65536 is 4294967296.
    const int64_t count = tbimg::pixel_count(width, height);
    if (count >= 1 && count <= tbimg::kMaxPixels) return true;
    return invalid_parameter();
}

// Sets the size and format properties and stores no pixels itself. The size is checked before the
// object is made, so a refusal has no handle to release.
void* new_bitmap(int32_t width, int32_t height, int32_t format) {
    if (!holdable(width, height)) return nullptr;
    void* self = tb_object_new(kBitmap, 0);
    tbs::put(self, "Width", static_cast<int64_t>(width));
    tbs::put(self, "Height", static_cast<int64_t>(height));
    tbs::put(self, "PixelFormat", static_cast<int64_t>(format));
    return self;
}

// Unlike the file and stream constructors, this one may go on after a throw: when despite_throw
// says so for this method, the bitmap is still made and returned.
void* ctor_003_Bitmap(int32_t a0, int32_t a1) {
    tbm::Call call(kBitmapType, "ctor_003_Bitmap", static_cast<int64_t>(a0),
                   static_cast<int64_t>(a1));
    if (call.threw() && !tbs::despite_throw(kBitmapType, "ctor_003_Bitmap")) return nullptr;
    return new_bitmap(a0, a1, kFormat32bppArgb);
}

// The pixel format is stored as the number that came in, without a check against known formats.
void* ctor_005_Bitmap(int32_t a0, int32_t a1, int32_t a2) {
    tbm::Call call(kBitmapType, "ctor_005_Bitmap", static_cast<int64_t>(a0),
                   static_cast<int64_t>(a1), static_cast<int64_t>(a2));
    if (call.threw() && !tbs::despite_throw(kBitmapType, "ctor_005_Bitmap")) return nullptr;
    return new_bitmap(a0, a1, a2);
}

// A copy of another picture.
void* ctor_006_Bitmap(void* a0) {
    tbm::Call call(kBitmapType, "ctor_006_Bitmap", a0);
    if (call.threw() && !tbs::despite_throw(kBitmapType, "ctor_006_Bitmap")) return nullptr;
    // Liveness is tested only for an original that was given. A null one passes, and the result is
    // then a bitmap object with no picture put into it.
    if (a0 && !tbm::require_live(a0)) return nullptr;
    void* self = tb_object_new(kBitmap, 0);
    if (a0) keep(self, load(a0));
    return self;
}

// A copy of another picture scaled to a size (tbimg::scale), in 32-bit
// ARGB; refused as new_bitmap refuses the size.
void* scaled_copy(void* original, int32_t width, int32_t height) {
    // The order of the checks matters: null first, since the later steps need an object, then
    // liveness and size, and only then is the picture loaded and scaled.
    if (!original) {
        tbm::raise("System.NullReferenceException", "Object reference not set to an instance of an object.");
        return nullptr;
    }
    if (!tbm::require_live(original) || !holdable(width, height)) return nullptr;
    // Scaling works on this local picture, and the result is kept in a new object, so the original
    // keeps its size and format.
    Picture p = load(original);
    if (!tbimg::scale(&p, width, height)) return nullptr;
    // Set after scaling, so the copy reports 32-bit ARGB whatever format the original had.
    p.format = kFormat32bppArgb;
    void* self = tb_object_new(kBitmap, 0);
    keep(self, p);
    return self;
}

void* ctor_007_Bitmap(void* a0, const void* a1) {
    tbm::Call call(kBitmapType, "ctor_007_Bitmap", a0, tbs::RecArg{"ShlSizeObject", a1});
    if (call.threw() && !tbs::despite_throw(kBitmapType, "ctor_007_Bitmap")) return nullptr;
    // A null record leaves the size at 0 by 0. That has no pixels, so scaled_copy refuses it
    // through holdable, provided the original itself passed its checks.
    tbrec::Size size{};
    if (a1) std::memcpy(&size, a1, sizeof size);
    return scaled_copy(a0, size.width, size.height);
}

void* ctor_008_Bitmap(void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kBitmapType, "ctor_008_Bitmap", a0, static_cast<int64_t>(a1), static_cast<int64_t>(a2));
    if (call.threw() && !tbs::despite_throw(kBitmapType, "ctor_008_Bitmap")) return nullptr;
    return scaled_copy(a0, a1, a2);
}

// The object in a2 is checked for being live when it is given, but nothing is read from it: the
// bitmap depends on the width and height alone.
void* ctor_004_Bitmap(int32_t a0, int32_t a1, void* a2) {
    tbm::Call call(kBitmapType, "ctor_004_Bitmap", static_cast<int64_t>(a0), static_cast<int64_t>(a1), a2);
    if (call.threw() && !tbs::despite_throw(kBitmapType, "ctor_004_Bitmap")) return nullptr;
    return !a2 || tbm::require_live(a2) ? new_bitmap(a0, a1, kFormat32bppArgb) : nullptr;
}

// The part of the picture in a rectangle, as a new bitmap; the library
// runs out of memory for a rectangle that leaves the picture.
void* cropped(void* self, double x, double y, double width, double height) {
    const Picture p = load(self);
    // The ranges are tested on the doubles, before the conversion to integers, because converting
    // NaN or a huge value is undefined in C++. NaN fails both comparisons and is refused here.
    const auto inside = [](double v, int32_t most) { return v >= 0 && v <= most; };
    if (!inside(x, p.width) || !inside(y, p.height) || !inside(width, p.width) || !inside(height, p.height)) {
        tbm::raise("System.OutOfMemoryException", "Out of memory.");
        return nullptr;
    }
    // The origin is rounded down and the size up, each by itself. For x 1.5 and width 2.2, left is
    // 1 and w is 3, which takes columns 1 to 3.
    const int64_t left = static_cast<int64_t>(std::floor(x)), top = static_cast<int64_t>(std::floor(y));
    const int64_t w = static_cast<int64_t>(std::ceil(width)), h = static_cast<int64_t>(std::ceil(height));
    // Catches what the single tests let through. In a picture 10 wide, x 8 and width 3 are each in
    // range, but 8 + 3 is 11; a width of 0 passes above and fails here as w below 1.
    if (left < 0 || top < 0 || w < 1 || h < 1 || left + w > p.width || top + h > p.height) {
        tbm::raise("System.OutOfMemoryException", "Out of memory.");
        return nullptr;
    }
    Picture part;
    part.width = static_cast<int32_t>(w);
    part.height = static_cast<int32_t>(h);
    part.format = p.format;
    // Copies row by row, the order in which pixels are stored. The index is row times the full
    // picture's width plus column: with width 10, row 2 and column 3 read pixel 23. The checks
    // above keep it inside the vector.
    for (int64_t row = top; row < top + h; ++row)
        for (int64_t col = left; col < left + w; ++col)
            part.pixels.push_back(p.pixels[static_cast<size_t>(row * p.width + col)]);
    void* copy = tb_object_new(kBitmap, 0);
    keep(copy, part);
    return copy;
}

// The C++ name differs from the bound name, call_000_Clone, which Image's table uses too. The
// requested format a1 is passed to Call, while the copy takes the source picture's format.
void* bitmap_Clone0(void* self, const void* a0, int32_t a1) {
    tbm::Call call(kBitmapType, "call_000_Clone", self, tbs::RecArg{"ShlRectangleFObject", a0}, static_cast<int64_t>(a1));
    if (!tbs::entered(call, kBitmapType, "call_000_Clone", self)) return nullptr;
    tbrec::RectF r{};
    std::memcpy(&r, a0, sizeof r);
    return cropped(self, r.x, r.y, r.width, r.height);
}

// Whole numbers pass through the rounding in cropped unchanged, so a rectangle at 2, 3 of size 4
// by 5 is cut exactly there.
void* bitmap_Clone1(void* self, const void* a0, int32_t a1) {
    tbm::Call call(kBitmapType, "call_001_Clone", self, tbs::RecArg{"ShlRectangleObject", a0}, static_cast<int64_t>(a1));
    if (!tbs::entered(call, kBitmapType, "call_001_Clone", self)) return nullptr;
    tbrec::Rect r{};
    std::memcpy(&r, a0, sizeof r);
    return cropped(self, r.x, r.y, r.width, r.height);
}

// The Color record's state 0: a colour from components.
using ColorRecord = tbrec::Color;

// Valid coordinates run from 0 to the size less one: with Width 10, x 9 passes and x 10 raises. x
// is tested first, so a point outside both ways reports Width.
bool in_picture(void* self, int32_t x, int32_t y) {
    if (x < 0 || x >= tbs::get_int(self, "Width")) {
        tbm::raise("System.ArgumentOutOfRangeException", "Parameter must be positive and < Width.");
        return false;
    }
    if (y < 0 || y >= tbs::get_int(self, "Height")) {
        tbm::raise("System.ArgumentOutOfRangeException", "Parameter must be positive and < Height.");
        return false;
    }
    return true;
}

void call_000_GetPixel(void* self, int32_t a0, int32_t a1, void* out) {
    tbm::Call call(kBitmapType, "call_000_GetPixel", self, static_cast<int64_t>(a0),
                   static_cast<int64_t>(a1), tbm::Ptr{out});
    // Runs ahead of the early return, so the out record is looked at even for a call that threw.
    // On that return nothing is written to it.
    tbs::expect_zeroed(out, sizeof(ColorRecord));
    if (call.threw() || !tbm::require_live(self) || !in_picture(self, a0, a1)) return;
    const uint32_t argb = tbimg::pixel(self, a0, a1);
    // Splits the packed value from the top byte down: 0x80FF4020 gives alpha 0x80, red 0xFF, green
    // 0x40 and blue 0x20. The casts drop the higher bits left by each shift.
    const ColorRecord c{static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                        static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb), 0};
    std::memcpy(out, &c, sizeof c);
}

void call_000_SetPixel(void* self, int32_t a0, int32_t a1, const void* a2) {
    tbm::Call call(kBitmapType, "call_000_SetPixel", self, static_cast<int64_t>(a0),
                   static_cast<int64_t>(a1), tbm::Ptr{a2});
    // The coordinates are checked before set_pixel, which is given them as they are; after a
    // failed check the picture stays unchanged.
    if (call.threw() || !tbm::require_live(self) || !in_picture(self, a0, a1)) return;
    tbimg::set_pixel(self, a0, a1, tbrec::argb_of_record(a2));
}

// Each row ties a method name to its function. The name has to be the same string the function
// passes to Call and despite_throw, or the method would be called under one name and scripted
// under another.
TB_BINDING_OVERRIDE(kBitmapType, {
    {"ctor_000_Bitmap", tbm::entry<&ctor_000_Bitmap>()},
    {"ctor_001_Bitmap", tbm::entry<&ctor_001_Bitmap>()},
    {"ctor_002_Bitmap", tbm::entry<&ctor_002_Bitmap>()},
    {"ctor_003_Bitmap", tbm::entry<&ctor_003_Bitmap>()},
    {"ctor_005_Bitmap", tbm::entry<&ctor_005_Bitmap>()},
    {"ctor_004_Bitmap", tbm::entry<&ctor_004_Bitmap>()},
    {"ctor_006_Bitmap", tbm::entry<&ctor_006_Bitmap>()},
    {"ctor_007_Bitmap", tbm::entry<&ctor_007_Bitmap>()},
    {"ctor_008_Bitmap", tbm::entry<&ctor_008_Bitmap>()},
    {"call_000_Clone", tbm::entry<&bitmap_Clone0>()},
    {"call_001_Clone", tbm::entry<&bitmap_Clone1>()},
    {"ctor_009_Bitmap", tbm::entry<&ctor_009_Bitmap>()},
    {"call_000_GetPixel", tbm::entry<&call_000_GetPixel>()},
    {"call_000_SetPixel", tbm::entry<&call_000_SetPixel>()},
});

// ---------------------------------------------------------------------------
// Image

void* call_000_FromFile(const void* a0) {
    // The call is named under Image, but the object made is a Bitmap, as in the other loading
    // methods of this section.
    tbm::Call call(kImageType, "call_000_FromFile", tbs::StrArg{a0});
    if (call.threw()) return nullptr;
    return from_file(kBitmap, a0);
}

// The flag reaches Call and nothing else; loading is the same as without it.
void* call_001_FromFile(const void* a0, bool a1) {
    tbm::Call call(kImageType, "call_001_FromFile", tbs::StrArg{a0}, a1);
    if (call.threw()) return nullptr;
    return from_file(kBitmap, a0);
}

void* call_000_FromStream(const void* a0) {
    tbm::Call call(kImageType, "call_000_FromStream", tbs::VarArg{a0});
    if (call.threw()) return nullptr;
    return from_stream(kBitmap, a0);
}

void* call_001_FromStream(const void* a0, bool a1) {
    tbm::Call call(kImageType, "call_001_FromStream", tbs::VarArg{a0}, a1);
    if (call.threw()) return nullptr;
    return from_stream(kBitmap, a0);
}

// Both flags are only passed to Call, so the three FromStream forms give the same result for the
// same stream.
void* call_002_FromStream(const void* a0, bool a1, bool a2) {
    tbm::Call call(kImageType, "call_002_FromStream", tbs::VarArg{a0}, a1, a2);
    if (call.threw()) return nullptr;
    return from_stream(kBitmap, a0);
}

void call_000_Save(void* self, const void* a0) {
    tbm::Call call(kImageType, "call_000_Save", self, tbs::StrArg{a0});
    if (call.threw() || !tbm::require_live(self)) return;
    // With no format from the caller, `raw` is set and save_file works out the format itself; the
    // null given here is not used.
    save_file(self, a0, nullptr, true);
}

void call_001_Save(void* self, const void* a0, void* a1) {
    tbm::Call call(kImageType, "call_001_Save", self, tbs::StrArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    // A missing format is reported before save_file runs, so the named file is not opened. The
    // same holds for a format object that is no longer live.
    if (!a1) {
        tbm::null_argument("format");
        return;
    }
    if (tbm::require_live(a1)) save_file(self, a0, a1, false);
}

void call_002_Save(void* self, const void* a0, void* a1, void* a2) {
    tbm::Call call(kImageType, "call_002_Save", self, tbs::StrArg{a0}, a1, a2);
    if (call.threw() || !tbm::require_live(self)) return;
    // Neither a1 nor a2 affects the output. `raw` is false and the format null, so the picture's
    // RawFormat is not consulted either.
    save_file(self, a0, nullptr, false);
}

void call_003_Save(void* self, const void* a0, void* a1) {
    tbm::Call call(kImageType, "call_003_Save", self, tbs::VarArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    save(self, a0, a1);
}

// Image.Clone: a new image of the same type holding a copy of the picture
// and its raw format.
void* image_Clone(void* self) {
    tbm::Call call(kImageType, "call_000_Clone", self);
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    // The type name is taken from the object itself, so cloning a Bitmap gives a Bitmap although
    // the method belongs to Image.
    void* copy = tb_object_new(tb_handle_type_name(self), 0);
    keep(copy, load(self));
    // The raw format is a property beside the picture and is copied separately. The handle read
    // here is this function's own and is freed once the copy has the property.
    if (void* format = tb_prop_object(self, "RawFormat")) {
        tbs::put_object(copy, "RawFormat", format);
        tb_handle_free(format);
    }
    return tbs::python_object(copy);
}

// RotateFlipType: the rotation clockwise by a quarter turn for each of the
// two low bits, then a horizontal flip for bit 2.
void call_000_RotateFlip(void* self, int32_t a0) {
    tbm::Call call(kImageType, "call_000_RotateFlip", self, static_cast<int64_t>(a0));
    if (call.threw() || !tbm::require_live(self)) return;
    // Checked before the bits are used, since masking would turn an out-of-range value into a
    // valid-looking one: 9 & 3 is 1.
    if (a0 < 0 || a0 > 7) {
        invalid_parameter();
        return;
    }
    // The source is kept apart from the result, because pixels move to places whose old values may
    // still have to be read.
    const Picture p = load(self);
    const int turns = a0 & 3;
    Picture r;
    r.format = p.format;
    // An odd number of quarter turns swaps the sides: a picture 3 wide and 2 high becomes 2 wide
    // and 3 high.
    r.width = turns % 2 ? p.height : p.width;
    r.height = turns % 2 ? p.width : p.height;
    // Filled to full size beforehand, because the loop writes by position and not in storage
    // order.
    r.pixels.assign(p.pixels.size(), 0);
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            int32_t nx = x, ny = y;
            // Maps a source position to its place after the turn. In a picture 3 wide and 2 high,
            // the top left pixel goes to 1, 0 for one turn (top right), to 2, 1 for two, and to 0,
            // 2 for three (bottom left).
            switch (turns) {
                case 1: nx = p.height - 1 - y; ny = x; break;
                case 2: nx = p.width - 1 - x; ny = p.height - 1 - y; break;
                case 3: nx = y; ny = p.width - 1 - x; break;
                default: break;
            }
            // The flip comes after the turn and so uses the result's width. For value 5 in the
            // same picture, the top left pixel turns to x 1 and is then mirrored to 2 - 1 - 1 = 0.
            if (a0 & 4) nx = r.width - 1 - nx;
            // The casts make the row offset a size_t before the multiplication, so it is not
            // computed in 32 bits.
            r.pixels[static_cast<size_t>(ny) * r.width + nx] = p.pixels[static_cast<size_t>(y) * p.width + x];
        }
    }
    keep(self, r);
}

// The stream counterpart of call_002_Save: a1 and a2 go to Call, and save falls back to its
// default null format.
void call_004_Save(void* self, const void* a0, void* a1, void* a2) {
    tbm::Call call(kImageType, "call_004_Save", self, tbs::VarArg{a0}, a1, a2);
    if (call.threw() || !tbm::require_live(self)) return;
    save(self, a0);
}

// The size of a picture, from its width and height.
using SizeRecord = tbrec::Size;

// Shared by the Size getters of Image and Icon. It reads properties and not the pixels, and writes
// to `out` unconditionally, so callers do their checks first.
void picture_size(void* self, void* out) {
    const SizeRecord size{static_cast<int32_t>(tbs::get_int(self, "Width")),
                          static_cast<int32_t>(tbs::get_int(self, "Height"))};
    std::memcpy(out, &size, sizeof size);
}

void image_get_Size(void* self, void* out) {
    tbm::Call call(kImageType, "get_Size", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(SizeRecord));
    if (call.threw() || !tbm::require_live(self)) return;
    picture_size(self, out);
}

// The bounds of a picture in its own unit: at the origin, its size. The
// unit is given back as it came, or as scripted ("call_000_GetBounds.page_unit").
void call_000_GetBounds(void* self, int32_t a0, int32_t* a0_out, void* out) {
    tbm::Call call(kImageType, "call_000_GetBounds", self, static_cast<int64_t>(a0), tbm::Ptr{out});
    // Two separate outputs are checked here: four doubles, 32 bytes, for the bounds, and the unit.
    // After an early return neither has been written.
    tbs::expect_zeroed(out, 4 * sizeof(double));
    tbs::expect_zeroed(a0_out, sizeof *a0_out);
    if (call.threw() || !tbm::require_live(self)) return;
    *a0_out = static_cast<int32_t>(
        tbs::result_int(kImageType, "call_000_GetBounds.page_unit", static_cast<int64_t>(a0)));
    // For a picture of 640 by 480 the four values are 0, 0, 640 and 480: origin first, then size.
    const double bounds[4] = {0.0, 0.0, static_cast<double>(tbs::get_int(self, "Width")),
                              static_cast<double>(tbs::get_int(self, "Height"))};
    std::memcpy(out, bounds, sizeof bounds);
}

// Clone and get_Size are bound to functions with an image_ prefix, because Bitmap or Icon binds a
// method of the same name in this namespace.
TB_BINDING_OVERRIDE(kImageType, {
    {"call_000_GetBounds", tbm::entry<&call_000_GetBounds>()},
    {"call_000_FromFile", tbm::entry<&call_000_FromFile>()},
    {"call_001_FromFile", tbm::entry<&call_001_FromFile>()},
    {"call_000_FromStream", tbm::entry<&call_000_FromStream>()},
    {"call_001_FromStream", tbm::entry<&call_001_FromStream>()},
    {"call_002_FromStream", tbm::entry<&call_002_FromStream>()},
    {"call_000_Save", tbm::entry<&call_000_Save>()},
    {"call_001_Save", tbm::entry<&call_001_Save>()},
    {"call_002_Save", tbm::entry<&call_002_Save>()},
    {"call_003_Save", tbm::entry<&call_003_Save>()},
    {"call_000_Clone", tbm::entry<&image_Clone>()},
    {"call_000_RotateFlip", tbm::entry<&call_000_RotateFlip>()},
    {"call_004_Save", tbm::entry<&call_004_Save>()},
    {"get_Size", tbm::entry<&image_get_Size>()},
});

// ---------------------------------------------------------------------------
// Icon

// An icon is drawn at the size asked for: the library picks the icon file's
// image nearest that size and scales it to the size. A file of the
// stand-ins' picture format holds one picture, so that one is scaled
// (tbimg::scale); a size below 1 keeps the picture's own, where the library
// would take the system's icon size. `self`, an icon just made, at that
// size, or null (self freed) after the scale's error.
void* at_size(void* self, int32_t width, int32_t height) {
    // Passing null through lets the constructors nest from_stream or from_file directly in the
    // call; a failed load then simply ends as null.
    if (!self) return nullptr;
    Picture p = load(self);
    // The scaled picture is put back only on success, so the object does not hold a half-finished
    // one.
    if (tbimg::scale(&p, width, height)) {
        keep(self, p);
        return self;
    }
    tb_handle_free(self);
    return nullptr;
}

// The width and height of a Size record.
tbrec::Size size_of(const void* record) {
    // A null record gives 0 by 0, which at_size takes as the picture's own size. The scaled Bitmap
    // constructors refuse that same size.
    tbrec::Size size{};
    if (record) std::memcpy(&size, record, sizeof size);
    return size;
}

// A new icon of another icon's picture, at the size asked for.
void* icon_of_icon(void* original, int32_t width, int32_t height) {
    // A null original is an argument error here, while scaled_copy raises NullReferenceException
    // for it.
    if (!original) {
        tbm::null_argument("original");
        return nullptr;
    }
    if (!tbm::require_live(original)) return nullptr;
    void* self = tb_object_new(kIcon, 0);
    // The picture is kept unscaled first, because at_size takes an object that already has its
    // picture and loads it from there.
    keep(self, load(original));
    return at_size(self, width, height);
}

void* ctor_000_Icon(void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kIconType, "ctor_000_Icon", a0, static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2));
    if (call.threw()) return nullptr;
    return icon_of_icon(a0, a1, a2);
}

// The record is read after threw() has been asked, so a call that ends early does not look at it.
void* ctor_001_Icon(void* a0, const void* a1) {
    tbm::Call call(kIconType, "ctor_001_Icon", a0, tbs::RecArg{"ShlSizeObject", a1});
    if (call.threw()) return nullptr;
    const tbrec::Size size = size_of(a1);
    return icon_of_icon(a0, size.width, size.height);
}

void* ctor_002_Icon(const void* a0) {
    tbm::Call call(kIconType, "ctor_002_Icon", tbs::VarArg{a0});
    if (call.threw()) return nullptr;
    // No size is asked for, so at_size is left out and the picture stays as it was read.
    return from_stream(kIcon, a0);
}

void* ctor_003_Icon(const void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kIconType, "ctor_003_Icon", tbs::VarArg{a0}, static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2));
    if (call.threw()) return nullptr;
    // at_size takes over the new handle: it returns it on success and frees it when scaling fails,
    // so nothing is left to release here.
    return at_size(from_stream(kIcon, a0), a1, a2);
}

void* ctor_006_Icon(const void* a0, const void* a1) {
    tbm::Call call(kIconType, "ctor_006_Icon", tbs::VarArg{a0}, tbs::RecArg{"ShlSizeObject", a1});
    if (call.threw()) return nullptr;
    const tbrec::Size size = size_of(a1);
    return at_size(from_stream(kIcon, a0), size.width, size.height);
}

void* ctor_004_Icon(const void* a0) {
    tbm::Call call(kIconType, "ctor_004_Icon", tbs::StrArg{a0});
    if (call.threw()) return nullptr;
    return from_file(kIcon, a0);
}

void* ctor_007_Icon(const void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kIconType, "ctor_007_Icon", tbs::StrArg{a0}, static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2));
    if (call.threw()) return nullptr;
    // Ownership runs as in the stream form: the handle from from_file goes straight into at_size.
    return at_size(from_file(kIcon, a0), a1, a2);
}

void* ctor_008_Icon(const void* a0, const void* a1) {
    tbm::Call call(kIconType, "ctor_008_Icon", tbs::StrArg{a0}, tbs::RecArg{"ShlSizeObject", a1});
    if (call.threw()) return nullptr;
    const tbrec::Size size = size_of(a1);
    return at_size(from_file(kIcon, a0), size.width, size.height);
}

void icon_Save(void* self, const void* a0) {
    tbm::Call call(kIconType, "call_000_Save", self, tbs::VarArg{a0});
    if (call.threw() || !tbm::require_live(self)) return;
    // No format is passed, so save uses its null default.
    save(self, a0);
}

void* call_000_ToBitmap(void* self) {
    tbm::Call call(kIconType, "call_000_ToBitmap", self);
    // despite_throw can excuse a throw, but not a dead object: liveness is required on both paths.
    if ((call.threw() && !tbs::despite_throw(kIconType, "call_000_ToBitmap")) ||
        !tbm::require_live(self))
        return nullptr;
    void* bitmap = tb_object_new(kBitmap, 0);
    // The loaded picture is handed over whole, so the bitmap takes the icon's current size,
    // including any scaling done when the icon was made.
    keep(bitmap, load(self));
    return bitmap;
}

void icon_get_Size(void* self, void* out) {
    tbm::Call call(kIconType, "get_Size", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(SizeRecord));
    if (call.threw() || !tbm::require_live(self)) return;
    picture_size(self, out);
}

// icon_Save and icon_get_Size are bound under the plain names call_000_Save and get_Size, which
// Image's table also has; the type name keeps the tables apart.
TB_BINDING_OVERRIDE(kIconType, {
    {"ctor_000_Icon", tbm::entry<&ctor_000_Icon>()},
    {"ctor_001_Icon", tbm::entry<&ctor_001_Icon>()},
    {"ctor_002_Icon", tbm::entry<&ctor_002_Icon>()},
    {"ctor_003_Icon", tbm::entry<&ctor_003_Icon>()},
    {"ctor_004_Icon", tbm::entry<&ctor_004_Icon>()},
    {"ctor_006_Icon", tbm::entry<&ctor_006_Icon>()},
    {"ctor_007_Icon", tbm::entry<&ctor_007_Icon>()},
    {"ctor_008_Icon", tbm::entry<&ctor_008_Icon>()},
    {"call_000_Save", tbm::entry<&icon_Save>()},
    {"call_000_ToBitmap", tbm::entry<&call_000_ToBitmap>()},
    {"get_Size", tbm::entry<&icon_get_Size>()},
});

}  // namespace
