"""Namespace units and the module's declarations: the header declaring what
the generated units export to one another, and per namespace the
initialisation unit (the table handed to PyShNamespace_Build).
"""

from .base_forms import base_form_decls
from .ctext import Unit, c_string, c_u16, enum_names, header, names_of
from .type_units import has_installer
from .value_types import value_type_headers, value_type_table
from .variants import variant_converter_decls


def decls_unit(module):
    u = Unit(module.decls_header)
    u.add(header(module, module.sources),
          "// What the generated units of %s export to one another." % module.package,
          "#pragma once", "", "#include <Python.h>", "", "#include <string>", "")
    for ns in module.namespaces:
        u.add("PyObject* %s();" % ns.init)
        for enum in ns.enums:
            n = enum_names(enum)
            u.add("extern PyObject* %s;" % n["type"], "PyObject* %s();" % n["builder"])
        for cls in ns.classes:
            n = names_of(cls)
            u.add("extern PyTypeObject %s;" % n["type"],
                  "bool %s(std::string& text);" % n["valid"])
            if cls.is_variant:
                u.add(*variant_converter_decls(cls))
            else:
                if cls.converts("to_clr"):
                    u.add("int %s(PyObject* value, void** handle);" % n["to_clr"])
                if cls.converts("to_py"):
                    u.add("PyObject* %s(void* handle);" % n["to_py"])
            if has_installer(cls):
                u.add("int %s();" % n["installer"])
            u.add(*base_form_decls(cls))
        u.add("")
    return u


def namespace_unit(module, ns):
    u = Unit("%s.cpp" % ns.unit)
    u.add(header(module, [ns.relpath]),
          "// Initialisation of the namespace module %s." % ns.package,
          '#include "start/py_namespace_init.h"', '#include "%s"' % module.decls_header)
    ready = module.ready_interfaces(ns)
    iface_headers = set(h for _, h in ready if h)
    for h in sorted(iface_headers | value_type_headers(module, ns)):
        u.add('#include "%s"' % h)
    u.add("")
    u.add(*u.open_local())
    u.add("PyModuleDef %s = {" % ns.module_def,
          "    PyModuleDef_HEAD_INIT,",
          "    %s,  // m_name" % c_string(ns.package),
          "    nullptr,  // m_doc", "    -1,       // m_size", "    nullptr,  // m_methods",
          "    nullptr,  // m_slots", "    nullptr,  // m_traverse", "    nullptr,  // m_clear",
          "    nullptr,  // m_free", "};", "")
    local = u.local
    fields = ["table.definition = &%s%s;" % (local, ns.module_def)]
    if ns.is_root:
        fields.append("table.is_root = true;")
    if ns.submodules:
        u.add("const PyShSubmoduleEntry k_submodules[] = {")
        for name, init in ns.submodules:
            u.add("    {%s, &%s}," % (c_string(name), init))
        u.add("};", "")
        fields.append("table.submodules = %sk_submodules;" % local)
    if ready:
        u.add("PyTypeObject* const k_interface_types[] = {%s};" % ", ".join(
            "&" + t for t, _ in ready), "")
        fields.append("table.interface_types = %sk_interface_types;" % local)
    if ns.enums:
        u.add("const PyShEnumEntry k_enums[] = {")
        for enum in ns.enums:
            u.add("    {&%s, %s}," % (enum_names(enum)["builder"], c_string(enum.full_name)))
        u.add("};", "")
        fields.append("table.enums = %sk_enums;" % local)
    if ns.classes:
        capsules = 0
        for cls in ns.classes:
            ifaces = []
            for name, spec in module.usable_interfaces(cls):
                ifaces.append("&" + (spec["type"] if isinstance(spec, dict) else names_of(spec)["type"]))
            if ifaces:
                u.add("PyTypeObject* const k_ifcs_%s[] = {%s};" % (cls.h8, ", ".join(ifaces)))
            if cls.capsule and cls.has_converters:
                n = names_of(cls)
                u.add("PyShCapsuleRecord capi_capsule_items_%d = PyShCapsule_Record(&%s, &%s);" % (
                    capsules, n["to_clr"], n["to_py"]))
                cls.capsule_record = "capi_capsule_items_%d" % capsules
                capsules += 1
        u.add("", "const PyShClassEntry k_classes[] = {")
        for cls in ns.classes:
            n = names_of(cls)
            has_ifcs = bool(module.usable_interfaces(cls))
            u.add("    {&%s, %s, %s, PyShHostKind::%s, %s, %s, %s, %s}," % (
                n["type"], c_u16(cls.managed),
                "k_ifcs_%s" % cls.h8 if has_ifcs else "{}",
                "Struct" if cls.host == "struct" else "Object",
                "&%s" % names_of(cls.outer)["type"] if cls.outer is not None else "nullptr",
                "&%s" % n["installer"] if has_installer(cls) else "nullptr",
                "&" + cls.capsule_record if cls.capsule and cls.has_converters else "nullptr",
                c_string("%s.%s" % (ns.package, cls.capsule)) if cls.capsule and cls.has_converters
                else "nullptr"))
        u.add("};", "")
        fields.append("table.classes = %sk_classes;" % local)
    if ns.value_types:
        first = sum(1 for c in ns.classes if c.capsule)
        u.add(*value_type_table(module, ns, first))
        fields.append("table.value_types = %sk_value_types;" % local)
    u.add(*u.close_local())
    u.add("", "PyObject* %s() {" % ns.init, "    PyShNamespaceTable table{};")
    u.add(*["    " + f for f in fields])
    u.add("    return PyShNamespace_Build(table);", "}")
    return u
