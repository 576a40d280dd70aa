// The collector held off while a read makes several elements of a managed
// list.
//
// Where the managed side builds each element's Python object itself (the
// untyped lists, a list of objects, an enumeration), an element read and its
// conversion are one managed call, and the conversion allocates objects the
// collector tracks (a Decimal's digits, a date's arguments). A collection
// that such an allocation starts runs finalisers and weak-reference
// callbacks, which may change the list between two reads. While a hold is
// open no automatic collection starts, so no Python code but what the
// conversions run themselves comes between the reads, and the read sees the
// list as it was.
//
// Holds are counted across the threads and both modules (the count is kept
// with the call scopes' shared counts): the first hold to open turns the
// collector off, when it is on, and the last to close turns it on again
// only if the first turned it off. So a read whose conversion lets another
// thread run (a Guid's class is Python code) stays held when that thread's
// own hold closes. A collector that the user turned off stays off; one
// that Python code turns off or on while a hold is open is as the last hold
// leaves it. Opening and closing keep a pending error as it is.
#pragma once

#include <Python.h>

class PyShCollectorHold {
public:
    // A hold, or, with `when` false, none.
    explicit PyShCollectorHold(bool when = true);
    ~PyShCollectorHold();
    PyShCollectorHold(const PyShCollectorHold&) = delete;
    PyShCollectorHold& operator=(const PyShCollectorHold&) = delete;

    // False, with an error set, when the collector could not be turned off
    // (the read must then fail with that error).
    bool ok() const { return m_state >= 0; }

private:
    // -1 failed, 0 no hold, 1 a hold counted.
    int m_state = 0;
};
