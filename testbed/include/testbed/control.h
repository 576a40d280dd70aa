/* Control API of the platform stand-ins.
 *
 * Exported by the stand-in runtime (libcoreclr.so) with C linkage, so tests
 * reach it through ctypes (open the runtime by its path in the runtime folder
 * once a deliverable has started the host) and C++ tests link it directly.
 * Strings returned stay valid until the next call that changes the same log.
 */
#ifndef KORVEX_TESTBED_CONTROL_H
#define KORVEX_TESTBED_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TB_API __attribute__((visibility("default")))

/* Statuses of the stand-in runtime (negative, as the real one reports). */
#define TB_E_FAIL             ((int)0x80004005) /* no application domain */
#define TB_E_FILE_NOT_FOUND   ((int)0x80070002) /* assembly not on APP_PATHS */
#define TB_E_TYPE_LOAD        ((int)0x80131522) /* type not in assembly */
#define TB_E_MISSING_METHOD   ((int)0x80131513) /* method not in type, or removed */
#define TB_E_INVALID_OPERATION ((int)0x80131509) /* domain exists, or runtime shut down */
#define TB_E_BAD_IMAGE        ((int)0x8007000B) /* assembly file cannot be loaded */
#define TB_E_FILE_LOAD        ((int)0x80131040) /* file holds another assembly */
#define TB_E_POINTER          ((int)0x80004003) /* no slot given */

/* Kinds of managed types and handles. */
#define TB_KIND_OBJECT    1
#define TB_KIND_STRUCT    2
#define TB_KIND_INTERFACE 3 /* type table only */

/* Kinds of property values. */
#define TB_VAL_ABSENT 0
#define TB_VAL_INT    1
#define TB_VAL_DOUBLE 2
#define TB_VAL_STRING 3
#define TB_VAL_OBJECT 4
#define TB_VAL_BOOL   5
#define TB_VAL_NULL   6 /* a null reference */

/* Application domain as recorded by the runtime. */
TB_API int tb_domain_exists(void);
TB_API const char* tb_domain_name(void);
TB_API const char* tb_domain_exe_path(void);
TB_API int tb_domain_property_count(void);
TB_API const char* tb_domain_property_key(int index);
TB_API const char* tb_domain_property_value(int index);
TB_API const char* tb_domain_property(const char* key); /* NULL when absent */
/* How often each runtime service was asked for. */
TB_API int tb_count_load(void);        /* runtime loads through the wrapper */
TB_API int tb_count_initialize(void);  /* domain creations asked for */
TB_API int tb_count_shutdown(void);

/* Handles. */
TB_API int64_t tb_live_handles(void);
TB_API int64_t tb_double_frees(void);  /* frees of a handle not alive */
TB_API int64_t tb_unknown_frees(void); /* of those, handles never issued */
/* Out records and by-reference outputs that reached an entry point holding
 * something other than zero bytes. */
TB_API int64_t tb_unzeroed_outs(void);
/* A handle is an opaque pointer; nothing but the runtime reads it.
 * tb_handle_free: 1 when released, 0 (counted) when it was not alive;
 * freeing NULL does nothing. */
TB_API int tb_handle_free(void* handle);
TB_API int tb_handle_is_live(void* handle);
TB_API const char* tb_handle_type_name(void* handle); /* NULL unless alive */
TB_API uint64_t tb_handle_type_key(void* handle);     /* 0 unless alive */
TB_API int tb_handle_kind(void* handle);              /* TB_KIND_*, 0 unless alive */
TB_API int64_t tb_handle_object_id(void* handle);     /* identity of the object, 0 unless alive */
TB_API int tb_handle_same_object(void* a, void* b);
TB_API int tb_handle_values_equal(void* a, void* b);  /* same type, equal properties */
TB_API int32_t tb_handle_hash(void* handle); /* objects: identity; structs: value */
TB_API void* tb_handle_dup(void* handle);    /* new handle, same object */
/* A weak reference to the object behind a live handle (NULL otherwise),
 * which keeps nothing alive; a new handle of the object while it lives
 * (NULL afterwards); the reference freed. */
TB_API void* tb_weak_new(void* handle);
TB_API void* tb_weak_handle(void* weak);
TB_API void tb_weak_free(void* weak);
TB_API void* tb_handle_box(void* handle);    /* new object handle, copy of the value */
TB_API void* tb_handle_cast(void* handle, const char* type); /* NULL unless assignable */
TB_API int tb_handle_dispose(void* handle);
TB_API int tb_handle_is_disposed(void* handle);
TB_API int64_t tb_handle_tag(void* handle);
TB_API void tb_handle_set_tag(void* handle, int64_t tag);

/* Managed objects. kind 0 takes the kind of the registered type (object
 * when unknown). The caller owns the handle returned. */
TB_API void* tb_object_new(const char* type, int kind);
/* The System.RuntimeType object of a type (one per type name). */
TB_API void* tb_type_object(const char* type);
/* The object a static field holds: one object of `type` per `key` for the
 * life of the runtime (held by no handle), a new handle on each call. */
TB_API void* tb_static_object(const char* key, const char* type);

/* Property bags. Setters return 1, or 0 when the handle is not alive.
 * Strings read back as UTF-8 stay valid until the next read on the thread;
 * an object read back is a new handle (NULL for a null or absent value). */
TB_API int tb_prop_kind(void* handle, const char* name);
TB_API int tb_prop_set_int(void* handle, const char* name, int64_t value);
TB_API int tb_prop_set_double(void* handle, const char* name, double value);
TB_API int tb_prop_set_bool(void* handle, const char* name, int value);
TB_API int tb_prop_set_string(void* handle, const char* name, const char* utf8);
TB_API int tb_prop_set_string16(void* handle, const char* name,
                                const uint16_t* units, int32_t count);
/* Writes `count` units over the kept text of a string property from unit
 * `at` on, in place; 0 (nothing written) when the property is no text or
 * the units would not lie inside it. */
TB_API int tb_prop_write_string16(void* handle, const char* name, int32_t at,
                                  const uint16_t* units, int32_t count);
TB_API int tb_prop_set_object(void* handle, const char* name, void* value);
TB_API int tb_prop_remove(void* handle, const char* name);
TB_API int64_t tb_prop_int(void* handle, const char* name);
TB_API double tb_prop_double(void* handle, const char* name);
TB_API int tb_prop_bool(void* handle, const char* name);
TB_API const char* tb_prop_string(void* handle, const char* name);
TB_API const uint16_t* tb_prop_string16(void* handle, const char* name, int32_t* count);
TB_API void* tb_prop_object(void* handle, const char* name);
TB_API int tb_prop_count(void* handle);
/* The name of the property that follows `name` in name order (the first one
 * for NULL; `name` need not be one of them), NULL after the last one or for
 * a handle that is not alive: a walk over the properties, each step at the
 * cost of one look-up, that holds while properties are set or removed
 * between its steps. Valid until that property is removed. */
TB_API const char* tb_prop_name_after(void* handle, const char* name);
/* The version of an object's elements (the properties whose names start
 * with '#': a collection's "#count" and "#<i>"), bumped by every set or
 * removal of one, as a managed collection bumps its version on every
 * change; -1 when the handle is not alive. */
TB_API int64_t tb_elements_version(void* handle);

/* Type table. interfaces: ';'-separated full names, or NULL. Registering a
 * name again replaces its entry. Type keys are FNV-1a 64 of the full name. */
TB_API int tb_type_register(const char* type, const char* base,
                            const char* interfaces, int kind);
TB_API int tb_type_known(const char* type);
TB_API uint64_t tb_type_key(const char* type);
TB_API const char* tb_type_name_of_key(uint64_t key); /* NULL when unknown */
TB_API const char* tb_type_base(const char* type);    /* NULL when none */
TB_API int tb_type_kind(const char* type);            /* 0 when unknown */
TB_API int tb_type_interface_count(const char* type); /* declared ones */
TB_API const char* tb_type_interface(const char* type, int index);
/* 1 when a value of type source can be used as type target. */
TB_API int tb_type_is_assignable(const char* target, const char* source);

/* Bind log: one line per entry-point request,
 * "assembly\ttype\tmethod\tstatus". */
TB_API int tb_bind_log_count(void);
TB_API const char* tb_bind_log_entry(int index);
TB_API void tb_bind_log_clear(void);

/* Call log: one line per managed call, "assembly\ttype\tmethod\targuments".
 * Logging is on unless KORVEX_TESTBED_CALL_LOG=0 is set when the runtime is
 * loaded; while it is off, managed calls neither log nor decode their
 * arguments to text (they still do their work and report scripted
 * exceptions). The log keeps the latest 10,000 entries (index 0 the oldest
 * kept), and a long argument's text keeps its first characters and its
 * length (tbm::logged), so it stays bounded whatever runs. */
TB_API void tb_set_call_logging(int on);
TB_API int tb_call_logging(void);
TB_API int tb_call_log_count(void);
TB_API const char* tb_call_log_entry(int index);
TB_API void tb_call_log_clear(void);

/* Entry points: remove one (later requests fail with TB_E_MISSING_METHOD)
 * or restore it. assembly may be NULL for every assembly. */
TB_API void tb_remove_entry_point(const char* assembly, const char* type, const char* method);
TB_API void tb_restore_entry_point(const char* assembly, const char* type, const char* method);
/* method NULL in both: the whole type (later requests fail with
 * TB_E_TYPE_LOAD). */
TB_API int tb_entry_point_removed(const char* assembly, const char* type, const char* method);

/* The next call of (type, method) throws a managed exception with these
 * texts; a NULL text is reported as absent (the product shows "<unknown>"). */
TB_API void tb_throw_next(const char* type, const char* method,
                          const char* exception_type, const char* message);
TB_API int tb_throw_pending_count(void);
TB_API void tb_throw_clear(void);

/* Injected faults. The nth managed call from now (1: the next one), over
 * every entry point of the interop assemblies but those releasing handles or
 * arguments, fails: TB_FAULT_THROW reports the managed exception
 * "Korvex.Testbed.InjectedFault", TB_FAULT_STATUS makes the entry point
 * answer its failure result without reporting one, TB_FAULT_ALLOC makes an
 * allocation of the call's model fail (std::bad_alloc), which the entry
 * point's boundary reports as OutOfMemoryException, and TB_FAULT_THROW_AFTER
 * lets the call do its work (change its target, or its struct's copy, and
 * make its result) and then report "Korvex.Testbed.InjectedFault", as a
 * managed method that throws half-way does. nth 0 (or an unknown mode)
 * disarms. The environment knob KORVEX_TESTBED_FAULT=<nth>[,status]
 * arms it when the runtime is loaded. */
#define TB_FAULT_THROW  1
#define TB_FAULT_STATUS 2
#define TB_FAULT_ALLOC  3
#define TB_FAULT_THROW_AFTER 4
TB_API void tb_fault_arm(int64_t nth, int mode);
TB_API int64_t tb_fault_pending(void); /* calls left until the fault; 0: none armed */
TB_API int64_t tb_fault_fired(void);   /* faults injected so far */
/* The nth managed call from now (counted as faults are) runs hook, a
 * `void (*)(void)`, once it has begun (its arguments logged) and before its
 * work, as managed code that calls back into Python while it runs does
 * (reading a file object it was given, raising an event). nth 0 or a NULL
 * hook disarms. */
TB_API void tb_call_hook_arm(int64_t nth, void* hook);

/* Scripted answers of the object services, by the object's run-time type
 * name. tb_script_clear drops the scripted answers and results of one type (NULL: of all). */
TB_API void tb_script_to_string(const char* type, const char* text); /* NULL: default */
TB_API void tb_script_hash(const char* type, int32_t value);
TB_API void tb_script_equals(const char* type, int answer); /* < 0: default */
TB_API void tb_script_clear(const char* type);
/* Scripted results of any (type, method), as text the method parses. */
TB_API void tb_script_result(const char* type, const char* method, const char* value); /* NULL clears */
TB_API const char* tb_scripted_result(const char* type, const char* method); /* NULL when none */
/* Enumeration values. */
TB_API void tb_enum_set_value(const char* type, const char* member, int64_t value);
TB_API int tb_enum_value(const char* type, const char* member, int64_t* value); /* 1 when set */

/* Interop assemblies loaded by the runtime. */
TB_API int tb_asm_loaded(const char* assembly);
TB_API const char* tb_asm_path(const char* assembly); /* file loaded, NULL when none */
/* A callback stored by the assembly, by the name of the method that stored
 * it with or without "Set": "ExceptionCallback", "CatchAndClearErrorCallback",
 * "U16StrBuilderCallback", "PyStrBuilderCallback",
 * "PyUnraisableStrBuilderCallback", "PyBytesBuilderCallback",
 * "PyObjApiCallbacks" (the copied table of three), "PyObjApi.GetNone",
 * "PyObjApi.XIncRef", "PyObjApi.XDecRef", "PyStaticCallbacks",
 * "PyGenericCallbacks". NULL when not stored or unknown. */
TB_API void* tb_asm_callback(const char* assembly, const char* name);
/* Entry of the static callback tables, both counted from 1. */
TB_API void* tb_asm_static_callback(const char* assembly, int table, int entry);
TB_API int tb_asm_services_initialized(const char* assembly);
/* Reports a managed exception now, through the assembly's stored
 * callbacks; 1 when the exception callback was called. */
TB_API int tb_asm_raise(const char* assembly, const char* exception_type, const char* message);

#ifdef __cplusplus
}
#endif
#endif
