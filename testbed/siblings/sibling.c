/* Version type, knobs and capsules shared by the sibling module stand-ins. */
#include "sibling.h"

#include <stdlib.h>
#include <string.h>

/* Supplies what a sibling module needs at start-up: a comparable, hashable version type,
   attributes whose values the environment can override, and capsules around function-pointer
   records. Knobs that list items go through for_each_item, which hands slices of the environment
   string to a callback, and item_for_this_module skips those meant for other modules. Callers run
   tb_sibling_check_hidden first, then the add functions, then tb_sibling_finish, because the last
   step checks items against the names recorded by tb_sibling_add_capsule and deletes attributes
   already in the module. */
#define TB_DEFAULT_VERSION_VIEW "22.11.0.0"
#define TB_DEFAULT_THRESHOLD_VIEW "22.6.0.0"
#define TB_PLAIN_STR_VALUE "22.11.0.0"
#define TB_PLAIN_INT_VALUE 22

#define TB_HIDE_VAR "KORVEX_TESTBED_HIDE"
#define TB_NULL_ENTRIES_VAR "KORVEX_TESTBED_NULL_ENTRIES"

/* ------------------------------------------------------------------------
 * Version type
 * ------------------------------------------------------------------------ */

static void version_dealloc(PyObject* op)
{
    TbVersionObject* self = (TbVersionObject*)op;
    Py_XDECREF(self->view);
    Py_TYPE(op)->tp_free(op);
}

static PyObject* version_repr(PyObject* op)
{
    TbVersionObject* self = (TbVersionObject*)op;
    return PyUnicode_FromFormat("<%s: %U>", Py_TYPE(op)->tp_name, self->view);
}

static PyObject* version_str(PyObject* op)
{
    TbVersionObject* self = (TbVersionObject*)op;
    Py_INCREF(self->view);
    return self->view;
}

/* 32-bit FNV-1a over the four integers, each little-endian: the same value
 * in every process. */
static Py_hash_t version_hash(PyObject* op)
{
    TbVersionObject* self = (TbVersionObject*)op;
    const int32_t fields[4] = {self->major, self->minor, self->patch, self->sub};
    uint32_t h = 2166136261u;
    for (int i = 0; i < 4; ++i) {
        uint32_t u = (uint32_t)fields[i];
        for (int b = 0; b < 4; ++b) {
            h ^= (u >> (8 * b)) & 0xffu;
            h *= 16777619u;
        }
    }
    /* The cast through int32_t sign-extends the result where Py_hash_t is wider. CPython reserves
       -1 as the error return of tp_hash, hence the change to -2. */
    Py_hash_t result = (Py_hash_t)(int32_t)h;
    return result == -1 ? -2 : result;
}

static int version_cmp(const TbVersionObject* a, const TbVersionObject* b)
{
    const int32_t fa[4] = {a->major, a->minor, a->patch, a->sub};
    const int32_t fb[4] = {b->major, b->minor, b->patch, b->sub};
    for (int i = 0; i < 4; ++i) {
        if (fa[i] != fb[i])
            return fa[i] < fb[i] ? -1 : 1;
    }
    return 0;
}

static PyObject* version_richcompare(PyObject* a, PyObject* b, int op)
{
    /* The exact type check guards the casts below. For other operands, Python tries the reflected
       operation, then falls back to identity for == and != or raises TypeError for an ordering. */
    if (Py_TYPE(a) != &TbVersion_Type || Py_TYPE(b) != &TbVersion_Type)
        Py_RETURN_NOTIMPLEMENTED;
    int c = version_cmp((TbVersionObject*)a, (TbVersionObject*)b);
    int r = 0;
    switch (op) {
    case Py_LT: r = c < 0; break;
    case Py_LE: r = c <= 0; break;
    case Py_EQ: r = c == 0; break;
    case Py_NE: r = c != 0; break;
    case Py_GT: r = c > 0; break;
    case Py_GE: r = c >= 0; break;
    default: Py_RETURN_NOTIMPLEMENTED;
    }
    return PyBool_FromLong(r);
}

static PyObject* version_get_field(PyObject* op, void* closure)
{
    /* The closure is not a pointer to data but the byte offset of an int32_t field, packed by
       TB_FIELD_CLOSURE, so one getter serves all four integers. */
    size_t offset = (size_t)(uintptr_t)closure;
    return PyLong_FromLong(*(const int32_t*)((const char*)op + offset));
}

static PyObject* version_get_view(PyObject* op, void* closure)
{
    (void)closure;
    TbVersionObject* self = (TbVersionObject*)op;
    Py_INCREF(self->view);
    return self->view;
}

#define TB_FIELD_CLOSURE(field) ((void*)(uintptr_t)offsetof(TbVersionObject, field))

static PyGetSetDef version_getset[] = {
    {"major", version_get_field, NULL, NULL, TB_FIELD_CLOSURE(major)},
    {"minor", version_get_field, NULL, NULL, TB_FIELD_CLOSURE(minor)},
    {"patch", version_get_field, NULL, NULL, TB_FIELD_CLOSURE(patch)},
    {"sub", version_get_field, NULL, NULL, TB_FIELD_CLOSURE(sub)},
    {"view", version_get_view, NULL, NULL, NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

/* With no tp_new and no setters, Python code can neither create nor change an instance. That keeps
   the hash stable and view non-null for the repr, str and getter functions. */
PyTypeObject TbVersion_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = TB_SIBLING_FULL_NAME "._ModuleVersionType",
    .tp_basicsize = sizeof(TbVersionObject),
    .tp_itemsize = 0,
    .tp_dealloc = version_dealloc,
    .tp_repr = version_repr,
    .tp_hash = version_hash,
    .tp_str = version_str,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_richcompare = version_richcompare,
    .tp_getset = version_getset,
};

PyObject* tb_version_new(int32_t major, int32_t minor, int32_t patch,
                         int32_t sub, const char* view)
{
    if (!(TbVersion_Type.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&TbVersion_Type) < 0)
        return NULL;
    /* The text is made before the object so that no instance exists without a view. Its reference
       then passes to self, or is dropped if the allocation fails. */
    PyObject* text = PyUnicode_FromString(view);
    if (text == NULL)
        return NULL;
    TbVersionObject* self = (TbVersionObject*)PyType_GenericAlloc(&TbVersion_Type, 0);
    if (self == NULL) {
        Py_DECREF(text);
        return NULL;
    }
    self->major = major;
    self->minor = minor;
    self->patch = patch;
    self->sub = sub;
    self->view = text;
    return (PyObject*)self;
}

/* ------------------------------------------------------------------------
 * Knobs
 * ------------------------------------------------------------------------ */

/* Calls fn for every non-empty item (blanks trimmed) of a comma-separated
 * environment variable. fn returns 0 to go on or -1 to stop with an error. */
typedef int (*tb_item_fn)(const char* item, size_t len, void* ctx);

static int for_each_item(const char* var, tb_item_fn fn, void* ctx)
{
    const char* p = getenv(var);
    if (p == NULL)
        return 0;
    while (*p != '\0') {
        const char* end = strchr(p, ',');
        if (end == NULL)
            end = p + strlen(p);
        const char* a = p;
        const char* b = end;
        while (a < b && (*a == ' ' || *a == '\t'))
            ++a;
        while (b > a && (b[-1] == ' ' || b[-1] == '\t'))
            --b;
        /* Items made only of blanks are skipped, so "a, ,b" yields just a and b. The item is a
           slice of the variable with no terminator of its own, so callbacks must respect len. */
        if (b > a && fn(a, (size_t)(b - a), ctx) < 0)
            return -1;
        /* Step over a comma but stay on the final NUL, or the loop would read past the end of the
           string. */
        p = *end == ',' ? end + 1 : end;
    }
    return 0;
}

/* Splits "<module>[.<rest>]": returns 1 when the item is for this module,
 * with rest and rest_len the part after the dot (NULL when there is none). */
static int item_for_this_module(const char* item, size_t len,
                                const char** rest, size_t* rest_len)
{
    const char* dot = memchr(item, '.', len);
    size_t head = dot ? (size_t)(dot - item) : len;
    const size_t own = sizeof(TB_SIBLING_NAME) - 1;
    /* Lengths are compared first, so neither a prefix of the name nor a longer name starting with
       it matches. */
    if (head != own || memcmp(item, TB_SIBLING_NAME, own) != 0)
        return 0;
    *rest = dot ? dot + 1 : NULL;
    *rest_len = dot ? len - head - 1 : 0;
    return 1;
}

static int hidden_module_item(const char* item, size_t len, void* ctx)
{
    const char* rest;
    size_t rest_len;
    /* Only a bare module name hides the module; items with a dot are left for hide_attribute_item. */
    if (item_for_this_module(item, len, &rest, &rest_len) && rest == NULL)
        *(int*)ctx = 1;
    return 0;
}

int tb_sibling_check_hidden(void)
{
    int hidden = 0;
    /* The result can be ignored because hidden_module_item returns 0 for every item. */
    for_each_item(TB_HIDE_VAR, hidden_module_item, &hidden);
    if (!hidden)
        return 0;
    PyObject* msg = PyUnicode_FromString("No module named '" TB_SIBLING_FULL_NAME "'");
    PyObject* name = PyUnicode_FromString(TB_SIBLING_FULL_NAME);
    /* If either string could not be made, the exception from that failure stays set, so -1 still
       comes with an error. */
    if (msg != NULL && name != NULL)
        PyErr_SetImportErrorSubclass(PyExc_ModuleNotFoundError, msg, name, NULL);
    Py_XDECREF(msg);
    Py_XDECREF(name);
    return -1;
}

static int parse_version(const char* text, int32_t out[4])
{
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != '.')
                return -1;
            ++p;
        }
        int negative = 0;
        if (*p == '-') {
            negative = 1;
            ++p;
        }
        if (*p < '0' || *p > '9')
            return -1;
        long long v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + (*p - '0');
            /* The bound is one above INT32_MAX so that -2147483648 can be read before its sign is
               applied; the range check after the loop rejects the positive form. Stopping here
               also keeps a long run of digits from overflowing v. */
            if (v > 2147483648LL)
                return -1;
            ++p;
        }
        if (negative)
            v = -v;
        if (v > INT32_MAX || v < INT32_MIN)
            return -1;
        out[i] = (int32_t)v;
    }
    /* Anything after the fourth number, such as a fifth field or a blank, makes the text invalid. */
    return *p == '\0' ? 0 : -1;
}

/* The value of VERSION or the threshold as its knob asks for. */
static PyObject* version_attribute(const char* suffix, const int32_t def[4],
                                   const char* def_view)
{
    char var[96] = "KORVEX_TESTBED_";
    size_t n = strlen(var);
    /* Builds the knob name in ASCII upper case: hollek with suffix "_VERSION" gives
       KORVEX_TESTBED_HOLLEK_VERSION. */
    for (const char* s = TB_SIBLING_NAME; *s != '\0' && n < sizeof(var) - 1; ++s)
        var[n++] = (char)(*s >= 'a' && *s <= 'z' ? *s - 'a' + 'A' : *s);
    var[n] = '\0';
    strncat(var, suffix, sizeof(var) - n - 1);

    const char* value = getenv(var);
    if (value == NULL || *value == '\0')
        return tb_version_new(def[0], def[1], def[2], def[3], def_view);
    if (strcmp(value, "str") == 0)
        return PyUnicode_FromString(TB_PLAIN_STR_VALUE);
    if (strcmp(value, "int") == 0)
        return PyLong_FromLong(TB_PLAIN_INT_VALUE);
    int32_t v[4];
    if (parse_version(value, v) < 0) {
        PyErr_Format(PyExc_ValueError,
                     "%s: expected 'major.minor.patch.sub', 'str' or 'int', got '%s'",
                     var, value);
        return NULL;
    }
    return tb_version_new(v[0], v[1], v[2], v[3], value);
}

/* Consumes the reference to value on success and on failure. A NULL value is taken as an error
   already set, which lets callers pass a constructor's result straight in. */
static int add_object(PyObject* module, const char* name, PyObject* value)
{
    if (value == NULL)
        return -1;
    if (PyModule_AddObject(module, name, value) < 0) {
        Py_DECREF(value);
        return -1;
    }
    return 0;
}

int tb_sibling_add_type(PyObject* module, PyTypeObject* type, const char* name)
{
    if (PyType_Ready(type) < 0)
        return -1;
    /* add_object consumes a reference, so one is taken for the module to own. */
    Py_INCREF(type);
    return add_object(module, name, (PyObject*)type);
}

int tb_sibling_add_versions(PyObject* module)
{
    static const int32_t version[4] = {22, 11, 0, 0};
    static const int32_t threshold[4] = {22, 6, 0, 0};
    if (tb_sibling_add_type(module, &TbVersion_Type, "_ModuleVersionType") < 0)
        return -1;
    if (add_object(module, "VERSION",
                   version_attribute("_VERSION", version, TB_DEFAULT_VERSION_VIEW)) < 0)
        return -1;
    return add_object(module, "_BACKWARD_COMPATIBILITY_THRESHOLD",
                      version_attribute("_THRESHOLD", threshold, TB_DEFAULT_THRESHOLD_VIEW));
}

/* ------------------------------------------------------------------------
 * Capsules
 * ------------------------------------------------------------------------ */

#define TB_MAX_CAPSULES 8
/* Full names of the capsules added so far; the first capsule_count slots are in use. They are
   never freed, since capsules point at them. */
static const char* capsule_names[TB_MAX_CAPSULES];
static size_t capsule_count;

/* Searches backwards within len, because the item may be followed by a comma and further items
   that strrchr would also scan. */
static const char* last_dot(const char* s, size_t len)
{
    while (len > 0) {
        if (s[--len] == '.')
            return s + len;
    }
    return NULL;
}

struct null_entry_ctx {
    const char* attribute;
    tb_entry* record;
    size_t count;
};

/* Returns -1 in every case so callers can return its result directly. The item is copied into a
   str first because it is not NUL-terminated. */
static int bad_null_entry(const char* item, size_t len, const char* why)
{
    PyObject* text = PyUnicode_FromStringAndSize(item, (Py_ssize_t)len);
    if (text != NULL) {
        PyErr_Format(PyExc_ValueError, TB_NULL_ENTRIES_VAR ": '%U': %s", text, why);
        Py_DECREF(text);
    }
    return -1;
}

static int null_entry_item(const char* item, size_t len, void* ctx)
{
    struct null_entry_ctx* c = ctx;
    const char* rest;
    size_t rest_len;
    if (!item_for_this_module(item, len, &rest, &rest_len))
        return 0;
    const char* dot = rest ? last_dot(rest, rest_len) : NULL;
    if (dot == NULL)
        return bad_null_entry(item, len, "expected '<module>.<capsule>.<entry>'");
    /* For "hollek._C_APIF.1", rest is "_C_APIF.1" and attr_len is 7. Another capsule's name is no
       error here; check_null_entry_item rejects unknown ones once all capsules are added. */
    size_t attr_len = (size_t)(dot - rest);
    if (attr_len != strlen(c->attribute) || memcmp(rest, c->attribute, attr_len) != 0)
        return 0;
    size_t index = 0;
    const char* end = rest + rest_len;
    const char* p = dot + 1;
    if (p == end)
        return bad_null_entry(item, len, "no entry number");
    for (; p < end; ++p) {
        /* Testing index before each further digit keeps it from overflowing: with a count of 3,
           "123" reaches 12 and is refused at the last digit. */
        if (*p < '0' || *p > '9' || index > c->count)
            return bad_null_entry(item, len, "entry out of range");
        index = index * 10 + (size_t)(*p - '0');
    }
    /* Catches 0 and a final digit that went too far, such as "4" with a count of 3. */
    if (index < 1 || index > c->count)
        return bad_null_entry(item, len, "entry out of range");
    c->record[index - 1] = NULL;
    return 0;
}

static void capsule_destructor(PyObject* capsule)
{
    (void)capsule; /* the record and the name are static */
}

int tb_sibling_add_capsule(PyObject* module, const char* attribute,
                           tb_entry* record, size_t count)
{
    struct null_entry_ctx ctx = {attribute, record, count};
    /* Entries are cleared in the caller's record itself, before the capsule that points at it is
       published. */
    if (for_each_item(TB_NULL_ENTRIES_VAR, null_entry_item, &ctx) < 0)
        return -1;
    if (capsule_count == TB_MAX_CAPSULES) {
        PyErr_SetString(PyExc_SystemError, "too many capsules");
        return -1;
    }
    /* The capsule keeps a pointer to its name: keep one per process. */
    const char* name = NULL;
    for (size_t i = 0; i < capsule_count; ++i) {
        /* sizeof counts the terminating NUL, which here stands for the dot, so the offset lands on
           the attribute. For "korvex.hollek._C_APIF" it is 14, just past "korvex.hollek.". */
        if (strcmp(capsule_names[i] + sizeof(TB_SIBLING_FULL_NAME), attribute) == 0)
            name = capsule_names[i];
    }
    if (name == NULL) {
        /* That same sizeof covers the prefix and the dot; the extra 1 is for the NUL. For hollek
           and "_C_APIF" this is 14 + 7 + 1 = 22. */
        size_t size = sizeof(TB_SIBLING_FULL_NAME) + strlen(attribute) + 1;
        char* full = PyMem_RawMalloc(size);
        if (full == NULL) {
            PyErr_NoMemory();
            return -1;
        }
        snprintf(full, size, "%s.%s", TB_SIBLING_FULL_NAME, attribute);
        capsule_names[capsule_count++] = full;
        name = full;
    }
    return add_object(module, attribute, PyCapsule_New(record, name, capsule_destructor));
}

static int check_null_entry_item(const char* item, size_t len, void* ctx)
{
    (void)ctx;
    const char* rest;
    size_t rest_len;
    if (!item_for_this_module(item, len, &rest, &rest_len))
        return 0;
    const char* dot = rest ? last_dot(rest, rest_len) : NULL;
    if (dot == NULL)
        return bad_null_entry(item, len, "expected '<module>.<capsule>.<entry>'");
    size_t attr_len = (size_t)(dot - rest);
    /* Looks in the recorded names, not in the module. The entry number needs no check here, as
       null_entry_item has validated it for any capsule that was added. */
    for (size_t i = 0; i < capsule_count; ++i) {
        const char* attr = capsule_names[i] + sizeof(TB_SIBLING_FULL_NAME);
        if (strlen(attr) == attr_len && memcmp(attr, rest, attr_len) == 0)
            return 0;
    }
    return bad_null_entry(item, len, "no such capsule");
}

static int hide_attribute_item(const char* item, size_t len, void* ctx)
{
    PyObject* dict = ctx;
    const char* rest;
    size_t rest_len;
    /* A bare module name has no attribute to remove; tb_sibling_check_hidden deals with it. */
    if (!item_for_this_module(item, len, &rest, &rest_len) || rest == NULL)
        return 0;
    PyObject* key = PyUnicode_FromStringAndSize(rest, (Py_ssize_t)rest_len);
    if (key == NULL)
        return -1;
    /* Gives 1 for present, 0 for absent and -1 for an error, which passes through to the return.
       An attribute listed twice fails the second time, because the first item has already deleted
       it. */
    int rc = PyDict_Contains(dict, key);
    if (rc == 0) {
        PyObject* text = PyUnicode_FromStringAndSize(item, (Py_ssize_t)len);
        if (text != NULL) {
            PyErr_Format(PyExc_ValueError, TB_HIDE_VAR ": '%U': the module has no attribute '%U'",
                         text, key);
            Py_DECREF(text);
        }
        rc = -1;
    } else if (rc > 0)
        rc = PyDict_DelItem(dict, key) < 0 ? -1 : 1;
    Py_DECREF(key);
    return rc > 0 ? 0 : -1;
}

int tb_sibling_finish(PyObject* module)
{
    if (for_each_item(TB_NULL_ENTRIES_VAR, check_null_entry_item, NULL) < 0)
        return -1;
    /* Deletion has to wait until everything is added, since an attribute not yet in the dict would
       be reported as unknown. PyModule_GetDict returns a borrowed reference, so nothing is
       released. */
    return for_each_item(TB_HIDE_VAR, hide_attribute_item, PyModule_GetDict(module));
}
