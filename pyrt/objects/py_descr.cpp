/*
 * Implements the descriptors a wrapper type's dictionary holds for its static fields and its
 * instance, static and mixed methods, plus the callable method object that the method descriptors
 * hand out. Attribute access runs a descriptor's get slot, which checks the instance or owner type
 * and then reads the field or yields a method object. Calling that object goes through a function
 * picked once at its creation, which checks the arguments before the C function in the method
 * record is entered. Types are readied when their first object is allocated, and an object's
 * fields are filled before the garbage collector is told of it.
 */
#include "objects/py_descr.h"

#include <cstddef>
#include <cstdint>

#include "base/py_module_config.h"

namespace {

// Owns a reference to owner but only points at def, so the PyGetSetDef record must outlive the
// descriptor.
struct FieldDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    PyGetSetDef* def;
};

// One name with two implementations: static_method is a ready-made method object served on class
// access, while instance_def is the record bound anew on each instance access.
struct MixMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    PyObject* static_method;
    PyMethodDef* instance_def;
};

// Holds no method object, because each access has to bind a different instance; instance_get
// builds one from def every time.
struct InstanceMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    PyMethodDef* def;
};

// Keeps def for the name and doc string, and method as the single owned method object that every
// access returns.
struct StaticMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* owner;
    PyMethodDef* def;
    PyObject* method;
};

// A callable pairing a method record with an optional bound object. owner and self are owned
// references and may be NULL; def is borrowed and must outlive the object, since name, doc and
// function pointer are read from it on use.
struct CMethodObject {
    PyObject_HEAD
    PyMethodDef* def;
    PyObject* self;
    // Head of the weak reference list, managed by Python through tp_weaklistoffset; it must start
    // as NULL.
    PyObject* weakrefs;
    PyTypeObject* owner;
    // Chosen by choose_call at creation, so a call needs no further look at the flags or at
    // whether self is bound.
    ternaryfunc call;
};

// ---------------------------------------------------------------------------
// Shared checks

int ensure_ready(PyTypeObject* type) {
    // Readying is skipped once the flag is set, so calling this before every allocation is cheap.
    // On failure PyType_Ready's -1 and its error are passed on.
    return (type->tp_flags & Py_TPFLAGS_READY) != 0 ? 0 : PyType_Ready(type);
}

// Constructors accept a NULL owner, so error messages and reprs take the name through here instead
// of reading tp_name directly.
const char* type_name_or_none(PyTypeObject* type) {
    return type != nullptr ? type->tp_name : "NoneType";
}

// The owner argument of a descriptor's get operation. Python passes no owner
// for `descr.__get__(obj)`; the instance's type stands in for it then.
PyObject* resolve_owner(PyObject* obj, PyObject* owner) {
    if (owner == nullptr && obj != nullptr) {
        // The result is borrowed in both cases; callers use it only for the check that follows.
        return reinterpret_cast<PyObject*>(Py_TYPE(obj));
    }
    return owner;
}

// 0, or -1 with TypeError when `owner` is not a type.
int check_owner_is_type(const char* name, PyObject* owner) {
    if (owner != nullptr && PyType_Check(owner)) {
        return 0;
    }
    PyErr_Format(PyExc_TypeError, "descriptor '%s' needs a type, not '%s', as arg 2", name,
                 owner != nullptr ? Py_TYPE(owner)->tp_name : "NoneType");
    return -1;
}

// 0, or -1 with TypeError when `obj` is not an instance of `owner`.
int check_instance(const char* name, PyTypeObject* owner, PyObject* obj) {
    // PyObject_TypeCheck also accepts instances of subclasses, so inherited methods bind. A NULL
    // owner matches no object and ends in the TypeError.
    if (owner != nullptr && PyObject_TypeCheck(obj, owner)) {
        return 0;
    }
    PyErr_Format(PyExc_TypeError,
                 "descriptor '%s' for '%.100s' objects doesn't apply to a '%.100s' object", name,
                 type_name_or_none(owner), Py_TYPE(obj)->tp_name);
    return -1;
}

// Returns a new reference. An empty doc string counts as none: "" gives None, "x" gives the string
// 'x'.
PyObject* doc_or_none(const char* doc) {
    if (doc != nullptr && doc[0] != '\0') {
        return PyUnicode_FromString(doc);
    }
    Py_RETURN_NONE;
}

// Callers may pass NULL or an empty dict when no keywords were written; both count as no keywords,
// so f(*args, **{}) is accepted by functions that take none.
bool has_keywords(PyObject* kwargs) {
    return kwargs != nullptr && PyDict_Check(kwargs) && PyDict_Size(kwargs) != 0;
}

// ---------------------------------------------------------------------------
// Method objects

CMethodObject* as_method(PyObject* self) {
    return reinterpret_cast<CMethodObject*>(self);
}

const char* method_name(PyObject* self) {
    return as_method(self)->def->ml_name;
}

// Always returns NULL with the error set, so callers can return its result directly.
PyObject* refuse_keywords(PyObject* self) {
    PyErr_Format(PyExc_TypeError, "%.200s() takes no keyword arguments", method_name(self));
    return nullptr;
}

// Enters the C function with the three-argument signature. Every record that choose_call sends to
// a varargs form must therefore have an ml_meth that really is a PyCFunctionWithKeywords.
PyObject* call_with_keywords(PyObject* self, PyObject* target, PyObject* args, PyObject* kwargs) {
    // The detour through void (*)(void) is the customary way to cast between unlike function
    // pointer types without a compiler warning.
    auto fn = reinterpret_cast<PyCFunctionWithKeywords>(
        reinterpret_cast<void (*)(void)>(as_method(self)->def->ml_meth));
    return fn(target, args, kwargs);
}

// Enters the C function with the two-argument signature; arg is the single argument of a METH_O
// record, or NULL for a METH_NOARGS one.
PyObject* call_plain(PyObject* self, PyObject* target, PyObject* arg) {
    return as_method(self)->def->ml_meth(target, arg);
}

// The linked forms pass the stored self as the function's first argument. For a static method that
// is NULL, and args goes through whole.
PyObject* linked_varargs(PyObject* self, PyObject* args, PyObject* kwargs) {
    return call_with_keywords(self, as_method(self)->self, args, kwargs);
}

PyObject* linked_one(PyObject* self, PyObject* args, PyObject* kwargs) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    // The count is tested before the keywords, so f(x=1) is reported as "exactly one argument (0
    // given)" and not as a keyword error.
    if (given != 1) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes exactly one argument (%zd given)",
                     method_name(self), given);
        return nullptr;
    }
    if (has_keywords(kwargs)) {
        return refuse_keywords(self);
    }
    return call_plain(self, as_method(self)->self, PyTuple_GET_ITEM(args, 0));
}

PyObject* linked_none(PyObject* self, PyObject* args, PyObject* kwargs) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given != 0) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes no arguments (%zd given)",
                     method_name(self), given);
        return nullptr;
    }
    if (has_keywords(kwargs)) {
        return refuse_keywords(self);
    }
    return call_plain(self, as_method(self)->self, nullptr);
}

// The first argument of an unbound call, borrowed; NULL with TypeError when
// it is missing or not an instance of the owner.
PyObject* unbound_self(PyObject* self, PyObject* args) {
    // The size test must come first, because PyTuple_GET_ITEM does no bounds check. The check that
    // follows keeps a foreign object from reaching a C function that expects the owner's layout.
    if (PyTuple_GET_SIZE(args) < 1) {
        PyErr_Format(PyExc_TypeError, "unbound method %.200s() needs a 'self' argument",
                     method_name(self));
        return nullptr;
    }
    PyObject* target = PyTuple_GET_ITEM(args, 0);
    if (check_instance(method_name(self), as_method(self)->owner, target) < 0) {
        return nullptr;
    }
    return target;
}

// Splits the positional arguments: for (obj, 1, 2) the function gets obj as its self and a new
// tuple (1, 2) as its arguments. Keywords pass through unchanged.
PyObject* unbound_varargs(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyObject* target = unbound_self(self, args);
    if (target == nullptr) {
        return nullptr;
    }
    PyObject* rest = PyTuple_GetSlice(args, 1, PyTuple_GET_SIZE(args));
    if (rest == nullptr) {
        return nullptr;
    }
    PyObject* result = call_with_keywords(self, target, rest, kwargs);
    // The slice is a new tuple owned here, so it is released whether the call gave a result or
    // NULL.
    Py_DECREF(rest);
    return result;
}

PyObject* unbound_one(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyObject* target = unbound_self(self, args);
    if (target == nullptr) {
        return nullptr;
    }
    // The leading self is not counted, so messages match those of the bound form: Type.f(obj, 5)
    // has given 1, Type.f(obj) has given 0.
    const Py_ssize_t given = PyTuple_GET_SIZE(args) - 1;
    if (given != 1) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes exactly one argument (%zd given)",
                     method_name(self), given);
        return nullptr;
    }
    if (has_keywords(kwargs)) {
        return refuse_keywords(self);
    }
    return call_plain(self, target, PyTuple_GET_ITEM(args, 1));
}

PyObject* unbound_none(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyObject* target = unbound_self(self, args);
    if (target == nullptr) {
        return nullptr;
    }
    // As in unbound_one, self is left out of the count: Type.f(obj) has given 0 and passes,
    // Type.f(obj, 5) has given 1 and is refused.
    const Py_ssize_t given = PyTuple_GET_SIZE(args) - 1;
    if (given != 0) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes no arguments (%zd given)",
                     method_name(self), given);
        return nullptr;
    }
    if (has_keywords(kwargs)) {
        return refuse_keywords(self);
    }
    return call_plain(self, target, nullptr);
}

// Maps the record's calling convention and the binding state to one of six functions. METH_NOARGS
// is tested before METH_O, and anything else takes the varargs form. For example, METH_O with
// linked false gives unbound_one, which expects two positional arguments.
ternaryfunc choose_call(int flags, bool linked) {
    if ((flags & METH_NOARGS) != 0) {
        return linked ? linked_none : unbound_none;
    }
    if ((flags & METH_O) != 0) {
        return linked ? linked_one : unbound_one;
    }
    return linked ? linked_varargs : unbound_varargs;
}

void method_dealloc(PyObject* self) {
    CMethodObject* m = as_method(self);
    // Untracking comes first so that the collector cannot traverse the object while its references
    // are being dropped.
    PyObject_GC_UnTrack(self);
    // Weak references are cleared while owner and self are still held, because their callbacks can
    // run Python code.
    if (m->weakrefs != nullptr) {
        PyObject_ClearWeakRefs(self);
    }
    Py_XDECREF(reinterpret_cast<PyObject*>(m->owner));
    Py_XDECREF(m->self);
    PyObject_GC_Del(self);
}

// Visits exactly the references method_dealloc drops, which the collector relies on to count those
// inside a cycle. The weakref list is not owned and so is not visited.
int method_traverse(PyObject* self, visitproc visit, void* arg) {
    CMethodObject* m = as_method(self);
    Py_VISIT(reinterpret_cast<PyObject*>(m->owner));
    Py_VISIT(m->self);
    return 0;
}

PyObject* method_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    return as_method(self)->call(self, args, kwargs);
}

PyObject* method_repr(PyObject* self) {
    CMethodObject* m = as_method(self);
    // A bound method shows its object's actual type, which may be a subclass of owner, and the
    // object's address.
    if (m->self != nullptr) {
        return PyUnicode_FromFormat("<extension method %s of %s object at %p>", m->def->ml_name,
                                    Py_TYPE(m->self)->tp_name, m->self);
    }
    // A static method object, or an unbound one taken from its class.
    if (m->owner != nullptr) {
        return PyUnicode_FromFormat("<extension method %s of '%s' objects>", m->def->ml_name,
                                    m->owner->tp_name);
    }
    return PyUnicode_FromFormat("<extension method %s>", m->def->ml_name);
}

// p rotated right by 4 bits (the low bits of an address carry no
// information), -1 reported as -2.
Py_hash_t pointer_hash(const void* p) {
    const auto bits = reinterpret_cast<std::uintptr_t>(p);
    // Rotating keeps every bit, so distinct addresses stay distinct. With 64-bit pointers 0x1230
    // becomes 0x123, and 0x1238 becomes 0x8000000000000123.
    const auto rotated = (bits >> 4) | (bits << (8 * sizeof bits - 4));
    const auto hash = static_cast<Py_hash_t>(rotated);
    return hash == -1 ? -2 : hash;
}

// Built from the same two values method_richcompare tests, the self pointer and the function
// pointer, so equal methods hash equally. A change to one must be matched in the other.
Py_hash_t method_hash(PyObject* self) {
    CMethodObject* m = as_method(self);
    const Py_hash_t self_hash = m->self != nullptr ? pointer_hash(m->self) : 0;
    const Py_hash_t hash =
        self_hash ^ pointer_hash(reinterpret_cast<const void*>(m->def->ml_meth));
    // The XOR can yield -1 although neither half is -1, as 5 ^ -6 does. Python reserves -1 for a
    // failed hash, so it is mapped here once more.
    return hash == -1 ? -2 : hash;
}

// Each access to an instance method makes a new object, so obj.f == obj.f holds only through this
// comparison. Self is compared by identity, without calling the objects' own equality.
PyObject* method_richcompare(PyObject* left, PyObject* right, int op) {
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(left) != &PyShCMethod_Type ||
        Py_TYPE(right) != &PyShCMethod_Type) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    CMethodObject* a = as_method(left);
    CMethodObject* b = as_method(right);
    const bool equal = a->self == b->self && a->def->ml_meth == b->def->ml_meth;
    // One expression serves both operators: for equal methods Py_EQ gives true == true, hence
    // True, and Py_NE gives false == true, hence False.
    return PyBool_FromLong((op == Py_EQ) == equal);
}

PyObject* method_get_doc(PyObject* self, void*) {
    return doc_or_none(as_method(self)->def->ml_doc);
}

PyGetSetDef method_getset[] = {
    {const_cast<char*>("__doc__"), method_get_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// What the four descriptors share: every one owns its owner type, the static
// and mixed ones also a method object made at construction; the three method
// descriptors show the name of their (instance) method record.

PyObject* owned_method(const FieldDescrObject*) { return nullptr; }
// These overloads let the dealloc and traverse templates serve all four layouts; NULL is harmless
// there because Py_XDECREF and Py_VISIT skip it.
PyObject* owned_method(const InstanceMethodDescrObject*) { return nullptr; }
PyObject* owned_method(const StaticMethodDescrObject* d) { return d->method; }
PyObject* owned_method(const MixMethodDescrObject* d) { return d->static_method; }

const PyMethodDef* shown_def(const InstanceMethodDescrObject* d) { return d->def; }
const PyMethodDef* shown_def(const StaticMethodDescrObject* d) { return d->def; }
// The mixed descriptor takes its name and doc from the instance record; those of the static record
// show only on the method object it hands out.
const PyMethodDef* shown_def(const MixMethodDescrObject* d) { return d->instance_def; }

// For a field descriptor overload resolution prefers this plain function to the template below,
// whose body needs a shown_def overload that fields do not have.
const char* doc_of(const FieldDescrObject* d) { return d->def->doc; }
template <typename T>
const char* doc_of(const T* d) { return shown_def(d)->ml_doc; }

// Shared teardown: the object is untracked before its references go, then freed with
// PyObject_GC_Del to match PyObject_GC_New. The definition records are borrowed and stay
// untouched.
template <typename T>
void descr_dealloc(PyObject* self) {
    T* d = reinterpret_cast<T*>(self);
    PyObject_GC_UnTrack(self);
    Py_XDECREF(reinterpret_cast<PyObject*>(d->owner));
    Py_XDECREF(owned_method(d));
    PyObject_GC_Del(self);
}

// Must report the same references descr_dealloc releases; a new owned field in a descriptor needs
// adding to both, or to owned_method.
template <typename T>
int descr_traverse(PyObject* self, visitproc visit, void* arg) {
    T* d = reinterpret_cast<T*>(self);
    Py_VISIT(reinterpret_cast<PyObject*>(d->owner));
    Py_VISIT(owned_method(d));
    return 0;
}

template <typename T>
PyObject* method_descr_repr(PyObject* self) {
    T* d = reinterpret_cast<T*>(self);
    return PyUnicode_FromFormat("<method '%s' of '%s' objects>", shown_def(d)->ml_name,
                                type_name_or_none(d->owner));
}

template <typename T>
PyObject* descr_get_doc(PyObject* self, void*) {
    return doc_or_none(doc_of(reinterpret_cast<T*>(self)));
}

// One table per descriptor type, since the getter is instantiated for its layout. It has static
// lifetime because the type object keeps a pointer to it.
template <typename T>
PyGetSetDef descr_getset[] = {
    {const_cast<char*>("__doc__"), descr_get_doc<T>, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// Static field descriptor

FieldDescrObject* as_field(PyObject* self) {
    return reinterpret_cast<FieldDescrObject*>(self);
}

PyObject* field_repr(PyObject* self) {
    FieldDescrObject* d = as_field(self);
    return PyUnicode_FromFormat("<attribute '%s' of '%s' objects>", d->def->name,
                                type_name_or_none(d->owner));
}

// Runs the getter on every access and caches nothing. obj serves only to supply a missing owner;
// the getter always receives NULL as its object, the field belonging to the type.
PyObject* field_get(PyObject* self, PyObject* obj, PyObject* owner) {
    FieldDescrObject* d = as_field(self);
    if (check_owner_is_type(d->def->name, resolve_owner(obj, owner)) < 0) {
        return nullptr;
    }
    return d->def->get(nullptr, d->def->closure);
}

// ---------------------------------------------------------------------------
// Instance method descriptor

InstanceMethodDescrObject* as_instance_descr(PyObject* self) {
    return reinterpret_cast<InstanceMethodDescrObject*>(self);
}

// Access through an instance yields a method bound to it, after checking that it fits the owner.
// Access through the class yields an unbound one that expects the instance as its first call
// argument.
PyObject* instance_get(PyObject* self, PyObject* obj, PyObject* owner) {
    InstanceMethodDescrObject* d = as_instance_descr(self);
    if (obj != nullptr) {
        if (check_instance(d->def->ml_name, d->owner, obj) < 0) {
            return nullptr;
        }
        return PyShCMethod_New(d->owner, d->def, obj);
    }
    // resolve_owner is not needed here: with no instance there is nothing to derive a missing
    // owner from, so a NULL owner is refused.
    if (check_owner_is_type(d->def->ml_name, owner) < 0) {
        return nullptr;
    }
    return PyShCMethod_New(d->owner, d->def, nullptr);
}

// ---------------------------------------------------------------------------
// Static method descriptor

StaticMethodDescrObject* as_static_descr(PyObject* self) {
    return reinterpret_cast<StaticMethodDescrObject*>(self);
}

PyObject* static_get(PyObject* self, PyObject* obj, PyObject* owner) {
    StaticMethodDescrObject* d = as_static_descr(self);
    if (check_owner_is_type(d->def->ml_name, resolve_owner(obj, owner)) < 0) {
        return nullptr;
    }
    // The same method object is returned on each access, as nothing is bound; the caller gets its
    // own reference.
    Py_INCREF(d->method);
    return d->method;
}

// ---------------------------------------------------------------------------
// Mixed method descriptor

MixMethodDescrObject* as_mixed_descr(PyObject* self) {
    return reinterpret_cast<MixMethodDescrObject*>(self);
}

PyObject* mixed_get(PyObject* self, PyObject* obj, PyObject* owner) {
    MixMethodDescrObject* d = as_mixed_descr(self);
    // The way of access selects the implementation: obj.f binds the instance record to obj, while
    // Type.f returns the stored static method. An instance of the class therefore never reaches
    // the static one through this descriptor.
    if (obj != nullptr) {
        if (check_instance(d->instance_def->ml_name, d->owner, obj) < 0) {
            return nullptr;
        }
        return PyShCMethod_New(d->owner, d->instance_def, obj);
    }
    if (check_owner_is_type(d->instance_def->ml_name, owner) < 0) {
        return nullptr;
    }
    Py_INCREF(d->static_method);
    return d->static_method;
}

// ---------------------------------------------------------------------------
// Type objects

PyTypeObject make_gc_type(const char* name, Py_ssize_t size, destructor dealloc,
                          traverseproc traverse, reprfunc repr, PyGetSetDef* getset) {
    // Value-initialisation zeroes every slot not set below, and PyType_Ready later fills in what
    // is inherited. Only plain assignments happen here, since the struct is returned by value and
    // must be readied at its final address.
    PyTypeObject type{};
    // A static type object is never freed; this initial reference stands for the program's own
    // hold on it.
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = name;
    type.tp_basicsize = size;
    type.tp_itemsize = 0;
    type.tp_dealloc = dealloc;
    type.tp_repr = repr;
    // The GC flag obliges the type to supply tp_traverse and to have its objects allocated,
    // tracked and freed with the PyObject_GC functions.
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = traverse;
    type.tp_getset = getset;
    return type;
}

PyTypeObject make_field_type() {
    PyTypeObject type =
        make_gc_type(KORVEX_NAME("_FieldDescrType"), sizeof(FieldDescrObject), descr_dealloc<FieldDescrObject>,
                     descr_traverse<FieldDescrObject>, field_repr,
                     descr_getset<FieldDescrObject>);
    // Only the get slot is filled, so Python treats this as a non-data descriptor: an entry of the
    // same name in an instance's dictionary takes precedence over it.
    type.tp_descr_get = field_get;
    return type;
}

PyTypeObject make_mixed_type() {
    PyTypeObject type =
        make_gc_type(KORVEX_NAME("_MixMethodDescrType"), sizeof(MixMethodDescrObject),
                     descr_dealloc<MixMethodDescrObject>, descr_traverse<MixMethodDescrObject>,
                     method_descr_repr<MixMethodDescrObject>, descr_getset<MixMethodDescrObject>);
    type.tp_descr_get = mixed_get;
    return type;
}

PyTypeObject make_instance_type() {
    PyTypeObject type = make_gc_type(
        KORVEX_NAME("_InstanceMethodDescrType"), sizeof(InstanceMethodDescrObject),
        descr_dealloc<InstanceMethodDescrObject>, descr_traverse<InstanceMethodDescrObject>,
        method_descr_repr<InstanceMethodDescrObject>, descr_getset<InstanceMethodDescrObject>);
    type.tp_descr_get = instance_get;
    return type;
}

PyTypeObject make_static_type() {
    PyTypeObject type =
        make_gc_type(KORVEX_NAME("_StaticMethodDescrType"), sizeof(StaticMethodDescrObject),
                     descr_dealloc<StaticMethodDescrObject>, descr_traverse<StaticMethodDescrObject>,
                     method_descr_repr<StaticMethodDescrObject>,
                     descr_getset<StaticMethodDescrObject>);
    type.tp_descr_get = static_get;
    return type;
}

PyTypeObject make_method_type() {
    PyTypeObject type =
        make_gc_type(KORVEX_NAME("_MethodObjectType"), sizeof(CMethodObject), method_dealloc,
                     method_traverse, method_repr, method_getset);
    type.tp_call = method_call;
    type.tp_hash = method_hash;
    type.tp_richcompare = method_richcompare;
    // Tells Python where the weakref list head lies in each object; without it, weak references to
    // method objects would be refused.
    type.tp_weaklistoffset = offsetof(CMethodObject, weakrefs);
    return type;
}

// A new, untracked object of a readied descriptor type, its fields zero.
template <typename T>
T* alloc_object(PyTypeObject* type) {
    if (ensure_ready(type) < 0) {
        return nullptr;
    }
    // PyObject_GC_New sets up the object header only, so each caller has to assign every field
    // before it calls track.
    return PyObject_GC_New(T, type);
}

// Must be the last step of construction: once tracked, the object can be traversed by any
// collection, which reads its owner and method or self pointers.
PyObject* track(PyObject* self) {
    PyObject_GC_Track(self);
    return self;
}

// Takes the reference that the dealloc functions give back, and passes a NULL owner through.
PyTypeObject* new_owner_ref(PyTypeObject* owner) {
    Py_XINCREF(reinterpret_cast<PyObject*>(owner));
    return owner;
}

}  // namespace

// These are filled in during static initialisation but not readied; alloc_object does that when
// the first object of each type is made.
PyTypeObject PyShFieldDescr_Type = make_field_type();
PyTypeObject PyShMixMethodDescr_Type = make_mixed_type();
PyTypeObject PyShInstanceMethodDescr_Type = make_instance_type();
PyTypeObject PyShStaticMethodDescr_Type = make_static_type();
PyTypeObject PyShCMethod_Type = make_method_type();

PyObject* PyShCMethod_New(PyTypeObject* owner, PyMethodDef* def, PyObject* self) {
    auto* m = alloc_object<CMethodObject>(&PyShCMethod_Type);
    if (m == nullptr) {
        return nullptr;
    }
    // A static record counts as linked even without a self, so its arguments all go to the
    // function. A non-static record with NULL self is unbound and takes self from the call's first
    // argument.
    const bool linked = self != nullptr || (def->ml_flags & METH_STATIC) != 0;
    m->def = def;
    Py_XINCREF(self);
    m->self = self;
    m->weakrefs = nullptr;
    m->owner = new_owner_ref(owner);
    m->call = choose_call(def->ml_flags, linked);
    return track(reinterpret_cast<PyObject*>(m));
}

PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* def) {
    auto* d = alloc_object<FieldDescrObject>(&PyShFieldDescr_Type);
    if (d == nullptr) {
        return nullptr;
    }
    d->owner = new_owner_ref(owner);
    d->def = def;
    return track(reinterpret_cast<PyObject*>(d));
}

PyObject* PyShDescr_NewInstanceMethod(PyTypeObject* owner, PyMethodDef* def) {
    auto* d = alloc_object<InstanceMethodDescrObject>(&PyShInstanceMethodDescr_Type);
    if (d == nullptr) {
        return nullptr;
    }
    d->owner = new_owner_ref(owner);
    d->def = def;
    return track(reinterpret_cast<PyObject*>(d));
}

PyObject* PyShDescr_NewStaticMethod(PyTypeObject* owner, PyMethodDef* def) {
    // The method object is made once, up front. def should carry METH_STATIC, or PyShCMethod_New
    // would make it unbound and calls would demand a self argument.
    PyObject* method = PyShCMethod_New(owner, def, nullptr);
    if (method == nullptr) {
        return nullptr;
    }
    auto* d = alloc_object<StaticMethodDescrObject>(&PyShStaticMethodDescr_Type);
    if (d == nullptr) {
        // The descriptor does not own the method yet, so it has to be released here.
        Py_DECREF(method);
        return nullptr;
    }
    d->owner = new_owner_ref(owner);
    d->def = def;
    // The reference from PyShCMethod_New passes to the descriptor without a further increment;
    // descr_dealloc drops it.
    d->method = method;
    return track(reinterpret_cast<PyObject*>(d));
}

PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* static_def,
                                   PyMethodDef* instance_def) {
    // Only the static half is built now, and static_def needs METH_STATIC to be callable without a
    // self. The instance half waits for mixed_get, which has the object to bind.
    PyObject* method = PyShCMethod_New(owner, static_def, nullptr);
    if (method == nullptr) {
        return nullptr;
    }
    auto* d = alloc_object<MixMethodDescrObject>(&PyShMixMethodDescr_Type);
    if (d == nullptr) {
        Py_DECREF(method);
        return nullptr;
    }
    d->owner = new_owner_ref(owner);
    // Ownership of the method moves into the descriptor, whereas instance_def is merely pointed at
    // and must outlive it.
    d->static_method = method;
    d->instance_def = instance_def;
    return track(reinterpret_cast<PyObject*>(d));
}
