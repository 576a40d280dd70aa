// Managed core of the interop assemblies: what every binding class uses.
//
// A binding class is a set of plain native functions registered under the
// managed full name of its class, by static initialisation, from any
// source file linked into the assembly:
//
//     TB_BINDING_CLASS("Korvex.Marlux.Interop.ExchangeHost", {
//         {"GetTypeName", tbm::entry<&GetTypeName>()},
//         {"FreeInstance", tbm::entry<&FreeInstance>()},
//     });
//
// Several registrations of the same class add up. Managed types that the
// type table should know are declared the same way:
//
//     TB_MANAGED_TYPE("System.Drawing.Bitmap", "System.Drawing.Image",
//                     "System.IDisposable", TB_KIND_OBJECT);
//
// Hand-written behaviour replaces generated stubs entry point by entry point,
// whatever the order of static initialisation between files; only entry
// points that the class registers can be overridden (so an entry point the
// description drops stays missing):
//
//     TB_BINDING_OVERRIDE("WrpNs_System.WrpNs_Drawing.WrpCs_Point_DC6A195F", {
//         {"call_000_Offset", tbm::entry<&offset_by>()},
//     });
//
// Every entry point starts with a tbm::Call, which writes the call log (its
// arguments decoded to text only while the runtime logs calls) and reports a
// scripted exception:
//
//     static int32_t GetHash(void* handle) {
//         tbm::Call call(kType, "GetHash", handle);
//         if (call.threw() || !tbm::require_live(handle)) return 0;
//         ...
//     }
#ifndef KORVEX_TESTBED_MANAGED_CORE_HPP
#define KORVEX_TESTBED_MANAGED_CORE_HPP

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "testbed/runtime_api.h"

// The text record the product passes and fills (layout fixed by the
// product): a view of the text's own characters.
struct PyStringArg {
    int32_t length;
    int32_t char_width;
    const void* data;
};

namespace tbm {

// Callback signatures of the native side (Python objects are opaque).
using U16Builder = void* (*)(const char16_t* units, int32_t count);
using BytesBuilder = void* (*)(const uint8_t* bytes, int32_t count);
using ExceptionReporter = void (*)(void* type_name, void* message);
using CatchAndClear = int (*)(void** text_out, void* argument_out);
using GetNone = void* (*)();
using XRef = void (*)(void*);

// The callbacks handed over by the native side, kept per assembly for the
// life of the process.
struct Callbacks {
    void* exception = nullptr;
    void* catch_and_clear = nullptr;
    void* u16_builder = nullptr;
    void* py_str_builder = nullptr;
    void* py_unraisable_builder = nullptr;
    void* py_bytes_builder = nullptr;
    void* obj_api[3] = {nullptr, nullptr, nullptr};  // get_none, xincref, xdecref
    void*** static_tables = nullptr;
    void*** generic_tables = nullptr;
    bool services_initialized = false;
};

Callbacks& callbacks();

// Name under which the runtime attached this assembly.
const char* assembly_name();
// Name this assembly answers to (defined per assembly).
const char* own_assembly_name();

// Registry.
struct Method {
    const char* name;
    void* fn;
};

// The boundary of an entry point: no C++ exception leaves it. What the
// model lets out becomes the managed exception a runtime reports for it
// (escaped()), and the entry point answers its failure result (0, null,
// false), as after any managed exception. tbm::entry<&fn>() is the entry
// point of `fn` that the registry hands out.
void escaped() noexcept;

template <auto F>
struct Boundary;

template <typename R, typename... A, R (*F)(A...)>
struct Boundary<F> {
    static R call(A... arguments) noexcept {
        try {
            return F(arguments...);
        } catch (...) {
            escaped();
        }
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

template <auto F>
inline void* entry() {
    return reinterpret_cast<void*>(&Boundary<F>::call);
}

struct ClassRegistration {
    ClassRegistration(const char* type, std::initializer_list<Method> methods);
};

struct OverrideRegistration {
    OverrideRegistration(const char* type, std::initializer_list<Method> methods);
    OverrideRegistration(const char* type, const Method* methods, std::size_t count);
};

// The generated stub of an entry point (what the class registered), null
// when there is none: hand-written behaviour that only adds a check before
// the stub's own work calls it.
void* generated_entry(const char* type, const char* method);

struct TypeRegistration {
    TypeRegistration(const char* type, const char* base, const char* interfaces, int kind);
};

// Object.ToString of the objects of a managed type (and of the types
// assignable to it) where the library's class answers more than its type
// name, registered by static initialisation:
//
//     TB_TO_STRING("Korvex.Kubrix.Node", &node_text);
using TextOf = std::u16string (*)(void* handle);
struct ToStringRegistration {
    ToStringRegistration(const char* type, TextOf text);
};
// The registered text of the object (the registration of its own type
// first, else of a type it is assignable to); false when none fits.
bool registered_text(void* handle, std::u16string* text);

// Object.Equals and GetHashCode of the objects of a managed type whose
// library class compares them by value (an ImageFormat by its Guid): the
// key of an object, registered by static initialisation; two objects of
// the type are equal when their keys are, and hash as their key does.
//
//     TB_EQUAL_BY_KEY("System.Drawing.Imaging.ImageFormat", &guid_of);
using KeyOf = std::string (*)(void* handle);
struct KeyRegistration {
    KeyRegistration(const char* type, KeyOf key);
};
// The key of the object when its type registered one; false otherwise.
bool registered_key(void* handle, std::string* key);

// Managed exceptions, reported through the stored callbacks: both texts
// built with the Python string builder (NULL text: absent), then the
// exception callback. Does nothing before the callbacks are handed over.
// Returns true when the exception callback was called. The message is
// taken with its length: a text holding a NUL (a file name) is never cut.
bool raise(const char* exception_type, const char* message);
bool raise(const char* exception_type, const std::string& message);
// The most items a managed collection grows to: beyond it the runtime runs
// out of memory (the stand-ins' property bags would take minutes to get
// there). False after raising OutOfMemoryException for a count beyond
// `most`.
constexpr int64_t kMaxGrownItems = int64_t{1} << 24;
bool require_room(int64_t count, int64_t most = kMaxGrownItems);
// The most memory the elements one growth makes may take: the stand-ins
// keep every element in a property bag entry of its own, so a collection
// far below kMaxGrownItems may already need more than the process can map.
constexpr int64_t kMaxGrownBytes = int64_t{512} << 20;
// What one element of a stand-in collection takes in memory: its entry in
// the collection's property bag and the copy a growth works on, the
// `content` bytes those two keep of its value, and for a struct (`object`,
// which the bag stores a copy of) that copy with its properties.
int64_t element_bytes(int64_t content, void* object = nullptr);
// What the `count` elements of a collection take together: element_bytes of
// what `element(i)` gives, {content bytes, struct or null}, read one at a
// time, so nothing of the collection's size is allocated.
template <class Element>
int64_t elements_bytes(int64_t count, Element element) {
    int64_t bytes = 0;
    for (int64_t i = 0; i < count; ++i) {
        const auto kept = element(i);
        bytes += element_bytes(kept.first, kept.second);
    }
    return bytes;
}
// require_room for a collection grown to `count` elements, which is also
// refused (with the same exception) when its elements, taking `bytes`
// together (element_bytes of each) and made `times` over (a repeated
// list), would take more than kMaxGrownBytes. Nothing is allocated here.
bool require_memory(int64_t count, int64_t bytes, int64_t times = 1);
// Runs `grow`, which grows a store; an allocation that fails there is the
// managed OutOfMemoryException, as a runtime reports it, never an abort.
// False when it failed.
template <typename F>
bool grown(F&& grow) {
    try {
        grow();
        return true;
    } catch (const std::bad_alloc&) {
        require_room(1, 0);
        return false;
    }
}
// ArgumentNullException "Value cannot be null. (Parameter '<parameter>')",
// as the library refuses a null argument; false.
bool null_argument(const char* parameter);
// False after raising NullReferenceException for a null or dead handle,
// or ObjectDisposedException for an object that was disposed: every member
// of a disposed object refuses to work, as the library's do.
bool require_live(void* handle);
// False after raising NullReferenceException for a null or dead handle
// only: the members of System.Object (ToString, Equals, GetHashCode,
// GetType) and Dispose itself still answer on a disposed object.
bool require_handle(void* handle);
// False after raising the ArgumentException of an object the library shares
// and refuses to change (a predefined pen or brush, tbrt_share): every member
// that would change an object of a class the library hands out so, and
// Dispose, call it before their work, so the object stays as it was.
bool require_changeable(void* handle);

// Builders of the native side; NULL when the builder was not handed over
// (or failed).
void* py_str(const std::u16string& text);
void* u16_buffer(const std::u16string& text);
// A new reference to None (the callback answers a new one).
void* py_none();

// Decoded argument texts for the call log.
struct Ptr {
    const void* value;
};  // a raw pointer (callback, table, out-pointer): "ptr" or "null"
struct Str {
    const char* value;
};  // a UTF-8 text, quoted; "null" for NULL

std::string arg_text(void* handle);  // "Type#id", "null" or "<invalid>"
std::string arg_text(Ptr p);
std::string arg_text(Str s);
std::string arg_text(bool value);
std::string arg_text(int32_t value);
std::string arg_text(int64_t value);
std::string arg_text(uint32_t value);
std::string arg_text(uint64_t value);
std::string arg_text(double value);
// A text the caller builds (a function returning it), built only when the
// call is logged.
template <typename F, typename = decltype(std::string(std::declval<const F&>()()))>
std::string arg_text(const F& text) {
    return text();
}

// The call log keeps at most kLoggedChars characters of an argument's
// text: a longer one keeps its first ones (never half a character), then
// cut_note of its whole length, "... 20971520 characters". The texts of
// bytes and strings are built cut: the first kLoggedChars / 4 of their
// bytes or units, then the note ("... 20971520 bytes"), so a large
// argument costs the log what a small one does.
constexpr size_t kLoggedChars = 1024;
std::string cut_note(int64_t length, const char* unit);
std::string logged(std::string text);

inline std::string args() { return std::string(); }

template <typename T, typename... Rest>
std::string args(T first, Rest... rest) {
    std::string text = logged(arg_text(first));
    if (sizeof...(rest) > 0) text += ", " + args(rest...);
    return text;
}

// Set when a Python callback failed during the current managed call (its
// error already taken and reported as a managed exception, see
// report_python_error): like managed code whose callback threw, the call
// reads nothing more from Python.
bool& callback_failed();

// What managed code does after a callback of the native side answered
// failure: it takes the pending Python error as text through the
// catch-and-clear callback (the formatted traceback) and throws a managed
// exception carrying that text, which the exception callback reports. Sets
// callback_failed(); a second failure of the same call reports nothing more.
// Returns false, so that a reader can answer it.
bool report_python_error();

// The text of a call log entry as the log keeps it: control characters and
// the backslash escaped ("\x00"), so an embedded NUL or tab never cuts or
// splits the entry.
std::string printable(const std::string& text);

// One managed call: logged on construction with the texts of its arguments
// (arg_text of each), unless the runtime's call logging is off; threw() is
// true when a scripted exception was reported (the entry point returns a
// default).
class Call {
public:
    template <typename... Args>
    Call(const char* type, const char* method, const Args&... arguments) : m_outer(current()) {
        const int fault = take_fault(method);  // an allocation fault throws here
        if (depth()++ == 0) callback_failed() = false;
        current() = this;
        try {
            if (tb_call_logging()) {
                m_logged = true;
                m_args = args(arguments...);
                m_id = tbrt_call_log_append(assembly_name(), type, method, text().c_str());
            }
            if (fault == TB_FAULT_THROW_AFTER)
                m_throw_after = method;  // reported by the destructor, the work done
            else
                m_threw = report_scripted_throw(type, method, fault);
        } catch (...) {
            current() = m_outer;
            --depth();
            throw;
        }
        run_call_hook(method);
    }
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    bool threw() const { return m_threw; }

    // An argument that managed code reads through the callbacks while the
    // call runs (a Python list or sequence): logged as `unread` until the
    // call reads it, then as what that read gave (read_logged), so the log
    // never reads Python a second time. For arg_text, while a call is built.
    static std::string pending(const void* record, const std::string& unread);
    // True when a logged call of this thread waits for the text of `record`.
    static bool awaits(const void* record);
    // The text of `record` as the call's one read gave it.
    static void read_logged(const void* record, const std::string& text);

private:
    struct Pending {
        const void* record;
        std::string marker, text;
        bool read;
    };
    // Calls made while one runs (the model's own steps) are part of it.
    static int& depth();
    static Call*& current();
    // The injected fault this call takes (TB_FAULT_*, 0 for none); an
    // allocation fault is std::bad_alloc thrown, as by a model's allocation
    // that failed.
    static int take_fault(const char* method);
    static bool report_scripted_throw(const char* type, const char* method, int fault);
    // Runs the hook armed for this call (tb_call_hook_arm), if any.
    static void run_call_hook(const char* method);
    std::string text() const;
    Call* m_outer;
    bool m_threw = false;
    bool m_logged = false;
    int64_t m_id = -1;
    std::string m_args;
    std::vector<Pending> m_pending;
    // The method an injected TB_FAULT_THROW_AFTER names; empty otherwise.
    std::string m_throw_after;
};

}  // namespace tbm

#define TB_PP_CAT_(a, b) a##b
#define TB_PP_CAT(a, b) TB_PP_CAT_(a, b)

#define TB_TO_STRING(type, text)                                                      \
    static const ::tbm::ToStringRegistration TB_PP_CAT(tb_to_string_, __COUNTER__)(type, text)

#define TB_EQUAL_BY_KEY(type, key)                                                   \
    static const ::tbm::KeyRegistration TB_PP_CAT(tb_key_, __COUNTER__)(type, key)

#define TB_BINDING_CLASS(type, ...)                                                      \
    static const ::tbm::ClassRegistration TB_PP_CAT(tb_binding_class_, __COUNTER__)( \
        type, __VA_ARGS__)

#define TB_BINDING_OVERRIDE(type, ...)                                                       \
    static const ::tbm::OverrideRegistration TB_PP_CAT(tb_binding_override_, __COUNTER__)( \
        type, __VA_ARGS__)

#define TB_MANAGED_TYPE(type, base, interfaces, kind)                                   \
    static const ::tbm::TypeRegistration TB_PP_CAT(tb_managed_type_, __COUNTER__)( \
        type, base, interfaces, kind)

#endif
