// Scene files and the file format codecs of the 3D interop assembly, where
// they do more than the generated stubs.
//
// Scenes, entities and attribute files are written in a small text format
// of the stand-ins' own: the graph of managed objects reachable from one
// root, each object with its type and its property bag (numbers, flags,
// texts, references to other objects of the graph), so whatever the calls
// set on nodes, transforms, entities and their values comes back when the
// file is read into a new graph:
//
//     kubrix-testbed-3d 1
//     format PLY
//     saved-with Korvex.Kubrix.Formats.PlySaveOptions
//     object 0 Korvex.Kubrix.Scene
//     object 1 Korvex.Kubrix.Node
//     0 o RootNode 1
//     1 s Name box%0020node
//     1 d Transform.x 1.5
//     end
//
// Texts are written as their UTF-16 code units: printable ASCII as itself,
// any other unit (and '%') as "%" and four hexadecimal digits. A property
// line is "<object> <kind> <name> <value>" with the kinds i (integer),
// d (number), b (flag), s (text), o (object), n (null); one space parts
// two fields of a line, and a field holds no blank. The "format" line
// names the static field of FileFormat the file was saved in (an entity
// encoded by a codec: the codec's); a save given no format, and a file
// written before the line was, has none. Nothing but blank lines follows
// the "end" line.
//
// - Scene.Save writes the scene to a file or, through the product's raw IO
//   callbacks, to a Python stream (a managed stream as it is); the format or
//   options given are named on the "saved-with" line, and the format they
//   are (or hold, or the first one whose save options are of their class)
//   on the "format" line; save options holding a file system write the
//   file into it. Scene.Open reads such
//   a file or stream into the scene: its properties are replaced by the
//   saved ones, and every object below it is a new one. Scene.FromFile and
//   the Scene constructor given a file name read the file into a new scene
//   as Open does. The reader builds only what the API could have built: a
//   file that was damaged is refused with ImportException after work linear
//   in its size, before any object is made (read_graph): a line with
//   other fields or blanks than its kind's, a format named that is none of
//   the fields, lines after the end, a value that does not read, a
//   property named twice, a count that does not name its elements (a null
//   element is written as a null), objects that refer to
//   each other in a cycle, an object in two roles or of a type its role does
//   not take (a node's children or entities that are not a collection of
//   nodes or entities held by that node alone, a node among the children of
//   two nodes, a collection's element not of its element type), a scene's
//   root node that is not a node. The links a node keeps are then restored
//   as the API's calls make them (tbsg::restore_links).
// - FileFormat.CreateLoadOptions and CreateSaveOptions answer a new object
//   of the option class of the format (ObjLoadOptions for the Wavefront
//   format's field, ...) holding the format as "FileFormat", the base class
//   for a format without options of its own; each static field of FileFormat
//   has its extension ("obj") and its FileFormatType (the object of the
//   matching FileFormatType field), and each of those its extension;
//   FileFormat.GetFormatByExtension finds a field by its extension;
//   FileFormat.Detect reads a file or stream and answers the field a scene
//   file names on its "format" line, whatever its name (a file without
//   one: by the name's extension, else its save options), null for
//   anything else;
//   CanExport and CanImport are true for every field (each one saves and
//   opens a scene in the format above).
// - DracoFormat and PlyFormat encode an entity's graph to a stream, a file
//   or (Draco) a new bytearray made by the product's bytes builder, and
//   decode one from a file, a stream or (Draco) bytes into a new entity.
// - PdfFormat reads a document saved by Scene.Save: `Extract` lists its
//   content as one byte array, `ExtractScene` as one new scene read from it.
// - RvmFormat.LoadAttributes reads lines "<node name> <key> <value>" (texts
//   as above) and sets the text <prefix><key> as the property of each node
//   of that name in the scene.
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core.hpp"
#include "file_systems.hpp"
#include "generic_control.h"
#include "generic_lists.hpp"
#include "scene_graph.hpp"
#include "streams.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace {

const char kSceneType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Scene_B2322C55";
const char kFormatType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_FileForm_41D60507";
const char kStrings[] = "CBE911FC";  // string elements
const char kDracoType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Formats.WrpCs_DracoFor_D2446B8A";
const char kPdfType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Formats.WrpCs_PdfForma_6BD23C25";
const char kPlyType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Formats.WrpCs_PlyForma_E4C1575B";
const char kRvmType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Formats.WrpCs_RvmForma_4804B416";
const char kScene[] = "Korvex.Kubrix.Scene";
const char kMagic[] = "kubrix-testbed-3d 1";
const char kBytesList[] = "8A028265";
const char kSceneList[] = "B2322C55";

// Text escapes.
void escape_to(std::string& out, const std::u16string& units) {
    static const char kHex[] = "0123456789abcdef";
    for (char16_t u : units) {
        if (u > 0x20 && u < 0x7f && u != '%') {
            out += static_cast<char>(u);
        } else {
            out += '%';
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xf];
        }
    }
    if (units.empty()) out += "%";  // an empty text is a lone '%'
}

bool unescape(const std::string& text, std::u16string* out) {
    out->clear();
    if (text == "%") return true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out->push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
            continue;
        }
        if (i + 4 >= text.size()) return false;
        char* end = nullptr;
        const std::string digits = text.substr(i + 1, 4);
        const unsigned long unit = std::strtoul(digits.c_str(), &end, 16);
        if (*end != '\0') return false;
        out->push_back(static_cast<char16_t>(unit));
        i += 4;
    }
    return true;
}

std::u16string prop_text(void* h, const char* name) {
    int32_t count = 0;
    const uint16_t* units = tb_prop_string16(h, name, &count);
    return units ? std::u16string(reinterpret_cast<const char16_t*>(units), count) : std::u16string();
}

// The name of the static field of FileFormat that a save was given, or
// null (below, with the table of the fields).
const char* saved_format(void* choice);
// Whether `name` names a static field of FileFormat ("WavefrontOBJ").
bool format_named(const std::string& name);

// The graph below `root` as text, saved in `format` (a field's name, or
// null where none is known) with the format or options named
// `saved_with`.
std::string write_graph(void* root, const char* format, const std::string& saved_with) {
    std::string out = std::string(kMagic) + "\n";
    if (format) out += std::string("format ") + format + "\n";
    out += "saved-with " + saved_with + "\n";
    std::vector<void*> objects{tb_handle_dup(root)};
    std::unordered_map<int64_t, std::size_t> ids{{tb_handle_object_id(root), 0}};
    std::string props;
    char number[40];
    for (std::size_t at = 0; at < objects.size(); ++at) {
        void* self = objects[at];
        out += "object " + std::to_string(at) + " " + tb_handle_type_name(self) + "\n";
        std::string name;
        for (const char* next = tb_prop_name_after(self, nullptr); next;
             next = tb_prop_name_after(self, name.c_str())) {
            name = next;
            const char* key = name.c_str();
            std::string line = std::to_string(at) + " ";
            std::string value;
            switch (tb_prop_kind(self, key)) {
                case TB_VAL_INT: line += "i "; value = std::to_string(tb_prop_int(self, key)); break;
                case TB_VAL_BOOL: line += "b "; value = tb_prop_bool(self, key) ? "1" : "0"; break;
                case TB_VAL_DOUBLE:
                    line += "d ";
                    std::snprintf(number, sizeof number, "%.17g", tb_prop_double(self, key));
                    value = number;
                    break;
                case TB_VAL_STRING: line += "s "; escape_to(value, prop_text(self, key)); break;
                case TB_VAL_OBJECT: {
                    void* child = tb_prop_object(self, key);
                    if (!child) {
                        line += "n ";
                        value = "-";
                        break;
                    }
                    auto found = ids.emplace(tb_handle_object_id(child), objects.size());
                    if (found.second) objects.push_back(child);
                    else tb_handle_free(child);
                    line += "o ";
                    value = std::to_string(found.first->second);
                    break;
                }
                default: line += "n "; value = "-"; break;
            }
            escape_to(line, testbed::utf8_to_utf16(name));
            props += line + " " + value + "\n";
        }
        // A collection's null elements are not in its bag: each is written
        // as a null, so the file names every element its count counts.
        if (tb_prop_kind(self, "#count") == TB_VAL_INT) {
            const int64_t elements = tb_prop_int(self, "#count");
            for (int64_t i = 0; i < elements; ++i) {
                const std::string name = "#" + std::to_string(i);
                if (tb_prop_kind(self, name.c_str()) == TB_VAL_ABSENT)
                    props += std::to_string(at) + " n " + name + " -\n";
            }
        }
    }
    for (void* h : objects) tb_handle_free(h);
    return out + props + "end\n";
}

void clear_props(void* h) {
    std::string name;
    for (const char* next = tb_prop_name_after(h, nullptr); next;
         next = tb_prop_name_after(h, name.c_str())) {
        name = next;
        tb_prop_remove(h, name.c_str());
    }
}

// One property line of a graph.
struct SavedProp {
    std::size_t object;
    char kind;
    std::string name;
    std::u16string text;  // 's'
    std::string value;    // the others, as written
};

// The fields of a line as write_graph writes it: one space between two
// fields, none at either end, and no blank or control character in a field
// (a text's are escaped); false for any other line, an empty one among them.
bool fields_of(const std::string& line, std::vector<std::string>* fields) {
    fields->clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != ' ') {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c < 0x20 || c == 0x7f) return false;
            continue;
        }
        if (i == start) return false;  // an empty field
        fields->push_back(line.substr(start, i - start));
        start = i + 1;
    }
    return true;
}

// Reads the lines of a graph written by write_graph (a file written before
// the format was named on its second line among them), each line with the
// fields its kind takes; false for anything else, and for anything but
// blank lines after its end.
bool parse_graph(const std::string& text, std::vector<std::string>* types,
                 std::vector<SavedProp>* props) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return false;
    std::vector<std::string> fields;
    for (bool second_line = true; std::getline(in, line); second_line = false) {
        if (!fields_of(line, &fields)) return false;
        const std::string& first = fields[0];
        if (second_line && first == "format") {
            if (fields.size() != 2 || !format_named(fields[1])) return false;
            continue;
        }
        if (first == "end") {
            // The end of the file, but for blank lines.
            if (types->empty() || fields.size() != 1) return false;
            while (std::getline(in, line))
                for (char c : line)
                    if (!std::isspace(static_cast<unsigned char>(c))) return false;
            return true;
        }
        if (first == "saved-with") {
            if (fields.size() != 2) return false;
            continue;
        }
        if (first == "object") {
            if (fields.size() != 3 || fields[1] != std::to_string(types->size())) return false;
            types->push_back(fields[2]);
            continue;
        }
        if (fields.size() != 4) return false;
        const std::string& second = fields[1];
        SavedProp prop;
        char* end = nullptr;
        prop.object = std::strtoul(first.c_str(), &end, 10);
        std::u16string name;
        if (*end || prop.object >= types->size() || second.size() != 1 ||
            !unescape(fields[2], &name))
            return false;
        prop.kind = second[0];
        prop.name = testbed::utf16_to_utf8(name);
        prop.value = fields[3];
        if (prop.kind == 's' && !unescape(prop.value, &prop.text)) return false;
        if (std::strchr("ibdsno", prop.kind) == nullptr) return false;
        props->push_back(std::move(prop));
    }
    return false;  // cut short
}

// Whether a value written as `kind` reads whole: an integer in range, a
// number (the text of any double, a subnormal one, an infinity or NaN
// among them), a flag 0 or 1, an object among `objects`, a null as "-".
bool value_reads(char kind, const std::string& value, std::size_t objects, int64_t* number) {
    const char* text = value.c_str();
    char* end = nullptr;
    errno = 0;
    switch (kind) {
        case 'i': *number = std::strtoll(text, &end, 10); break;
        case 'd': std::strtod(text, &end); return end != text && !*end;  // an underflow reads
        case 'o': *number = static_cast<int64_t>(std::strtoull(text, &end, 10));
                  return std::isdigit(static_cast<unsigned char>(text[0])) && !*end && errno == 0 &&
                         *number >= 0 && static_cast<std::size_t>(*number) < objects;
        case 'b': return value == "0" || value == "1";
        case 'n': return value == "-";
        default: return true;  // 's': read by parse_graph
    }
    return end != text && !*end && errno == 0;
}

// The element counts the stand-ins walk (a collection's "#count" of its
// elements "#<i>", a bind point's "ChannelsCount" of "Channel.<i>", an item
// store's "Item.Count" of "Item.<i>"): each element is a property of its own,
// so an object written whole holds no more elements than properties, and
// names each of its elements below its count (a collection's null element as
// a null). A collection's properties "#..." are its count and its elements
// alone.
struct Counted {
    const char* count;
    const char* prefix;
    bool whole;  // every property of the prefix is one of the elements counted
};
const Counted kCounted[] = {{"#count", "#", true}, {"ChannelsCount", "Channel.", false},
                            {"Item.Count", "Item.", false}};
constexpr std::size_t kFamilies = sizeof kCounted / sizeof kCounted[0];

// The index `name` gives after `prefix` (decimal digits as written, "0" or
// without a leading zero), or -1 for another name.
int64_t element_at(const std::string& name, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) != 0 || name.size() == n || name.size() - n > 18) return -1;
    if (name[n] == '0' && name.size() > n + 1) return -1;
    int64_t at = 0;
    for (std::size_t i = n; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        at = at * 10 + (name[i] - '0');
    }
    return at;
}

// Objects ordered so that each comes after every object it refers to; false
// when the objects refer to each other in a cycle (an object its own child,
// grandchild, ...), which no graph written whole holds: a scene graph refuses
// one, and a cycle would never be freed.
bool referred_first(const std::vector<std::vector<std::size_t>>& refers,
                    std::vector<std::size_t>* order) {
    enum : char { kUnseen, kOpen, kDone };
    std::vector<char> state(refers.size(), kUnseen);
    std::vector<std::pair<std::size_t, std::size_t>> path;  // object, next reference
    for (std::size_t start = 0; start < refers.size(); ++start) {
        if (state[start] != kUnseen) continue;
        state[start] = kOpen;
        path.emplace_back(start, 0);
        while (!path.empty()) {
            auto& top = path.back();
            if (top.second == refers[top.first].size()) {
                state[top.first] = kDone;
                order->push_back(top.first);
                path.pop_back();
                continue;
            }
            const std::size_t next = refers[top.first][top.second++];
            if (state[next] == kOpen) return false;
            if (state[next] == kUnseen) {
                state[next] = kOpen;
                path.emplace_back(next, 0);
            }
        }
    }
    return true;
}

// The element type of a generic collection's type ("...`1[T]"), when the
// type table knows it and it is not every object's; empty otherwise.
std::string element_type(const std::string& type) {
    const std::size_t open = type.find("`1[");
    if (open == std::string::npos || type.back() != ']') return {};
    std::string element = type.substr(open + 3, type.size() - open - 4);
    return element != "System.Object" && tb_type_known(element.c_str()) ? element : std::string();
}

// Whether each object plays one role of one kind: a link of the scene graph
// (tbsg::links) holds an object of its type, an owned one held by that link
// alone, a node among the children of one node; a collection's elements are
// of its element type.
bool roles_hold(const std::vector<std::string>& types, const std::vector<SavedProp>& props) {
    const std::vector<tbsg::Link>& links = tbsg::links();
    std::vector<const tbsg::Link*> held_by(types.size(), nullptr);
    std::vector<std::string> elements(types.size());
    for (std::size_t i = 0; i < types.size(); ++i) elements[i] = element_type(types[i]);
    for (const SavedProp& prop : props) {
        for (const tbsg::Link& link : links) {
            const bool named = link.prefix ? prop.name.compare(0, link.name.size(), link.name) == 0
                                           : prop.name == link.name;
            if (!named || !tb_type_is_assignable(link.owner.c_str(), types[prop.object].c_str()))
                continue;
            if (prop.kind == 'n') continue;  // a null kept
            if (prop.kind != 'o') return false;
            const std::size_t target = std::stoul(prop.value);
            if (!link.owned) {
                if (!tb_type_is_assignable(link.held.c_str(), types[target].c_str())) return false;
                continue;
            }
            if (types[target] != link.held || held_by[target]) return false;
            held_by[target] = &link;
        }
        if (prop.kind == 'o' && !elements[prop.object].empty() && element_at(prop.name, "#") >= 0 &&
            !tb_type_is_assignable(elements[prop.object].c_str(),
                                   types[std::stoul(prop.value)].c_str()))
            return false;
    }
    // A node is among the children of one node (maybe more than once there,
    // as a list write may leave it).
    const std::size_t none = types.size();
    std::vector<std::size_t> parent_list(types.size(), none);
    for (const SavedProp& prop : props) {
        if (prop.kind != 'o' || !held_by[prop.object] || !held_by[prop.object]->parent ||
            element_at(prop.name, "#") < 0)
            continue;
        std::size_t& list = parent_list[std::stoul(prop.value)];
        if (list != none && list != prop.object) return false;
        list = prop.object;
    }
    return true;
}

// Whether a parsed graph can be read as a whole: every value reads, each
// property is named once, every count names its elements and no more, the
// objects refer to each other without a cycle, each object plays one role
// (roles_hold), and a scene (the object read into, of the type saved) has a
// node as its root node where one is named. The work is linear in the size
// of the text; `order` lists the objects, each after those it refers to.
bool graph_reads(const std::vector<std::string>& types, const std::vector<SavedProp>& props,
                 void* into, std::vector<std::size_t>* order) {
    std::vector<int64_t> owned(types.size(), 0);
    for (const SavedProp& prop : props) ++owned[prop.object];
    std::vector<std::vector<std::size_t>> refers(types.size());
    std::vector<std::array<int64_t, kFamilies>> counts(types.size());
    for (auto& each : counts) each.fill(-1);
    std::unordered_set<std::string> names;
    for (const SavedProp& prop : props) {
        int64_t number = 0;
        if (!value_reads(prop.kind, prop.value, types.size(), &number)) return false;
        if (!names.insert(std::to_string(prop.object) + " " + prop.name).second) return false;
        for (std::size_t f = 0; f < kFamilies; ++f) {
            if (prop.name != kCounted[f].count) continue;
            if (prop.kind != 'i' || number < 0 || number > owned[prop.object]) return false;
            counts[prop.object][f] = number;
        }
        if (prop.kind == 'o') refers[prop.object].push_back(static_cast<std::size_t>(number));
    }
    // Every element below its count once (the names are unique), none beyond.
    std::vector<std::array<int64_t, kFamilies>> named(types.size());
    for (auto& each : named) each.fill(0);
    for (const SavedProp& prop : props) {
        for (std::size_t f = 0; f < kFamilies; ++f) {
            const Counted& family = kCounted[f];
            if (prop.name == family.count) continue;
            const int64_t at = element_at(prop.name, family.prefix);
            const int64_t count = counts[prop.object][f];
            if (at >= 0 && at < count) {
                ++named[prop.object][f];
                if (family.whole && !std::strchr("ons", prop.kind)) return false;
            } else if (family.whole &&
                       prop.name.compare(0, std::strlen(family.prefix), family.prefix) == 0) {
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < types.size(); ++i)
        for (std::size_t f = 0; f < kFamilies; ++f)
            if (counts[i][f] >= 0 && named[i][f] != counts[i][f]) return false;
    if (!referred_first(refers, order)) return false;
    const char* into_type = into ? tb_handle_type_name(into) : nullptr;
    if (into_type && types[0] != into_type) return false;
    if (!roles_hold(types, props)) return false;
    if (!tb_type_is_assignable(kScene, types[0].c_str())) return true;
    for (const SavedProp& prop : props) {
        if (prop.object != 0 || prop.name != "RootNode") continue;
        return prop.kind == 'o' &&
               tb_type_is_assignable("Korvex.Kubrix.Node", types[std::stoul(prop.value)].c_str());
    }
    return true;
}

// Reads a graph written by write_graph. The root's properties replace those
// of `into` when it is given (answering a new handle of it), else go to a
// new object of the saved type. Null, with ImportException raised, for text
// that is not such a graph or was damaged (graph_reads; `into` then left as
// it was).
void* read_graph(const std::string& text, void* into) {
    std::vector<std::string> types;
    std::vector<SavedProp> props;
    std::vector<std::size_t> order;
    const bool whole = parse_graph(text, &types, &props) && graph_reads(types, props, into, &order);
    if (!whole) {
        tbm::raise("Korvex.Kubrix.ImportException", "The data is not a file of this library.");
        return nullptr;
    }
    std::vector<void*> objects;
    for (std::size_t i = 0; i < types.size(); ++i)
        objects.push_back(i == 0 && into ? tb_handle_dup(into) : tb_object_new(types[i].c_str(), 0));
    if (into) clear_props(into);
    // Struct values are copied when they are stored, so the objects are
    // filled from the last: a value is whole before the object that names
    // it (always an earlier one) takes it.
    for (auto it = props.rbegin(); it != props.rend(); ++it) {
        void* self = objects[it->object];
        const char* name = it->name.c_str();
        const char* value = it->value.c_str();
        switch (it->kind) {
            case 'i': tb_prop_set_int(self, name, std::strtoll(value, nullptr, 10)); break;
            case 'b': tb_prop_set_bool(self, name, it->value == "1"); break;
            case 'd': tb_prop_set_double(self, name, std::strtod(value, nullptr)); break;
            case 's':
                tb_prop_set_string16(self, name, reinterpret_cast<const uint16_t*>(it->text.data()),
                                     static_cast<int32_t>(it->text.size()));
                break;
            case 'o': {
                void* target = objects[std::strtoul(value, nullptr, 10)];
                tb_prop_set_object(self, name, target);
                break;
            }
            default: tb_prop_set_object(self, name, nullptr); break;
        }
    }
    // A node read with its entities and children is one of the entities'
    // holders and the children's parent; a bind point owns the sequences of
    // its channels. Each object is restored after those it refers to.
    for (std::size_t at : order) tbsg::restore_links(objects[at]);
    for (std::size_t i = 1; i < objects.size(); ++i) tb_handle_free(objects[i]);
    return objects[0];
}

// Files by name (a PyStringArg).
bool named(const void* file_name, std::string* path) {
    const auto text = tbs::string_text(file_name);
    if (!text) {
        tbm::null_argument("fileName");
        return false;
    }
    *path = testbed::utf16_to_utf8(*text);
    return true;
}

}  // namespace

bool tbfs::write_named(const void* file_name, const std::string& data) {
    std::string path;
    if (!named(file_name, &path)) return false;
    const auto file = tbg::own(tbio::file_stream(path, true));
    const VariantArg stream{0, file.get()};  // a managed stream
    return file && tbio::write(&stream, data);
}

bool tbfs::read_named(const void* file_name, std::string* data) {
    std::string path;
    if (!named(file_name, &path)) return false;
    const auto file = tbg::own(tbio::file_stream(path, false));
    const VariantArg stream{0, file.get()};
    return file && tbio::read(&stream, std::numeric_limits<int64_t>::max(), data);
}

namespace {

using tbfs::read_named;
using tbfs::write_named;

bool read_stream(const void* stream, std::string* data) {
    return tbio::read(stream, std::numeric_limits<int64_t>::max(), data);
}

// The type named on the "saved-with" line: the options' or format's type.
std::string saved_with(void* choice) {
    const char* type = choice ? tb_handle_type_name(choice) : nullptr;
    return type ? type : "-";
}

bool require_entity(void* entity) {
    if (entity) return tbm::require_live(entity);
    tbm::null_argument("entity");
    return false;
}

// Scene.Open and Scene.Save.
void open_text(void* self, const std::string& text) {
    if (void* scene = read_graph(text, self)) tb_handle_free(scene);
}

void open_file(void* self, const void* file_name) {
    std::string text;
    if (read_named(file_name, &text)) open_text(self, text);
}

void call_000_Open(void* self, const void* a0) {
    tbm::Call call(kSceneType, "call_000_Open", self, tbs::VarArg{a0});
    if (call.threw() || !tbm::require_live(self)) return;
    std::string text;
    if (read_stream(a0, &text)) open_text(self, text);
}

void call_001_Open(void* self, const void* a0, void* a1) {
    tbm::Call call(kSceneType, "call_001_Open", self, tbs::StrArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    open_file(self, a0);
}

void call_002_Open(void* self, const void* a0) {
    tbm::Call call(kSceneType, "call_002_Open", self, tbs::StrArg{a0});
    if (call.threw() || !tbm::require_live(self)) return;
    open_file(self, a0);
}

// A new scene opened from the file as Open opens one (null after the
// managed exception).
void* scene_from_file(const void* a0) {
    std::string text;
    if (!read_named(a0, &text)) return nullptr;
    void* scene = tb_object_new(kScene, 0);
    void* read = read_graph(text, scene);
    if (read) {
        tb_handle_free(read);
        return scene;
    }
    tb_handle_free(scene);
    return nullptr;
}

// Scene.FromFile and the Scene constructor given a file name.
void* call_000_FromFile(const void* a0) {
    tbm::Call call(kSceneType, "call_000_FromFile", tbs::StrArg{a0});
    if (call.threw())
        return tbs::despite_throw(kSceneType, "call_000_FromFile") ? tb_object_new(kScene, 0) : nullptr;
    return scene_from_file(a0);
}

void* ctor_003_Scene(const void* a0) {
    tbm::Call call(kSceneType, "ctor_003_Scene", tbs::StrArg{a0});
    if (call.threw())
        return tbs::despite_throw(kSceneType, "ctor_003_Scene") ? tb_object_new(kScene, 0) : nullptr;
    return scene_from_file(a0);
}

// The file a scene's save writes, with the format or options it was given.
std::string saved_graph(void* self, void* choice) {
    return write_graph(self, saved_format(choice), saved_with(choice));
}

void save_stream(void* self, const void* stream, void* choice) {
    tbio::write(stream, saved_graph(self, choice));
}

// Save options with a file system ("FileSystem") write the main file into
// it; otherwise the file is written at its path.
void save_file(void* self, const void* file_name, void* choice) {
    void* file_system = choice && tb_handle_is_live(choice) &&
                                tb_prop_kind(choice, "FileSystem") == TB_VAL_OBJECT
                            ? tb_prop_object(choice, "FileSystem")
                            : nullptr;
    if (!file_system) {
        write_named(file_name, saved_graph(self, choice));
        return;
    }
    std::string name;
    if (named(file_name, &name))
        tbfs::write_file(file_system, name, saved_graph(self, choice));
    tb_handle_free(file_system);
}

void call_000_Save(void* self, const void* a0, void* a1) {
    tbm::Call call(kSceneType, "call_000_Save", self, tbs::VarArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    save_stream(self, a0, a1);
}

void call_001_Save(void* self, const void* a0, void* a1) {
    tbm::Call call(kSceneType, "call_001_Save", self, tbs::VarArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    save_stream(self, a0, a1);
}

void call_002_Save(void* self, const void* a0) {
    tbm::Call call(kSceneType, "call_002_Save", self, tbs::StrArg{a0});
    if (call.threw() || !tbm::require_live(self)) return;
    save_file(self, a0, nullptr);
}

void call_003_Save(void* self, const void* a0, void* a1) {
    tbm::Call call(kSceneType, "call_003_Save", self, tbs::StrArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    save_file(self, a0, a1);
}

void call_004_Save(void* self, const void* a0, void* a1) {
    tbm::Call call(kSceneType, "call_004_Save", self, tbs::StrArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    save_file(self, a0, a1);
}

TB_BINDING_OVERRIDE(kSceneType, {
    {"call_000_Open", tbm::entry<&call_000_Open>()},
    {"call_001_Open", tbm::entry<&call_001_Open>()},
    {"call_002_Open", tbm::entry<&call_002_Open>()},
    {"call_000_FromFile", tbm::entry<&call_000_FromFile>()},
    {"ctor_003_Scene", tbm::entry<&ctor_003_Scene>()},
    {"call_000_Save", tbm::entry<&call_000_Save>()},
    {"call_001_Save", tbm::entry<&call_001_Save>()},
    {"call_002_Save", tbm::entry<&call_002_Save>()},
    {"call_003_Save", tbm::entry<&call_003_Save>()},
    {"call_004_Save", tbm::entry<&call_004_Save>()},
});

// The static fields of FileFormat: each one's own object, with the option
// classes of CreateLoadOptions and CreateSaveOptions, its extension (as
// Extension and the one item of Extensions) and its FileFormatType field.
// The extensions are the formats' usual file name endings, without the dot.
struct FormatRow {
    const char* field;  // the static field's entry point
    const char* field_type;
    const char* load;   // short class names; null: the base class
    const char* save;
    const char* extension;
    const char* type_field;  // the FileFormatType field's entry point
};

// The static field's name ("WavefrontOBJ" of "getsa_WavefrontOBJ").
const char* field_name(const FormatRow& row) { return row.field + std::strlen("getsa_"); }

const char kPlainFormat[] = "Korvex.Kubrix.FileFormat";
const char kFormatTypeType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_FileForm_593941AF";
const char kFormatTypeClass[] = "Korvex.Kubrix.FileFormatType";

const FormatRow kFormats[] = {
    {"getsa_FBX6100ASCII", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX6100Binary", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7200ASCII", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7200Binary", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7300ASCII", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7300Binary", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7400ASCII", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7400Binary", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7500ASCII", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7500Binary", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7600ASCII", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7600Binary", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7700ASCII", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_FBX7700Binary", kPlainFormat, "FbxLoadOptions", "FbxSaveOptions", "fbx", "getsa_FBX"},
    {"getsa_MayaASCII", kPlainFormat, nullptr, nullptr, "ma", "getsa_Maya"},
    {"getsa_MayaBinary", kPlainFormat, nullptr, nullptr, "mb", "getsa_Maya"},
    {"getsa_STLBinary", kPlainFormat, "StlLoadOptions", "StlSaveOptions", "stl", "getsa_STL"},
    {"getsa_STLASCII", kPlainFormat, "StlLoadOptions", "StlSaveOptions", "stl", "getsa_STL"},
    {"getsa_WavefrontOBJ", kPlainFormat, "ObjLoadOptions", "ObjSaveOptions", "obj", "getsa_WavefrontOBJ"},
    {"getsa_Discreet3DS", kPlainFormat, "Discreet3dsLoadOptions", "Discreet3dsSaveOptions", "3ds", "getsa_Discreet3DS"},
    {"getsa_Collada", kPlainFormat, nullptr, "ColladaSaveOptions", "dae", "getsa_COLLADA"},
    {"getsa_Universal3D", kPlainFormat, "U3dLoadOptions", "U3dSaveOptions", "u3d", "getsa_Universal3D"},
    {"getsa_GLTF", kPlainFormat, "GltfLoadOptions", "GltfSaveOptions", "gltf", "getsa_GLTF"},
    {"getsa_GLTF2", kPlainFormat, "GltfLoadOptions", "GltfSaveOptions", "gltf", "getsa_GLTF"},
    {"getsa_GLTF_Binary", kPlainFormat, "GltfLoadOptions", "GltfSaveOptions", "glb", "getsa_GLTF"},
    {"getsa_GLTF2_Binary", kPlainFormat, "GltfLoadOptions", "GltfSaveOptions", "glb", "getsa_GLTF"},
    {"getsa_PDF", "Korvex.Kubrix.Formats.PdfFormat", "PdfLoadOptions", "PdfSaveOptions", "pdf", "getsa_PDF"},
    {"getsa_DXF", kPlainFormat, nullptr, nullptr, "dxf", "getsa_DXF"},
    {"getsa_PLY", "Korvex.Kubrix.Formats.PlyFormat", "PlyLoadOptions", "PlySaveOptions", "ply", "getsa_PLY"},
    {"getsa_XBinary", kPlainFormat, "XLoadOptions", nullptr, "x", "getsa_X"},
    {"getsa_XText", kPlainFormat, "XLoadOptions", nullptr, "x", "getsa_X"},
    {"getsa_Draco", "Korvex.Kubrix.Formats.DracoFormat", nullptr, "DracoSaveOptions", "drc", "getsa_Draco"},
    {"getsa_Microsoft3MF", kPlainFormat, nullptr, nullptr, "3mf", "getsa_Microsoft3MF"},
    {"getsa_RvmText", "Korvex.Kubrix.Formats.RvmFormat", "RvmLoadOptions", "RvmSaveOptions", "rvm", "getsa_Rvm"},
    {"getsa_RvmBinary", "Korvex.Kubrix.Formats.RvmFormat", "RvmLoadOptions", "RvmSaveOptions", "rvm", "getsa_Rvm"},
    {"getsa_ASE", kPlainFormat, nullptr, nullptr, "ase", "getsa_ASE"},
    {"getsa_SiemensJT8", kPlainFormat, nullptr, nullptr, "jt", "getsa_SiemensJT"},
    {"getsa_SiemensJT9", kPlainFormat, nullptr, nullptr, "jt", "getsa_SiemensJT"},
    {"getsa_AMF", kPlainFormat, nullptr, "AmfSaveOptions", "amf", "getsa_AMF"},
    {"getsa_VRML", kPlainFormat, nullptr, nullptr, "wrl", "getsa_VRML"},
    {"getsa_Korvex3DWeb", kPlainFormat, nullptr, "K3dwSaveOptions", "k3dw", "getsa_Korvex3DWeb"},
    {"getsa_HTML5", kPlainFormat, nullptr, "Html5SaveOptions", "html", "getsa_HTML5"},
    {"getsa_Zip", kPlainFormat, nullptr, nullptr, "zip", "getsa_Zip"},
    {"getsa_USD", kPlainFormat, nullptr, "UsdSaveOptions", "usd", "getsa_USD"},
    {"getsa_USDZ", kPlainFormat, nullptr, "UsdSaveOptions", "usdz", "getsa_USD"},
    {"getsa_Xyz", kPlainFormat, nullptr, nullptr, "xyz", "getsa_Xyz"},
    {"getsa_Pcd", kPlainFormat, nullptr, nullptr, "pcd", "getsa_Pcd"},
    {"getsa_PcdBinary", kPlainFormat, nullptr, nullptr, "pcd", "getsa_Pcd"},
};

// The static fields of FileFormatType, with their extensions.
struct FormatTypeRow {
    const char* field;
    const char* extension;
};

const FormatTypeRow kFormatTypes[] = {
    {"getsa_Maya", "ma"},
    {"getsa_FBX", "fbx"},
    {"getsa_STL", "stl"},
    {"getsa_WavefrontOBJ", "obj"},
    {"getsa_Discreet3DS", "3ds"},
    {"getsa_COLLADA", "dae"},
    {"getsa_Universal3D", "u3d"},
    {"getsa_PDF", "pdf"},
    {"getsa_GLTF", "gltf"},
    {"getsa_DXF", "dxf"},
    {"getsa_PLY", "ply"},
    {"getsa_X", "x"},
    {"getsa_Draco", "drc"},
    {"getsa_Microsoft3MF", "3mf"},
    {"getsa_Rvm", "rvm"},
    {"getsa_ASE", "ase"},
    {"getsa_Zip", "zip"},
    {"getsa_USD", "usd"},
    {"getsa_Pcd", "pcd"},
    {"getsa_Xyz", "xyz"},
    {"getsa_SiemensJT", "jt"},
    {"getsa_AMF", "amf"},
    {"getsa_VRML", "wrl"},
    {"getsa_HTML5", "html"},
    {"getsa_Korvex3DWeb", "k3dw"},
};

void* format_field(const FormatRow& row) {
    return tb_static_object((std::string(kFormatType) + "::" + row.field).c_str(), row.field_type);
}

void* format_type_field(const char* field) {
    return tb_static_object((std::string(kFormatTypeType) + "::" + field).c_str(), kFormatTypeClass);
}

// The row of the static field that `self` is, or null for another format.
const FormatRow* format_row(void* self) {
    for (const FormatRow& row : kFormats) {
        auto field = tbg::own(format_field(row));
        if (tb_handle_same_object(field.get(), self)) return &row;
    }
    return nullptr;
}

// The row of the static field named `name` ("WavefrontOBJ"), or null.
const FormatRow* row_of_field(const std::string& name) {
    for (const FormatRow& row : kFormats)
        if (name == field_name(row)) return &row;
    return nullptr;
}

bool format_named(const std::string& name) { return row_of_field(name) != nullptr; }

// The field a save was given: the format itself, else the one that save
// options hold as their "FileFormat", else the first one whose save options
// are of their class; null for none of these.
const char* saved_format(void* choice) {
    if (!choice || !tb_handle_is_live(choice)) return nullptr;
    const FormatRow* row = format_row(choice);
    if (!row && tb_prop_kind(choice, "FileFormat") == TB_VAL_OBJECT)
        row = format_row(tbg::own(tb_prop_object(choice, "FileFormat")).get());
    const std::string type = tb_handle_type_name(choice);
    const std::string options = "Korvex.Kubrix.Formats.";
    for (auto it = std::begin(kFormats); !row && it != std::end(kFormats); ++it)
        if (it->save && type == options + it->save) row = it;
    return row ? field_name(*row) : nullptr;
}

void* new_options(void* self, const char* method, bool load) {
    const char* base = load ? "LoadOptions" : "SaveOptions";
    if (tb_scripted_result(kFormatType, method) != nullptr)
        return tbs::result_object(kFormatType, method, (std::string("Korvex.Kubrix.Formats.") + base).c_str());
    const char* chosen = base;
    if (const FormatRow* row = format_row(self)) {
        const char* own = load ? row->load : row->save;
        if (own) chosen = own;
    }
    void* options = tb_object_new((std::string("Korvex.Kubrix.Formats.") + chosen).c_str(), 0);
    tbs::put_object(options, "FileFormat", self);
    return options;
}

void* call_000_CreateLoadOptions(void* self) {
    tbm::Call call(kFormatType, "call_000_CreateLoadOptions", self);
    if (!tbs::entered(call, kFormatType, "call_000_CreateLoadOptions", self)) return nullptr;
    return new_options(self, "CreateLoadOptions", true);
}

void* call_000_CreateSaveOptions(void* self) {
    tbm::Call call(kFormatType, "call_000_CreateSaveOptions", self);
    if (!tbs::entered(call, kFormatType, "call_000_CreateSaveOptions", self)) return nullptr;
    return new_options(self, "CreateSaveOptions", false);
}

// A format's extension: the one kept for it, else its field's, else none.
std::optional<std::u16string> format_extension(void* self) {
    int32_t count = 0;
    if (const uint16_t* units = tb_prop_string16(self, "Extension", &count))
        return std::u16string(reinterpret_cast<const char16_t*>(units), count);
    if (const FormatRow* row = format_row(self)) return testbed::utf8_to_utf16(row->extension);
    return std::nullopt;
}

void* get_Extension(void* self) {
    tbm::Call call(kFormatType, "get_Extension", self);
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    if (tb_prop_kind(self, "Extension") != TB_VAL_ABSENT) return tbs::get_string(self, "Extension");
    const auto extension = format_extension(self);
    return extension ? tbm::py_str(*extension) : tbm::py_none();
}

// The string array kept for the format, else an array of its extension,
// else an empty one.
void* get_Extensions(void* self) {
    tbm::Call call(kFormatType, "get_Extensions", self);
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    if (tb_prop_kind(self, "Extensions") == TB_VAL_OBJECT ||
        tb_scripted_result(kFormatType, "get_Extensions"))
        return tbs::kept_array(kFormatType, "get_Extensions", self, "Extensions", kStrings);
    const auto extension = format_extension(self);
    void* array = tbg_array_new(kStrings, extension ? 1 : 0);
    if (extension)
        tbg_array_set_bytes(array, 0, extension->data(),
                            static_cast<int32_t>(extension->size() * sizeof(char16_t)));
    return array;
}

// The FileFormatType kept for the format, else its field's type (the very
// object of that FileFormatType field), else a new one.
void* get_FileFormatType(void* self) {
    tbm::Call call(kFormatType, "get_FileFormatType", self);
    if (!tbs::entered(call, kFormatType, "get_FileFormatType", self)) return nullptr;
    const FormatRow* row = tb_prop_kind(self, "FileFormatType") == TB_VAL_ABSENT ? format_row(self) : nullptr;
    if (row && !tb_scripted_result(kFormatType, "get_FileFormatType")) return format_type_field(row->type_field);
    return tbs::kept_object(kFormatType, "get_FileFormatType", self, "FileFormatType", kFormatTypeClass);
}

// The first field whose extension is `extension` (without case, with or
// without its dot), or null.
const FormatRow* row_of_extension(std::u16string extension) {
    if (!extension.empty() && extension[0] == u'.') extension.erase(0, 1);
    for (char16_t& unit : extension)
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    for (const FormatRow& row : kFormats)
        if (testbed::utf8_to_utf16(row.extension) == extension) return &row;
    return nullptr;
}

// FileFormat.GetFormatByExtension: the first field whose extension is the
// name given; null for any other name and for the null string.
void* call_000_GetFormatByExtension(const void* name) {
    tbm::Call call(kFormatType, "call_000_GetFormatByExtension", tbs::StrArg{name});
    if (call.threw() && !tbs::despite_throw(kFormatType, "call_000_GetFormatByExtension"))
        return nullptr;
    if (tb_scripted_result(kFormatType, "GetFormatByExtension"))
        return tbs::result_object(kFormatType, "GetFormatByExtension", kPlainFormat);
    const auto text = tbs::string_text(name);
    const FormatRow* row = text ? row_of_extension(*text) : nullptr;
    return row ? format_field(*row) : nullptr;
}

// FileFormat.Detect: the format of a file told by its content, as the
// library reads a file's first bytes. The stand-ins write every format as
// their scene file, which names on its second line the format it was saved
// in, whatever the file's name. A scene file written before it named its
// format is of the format that its name's extension names, else of the
// format whose save options it was saved with (its "saved-with" line).
// Null for any other content, for a format named that is none of the
// fields, and for an older scene file that tells neither.
void* detected(const std::string& data, const std::optional<std::u16string>& name) {
    std::istringstream in(data);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return nullptr;
    const bool second = static_cast<bool>(std::getline(in, line));
    const std::string format = "format ";
    if (second && line.compare(0, format.size(), format) == 0) {
        const FormatRow* row = row_of_field(line.substr(format.size()));
        return row ? format_field(*row) : nullptr;
    }
    if (name) {
        const std::size_t end = name->find_last_of(u"/\\");
        const std::size_t dot = name->rfind(u'.');
        if (dot != std::u16string::npos && (end == std::u16string::npos || dot > end))
            if (const FormatRow* row = row_of_extension(name->substr(dot + 1)))
                return format_field(*row);
    }
    const std::string prefix = "saved-with Korvex.Kubrix.Formats.";
    if (second && line.compare(0, prefix.size(), prefix) == 0)
        for (const FormatRow& row : kFormats)
            if (row.save && line.substr(prefix.size()) == row.save) return format_field(row);
    return nullptr;
}

// The first bytes of a file that tell its format.
constexpr int64_t kDetectedBytes = 4096;

void* call_000_Detect(const void* stream, const void* name) {
    tbm::Call call(kFormatType, "call_000_Detect", tbs::VarArg{stream}, tbs::StrArg{name});
    if (!tbs::entered(call, kFormatType, "call_000_Detect")) return nullptr;
    if (tb_scripted_result(kFormatType, "Detect"))
        return tbs::result_object(kFormatType, "Detect", kPlainFormat);
    std::string data;
    return tbio::read(stream, kDetectedBytes, &data) ? detected(data, tbs::string_text(name)) : nullptr;
}

void* call_001_Detect(const void* name) {
    tbm::Call call(kFormatType, "call_001_Detect", tbs::StrArg{name});
    if (!tbs::entered(call, kFormatType, "call_001_Detect")) return nullptr;
    if (tb_scripted_result(kFormatType, "Detect"))
        return tbs::result_object(kFormatType, "Detect", kPlainFormat);
    std::string data;
    return tbfs::read_named(name, &data) ? detected(data, tbs::string_text(name)) : nullptr;
}

// CanExport and CanImport: what was kept for the format, else whether it is
// one of the static fields (the stand-ins save and open a scene in each of
// them), unless a result is scripted.
template <const char* Getter, const char* Name>
bool can(void* self) {
    tbm::Call call(kFormatType, Getter, self);
    if (call.threw() || !tbm::require_live(self)) return false;
    if (tb_prop_kind(self, Name) != TB_VAL_ABSENT) return tbs::get_bool(self, Name);
    return tbs::result_int(kFormatType, Getter, format_row(self) != nullptr) != 0;
}

const char kGetCanExport[] = "get_CanExport";
const char kGetCanImport[] = "get_CanImport";
const char kCanExport[] = "CanExport";
const char kCanImport[] = "CanImport";

TB_BINDING_OVERRIDE(kFormatType, {
    {kGetCanExport, tbm::entry<&can<kGetCanExport, kCanExport>>()},
    {kGetCanImport, tbm::entry<&can<kGetCanImport, kCanImport>>()},
    {"call_000_GetFormatByExtension", tbm::entry<&call_000_GetFormatByExtension>()},
    {"call_000_Detect", tbm::entry<&call_000_Detect>()},
    {"call_001_Detect", tbm::entry<&call_001_Detect>()},
    {"call_000_CreateLoadOptions", tbm::entry<&call_000_CreateLoadOptions>()},
    {"call_000_CreateSaveOptions", tbm::entry<&call_000_CreateSaveOptions>()},
    {"get_Extension", tbm::entry<&get_Extension>()},
    {"get_Extensions", tbm::entry<&get_Extensions>()},
    {"get_FileFormatType", tbm::entry<&get_FileFormatType>()},
});

// FileFormatType.Extension: the one kept for it, else its field's.
void* type_get_Extension(void* self) {
    tbm::Call call(kFormatTypeType, "get_Extension", self);
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    if (tb_prop_kind(self, "Extension") != TB_VAL_ABSENT) return tbs::get_string(self, "Extension");
    for (const FormatTypeRow& row : kFormatTypes) {
        auto field = tbg::own(format_type_field(row.field));
        if (tb_handle_same_object(field.get(), self)) return tbm::py_str(testbed::utf8_to_utf16(row.extension));
    }
    return tbm::py_none();
}

TB_BINDING_OVERRIDE(kFormatTypeType, {{"get_Extension", tbm::entry<&type_get_Extension>()}});

// ToString of a file format: its class's name and the static field it is,
// "FileFormat(WavefrontOBJ)", "PlyFormat(PLY)" ("FileFormat()" for another).
std::u16string format_text(void* self) {
    const std::string type = tb_handle_type_name(self);
    const FormatRow* row = format_row(self);
    const std::string field = row ? field_name(*row) : "";
    return testbed::utf8_to_utf16(type.substr(type.rfind('.') + 1) + "(" + field + ")");
}

TB_TO_STRING(kPlainFormat, &format_text);

// Entity codecs (Draco and PLY).
void* decode_text(const std::string& text) { return read_graph(text, nullptr); }

void* decode_file(const void* file_name) {
    std::string text;
    return read_named(file_name, &text) ? decode_text(text) : nullptr;
}

void* decode_stream(const void* stream) {
    std::string text;
    return read_stream(stream, &text) ? decode_text(text) : nullptr;
}

// An entity encoded by a codec is a file of the codec's format.
const char kDracoFormat[] = "Draco";
const char kPlyFormat[] = "PLY";

void encode_stream(const char* format, void* entity, const void* stream, void* options) {
    if (require_entity(entity)) tbio::write(stream, write_graph(entity, format, saved_with(options)));
}

void encode_file(const char* format, void* entity, const void* file_name, void* options) {
    if (require_entity(entity))
        write_named(file_name, write_graph(entity, format, saved_with(options)));
}

void* draco_000_Decode(void* self, const void* a0) {
    tbm::Call call(kDracoType, "call_000_Decode", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kDracoType, "call_000_Decode", self)) return nullptr;
    return decode_file(a0);
}

void* draco_001_Decode(void* self, const void* a0) {
    tbm::Call call(kDracoType, "call_001_Decode", self, tbs::BytesArg{a0});
    if (!tbs::entered(call, kDracoType, "call_001_Decode", self)) return nullptr;
    if (static_cast<const tbg::PyBytesArg*>(a0)->length < 0) {
        tbm::null_argument("data");
        return nullptr;
    }
    return decode_text(tbs::byte_data(a0));
}

void draco_000_Encode(void* self, void* a0, const void* a1, void* a2) {
    tbm::Call call(kDracoType, "call_000_Encode", self, a0, tbs::VarArg{a1}, a2);
    if (call.threw() || !tbm::require_live(self)) return;
    encode_stream(kDracoFormat, a0, a1, a2);
}

void draco_001_Encode(void* self, void* a0, const void* a1, void* a2) {
    tbm::Call call(kDracoType, "call_001_Encode", self, a0, tbs::StrArg{a1}, a2);
    if (call.threw() || !tbm::require_live(self)) return;
    encode_file(kDracoFormat, a0, a1, a2);
}

void* draco_002_Encode(void* self, void* a0, void* a1) {
    tbm::Call call(kDracoType, "call_002_Encode", self, a0, a1);
    if (call.threw() || !tbm::require_live(self) || !require_entity(a0)) return nullptr;
    const std::string data = write_graph(a0, kDracoFormat, saved_with(a1));
    auto builder = reinterpret_cast<tbm::BytesBuilder>(tbm::callbacks().py_bytes_builder);
    return builder(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int32_t>(data.size()));
}

TB_BINDING_OVERRIDE(kDracoType, {
    {"call_000_Decode", tbm::entry<&draco_000_Decode>()},
    {"call_001_Decode", tbm::entry<&draco_001_Decode>()},
    {"call_000_Encode", tbm::entry<&draco_000_Encode>()},
    {"call_001_Encode", tbm::entry<&draco_001_Encode>()},
    {"call_002_Encode", tbm::entry<&draco_002_Encode>()},
});

void ply_000_Encode(void* self, void* a0, const void* a1, void* a2) {
    tbm::Call call(kPlyType, "call_000_Encode", self, a0, tbs::VarArg{a1}, a2);
    if (call.threw() || !tbm::require_live(self)) return;
    encode_stream(kPlyFormat, a0, a1, a2);
}

void ply_001_Encode(void* self, void* a0, const void* a1, void* a2) {
    tbm::Call call(kPlyType, "call_001_Encode", self, a0, tbs::StrArg{a1}, a2);
    if (call.threw() || !tbm::require_live(self)) return;
    encode_file(kPlyFormat, a0, a1, a2);
}

void* ply_000_Decode(void* self, const void* a0, void* a1) {
    tbm::Call call(kPlyType, "call_000_Decode", self, tbs::StrArg{a0}, a1);
    if (!tbs::entered(call, kPlyType, "call_000_Decode", self)) return nullptr;
    return decode_file(a0);
}

void* ply_001_Decode(void* self, const void* a0, void* a1) {
    tbm::Call call(kPlyType, "call_001_Decode", self, tbs::VarArg{a0}, a1);
    if (!tbs::entered(call, kPlyType, "call_001_Decode", self)) return nullptr;
    return decode_stream(a0);
}

TB_BINDING_OVERRIDE(kPlyType, {
    {"call_000_Encode", tbm::entry<&ply_000_Encode>()},
    {"call_001_Encode", tbm::entry<&ply_001_Encode>()},
    {"call_000_Decode", tbm::entry<&ply_000_Decode>()},
    {"call_001_Decode", tbm::entry<&ply_001_Decode>()},
});

// PdfFormat: a document is a scene file; its 3D content is that scene.
void extract(const std::string& document, void* out) {
    if (document.compare(0, sizeof kMagic - 1, kMagic) != 0) {
        tbm::raise("Korvex.Kubrix.ImportException", "The data is not a document of this library.");
        return;
    }
    void* list = tbg_list_new(kBytesList, 1);
    tbg_array_set_bytes(list, 0, document.data(), static_cast<int32_t>(document.size()));
    tbs::return_list(list, out);
}

void extract_scene(const std::string& document, void* out) {
    void* scene = tb_object_new(kScene, 0);
    if (void* read = read_graph(document, scene)) {
        tb_handle_free(read);
    } else {
        tb_handle_free(scene);
        return;
    }
    void* list = tbg_list_new(kSceneList, 1);
    tbg_array_set_object(list, 0, scene);
    tb_handle_free(scene);
    tbs::return_list(list, out);
}

void pdf_000_Extract(void* self, const void* a0, const void* a1, void* out) {
    tbm::Call call(kPdfType, "call_000_Extract", self, tbs::StrArg{a0}, tbs::BytesArg{a1});
    if (call.threw() || !tbm::require_live(self)) return;
    std::string document;
    if (read_named(a0, &document)) extract(document, out);
}

void pdf_001_Extract(void* self, const void* a0, const void* a1, void* out) {
    tbm::Call call(kPdfType, "call_001_Extract", self, tbs::VarArg{a0}, tbs::BytesArg{a1});
    if (call.threw() || !tbm::require_live(self)) return;
    std::string document;
    if (read_stream(a0, &document)) extract(document, out);
}

void pdf_000_ExtractScene(void* self, const void* a0, void* out) {
    tbm::Call call(kPdfType, "call_000_ExtractScene", self, tbs::StrArg{a0});
    if (call.threw() || !tbm::require_live(self)) return;
    std::string document;
    if (read_named(a0, &document)) extract_scene(document, out);
}

void pdf_001_ExtractScene(void* self, const void* a0, const void* a1, void* out) {
    tbm::Call call(kPdfType, "call_001_ExtractScene", self, tbs::StrArg{a0}, tbs::BytesArg{a1});
    if (call.threw() || !tbm::require_live(self)) return;
    std::string document;
    if (read_named(a0, &document)) extract_scene(document, out);
}

void pdf_002_ExtractScene(void* self, const void* a0, const void* a1, void* out) {
    tbm::Call call(kPdfType, "call_002_ExtractScene", self, tbs::VarArg{a0}, tbs::BytesArg{a1});
    if (call.threw() || !tbm::require_live(self)) return;
    std::string document;
    if (read_stream(a0, &document)) extract_scene(document, out);
}

TB_BINDING_OVERRIDE(kPdfType, {
    {"call_000_Extract", tbm::entry<&pdf_000_Extract>()},
    {"call_001_Extract", tbm::entry<&pdf_001_Extract>()},
    {"call_000_ExtractScene", tbm::entry<&pdf_000_ExtractScene>()},
    {"call_001_ExtractScene", tbm::entry<&pdf_001_ExtractScene>()},
    {"call_002_ExtractScene", tbm::entry<&pdf_002_ExtractScene>()},
});

// RvmFormat.LoadAttributes: every node of the scene by name.
void collect_nodes(void* node, std::multimap<std::u16string, void*>* nodes, int depth) {
    if (!node || depth > 256) return;
    nodes->emplace(prop_text(node, "Name"), tb_handle_dup(node));
    for (const auto& child : tbsg::children(node)) collect_nodes(child.get(), nodes, depth + 1);
}

void load_attributes(void* scene, const std::string& text, const void* prefix) {
    if (!scene) {
        tbm::null_argument("scene");
        return;
    }
    if (!tbm::require_live(scene)) return;
    const std::u16string lead = tbs::string_text(prefix).value_or(std::u16string());
    std::multimap<std::u16string, void*> nodes;
    collect_nodes(tbg::own(tb_prop_object(scene, "RootNode")).get(), &nodes, 0);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string node_name, key, value;
        std::u16string node16, key16, value16;
        if (!(row >> node_name >> key >> value)) continue;
        if (!unescape(node_name, &node16) || !unescape(key, &key16) || !unescape(value, &value16)) {
            tbm::raise("System.IO.InvalidDataException", "The data is not an attribute file.");
            break;
        }
        const std::string name = "Property." + testbed::utf16_to_utf8(lead + key16);
        auto range = nodes.equal_range(node16);
        for (auto it = range.first; it != range.second; ++it)
            tb_prop_set_string16(it->second, name.c_str(), reinterpret_cast<const uint16_t*>(value16.data()),
                                 static_cast<int32_t>(value16.size()));
    }
    for (auto& entry : nodes) tb_handle_free(entry.second);
}

void rvm_000_LoadAttributes(void* self, void* a0, const void* a1, const void* a2) {
    tbm::Call call(kRvmType, "call_000_LoadAttributes", self, a0, tbs::StrArg{a1}, tbs::StrArg{a2});
    if (call.threw() || !tbm::require_live(self)) return;
    std::string text;
    if (read_named(a1, &text)) load_attributes(a0, text, a2);
}

void rvm_001_LoadAttributes(void* self, void* a0, const void* a1, const void* a2) {
    tbm::Call call(kRvmType, "call_001_LoadAttributes", self, a0, tbs::VarArg{a1}, tbs::StrArg{a2});
    if (call.threw() || !tbm::require_live(self)) return;
    std::string text;
    if (read_stream(a1, &text)) load_attributes(a0, text, a2);
}

TB_BINDING_OVERRIDE(kRvmType, {
    {"call_000_LoadAttributes", tbm::entry<&rvm_000_LoadAttributes>()},
    {"call_001_LoadAttributes", tbm::entry<&rvm_001_LoadAttributes>()},
});

}  // namespace
