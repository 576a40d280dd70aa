// UTF-8 <-> UTF-16 conversions shared by the runtime and the interop
// assemblies. Malformed input becomes U+FFFD; lone surrogates in UTF-16 are
// written as their three-byte forms so that they survive a round trip.
#ifndef KORVEX_TESTBED_UTF_HPP
#define KORVEX_TESTBED_UTF_HPP

#include <cstddef>
#include <cstdint>
#include <string>

namespace testbed {

// Decodes one lead byte at a time: its high bits give the count of continuation bytes (`extra`)
// and the smallest value that length may encode (`min`). F0 9F 98 80 gives 0x1F600 and leaves as
// the pair D83D DE00. Surrogate values in three-byte form pass unchanged, which is what lets a
// lone surrogate come back from utf16_to_utf8.
inline std::u16string utf8_to_utf16(const char* text, size_t size) {
    std::u16string out;
    out.reserve(size);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < size) {
        uint32_t c = s[i];
        size_t extra = 0;
        uint32_t min = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, c &= 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, c &= 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, c &= 0x07, min = 0x10000;
        } else {
            // A stray continuation byte or an F8 to FF lead costs one byte and one U+FFFD, so
            // decoding resumes at the very next byte.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= size || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // `min` rejects overlong forms: C0 80 decodes to 0, below 0x80. The upper bound is needed
        // because a four-byte form can hold values up to 0x1FFFFF.
        if (!ok || c < min || c > 0x10FFFF) {
            out.push_back(u'\uFFFD');
            // Skips the lead byte alone, so the bytes after it are judged again as possible leads:
            // a truncated E2 82 yields two U+FFFD.
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

inline std::u16string utf8_to_utf16(const std::string& text) {
    return utf8_to_utf16(text.data(), text.size());
}

inline std::u16string utf8_to_utf16(const char* text) {
    // NULL gives an empty string, and the text ends at its first zero byte; use the sized overload
    // for text with embedded zeros.
    return text ? utf8_to_utf16(std::string(text)) : std::u16string();
}

inline std::string utf16_to_utf8(const char16_t* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        // Joins a high surrogate with a low one right after it: D83D DE00 becomes 0x1F600. A
        // surrogate without its partner stays as it is and falls into the three-byte branch below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

inline std::string utf16_to_utf8(const std::u16string& text) {
    return utf16_to_utf8(text.data(), text.size());
}

// The UTF-16 units of a string the product lends in its own width (1, 2 or
// 4 bytes a character, as CPython stores it): code points above the BMP
// become surrogate pairs.
inline std::u16string code_units_to_utf16(const void* data, int32_t length, int32_t char_width) {
    std::u16string units;
    // NULL data or a length of zero or less gives an empty string. Any width other than 1 or 2 is
    // read as four bytes.
    for (int32_t i = 0; data && i < length; ++i) {
        uint32_t c = char_width == 1 ? static_cast<const uint8_t*>(data)[i]
                     : char_width == 2 ? static_cast<const uint16_t*>(data)[i]
                                       : static_cast<const uint32_t*>(data)[i];
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

// FNV-1a, 64 and 32 bits.
inline uint64_t fnv1a64(const void* data, size_t size, uint64_t hash = 14695981039346656037ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// Chains through `hash` in the same way as fnv1a64.
inline uint32_t fnv1a32(const void* data, size_t size, uint32_t hash = 2166136261u) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace testbed

#endif
