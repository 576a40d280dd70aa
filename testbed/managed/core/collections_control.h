/* Control API of the managed collections model (collections.cpp).
 *
 * Exported by each interop assembly with C linkage; tests open the assembly
 * file that the runtime loaded (tb_asm_path) through ctypes. Handles are
 * those of the runtime's heap: new ones are owned by the caller.
 *
 * A managed collection holds its elements as managed values (integers,
 * doubles, booleans, strings, objects, null) in the property bag of its
 * object. Element operations answer with the statuses of the runtime's
 * collection helper classes; a status can be scripted for the next calls
 * with tb_script_result(<helper class>, <method>, "<status>") (cleared by
 * tb_script_clear). For "SqGetItemNoCheck" the text "null" answers NULL
 * without an exception.
 */
#ifndef KORVEX_TESTBED_COLLECTIONS_CONTROL_H
#define KORVEX_TESTBED_COLLECTIONS_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TB_API __attribute__((visibility("default")))

/* An empty managed collection of the given type (NULL: ArrayList). The
 * types "System.Collections.ArrayList", "Korvex.Testbed.DisposableList"
 * (also IDisposable), "Korvex.Testbed.Bag" (an ICollection that is no IList)
 * and "Korvex.Testbed.Sequence" (an IEnumerable only) are registered. */
TB_API void* tbc_collection_new(const char* type);
/* Appending one element; 1, or 0 when the handle is not alive. */
TB_API int tbc_add_int(void* collection, int64_t value);
TB_API int tbc_add_double(void* collection, double value);
TB_API int tbc_add_bool(void* collection, int value);
TB_API int tbc_add_string(void* collection, const char* utf8);
TB_API int tbc_add_null(void* collection);
TB_API int tbc_add_object(void* collection, void* object);
TB_API int64_t tbc_count(void* collection);
/* The elements as text: ints and doubles as numbers, strings quoted,
 * "null", "true"/"false", objects as "<type>#<id>", separated by ", ". */
TB_API const char* tbc_describe(void* collection);

#ifdef __cplusplus
}
#endif
#endif
