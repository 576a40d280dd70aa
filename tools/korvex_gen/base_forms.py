"""What a base exports to the types derived from it: the overloads a base
class's derived methods end with (htgn), with the derived method that tries
them; and the accessors (phfn) and methods (hgfn) that a base interface
shares with the interfaces derived from it, which are no Python subclasses
and take them into their own tables.
"""

from .ctext import FAST_FLAGS, fast_forward
from .model import fail


def base_form_name(cls, method, index):
    return "wrpPy_htgn_%s_%s_%03d_%s" % (cls.h8, cls.name, index, method.py_name)


def exported_methods(cls):
    return [m for m in cls.methods if m.exported and not any(o.waiting() for o in m.overloads)]


def base_form_decls(cls):
    decls = ["PyObject* %s(PyClrObject* self, const PyShArgs& args, PyObject** error_value);"
             % base_form_name(cls, m, i) for m in exported_methods(cls) for i in range(len(m.overloads))]
    lines = ["struct PyClrObject;", "struct PyShArgs;"] + decls if decls else []
    for prop in shared_properties(cls):
        get, put = shared_accessor_names(cls, prop)
        lines.append("PyObject* %s(PyObject* self, void* closure);" % get)
        if put:
            lines.append("int %s(PyObject* self, PyObject* value, void* closure);" % put)
    for method in shared_methods(cls):
        lines.append(method_signature(method, shared_method_name(cls, method)) + ";")
    return lines


def base_form_exports(cls, local):
    """The exported forms (htgn) of the methods derived classes take."""
    lines = []
    for method in exported_methods(cls):
        for index in range(len(method.overloads)):
            lines += ["", "PyObject* %s(PyClrObject* self, const PyShArgs& args," % (
                          base_form_name(cls, method, index)),
                      "                     PyObject** error_value) {",
                      "    return PyShCall_TryExported(%sk_m_%s, %d, reinterpret_cast<PyObject*>(self), args," % (
                          local, method.py_name, index),
                      "                                error_value);", "}"]
    return lines


def base_form_method(method, fname):
    """A method whose overload set ends with its base's exported forms."""
    base, owner = method.base_method, method.base_owner
    if any(o.waiting() for o in base.overloads):
        fail(owner.ns.relpath, "%s.%s waits: its derived forms cannot be built" % (owner.name, base.py_name))
    forms = ", ".join("&" + base_form_name(owner, base, i) for i in range(len(base.overloads)))
    return ["const PyShBaseForm k_base_%s[] = {%s};" % (method.py_name, forms), ""] + fast_forward(
        fname, "PyShCall_MethodWithBase(k_m_%s, self, args, nargs, kwnames, k_base_%s, %d)" % (
            method.py_name, method.py_name, len(base.overloads)))


def shared_accessor_names(cls, prop):
    """The getter and setter (None when read-only) a base interface shares."""
    stem = "wrpPy_phfn_%s_%s_000_" % (cls.h8, cls.name)
    return stem + "get_" + prop.py_name, stem + "set_" + prop.py_name if prop.setter else None


def shared_method_name(cls, method):
    return "wrpPy_hgfn_%s_%s_000_%s" % (cls.h8, cls.name, method.py_name)


def shared_properties(cls):
    """The properties a base interface shares with the interfaces derived
    from it: every one that is built."""
    if not cls.derived_interfaces:
        return []
    return [p for p in cls.properties if not p.kind.waiting]


def shared_methods(cls):
    """The methods a base interface shares: those that a derived interface
    takes unchanged (it has no method of that name)."""
    result = []
    for method in cls.methods:
        if any(o.waiting() for o in method.overloads):
            continue
        if any(method.py_name not in set(m.py_name for m in d.methods) for d in cls.derived_interfaces):
            if method.base_method is not None or method.mixed:
                fail(cls.ns.relpath, "%s.%s: a shared method takes no base forms and no static forms"
                     % (cls.name, method.py_name))
            result.append(method)
    return result


def takes_no_arguments(method):
    """A single form without parameters: a METH_NOARGS function."""
    return len(method.overloads) == 1 and method.base_method is None and \
        not method.overloads[0].params


def method_flags(method):
    """The method-table flags of a method that is not mixed (static aside)."""
    return "METH_NOARGS" if takes_no_arguments(method) else FAST_FLAGS


def method_signature(method, fname):
    if takes_no_arguments(method):
        return "PyObject* %s(PyObject* self, PyObject*)" % fname
    return "PyObject* %s(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)" % fname


def shared_exports(cls, local):
    """The accessors and methods a base interface shares, over its own
    records."""
    lines = []
    for prop in shared_properties(cls):
        get, put = shared_accessor_names(cls, prop)
        record = "%sk_prop_%s" % (local, prop.py_name)
        lines += ["", "PyObject* %s(PyObject* self, void*) {" % get,
                  "    return PyShProperty_Read(%s, self);" % record, "}"]
        if put:
            lines += ["", "int %s(PyObject* self, PyObject* value, void*) {" % put,
                      "    return PyShProperty_Set(self, value, PYSH_CLOSURE(%s));" % record, "}"]
    for method in shared_methods(cls):
        fname = shared_method_name(cls, method)
        if takes_no_arguments(method):
            call = "PyShCall_Method(%sk_m_%s, self, nullptr, nullptr)" % (local, method.py_name)
        else:
            call = "PyShCall_Method(%sk_m_%s, self, args, nargs, kwnames)" % (local, method.py_name)
        lines += ["", method_signature(method, fname) + " {", "    return %s;" % call, "}"]
    return lines


def shared_rows(cls):
    """The method-table rows and getset rows (name, getter, setter) that a
    derived interface takes from its base interface, after its own."""
    base = cls.base_interface
    if base is None:
        return [], []
    own = set(m.py_name for m in cls.methods)
    methods = [(m.py_name, shared_method_name(base, m), method_flags(m))
               for m in shared_methods(base) if m.py_name not in own]
    props = [(p.py_name,) + shared_accessor_names(base, p) for p in shared_properties(base)]
    return methods, props
