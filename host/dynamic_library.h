// An opened shared library; it can be marked never to be closed.
#pragma once

#include <string>

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // Closes the library when allowed; returns whether there was one.
    bool free();
    void set_can_free(bool can_free) { m_can_free = can_free; }
    bool is_first_load() const { return m_first_load; }
    void* handle() const { return m_handle; }

    // Throws std::runtime_error("DynamicLibrary::load") when the library cannot be opened.
    static DynamicLibrary load(const std::string& path, const std::string& name);
    // Reuses a copy already loaded in the process, else loads it (a first load).
    static bool try_load(const std::string& path, const std::string& name,
                         DynamicLibrary& library);

private:
    bool m_can_free = true;
    void* m_handle = nullptr;
    bool m_first_load = false;
};
