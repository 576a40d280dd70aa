// The exchange service: the managed "Korvex.Marlux.Interop.ExchangeHost",
// through which the native side hands over its callbacks, releases handles,
// boxes structs and asks for managed type names.
#pragma once

#include <string>

// Forward declarations are enough here, since both types appear only behind references and
// pointers.
class HostEnvironment;
struct VariantArg;

// One shared object, reached through get_instance. The calls are const because they only read the
// slots that initialize fills, and before that they have no effect.
class ExchangeHost {
public:
    static constexpr const char* kManagedType = "Korvex.Marlux.Interop.ExchangeHost";

    static ExchangeHost* get_instance();

    // Binds the fifteen managed methods in `assembly`; false at the first
    // that cannot be bound, with error_msg() naming it.
    bool initialize(const char* assembly);
    // Null until initialize has been called; it is set even when the binding then fails.
    const char* get_assembly_name() const { return m_assembly; }
    // Holds the last binding failure. A later success does not clear it, so read it only after
    // initialize returned false.
    const std::string& error_msg() const { return m_error; }

    // Null when the method is not bound.
    std::u16string* get_type_name(void* handle) const;
    void set_exception_callback(void* callback) const;
    void set_catch_and_clear_error_callback(void* callback) const;
    void set_u16_bytes_builder_callback(void* callback) const;
    void set_py_str_builder_callback(void* callback) const;
    void set_py_unraisable_str_builder(void* callback) const;
    void set_py_bytes_builder_callback(void* callback) const;
    void set_py_obj_api_callbacks(void** table) const;
    // Takes an array of tables, one pointer level more than the object API's single table.
    void set_py_static_callbacks(void*** tables) const;
    void set_py_generic_callbacks(void*** tables) const;
    void free_pending_args(VariantArg* arguments, int count) const;
    void free_instance(void* handle) const;
    void free_struct(void* handle) const;
    void init_services() const;
    // Null when the method is not bound, so the caller must be ready for a null box.
    void* box_stc_target(void* struct_handle) const;

private:
    ExchangeHost() = default;
    // Binds one method; on failure it records the message and returns false.
    bool set_method_ptr(const HostEnvironment& host, const char* method, void** slot);

    using get_type_name_fn = std::u16string* (*)(void*);
    using set_callback_fn = void (*)(void*);
    using set_table_fn = void (*)(void**);
    using set_tables_fn = void (*)(void***);
    using free_pending_args_fn = void (*)(VariantArg*, int);
    using free_handle_fn = void (*)(void*);
    using init_services_fn = void (*)();
    using box_fn = void* (*)(void*);

    // These pointers are filled through void**, so each type must match its managed method by
    // hand. Null means unbound, and bound_call tests for it.
    get_type_name_fn m_get_type_name = nullptr;
    set_callback_fn m_set_exception_callback = nullptr;
    set_callback_fn m_set_catch_and_clear_error_callback = nullptr;
    set_callback_fn m_set_u16_bytes_builder_callback = nullptr;
    set_callback_fn m_set_py_str_builder_callback = nullptr;
    set_callback_fn m_set_py_unraisable_str_builder = nullptr;
    set_callback_fn m_set_py_bytes_builder_callback = nullptr;
    set_table_fn m_set_py_obj_api_callbacks = nullptr;
    set_tables_fn m_set_py_static_callbacks = nullptr;
    set_tables_fn m_set_py_generic_callbacks = nullptr;
    free_pending_args_fn m_free_pending_args = nullptr;
    free_handle_fn m_free_instance = nullptr;
    free_handle_fn m_free_struct = nullptr;
    init_services_fn m_init_services = nullptr;
    box_fn m_box_stc_target = nullptr;
    // Borrowed from the caller of initialize, not copied.
    const char* m_assembly = nullptr;
    std::string m_error;
};
