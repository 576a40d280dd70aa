/* korvex.mirrolite stand-in: Python objects for managed Type, Object and Enum
 * values, published through three capsules "korvex.mirrolite._C_APIT_<Kind>".
 *
 * Each object owns one managed handle. A handle is released through the
 * runtime loaded in the process (tb_handle_free of libcoreclr.so); when no
 * runtime is loaded there is nothing to release. */
#include "sibling.h"

#include <dlfcn.h>
#include <string.h>

typedef struct {
    PyObject_HEAD
    void* handle;
} ManagedObject;

/* Out record of an "O&" argument converter: the managed value and the
 * Python object that keeps it alive, a new reference owned by the caller. */
typedef struct {
    void* value;
    PyObject* held;
} PyInterimArgBuilder;

static PyTypeObject Type_Type;
static PyTypeObject Object_Type;
static PyTypeObject Enum_Type;

/* ------------------------------------------------------------------------
 * Runtime services, found in the runtime already loaded in the process
 * ------------------------------------------------------------------------ */

typedef int (*handle_free_fn)(void*);
typedef const char* (*handle_type_name_fn)(void*);

static void* runtime_symbol(const char* name)
{
    static void* runtime;
    if (runtime == NULL) {
        /* Never load the runtime from here: only find it. The reference
         * taken is kept for the life of the process, as the host's is. */
        runtime = dlopen("libcoreclr.so", RTLD_NOW | RTLD_NOLOAD);
        if (runtime == NULL)
            return NULL;
    }
    return dlsym(runtime, name);
}

static void release_handle(void* handle)
{
    static handle_free_fn fn;
    if (fn == NULL) {
        void* sym = runtime_symbol("tb_handle_free");
        memcpy(&fn, &sym, sizeof(fn));
    }
    if (fn != NULL)
        fn(handle);
}

static const char* handle_type_name(void* handle)
{
    static handle_type_name_fn fn;
    if (fn == NULL) {
        void* sym = runtime_symbol("tb_handle_type_name");
        memcpy(&fn, &sym, sizeof(fn));
    }
    return fn != NULL ? fn(handle) : NULL;
}

/* ------------------------------------------------------------------------
 * The three object types
 * ------------------------------------------------------------------------ */

static void managed_dealloc(PyObject* op)
{
    ManagedObject* self = (ManagedObject*)op;
    void* handle = self->handle;
    self->handle = NULL;
    if (handle != NULL)
        release_handle(handle);
    Py_TYPE(op)->tp_free(op);
}

static PyObject* managed_repr(PyObject* op)
{
    ManagedObject* self = (ManagedObject*)op;
    const char* name = handle_type_name(self->handle);
    if (name != NULL)
        return PyUnicode_FromFormat("<%s '%s' handle=%p>", Py_TYPE(op)->tp_name, name,
                                    self->handle);
    return PyUnicode_FromFormat("<%s handle=%p>", Py_TYPE(op)->tp_name, self->handle);
}

static PyObject* managed_get_handle(PyObject* op, void* closure)
{
    (void)closure;
    return PyLong_FromVoidPtr(((ManagedObject*)op)->handle);
}

static PyGetSetDef managed_getset[] = {
    {"handle", managed_get_handle, NULL, "Address of the managed handle held.", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

static PyTypeObject Type_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "korvex.mirrolite.Type",
    .tp_basicsize = sizeof(ManagedObject),
    .tp_itemsize = 0,
    .tp_dealloc = managed_dealloc,
    .tp_repr = managed_repr,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "A managed System.Type.",
    .tp_getset = managed_getset,
};

static PyTypeObject Object_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "korvex.mirrolite.Object",
    .tp_basicsize = sizeof(ManagedObject),
    .tp_itemsize = 0,
    .tp_dealloc = managed_dealloc,
    .tp_repr = managed_repr,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "A managed object (boxed values included).",
    .tp_getset = managed_getset,
};

static PyTypeObject Enum_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "korvex.mirrolite.Enum",
    .tp_basicsize = sizeof(ManagedObject),
    .tp_itemsize = 0,
    .tp_dealloc = managed_dealloc,
    .tp_repr = managed_repr,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "A managed enumeration value.",
    .tp_getset = managed_getset,
};

/* A new object of `type` taking over `handle`; None for a null handle. The
 * handle is released when the object cannot be made. */
static PyObject* wrap_handle(PyTypeObject* type, void* handle)
{
    if (handle == NULL)
        Py_RETURN_NONE;
    ManagedObject* self = NULL;
    if ((type->tp_flags & Py_TPFLAGS_READY) || PyType_Ready(type) == 0)
        self = (ManagedObject*)PyType_GenericAlloc(type, 0);
    if (self == NULL) {
        release_handle(handle);
        return NULL;
    }
    self->handle = handle;
    return (PyObject*)self;
}

/* ------------------------------------------------------------------------
 * Capsule entries
 * ------------------------------------------------------------------------ */

/* Entry 1 of the Object and Enum records: not meant to be called. */
static void unused_entry(void)
{
    Py_FatalError("korvex.mirrolite: an unused capsule entry was called");
}

static int type_converter(PyObject* obj, PyInterimArgBuilder* out)
{
    if (Py_TYPE(obj) != &Type_Type) {
        PyErr_Format(PyExc_TypeError, "expected a .Net Type argument, got a %.100s object",
                     Py_TYPE(obj)->tp_name);
        return 0;
    }
    Py_INCREF(obj);
    out->value = ((ManagedObject*)obj)->handle;
    out->held = obj;
    return 1;
}

static PyObject* type_from_handle(void* handle)
{
    return wrap_handle(&Type_Type, handle);
}

static PyObject* object_from_handle(void* handle)
{
    return wrap_handle(&Object_Type, handle);
}

static PyObject* enum_from_handle(void* handle)
{
    return wrap_handle(&Enum_Type, handle);
}

static int handle_of_type(PyObject* obj, void** handle)
{
    if (Py_TYPE(obj) != &Type_Type)
        return 0;
    *handle = ((ManagedObject*)obj)->handle;
    return 1;
}

/* Every object of this module stands for a managed object. */
static int handle_of_object(PyObject* obj, void** handle)
{
    PyTypeObject* t = Py_TYPE(obj);
    if (t != &Object_Type && t != &Type_Type && t != &Enum_Type)
        return 0;
    *handle = ((ManagedObject*)obj)->handle;
    return 1;
}

static int handle_of_enum(PyObject* obj, void** handle)
{
    if (Py_TYPE(obj) != &Enum_Type)
        return 0;
    *handle = ((ManagedObject*)obj)->handle;
    return 1;
}

static tb_entry c_apit_type[] = {
    (tb_entry)type_converter,
    (tb_entry)type_from_handle,
    (tb_entry)handle_of_type,
};

static tb_entry c_apit_object[] = {
    unused_entry,
    (tb_entry)object_from_handle,
    (tb_entry)handle_of_object,
};

static tb_entry c_apit_enum[] = {
    unused_entry,
    (tb_entry)enum_from_handle,
    (tb_entry)handle_of_enum,
};

#define TB_COUNT(a) (sizeof(a) / sizeof((a)[0]))

static struct PyModuleDef mirrolite_module = {
    PyModuleDef_HEAD_INIT,
    .m_name = "korvex.mirrolite",
    .m_doc = "Python objects for managed Type, Object and Enum values.",
    .m_size = -1,
};

TB_MODINIT PyInit_mirrolite(void)
{
    if (tb_sibling_check_hidden() < 0)
        return NULL;
    PyObject* module = PyModule_Create(&mirrolite_module);
    if (module == NULL)
        return NULL;
    if (tb_sibling_add_versions(module) < 0
        || tb_sibling_add_type(module, &Type_Type, "Type") < 0
        || tb_sibling_add_type(module, &Object_Type, "Object") < 0
        || tb_sibling_add_type(module, &Enum_Type, "Enum") < 0
        || tb_sibling_add_capsule(module, "_C_APIT_Type", c_apit_type, TB_COUNT(c_apit_type)) < 0
        || tb_sibling_add_capsule(module, "_C_APIT_Object", c_apit_object,
                                  TB_COUNT(c_apit_object)) < 0
        || tb_sibling_add_capsule(module, "_C_APIT_Enum", c_apit_enum, TB_COUNT(c_apit_enum)) < 0
        || tb_sibling_finish(module) < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
