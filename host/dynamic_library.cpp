/*
 * Opens shared libraries through pal and keeps one handle per object. try_load prefers a copy
 * already in the process, load turns its failure into an exception, and the first-load mark tells
 * the caller which way the handle was obtained. Moves hand over the handle and that mark but not
 * the can-free flag, which stays with each object.
 */
#include "dynamic_library.h"

#include <stdexcept>

#include "host_trace.h"
#include "pal.h"

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(other.m_handle), m_first_load(other.m_first_load) {
    // Cleared so that the source's destructor closes nothing.
    other.m_handle = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        // Lets go of the old library first, under this object's own can-free flag.
        free();
        m_handle = other.m_handle;
        m_first_load = other.m_first_load;
        other.m_handle = nullptr;
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() {
    free();
}

// When closing is not allowed, the handle stays set and the result is still true.
bool DynamicLibrary::free() {
    if (m_handle == nullptr)
        return false;
    if (m_can_free) {
        pal::free_library(m_handle);
        m_handle = nullptr;
    }
    return true;
}

DynamicLibrary DynamicLibrary::load(const std::string& path, const std::string& name) {
    DynamicLibrary library;
    if (!try_load(path, name, library))
        throw std::runtime_error("DynamicLibrary::load");
    return library;
}

bool DynamicLibrary::try_load(const std::string& path, const std::string& /*name*/,
                              DynamicLibrary& library) {
    library.free();
    library.m_handle = nullptr;
    library.m_first_load = false;
    trace::info("Try get module...");
    void* handle = nullptr;
    if (pal::get_module(path, &handle)) {
        trace::info("Using existed module...");
        library.m_handle = handle;
        return true;
    }
    trace::info("No existed module...");
    handle = pal::load_library(path);
    if (handle == nullptr) {
        trace::info("No module...");
        trace::verbose("No: '%s'", path.c_str());
        return false;
    }
    library.m_handle = handle;
    library.m_first_load = true;
    return true;
}
