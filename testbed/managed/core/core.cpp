// Part of the managed core, linked into every interop assembly.
// Registry, callback storage and the two exports through which the runtime
// attaches the assembly and resolves its entry points.
#include "core.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "testbed/utf.hpp"

namespace tbm {

namespace {

// One type registration, kept until tbasm_attach passes it on to tb_type_register. An empty base
// or interfaces text stands for "none" and is turned back into NULL there.
struct TypeDecl {
    std::string type, base, interfaces;
    int kind;
};

// Two maps of the same shape, type to method to function: tbasm_resolve looks in classes first and
// lets overrides replace what it found. The vectors keep registration order, which matters for
// texts and keys because their lookups stop at the first match.
struct Registry {
    std::map<std::string, std::map<std::string, void*>> classes;
    std::map<std::string, std::map<std::string, void*>> overrides;
    std::vector<TypeDecl> types;
    std::vector<std::pair<std::string, TextOf>> texts;
    std::vector<std::pair<std::string, KeyOf>> keys;
};

// Created on first use and never destroyed: registrations run during static
// initialisation, in no defined order between files.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

// Never destroyed: managed calls may still come while the process exits.
std::string& attached_name() {
    static std::string* name = new std::string();
    return *name;
}

// A leading "Set" is dropped first, so "SetExceptionCallback" and "ExceptionCallback" find the
// same pointer. An unknown name and a callback not yet set both answer null.
void* callback_by_name(const char* name) {
    Callbacks& cb = callbacks();
    std::string key = name;
    if (key.compare(0, 3, "Set") == 0) key = key.substr(3);
    if (key == "ExceptionCallback") return cb.exception;
    if (key == "CatchAndClearErrorCallback") return cb.catch_and_clear;
    if (key == "U16StrBuilderCallback") return cb.u16_builder;
    if (key == "PyStrBuilderCallback") return cb.py_str_builder;
    if (key == "PyUnraisableStrBuilderCallback") return cb.py_unraisable_builder;
    if (key == "PyBytesBuilderCallback") return cb.py_bytes_builder;
    // The table counts as set once its first slot is filled.
    if (key == "PyObjApiCallbacks") return cb.obj_api[0] ? cb.obj_api : nullptr;
    if (key == "PyObjApi.GetNone") return cb.obj_api[0];
    if (key == "PyObjApi.XIncRef") return cb.obj_api[1];
    if (key == "PyObjApi.XDecRef") return cb.obj_api[2];
    if (key == "PyStaticCallbacks") return cb.static_tables;
    if (key == "PyGenericCallbacks") return cb.generic_tables;
    return nullptr;
}

// Sizes of the static callback sub-tables, in order.
const int kStaticTableSizes[] = {11, 13, 4, 1, 1, 11, 11, 3, 12};

// Both numbers count from 1. Table 3 has 4 entries, so (3, 4) reads tables[2][3] while (3, 5)
// answers null.
void* static_callback(int table, int entry) {
    void*** tables = callbacks().static_tables;
    const int count = static_cast<int>(sizeof kStaticTableSizes / sizeof kStaticTableSizes[0]);
    // The table number is checked before it indexes kStaticTableSizes, so the order of these
    // conditions matters.
    if (!tables || table < 1 || table > count || entry < 1 || entry > kStaticTableSizes[table - 1])
        return nullptr;
    void** sub = tables[table - 1];
    return sub ? sub[entry - 1] : nullptr;
}

int services_initialized() { return callbacks().services_initialized ? 1 : 0; }

// The result says whether the exception could be reported, which needs both the string builder and
// the exception callback.
int raise_now(const char* exception_type, const char* message) {
    return raise(exception_type, message) ? 1 : 0;
}

// tbasm_attach hands out the address of this table, so it must have static storage.
const TbAsmOps kOps = {&callback_by_name, &static_callback, &services_initialized, &raise_now};

}  // namespace

Callbacks& callbacks() {
    static Callbacks instance;
    return instance;
}

// The pointer goes into the stored name and holds only until tbasm_attach assigns that name again;
// before the first attach the text is empty.
const char* assembly_name() { return attached_name().c_str(); }

// Several registrations of one type merge into one method map. A method named twice takes the
// later function, whereas a repeated override aborts.
ClassRegistration::ClassRegistration(const char* type, std::initializer_list<Method> methods) {
    auto& cls = registry().classes[type];
    for (const auto& m : methods) cls[m.name] = m.fn;
}

OverrideRegistration::OverrideRegistration(const char* type,
                                           std::initializer_list<Method> methods)
    : OverrideRegistration(type, methods.begin(), methods.size()) {}

OverrideRegistration::OverrideRegistration(const char* type, const Method* methods,
                                           std::size_t count) {
    auto& cls = registry().overrides[type];
    for (std::size_t i = 0; i < count; ++i) {
        // One entry point has one hand-written body: a second one would
        // silently win or lose by link order.
        if (!cls.emplace(methods[i].name, methods[i].fn).second) {
            std::fprintf(stderr, "testbed: %s::%s is overridden twice\n", type, methods[i].name);
            std::abort();
        }
    }
}

// Looks only in classes, so it still gives the generated function where an override exists and
// tbasm_resolve would answer with the override.
void* generated_entry(const char* type, const char* method) {
    const auto& classes = registry().classes;
    const auto cls = classes.find(type);
    if (cls == classes.end()) return nullptr;
    const auto fn = cls->second.find(method);
    return fn == cls->second.end() ? nullptr : fn->second;
}

TypeRegistration::TypeRegistration(const char* type, const char* base, const char* interfaces,
                                   int kind) {
    registry().types.push_back({type, base ? base : "", interfaces ? interfaces : "", kind});
}

ToStringRegistration::ToStringRegistration(const char* type, TextOf text) {
    registry().texts.emplace_back(type, text);
}

KeyRegistration::KeyRegistration(const char* type, KeyOf key) {
    registry().keys.emplace_back(type, key);
}

// Needs the exact type name: a derived type does not use the key of its base. When the answer is
// false, *key is left untouched.
bool registered_key(void* handle, std::string* key) {
    const char* type = tb_handle_type_name(handle);
    if (!type) return false;
    for (const auto& entry : registry().keys) {
        if (entry.first == type) {
            *key = entry.second(handle);
            return true;
        }
    }
    return false;
}

// Searches twice. An exact type match comes first, so a type's own text wins even if a related
// type was registered earlier; only then does the first registration accepted by
// tb_type_is_assignable apply.
bool registered_text(void* handle, std::u16string* text) {
    const char* type = tb_handle_type_name(handle);
    if (!type) return false;
    const auto& texts = registry().texts;
    for (const auto& entry : texts) {
        if (entry.first == type) {
            *text = entry.second(handle);
            return true;
        }
    }
    for (const auto& entry : texts) {
        if (tb_type_is_assignable(entry.first.c_str(), type)) {
            *text = entry.second(handle);
            return true;
        }
    }
    return false;
}

namespace {

// Builds both texts with the Python string builder and hands them to the exception callback. A
// null type or message is passed on as null, which is not the same as an empty text. Reporting
// does not unwind the C++ stack: the caller still has to return by itself.
bool raise_texts(const char* exception_type, const std::string* message) {
    Callbacks& cb = callbacks();
    auto build = reinterpret_cast<U16Builder>(cb.py_str_builder);
    auto report = reinterpret_cast<ExceptionReporter>(cb.exception);
    if (!build || !report) return false;
    void* type_text = nullptr;
    void* message_text = nullptr;
    if (exception_type) {
        std::u16string units = testbed::utf8_to_utf16(exception_type);
        type_text = build(units.data(), static_cast<int32_t>(units.size()));
    }
    if (message) {
        std::u16string units = testbed::utf8_to_utf16(*message);
        message_text = build(units.data(), static_cast<int32_t>(units.size()));
    }
    report(type_text, message_text);
    return true;
}

}  // namespace

bool raise(const char* exception_type, const char* message) {
    // Null is handled apart because a std::string cannot be built from a null pointer.
    if (!message) return raise_texts(exception_type, nullptr);
    const std::string text(message);
    return raise_texts(exception_type, &text);
}

bool raise(const char* exception_type, const std::string& message) {
    return raise_texts(exception_type, &message);
}

// Answers false whether or not the report went through, so a check can return this call directly.
bool null_argument(const char* parameter) {
    raise("System.ArgumentNullException", std::string("Value cannot be null. (Parameter '") + parameter + "')");
    return false;
}

bool require_handle(void* handle) {
    if (tb_handle_is_live(handle)) return true;
    raise("System.NullReferenceException", "Object reference not set to an instance of an object.");
    return false;
}

bool require_live(void* handle) {
    // Liveness comes first: the message below appends the type name to a std::string, which must
    // not be null.
    if (!require_handle(handle)) return false;
    if (!tb_handle_is_disposed(handle)) return true;
    const std::string message =
        std::string("Cannot access a disposed object.\nObject name: '") + tb_handle_type_name(handle) + "'.";
    raise("System.ObjectDisposedException", message);
    return false;
}

// Refuses only when tbrt_shared answers nonzero and also supplies a text; that text becomes the
// exception's message.
bool require_changeable(void* handle) {
    const char* refusal = nullptr;
    if (!tbrt_shared(handle, &refusal) || !refusal) return true;
    raise("System.ArgumentException", refusal);
    return false;
}

// Must be called while an exception is being handled, that is, from a catch block: the bare throw
// rethrows the current exception to sort it by type, and with none active it would end the
// process.
void escaped() noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            // One is more than zero, so this check always fails and reports the
            // OutOfMemoryException.
            require_room(1, 0);
        } catch (const std::length_error&) {
            // A container asked to grow beyond its maximum size counts as out of memory too.
            require_room(1, 0);
        } catch (...) {
            // What the runtime makes of a native exception it cannot map.
            raise("System.Runtime.InteropServices.SEHException", "External component has thrown an exception.");
        }
    } catch (...) {
        // Reporting failed too (no memory left for the texts): the entry
        // point still answers its failure result.
    }
}

// The limit is inclusive: a count equal to most passes.
bool require_room(int64_t count, int64_t most) {
    if (count <= most) return true;
    raise("System.OutOfMemoryException", "Insufficient memory to continue the execution of the program.");
    return false;
}

namespace {

// Measured on the stand-ins' containers: a property bag entry (its tree
// node, its name and its value), the working copy of an element (its
// record in a vector), and an object's own record.
constexpr int64_t kEntryBytes = 160;
constexpr int64_t kCopyBytes = 64;
constexpr int64_t kObjectBytes = 160;

}  // namespace

// Estimates what one element costs. Content of 10 bytes without an object gives 160 + 64 + 10 =
// 234; a struct with 3 properties adds 160 + 3 * 160 = 640, making 874. Objects of other kinds add
// nothing.
int64_t element_bytes(int64_t content, void* object) {
    int64_t bytes = kEntryBytes + kCopyBytes + content;
    if (object && tb_handle_kind(object) == TB_KIND_STRUCT)
        bytes += kObjectBytes + int64_t{tb_prop_count(object)} * kEntryBytes;
    return bytes;
}

// Checks the element count, then whether times steps of bytes each stay within kMaxGrownBytes.
// Rounding down in the division keeps the test exact: with a limit of 100 and 3 times, 33 bytes
// pass (99) and 34 fail (102).
bool require_memory(int64_t count, int64_t bytes, int64_t times) {
    if (!require_room(count)) return false;
    // Divided, not multiplied: `times` is as large as the count allows.
    if (times <= 0 || bytes <= kMaxGrownBytes / times) return true;
    return require_room(1, 0);
}

// The length passed on counts UTF-16 units, so a character outside the basic plane counts as two.
// Null means that no builder is set.
void* py_str(const std::u16string& text) {
    auto build = reinterpret_cast<U16Builder>(callbacks().py_str_builder);
    return build ? build(text.data(), static_cast<int32_t>(text.size())) : nullptr;
}

void* py_none() {
    auto none = reinterpret_cast<GetNone>(callbacks().obj_api[0]);
    return none ? none() : nullptr;
}

void* u16_buffer(const std::u16string& text) {
    auto build = reinterpret_cast<U16Builder>(callbacks().u16_builder);
    return build ? build(text.data(), static_cast<int32_t>(text.size())) : nullptr;
}

namespace {

// Releases never fail: nothing could be done about a failed one.
bool may_fail(const char* method) {
    // For these two methods take_fault and run_call_hook return without taking anything, so a
    // release does not use up a fault or hook meant for another call.
    return std::strcmp(method, "FreeInstance") != 0 && std::strcmp(method, "FreePendingArgs") != 0;
}

}  // namespace

// One flag per thread, handed out by reference so that callers can set it as well as read it.
bool& callback_failed() {
    thread_local bool failed = false;
    return failed;
}

int& Call::depth() {
    thread_local int calls = 0;
    return calls;
}

// Head of this thread's chain of nested calls, linked through m_outer from the innermost outwards.
Call*& Call::current() {
    thread_local Call* innermost = nullptr;
    return innermost;
}

// The call is unlinked before the injected exception is raised, so whatever the report reaches
// sees the outer call as current. Nothing may leave a destructor, hence the catch around the
// raise.
Call::~Call() {
    current() = m_outer;
    --depth();
    if (m_throw_after.empty()) return;
    try {
        raise("Korvex.Testbed.InjectedFault", "injected into " + m_throw_after);
    } catch (...) {
        // No memory left for the texts: the call ends as if it had not thrown.
    }
}

// Puts the text of each pending argument in place of its marker, working on a copy so that it can
// run again after a later read. A marker no longer present in the arguments is skipped. Escaping
// comes last and so covers the inserted texts too.
std::string Call::text() const {
    std::string text = m_args;
    for (const Pending& p : m_pending) {
        const size_t at = text.find(p.marker);
        if (at != std::string::npos) text.replace(at, p.marker.size(), p.text);
    }
    return printable(text);
}

// Gives a placeholder for an argument whose text is not known yet; until read_logged fills it in,
// text() shows unread there. The index in the marker keeps several pending arguments of one call
// apart. Outside any call, unread itself is returned.
std::string Call::pending(const void* record, const std::string& unread) {
    Call* call = current();
    if (!call) return unread;
    // A marker that no argument text holds: bytes that UTF-8 text never has.
    std::string marker = "\xff\xfe" + std::to_string(call->m_pending.size()) + "\xfe\xff";
    call->m_pending.push_back({record, marker, unread, false});
    return marker;
}

bool Call::awaits(const void* record) {
    for (Call* call = current(); call; call = call->m_outer)
        for (const Pending& p : call->m_pending)
            if (p.record == record && !p.read) return true;
    return false;
}

// Fills in the innermost unread entry for this record and stops there, so one read settles one
// entry. If the call is already in the log, its line is amended; otherwise the text waits in the
// entry.
void Call::read_logged(const void* record, const std::string& text) {
    for (Call* call = current(); call; call = call->m_outer) {
        for (Pending& p : call->m_pending) {
            if (p.record != record || p.read) continue;
            p.read = true;
            p.text = logged(text);
            if (call->m_logged) tbrt_call_log_amend(call->m_id, call->text().c_str());
            return;
        }
    }
}

// A newline becomes \x0a, and a backslash becomes \x5c so that it cannot be mistaken for an
// escape. Bytes from 0x80 up pass unchanged, which keeps UTF-8 intact.
std::string printable(const std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // Unsigned on purpose: as a signed char, UTF-8 bytes would be negative and fall under the
    // control character test.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

// The managed exception that carries a Python error out of a callback. The
// managed type the real interop assembly throws is not known here; a plain
// System.Exception carrying the text keeps what the user needs: the
// formatted Python traceback.
const char kPythonErrorType[] = "System.Exception";

}  // namespace

// Takes the pending Python error as text and reports it as a managed exception. The result is
// false on every path, so it can serve directly as the failure answer.
bool report_python_error() {
    // While the flag is set, a further failure is not reported, so the first exception stands.
    if (callback_failed()) return false;
    callback_failed() = true;
    Callbacks& cb = callbacks();
    auto take = reinterpret_cast<CatchAndClear>(cb.catch_and_clear);
    auto build = reinterpret_cast<U16Builder>(cb.py_str_builder);
    auto report = reinterpret_cast<ExceptionReporter>(cb.exception);
    if (!take || !build || !report) return false;
    void* text = nullptr;
    PyStringArg record{};
    void* message = nullptr;
    if (take(&text, &record) == 0) {
        // Copied before the text is given back: the record points into it.
        const std::u16string units =
            testbed::code_units_to_utf16(record.data, record.length, record.char_width);
        // Slot 2 of the object API is XDecRef: it gives back the reference to the text.
        reinterpret_cast<XRef>(cb.obj_api[2])(text);
        message = build(units.data(), static_cast<int32_t>(units.size()));
    }
    // A callback that answered failure with no Python error pending leaves
    // the exception without a message.
    const std::u16string type = testbed::utf8_to_utf16(kPythonErrorType);
    report(build(type.data(), static_cast<int32_t>(type.size())), message);
    return false;
}

// An injected fault first (a managed exception, or a failure result without
// one), then a scripted exception.
int Call::take_fault(const char* method) {
    const int fault = may_fail(method) ? tbrt_take_fault() : 0;
    // Thrown as a real allocation failure would be, in the type that escaped() reports as an
    // OutOfMemoryException.
    if (fault == TB_FAULT_ALLOC) throw std::bad_alloc();
    return fault;
}

void Call::run_call_hook(const char* method) {
    if (!may_fail(method)) return;
    if (void* hook = tbrt_take_call_hook()) reinterpret_cast<void (*)()>(hook)();
}

// True means that the call must end with its failure result. A fault other than TB_FAULT_THROW
// does so without an exception, and any fault leaves a scripted exception untaken.
bool Call::report_scripted_throw(const char* type, const char* method, int fault) {
    if (fault != 0) {
        if (fault == TB_FAULT_THROW)
            raise("Korvex.Testbed.InjectedFault", std::string("injected into ") + method);
        return true;
    }
    const char* exception_type = nullptr;
    const char* message = nullptr;
    if (!tbrt_take_throw(type, method, &exception_type, &message))
        return false;
    // Copies: the texts live only until the next take on this thread.
    std::string t = exception_type ? exception_type : "";
    std::string m = message ? message : "";
    raise(exception_type ? t.c_str() : nullptr, message ? m.c_str() : nullptr);
    return true;
}

std::string cut_note(int64_t length, const char* unit) {
    return "... " + std::to_string(length) + " " + unit;
}

// The limit counts bytes. The cut moves back over UTF-8 continuation bytes, so a character
// straddling the limit is dropped whole, and the note gives the length before cutting.
std::string logged(std::string text) {
    if (text.size() <= kLoggedChars) return text;
    const size_t length = text.size();
    size_t keep = kLoggedChars;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xc0) == 0x80) --keep;
    text.resize(keep);
    return text + cut_note(static_cast<int64_t>(length), "characters");
}

std::string arg_text(void* handle) {
    if (!handle) return "null";
    const char* type = tb_handle_type_name(handle);
    if (!type) return "<invalid>";
    return std::string(type) + "#" + std::to_string(tb_handle_object_id(handle));
}

// Shows only whether the pointer is set, since an address would differ from run to run.
std::string arg_text(Ptr p) { return p.value ? "ptr" : "null"; }

std::string arg_text(Str s) { return s.value ? "\"" + std::string(s.value) + "\"" : "null"; }

std::string arg_text(bool value) { return value ? "true" : "false"; }

std::string arg_text(int32_t value) { return std::to_string(value); }

std::string arg_text(int64_t value) { return std::to_string(value); }

std::string arg_text(uint32_t value) { return std::to_string(value); }

std::string arg_text(uint64_t value) { return std::to_string(value); }

std::string arg_text(double value) {
    char buffer[32];
    // Seventeen significant digits bring back the same double when read again: 0.1 shows as
    // 0.10000000000000001. The longest result has 24 characters, so the buffer is large enough.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

}  // namespace tbm

extern "C" {

// Answers null, with nothing registered, unless the name is this assembly's own. Otherwise it
// stores the name and registers the collected types in their registration order.
TB_API const TbAsmOps* tbasm_attach(const char* assembly_name) {
    if (!assembly_name || std::strcmp(assembly_name, tbm::own_assembly_name()) != 0)
        return nullptr;
    tbm::attached_name() = assembly_name;
    for (const auto& t : tbm::registry().types)
        tb_type_register(t.type.c_str(), t.base.empty() ? nullptr : t.base.c_str(),
                         t.interfaces.empty() ? nullptr : t.interfaces.c_str(), t.kind);
    return &tbm::kOps;
}

// A method must have a non-null entry in classes to resolve; an override alone is not enough.
// *slot is written only on success.
TB_API int tbasm_resolve(const char* type, const char* method, void** slot) {
    const auto& classes = tbm::registry().classes;
    auto cls = classes.find(type ? type : "");
    if (cls == classes.end()) return TB_E_TYPE_LOAD;
    auto fn = cls->second.find(method ? method : "");
    if (fn == cls->second.end() || !fn->second) return TB_E_MISSING_METHOD;
    *slot = fn->second;
    const auto& overrides = tbm::registry().overrides;
    auto own = overrides.find(type);
    if (own != overrides.end()) {
        auto replaced = own->second.find(method);
        // An override registered with a null function leaves the generated entry in the slot.
        if (replaced != own->second.end() && replaced->second) *slot = replaced->second;
    }
    return 0;
}

}  // extern "C"
