// Part of the drawing interop assembly.
// The library's predefined objects: Pens.<colour> is a pen one unit wide
// in that known colour, Brushes.<colour> a SolidBrush of it, SystemPens and
// SystemBrushes the same in the system colours that SystemColors answers
// (known_colors.hpp), and SystemIcons the system's icons at the size of a
// standard icon, 32 x 32. Each member is one object for the life of the
// process, made on its first read, and every read answers a new handle to
// it; the library shares it with every caller (tbrt_share), so a predefined
// pen or brush refuses a change or a dispose with ArgumentException and
// stays as it was, and a system icon stays usable whoever disposes it. A
// scripted result (tb_script_result) replaces it, as for any class result.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core.hpp"
#include "drawing_records.hpp"
#include "known_colors.hpp"
#include "pictures.hpp"
#include "stubs.hpp"

namespace {

const char kPensType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Pens_409718E3";
const char kBrushesType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Brushes_30B03D40";
const char kSystemPensType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_SystemPe_2553E01F";
const char kSystemBrushesType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_SystemBr_2DC409C9";
const char kSystemIconsType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_SystemIc_9500210C";
const char kPen[] = "System.Drawing.Pen";
const char kSolidBrush[] = "System.Drawing.SolidBrush";
const char kIcon[] = "System.Drawing.Icon";

// What a change or a dispose of a predefined pen or brush raises, in the
// library's words.
const char kPenRefusal[] = "Changes cannot be made to Pen because permissions are not valid.";
const char kBrushRefusal[] = "Changes cannot be made to Brush because permissions are not valid.";

// The one object of the predefined member `method` of `type`: made of
// `result` and given its state by `make` on the first read, then shared
// with `refusal` (NULL: its changes are not refused); a new handle to it on
// each read. A scripted result replaces it.
template <typename Make>
void* shared(const char* type, const char* method, const char* result, const char* refusal,
             Make make) {
    if (tb_scripted_result(type, method) != nullptr) return tbs::result_object(type, method, result);
    void* self = tbs::static_field(type, method, result);
    if (self && !tbrt_shared(self, nullptr)) {
        make(self);
        tbrt_share(self, refusal);
    }
    return self;
}

void* pen_of(const char* type, const char* method, int number) {
    return shared(type, method, kPen, kPenRefusal, [number](void* self) {
        const tbrec::Color colour = tbcolor::known(number);
        tbs::put_record(self, "Color", &colour, sizeof colour);
        tbs::put(self, "Width", 1.0);
    });
}

void* brush_of(const char* type, const char* method, int number) {
    return shared(type, method, kSolidBrush, kBrushRefusal, [number](void* self) {
        const tbrec::Color colour = tbcolor::known(number);
        tbs::put_record(self, "Color", &colour, sizeof colour);
    });
}

// The getter "getsa_<colour name>" of the holder `Type`, answering
// Make(Type, getter, Number).
template <const char* Type, void* (*Make)(const char*, const char*, int), int Number>
void* predefined() {
    static const std::string method = std::string("getsa_") + tbcolor::name(Number);
    tbm::Call call(Type, method.c_str());
    if (!tbs::entered(call, Type, method.c_str())) return nullptr;
    return Make(Type, method.c_str(), Number);
}

template <const char* Type, void* (*Make)(const char*, const char*, int), int... I>
std::vector<tbm::Method> named(std::integer_sequence<int, I...>) {
    static const std::string names[] = {(std::string("getsa_") + tbcolor::name(tbcolor::kFirstNamed + I))...};
    return {{names[I].c_str(), tbm::entry<&predefined<Type, Make, tbcolor::kFirstNamed + I>>()}...};
}

template <const char* Type, void* (*Make)(const char*, const char*, int), int... I>
std::vector<tbm::Method> system(std::integer_sequence<int, I...>) {
    static const std::string names[] = {(std::string("getsa_") + tbcolor::name(tbcolor::system_number(I)))...};
    return {{names[I].c_str(), tbm::entry<&predefined<Type, Make, tbcolor::system_number(I)>>()}...};
}

const auto kNamedRange = std::make_integer_sequence<int, tbcolor::kNamedCount>();
const auto kSystemRange = std::make_integer_sequence<int, tbcolor::kSystemCount>();

// ---------------------------------------------------------------------------
// SystemIcons: a disc of the icon's colour on a transparent 32 x 32
// picture (Hand is Error's, Asterisk Information's, Exclamation Warning's).

constexpr int32_t kIconSize = 32;

struct SystemIcon {
    const char* getter;
    uint32_t argb;
};

const SystemIcon kIcons[] = {
    {"getsa_Application", 0xFFF0F0F0u}, {"getsa_Asterisk", 0xFF1E64C8u}, {"getsa_Error", 0xFFE81123u},
    {"getsa_Exclamation", 0xFFFFC83Du}, {"getsa_Hand", 0xFFE81123u},     {"getsa_Information", 0xFF1E64C8u},
    {"getsa_Question", 0xFF1E64C8u},    {"getsa_Warning", 0xFFFFC83Du},  {"getsa_WinLogo", 0xFF0078D7u},
    {"getsa_Shield", 0xFF0078D7u},
};

// A system icon refuses no change (it has none to make), and a caller's
// dispose leaves it as it is.
template <int Index>
void* system_icon() {
    const char* method = kIcons[Index].getter;
    tbm::Call call(kSystemIconsType, method);
    if (!tbs::entered(call, kSystemIconsType, method)) return nullptr;
    return shared(kSystemIconsType, method, kIcon, nullptr, [](void* self) {
        tbimg::Picture picture;
        picture.width = picture.height = kIconSize;
        picture.format = tbimg::kFormat32bppArgb;
        picture.pixels.assign(static_cast<size_t>(kIconSize) * kIconSize, 0);
        const double centre = kIconSize / 2.0, radius = centre - 1;
        for (int32_t y = 0; y < kIconSize; ++y)
            for (int32_t x = 0; x < kIconSize; ++x) {
                const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
                if (dx * dx + dy * dy <= radius * radius)
                    picture.pixels[static_cast<size_t>(y) * kIconSize + x] = kIcons[Index].argb;
            }
        tbimg::keep(self, picture);
    });
}

template <int... I>
std::vector<tbm::Method> icons(std::integer_sequence<int, I...>) {
    return {{kIcons[I].getter, tbm::entry<&system_icon<I>>()}...};
}

const std::vector<tbm::Method> kPens = named<kPensType, &pen_of>(kNamedRange);
const std::vector<tbm::Method> kBrushes = named<kBrushesType, &brush_of>(kNamedRange);
const std::vector<tbm::Method> kSystemPens = system<kSystemPensType, &pen_of>(kSystemRange);
const std::vector<tbm::Method> kSystemBrushes = system<kSystemBrushesType, &brush_of>(kSystemRange);
const std::vector<tbm::Method> kSystemIcons = icons(std::make_integer_sequence<int, 10>());

}  // namespace

TB_BINDING_OVERRIDE(kPensType, kPens.data(), kPens.size());
TB_BINDING_OVERRIDE(kBrushesType, kBrushes.data(), kBrushes.size());
TB_BINDING_OVERRIDE(kSystemPensType, kSystemPens.data(), kSystemPens.size());
TB_BINDING_OVERRIDE(kSystemBrushesType, kSystemBrushes.data(), kSystemBrushes.size());
TB_BINDING_OVERRIDE(kSystemIconsType, kSystemIcons.data(), kSystemIcons.size());
