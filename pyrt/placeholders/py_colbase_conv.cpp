/*
 * Wraps objects derived from CollectionBase by reusing the IList type spec, instantiated for this
 * kind, so no slots or method tables are defined here.
 */
#include "placeholders/py_colbase_conv.h"

#include "base/py_module_config.h"
#include "placeholders/py_colbase_host.h"
#include "placeholders/py_ilist_conv.h"
#include "placeholders/py_list_ops.h"
#include "placeholders/py_ph_classes.h"

// The type object below is built from this kind, and the kind points back to that type.
const PyShPhKind wrpPye_kind_colbase = {
    &wrpPye_tyds_ColBaseWrapper, "CollectionBase", wrpPye_colbase_host_state,
    wrpPye_tybm_host_type_api<PyHost_ph_ColBase>, wrpPye_tybm_list_fallback,
    wrpPye_tybm_reinterpret_class,
};

// The IList slots and methods, on the kind's own handle.
PyTypeObject wrpPye_tyds_ColBaseWrapper = wrpPye_tybm_make_type(
    wrpPye_ilist_type_spec<wrpPye_kind_colbase>(KORVEX_NAME("_marlux._interop._ColBaseWrapper")));

int wrpPye_conv_py_to_clr_colbase(PyObject* value, VariantArg* out) {
    return wrpPye_tybm_convert_class(wrpPye_kind_colbase,
                                     "can't build CollectionBase value from '%s'", value, out);
}
