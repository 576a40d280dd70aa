/* Control API of the managed generic arrays (generic_arrays.cpp).
 *
 * Exported by each interop assembly with C linkage; tests open the assembly
 * file that the runtime loaded (tb_asm_path) through ctypes. Arrays are
 * heap objects of the array type of a catalogue row, named by the row's
 * element identifier ("FCB07591"); new handles are owned by the caller.
 * Elements are given as their bytes: numbers in their native layout, a
 * string element as its UTF-16 code units (tbg_array_set_bytes), a byte[]
 * element as the bytes; objects and structs as managed handles.
 */
#ifndef KORVEX_TESTBED_GENERIC_CONTROL_H
#define KORVEX_TESTBED_GENERIC_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TB_API __attribute__((visibility("default")))

/* A new array of `count` null elements of the row's array type; NULL for a
 * row the assembly does not model. */
TB_API void* tbg_array_new(const char* m8, int64_t count);
/* A new managed List of `count` null elements of the row's list type; NULL
 * for a row the assembly does not model as a List. The calls below that
 * take an array take a List as well. */
TB_API void* tbg_list_new(const char* m8, int64_t count);
/* A new managed collection of `count` null elements of the row's IList or
 * ICol collection type ("System.Collections.ObjectModel.Collection`1[...]");
 * NULL for a row with neither. The calls below take it as they take a List. */
TB_API void* tbg_ilist_new(const char* m8, int64_t count);
/* Element `index` set to the given bytes (numbers and records in their
 * native layout, byte[] elements as the bytes) or to a managed object (NULL:
 * a null element); 1, or 0 for a dead handle or an index out of range. */
TB_API int tbg_array_set_bytes(void* array, int64_t index, const void* data, int32_t size);
TB_API int tbg_array_set_object(void* array, int64_t index, void* object);
/* The elements as text, separated by ", ": numbers as numbers, records as
 * hexadecimal bytes, objects as "<type>#<id>", "null". */
TB_API const char* tbg_array_describe(void* array);
/* Entry `entry` of the generic callback table the product handed over:
 * the first slot of its table at that position (the drawing assembly: the
 * element's list reader 0 to 17, sequence reader 18 to 35). */
TB_API void* tbg_generic_reader(int entry);
/* Slot `slot` of the table at `position` of the generic callback table the
 * product handed over (any module); NULL where the table has no such slot
 * or holds none. */
TB_API void* tbg_generic_slot(int position, int slot);

#ifdef __cplusplus
}
#endif
#endif
