/* Shared parts of the sibling module stand-ins (korvex.hollek,
 * korvex.mirrolite, korvex.fluvo): the module version type, the knobs read
 * from the environment at module start-up and the capsule records.
 *
 * Each module compiles sibling.c with TB_SIBLING set to its short name
 * (hollek, mirrolite, fluvo), so every module has its own version type.
 *
 * Knobs (empty values count as unset):
 *   KORVEX_TESTBED_<NAME>_VERSION, KORVEX_TESTBED_<NAME>_THRESHOLD
 *       "a.b.c.d"  publish a version object with these four integers and
 *                  the text as given as its view;
 *       "str"      publish the plain str "22.11.0.0";
 *       "int"      publish the plain int 22.
 *   KORVEX_TESTBED_HIDE
 *       comma-separated items; "<module>" makes that module's start-up fail
 *       with ModuleNotFoundError, "<module>.<attribute>" leaves that module
 *       attribute out.
 *   KORVEX_TESTBED_NULL_ENTRIES
 *       comma-separated items "<module>.<capsule attribute>.<entry>" (entry
 *       counted from 1): that entry of the capsule record is null.
 * A malformed knob, or one naming an attribute, capsule or entry that the
 * module does not have, fails the module's start-up with ValueError.
 */
#ifndef KORVEX_TESTBED_SIBLING_H
#define KORVEX_TESTBED_SIBLING_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stddef.h>
#include <stdint.h>

#ifndef TB_SIBLING
#error "TB_SIBLING must name the sibling module (hollek, mirrolite, fluvo)"
#endif

#define TB_STR_(x) #x
#define TB_STR(x) TB_STR_(x)
#define TB_SIBLING_NAME TB_STR(TB_SIBLING)
#define TB_SIBLING_FULL_NAME "korvex." TB_SIBLING_NAME

/* CPython before 3.9 does not mark module entry points as exported. */
#define TB_MODINIT __attribute__((visibility("default"))) PyMODINIT_FUNC

/* A capsule record is an array of pointer-sized function pointers. */
typedef void (*tb_entry)(void);

/* Instance layout of the version type, shared by the whole product family. */
typedef struct {
    PyObject_HEAD
    int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t sub;
    PyObject* view;
} TbVersionObject;

extern PyTypeObject TbVersion_Type;

/* A new version object, or NULL with an error set. */
PyObject* tb_version_new(int32_t major, int32_t minor, int32_t patch,
                         int32_t sub, const char* view);

/* First step of every module start-up: 0, or -1 with ModuleNotFoundError
 * set when the module is hidden. */
int tb_sibling_check_hidden(void);

/* Readies the version type and adds _ModuleVersionType, VERSION and
 * _BACKWARD_COMPATIBILITY_THRESHOLD (as the knobs say). 0 or -1. */
int tb_sibling_add_versions(PyObject* module);

/* Readies `type` and adds it under `name`. 0 or -1. */
int tb_sibling_add_type(PyObject* module, PyTypeObject* type, const char* name);

/* Applies KORVEX_TESTBED_NULL_ENTRIES to a capsule record of `count`
 * entries published as `attribute`, then adds a capsule named
 * "korvex.<module>.<attribute>" pointing at it. 0 or -1. */
int tb_sibling_add_capsule(PyObject* module, const char* attribute,
                           tb_entry* record, size_t count);

/* Last step of every module start-up: removes the hidden attributes and
 * checks that KORVEX_TESTBED_NULL_ENTRIES named only capsules added
 * through tb_sibling_add_capsule. 0 or -1. */
int tb_sibling_finish(PyObject* module);

#endif
