"""Structs and interfaces: their type helpers and the variant-record
converters their capsules publish.
"""

from .ctext import names_of, type_helper_rows
from .model import helpers_of


def variant_helpers(cls, b):
    """Type-helper functions and method rows of a struct or an interface."""
    lines = ["const PyShVariantSpec k_vspec = {k_spec};", "",
             "PyObject* %stype_of(PyObject*, PyObject*) { return PyShClass_TypeOf(k_spec); }" % b,
             "PyObject* %scast_to(PyObject*, PyObject* value) { return PyShClass_CastTo(k_spec, value); }" % b]
    if cls.kind == "interface":
        lines += ["PyObject* %sreinterpret_obj(PyObject*, PyObject* value) {" % b,
                  "    return PyShStatic_ReinterpretObj(k_spec, value);", "}"]
    else:
        lines += ["PyObject* %sreinterpret_obj(PyObject*, PyObject* value) {" % b,
                  "    return PyShClass_ReinterpretObj(k_spec, value);", "}"]
    lines += ["PyObject* %scast_as(PyObject*, PyObject* value) { return PyShVariant_CastAs(k_vspec, value); }" % b,
              "PyObject* %sis_assignable(PyObject*, PyObject* value) {" % b,
              "    return PyShVariant_IsAssignable(k_vspec, value);", "}", ""]
    cast_from = "PyShClass_NoCast"
    if "btp_CastFrom" in helpers_of(cls):
        cast_from = b + "cast_from"
        lines += ["PyObject* %s(PyObject* self, PyObject* value) {" % cast_from,
                  "    return PyShStruct_CastFrom(k_spec, self, value);", "}", ""]
    return lines, type_helper_rows(b, cast_from)


def variant_converter_decls(cls):
    if not cls.has_converters:
        return []
    n = names_of(cls)
    lines = ["struct VariantArg;", "struct PyObjectOutArg;"]
    if cls.converts("to_clr"):
        lines.append("int %s(PyObject* value, VariantArg* out);" % n["to_clr"])
    if cls.kind == "interface" and cls.converts("to_py"):
        lines.append("PyObject* %s(const PyObjectOutArg& out);" % n["to_py"])
    elif cls.converts("to_py"):
        lines.append("PyObject* %s(void* handle);" % n["to_py"])
    return lines


def handle_to_py(cls, local):
    """The exported converter of a class's or struct's handle result: the
    class's validity gate, then its wrapper allocated directly."""
    n = names_of(cls)
    return ["", "PyObject* %s(void* handle) {" % n["to_py"],
            "    return PyShClass_OwnHandleToPy<&%swrpPy_tybm_invalidate, &PyShClass_AllocOwn>(" % local,
            "        handle, &%s);" % n["type"], "}"]


def handle_converters(cls, local, out, call):
    """The exported converters of a class or a struct, in the directions it
    converts: a Python value to its own (`out` the parameter that takes it,
    `call` the runtime's conversion) and its handle result to Python."""
    lines = []
    if cls.converts("to_clr"):
        lines += ["", "int %s(PyObject* value, %s) {" % (names_of(cls)["to_clr"], out),
                  "    return %s;" % call, "}"]
    if cls.converts("to_py"):
        lines += handle_to_py(cls, local)
    return lines


def variant_converters(cls, local):
    """The exported converters of a struct or an interface (their capsule's
    two entries)."""
    if not cls.has_converters:
        return []
    n = names_of(cls)
    lines = []
    if cls.kind == "interface":
        if cls.converts("to_clr"):
            lines += ["", "int %s(PyObject* value, VariantArg* out) {" % n["to_clr"],
                      "    return PyShInterface_ToClr(%sk_vspec, value, out);" % local, "}"]
        if cls.converts("to_py"):
            lines += ["", "PyObject* %s(const PyObjectOutArg& out) {" % n["to_py"],
                      "    return PyShInterface_OutToPy<&%swrpPy_tybm_tp_new>(out, &%s);" % (
                          local, n["type"]), "}"]
        return lines
    return handle_converters(cls, local, "VariantArg* out", "PyShStruct_ToClr(%sk_vspec, value, out)" % local)
