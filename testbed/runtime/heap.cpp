// The managed heap shared by every interop assembly of the process: handle
// records, object states with their property bags, and the type table.
#include <algorithm>
#include <cstring>
#include <set>

#include "state.hpp"
#include "testbed/utf.hpp"

namespace tbrt {

// Implements the managed objects behind the opaque handles. A handle is a record that holds a
// share in an object; several handles can lead to one object, and each is freed by itself.
// Functions check a handle against the set of live records before reading it, so a dead one gives
// a neutral result. Objects keep their properties in an ordered bag of typed values, where structs
// are copied in and out and other objects are shared. The type table answers questions about
// bases, interfaces and keys. All of it uses the shared State under its recursive mutex.
uint64_t type_key_of(const std::string& name) {
    return testbed::fnv1a64(name.data(), name.size());
}

void register_type(State& st, const std::string& name, const std::string& base,
                   const std::vector<std::string>& interfaces, int kind) {
    // Registering a name again replaces its base, interfaces and kind.
    TypeInfo& info = st.types[name];
    info.name = name;
    info.base = base;
    info.interfaces = interfaces;
    info.kind = kind;
    info.key = type_key_of(name);
    // The reverse entry lets tb_type_name_of_key get from the hash back to the name.
    st.type_by_key[info.key] = name;
}

Object::~Object() {
    // A long chain of objects, each the last holder of the next, would nest one destructor per
    // link and could exhaust the stack. The list turns that into a loop. For A to B to C,
    // destroying A takes B out; then C is taken out of B before B is freed.
    std::vector<std::shared_ptr<Object>> last_holds;
    const auto take = [&last_holds](Object& from) {
        // A count of 1 means this property is the last holder. Objects held elsewhere too are left
        // alone and merely lose one share.
        for (auto& p : from.props)
            if (p.second.obj && p.second.obj.use_count() == 1)
                last_holds.push_back(std::move(p.second.obj));
    };
    take(*this);
    while (!last_holds.empty()) {
        const std::shared_ptr<Object> next = std::move(last_holds.back());
        last_holds.pop_back();
        take(*next);  // what it alone holds is freed here, not inside it
    }
}

HandleRecord* live_record(State& st, void* handle) {
    auto* record = static_cast<HandleRecord*>(handle);
    // The pointer is only looked up in the set, not read, so a stale or foreign handle does no
    // harm here. The caller must hold the lock, and use the record only while holding it.
    return handle && st.live.count(record) ? record : nullptr;
}

// Adds one more holder of the object. The record has its own copy of the type name, and it stays
// in the live set until tb_handle_free takes it out.
void* new_handle(State& st, const std::shared_ptr<Object>& obj) {
    auto* record = new HandleRecord();
    record->type_name = obj->type_name;
    record->type_key = obj->type_key;
    record->kind = obj->kind;
    record->obj = obj;
    st.live.insert(record);
    return record;
}

std::shared_ptr<Object> new_object(State& st, const std::string& type, int kind) {
    auto obj = std::make_shared<Object>();
    obj->type_name = type;
    obj->type_key = type_key_of(type);
    // Kind 0 leaves the choice to the type table. Only a registered struct becomes a struct; an
    // unknown type or an interface gives a plain object.
    if (kind == 0) {
        auto it = st.types.find(type);
        kind = it != st.types.end() && it->second.kind == TB_KIND_STRUCT ? TB_KIND_STRUCT
                                                                          : TB_KIND_OBJECT;
    }
    obj->kind = kind;
    obj->id = st.next_object_id++;
    return obj;
}

namespace {

// A struct is copied when it is stored or read back, as a value would be.
std::shared_ptr<Object> copy_object(State& st, const Object& from, int kind) {
    // Only the properties come along. The copy has a new id, and the disposed and shared marks and
    // attached data stay with the source. The kind is a parameter so that boxing can turn a struct
    // into an object.
    auto obj = new_object(st, from.type_name, kind);
    obj->props = from.props;
    // Copying the bag copies pointers, so a nested struct would still be shared with the source.
    // It gets its own copy, while other nested objects remain shared on purpose.
    for (auto& p : obj->props)
        if (p.second.kind == TB_VAL_OBJECT && p.second.obj->kind == TB_KIND_STRUCT)
            p.second.obj = copy_object(st, *p.second.obj, TB_KIND_STRUCT);
    return obj;
}

// Declared ahead because the two comparisons call each other for nested structs.
bool values_equal(const Value& a, const Value& b);

bool objects_equal(const Object& a, const Object& b) {
    if (&a == &b) return true;
    // Anything but two structs is equal only to itself.
    if (a.kind != TB_KIND_STRUCT || b.kind != TB_KIND_STRUCT) return false;
    if (a.type_name != b.type_name || a.props.size() != b.props.size()) return false;
    // The bags are sorted by name, so equal ones line up pair by pair. The size check above keeps
    // the second iterator within its bag.
    for (auto ia = a.props.begin(), ib = b.props.begin(); ia != a.props.end(); ++ia, ++ib)
        if (ia->first != ib->first || !values_equal(ia->second, ib->second)) return false;
    return true;
}

bool values_equal(const Value& a, const Value& b) {
    // Values of different kinds are unequal even if they look alike, such as the integer 1 and
    // true.
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case TB_VAL_INT:
        case TB_VAL_BOOL: return a.i == b.i;
        // NaN is not equal to itself, so a struct holding one differs from its own copy.
        case TB_VAL_DOUBLE: return a.d == b.d;
        case TB_VAL_STRING: return a.s == b.s;
        case TB_VAL_OBJECT: return objects_equal(*a.obj, *b.obj);
        // Null values carry no content, so matching kinds are enough.
        default: return true;
    }
}

// Follows objects_equal: whatever makes two structs differ there goes into the hash, and structs
// that are equal there must hash alike. The running hash is passed along so that nested structs
// continue it.
uint32_t hash_value_bag(const Object& obj, uint32_t h) {
    h = testbed::fnv1a32(obj.type_name.data(), obj.type_name.size(), h);
    for (const auto& p : obj.props) {
        const Value& v = p.second;
        h = testbed::fnv1a32(p.first.data(), p.first.size(), h);
        h = testbed::fnv1a32(&v.kind, sizeof v.kind, h);
        switch (v.kind) {
            case TB_VAL_INT:
            case TB_VAL_BOOL: h = testbed::fnv1a32(&v.i, sizeof v.i, h); break;
            case TB_VAL_DOUBLE: {
                double d = v.d == 0 ? 0.0 : v.d;  // -0.0 equals 0.0
                h = testbed::fnv1a32(&d, sizeof d, h);
                break;
            }
            // The length is in 16-bit units, hence the doubling to bytes.
            case TB_VAL_STRING: h = testbed::fnv1a32(v.s.data(), v.s.size() * 2, h); break;
            case TB_VAL_OBJECT:
                // Nested structs count by content, other objects by identity, just as they are
                // compared.
                if (v.obj->kind == TB_KIND_STRUCT)
                    h = hash_value_bag(*v.obj, h);
                else
                    h = testbed::fnv1a32(&v.obj->id, sizeof v.obj->id, h);
                break;
            default: break;
        }
    }
    return h;
}

// The result points into the object's bag, so it can be used only while the caller's lock is held.
const Value* find_prop(State& st, void* handle, const char* name) {
    HandleRecord* r = live_record(st, handle);
    if (!r || !name) return nullptr;
    auto it = r->obj->props.find(name);
    return it == r->obj->props.end() ? nullptr : &it->second;
}

int set_prop(void* handle, const char* name, Value value) {
    State& st = state();
    std::lock_guard<std::recursive_mutex> lock(st.mu);
    HandleRecord* r = live_record(st, handle);
    if (!r || !name) return 0;
    r->obj->props[name] = std::move(value);
    // Names starting with '#' are elements. Their version goes up on each store, even of an equal
    // value, so a reader can notice that the elements changed.
    if (name[0] == '#') ++r->obj->elements_version;
    return 1;
}

bool assignable(const State& st, const std::string& target, const std::string& source,
                std::set<std::string>& seen) {
    // Compared before the table lookup, so an interface that a type lists but nobody registered is
    // still found.
    if (target == source) return true;
    // Each type is visited once. This ends the walk if the registered types form a cycle, and
    // saves repeated work when an interface is reached along several paths.
    if (!seen.insert(source).second) return false;
    auto it = st.types.find(source);
    if (it == st.types.end()) return false;
    for (const auto& i : it->second.interfaces)
        if (assignable(st, target, i, seen)) return true;
    return !it->second.base.empty() && assignable(st, target, it->second.base, seen);
}

const TypeInfo* find_type(State& st, const char* name) {
    if (!name) return nullptr;
    auto it = st.types.find(name);
    return it == st.types.end() ? nullptr : &it->second;
}

// Each thread has one buffer, so text returned from it lasts until the same thread asks for
// another string.
std::string& text_buffer() {
    thread_local std::string buffer;
    return buffer;
}

}  // namespace
}  // namespace tbrt

using namespace tbrt;

// The lock lasts until the enclosing block ends. Locals declared before the macro are destroyed
// after the unlock, which several functions below depend on. The mutex is recursive, so a function
// holding it may call another that locks.
#define TB_LOCK                  \
    State& st = state();         \
    std::lock_guard<std::recursive_mutex> lock(st.mu)

extern "C" {

TB_API int64_t tb_live_handles(void) {
    TB_LOCK;
    return static_cast<int64_t>(st.live.size());
}

TB_API int64_t tb_double_frees(void) {
    TB_LOCK;
    return st.double_frees;
}

TB_API int64_t tb_unknown_frees(void) {
    TB_LOCK;
    return st.unknown_frees;
}

TB_API int64_t tb_unzeroed_outs(void) {
    TB_LOCK;
    return st.unzeroed_outs;
}

TB_API void tbrt_note_unzeroed_out(void) {
    TB_LOCK;
    ++st.unzeroed_outs;
}

TB_API int tb_handle_free(void* handle) {
    if (!handle) return 0;
    std::shared_ptr<Object> released;  // destroyed after the lock is dropped
    TB_LOCK;
    auto* record = static_cast<HandleRecord*>(handle);
    // The live set decides whether this is a valid free; the record is not read before that.
    if (st.live.erase(record)) {
        // The retired record must not keep the object alive. If this was the last share, the
        // object's destructor and the destroy functions of attached data run once the lock is
        // gone.
        released.swap(record->obj);
        // Swapping with a temporary gives the name's memory back, which clear() need not do.
        std::string().swap(record->type_name);
        // The record's memory is held back for a while. Its address cannot be given to a new
        // handle meanwhile, so a second free is recognised as one.
        st.retired.insert(record);
        st.retired_order.push_back(record);
        // Beyond the limit the oldest record is really deleted, and a later free of it no longer
        // counts as known.
        if (st.retired_order.size() > kRetiredKept) {
            st.retired.erase(st.retired_order.front());
            delete st.retired_order.front();
            st.retired_order.pop_front();
        }
        return 1;
    }
    // Every failed free counts here; the unknown ones, whose address is not among the retired
    // records, are counted in addition.
    ++st.double_frees;
    if (!st.retired.count(record)) ++st.unknown_frees;
    return 0;
}

TB_API int tb_handle_is_live(void* handle) {
    TB_LOCK;
    return live_record(st, handle) ? 1 : 0;
}

// The text belongs to the record and goes away when this handle is freed.
TB_API const char* tb_handle_type_name(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    return r ? r->type_name.c_str() : nullptr;
}

TB_API uint64_t tb_handle_type_key(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    return r ? r->type_key : 0;
}

TB_API int tb_handle_kind(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    return r ? r->kind : 0;
}

TB_API int64_t tb_handle_object_id(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    return r ? r->obj->id : 0;
}

TB_API int tb_handle_same_object(void* a, void* b) {
    TB_LOCK;
    HandleRecord* ra = live_record(st, a);
    HandleRecord* rb = live_record(st, b);
    return ra && rb && ra->obj == rb->obj ? 1 : 0;
}

TB_API int tb_handle_values_equal(void* a, void* b) {
    TB_LOCK;
    HandleRecord* ra = live_record(st, a);
    HandleRecord* rb = live_record(st, b);
    if (!ra || !rb) return 0;
    if (ra->obj == rb->obj) return 1;
    // The kind is changed on copies, so the objects themselves keep theirs. Only the top level is
    // forced: nested objects that are not structs still compare by identity.
    Object ca = *ra->obj, cb = *rb->obj;  // compare as values whatever their kind
    ca.kind = cb.kind = TB_KIND_STRUCT;
    return objects_equal(ca, cb) ? 1 : 0;
}

TB_API int32_t tb_handle_hash(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    if (!r) return 0;
    // A struct's hash changes with its properties, while any other object keeps the hash of its id
    // for life.
    if (r->obj->kind == TB_KIND_STRUCT) return static_cast<int32_t>(hash_value_bag(*r->obj, 2166136261u));
    uint64_t id = static_cast<uint64_t>(r->obj->id);
    return static_cast<int32_t>(testbed::fnv1a32(&id, sizeof id));
}

TB_API void* tb_handle_dup(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    // The new handle needs its own free, and the tag is not carried over.
    return r ? new_handle(st, r->obj) : nullptr;
}

TB_API void* tb_weak_new(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    // The weak reference does not keep the object alive. It is a separate allocation that the
    // caller gives back with tb_weak_free.
    return r && r->obj ? new std::weak_ptr<Object>(r->obj) : nullptr;
}

TB_API void* tb_weak_handle(void* weak) {
    if (!weak) return nullptr;
    TB_LOCK;
    // lock() either takes a share in the object or yields null once the last holder is gone.
    // Unlike a handle, the weak pointer is not checked, so it must come from tb_weak_new and not
    // have been freed.
    std::shared_ptr<Object> obj = static_cast<std::weak_ptr<Object>*>(weak)->lock();
    return obj ? new_handle(st, obj) : nullptr;
}

TB_API void tb_weak_free(void* weak) { delete static_cast<std::weak_ptr<Object>*>(weak); }

TB_API void* tb_handle_box(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    // The box is independent of the struct it came from: later changes to one do not show in the
    // other.
    return r ? new_handle(st, copy_object(st, *r->obj, TB_KIND_OBJECT)) : nullptr;
}

TB_API void* tb_handle_cast(void* handle, const char* type) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    if (!r || !type) return nullptr;
    std::set<std::string> seen;
    // System.Object accepts even a type that was never registered. On success the caller gets a
    // second handle to the same object, which keeps the object's own type name, and must still
    // free the first.
    bool ok = std::strcmp(type, "System.Object") == 0 || assignable(st, type, r->type_name, seen);
    return ok ? new_handle(st, r->obj) : nullptr;
}

TB_API int tb_handle_dispose(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    if (!r) return 0;
    // The mark is on the object, so all its handles see it. The handle itself stays live and still
    // has to be freed.
    r->obj->disposed = true;
    return 1;
}

TB_API int tb_handle_is_disposed(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    return r && r->obj->disposed ? 1 : 0;
}

TB_API int tbrt_share(void* handle, const char* refusal) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    if (!r) return 0;
    r->obj->shared = true;
    r->obj->refusal = refusal ? refusal : "";
    return 1;
}

TB_API int tbrt_shared(void* handle, const char** refusal) {
    // The refusal is copied out for the calling thread, so the pointer stays good after the
    // unlock, until that thread asks for another one.
    thread_local std::string text;
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    if (!r || !r->obj->shared) return 0;
    if (refusal) {
        text = r->obj->refusal;
        *refusal = text.empty() ? nullptr : text.c_str();
    }
    return 1;
}

// The tag belongs to the handle, not the object, so two handles to one object can carry different
// tags.
TB_API int64_t tb_handle_tag(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    return r ? r->tag : 0;
}

TB_API void tb_handle_set_tag(void* handle, int64_t tag) {
    TB_LOCK;
    if (HandleRecord* r = live_record(st, handle)) r->tag = tag;
}

TB_API int tbrt_attach(void* handle, void* data, void (*destroy)(void*)) {
    std::shared_ptr<void> replaced;  // destroyed after the lock is dropped
    TB_LOCK;
    HandleRecord* record = live_record(st, handle);
    if (!record || !record->obj) {
        // The data is taken over even on failure: it is destroyed here, and the caller must not
        // use or free it afterwards.
        if (destroy) destroy(data);
        return 0;
    }
    // Moved out first, so that the destroy function of the old data runs without the lock.
    replaced.swap(record->obj->native);
    // With no destroy function the data stays the caller's, and the empty function keeps
    // shared_ptr from deleting it. The plus sign makes the lambda a plain function pointer, so
    // both branches have one type.
    record->obj->native = std::shared_ptr<void>(data, destroy ? destroy : +[](void*) {});
    return 1;
}

TB_API void* tbrt_attached(void* handle) {
    TB_LOCK;
    HandleRecord* record = live_record(st, handle);
    // The pointer is only borrowed: it ends when the data is replaced or the object is freed.
    return record && record->obj ? record->obj->native.get() : nullptr;
}

TB_API int tbrt_attach_named(void* handle, const char* name, void* data, void (*destroy)(void*)) {
    std::shared_ptr<void> replaced;  // destroyed after the lock is dropped
    TB_LOCK;
    HandleRecord* record = live_record(st, handle);
    if (!record || !record->obj || !name) {
        if (destroy) destroy(data);
        return 0;
    }
    // Each name has its own slot, created here on first use, so different users can attach data to
    // one object without replacing each other's.
    std::shared_ptr<void>& slot = record->obj->named[name];
    replaced.swap(slot);
    slot = std::shared_ptr<void>(data, destroy ? destroy : +[](void*) {});
    return 1;
}

TB_API void* tbrt_attached_named(void* handle, const char* name) {
    TB_LOCK;
    HandleRecord* record = live_record(st, handle);
    if (!record || !record->obj || !name) return nullptr;
    const auto it = record->obj->named.find(name);
    return it == record->obj->named.end() ? nullptr : it->second.get();
}

TB_API void* tb_object_new(const char* type, int kind) {
    if (!type) return nullptr;
    TB_LOCK;
    return new_handle(st, new_object(st, type, kind));
}

TB_API void* tb_type_object(const char* type) {
    if (!type) return nullptr;
    TB_LOCK;
    // The object is made once per name and kept, so repeated calls give handles to the same object
    // and compare as the same.
    auto& obj = st.type_objects[type];
    if (!obj) {
        obj = new_object(st, "System.RuntimeType", TB_KIND_OBJECT);
        std::string full = type;
        size_t dot = full.rfind('.');
        Value v;
        v.kind = TB_VAL_STRING;
        v.s = testbed::utf8_to_utf16(full);
        obj->props["FullName"] = v;
        // "A.B.C" gives Name "C" and Namespace "A.B". Without a dot the whole text is the name and
        // the namespace is empty.
        v.s = testbed::utf8_to_utf16(dot == std::string::npos ? full : full.substr(dot + 1));
        obj->props["Name"] = v;
        v.s = testbed::utf8_to_utf16(dot == std::string::npos ? "" : full.substr(0, dot));
        obj->props["Namespace"] = v;
    }
    return new_handle(st, obj);
}

TB_API void* tb_static_object(const char* key, const char* type) {
    if (!key || !type) return nullptr;
    TB_LOCK;
    auto& obj = st.static_objects[key];
    // The type matters only for the first call with a key; later calls return the object made
    // then.
    if (!obj) obj = new_object(st, type, 0);
    return new_handle(st, obj);
}

// Properties.
TB_API int tb_prop_kind(void* handle, const char* name) {
    TB_LOCK;
    const Value* v = find_prop(st, handle, name);
    // A property that was never set reads as absent, which differs from one that holds null.
    return v ? v->kind : TB_VAL_ABSENT;
}

TB_API int tb_prop_set_int(void* handle, const char* name, int64_t value) {
    Value v;
    v.kind = TB_VAL_INT;
    v.i = value;
    return set_prop(handle, name, std::move(v));
}

TB_API int tb_prop_set_double(void* handle, const char* name, double value) {
    Value v;
    v.kind = TB_VAL_DOUBLE;
    v.d = value;
    return set_prop(handle, name, std::move(v));
}

TB_API int tb_prop_set_bool(void* handle, const char* name, int value) {
    Value v;
    v.kind = TB_VAL_BOOL;
    // Stored as 0 or 1, since equality and hash look at the number itself.
    v.i = value ? 1 : 0;
    return set_prop(handle, name, std::move(v));
}

TB_API int tb_prop_set_string(void* handle, const char* name, const char* utf8) {
    Value v;
    // Null text is stored as a null value; the property still exists.
    v.kind = utf8 ? TB_VAL_STRING : TB_VAL_NULL;
    v.s = testbed::utf8_to_utf16(utf8);
    return set_prop(handle, name, std::move(v));
}

TB_API int tb_prop_set_string16(void* handle, const char* name, const uint16_t* units,
                                int32_t count) {
    Value v;
    v.kind = units ? TB_VAL_STRING : TB_VAL_NULL;
    // The length is given, so zero units inside the text are kept. With units but a count of 0 or
    // less, an empty string is stored, not null.
    if (units && count > 0) v.s.assign(reinterpret_cast<const char16_t*>(units), count);
    return set_prop(handle, name, std::move(v));
}

TB_API int tb_prop_write_string16(void* handle, const char* name, int32_t at, const uint16_t* units,
                                  int32_t count) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    if (!r || !name || !units || at < 0 || count < 0) return 0;
    auto it = r->obj->props.find(name);
    if (it == r->obj->props.end() || it->second.kind != TB_VAL_STRING) return 0;
    std::u16string& text = it->second.s;
    // The start is checked first, so the subtraction cannot wrap around. In a text of 5 units, 2
    // units at position 3 fit and 3 do not; the text never grows.
    if (static_cast<size_t>(at) > text.size() || static_cast<size_t>(count) > text.size() - at) return 0;
    std::copy(units, units + count, text.begin() + at);
    return 1;
}

TB_API int tb_prop_set_object(void* handle, const char* name, void* value) {
    Value v;
    {
        TB_LOCK;
        if (value) {
            HandleRecord* r = live_record(st, value);
            // A dead value is refused before the property is touched, so its old value remains.
            if (!r) return 0;
            v.kind = TB_VAL_OBJECT;
            // A struct is stored as a copy, so later changes through the caller's handle do not
            // reach the property.
            v.obj = r->obj->kind == TB_KIND_STRUCT ? copy_object(st, *r->obj, TB_KIND_STRUCT)
                                                   : r->obj;
        } else {
            v.kind = TB_VAL_NULL;
        }
    }
    return set_prop(handle, name, std::move(v));
}

TB_API int tb_prop_remove(void* handle, const char* name) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    if (!r || !name) return 0;
    // Storing a null element removes it: a change even where none was.
    if (name[0] == '#') ++r->obj->elements_version;
    // The result says whether the property existed, whatever happened to the version.
    return r->obj->props.erase(name) ? 1 : 0;
}

TB_API int64_t tb_elements_version(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    // A dead handle gives -1, which a version count does not reach by going up.
    return r ? r->obj->elements_version : -1;
}

TB_API int64_t tb_prop_int(void* handle, const char* name) {
    TB_LOCK;
    const Value* v = find_prop(st, handle, name);
    if (!v) return 0;
    if (v->kind == TB_VAL_DOUBLE) {
        // Truncated toward zero, held within the integers (NaN reads 0), as
        // whatever a file or a caller kept there.
        if (!(v->d == v->d)) return 0;
        // As a double this limit rounds up to 2 to the power of 63, one more than the largest
        // integer. Casting a value outside the range is undefined, so both ends are caught before
        // the cast.
        if (v->d >= 9223372036854775807.0) return INT64_MAX;
        if (v->d <= -9223372036854775808.0) return INT64_MIN;
        return static_cast<int64_t>(v->d);
    }
    return v->kind == TB_VAL_INT || v->kind == TB_VAL_BOOL ? v->i : 0;
}

TB_API double tb_prop_double(void* handle, const char* name) {
    TB_LOCK;
    const Value* v = find_prop(st, handle, name);
    if (!v) return 0;
    // Integers beyond 2 to the power of 53 may be rounded: 9007199254740993 reads as
    // 9007199254740992.
    if (v->kind == TB_VAL_INT || v->kind == TB_VAL_BOOL) return static_cast<double>(v->i);
    return v->kind == TB_VAL_DOUBLE ? v->d : 0;
}

TB_API int tb_prop_bool(void* handle, const char* name) {
    TB_LOCK;
    const Value* v = find_prop(st, handle, name);
    // Only booleans and integers can read as true; a stored double gives 0 whatever its value.
    return v && (v->kind == TB_VAL_BOOL || v->kind == TB_VAL_INT) && v->i != 0 ? 1 : 0;
}

TB_API const char* tb_prop_string(void* handle, const char* name) {
    TB_LOCK;
    const Value* v = find_prop(st, handle, name);
    if (!v || v->kind != TB_VAL_STRING) return nullptr;
    text_buffer() = testbed::utf16_to_utf8(v->s);
    return text_buffer().c_str();
}

TB_API const uint16_t* tb_prop_string16(void* handle, const char* name, int32_t* count) {
    TB_LOCK;
    const Value* v = find_prop(st, handle, name);
    // The count is -1 when there is no string, which tells that apart from an empty one.
    if (count) *count = v && v->kind == TB_VAL_STRING ? static_cast<int32_t>(v->s.size()) : -1;
    if (!v || v->kind != TB_VAL_STRING) return nullptr;
    // Points at the stored text without a copy, so it holds only until the property is changed or
    // removed, or its object is freed.
    return reinterpret_cast<const uint16_t*>(v->s.c_str());
}

TB_API void* tb_prop_object(void* handle, const char* name) {
    TB_LOCK;
    const Value* v = find_prop(st, handle, name);
    if (!v || v->kind != TB_VAL_OBJECT) return nullptr;
    // The caller gets a copy of a struct. To change the stored one, it has to set the property
    // again.
    if (v->obj->kind == TB_KIND_STRUCT)
        return new_handle(st, copy_object(st, *v->obj, TB_KIND_STRUCT));
    return new_handle(st, v->obj);
}

TB_API int tb_prop_count(void* handle) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    return r ? static_cast<int>(r->obj->props.size()) : 0;
}

TB_API const char* tb_prop_name_after(void* handle, const char* name) {
    TB_LOCK;
    HandleRecord* r = live_record(st, handle);
    if (!r) return nullptr;
    const auto& props = r->obj->props;
    // Passing null starts the walk, and passing the last name continues it. The search is for the
    // next greater name, so it still works if that property was removed in between.
    const auto it = name ? props.upper_bound(name) : props.begin();
    return it == props.end() ? nullptr : it->first.c_str();
}

// Type table.
TB_API int tb_type_register(const char* type, const char* base, const char* interfaces,
                            int kind) {
    if (!type || !*type) return 0;
    std::vector<std::string> list;
    if (interfaces) {
        std::string all = interfaces;
        size_t start = 0;
        // Splits at semicolons and skips empty pieces, so "A;;B" gives two interfaces.
        while (start <= all.size()) {
            size_t end = all.find(';', start);
            if (end == std::string::npos) end = all.size();
            if (end > start) list.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    TB_LOCK;
    register_type(st, type, base ? base : "", list, kind ? kind : TB_KIND_OBJECT);
    return 1;
}

TB_API int tb_type_known(const char* type) {
    TB_LOCK;
    return find_type(st, type) ? 1 : 0;
}

// The key is computed from the name, so it is available for unregistered types too; only the way
// back needs the table.
TB_API uint64_t tb_type_key(const char* type) { return type ? type_key_of(type) : 0; }

TB_API const char* tb_type_name_of_key(uint64_t key) {
    TB_LOCK;
    auto it = st.type_by_key.find(key);
    return it == st.type_by_key.end() ? nullptr : it->second.c_str();
}

TB_API const char* tb_type_base(const char* type) {
    TB_LOCK;
    const TypeInfo* info = find_type(st, type);
    return info && !info->base.empty() ? info->base.c_str() : nullptr;
}

TB_API int tb_type_kind(const char* type) {
    TB_LOCK;
    const TypeInfo* info = find_type(st, type);
    return info ? info->kind : 0;
}

TB_API int tb_type_interface_count(const char* type) {
    TB_LOCK;
    const TypeInfo* info = find_type(st, type);
    return info ? static_cast<int>(info->interfaces.size()) : 0;
}

TB_API const char* tb_type_interface(const char* type, int index) {
    TB_LOCK;
    const TypeInfo* info = find_type(st, type);
    if (!info || index < 0 || static_cast<size_t>(index) >= info->interfaces.size()) return nullptr;
    return info->interfaces[index].c_str();
}

TB_API int tb_type_is_assignable(const char* target, const char* source) {
    if (!target || !source) return 0;
    TB_LOCK;
    // A type is assignable to itself even when it is unknown.
    if (std::strcmp(target, source) == 0) return 1;
    if (!find_type(st, source)) return 0;
    // Answered directly, as an interface has no base that would lead the walk to System.Object. An
    // unregistered source was already refused above, unlike in tb_handle_cast.
    if (std::strcmp(target, "System.Object") == 0) return 1;
    std::set<std::string> seen;
    return assignable(st, target, source, seen) ? 1 : 0;
}

}  // extern "C"
