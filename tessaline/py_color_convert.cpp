// Color: the components a, r, g, b and the state word (1: the empty
// colour; other values come from the managed side).
#include <cstddef>

#include "PyH_Color_52DA2AC5.h"
#include "py_value_impl.h"

namespace {

using H = PyHost_cs_52DA2AC5_Color;
using C = ShlColorObject;
using namespace pyv;

PYSH_VALUE_HOST(H)

constexpr int32_t k_empty_state = 1;

// Offsets 0, 1, 2 and 3 for the four component bytes and 4 for the state word, which together fill
// the 8-byte record. The count 5 in k_spec is written by hand, so a row added or removed here must
// change it too.
const PyShValueField k_fields[] = {
    {offsetof(C, a), PyShValueScalar::UInt8}, {offsetof(C, r), PyShValueScalar::UInt8},
    {offsetof(C, g), PyShValueScalar::UInt8}, {offsetof(C, b), PyShValueScalar::UInt8},
    {offsetof(C, state), PyShValueScalar::Int32},
};

// k_spec serves as a template argument below (PyShValue_TpNew, PyShValueConverters), so it has to
// stay a namespace-scope object with static storage and cannot become a local or a temporary.
extern const PyShValueSpec k_spec;
// The entries are positional. The type object is defined further down, and only its address is
// taken here. The last two entries are the state value of the empty colour, 1, and the offset of
// the state word, 4; Point, PointF and Rectangle have no such word and pass 0 and -1.
const PyShValueSpec k_spec = {&wrpPye_tyds_FFFFFFFF_Color, "Color", sizeof(C), &invalidate,
                              &host_slots, PYSH_VALUE_HELPER_SLOTS(H, -1), k_fields, 5,
                              k_empty_state, offsetof(C, state)};

// Color() (the empty colour), Color(r, g, b), Color(a, r, g, b).
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject* kwds) {
    // Keywords are refused before the record is touched, so only positional forms reach the count
    // checks below.
    if (PyShValue_RefuseKeywords(k_spec, kwds) < 0)
        return -1;
    // A reference into self, not a copy: the assignments and parses below write straight into the
    // Python object.
    C& color = PyShValue_Record<C>(self);
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Only the state word marks a colour as empty. The four components are not written here.
    if (count == 0) {
        color.state = k_empty_state;
        return 0;
    }
    // The "b" format takes integers from 0 to 255 and raises OverflowError outside that range, so
    // Color(256, 0, 0) fails. The state word is left as tp_new set it.
    if (count == 3) {
        if (!PyArg_ParseTuple(args, "bbb", &color.r, &color.g, &color.b))
            return -1;
        // Three components mean an opaque colour: Color(10, 20, 30) gives a = 255, r = 10, g = 20,
        // b = 30.
        color.a = 255;
        return 0;
    }
    // Alpha comes first here, so Color(128, 255, 0, 0) is a half-transparent red.
    if (count == 4)
        return PyArg_ParseTuple(args, "bbbb", &color.a, &color.r, &color.g, &color.b) ? 0 : -1;
    // Reached with 1, 2 or more than 4 arguments.
    return PyShValue_CountError("0, 3 or 4 arguments is required (%i given)", count);
}

const char* const kw_argb[] = {"argb", nullptr};
const char* const kw_alpha_red_green_blue[] = {"alpha", "red", "green", "blue", nullptr};
const char* const kw_alpha_base_color[] = {"alpha", "base_color", nullptr};
const char* const kw_red_green_blue[] = {"red", "green", "blue", nullptr};
const char* const kw_color[] = {"color", nullptr};
const char* const kw_name[] = {"name", nullptr};

// The four overloads differ in their number of arguments: 1, 4, 2 and 3 in table order. The bool
// template argument is false for members without an instance and true for those called on one, so
// it must be the opposite of the first flag in the matching PYSH_VALUE_MEMBER.
const PyShOverload k_from_argb[] = {
    overload<ColorOut, false, I32>(kw_argb, H::slot_call_000_FromArgb),
    overload<ColorOut, false, I32, I32, I32, I32>(kw_alpha_red_green_blue, H::slot_call_001_FromArgb),
    overload<ColorOut, false, I32, pyv::Color>(kw_alpha_base_color, H::slot_call_002_FromArgb),
    overload<ColorOut, false, I32, I32, I32>(kw_red_green_blue, H::slot_call_003_FromArgb),
};
// The known colour travels as a plain 32-bit integer in both directions; to_known_color returns
// the same kind of value.
const PyShOverload k_from_known_color[] = {overload<ColorOut, false, I32>(kw_color, H::slot_call_000_FromKnownColor)};
const PyShOverload k_from_name[] = {overload<ColorOut, false, Str>(kw_name, H::slot_call_000_FromName)};
const PyShOverload k_get_brightness[] = {overload<Single, true>(k_no_keywords, H::slot_call_000_GetBrightness)};
const PyShOverload k_get_hue[] = {overload<Single, true>(k_no_keywords, H::slot_call_000_GetHue)};
const PyShOverload k_get_saturation[] = {overload<Single, true>(k_no_keywords, H::slot_call_000_GetSaturation)};
const PyShOverload k_to_argb[] = {overload<Int32, true>(k_no_keywords, H::slot_call_000_ToArgb)};
const PyShOverload k_to_known_color[] = {overload<Int32, true>(k_no_keywords, H::slot_call_000_ToKnownColor)};
// Properties are described as instance overloads without arguments, like the methods above, so
// that PyShValue_ManagedRow can wrap them as attributes. They get no row in the method table.
const PyShOverload k_is_known_color[] = {overload<Bool, true>(k_no_keywords, H::slot_get_IsKnownColor)};
const PyShOverload k_is_empty[] = {overload<Bool, true>(k_no_keywords, H::slot_get_IsEmpty)};
const PyShOverload k_is_named_color[] = {overload<Bool, true>(k_no_keywords, H::slot_get_IsNamedColor)};
const PyShOverload k_is_system_color[] = {overload<Bool, true>(k_no_keywords, H::slot_get_IsSystemColor)};
const PyShOverload k_name[] = {overload<Object, true>(k_no_keywords, H::slot_get_Name)};

const PyShValueMethod m_from_argb = PYSH_VALUE_MEMBER(k_from_argb, true, false);
const PyShValueMethod m_from_known_color = PYSH_VALUE_MEMBER(k_from_known_color, true, false);
const PyShValueMethod m_from_name = PYSH_VALUE_MEMBER(k_from_name, true, false);
const PyShValueMethod m_get_brightness = PYSH_VALUE_MEMBER(k_get_brightness, false, false);
const PyShValueMethod m_get_hue = PYSH_VALUE_MEMBER(k_get_hue, false, false);
const PyShValueMethod m_get_saturation = PYSH_VALUE_MEMBER(k_get_saturation, false, false);
const PyShValueMethod m_to_argb = PYSH_VALUE_MEMBER(k_to_argb, false, false);
const PyShValueMethod m_to_known_color = PYSH_VALUE_MEMBER(k_to_known_color, false, false);
const PyShValueMethod m_is_known_color = PYSH_VALUE_MEMBER(k_is_known_color, false, false);
const PyShValueMethod m_is_empty = PYSH_VALUE_MEMBER(k_is_empty, false, false);
const PyShValueMethod m_is_named_color = PYSH_VALUE_MEMBER(k_is_named_color, false, false);
const PyShValueMethod m_is_system_color = PYSH_VALUE_MEMBER(k_is_system_color, false, false);
const PyShValueMethod m_name = PYSH_VALUE_MEMBER(k_name, false, false);

// CPython reads a method table up to a row with a null name. No such row is written out here, so
// new rows belong above PYSH_VALUE_BUILTIN_ROWS, which stays last.
PyMethodDef wrpPye_tymd_Color[] = {
    PYSH_VALUE_EMPTY_ROW(k_spec),
    PYSH_VALUE_STATIC("from_argb", m_from_argb),
    PYSH_VALUE_STATIC("from_known_color", m_from_known_color),
    PYSH_VALUE_STATIC("from_name", m_from_name),
    PYSH_VALUE_NOARGS("get_brightness", m_get_brightness),
    PYSH_VALUE_NOARGS("get_hue", m_get_hue),
    PYSH_VALUE_NOARGS("get_saturation", m_get_saturation),
    PYSH_VALUE_NOARGS("to_argb", m_to_argb),
    PYSH_VALUE_NOARGS("to_known_color", m_to_known_color),
    PYSH_VALUE_BUILTIN_ROWS(k_spec),
};

// The components are described by scalar type and offset in the record, while the flags and the
// name below go through managed getters.
const PyShValueAccessor a_a = PyShValue_FieldRow(PyShValueScalar::UInt8, offsetof(C, a));
const PyShValueAccessor a_r = PyShValue_FieldRow(PyShValueScalar::UInt8, offsetof(C, r));
const PyShValueAccessor a_g = PyShValue_FieldRow(PyShValueScalar::UInt8, offsetof(C, g));
const PyShValueAccessor a_b = PyShValue_FieldRow(PyShValueScalar::UInt8, offsetof(C, b));
const PyShValueAccessor a_is_known_color = PyShValue_ManagedRow(m_is_known_color);
const PyShValueAccessor a_is_empty = PyShValue_ManagedRow(m_is_empty);
const PyShValueAccessor a_is_named_color = PyShValue_ManagedRow(m_is_named_color);
const PyShValueAccessor a_is_system_color = PyShValue_ManagedRow(m_is_system_color);
const PyShValueAccessor a_name = PyShValue_ManagedRow(m_name);

// Every row uses the getter-only form, unlike x and y of Point, so a colour's components are not
// assignable from Python.
PyGetSetDef wrpPye_typd_Color[] = {
    PYSH_VALUE_GET("a", a_a),
    PYSH_VALUE_GET("r", a_r),
    PYSH_VALUE_GET("g", a_g),
    PYSH_VALUE_GET("b", a_b),
    PYSH_VALUE_GET("is_known_color", a_is_known_color),
    PYSH_VALUE_GET("is_empty", a_is_empty),
    PYSH_VALUE_GET("is_named_color", a_is_named_color),
    PYSH_VALUE_GET("is_system_color", a_is_system_color),
    PYSH_VALUE_GET("name", a_name),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The named colours: one static field per getter of the host's table.
struct NamedColours {
    // Three parallel arrays: records[i] points to fields[i], which points to getters[i]. The
    // object must therefore stay at one address for as long as the records are in use; a copy
    // would still point into the original.
    PyShOverload getters[H::static_field_count];
    PyShStaticField fields[H::static_field_count];
    PyGetSetDef records[H::static_field_count];

    // Fills the arrays index by index from the host's static field table, so a new managed colour
    // there needs no change here.
    NamedColours() {
        for (std::size_t i = 0; i < H::static_field_count; ++i) {
            getters[i] = overload<ColorOut, false>(k_no_keywords, H::static_fields[i].slot);
            fields[i] = {&invalidate, &host_slots, &getters[i]};
            // The entries are name, getter, setter, doc and closure. One getter function serves
            // every colour, and the closure tells it which field to read.
            records[i] = {PYSH_NAME(H::static_fields[i].name), PyShStaticField_Get, nullptr, nullptr,
                          &fields[i]};
        }
    }
};

using Converters = PyShValueConverters<k_spec, C>;

}  // namespace

// The size given here is that of the whole Python object, PyShColorObject, while k_spec holds the
// size of the bare record.
PyTypeObject wrpPye_tyds_FFFFFFFF_Color = PyShValueType_Make(
    {"korvex.tessaline.Color", sizeof(PyShColorObject), wrpPye_tymd_Color, wrpPye_typd_Color,
     &wrpPye_tybm_tp_init, &PyShValue_TpNew<k_spec>, &PyShValue_TpRichCompare<k_spec>});

// Fills a record owned by the caller. As an "O&" converter it follows the PyArg_ParseTuple
// convention of nonzero for success, the reverse of the 0 and -1 of tp_init.
int fn_conv_py_color_to_clr_color_v1(PyObject* obj, C* out) {
    return Converters::to_clr(obj, out);
}
// Hands back the address of a record instead of filling one, hence the extra level of indirection
// in out.
int fn_conv_py_color_to_clr_color_v0(PyObject* obj, C** out) {
    return Converters::to_clr_pointer(obj, out);
}
PyObject* fn_conv_clr_color_to_py_color(const C& record) {
    return Converters::to_py(record);
}
bool wrpPy_is_not_valid_52DA2AC5_Color(std::string& text) {
    return PyShHostState_Query(host_state(), text);
}
// The static is built on the first call and lives until the process ends, because the installed
// records point into it. Later calls reuse the same tables.
int wrpPy_eypi_52DA2AC5_Color() {
    static NamedColours colours;
    return PyShStaticFields_Install(&wrpPye_tyds_FFFFFFFF_Color, colours.records,
                                    H::static_field_count);
}
