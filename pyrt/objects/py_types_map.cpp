#include "objects/py_types_map.h"

#include <exception>
#include <memory>

#include "exchange_host.h"
#include "objects/py_markattrs.h"

PyWrpTypesMap* PyWrpTypesMap::get_instance() {
    static PyWrpTypesMap instance;
    return &instance;
}

PyWrpTypesMap::~PyWrpTypesMap() {
    // The type objects are static: only the tables go.
    m_weak.clear();
    m_strong.clear();
    m_names.clear();
}

void PyWrpTypesMap::add(const std::u16string& name, PyTypeObject* type) {
    try {
        m_names[name] = type;
    } catch (const std::exception&) {
    }
}

bool PyWrpTypesMap::find(const std::u16string& name, PyTypeObject*& type) const {
    const auto it = m_names.find(name);
    if (it == m_names.end())
        return false;
    type = it->second;
    return true;
}

bool PyWrpTypesMap::find(int64_t key, PyTypeObject*& type) {
    std::lock_guard<std::mutex> lock(m_strong_mutex);
    const auto it = m_strong.find(key);
    if (it == m_strong.end())
        return false;
    type = it->second;
    return true;
}

void PyWrpTypesMap::add(int64_t key, PyTypeObject* type) {
    // The key tables are caches: an entry that cannot be stored is asked
    // for again next time.
    try {
        std::lock_guard<std::mutex> lock(m_strong_mutex);
        m_strong[key] = type;
    } catch (const std::exception&) {
    }
}

bool PyWrpTypesMap::find_weak(int64_t key, PyTypeObject*& type) {
    std::lock_guard<std::mutex> lock(m_weak_mutex);
    const auto it = m_weak.find(key);
    if (it == m_weak.end())
        return false;
    type = it->second;
    return true;
}

void PyWrpTypesMap::add_weak(int64_t key, PyTypeObject* type) {
    try {
        std::lock_guard<std::mutex> lock(m_weak_mutex);
        m_weak[key] = type;
    } catch (const std::exception&) {
    }
}

void PyWrpTypesMap::reserve(int32_t count) {
    if (count <= 0)
        return;
    try {
        m_names.reserve(static_cast<size_t>(count));
        std::lock_guard<std::mutex> lock(m_strong_mutex);
        m_strong.reserve(static_cast<size_t>(count));
    } catch (const std::exception&) {
    }
}

PyTypeObject* PyWrpTypesMap::find_by_type_name(void* handle) const {
    // The name string is made by the managed side through this module's
    // UTF-16 buffer builder; the caller owns it.
    std::unique_ptr<std::u16string> name(ExchangeHost::get_instance()->get_type_name(handle));
    PyTypeObject* type = nullptr;
    if (name != nullptr)
        find(*name, type);
    return type;
}

PyTypeObject* PyWrpTypesMap::get_py_type_object_by_obj(void* handle, int64_t key) {
    PyTypeObject* type = nullptr;
    if (find(key, type))
        return type;
    type = find_by_type_name(handle);
    if (type != nullptr)
        add(key, type);
    return type;
}

bool PyWrpTypesMap::lookup_by_val(void* handle, int64_t key, PyTypeObject*& type) {
    type = nullptr;
    if (find_weak(key, type))
        return true;
    // Only what the managed side named is remembered: its type, or a miss
    // for a name no module registered. A query that raised, or that named
    // nothing, is asked again for the next value of the key.
    std::unique_ptr<std::u16string> name(ExchangeHost::get_instance()->get_type_name(handle));
    if (PyErr_Occurred() || name == nullptr)
        return false;
    find(*name, type);
    add_weak(key, type);
    return true;
}

PyTypeObject* PyWrpTypesMap::get_py_type_object_by_val(void* handle, int64_t key) {
    PyTypeObject* type = nullptr;
    lookup_by_val(handle, key, type);
    return type;
}

PyShInterfaceChoice g_pysh_interface_choices[kPyShInterfaceChoices] = {};

PyTypeObject* PyWrpTypesMap::choose_interface_type(void* handle, int64_t key,
                                                   PyTypeObject* declared) {
    if (PyTypeObject* kept = PyShInterfaceChoice_Find(declared, key))
        return kept;
    PyTypeObject* type = nullptr;
    const bool remembered = lookup_by_val(handle, key, type);
    if (PyErr_Occurred())
        return nullptr;
    PyTypeObject* chosen =
        type != nullptr && fn_contains_implicit_ifc_markattr(type, declared) ? type : declared;
    if (remembered)
        PyShInterfaceChoice_Slot(declared, key) = PyShInterfaceChoice{declared, key, chosen};
    return chosen;
}
