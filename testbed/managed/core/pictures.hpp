// Part of the managed core, linked into every interop assembly.
// Pictures kept by the stand-ins' managed objects (pictures.cpp): bitmaps,
// images and icons of the drawing interop assembly (images.cpp) and the 3D
// texture data (render_data.cpp). Pictures are read from and written to
// streams as a real decoder and encoder would: as PNG files (8-bit RGBA
// written; 8-bit grey, grey and alpha, RGB and RGBA read), or in a small
// image format of the stand-ins' own for the other formats:
//
//     "TBIM", width, height, pixel format (int32 each, little-endian),
//     then width x height pixels as 32-bit ARGB words, row by row.
//
// A picture is kept by its object: "Width", "Height" and "PixelFormat" in
// its property bag, the pixels as 32-bit ARGB words in a store of their own
// (missing pixels are transparent black, as in a new 32-bit bitmap). The
// store of a new bitmap is made by its first pixel set, zeroed and at once.
// Decoding reads the stream argument through the product's raw IO
// callbacks (or a managed stream) in pieces to the end of the picture; a
// stream that fails stops it with its error, and nothing is kept.
#ifndef KORVEX_TESTBED_MANAGED_PICTURES_HPP
#define KORVEX_TESTBED_MANAGED_PICTURES_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace tbimg {

// PixelFormat.Format32bppArgb: the pixel format of a new bitmap and of a
// decoded PNG picture.
constexpr int32_t kFormat32bppArgb = 2498570;

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    std::vector<uint32_t> pixels;  // width x height
};

// The published Guids of the image formats that pictures are told apart
// by, as text, and a Guid's 16 bytes as the managed Guid keeps them (the
// order of uuid.UUID.bytes_le).
constexpr const char kMemoryBmpFormat[] = "b96b3caa-0728-11d3-9d7b-0000f81ef32e";
constexpr const char kPngFormat[] = "b96b3caf-0728-11d3-9d7b-0000f81ef32e";
std::string guid_bytes(const char* text);
// Whether an ImageFormat object (null: none) is PNG's; keeping a new
// ImageFormat of the Guid as the picture's "RawFormat".
bool is_png(void* image_format);
void keep_raw_format(void* self, const char* guid);

// ArgumentException "Parameter is not valid.", as the library refuses an
// argument it cannot draw or make a picture of; false.
bool invalid_parameter();

// The most pixels a stand-in picture holds (64 MiB of them).
constexpr int64_t kMaxPixels = int64_t{16} << 20;

// Sizes of pictures, checked: the bytes of `height` rows of `width` pixels
// of `bytes` bytes each, each row after `row_extra` bytes of its own (a PNG
// row's filter byte), -1 for a width or height below 1 or a size beyond 64
// bits; and the pixels of width x height, 0 when either is below 1 (-1
// beyond 64 bits). Every size made of a picture's width and height, and
// above all of a header's, is computed through these.
int64_t picture_bytes(int64_t width, int64_t height, int64_t bytes, int64_t row_extra);
int64_t pixel_count(int64_t width, int64_t height);

// The picture kept by `self`, and keeping one.
Picture load(void* self);
void keep(void* self, const Picture& p);
// One pixel of the picture kept by `self` (inside it), read or written in
// place: neither copies the picture.
uint32_t pixel(void* self, int32_t x, int32_t y);
void set_pixel(void* self, int32_t x, int32_t y, uint32_t argb);
// The picture in the stream format, or as a PNG file, and reading one of
// either from a stream argument (a VariantArg; `png` tells which it was):
// false with the stream's error, ArgumentException for what is no picture
// or a damaged one (a PNG chunk's CRC, a header claiming more pixels than
// the data holds), or OutOfMemoryException for a whole picture of more
// than kMaxPixels. The work is bounded by the stream's size: nothing of
// the size a header claims is made before the data for it is there.
std::string encode(const Picture& p);
std::string encode_png(const Picture& p);
bool decode(const void* stream, Picture* p, bool* png = nullptr);
// Decodes the picture of a stream argument into `self` (a PNG picture's
// RawFormat PNG's); false, keeping nothing, when the stream failed or holds
// no picture (its error reported).
bool read_picture(const void* stream, void* self);
// A new object of `managed` holding the picture of the named file (a
// PyStringArg), decoded as a stream of it would be; null after
// ArgumentNullException for the null name, FileNotFoundException for a
// file that is not there, or the decoder's error.
void* from_file(const char* managed, const void* file_name);
// The picture at `width` x `height`, scaled to it by taking a source pixel
// for each new one (the corners' for the corners); a dimension below 1
// keeps the picture's own. False, the picture unchanged, after
// OutOfMemoryException for more pixels than a stand-in keeps.
bool scale(Picture* p, int32_t width, int32_t height);
// The pixels as 32-bit ARGB words, little-endian, row by row.
std::string pixel_bytes(const Picture& p);

}  // namespace tbimg

#endif
