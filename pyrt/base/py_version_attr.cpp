/*
 * Defines the version type: four integers and a text in a fixed layout, ordered by the integers
 * from major down to sub. Objects are built from C by PyShVersionAttr_Create, which also readies
 * the type. Another module's version type is a different type object with the same memory shape,
 * so PyShVersionAttr_Check verifies the shape and the C accessors then read the fields directly.
 * Those accessors test nothing themselves, so the check has to come first. Comparison from Python
 * is narrower and accepts only this module's own type.
 */
#include "base/py_version_attr.h"

#include <cstddef>
#include <cstring>

#include "base/py_module_config.h"

namespace {

void version_dealloc(PyObject* self) {
    Py_CLEAR(reinterpret_cast<PyShVersionObject*>(self)->view);
    Py_TYPE(self)->tp_free(self);
}

PyObject* version_repr(PyObject* self) {
    return PyUnicode_FromFormat("<%s: %U>", Py_TYPE(self)->tp_name,
                                reinterpret_cast<PyShVersionObject*>(self)->view);
}

PyObject* version_str(PyObject* self) {
    PyObject* view = reinterpret_cast<PyShVersionObject*>(self)->view;
    Py_INCREF(view);
    return view;
}

// 32-bit FNV-1a over major, minor, patch and sub, each little-endian: the
// same in every process.
Py_hash_t version_hash(PyObject* self) {
    const auto* v = reinterpret_cast<const PyShVersionObject*>(self);
    // The view is left out here as it is in version_richcompare: objects with equal integers but
    // different texts compare equal, so they must hash alike.
    const int32_t fields[4] = {v->major, v->minor, v->patch, v->sub};
    uint32_t hash = 2166136261u;
    for (int32_t field : fields) {
        const auto bits = static_cast<uint32_t>(field);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xffu;
            hash *= 16777619u;
        }
    }
    // Passing through int32_t sign-extends the value where Py_hash_t is wider: 0xfffffffe becomes
    // -2.
    const Py_hash_t result = static_cast<int32_t>(hash);
    // A hash function returns -1 only to report an error, so a real hash of -1 is moved to -2.
    return result == -1 ? -2 : result;
}

int compare_fields(const int32_t left[4], const int32_t right[4]) {
    for (int i = 0; i < 4; ++i) {
        if (left[i] != right[i]) {
            return left[i] < right[i] ? -1 : 1;
        }
    }
    return 0;
}

void read_fields(PyObject* version, int32_t out[4]) {
    const auto* v = reinterpret_cast<const PyShVersionObject*>(version);
    out[0] = v->major;
    out[1] = v->minor;
    out[2] = v->patch;
    out[3] = v->sub;
}

PyObject* version_richcompare(PyObject* left, PyObject* right, int op) {
    // The test is for the exact type. For a version object of another module this side gives no
    // answer, and if the other side gives none either, Python settles == by identity and raises
    // TypeError for <.
    if (Py_TYPE(left) != &PyShVersionAttr_Type || Py_TYPE(right) != &PyShVersionAttr_Type) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    int32_t a[4];
    int32_t b[4];
    read_fields(left, a);
    read_fields(right, b);
    const int order = compare_fields(a, b);
    bool answer = false;
    switch (op) {
    case Py_LT: answer = order < 0; break;
    case Py_LE: answer = order <= 0; break;
    case Py_EQ: answer = order == 0; break;
    case Py_NE: answer = order != 0; break;
    case Py_GT: answer = order > 0; break;
    case Py_GE: answer = order >= 0; break;
    default: Py_RETURN_NOTIMPLEMENTED;
    }
    return PyBool_FromLong(answer);
}

// One getter serves all four integers: the closure holds the field's byte offset, not an address,
// and must not be dereferenced.
PyObject* version_get_int(PyObject* self, void* closure) {
    const auto offset = reinterpret_cast<std::uintptr_t>(closure);
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(self) + offset, sizeof value);
    return PyLong_FromLong(value);
}

PyObject* version_get_view(PyObject* self, void*) {
    return version_str(self);
}

#define KORVEX_VERSION_FIELD(name) \
    reinterpret_cast<void*>(static_cast<std::uintptr_t>(offsetof(PyShVersionObject, name)))

PyGetSetDef version_getset[] = {
    {const_cast<char*>("major"), version_get_int, nullptr, nullptr, KORVEX_VERSION_FIELD(major)},
    {const_cast<char*>("minor"), version_get_int, nullptr, nullptr, KORVEX_VERSION_FIELD(minor)},
    {const_cast<char*>("patch"), version_get_int, nullptr, nullptr, KORVEX_VERSION_FIELD(patch)},
    {const_cast<char*>("sub"), version_get_int, nullptr, nullptr, KORVEX_VERSION_FIELD(sub)},
    {const_cast<char*>("view"), version_get_view, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

#undef KORVEX_VERSION_FIELD

// The attribute names, in order, that mark the shared layout.
const char* const k_layout_attributes[] = {"major", "minor", "patch", "sub", "view"};

// Runs during static initialisation and only fills in fields, so the type is not usable until
// PyType_Ready has completed it. With tp_new left null and object as the base, no constructor is
// inherited and Python code cannot create instances.
PyTypeObject make_version_type() {
    PyTypeObject type{};
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = KORVEX_NAME("_ModuleVersionType");
    type.tp_basicsize = sizeof(PyShVersionObject);
    type.tp_itemsize = 0;
    type.tp_dealloc = version_dealloc;
    type.tp_repr = version_repr;
    type.tp_hash = version_hash;
    type.tp_str = version_str;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_richcompare = version_richcompare;
    type.tp_getset = version_getset;
    return type;
}

}  // namespace

PyTypeObject PyShVersionAttr_Type = make_version_type();

PyObject* PyShVersionAttr_Create(int major, int minor, int patch, int sub, const char* view) {
    if (PyType_Ready(&PyShVersionAttr_Type) < 0) {
        return nullptr;
    }
    // The text is made before the object, so no failure can leave an object with a null view,
    // which version_str and version_repr would use unchecked. On success the object takes over
    // this reference.
    PyObject* text = PyUnicode_FromString(view);
    if (text == nullptr) {
        return nullptr;
    }
    PyObject* self = PyType_GenericAlloc(&PyShVersionAttr_Type, 0);
    if (self == nullptr) {
        Py_DECREF(text);
        return nullptr;
    }
    auto* v = reinterpret_cast<PyShVersionObject*>(self);
    v->major = major;
    v->minor = minor;
    v->patch = patch;
    v->sub = sub;
    v->view = text;
    return self;
}

int PyShVersionAttr_Check(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    if (type == &PyShVersionAttr_Type) {
        return 1;
    }
    // Another module's version type: only its declared shape is trusted,
    // never a guess at its memory.
    if (type->tp_basicsize != static_cast<Py_ssize_t>(sizeof(PyShVersionObject)) ||
        type->tp_itemsize != 0 || type->tp_getset == nullptr) {
        return 0;
    }
    const PyGetSetDef* def = type->tp_getset;
    for (const char* name : k_layout_attributes) {
        if (def->name == nullptr || std::strcmp(def->name, name) != 0 || def->get == nullptr ||
            def->set != nullptr) {
            return 0;
        }
        ++def;
    }
    // The entry after the fifth must be the terminator: a type with the same five attributes and a
    // sixth is refused.
    if (def->name != nullptr) {
        return 0;
    }
    // The object's memory is read as a PyShVersionObject only now, after its size and attributes
    // have matched.
    PyObject* view = reinterpret_cast<PyShVersionObject*>(object)->view;
    return view != nullptr && PyUnicode_Check(view) ? 1 : 0;
}

int PyShVersionAttr_Compare(const int ref[4], PyObject* version) {
    const int32_t reference[4] = {ref[0], ref[1], ref[2], ref[3]};
    int32_t fields[4];
    read_fields(version, fields);
    return compare_fields(reference, fields);
}

PyObject* PyShVersionAttr_GetView(PyObject* version) {
    return reinterpret_cast<PyShVersionObject*>(version)->view;
}
