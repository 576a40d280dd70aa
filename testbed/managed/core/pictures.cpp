// Part of the managed core, linked into every interop assembly.
// The stand-ins' picture format, PNG, and what a picture object keeps: its
// size in its property bag, its pixels in a store of their own (pictures.hpp).
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "core.hpp"
#include "helper_types.hpp"
#include "pictures.hpp"
#include "streams.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace tbimg {

namespace {

const char kMagic[4] = {'T', 'B', 'I', 'M'};
constexpr int64_t kHeaderSize = 16;

void put_word(std::string* out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>(word >> shift));
}

uint32_t get_word(const std::string& in, size_t at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
    return word;
}

bool invalid() { return invalid_parameter(); }

// The pixels kept for a picture object, under their own name beside the
// object's other state: `count` words, row by row. A new store is made
// zeroed: a large one mapped from the system as fresh zero pages, touched
// only where they are written, so the first pixel set in a new picture
// costs what any other does; a small one by calloc.
struct Store {
    uint32_t* words = nullptr;
    size_t count = 0;
};
const char kStoreName[] = "tbimg.pixels";
constexpr size_t kMappedBytes = size_t{1} << 20;

void* zeroed(size_t bytes) {
    if (bytes < kMappedBytes) return std::calloc(bytes, 1);
    void* words = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return words == MAP_FAILED ? nullptr : words;
}

// Stores are made, replaced and read under this lock: a pixel set on one
// thread while another keeps a new picture in the object never writes into
// a store already released.
std::mutex& store_lock() {
    static std::mutex* lock = new std::mutex;  // never destroyed: used while the process exits
    return *lock;
}

Store* store_of(void* self) { return static_cast<Store*>(tbrt_attached_named(self, kStoreName)); }

void free_store(void* kept) {
    auto* store = static_cast<Store*>(kept);
    const size_t bytes = std::max<size_t>(store->count, 1) * 4;
    if (bytes < kMappedBytes)
        std::free(store->words);
    else
        munmap(store->words, bytes);
    delete store;
}

// A new store of `count` words kept by `self` in place of its old one, the
// first `kept` of them copied from `from`, the rest zero; null when `self`
// is not alive. std::bad_alloc when there is no memory for it.
Store* new_store(void* self, size_t count, const uint32_t* from, size_t kept) {
    auto* store = new Store;
    store->words = static_cast<uint32_t*>(zeroed(std::max<size_t>(count, 1) * 4));
    if (!store->words) {
        delete store;
        throw std::bad_alloc();
    }
    store->count = count;
    if (kept) std::memcpy(store->words, from, kept * 4);
    return tbrt_attach_named(self, kStoreName, store, &free_store) ? store : nullptr;
}

// The pixel count of the picture kept by `self`.
size_t kept_count(void* self) {
    const int64_t count = pixel_count(tbs::get_int(self, "Width"), tbs::get_int(self, "Height"));
    return static_cast<size_t>(std::max<int64_t>(count, 0));
}

}  // namespace

int64_t picture_bytes(int64_t width, int64_t height, int64_t bytes, int64_t row_extra) {
    int64_t row = 0, all = 0;
    if (width < 1 || height < 1 || bytes < 0 || row_extra < 0 ||
        __builtin_mul_overflow(width, bytes, &row) || __builtin_add_overflow(row, row_extra, &row) ||
        __builtin_mul_overflow(row, height, &all))
        return -1;
    return all;
}

int64_t pixel_count(int64_t width, int64_t height) {
    return width > 0 && height > 0 ? picture_bytes(width, height, 1, 0) : 0;
}

bool invalid_parameter() {
    tbm::raise("System.ArgumentException", "Parameter is not valid.");
    return false;
}

Picture load(void* self) {
    Picture p;
    p.width = static_cast<int32_t>(tbs::get_int(self, "Width"));
    p.height = static_cast<int32_t>(tbs::get_int(self, "Height"));
    p.format = static_cast<int32_t>(tbs::get_int(self, "PixelFormat"));
    p.pixels.assign(static_cast<size_t>(pixel_count(p.width, p.height)), 0);
    const std::lock_guard<std::mutex> hold(store_lock());
    if (const Store* store = store_of(self))
        std::memcpy(p.pixels.data(), store->words, std::min(store->count, p.pixels.size()) * 4);
    return p;
}

void keep(void* self, const Picture& p) {
    tbs::put(self, "Width", static_cast<int64_t>(p.width));
    tbs::put(self, "Height", static_cast<int64_t>(p.height));
    tbs::put(self, "PixelFormat", static_cast<int64_t>(p.format));
    const std::lock_guard<std::mutex> hold(store_lock());
    Store* store = store_of(self);
    if (p.pixels.empty())
        tbrt_attach_named(self, kStoreName, nullptr, nullptr);  // none kept: all transparent black
    else if (store != nullptr && store->count == p.pixels.size())
        std::memcpy(store->words, p.pixels.data(), p.pixels.size() * 4);  // a drawing: same size
    else
        new_store(self, p.pixels.size(), p.pixels.data(), p.pixels.size());
}

uint32_t pixel(void* self, int32_t x, int32_t y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(tbs::get_int(self, "Width")) + x;
    const std::lock_guard<std::mutex> hold(store_lock());
    const Store* store = store_of(self);
    return store && at < store->count ? store->words[at] : 0;  // never set: transparent black
}

void set_pixel(void* self, int32_t x, int32_t y, uint32_t argb) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(tbs::get_int(self, "Width")) + x;
    const size_t count = kept_count(self);
    const std::lock_guard<std::mutex> hold(store_lock());
    Store* store = store_of(self);
    // The first pixel set in a new picture makes its store, zeroed.
    if (!store || store->count < count)
        store = new_store(self, count, store ? store->words : nullptr, store ? store->count : 0);
    if (store && at < store->count) store->words[at] = argb;
}

std::string encode(const Picture& p) {
    std::string out(kMagic, sizeof kMagic);
    put_word(&out, static_cast<uint32_t>(p.width));
    put_word(&out, static_cast<uint32_t>(p.height));
    put_word(&out, static_cast<uint32_t>(p.format));
    for (uint32_t pixel : p.pixels) put_word(&out, pixel);
    return out;
}

namespace {

const char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

uint32_t get_big(const std::string& in, size_t at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word = (word << 8) | static_cast<uint8_t>(in[at + i]);
    return word;
}

void put_big(std::string* out, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(word >> shift));
}

void put_chunk(std::string* out, const char* type, const std::string& data) {
    put_big(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out->append(body);
    put_big(out, static_cast<uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

bool too_large(int64_t count) {
    if (count <= kMaxPixels) return false;
    tbm::raise("System.OutOfMemoryException", "Out of memory.");
    return true;
}

int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// The most bytes that deflate data inflates to, a byte of it: a PNG file
// whose pixels would need more than its compressed data can hold is
// damaged, and is refused before anything of its size is made.
constexpr int64_t kMostInflated = 1032;

// The picture of a PNG file's bytes (after the signature): 8-bit grey,
// grey with alpha, RGB or RGBA, not interlaced; ArgumentException for
// anything else or a damaged file (a chunk's CRC that does not match, a
// header that is not first or comes twice, no end chunk, pixels that the
// compressed data cannot hold), as the library's decoder refuses it. The
// work is bounded by the file's size: what is made for the pixels never
// exceeds what the data can inflate to.
bool decode_png(const std::string& data, Picture* p) {
    std::string compressed;
    int32_t width = 0, height = 0, channels = 0;
    bool ended = false;
    for (size_t at = 0; !ended;) {
        if (at + 12 > data.size()) return invalid();
        const uint32_t length = get_big(data, at);
        if (length > data.size() - at - 12) return invalid();
        const uint32_t crc = get_big(data, at + 8 + length);
        if (crc != static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data() + at + 4),
                                               static_cast<uInt>(length + 4))))
            return invalid();
        const std::string type = data.substr(at + 4, 4);
        const char* body = data.data() + at + 8;
        if ((at == 0) != (type == "IHDR")) return invalid();
        if (type == "IHDR") {
            if (length != 13) return invalid();
            const std::string header(body, length);
            width = static_cast<int32_t>(get_big(header, 0));
            height = static_cast<int32_t>(get_big(header, 4));
            const int depth = static_cast<uint8_t>(header[8]), colour = static_cast<uint8_t>(header[9]);
            channels = colour == 0 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : colour == 6 ? 4 : 0;
            if (depth != 8 || channels == 0 || header[12] != 0 || width <= 0 || height <= 0)
                return invalid();
        } else if (type == "IDAT") {
            compressed.append(body, length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    // Each row is its filter byte, then its pixels.
    const int64_t raw_bytes = picture_bytes(width, height, channels, 1);
    if (raw_bytes < 0 || raw_bytes > kMostInflated * static_cast<int64_t>(compressed.size()) + 64)
        return invalid();
    if (too_large(pixel_count(width, height))) return false;
    const size_t stride = static_cast<size_t>(width) * channels;
    std::string raw(static_cast<size_t>(raw_bytes), '\0');
    uLongf raw_size = static_cast<uLongf>(raw.size());
    if (uncompress(reinterpret_cast<Bytef*>(&raw[0]), &raw_size,
                   reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        raw_size != raw.size())
        return invalid();
    std::vector<uint8_t> row(stride), previous(stride, 0);
    p->width = width;
    p->height = height;
    p->format = kFormat32bppArgb;
    p->pixels.assign(static_cast<size_t>(pixel_count(width, height)), 0);
    for (int32_t y = 0; y < height; ++y) {
        const size_t line = static_cast<size_t>(y) * (stride + 1);
        const int filter = static_cast<uint8_t>(raw[line]);
        for (size_t i = 0; i < stride; ++i) {
            const int x = static_cast<uint8_t>(raw[line + 1 + i]);
            const int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= static_cast<size_t>(channels) ? previous[i - channels] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paeth(a, b, c); break;
                default: return invalid();
            }
            row[i] = static_cast<uint8_t>(x + predicted);
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* px = &row[static_cast<size_t>(x) * channels];
            const uint32_t r = px[0], g = channels >= 3 ? px[1] : px[0], b = channels >= 3 ? px[2] : px[0];
            const uint32_t alpha = channels == 4 ? px[3] : channels == 2 ? px[1] : 255;
            p->pixels[static_cast<size_t>(y) * width + x] = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
        previous.swap(row);
    }
    return true;
}

}  // namespace

std::string encode_png(const Picture& p) {
    std::string raw;
    raw.reserve(static_cast<size_t>(std::max<int64_t>(picture_bytes(p.width, p.height, 4, 1), 0)));
    for (int32_t y = 0; y < p.height; ++y) {
        raw.push_back('\0');  // no filter
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t argb = p.pixels[static_cast<size_t>(y) * p.width + x];
            const char rgba[4] = {static_cast<char>(argb >> 16), static_cast<char>(argb >> 8),
                                  static_cast<char>(argb), static_cast<char>(argb >> 24)};
            raw.append(rgba, 4);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&compressed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    compressed.resize(size);
    std::string header;
    put_big(&header, static_cast<uint32_t>(p.width));
    put_big(&header, static_cast<uint32_t>(p.height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, not interlaced
    std::string out(kPngSignature, sizeof kPngSignature);
    put_chunk(&out, "IHDR", header);
    put_chunk(&out, "IDAT", compressed);
    put_chunk(&out, "IEND", std::string());
    return out;
}

// Reads one picture from the stream argument: a PNG file to its end, or
// the stand-ins' header, then its pixels.
bool decode(const void* stream, Picture* p, bool* png) {
    std::string data;
    if (png) *png = false;
    if (!tbio::read(stream, sizeof kPngSignature, &data)) return false;
    if (data.size() == sizeof kPngSignature && data.compare(0, data.size(), kPngSignature, data.size()) == 0) {
        data.clear();
        if (!tbio::read(stream, 4 * kMaxPixels + (int64_t{1} << 20), &data)) return false;
        if (png) *png = true;
        return decode_png(data, p);
    }
    if (!tbio::read(stream, kHeaderSize - static_cast<int64_t>(data.size()), &data)) return false;
    if (static_cast<int64_t>(data.size()) < kHeaderSize || data.compare(0, 4, kMagic, 4) != 0)
        return invalid();
    p->width = static_cast<int32_t>(get_word(data, 4));
    p->height = static_cast<int32_t>(get_word(data, 8));
    p->format = static_cast<int32_t>(get_word(data, 12));
    if (p->width <= 0 || p->height <= 0) return invalid();
    // Pixels are read before anything of the picture's size is made: a
    // header claiming more pixels than the stream holds is damaged.
    const int64_t count = pixel_count(p->width, p->height);
    const int64_t bytes = picture_bytes(std::min(count, kMaxPixels + 1), 1, 4, 0);
    data.clear();
    if (!tbio::read(stream, bytes, &data)) return false;
    if (static_cast<int64_t>(data.size()) < bytes) return invalid();
    if (too_large(count)) return false;
    p->pixels.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) p->pixels[static_cast<size_t>(i)] = get_word(data, static_cast<size_t>(4 * i));
    return true;
}

bool read_picture(const void* stream, void* self) {
    Picture p;
    bool png = false;
    if (!decode(stream, &p, &png)) return false;
    keep(self, p);
    if (png) keep_raw_format(self, kPngFormat);
    return true;
}

std::string guid_bytes(const char* text) {
    std::string hex;
    for (const char* c = text; *c; ++c)
        if (*c != '-') hex.push_back(*c);
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    bytes.resize(16, '\0');
    // The first three fields are little-endian.
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    return bytes;
}

bool is_png(void* image_format) {
    if (!image_format || !tb_handle_is_live(image_format)) return false;
    char guid[16] = {};
    tbs::get_record(image_format, "Guid", guid, sizeof guid);
    return guid_bytes(kPngFormat) == std::string(guid, sizeof guid);
}

void keep_raw_format(void* self, const char* guid) {
    void* format = tb_object_new("System.Drawing.Imaging.ImageFormat", 0);
    tbs::put_record(format, "Guid", guid_bytes(guid).data(), 16);
    tbs::put_object(self, "RawFormat", format);
    tb_handle_free(format);
}

namespace {

// Decodes the picture of the named file into `self`; false, keeping
// nothing, after a managed exception.
bool read_picture_file(const void* file_name, void* self) {
    const auto name = tbs::string_text(file_name);
    if (!name) {
        tbm::null_argument("path");
        return false;
    }
    const VariantArg stream{0, tbio::file_stream(testbed::utf16_to_utf8(*name), false)};
    if (!stream.value) return false;
    const bool read = read_picture(&stream, self);
    tb_handle_free(stream.value);
    return read;
}

}  // namespace

void* from_file(const char* managed, const void* file_name) {
    void* self = tb_object_new(managed, 0);
    if (read_picture_file(file_name, self)) return self;
    tb_handle_free(self);
    return nullptr;
}

bool scale(Picture* p, int32_t width, int32_t height) {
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
    if (source_count > 0 && static_cast<int64_t>(p->pixels.size()) == source_count) {
        // Corners go to corners, the pixels between to the nearest below.
        const auto from = [](int64_t at, int64_t source, int64_t target) {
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
    p->width = width;
    p->height = height;
    p->pixels.swap(pixels);
    return true;
}

std::string pixel_bytes(const Picture& p) {
    std::string out;
    for (uint32_t pixel : p.pixels) put_word(&out, pixel);
    return out;
}

}  // namespace tbimg
