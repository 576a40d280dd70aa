/*
 * Ties the read-only collection wrapper to the shared placeholder code: one kind record holds the
 * host state getter, the type helper API and the list fallback. The Python type is built from that
 * record and the conversion function passes it on, so a change to it reaches both.
 */
#include "placeholders/py_rocolbase_conv.h"

#include "base/py_module_config.h"
#include "placeholders/py_icol_conv.h"
#include "placeholders/py_list_ops.h"
#include "placeholders/py_ph_classes.h"
#include "placeholders/py_rocolbase_host.h"

const PyShPhKind wrpPye_kind_rocolbase = {
    &wrpPye_tyds_RoColBaseWrapper, "ReadOnlyCollectionBase", wrpPye_rocolbase_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_RoColBase>, wrpPye_tybm_list_fallback,
    wrpPye_tybm_reinterpret_class,
};

// The ICol slots and methods, on the kind's own handle.
PyTypeObject wrpPye_tyds_RoColBaseWrapper = wrpPye_tybm_make_type(
    wrpPye_icol_type_spec<wrpPye_kind_rocolbase>(KORVEX_NAME("_marlux._interop._RoColBaseWrapper")));

int wrpPye_conv_py_to_clr_rocolbase(PyObject* value, VariantArg* out) {
    return wrpPye_tybm_convert_class(wrpPye_kind_rocolbase,
                                     "can't build ReadOnlyCollectionBase value from '%s'", value,
                                     out);
}
