// Pictures of the drawing interop assembly: bitmaps, images and icons keep
// their pixels (images.hpp) and read and write them as the stand-ins'
// picture format.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core.hpp"
#include "drawing_records.hpp"
#include "images.hpp"
#include "streams.hpp"
#include "stubs.hpp"

namespace {

using tbimg::Picture;
using tbimg::decode;
using tbimg::encode;
using tbimg::from_file;
using tbimg::keep;
using tbimg::load;

// The WrpNs strings name a binding type: the same constant goes to tbm::Call, to despite_throw and
// to that type's override table, so the three agree. The dotted strings name the managed class
// that a new object is given. Image has no dotted name here because its factories make Bitmap
// objects.
const char kBitmapType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Bitmap_DB30973A";
const char kBitmap[] = "System.Drawing.Bitmap";
const char kImageType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Image_E71BF8B3";
const char kIconType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Icon_3BF6B873";
const char kIcon[] = "System.Drawing.Icon";

// Stored as PixelFormat by the constructor that takes only a width and a height, and so has no
// format argument to pass on.
constexpr int32_t kFormat32bppArgb = 2498570;

// A new object of `managed` holding the picture of the stream, or null.
void* from_stream(const char* managed, const void* stream) {
    Picture p;
    // Decoding comes before tb_object_new, so a stream without a readable picture leaves no new
    // handle behind to free.
    if (!decode(stream, &p)) return nullptr;
    void* self = tb_object_new(managed, 0);
    keep(self, p);
    return self;
}

// Shared by the Image and Icon save entries. It loads from the handle at once, so callers check
// threw() and require_live first.
void save(void* self, const void* stream) { tbio::write(stream, encode(load(self))); }

// ---------------------------------------------------------------------------
// Bitmap

void* ctor_000_Bitmap(const void* a0) {
    // The entries below share this order: tbm::Call is built from the type, the member name and
    // the arguments, and threw() is tested before any work is done. A call that threw returns null
    // here without opening the file.
    tbm::Call call(kBitmapType, "ctor_000_Bitmap", tbs::StrArg{a0});
    if (call.threw()) return nullptr;
    return from_file(kBitmap, a0);
}

// The flag a1 is passed to the call only; the picture is read the same way for true and false.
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

// As with the file constructor, a1 reaches only the call and has no effect on the decoding.
void* ctor_009_Bitmap(const void* a0, bool a1) {
    tbm::Call call(kBitmapType, "ctor_009_Bitmap", tbs::VarArg{a0}, a1);
    if (call.threw()) return nullptr;
    return from_stream(kBitmap, a0);
}

// Keeps the three numbers as properties and stores no pixels. Sizes are not checked: a zero or
// negative width or height is kept as given, and in_picture then refuses every coordinate of that
// bitmap.
void* new_bitmap(int32_t width, int32_t height, int32_t format) {
    void* self = tb_object_new(kBitmap, 0);
    tbs::put(self, "Width", static_cast<int64_t>(width));
    tbs::put(self, "Height", static_cast<int64_t>(height));
    tbs::put(self, "PixelFormat", static_cast<int64_t>(format));
    return self;
}

void* ctor_003_Bitmap(int32_t a0, int32_t a1) {
    tbm::Call call(kBitmapType, "ctor_003_Bitmap", static_cast<int64_t>(a0),
                   static_cast<int64_t>(a1));
    // A call that threw normally ends with null; when despite_throw says yes for this member, the
    // object is still made and returned.
    if (call.threw() && !tbs::despite_throw(kBitmapType, "ctor_003_Bitmap")) return nullptr;
    return new_bitmap(a0, a1, kFormat32bppArgb);
}

// Differs from the two-argument constructor only in that the caller's third number becomes
// PixelFormat, unchecked.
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
    // Only a non-null source has to be live. A null one goes on to give a new Bitmap with no
    // picture kept in it.
    if (a0 && !tbm::require_live(a0)) return nullptr;
    void* self = tb_object_new(kBitmap, 0);
    if (a0) keep(self, load(a0));
    return self;
}

// The Color record's state 0: a colour from components.
using ColorRecord = tbrec::Color;

// Tests a coordinate against the Width and Height properties. For a picture 4 wide and 3 high, x
// may be 0 to 3 and y 0 to 2. On false a managed exception has been raised, so the caller must
// return without touching the pixels. With both out of range, only the Width error is raised,
// since x is tested first.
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
    // Checked ahead of the early return, so the buffer is examined for failing calls too; those
    // return without this function writing to it.
    tbs::expect_zeroed(out, sizeof(ColorRecord));
    // The order matters: in_picture reads properties of self, so it may run only after
    // require_live has accepted the handle.
    if (call.threw() || !tbm::require_live(self) || !in_picture(self, a0, a1)) return;
    const Picture p = load(self);
    // Pixels lie row by row. In a picture 4 wide, x 1 and y 2 give 2 * 4 + 1 = 9. Widening a1 to
    // 64 bits first keeps the product from overflowing int32_t. The bounds were checked against
    // the Width and Height properties, so these must agree with the loaded picture.
    const uint32_t argb = p.pixels[static_cast<size_t>(int64_t{a1} * p.width + a0)];
    // Each cast keeps the low 8 bits after the shift: 0xFF102030 becomes a 255, r 16, g 32, b 48.
    // The final 0 is the state word.
    const ColorRecord c{static_cast<uint8_t>(argb >> 24), static_cast<uint8_t>(argb >> 16),
                        static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb), 0};
    std::memcpy(out, &c, sizeof c);
}

// Changes one pixel by loading the whole picture, altering it and keeping it again, so the cost of
// a call grows with the picture and not with the change.
void call_000_SetPixel(void* self, int32_t a0, int32_t a1, const void* a2) {
    tbm::Call call(kBitmapType, "call_000_SetPixel", self, static_cast<int64_t>(a0),
                   static_cast<int64_t>(a1), tbm::Ptr{a2});
    if (call.threw() || !tbm::require_live(self) || !in_picture(self, a0, a1)) return;
    ColorRecord c{};
    // Copies a whole record, so a2 must point to at least sizeof(ColorRecord) readable bytes.
    std::memcpy(&c, a2, sizeof c);
    // State 1 stores 0 whatever the components hold; any other state packs them, so a 255, r 16, g
    // 32, b 48 gives 0xFF102030. The casts come before the shifts because a uint8_t would be
    // promoted to signed int, and a large alpha shifted by 24 would reach its sign bit.
    const uint32_t argb = c.state == 1 ? 0
                                       : (static_cast<uint32_t>(c.a) << 24) |
                                             (static_cast<uint32_t>(c.r) << 16) |
                                             (static_cast<uint32_t>(c.g) << 8) | c.b;
    Picture p = load(self);
    p.pixels[static_cast<size_t>(int64_t{a1} * p.width + a0)] = argb;
    // p is a local value, so the new pixel would be lost without this call.
    keep(self, p);
}

// Each name must be spelt as its function passes it to tbm::Call; the function's own name does not
// matter, as get_Size and image_get_Size show in the Image table.
TB_BINDING_OVERRIDE(kBitmapType, {
    {"ctor_000_Bitmap", tbm::entry(&ctor_000_Bitmap)},
    {"ctor_001_Bitmap", tbm::entry(&ctor_001_Bitmap)},
    {"ctor_002_Bitmap", tbm::entry(&ctor_002_Bitmap)},
    {"ctor_003_Bitmap", tbm::entry(&ctor_003_Bitmap)},
    {"ctor_005_Bitmap", tbm::entry(&ctor_005_Bitmap)},
    {"ctor_006_Bitmap", tbm::entry(&ctor_006_Bitmap)},
    {"ctor_009_Bitmap", tbm::entry(&ctor_009_Bitmap)},
    {"call_000_GetPixel", tbm::entry(&call_000_GetPixel)},
    {"call_000_SetPixel", tbm::entry(&call_000_SetPixel)},
});

// ---------------------------------------------------------------------------
// Image

void* call_000_FromFile(const void* a0) {
    tbm::Call call(kImageType, "call_000_FromFile", tbs::StrArg{a0});
    if (call.threw()) return nullptr;
    // Called on Image, but the object made is a Bitmap, as for the stream factories below.
    return from_file(kBitmap, a0);
}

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

// Both flags go to the call only; the three FromStream forms decode alike.
void* call_002_FromStream(const void* a0, bool a1, bool a2) {
    tbm::Call call(kImageType, "call_002_FromStream", tbs::VarArg{a0}, a1, a2);
    if (call.threw()) return nullptr;
    return from_stream(kBitmap, a0);
}

// a1 does not choose the output: the bytes written are those of encode, whatever is passed. The
// same holds for a1 and a2 in the next overload.
void call_003_Save(void* self, const void* a0, void* a1) {
    tbm::Call call(kImageType, "call_003_Save", self, tbs::VarArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    save(self, a0);
}

void call_004_Save(void* self, const void* a0, void* a1, void* a2) {
    tbm::Call call(kImageType, "call_004_Save", self, tbs::VarArg{a0}, a1, a2);
    if (call.threw() || !tbm::require_live(self)) return;
    save(self, a0);
}

// The size of a picture, from its width and height.
using SizeRecord = tbrec::Size;

// Serves both Image and Icon. It reads only the two properties, so no pixels are loaded, and it
// expects a live handle and room for a whole Size record.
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
    // The result is four doubles in the order x, y, width, height, unlike get_Size, which writes
    // two 32-bit integers.
    tbs::expect_zeroed(out, 4 * sizeof(double));
    tbs::expect_zeroed(a0_out, sizeof *a0_out);
    if (call.threw() || !tbm::require_live(self)) return;
    *a0_out = static_cast<int32_t>(
        tbs::result_int(kImageType, "call_000_GetBounds.page_unit", static_cast<int64_t>(a0)));
    // A picture 4 wide and 3 high gives 0, 0, 4, 3. The unit a0 does not scale these numbers.
    const double bounds[4] = {0.0, 0.0, static_cast<double>(tbs::get_int(self, "Width")),
                              static_cast<double>(tbs::get_int(self, "Height"))};
    std::memcpy(out, bounds, sizeof bounds);
}

TB_BINDING_OVERRIDE(kImageType, {
    {"call_000_GetBounds", tbm::entry(&call_000_GetBounds)},
    {"call_000_FromFile", tbm::entry(&call_000_FromFile)},
    {"call_001_FromFile", tbm::entry(&call_001_FromFile)},
    {"call_000_FromStream", tbm::entry(&call_000_FromStream)},
    {"call_001_FromStream", tbm::entry(&call_001_FromStream)},
    {"call_002_FromStream", tbm::entry(&call_002_FromStream)},
    {"call_003_Save", tbm::entry(&call_003_Save)},
    {"call_004_Save", tbm::entry(&call_004_Save)},
    {"get_Size", tbm::entry(&image_get_Size)},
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
    // Lets constructors pass the result of from_stream or from_file straight in: a failed read
    // stays null and is not scaled.
    if (!self) return nullptr;
    Picture p = load(self);
    // The scale works on the local copy p, so self takes the new size only through keep.
    if (tbimg::scale(&p, width, height)) {
        keep(self, p);
        return self;
    }
    // This function has taken over the handle, and its caller gets only null back, so nobody else
    // could free it.
    tb_handle_free(self);
    return nullptr;
}

// The width and height of a Size record.
tbrec::Size size_of(const void* record) {
    // A null record leaves the size at 0 by 0, which at_size treats as a request to keep the
    // picture's own size.
    tbrec::Size size{};
    if (record) std::memcpy(&size, record, sizeof size);
    return size;
}

// A new icon of another icon's picture, at the size asked for.
void* icon_of_icon(void* original, int32_t width, int32_t height) {
    // Tested before require_live so that a null original raises this exception with its parameter
    // name.
    if (!original) {
        tbm::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'original')");
        return nullptr;
    }
    if (!tbm::require_live(original)) return nullptr;
    void* self = tb_object_new(kIcon, 0);
    // The picture must be kept in the new icon before at_size runs, because at_size loads it from
    // there. The original is only read.
    keep(self, load(original));
    return at_size(self, width, height);
}

void* ctor_000_Icon(void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kIconType, "ctor_000_Icon", a0, static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2));
    if (call.threw()) return nullptr;
    return icon_of_icon(a0, a1, a2);
}

void* ctor_001_Icon(void* a0, const void* a1) {
    tbm::Call call(kIconType, "ctor_001_Icon", a0, tbs::RecArg{"ShlSizeObject", a1});
    if (call.threw()) return nullptr;
    // The record is unpacked only after the call is known not to have thrown; from here on this is
    // the same as the constructor with two integers.
    const tbrec::Size size = size_of(a1);
    return icon_of_icon(a0, size.width, size.height);
}

// With no size argument the picture is kept as decoded, without going through at_size.
void* ctor_002_Icon(const void* a0) {
    tbm::Call call(kIconType, "ctor_002_Icon", tbs::VarArg{a0});
    if (call.threw()) return nullptr;
    return from_stream(kIcon, a0);
}

void* ctor_003_Icon(const void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kIconType, "ctor_003_Icon", tbs::VarArg{a0}, static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2));
    if (call.threw()) return nullptr;
    // The nested call hands the new icon's handle to at_size, which returns it or frees it, so
    // nothing is left to release here.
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
    // The file is read and kept at its own size first, then scaled; a failed read passes through
    // at_size as null.
    return at_size(from_file(kIcon, a0), a1, a2);
}

void* ctor_008_Icon(const void* a0, const void* a1) {
    tbm::Call call(kIconType, "ctor_008_Icon", tbs::StrArg{a0}, tbs::RecArg{"ShlSizeObject", a1});
    if (call.threw()) return nullptr;
    const tbrec::Size size = size_of(a1);
    return at_size(from_file(kIcon, a0), size.width, size.height);
}

// Writes through the same save as Image, so an icon's stream holds the same picture format as a
// bitmap's.
void icon_Save(void* self, const void* a0) {
    tbm::Call call(kIconType, "call_000_Save", self, tbs::VarArg{a0});
    if (call.threw() || !tbm::require_live(self)) return;
    save(self, a0);
}

void* call_000_ToBitmap(void* self) {
    tbm::Call call(kIconType, "call_000_ToBitmap", self);
    // despite_throw can excuse only the thrown call; the icon must be live in either case, as its
    // picture is loaded below.
    if ((call.threw() && !tbs::despite_throw(kIconType, "call_000_ToBitmap")) ||
        !tbm::require_live(self))
        return nullptr;
    void* bitmap = tb_object_new(kBitmap, 0);
    // Loads what the icon holds now, so an icon scaled by its constructor gives a bitmap of the
    // scaled picture, not of the one in the file.
    keep(bitmap, load(self));
    return bitmap;
}

void icon_get_Size(void* self, void* out) {
    tbm::Call call(kIconType, "get_Size", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(SizeRecord));
    if (call.threw() || !tbm::require_live(self)) return;
    picture_size(self, out);
}

TB_BINDING_OVERRIDE(kIconType, {
    {"ctor_000_Icon", tbm::entry(&ctor_000_Icon)},
    {"ctor_001_Icon", tbm::entry(&ctor_001_Icon)},
    {"ctor_002_Icon", tbm::entry(&ctor_002_Icon)},
    {"ctor_003_Icon", tbm::entry(&ctor_003_Icon)},
    {"ctor_004_Icon", tbm::entry(&ctor_004_Icon)},
    {"ctor_006_Icon", tbm::entry(&ctor_006_Icon)},
    {"ctor_007_Icon", tbm::entry(&ctor_007_Icon)},
    {"ctor_008_Icon", tbm::entry(&ctor_008_Icon)},
    {"call_000_Save", tbm::entry(&icon_Save)},
    {"call_000_ToBitmap", tbm::entry(&call_000_ToBitmap)},
    {"get_Size", tbm::entry(&icon_get_Size)},
});

}  // namespace
