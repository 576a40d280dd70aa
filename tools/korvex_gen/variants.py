"""Structs and interfaces: their type helpers and the variant-record
converters their capsules publish.
"""

from .ctext import names_of, type_helper_rows
from .model import helpers_of


def variant_helpers(cls, b, first):
    """Type-helper functions and method rows of a struct or an interface."""
    slot = dict((name, first + i) for i, name in enumerate(helpers_of(cls)))
    lines = ["const PyShVariantSpec k_vspec = {k_spec, %d, %d};" % (slot["btp_CastAs"],
                                                                   slot["btp_IsAssignable"]), "",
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
    return lines, type_helper_rows(b)


def variant_converter_decls(cls):
    if not cls.has_converters:
        return []
    n = names_of(cls)
    lines = ["struct VariantArg;", "struct PyObjectOutArg;",
             "int %s(PyObject* value, VariantArg* out);" % n["to_clr"]]
    if cls.kind == "interface":
        lines.append("PyObject* %s(const PyObjectOutArg& out);" % n["to_py"])
    else:
        lines.append("PyObject* %s(void* handle);" % n["to_py"])
    return lines


def variant_converters(cls, local):
    """The exported converters of a struct or an interface (their capsule's
    two entries)."""
    if not cls.has_converters:
        return []
    n = names_of(cls)
    if cls.kind == "interface":
        return ["", "int %s(PyObject* value, VariantArg* out) {" % n["to_clr"],
                "    return PyShInterface_ToClr(%sk_vspec, value, out);" % local, "}", "",
                "PyObject* %s(const PyObjectOutArg& out) {" % n["to_py"],
                "    return PyShInterface_ToPy(%sk_vspec, out);" % local, "}"]
    return ["", "int %s(PyObject* value, VariantArg* out) {" % n["to_clr"],
            "    return PyShStruct_ToClr(%sk_vspec, value, out);" % local, "}", "",
            "PyObject* %s(void* handle) {" % n["to_py"],
            "    return fn_conv_clr_clsobj_to_py_clsobj(handle, &%s);" % n["type"], "}"]
