// The stand-ins' picture format and the property bag of a picture
// (images.hpp).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core.hpp"
#include "helper_types.hpp"
#include "images.hpp"
#include "streams.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace tbimg {

namespace {

// Four bytes with no terminating zero, so its length has to be given wherever it is used.
const char kMagic[4] = {'T', 'B', 'I', 'M'};
// The magic (4 bytes), then width, height and format as words of 4 bytes each.
constexpr int64_t kHeaderSize = 16;
// The largest picture a stand-in decodes (64 MiB of pixels).
constexpr int64_t kMaxPixels = int64_t{16} << 20;

// Widened before multiplying: 65536 x 65536 would overflow 32 bits. A side of zero or less gives 0
// pixels.
int64_t pixel_count(int32_t width, int32_t height) {
    return width > 0 && height > 0 ? int64_t{width} * height : 0;
}

// Lowest byte first on every platform: 0x11223344 becomes 44 33 22 11.
void put_word(std::string* out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>(word >> shift));
}

// The inverse of put_word. The caller makes sure that four bytes are there from "at". The cast to
// uint8_t keeps a byte of 0x80 or more from spreading its sign into the higher bits.
uint32_t get_word(const std::string& in, size_t at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return word;
}

bool invalid() {
    tbm::raise("System.ArgumentException", "Parameter is not valid.");
    return false;
}

}  // namespace

Picture load(void* self) {
    Picture p;
    p.width = static_cast<int32_t>(tbs::get_int(self, "Width"));
    p.height = static_cast<int32_t>(tbs::get_int(self, "Height"));
    p.format = static_cast<int32_t>(tbs::get_int(self, "PixelFormat"));
    p.pixels.assign(static_cast<size_t>(pixel_count(p.width, p.height)), 0);
    int32_t count = 0;
    const uint16_t* units = tb_prop_string16(self, "Pixels", &count);
    // Each pixel is two UTF-16 units, low half first. Pixels without a complete pair, or with no
    // text kept at all, stay 0.
    for (size_t i = 0; units && i < p.pixels.size() && 2 * i + 1 < static_cast<size_t>(count); ++i)
        p.pixels[i] = units[2 * i] | (static_cast<uint32_t>(units[2 * i + 1]) << 16);
    return p;
}

void keep(void* self, const Picture& p) {
    tbs::put(self, "Width", static_cast<int64_t>(p.width));
    tbs::put(self, "Height", static_cast<int64_t>(p.height));
    tbs::put(self, "PixelFormat", static_cast<int64_t>(p.format));
    // One spare unit keeps data() usable for a picture without pixels; the length passed below
    // leaves it out. Two pixels make 5 units, of which 4 are kept.
    std::vector<uint16_t> units(2 * p.pixels.size() + 1, 0);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        units[2 * i] = static_cast<uint16_t>(p.pixels[i]);
        units[2 * i + 1] = static_cast<uint16_t>(p.pixels[i] >> 16);
    }
    tb_prop_set_string16(self, "Pixels", units.data(), static_cast<int32_t>(units.size() - 1));
}

// A 2 x 1 picture gives 16 + 8 = 24 bytes, which decode() reads back.
std::string encode(const Picture& p) {
    std::string out(kMagic, sizeof kMagic);
    put_word(&out, static_cast<uint32_t>(p.width));
    put_word(&out, static_cast<uint32_t>(p.height));
    put_word(&out, static_cast<uint32_t>(p.format));
    for (uint32_t pixel : p.pixels) put_word(&out, pixel);
    return out;
}

// Reads one picture from the stream argument: the header, then its pixels.
bool decode(const void* stream, Picture* p) {
    std::string data;
    if (!tbio::read(stream, kHeaderSize, &data)) return false;
    if (static_cast<int64_t>(data.size()) < kHeaderSize || data.compare(0, 4, kMagic, 4) != 0)
        return invalid();
    p->width = static_cast<int32_t>(get_word(data, 4));
    p->height = static_cast<int32_t>(get_word(data, 8));
    p->format = static_cast<int32_t>(get_word(data, 12));
    // A stored size with its top bit set has turned negative by now and is refused here as well.
    if (p->width <= 0 || p->height <= 0) return invalid();
    const int64_t count = pixel_count(p->width, p->height);
    // Checked before the pixels are read or room is made for them. 4096 x 4096 is exactly the
    // limit and passes.
    if (count > kMaxPixels) {
        tbm::raise("System.OutOfMemoryException", "Out of memory.");
        return false;
    }
    // Emptied so that the pixel offsets below start at 0, not after the header.
    data.clear();
    if (!tbio::read(stream, 4 * count, &data)) return false;
    if (static_cast<int64_t>(data.size()) < 4 * count) return invalid();
    p->pixels.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) p->pixels[static_cast<size_t>(i)] = get_word(data, static_cast<size_t>(4 * i));
    return true;
}

// Decodes into a local picture first, so a failure part way leaves the properties of `self` as
// they were.
bool read_picture(const void* stream, void* self) {
    Picture p;
    if (!decode(stream, &p)) return false;
    keep(self, p);
    return true;
}

namespace {

// Decodes the picture of the named file into `self`; false, keeping
// nothing, after a managed exception.
bool read_picture_file(const void* file_name, void* self) {
    const auto name = tbs::string_text(file_name);
    if (!name) {
        tbm::raise("System.ArgumentNullException", "Value cannot be null. (Parameter 'path')");
        return false;
    }
    const VariantArg stream{0, tbio::file_stream(testbed::utf16_to_utf8(*name), false)};
    if (!stream.value) return false;
    const bool read = read_picture(&stream, self);
    // The stream handle is owned here and released whether or not the read succeeded.
    tb_handle_free(stream.value);
    return read;
}

}  // namespace

// On success the caller gets the new object's handle; on failure it is freed here, with the
// exception left raised.
void* from_file(const char* managed, const void* file_name) {
    void* self = tb_object_new(managed, 0);
    if (read_picture_file(file_name, self)) return self;
    tb_handle_free(self);
    return nullptr;
}

bool scale(Picture* p, int32_t width, int32_t height) {
    // A side below 1 means "keep the present one"; the other side is not adjusted to the
    // proportions.
    if (width < 1) width = p->width;
    if (height < 1) height = p->height;
    if (width == p->width && height == p->height) return true;
    const int64_t count = pixel_count(width, height);
    if (count > kMaxPixels) {
        tbm::raise("System.OutOfMemoryException", "Out of memory.");
        return false;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(count), 0);
    const int64_t source_count = pixel_count(p->width, p->height);
    // If the pixels do not match the stated size, nothing is copied and the result is all zeros at
    // the new size.
    if (source_count > 0 && static_cast<int64_t>(p->pixels.size()) == source_count) {
        // Corners go to corners, the pixels between to the nearest below.
        const auto from = [](int64_t at, int64_t source, int64_t target) {
            // From 4 pixels to 2, positions 0 and 1 take 0 and 1 * 3 / 1 = 3; from 2 to 4,
            // positions 0 to 3 take 0, 0, 0, 1. A target of one pixel takes the first, which also
            // avoids dividing by zero.
            return target > 1 ? at * (source - 1) / (target - 1) : 0;
        };
        for (int64_t y = 0; y < height; ++y) {
            const int64_t from_y = from(y, p->height, height);
            for (int64_t x = 0; x < width; ++x) {
                const int64_t from_x = from(x, p->width, width);
                pixels[static_cast<size_t>(y * width + x)] =
                    p->pixels[static_cast<size_t>(from_y * p->width + from_x)];
            }
        }
    }
    // Set only now, because the loop above still needs the old size; a refused scale leaves the
    // picture unchanged.
    p->width = width;
    p->height = height;
    p->pixels.swap(pixels);
    return true;
}

// The same pixel bytes as in encode(), without the header.
std::string pixel_bytes(const Picture& p) {
    std::string out;
    for (uint32_t pixel : p.pixels) put_word(&out, pixel);
    return out;
}

}  // namespace tbimg
