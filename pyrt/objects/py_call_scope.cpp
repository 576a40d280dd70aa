#include "objects/py_call_scope.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "objects/py_clr_object.h"

// Not part of Python.h on every version.
#include <pythread.h>

namespace {

using State = PyShCallScope::State;
using ScopeRelease = void (*)(void* handle, int32_t is_struct);

// What a module publishes for the other to join: the counts, and the
// functions that work on the records and queues kept beside them. A module
// joins only a table of its own layout.
struct SharedScopes {
    uint32_t size;
    uint32_t version;
    State state;
    void (*close)(uint64_t first, uint64_t generation);
    void (*hold)(PyObject* obj);
    void (*retire)(void* handle, int32_t is_struct, uint64_t since, ScopeRelease release);
    PyShCollectorHolds holds;
};
constexpr uint32_t k_scopes_version = 4;
constexpr char k_scopes_capsule[] = "korvex._call_scopes";
constexpr char k_scopes_attribute[] = "_call_scopes";

void scope_close(uint64_t first, uint64_t generation);
void scope_hold(PyObject* obj);
void scope_retire(void* handle, int32_t is_struct, uint64_t since, ScopeRelease release);

// This module's own table, and the one in use (its own until it joins).
SharedScopes g_own = {
    sizeof(SharedScopes), k_scopes_version, {0, 0, 0, 0, 0, 0, 0}, &scope_close, &scope_hold,
    &scope_retire, {0, 0}};
const SharedScopes* g_shared = &g_own;
// The counts the functions below work on: only the table's maker runs them.
State& g_state = g_own.state;

}  // namespace

PyShCallScope::State* PyShCallScope::s_state = &g_own.state;

namespace {

// An object held by a thread, with the number it was held under: numbers
// grow with every hold, on every thread, so the objects of one thread are
// in the order of their numbers.
struct Held {
    PyObject* obj;
    uint64_t number;
};

// The held objects of one thread: scopes nest strictly on one thread, while
// another thread may open and close its own scopes whenever Python code
// lets it run. Found by the thread's identity (few threads hold at once; no
// thread-local storage in a loaded module).
struct Thread {
    unsigned long ident;
    std::vector<Held> held;
};

// Kept for the life of the process (never destroyed at exit: a thread may
// still hold objects then).
std::vector<Thread*>& g_threads = *new std::vector<Thread*>();
// The record found last: the thread that holds again is usually the same.
Thread* g_last = nullptr;

// Records kept while they hold nothing, for threads that hold again: a
// hold then finds its record (and the room of its list) without
// allocating. Beyond them, a record that holds nothing any more goes.
constexpr std::size_t kKeptThreads = 8;

// A closed generation: its scopes that are still open, and the count of
// scopes opened when it closed (its scopes opened before). Closed
// generations are numbered one after another, oldest first.
struct Closed {
    uint64_t number;
    std::size_t open;
    uint64_t opened;
};
std::deque<Closed>& g_closed = *new std::deque<Closed>();

// A handle given up while scopes were open: it waits for the closed
// generations from `first` to `generation`, those that closed after its
// handle came to Python, up to the newest when it was given up.
struct Retired {
    void* handle;
    int32_t is_struct;
    uint64_t first;
    uint64_t generation;
    ScopeRelease release;  // the giving-up module's own
};
// The handles that wait for every queued generation up to theirs (they came
// before the oldest queued one closed): oldest first, so the generations
// only grow along the queue.
std::deque<Retired>& g_retired = *new std::deque<Retired>();
// The handles that came after the oldest queued generation closed: each
// goes once its own generations have no open scope left, whatever the
// older ones.
std::vector<Retired>& g_young = *new std::vector<Retired>();

// Releases under way: Python code that a release runs may open and close
// scopes of its own, which then keep every record.
int g_releasing = 0;

// Sets the word a closing scope reads (PyShCallScope::State::gate) after a
// change of the held count or of the generation.
void update_gate() {
    g_state.gate = g_state.holding == 0 ? g_state.generation : PyShCallScope::k_held_gate;
}

// The record of the calling thread; NULL when it has none.
Thread* find_thread() {
    const unsigned long ident = static_cast<unsigned long>(PyThread_get_thread_ident());
    if (g_last != nullptr && g_last->ident == ident)
        return g_last;
    for (Thread* thread : g_threads) {
        if (thread->ident == ident)
            return g_last = thread;
    }
    return nullptr;
}

// The record of the calling thread, made on first use; NULL when it cannot
// be made.
Thread* this_thread() {
    Thread* thread = find_thread();
    if (thread != nullptr)
        return thread;
    try {
        g_threads.reserve(g_threads.size() + 1);
        thread = new Thread{static_cast<unsigned long>(PyThread_get_thread_ident()), {}};
    } catch (...) {
        return nullptr;
    }
    g_threads.push_back(thread);
    return g_last = thread;
}

// Drops the record of a thread that holds nothing any more, beyond the
// kept ones (threads that are gone leave theirs).
void forget_thread(Thread* thread) {
    if (g_releasing != 0 || !thread->held.empty() || g_threads.size() <= kKeptThreads)
        return;
    for (std::size_t i = 0; i < g_threads.size(); ++i) {
        if (g_threads[i] == thread) {
            g_threads.erase(g_threads.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (g_last == thread)
        g_last = nullptr;
    delete thread;
}

// Releases the objects that `thread` holds from number `first` on, last
// first. A release may run Python code (a __del__) that holds more on this
// thread; those are released as well. The error pending on entry stays the
// pending one.
void release_from(Thread& thread, uint64_t first) {
    if (thread.held.empty() || thread.held.back().number < first)
        return;
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    ++g_releasing;
    while (!thread.held.empty() && thread.held.back().number >= first) {
        PyObject* obj = thread.held.back().obj;
        thread.held.pop_back();
        --g_state.holding;
        update_gate();
        Py_DECREF(obj);
    }
    --g_releasing;
    PyErr_Restore(type, value, traceback);
}

// With no scope open on any thread, what is still held was held outside
// every scope. Everything is taken out of the records before anything is
// released: Python code that a release runs may open scopes and hold for
// them.
void release_unscoped() {
    std::vector<PyObject*> unscoped;
    try {
        unscoped.reserve(g_state.holding);
    } catch (...) {
        return;  // out of memory: kept until the next time, the safe side
    }
    for (Thread* thread : g_threads) {
        for (const Held& held : thread->held)
            unscoped.push_back(held.obj);
        thread->held.clear();
    }
    g_state.holding = 0;
    update_gate();
    for (std::size_t i = g_threads.size(); i-- > 0 && g_threads.size() > kKeptThreads;)
        forget_thread(g_threads[i]);
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    while (!unscoped.empty()) {
        PyObject* obj = unscoped.back();
        unscoped.pop_back();
        Py_DECREF(obj);
    }
    PyErr_Restore(type, value, traceback);
}

// Forgets the oldest closed generations that have no open scope left.
void drop_closed_over() {
    while (!g_closed.empty() && g_closed.front().open == 0)
        g_closed.pop_front();
}

// Whether a generation from `first` to `generation` still has an open
// scope (the oldest closed generations that are over dropped).
bool still_open(uint64_t first, uint64_t generation) {
    if (g_closed.empty() || generation < g_closed.front().number)
        return false;
    const uint64_t oldest = g_closed.front().number;
    for (uint64_t number = first > oldest ? first : oldest; number <= generation; ++number) {
        if (g_closed[static_cast<std::size_t>(number - oldest)].open != 0)
            return true;
    }
    return false;
}

// Takes the next handle whose generations have no open scope left out of
// the queues into `out`; false when none has.
bool take_released(Retired& out) {
    drop_closed_over();
    // Every generation older than the oldest closed one that is still open
    // is over; without one, every closed generation is.
    if (!g_retired.empty() &&
        (g_closed.empty() || g_retired.front().generation < g_closed.front().number)) {
        out = g_retired.front();
        g_retired.pop_front();
        return true;
    }
    for (std::size_t i = 0; i < g_young.size(); ++i) {
        if (!still_open(g_young[i].first, g_young[i].generation)) {
            out = g_young[i];
            g_young[i] = g_young.back();
            g_young.pop_back();
            return true;
        }
    }
    return false;
}

// Gives back the handles whose generations have no open scope left, and
// forgets those generations. A release may run code that opens scopes and
// gives up handles again: the queues are read afresh after each one.
void release_retired() {
    Retired retired{};
    while (take_released(retired))
        retired.release(retired.handle, retired.is_struct);
}

void scope_close(uint64_t first, uint64_t generation) {
    if (g_state.holding != 0) {
        Thread* thread = find_thread();
        if (thread != nullptr) {
            release_from(*thread, first);
            forget_thread(thread);
        }
    }
    if (generation == g_state.generation) {
        --g_state.open;
    } else {
        // A closed generation's scopes: the generation is still queued,
        // since it has this scope open.
        --g_closed[static_cast<std::size_t>(generation - g_closed.front().number)].open;
        --g_state.waiting;
        release_retired();
    }
    if (g_state.open == 0 && g_state.waiting == 0 && g_state.holding != 0)
        release_unscoped();
}

void scope_hold(PyObject* obj) {
    Thread* thread = this_thread();
    if (thread == nullptr)
        return;  // out of memory: kept for good, the safe side
    try {
        thread->held.push_back(Held{obj, g_state.next_number});
    } catch (...) {
        return;  // out of memory: kept for good, the safe side
    }
    ++g_state.next_number;
    ++g_state.holding;
    update_gate();
}

void scope_retire(void* handle, int32_t is_struct, uint64_t since, ScopeRelease release) {
    if ((g_state.open == 0 && g_state.waiting == 0) || g_state.opened == since) {
        release(handle, is_struct);
        return;
    }
    try {
        // The scopes open now in the current generation close it: the
        // handle waits for them and for the older ones that closed after
        // it came. Without any, it waits with the newest closed generation.
        if (g_state.open != 0) {
            g_closed.push_back(Closed{g_state.generation, g_state.open, g_state.opened});
            g_state.waiting += g_state.open;
            g_state.open = 0;
            ++g_state.generation;
            update_gate();
        }
        drop_closed_over();
        // The oldest generation that closed after `since` scopes had opened:
        // the older ones closed before the handle came.
        const auto first = std::upper_bound(
            g_closed.begin(), g_closed.end(), since,
            [](uint64_t count, const Closed& closed) { return count < closed.opened; });
        if (first == g_closed.end()) {
            release(handle, is_struct);
            return;
        }
        const Retired retired{handle, is_struct, first->number, g_closed.back().number, release};
        if (first == g_closed.begin()) {
            g_retired.push_back(retired);
        } else if (still_open(retired.first, retired.generation)) {
            g_young.push_back(retired);
        } else {
            release(handle, is_struct);
        }
    } catch (...) {
        // Out of memory: the handle stays alive for good.
        return;
    }
}

}  // namespace

void PyShCallScope::close() {
    g_shared->close(m_first, m_generation);
}

void PyShCallScope_Hold(PyObject* obj) {
    if (obj != nullptr)
        g_shared->hold(obj);
}

void PyShCallScope_RetireLater(void* handle, int32_t is_struct, uint64_t since) {
    g_shared->retire(handle, is_struct, since, &PyShClrHandle_ReleaseNotNull);
}

PyShCollectorHolds& PyShCallScope_CollectorHolds() {
    return const_cast<PyShCollectorHolds&>(g_shared->holds);
}

int PyShCallScope_Join() {
    if (g_shared != &g_own)
        return 0;
    PyObject* package = PyImport_ImportModule("korvex");
    if (package == nullptr)
        return -1;
    PyObject* published = PyObject_GetAttrString(package, k_scopes_attribute);
    if (published == nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) {
            Py_DECREF(package);
            return -1;
        }
        PyErr_Clear();
    } else if (PyCapsule_IsValid(published, k_scopes_capsule)) {
        const auto* other =
            static_cast<const SharedScopes*>(PyCapsule_GetPointer(published, k_scopes_capsule));
        Py_DECREF(published);
        Py_DECREF(package);
        // Nothing of this module's has been called yet: its own counts are
        // all zero, and it takes the other's from now on.
        if (other->size == sizeof(SharedScopes) && other->version == k_scopes_version) {
            g_shared = other;
            PyShCallScope::s_state = const_cast<State*>(&other->state);
        }
        return 0;
    } else {
        Py_DECREF(published);
    }
    PyObject* capsule = PyCapsule_New(&g_own, k_scopes_capsule, nullptr);
    const int status = capsule != nullptr ? PyObject_SetAttrString(package, k_scopes_attribute, capsule) : -1;
    Py_XDECREF(capsule);
    Py_DECREF(package);
    return status;
}
