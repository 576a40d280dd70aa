// What the placeholders of managed classes (Array, ArrayList,
// CollectionBase, ReadOnlyCollectionBase, Stream) share beyond the common
// pattern: their validity functions report the whole validity state, their
// converters take instances of subtypes and reference-type wrappers whose
// handle the managed side accepts, and `_reinterpret_obj` works.
#pragma once

#include <Python.h>

#include <string>

#include "placeholders/py_placeholder.h"

// Exported validity of a kind that reports its whole state: true, with the
// state's message copied into `message`, when the kind is not valid.
bool wrpPye_tybm_state_is_not_valid(const PyHostState& state, std::string& message);

// `_reinterpret_obj(obj)` of these kinds (the kind record's reinterpret).
PyObject* wrpPye_tybm_reinterpret_class(const PyShPhKind& kind, PyObject* arg);

// The converter of these kinds: None, the kind's type or a subtype, a
// reference-type wrapper that the managed btp_IsAssignable accepts, then the
// kind's fallback (1 taken, 0 not, -1 with an error set). A refusal raises
// TypeError with `refusal` formatted with the value's type name.
int wrpPye_tybm_convert_class(const PyShPhKind& kind, const char* refusal, PyObject* obj,
                              VariantArg* out);
