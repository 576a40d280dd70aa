/*
 * Looks up the managed exchange methods by name and keeps each one as a function pointer for
 * native code to call. initialize stores the assembly name, takes the HostEnvironment opened
 * earlier and fills the slots in a fixed order; after that the other calls simply forward through
 * bound_call. A slot left unfilled makes its call do nothing or return null, so a failed binding
 * shows only in the result of initialize and in the error text.
 */
#include "exchange_host.h"

#include "bound_call.h"
#include "host_environment.h"

ExchangeHost* ExchangeHost::get_instance() {
    static ExchangeHost instance;
    return &instance;
}

// Has the host write the delegate's pointer into the slot. Status 0 is the only success; any other
// status is put into m_error with the names that were asked for. m_assembly must be set before
// this runs.
bool ExchangeHost::set_method_ptr(const HostEnvironment& host, const char* method,
                                  void** slot) {
    const int status = host.try_create_delegate(m_assembly, kManagedType, method, slot);
    if (status == 0)
        return true;
    m_error = missing_method_error_message(m_assembly, kManagedType, method, status);
    return false;
}

bool ExchangeHost::initialize(const char* assembly) {
    // Only the pointer is kept, so the string must live as long as the name is used.
    m_assembly = assembly;
    // The null arguments can only fetch a host that is already open. With none open, the null
    // maker leads to std::logic_error instead of a false result, and a stored start-up failure is
    // rethrown from here as well.
    const HostEnvironment& host =
        *HostEnvironment::instance(nullptr, false, nullptr, nullptr, nullptr, nullptr);
    // Passes the address of a typed function pointer as the void** the host fills, so the compiler
    // no longer checks the signature. The && chain stops at the first failure: if the third method
    // is missing on a first call, two slots are set and the other thirteen stay null.
    auto slot = [](auto& fn) { return reinterpret_cast<void**>(&fn); };
    // The unraisable string builder is bound before the plain one.
    return set_method_ptr(host, "GetTypeName", slot(m_get_type_name)) &&
           set_method_ptr(host, "SetExceptionCallback", slot(m_set_exception_callback)) &&
           set_method_ptr(host, "SetCatchAndClearErrorCallback",
                          slot(m_set_catch_and_clear_error_callback)) &&
           set_method_ptr(host, "SetU16StrBuilderCallback",
                          slot(m_set_u16_bytes_builder_callback)) &&
           set_method_ptr(host, "SetPyUnraisableStrBuilderCallback",
                          slot(m_set_py_unraisable_str_builder)) &&
           set_method_ptr(host, "SetPyStrBuilderCallback", slot(m_set_py_str_builder_callback)) &&
           set_method_ptr(host, "SetPyBytesBuilderCallback",
                          slot(m_set_py_bytes_builder_callback)) &&
           set_method_ptr(host, "SetPyObjApiCallbacks", slot(m_set_py_obj_api_callbacks)) &&
           set_method_ptr(host, "SetPyStaticCallbacks", slot(m_set_py_static_callbacks)) &&
           set_method_ptr(host, "SetPyGenericCallbacks", slot(m_set_py_generic_callbacks)) &&
           set_method_ptr(host, "FreePendingArgs", slot(m_free_pending_args)) &&
           set_method_ptr(host, "FreeInstance", slot(m_free_instance)) &&
           set_method_ptr(host, "FreeInstance", slot(m_free_struct)) &&
           set_method_ptr(host, "InitServices", slot(m_init_services)) &&
           set_method_ptr(host, "BoxStcTarget", slot(m_box_stc_target));
}

std::u16string* ExchangeHost::get_type_name(void* handle) const {
    // The cast gives the fallback the type of the function's result; a bare nullptr would make the
    // deduction of R fail.
    return bound_call(m_get_type_name, static_cast<std::u16string*>(nullptr), handle);
}
void ExchangeHost::set_exception_callback(void* callback) const {
    bound_call(m_set_exception_callback, callback);
}
void ExchangeHost::set_catch_and_clear_error_callback(void* callback) const {
    bound_call(m_set_catch_and_clear_error_callback, callback);
}
void ExchangeHost::set_u16_bytes_builder_callback(void* callback) const {
    bound_call(m_set_u16_bytes_builder_callback, callback);
}
void ExchangeHost::set_py_str_builder_callback(void* callback) const {
    bound_call(m_set_py_str_builder_callback, callback);
}
void ExchangeHost::set_py_unraisable_str_builder(void* callback) const {
    bound_call(m_set_py_unraisable_str_builder, callback);
}
void ExchangeHost::set_py_bytes_builder_callback(void* callback) const {
    bound_call(m_set_py_bytes_builder_callback, callback);
}
void ExchangeHost::set_py_obj_api_callbacks(void** table) const {
    bound_call(m_set_py_obj_api_callbacks, table);
}
void ExchangeHost::set_py_static_callbacks(void*** tables) const {
    bound_call(m_set_py_static_callbacks, tables);
}
void ExchangeHost::set_py_generic_callbacks(void*** tables) const {
    bound_call(m_set_py_generic_callbacks, tables);
}
void ExchangeHost::free_pending_args(VariantArg* arguments, int count) const {
    bound_call(m_free_pending_args, arguments, count);
}
void ExchangeHost::free_instance(void* handle) const {
    bound_call(m_free_instance, handle);
}
void ExchangeHost::free_struct(void* handle) const {
    bound_call(m_free_struct, handle);
}
void ExchangeHost::init_services() const {
    bound_call(m_init_services);
}
void* ExchangeHost::box_stc_target(void* struct_handle) const {
    return bound_call(m_box_stc_target, static_cast<void*>(nullptr), struct_handle);
}
