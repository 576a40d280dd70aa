"""The overloads a base class exports to its derived classes (htgn): the
exported forms, their declarations, and the derived method whose overload
set ends with them.
"""

from .ctext import fast_forward
from .model import fail


def base_form_name(cls, method, index):
    return "wrpPy_htgn_%s_%s_%03d_%s" % (cls.h8, cls.name, index, method.py_name)


def exported_methods(cls):
    return [m for m in cls.methods if m.exported and not any(o.waiting() for o in m.overloads)]


def base_form_decls(cls):
    decls = ["PyObject* %s(PyClrObject* self, const PyShArgs& args, PyObject** error_value);"
             % base_form_name(cls, m, i) for m in exported_methods(cls) for i in range(len(m.overloads))]
    return ["struct PyClrObject;", "struct PyShArgs;"] + decls if decls else []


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
