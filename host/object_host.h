// The object service: the managed "Korvex.Marlux.Interop.ObjectHost", which
// answers string, hash, equality and type questions for object and struct
// handles, and disposes objects.
#pragma once

#include <string>

// Repeats Python's own declaration of PyObject, so this header does not need Python.h; C++ allows
// the same typedef twice when a file includes both.
struct _object;
typedef struct _object PyObject;
struct VariantArg;
class HostEnvironment;

// The slots are filled during construction, and the public calls are const and only read them.
// When is_not_valid() is true, binding stopped early and the slots after the failing one are still
// null.
class ObjectHost {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.ObjectHost";

    // Binds the eleven managed methods on first use and keeps the outcome.
    static ObjectHost* get_instance();

    bool is_not_valid() const { return m_not_valid; }
    // Empty unless is_not_valid() is true, since set_method_ptr writes both together.
    const std::string& error_msg() const { return m_error; }

    // The _obj and _stc forms share a signature, and a handle is a bare void*, so nothing here can
    // detect a mismatch: the caller must pick the form that fits the handle.
    int to_string_of_obj(void* handle, PyObject** out) const;
    int to_string_of_stc(void* handle, PyObject** out) const;
    int get_hash_code_of_obj(void* handle) const;
    int get_hash_code_of_stc(void* handle) const;
    bool equals_of_obj(void* handle, void* other) const;
    bool equals_of_stc(void* handle, void* other) const;
    void is_type_of(void* handle, VariantArg* type) const;
    void get_type_name(VariantArg* value, void** out) const;
    int get_obj_type(void* handle, void** out) const;
    int get_stc_type(void* handle, void** out) const;
    void dispose(void* handle) const;

private:
    ObjectHost();
    bool set_method_ptr(const HostEnvironment& host, const char* method, void** slot);

    using to_string_fn = int (*)(void*, PyObject**);
    using hash_fn = int (*)(void*);
    using equals_fn = bool (*)(void*, void*);
    using is_type_of_fn = void (*)(void*, VariantArg*);
    using get_type_name_fn = void (*)(VariantArg*, void**);
    using get_type_fn = int (*)(void*, void**);
    using dispose_fn = void (*)(void*);

    // The constructor binds the slots in the order they are declared here.
    to_string_fn m_to_string_of_obj = nullptr;
    to_string_fn m_to_string_of_stc = nullptr;
    hash_fn m_get_hash_of_obj = nullptr;
    hash_fn m_get_hash_of_stc = nullptr;
    equals_fn m_equals_of_obj = nullptr;
    equals_fn m_equals_of_stc = nullptr;
    is_type_of_fn m_is_type_of = nullptr;
    get_type_name_fn m_get_type_name = nullptr;
    get_type_fn m_get_obj_type = nullptr;
    get_type_fn m_get_stc_type = nullptr;
    dispose_fn m_dispose = nullptr;
    // Only the pointer is held, so the text must outlive this object. It has to be set before the
    // first set_method_ptr call, which reads it.
    const char* m_assembly = nullptr;
    bool m_not_valid = false;
    std::string m_error;
};
