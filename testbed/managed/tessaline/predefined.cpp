// Part of the drawing interop assembly.
// The library's predefined objects: Pens.<colour> is a pen one unit wide
// in that known colour, Brushes.<colour> a SolidBrush of it, SystemPens and
// SystemBrushes the same in the system colours that SystemColors answers
// (known_colors.hpp), and SystemIcons the system's icons at the size of a
// standard icon, 32 x 32. Each read gives a new object, so that a pen one
// caller changes or disposes is no other caller's; a scripted result
// (tb_script_result) replaces it, as for any class result.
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

void* pen_of(int number) {
    const tbrec::Color colour = tbcolor::known(number);
    void* self = tb_object_new(kPen, 0);
    tbs::put_record(self, "Color", &colour, sizeof colour);
    tbs::put(self, "Width", 1.0);
    return self;
}

void* brush_of(int number) {
    const tbrec::Color colour = tbcolor::known(number);
    void* self = tb_object_new(kSolidBrush, 0);
    tbs::put_record(self, "Color", &colour, sizeof colour);
    return self;
}

// The getter "getsa_<colour name>" of the holder `Type`, answering
// Make(Number).
template <const char* Type, const char* Result, void* (*Make)(int), int Number>
void* predefined() {
    static const std::string method = std::string("getsa_") + tbcolor::name(Number);
    tbm::Call call(Type, method.c_str());
    if (!tbs::entered(call, Type, method.c_str())) return nullptr;
    if (tb_scripted_result(Type, method.c_str()) != nullptr) return tbs::result_object(Type, method.c_str(), Result);
    return Make(Number);
}

template <const char* Type, const char* Result, void* (*Make)(int), int... I>
std::vector<tbm::Method> named(std::integer_sequence<int, I...>) {
    static const std::string names[] = {(std::string("getsa_") + tbcolor::name(tbcolor::kFirstNamed + I))...};
    return {{names[I].c_str(), tbm::entry<&predefined<Type, Result, Make, tbcolor::kFirstNamed + I>>()}...};
}

template <const char* Type, const char* Result, void* (*Make)(int), int... I>
std::vector<tbm::Method> system(std::integer_sequence<int, I...>) {
    static const std::string names[] = {(std::string("getsa_") + tbcolor::name(tbcolor::system_number(I)))...};
    return {{names[I].c_str(), tbm::entry<&predefined<Type, Result, Make, tbcolor::system_number(I)>>()}...};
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

template <int Index>
void* system_icon() {
    const char* method = kIcons[Index].getter;
    tbm::Call call(kSystemIconsType, method);
    if (!tbs::entered(call, kSystemIconsType, method)) return nullptr;
    if (tb_scripted_result(kSystemIconsType, method) != nullptr)
        return tbs::result_object(kSystemIconsType, method, kIcon);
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
    void* self = tb_object_new(kIcon, 0);
    tbimg::keep(self, picture);
    return self;
}

template <int... I>
std::vector<tbm::Method> icons(std::integer_sequence<int, I...>) {
    return {{kIcons[I].getter, tbm::entry<&system_icon<I>>()}...};
}

const std::vector<tbm::Method> kPens = named<kPensType, kPen, &pen_of>(kNamedRange);
const std::vector<tbm::Method> kBrushes = named<kBrushesType, kSolidBrush, &brush_of>(kNamedRange);
const std::vector<tbm::Method> kSystemPens = system<kSystemPensType, kPen, &pen_of>(kSystemRange);
const std::vector<tbm::Method> kSystemBrushes = system<kSystemBrushesType, kSolidBrush, &brush_of>(kSystemRange);
const std::vector<tbm::Method> kSystemIcons = icons(std::make_integer_sequence<int, 10>());

}  // namespace

TB_BINDING_OVERRIDE(kPensType, kPens.data(), kPens.size());
TB_BINDING_OVERRIDE(kBrushesType, kBrushes.data(), kBrushes.size());
TB_BINDING_OVERRIDE(kSystemPensType, kSystemPens.data(), kSystemPens.size());
TB_BINDING_OVERRIDE(kSystemBrushesType, kSystemBrushes.data(), kSystemBrushes.size());
TB_BINDING_OVERRIDE(kSystemIconsType, kSystemIcons.data(), kSystemIcons.size());
