/*
 * Builds a wrapper's type object from a small slot record, choosing the struct or the object
 * family of dealloc, repr and hash. It does not ready the type: the result comes back by value, so
 * the caller must store it where it will stay before calling PyType_Ready.
 */
#include "objects/py_gen_type.h"

#include "objects/py_clr_object.h"

PyTypeObject PyShType_Make(const PyShTypeSlots& slots) {
    PyTypeObject type{};
    type.ob_base.ob_base.ob_refcnt = 1;
    type.tp_name = slots.name;
    type.tp_basicsize = sizeof(PyClrObject);
    type.tp_itemsize = 0;
    if (slots.is_struct) {
        type.tp_dealloc = reinterpret_cast<destructor>(wrapClrStruct_tp_dealloc);
        type.tp_repr = reinterpret_cast<reprfunc>(wrapClrStruct_str);
        type.tp_hash = reinterpret_cast<hashfunc>(wrapClrStruct_hash);
    } else {
        type.tp_dealloc = reinterpret_cast<destructor>(wrapClrObject_tp_dealloc);
        type.tp_repr = reinterpret_cast<reprfunc>(wrapClrObject_str);
        type.tp_hash = reinterpret_cast<hashfunc>(wrapClrObject_hash);
    }
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    // CPython inherits comparison and hash only as a pair, when both are null. The hash is set
    // above, so a null here does not pick up the base's comparison slot.
    type.tp_richcompare = slots.richcompare;
    type.tp_methods = slots.methods;
    type.tp_getset = slots.getset;
    type.tp_base = slots.base;
    type.tp_init = slots.init;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = slots.new_;
#if PY_VERSION_HEX >= 0x03090000
    // Never inherited, and these types cannot be subclassed or changed
    // from Python: a call of the type always means its own constructors.
    type.tp_vectorcall = slots.construct;
#endif
    type.tp_as_sequence = slots.sequence;
    type.tp_as_mapping = slots.mapping;
    type.tp_iter = slots.iter;
    return type;
}
