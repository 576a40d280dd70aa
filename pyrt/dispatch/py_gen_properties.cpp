// Properties and static fields: an instance property's setter (its getter
// is PyShProperty_GetOf, in line, dispatch/py_gen_dispatch.h) and the getter
// of a static-field row.
#include "dispatch/py_gen_dispatch.h"

#include "dispatch/py_gen_trials.h"

int PyShProperty_Set(PyObject* self, PyObject* value, void* closure) {
    const PyShProperty& property = *static_cast<const PyShProperty*>(closure);
    if (value == nullptr) {
        PyErr_Format(PyExc_TypeError, "cannot delete attribute '%s' of '%s' objects",
                     property.name, Py_TYPE(self)->tp_name);
        return -1;
    }
    const PyShOverload& setter = *property.set;
    pysh::detail::TrialSlots slots(setter);
    if (!setter.params[0].convert(value, slots.get()))
        return -1;
    PyShArgSlot result;
    pysh::detail::invoke(setter, property.slots(), wrpPye_tybm_handle(self), slots.get(), result);
    return PyErr_Occurred() ? -1 : 0;
}

PyObject* PyShStaticField_Get(PyObject*, void* closure) {
    return PyShStaticField_Read(*static_cast<const PyShStaticField*>(closure));
}
