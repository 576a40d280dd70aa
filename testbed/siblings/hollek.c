/* korvex.hollek stand-in: version attributes and the constructor of cast
 * results, published through the capsule "korvex.hollek._C_APIF". */
#include "sibling.h"

/* Pairs an int status with a Python value in a small read-only object and exposes its constructor
   to C callers through a capsule. cast_result_new takes its own reference to the value, or to
   None, and cast_result_dealloc drops it, so the getters and the repr can rely on value being
   non-null. At import, PyInit_hollek runs the shared sibling steps in order: hidden check,
   versions, type, capsule, final checks. */
typedef struct {
    PyObject_HEAD
    int status;
    PyObject* value;
} CastResultObject;

static PyTypeObject CastResult_Type;

/* Entry 1 of _C_APIF: a new cast result for the status of a managed cast and
 * the converted value (NULL stands for None). The caller keeps its own
 * reference to value. */
static PyObject* cast_result_new(int status, PyObject* value)
{
    /* PyType_GenericAlloc needs a readied type. The flag test skips the work when
       tb_sibling_add_type has already done it. */
    if (!(CastResult_Type.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&CastResult_Type) < 0)
        return NULL;
    CastResultObject* self = (CastResultObject*)PyType_GenericAlloc(&CastResult_Type, 0);
    if (self == NULL)
        return NULL;
    /* None is counted like any other value, so dealloc needs no special case for it. */
    if (value == NULL)
        value = Py_None;
    Py_INCREF(value);
    self->status = status;
    self->value = value;
    return (PyObject*)self;
}

static void cast_result_dealloc(PyObject* op)
{
    CastResultObject* self = (CastResultObject*)op;
    Py_XDECREF(self->value);
    Py_TYPE(op)->tp_free(op);
}

static PyObject* cast_result_repr(PyObject* op)
{
    CastResultObject* self = (CastResultObject*)op;
    return PyUnicode_FromFormat("<%s status=%d value=%R>", Py_TYPE(op)->tp_name,
                                self->status, self->value);
}

/* Truth depends on status alone: status 0 is false whatever the value, and a negative status is
   true. */
static int cast_result_bool(PyObject* op)
{
    return ((CastResultObject*)op)->status != 0;
}

static PyObject* cast_result_get_status(PyObject* op, void* closure)
{
    (void)closure;
    return PyLong_FromLong(((CastResultObject*)op)->status);
}

static PyObject* cast_result_get_value(PyObject* op, void* closure)
{
    (void)closure;
    PyObject* value = ((CastResultObject*)op)->value;
    Py_INCREF(value);
    return value;
}

static PyGetSetDef cast_result_getset[] = {
    {"status", cast_result_get_status, NULL,
     "Status of the managed cast: 0 when the cast is not possible.", NULL},
    {"value", cast_result_get_value, NULL, "The converted value, or None.", NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

static PyNumberMethods cast_result_as_number = {
    .nb_bool = cast_result_bool,
};

static PyTypeObject CastResult_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "korvex.hollek.CastResult",
    .tp_basicsize = sizeof(CastResultObject),
    .tp_itemsize = 0,
    .tp_dealloc = cast_result_dealloc,
    .tp_repr = cast_result_repr,
    .tp_as_number = &cast_result_as_number,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_doc = "Result of a cast between managed types: status and converted value.",
    .tp_getset = cast_result_getset,
};

/* Position is the contract: entry n sits at index n - 1. The array is not const because
   tb_sibling_add_capsule may write NULL into it. */
static tb_entry hollek_c_apif[] = {
    (tb_entry)cast_result_new,
};

static struct PyModuleDef hollek_module = {
    PyModuleDef_HEAD_INIT,
    .m_name = "korvex.hollek",
    .m_doc = "Cast results of the korvex product family.",
    .m_size = -1,
};

TB_MODINIT PyInit_hollek(void)
{
    if (tb_sibling_check_hidden() < 0)
        return NULL;
    PyObject* module = PyModule_Create(&hollek_module);
    if (module == NULL)
        return NULL;
    if (tb_sibling_add_versions(module) < 0
        || tb_sibling_add_type(module, &CastResult_Type, "CastResult") < 0
        || tb_sibling_add_capsule(module, "_C_APIF", hollek_c_apif,
                                  sizeof(hollek_c_apif) / sizeof(hollek_c_apif[0])) < 0
        || tb_sibling_finish(module) < 0) {
        /* Dropping the module also frees what was added so far; the failing step has already set
           the exception. */
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
