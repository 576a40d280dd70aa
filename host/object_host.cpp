/*
 * Binds the object service's managed methods once and forwards each call through the bound
 * pointer. The constructor takes the assembly name from ExchangeHost and the host from
 * HostEnvironment, then fills the slots by name through set_method_ptr. The first name that fails
 * leaves its text in m_error and sets m_not_valid. The forwarding methods hand their slot and
 * arguments to bound_call, and those that return a value also pass 0 or false.
 */
#include "object_host.h"

#include "bound_call.h"
#include "exchange_host.h"
#include "host_environment.h"

ObjectHost* ObjectHost::get_instance() {
    // Built on the first call; concurrent first calls wait for it. If the constructor throws, no
    // object is kept and the next call builds again.
    static ObjectHost instance;
    return &instance;
}

bool ObjectHost::set_method_ptr(const HostEnvironment& host, const char* method, void** slot) {
    const int status = host.try_create_delegate(m_assembly, kManagedType, method, slot);
    if (status == 0)
        return true;
    // Any non-zero status ends here, kNotBound (-1) included, and is passed on for the text.
    m_error = missing_method_error_message(m_assembly, kManagedType, method, status);
    m_not_valid = true;
    return false;
}

ObjectHost::ObjectHost() : m_assembly(ExchangeHost::get_instance()->get_assembly_name()) {
    // This call may throw, and the constructor then ends before any slot is bound.
    const HostEnvironment& host =
        *HostEnvironment::instance(nullptr, false, nullptr, nullptr, nullptr, nullptr);
    // Takes the member by reference, so the binder writes into the member itself and not into a
    // copy; the cast lets one void** parameter serve every signature.
    auto slot = [](auto& fn) { return reinterpret_cast<void**>(&fn); };
    // The && chain stops at the first failure: if "GetHashOfObj" does not bind, the two string
    // slots are filled, the later names are never tried and m_error names that method. The result
    // is discarded because m_not_valid already holds it.
    static_cast<void>(
        set_method_ptr(host, "ToStringOfObj", slot(m_to_string_of_obj)) &&
        set_method_ptr(host, "ToStringOfStc", slot(m_to_string_of_stc)) &&
        set_method_ptr(host, "GetHashOfObj", slot(m_get_hash_of_obj)) &&
        set_method_ptr(host, "GetHashOfStc", slot(m_get_hash_of_stc)) &&
        set_method_ptr(host, "IsEqualsOfObj", slot(m_equals_of_obj)) &&
        set_method_ptr(host, "IsEqualsOfStc", slot(m_equals_of_stc)) &&
        set_method_ptr(host, "IsTypeOf", slot(m_is_type_of)) &&
        set_method_ptr(host, "GetTypeName", slot(m_get_type_name)) &&
        set_method_ptr(host, "GetObjType", slot(m_get_obj_type)) &&
        set_method_ptr(host, "GetStcType", slot(m_get_stc_type)) &&
        set_method_ptr(host, "Dispose", slot(m_dispose)));
}

int ObjectHost::to_string_of_obj(void* handle, PyObject** out) const {
    return bound_call(m_to_string_of_obj, 0, handle, out);
}
int ObjectHost::to_string_of_stc(void* handle, PyObject** out) const {
    return bound_call(m_to_string_of_stc, 0, handle, out);
}
int ObjectHost::get_hash_code_of_obj(void* handle) const {
    return bound_call(m_get_hash_of_obj, 0, handle);
}
int ObjectHost::get_hash_code_of_stc(void* handle) const {
    return bound_call(m_get_hash_of_stc, 0, handle);
}
bool ObjectHost::equals_of_obj(void* handle, void* other) const {
    return bound_call(m_equals_of_obj, false, handle, other);
}
bool ObjectHost::equals_of_stc(void* handle, void* other) const {
    return bound_call(m_equals_of_stc, false, handle, other);
}
void ObjectHost::is_type_of(void* handle, VariantArg* type) const {
    bound_call(m_is_type_of, handle, type);
}
void ObjectHost::get_type_name(VariantArg* value, void** out) const {
    bound_call(m_get_type_name, value, out);
}
int ObjectHost::get_obj_type(void* handle, void** out) const {
    return bound_call(m_get_obj_type, 0, handle, out);
}
int ObjectHost::get_stc_type(void* handle, void** out) const {
    return bound_call(m_get_stc_type, 0, handle, out);
}
void ObjectHost::dispose(void* handle) const {
    bound_call(m_dispose, handle);
}
