"""Type units of enumerations (PyT_*): the member names, the type helpers and
the spec the runtime's enumeration builder reads.
"""

from .ctext import Unit, c_string, enum_names, fn_cast, header
from .model import ENUM_BASES


ENUM_METHODS = [  # (Python name, function suffix, flags)
    ("_type_of", "type_of", "METH_NOARGS | METH_STATIC"),
    ("_cast_to", "cast_to", "METH_O | METH_STATIC"),
    ("_cast_from", "cast_from", "METH_O"),
    ("_reinterpret_obj", "reinterpret_obj", "METH_O | METH_STATIC"),
    ("_as_uni_enum", "as_uni_enum", "METH_NOARGS"),
    ("_cast_as", "cast_as", "METH_O | METH_STATIC"),
    ("_is_assignable", "is_assignable", "METH_O | METH_STATIC"),
    ("get_type", "get_type", "METH_NOARGS"),
]


def enum_type_unit(module, ns, enum):
    names = enum_names(enum)
    u = Unit("PyT_%s.cpp" % enum.unit_stem)
    b = names["blts"]
    u.add(header(module, [ns.relpath]),
          "// Enumeration %s (managed %s)." % (enum.full_name, enum.managed),
          '#include "objects/py_enum_builder.h"', '#include "objects/py_gen_type.h"',
          '#include "PyH_%s.h"' % enum.unit_stem,
          '#include "%s"' % module.decls_header, "",
          "PyObject* %s = nullptr;" % names["type"], "")
    u.add(*u.open_local())
    u.add("const char* const k_members[] = {")
    for py_name, _, _ in enum.members:
        u.add("    %s," % c_string(py_name))
    u.add("};", "",
          "const PyShHostCore& host_core() { return %s::get_instance()->core(); }" % names["host"],
          "void* const* host_slots() { return %s::get_instance()->slots(); }" % names["host"], "",
          "extern const PyShEnumSpec k_spec;", "",
          "PyObject* %stype_of(PyObject*, PyObject*) { return PyShEnum_TypeOf(k_spec); }" % b,
          "PyObject* %scast_to(PyObject*, PyObject* value) { return PyShEnum_CastTo(k_spec, value); }" % b,
          "PyObject* %sreinterpret_obj(PyObject*, PyObject* value) {" % b,
          "    return PyShEnum_ReinterpretObj(k_spec, value);", "}",
          "PyObject* %sas_uni_enum(PyObject* self, PyObject*) { return PyShEnum_AsUniEnum(k_spec, self); }" % b,
          "PyObject* %scast_as(PyObject*, PyObject* value) { return PyShEnum_CastAs(k_spec, value); }" % b,
          "PyObject* %sis_assignable(PyObject*, PyObject* value) {" % b,
          "    return PyShEnum_IsAssignable(k_spec, value);", "}",
          "PyObject* %sget_type(PyObject* self, PyObject*) { return PyShEnum_GetType(k_spec, self); }" % b,
          "",
          "PyMethodDef wrpPy_amml_000[] = {")
    for py_name, suffix, flags in ENUM_METHODS:
        fn = "PyShClass_NoCast" if suffix == "cast_from" else b + suffix
        u.add("    {%s, %s, %s, nullptr}," % (c_string(py_name), fn_cast(fn), flags))
    u.add("};", "",
          "const PyShEnumSpec k_spec = {",
          "    %s," % c_string(enum.name),
          "    %s," % c_string(enum.full_name),
          "    %s," % c_string(ns.package),
          "    k_members, %d, PyShEnumBase::%s," % (len(enum.members), ENUM_BASES[enum.underlying][0]),
          "    &host_core, &host_slots, &%s, wrpPy_amml_000};" % names["type"], "")
    u.add(*u.close_local())
    u.add("", "PyObject* %s() {" % names["builder"],
          "    return PyShEnum_Build(%sk_spec);" % u.local, "}")
    return u
