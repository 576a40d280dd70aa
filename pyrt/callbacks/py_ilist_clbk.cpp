/*
 * Turns a managed handle into a new Python object of type `wrpPye_tyds_IListWrapper`, inside the
 * callback guard.
 */
#include "callbacks/py_ilist_clbk.h"

#include "errors/py_clbk_guard.h"
#include "objects/py_clr_object.h"
#include "placeholders/py_ilist_conv.h"

PyObject* fn_clbk_olist_write_clr_ilist(void* handle) {
    return PyShClbk_Guard<PyObject*>(nullptr, [&] {
        return fn_py_clr_type_generic_new(handle, &wrpPye_tyds_IListWrapper);
    });
}
