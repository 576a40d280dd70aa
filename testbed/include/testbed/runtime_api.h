/* Internal interfaces of the stand-in runtime (libcoreclr.so).
 *
 * - the wrapper library reaches the runtime only through the tbrt_* entry
 *   points below, found with dlsym once it has opened the runtime file;
 * - an interop assembly links against the runtime (the runtime is always
 *   loaded first, with global symbols) and calls the tbrt_* services and the
 *   control API of control.h directly;
 * - the runtime reaches an assembly only through its two exports,
 *   tbasm_attach and tbasm_resolve.
 */
#ifndef KORVEX_TESTBED_RUNTIME_API_H
#define KORVEX_TESTBED_RUNTIME_API_H

#include <stdint.h>

#include "testbed/control.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Wrapper library -> runtime. Statuses: 0 or a TB_E_* value. */
TB_API void tbrt_note_load(void);
TB_API int tbrt_initialize(const char* exe_path, const char* domain_name, int property_count,
                           const char** keys, const char** values);
TB_API int tbrt_create_delegate(const char* assembly, const char* type, const char* method,
                                void** slot);
TB_API int tbrt_is_domain_initialized(void);
TB_API int tbrt_shutdown(void);

typedef void (*tbrt_note_load_fn)(void);
typedef int (*tbrt_initialize_fn)(const char*, const char*, int, const char**, const char**);
typedef int (*tbrt_create_delegate_fn)(const char*, const char*, const char*, void**);
typedef int (*tbrt_is_domain_initialized_fn)(void);
typedef int (*tbrt_shutdown_fn)(void);

/* Interop assembly -> runtime. */
/* Appends an entry to the call log and answers its id, by which
 * tbrt_call_log_amend replaces the entry's arguments while it is still in
 * the log (not cleared since). */
TB_API int64_t tbrt_call_log_append(const char* assembly, const char* type, const char* method,
                                    const char* arguments);
TB_API void tbrt_call_log_amend(int64_t id, const char* arguments);
/* 1 when a throw is pending for (type, method): it is consumed and its texts
 * (NULL when absent) stay valid until the next call on the same thread. */
TB_API int tbrt_take_throw(const char* type, const char* method, const char** exception_type,
                           const char** message);
/* Native state that an assembly keeps for one of its objects, destroyed
 * (destroy(data)) when the object's last handle is released. tbrt_attach
 * replaces earlier state and returns 1, or 0 (nothing kept) when the handle
 * is not alive; tbrt_attached gives the state, NULL when none. */
TB_API int tbrt_attach(void* handle, void* data, void (*destroy)(void*));
TB_API void* tbrt_attached(void* handle);
/* The same under a name of the assembly's choosing, beside the state above
 * and each other: a picture's pixels are kept under one name whatever else
 * the object keeps. */
TB_API int tbrt_attach_named(void* handle, const char* name, void* data, void (*destroy)(void*));
TB_API void* tbrt_attached_named(void* handle, const char* name);
/* An object the library shares with every caller (its predefined pens,
 * brushes and icons): tbrt_share marks the object behind a live handle so
 * (0 when the handle is not alive), `refusal` (NULL: none) being the
 * message of the ArgumentException that a change or a dispose of it
 * raises. tbrt_shared answers 1 for such an object, with *refusal (when
 * `refusal` is not NULL) its message or NULL, valid until the next call on
 * the thread; 0 for any other handle. */
TB_API int tbrt_share(void* handle, const char* refusal);
TB_API int tbrt_shared(void* handle, const char** refusal);
/* TB_FAULT_* when this managed call is the one an armed fault hits (the
 * fault is consumed), else 0. */
TB_API int tbrt_take_fault(void);
/* The hook armed by tb_call_hook_arm when this managed call is the one it
 * waits for (the hook is consumed), else NULL. */
TB_API void* tbrt_take_call_hook(void);
/* Counts an out record or by-reference output that reached managed code
 * without being zeroed first. */
TB_API void tbrt_note_unzeroed_out(void);
TB_API const char* tbrt_scripted_to_string(const char* type); /* NULL when not scripted */
TB_API int tbrt_scripted_hash(const char* type, int32_t* value);
TB_API int tbrt_scripted_equals(const char* type, int* answer);

/* Runtime -> interop assembly. */
typedef struct TbAsmOps {
    void* (*callback)(const char* name);
    void* (*static_callback)(int table, int entry);
    int (*services_initialized)(void);
    int (*raise)(const char* exception_type, const char* message);
} TbAsmOps;

/* Called once, right after the runtime opened the assembly file found for
 * the name asked for; NULL when the file holds another assembly. The
 * assembly registers its types into the type table here. */
typedef const TbAsmOps* (*tbasm_attach_fn)(const char* assembly_name);
/* 0 with *slot filled, TB_E_TYPE_LOAD or TB_E_MISSING_METHOD. */
typedef int (*tbasm_resolve_fn)(const char* type, const char* method, void** slot);

#define TBASM_ATTACH_SYMBOL "tbasm_attach"
#define TBASM_RESOLVE_SYMBOL "tbasm_resolve"

#ifdef __cplusplus
}
#endif
#endif
