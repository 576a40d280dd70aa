// Fonts of the drawing interop assembly and the text of a Graphics: a font
// keeps its em size, style, unit, name and character set (and answers its
// size in points and its height from them), Graphics.MeasureString lays
// text out with a fixed advance per character proportional to the em size
// (measure() below), and Graphics.DrawString fills the box of each line it
// measures. The generic font families have the library's names.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core.hpp"
#include "drawing_records.hpp"
#include "geometry.hpp"
#include "raster.hpp"
#include "stubs.hpp"

namespace {

const char kFontType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Font_238358F8";
const char kFont[] = "System.Drawing.Font";
const char kGraphicsType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Graphics_8D427901";

// What a font is made of; the defaults are the library's: a regular style,
// the point unit and the default character set.
struct FontArgs {
    float em_size = 0;
    int32_t style = 0;
    int32_t unit = 3;  // GraphicsUnit.Point
    uint8_t char_set = 1;  // DEFAULT_CHARSET
    bool vertical = false;
};

// FontStyle flags.
enum { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeout = 8 };

// The text of a float in the library's messages.
std::string number_text(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "\xe2\x88\x9e" : "-\xe2\x88\x9e";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

// An em size above 0 and finite, or ArgumentException.
bool valid_em_size(float em_size) {
    if (em_size > 0 && em_size <= std::numeric_limits<float>::max()) return true;
    const std::string message = "Value of '" + number_text(em_size) +
                                "' is not valid for 'emSize'. 'emSize' should be greater than 0 "
                                "and less than or equal to System.Single.MaxValue. (Parameter "
                                "'emSize')";
    tbm::raise("System.ArgumentException", message);
    return false;
}

// The em size in points, from the font's unit (World, Display and Pixel:
// pixels at 96 dpi).
double size_in_points(const FontArgs& a) {
    switch (a.unit) {
        case 3: return a.em_size;
        case 4: return a.em_size * 72.0;
        case 5: return a.em_size * 72.0 / 300.0;
        case 6: return a.em_size * 72.0 / 25.4;
        default: return a.em_size * 72.0 / 96.0;
    }
}

void keep(void* self, const FontArgs& a) {
    // A size beyond a float's range is infinite, as the library's float is.
    const double points = size_in_points(a);
    const bool fits = points <= std::numeric_limits<float>::max();
    tbs::put(self, "Size", static_cast<double>(a.em_size));
    tbs::put(self, "SizeInPoints",
             fits ? static_cast<double>(static_cast<float>(points)) : std::numeric_limits<double>::infinity());
    // The line spacing in pixels at 96 dpi, rounded up, as Font.Height
    // answers it (the stand-ins' lines are 1.25 em high), at most the
    // largest int32.
    const double height = std::ceil(1.25 * points * 96.0 / 72.0 - 1e-9);
    tbs::put(self, "Height", static_cast<int64_t>(std::min(height, 2147483647.0)));
    tbs::put(self, "Style", static_cast<int64_t>(a.style));
    tbs::put(self, "Bold", (a.style & kBold) != 0);
    tbs::put(self, "Italic", (a.style & kItalic) != 0);
    tbs::put(self, "Underline", (a.style & kUnderline) != 0);
    tbs::put(self, "Strikeout", (a.style & kStrikeout) != 0);
    tbs::put(self, "Unit", static_cast<int64_t>(a.unit));
    tbs::put(self, "GdiCharSet", static_cast<int64_t>(a.char_set));
    tbs::put(self, "GdiVerticalFont", a.vertical);
}

// The name of `from` (a font or a family) as the name of the font `self`.
void copy_name(void* from, void* self) {
    int32_t count = 0;
    if (const uint16_t* name = tb_prop_string16(from, "Name", &count))
        tb_prop_set_string16(self, "Name", name, count);
}

// A font of the named family (a PyStringArg), or null after the em size's
// ArgumentException.
void* named_font(const void* family_name, const FontArgs& a) {
    if (!valid_em_size(a.em_size)) return nullptr;
    void* self = tb_object_new(kFont, 0);
    keep(self, a);
    tbs::put_string(self, "Name", family_name);
    return self;
}

// A font of a FontFamily: its name is the family's. A null family raises
// ArgumentNullException.
void* family_font(void* family, const FontArgs& a) {
    if (!family) {
        tbm::null_argument("family");
        return nullptr;
    }
    if (!tbm::require_live(family) || !valid_em_size(a.em_size)) return nullptr;
    void* self = tb_object_new(kFont, 0);
    keep(self, a);
    tbs::put_object(self, "FontFamily", family);
    copy_name(family, self);
    return self;
}

bool started(tbm::Call& call, const char* method) {
    return !call.threw() || tbs::despite_throw(kFontType, method);
}

// A prototype's font in a new style; ArgumentNullException for the null
// prototype, as for the null family.
void* ctor_000_Font(void* a0, int32_t a1) {
    tbm::Call call(kFontType, "ctor_000_Font", a0, static_cast<int64_t>(a1));
    if (!started(call, "ctor_000_Font")) return nullptr;
    if (!a0) {
        tbm::null_argument("prototype");
        return nullptr;
    }
    if (!tbm::require_live(a0)) return nullptr;
    FontArgs a;
    a.em_size = static_cast<float>(tbs::get_double(a0, "Size"));
    a.style = a1;
    a.unit = static_cast<int32_t>(tbs::get_int(a0, "Unit"));
    a.char_set = static_cast<uint8_t>(tbs::get_int(a0, "GdiCharSet"));
    a.vertical = tbs::get_bool(a0, "GdiVerticalFont");
    void* self = tb_object_new(kFont, 0);
    keep(self, a);
    if (void* family = tb_prop_object(a0, "FontFamily")) {
        tbs::put_object(self, "FontFamily", family);
        tb_handle_free(family);
    }
    copy_name(a0, self);
    return self;
}

void* ctor_001_Font(void* a0, float a1, int32_t a2) {
    tbm::Call call(kFontType, "ctor_001_Font", a0, static_cast<double>(a1),
                   static_cast<int64_t>(a2));
    return started(call, "ctor_001_Font") ? family_font(a0, {a1, 0, a2}) : nullptr;
}

void* ctor_002_Font(const void* a0, float a1, int32_t a2) {
    tbm::Call call(kFontType, "ctor_002_Font", tbs::StrArg{a0}, static_cast<double>(a1),
                   static_cast<int64_t>(a2));
    return started(call, "ctor_002_Font") ? named_font(a0, {a1, 0, a2}) : nullptr;
}

void* ctor_003_Font(void* a0, float a1) {
    tbm::Call call(kFontType, "ctor_003_Font", a0, static_cast<double>(a1));
    return started(call, "ctor_003_Font") ? family_font(a0, {a1}) : nullptr;
}

void* ctor_004_Font(void* a0, float a1, int32_t a2) {
    tbm::Call call(kFontType, "ctor_004_Font", a0, static_cast<double>(a1),
                   static_cast<int64_t>(a2));
    return started(call, "ctor_004_Font") ? family_font(a0, {a1, a2}) : nullptr;
}

void* ctor_005_Font(void* a0, float a1, int32_t a2, int32_t a3) {
    tbm::Call call(kFontType, "ctor_005_Font", a0, static_cast<double>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3));
    return started(call, "ctor_005_Font") ? family_font(a0, {a1, a2, a3}) : nullptr;
}

void* ctor_006_Font(void* a0, float a1, int32_t a2, int32_t a3, uint8_t a4) {
    tbm::Call call(kFontType, "ctor_006_Font", a0, static_cast<double>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3), static_cast<int64_t>(a4));
    return started(call, "ctor_006_Font") ? family_font(a0, {a1, a2, a3, a4}) : nullptr;
}

void* ctor_007_Font(void* a0, float a1, int32_t a2, int32_t a3, uint8_t a4, bool a5) {
    tbm::Call call(kFontType, "ctor_007_Font", a0, static_cast<double>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3), static_cast<int64_t>(a4),
                   a5);
    return started(call, "ctor_007_Font") ? family_font(a0, {a1, a2, a3, a4, a5}) : nullptr;
}

void* ctor_008_Font(const void* a0, float a1) {
    tbm::Call call(kFontType, "ctor_008_Font", tbs::StrArg{a0}, static_cast<double>(a1));
    return started(call, "ctor_008_Font") ? named_font(a0, {a1}) : nullptr;
}

void* ctor_009_Font(const void* a0, float a1, int32_t a2) {
    tbm::Call call(kFontType, "ctor_009_Font", tbs::StrArg{a0}, static_cast<double>(a1),
                   static_cast<int64_t>(a2));
    return started(call, "ctor_009_Font") ? named_font(a0, {a1, a2}) : nullptr;
}

void* ctor_010_Font(const void* a0, float a1, int32_t a2, int32_t a3) {
    tbm::Call call(kFontType, "ctor_010_Font", tbs::StrArg{a0}, static_cast<double>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3));
    return started(call, "ctor_010_Font") ? named_font(a0, {a1, a2, a3}) : nullptr;
}

void* ctor_011_Font(const void* a0, float a1, int32_t a2, int32_t a3, uint8_t a4) {
    tbm::Call call(kFontType, "ctor_011_Font", tbs::StrArg{a0}, static_cast<double>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3), static_cast<int64_t>(a4));
    return started(call, "ctor_011_Font") ? named_font(a0, {a1, a2, a3, a4}) : nullptr;
}

void* ctor_012_Font(const void* a0, float a1, int32_t a2, int32_t a3, uint8_t a4, bool a5) {
    tbm::Call call(kFontType, "ctor_012_Font", tbs::StrArg{a0}, static_cast<double>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3), static_cast<int64_t>(a4),
                   a5);
    return started(call, "ctor_012_Font") ? named_font(a0, {a1, a2, a3, a4, a5}) : nullptr;
}

TB_BINDING_OVERRIDE(kFontType, {
    {"ctor_000_Font", tbm::entry<&ctor_000_Font>()},
    {"ctor_001_Font", tbm::entry<&ctor_001_Font>()},
    {"ctor_002_Font", tbm::entry<&ctor_002_Font>()},
    {"ctor_003_Font", tbm::entry<&ctor_003_Font>()},
    {"ctor_004_Font", tbm::entry<&ctor_004_Font>()},
    {"ctor_005_Font", tbm::entry<&ctor_005_Font>()},
    {"ctor_006_Font", tbm::entry<&ctor_006_Font>()},
    {"ctor_007_Font", tbm::entry<&ctor_007_Font>()},
    {"ctor_008_Font", tbm::entry<&ctor_008_Font>()},
    {"ctor_009_Font", tbm::entry<&ctor_009_Font>()},
    {"ctor_010_Font", tbm::entry<&ctor_010_Font>()},
    {"ctor_011_Font", tbm::entry<&ctor_011_Font>()},
    {"ctor_012_Font", tbm::entry<&ctor_012_Font>()},
});

// ---------------------------------------------------------------------------
// Graphics.MeasureString

// Text as the stand-ins lay it out, kept simple where a real library
// measures each glyph of the font: every character (UTF-16 unit) advances
// half the font's em size and a line is 1.25 em high, in the font's own
// unit whatever the page unit, with no padding. Lines end at '\n'; a layout
// width above 0 breaks a longer line after the characters that fit (at
// least one), whatever the words; the layout height clips nothing.
struct Measured {
    double width = 0;
    double height = 0;
    int32_t characters = 0;
    int32_t lines = 0;
};

constexpr double kAdvance = 0.5;
constexpr double kLineHeight = 1.25;

// The number of characters on each line of the text.
std::vector<int64_t> line_lengths(const std::u16string& text, double em_size, double layout_width) {
    std::vector<int64_t> lines;
    if (text.empty()) return lines;
    const double advance = kAdvance * em_size;
    int64_t per_line = std::numeric_limits<int64_t>::max();
    if (layout_width > 0 && advance > 0)
        per_line = std::max<int64_t>(1, static_cast<int64_t>(std::floor(layout_width / advance)));
    size_t start = 0;
    while (true) {
        const size_t end = std::min(text.find(u'\n', start), text.size());
        for (int64_t left = static_cast<int64_t>(end - start);; left -= per_line) {
            lines.push_back(std::min(left, per_line));
            if (left <= per_line) break;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

Measured measure(const std::u16string& text, double em_size, double layout_width) {
    Measured m;
    const std::vector<int64_t> lines = line_lengths(text, em_size, layout_width);
    if (lines.empty()) return m;
    m.width = static_cast<double>(*std::max_element(lines.begin(), lines.end())) * kAdvance * em_size;
    m.height = static_cast<double>(lines.size()) * kLineHeight * em_size;
    m.characters = static_cast<int32_t>(text.size());
    m.lines = static_cast<int32_t>(lines.size());
    return m;
}

// Measures the text (a PyStringArg) in the font: false after
// ArgumentNullException for a null font or the error of a disposed one. A
// null text measures as empty.
bool measured(void* self, const void* text, void* font, double layout_width, Measured* m) {
    if (!tbm::require_live(self)) return false;
    if (!font) {
        tbm::null_argument("font");
        return false;
    }
    if (!tbm::require_live(font)) return false;
    const std::optional<std::u16string> chars = tbs::string_text(text);
    *m = measure(chars ? *chars : std::u16string(), tbs::get_double(font, "Size"), layout_width);
    return true;
}

void answer(const Measured& m, void* out) {
    const tbrec::SizeF size{m.width, m.height};
    std::memcpy(out, &size, sizeof size);
}

// The SizeF answer of a MeasureString overload that answers only the size.
void measure_into(const tbm::Call& call, void* self, const void* text, void* font,
                  double layout_width, void* out) {
    tbs::expect_zeroed(out, sizeof(tbrec::SizeF));
    Measured m;
    if (!call.threw() && measured(self, text, font, layout_width, &m)) answer(m, out);
}

double width_of(const void* size_record) {
    tbrec::SizeF size{};
    if (size_record) std::memcpy(&size, size_record, sizeof size);
    return size.width;
}

void call_000_MeasureString(void* self, const void* a0, void* a1, const void* a2, void* a3,
                            int32_t a4, int32_t* a4_out, int32_t a5, int32_t* a5_out, void* out) {
    tbm::Call call(kGraphicsType, "call_000_MeasureString", self, tbs::StrArg{a0}, a1,
                   tbs::RecArg{"ShlSizeFObject", a2}, a3, static_cast<int64_t>(a4),
                   static_cast<int64_t>(a5), tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbrec::SizeF));
    tbs::expect_zeroed(a4_out, sizeof *a4_out);
    tbs::expect_zeroed(a5_out, sizeof *a5_out);
    Measured m;
    if (call.threw() || !measured(self, a0, a1, width_of(a2), &m)) return;
    *a4_out = static_cast<int32_t>(
        tbs::result_int(kGraphicsType, "call_000_MeasureString.characters_fitted", m.characters));
    *a5_out = static_cast<int32_t>(
        tbs::result_int(kGraphicsType, "call_000_MeasureString.lines_filled", m.lines));
    answer(m, out);
}

void call_001_MeasureString(void* self, const void* a0, void* a1, const void* a2, void* a3,
                            void* out) {
    tbm::Call call(kGraphicsType, "call_001_MeasureString", self, tbs::StrArg{a0}, a1,
                   tbs::RecArg{"ShlPointFObject", a2}, a3, tbm::Ptr{out});
    measure_into(call, self, a0, a1, 0, out);
}

void call_002_MeasureString(void* self, const void* a0, void* a1, const void* a2, void* out) {
    tbm::Call call(kGraphicsType, "call_002_MeasureString", self, tbs::StrArg{a0}, a1,
                   tbs::RecArg{"ShlSizeFObject", a2}, tbm::Ptr{out});
    measure_into(call, self, a0, a1, width_of(a2), out);
}

void call_003_MeasureString(void* self, const void* a0, void* a1, const void* a2, void* a3,
                            void* out) {
    tbm::Call call(kGraphicsType, "call_003_MeasureString", self, tbs::StrArg{a0}, a1,
                   tbs::RecArg{"ShlSizeFObject", a2}, a3, tbm::Ptr{out});
    measure_into(call, self, a0, a1, width_of(a2), out);
}

void call_004_MeasureString(void* self, const void* a0, void* a1, void* out) {
    tbm::Call call(kGraphicsType, "call_004_MeasureString", self, tbs::StrArg{a0}, a1,
                   tbm::Ptr{out});
    measure_into(call, self, a0, a1, 0, out);
}

void call_005_MeasureString(void* self, const void* a0, void* a1, int32_t a2, void* out) {
    tbm::Call call(kGraphicsType, "call_005_MeasureString", self, tbs::StrArg{a0}, a1,
                   static_cast<int64_t>(a2), tbm::Ptr{out});
    measure_into(call, self, a0, a1, a2, out);
}

void call_006_MeasureString(void* self, const void* a0, void* a1, int32_t a2, void* a3, void* out) {
    tbm::Call call(kGraphicsType, "call_006_MeasureString", self, tbs::StrArg{a0}, a1,
                   static_cast<int64_t>(a2), a3, tbm::Ptr{out});
    measure_into(call, self, a0, a1, a2, out);
}

TB_BINDING_OVERRIDE(kGraphicsType, {
    {"call_000_MeasureString", tbm::entry<&call_000_MeasureString>()},
    {"call_001_MeasureString", tbm::entry<&call_001_MeasureString>()},
    {"call_002_MeasureString", tbm::entry<&call_002_MeasureString>()},
    {"call_003_MeasureString", tbm::entry<&call_003_MeasureString>()},
    {"call_004_MeasureString", tbm::entry<&call_004_MeasureString>()},
    {"call_005_MeasureString", tbm::entry<&call_005_MeasureString>()},
    {"call_006_MeasureString", tbm::entry<&call_006_MeasureString>()},
});

// ---------------------------------------------------------------------------
// Graphics.DrawString: each line of the text is a box of its measured size,
// filled with the brush, from the point or the layout rectangle's corner.

void draw_string(const tbm::Call& call, void* self, const void* text, void* font, void* brush,
                 const tbrec::RectF& layout) {
    Measured m;
    if (call.threw() || !measured(self, text, font, 0, &m)) return;
    const std::optional<std::u16string> chars = tbs::string_text(text);
    tbdraw::fill_rectangles(self, brush, tbgeo::text_boxes(chars ? *chars : std::u16string(),
                                                           tbs::get_double(font, "Size"), layout));
}

tbrec::RectF at_point(const void* point) {
    const tbrec::PointF p = tbgeo::point_of(point, false);
    return {p.x, p.y, 0, 0};
}

void call_000_DrawString(void* self, const void* a0, void* a1, void* a2, float a3, float a4) {
    tbm::Call call(kGraphicsType, "call_000_DrawString", self, tbs::StrArg{a0}, a1, a2, double(a3), double(a4));
    draw_string(call, self, a0, a1, a2, {a3, a4, 0, 0});
}

void call_001_DrawString(void* self, const void* a0, void* a1, void* a2, const void* a3) {
    tbm::Call call(kGraphicsType, "call_001_DrawString", self, tbs::StrArg{a0}, a1, a2,
                   tbs::RecArg{"ShlPointFObject", a3});
    draw_string(call, self, a0, a1, a2, at_point(a3));
}

void call_002_DrawString(void* self, const void* a0, void* a1, void* a2, float a3, float a4, void* a5) {
    tbm::Call call(kGraphicsType, "call_002_DrawString", self, tbs::StrArg{a0}, a1, a2, double(a3), double(a4),
                   a5);
    draw_string(call, self, a0, a1, a2, {a3, a4, 0, 0});
}

void call_003_DrawString(void* self, const void* a0, void* a1, void* a2, const void* a3, void* a4) {
    tbm::Call call(kGraphicsType, "call_003_DrawString", self, tbs::StrArg{a0}, a1, a2,
                   tbs::RecArg{"ShlPointFObject", a3}, a4);
    draw_string(call, self, a0, a1, a2, at_point(a3));
}

void call_004_DrawString(void* self, const void* a0, void* a1, void* a2, const void* a3) {
    tbm::Call call(kGraphicsType, "call_004_DrawString", self, tbs::StrArg{a0}, a1, a2,
                   tbs::RecArg{"ShlRectangleFObject", a3});
    draw_string(call, self, a0, a1, a2, tbgeo::rect_of(a3, false));
}

void call_005_DrawString(void* self, const void* a0, void* a1, void* a2, const void* a3, void* a4) {
    tbm::Call call(kGraphicsType, "call_005_DrawString", self, tbs::StrArg{a0}, a1, a2,
                   tbs::RecArg{"ShlRectangleFObject", a3}, a4);
    draw_string(call, self, a0, a1, a2, tbgeo::rect_of(a3, false));
}

TB_BINDING_OVERRIDE(kGraphicsType, {
    {"call_000_DrawString", tbm::entry<&call_000_DrawString>()},
    {"call_001_DrawString", tbm::entry<&call_001_DrawString>()},
    {"call_002_DrawString", tbm::entry<&call_002_DrawString>()},
    {"call_003_DrawString", tbm::entry<&call_003_DrawString>()},
    {"call_004_DrawString", tbm::entry<&call_004_DrawString>()},
    {"call_005_DrawString", tbm::entry<&call_005_DrawString>()},
});

// ---------------------------------------------------------------------------
// FontFamily: the generic families (GenericFontFamilies Serif, SansSerif,
// Monospace) have the library's names; each read makes a new family, as the
// library's does, so that disposing of one leaves the next read usable.

const char kFamilyType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_FontFami_3D48B6B2";
const char kFamily[] = "System.Drawing.FontFamily";
const char* const kGenericNames[3] = {"Times New Roman", "Microsoft Sans Serif", "Courier New"};

void name_family(void* self, int32_t generic) {
    const std::string name = kGenericNames[generic >= 0 && generic < 3 ? generic : 1];
    const std::u16string units(name.begin(), name.end());
    tb_prop_set_string16(self, "Name", reinterpret_cast<const uint16_t*>(units.data()),
                         static_cast<int32_t>(units.size()));
}

void* family_ctor_002(int32_t a0) {
    tbm::Call call(kFamilyType, "ctor_002_FontFamily", static_cast<int64_t>(a0));
    if (call.threw() && !tbs::despite_throw(kFamilyType, "ctor_002_FontFamily")) return nullptr;
    void* self = tb_object_new(kFamily, 0);
    name_family(self, a0);
    return self;
}

template <int Generic>
void* generic_family() {
    static const char* const kFields[3] = {"getsa_GenericSerif", "getsa_GenericSansSerif",
                                           "getsa_GenericMonospace"};
    tbm::Call call(kFamilyType, kFields[Generic]);
    if (call.threw() && !tbs::despite_throw(kFamilyType, kFields[Generic])) return nullptr;
    void* family = tb_object_new(kFamily, 0);
    name_family(family, Generic);
    return family;
}

TB_BINDING_OVERRIDE(kFamilyType, {
    {"ctor_002_FontFamily", tbm::entry<&family_ctor_002>()},
    {"getsa_GenericSerif", tbm::entry<&generic_family<0>>()},
    {"getsa_GenericSansSerif", tbm::entry<&generic_family<1>>()},
    {"getsa_GenericMonospace", tbm::entry<&generic_family<2>>()},
});

}  // namespace

namespace tbgeo {

std::vector<RectF> text_boxes(const std::u16string& text, double em_size, const RectF& layout) {
    std::vector<RectF> boxes;
    const std::vector<int64_t> lines = line_lengths(text, em_size, layout.width);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == 0) continue;
        boxes.push_back({layout.x, layout.y + static_cast<double>(i) * kLineHeight * em_size,
                         static_cast<double>(lines[i]) * kAdvance * em_size, kLineHeight * em_size});
    }
    return boxes;
}

}  // namespace tbgeo
