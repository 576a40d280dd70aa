"""Host units (PyH_*): the host class of a class, static class, enumeration or
value type, which binds the entry points of its managed binding class by
name, and its forwarders with their native signatures. No Python header:
compiled once for every CPython.
"""

from .ctext import Unit, c_string, class_helper_signature, header, is_instance_entry, native_signature
from .model import ENUM_BASES, TYPE_HELPERS


RECORD_TYPES = ["ShlColorObject", "ShlPointObject", "ShlPointFObject", "ShlSizeObject",
                "ShlSizeFObject", "ShlRectangleObject", "ShlRectangleFObject", "PyGnGuid",
                "PyCollectionArg"]


def host_header(module, ns, item, names, entries, forwarders, extra=()):
    unit = Unit("PyH_%s.h" % item.unit_stem)
    unit.add(header(module, [ns.relpath]),
             "// Host class of %s: binds the entry points of the managed binding class" % item.managed,
             "// \"%s\" by name." % item.binding,
             "#pragma once", "",
             "#include <cstdint>", "#include <string>", "",
             '#include "objects/py_host_class.h"', "",
             "struct _object;", "struct PyStringArg;", "struct PyBytesArg;", "struct VariantArg;",
             "struct PyObjectOutArg;")
    for record in RECORD_TYPES:
        unit.add("struct %s;" % record)
    host = names["host"]
    unit.add("", "class %s {" % host, "public:",
             "    static %s* get_instance();" % host,
             "    bool is_not_valid() const { return m_core.not_valid; }",
             "    const std::string& error_msg() const { return m_core.error; }",
             "    bool set_method_ptr(const HostEnvironment& environment, const char* name, void** slot);",
             "    const PyShHostCore& core() const { return m_core; }",
             "    void* const* slots() const { return m_slots; }", "")
    for index, (name, ret, params) in enumerate(forwarders):
        ret = ret.replace("PyObject*", "_object*")
        params = [p.replace("PyObject*", "_object*") for p in params]
        decl = ", ".join("%s a%d" % (t, i) for i, t in enumerate(params))
        call = ", ".join("a%d" % i for i in range(len(params)))
        fn_type = "%s (*)(%s)" % (ret, ", ".join(params))
        body = "reinterpret_cast<%s>(m_slots[%d])(%s)" % (fn_type, index, call)
        unit.add("    %s %s(%s) const { %s%s; }" % (ret, name, decl,
                                                    "" if ret == "void" else "return ", body))
    if extra:
        unit.add("", *extra)
    unit.add("", "private:", "    %s();" % host, "",
             "    PyShHostCore m_core;",
             "    void* m_slots[%d] = {};" % len(entries), "};")
    return unit


def host_source(module, ns, item, names, entries):
    unit = Unit("PyH_%s.cpp" % item.unit_stem)
    unit.kind = "host"
    host = names["host"]
    local = unit.local
    unit.add(header(module, [ns.relpath]),
             '#include "PyH_%s.h"' % item.unit_stem, "")
    unit.add(*unit.open_local())
    unit.add("const char k_binding_class[] = %s;" % c_string(item.binding), "",
             "const char* const k_entry_points[] = {")
    for entry in entries:
        unit.add("    %s," % c_string(entry))
    unit.add("};", "")
    unit.add(*unit.close_local())
    unit.add("",
             "%s* %s::get_instance() {" % (host, host),
             "    static %s instance;" % host,
             "    return &instance;", "}", "",
             "%s::%s() {" % (host, host),
             "    PyShHost_Bind(m_core, %sk_binding_class, %sk_entry_points, %d, m_slots);" % (
                 local, local, len(entries)),
             "}", "",
             "bool %s::set_method_ptr(const HostEnvironment& environment, const char* name," % host,
             "                        void** slot) {",
             "    return PyShHost_SetMethodPtr(m_core, environment, %sk_binding_class, name, slot);" % local,
             "}")
    return unit


def class_forwarders(cls):
    result = []
    for overload in cls.entries:
        if overload.entry in TYPE_HELPERS:
            result.append((overload.entry,) + class_helper_signature(cls, overload.entry))
            continue
        ret, params = native_signature(cls, overload, is_instance_entry(cls, overload))
        result.append((overload.entry, ret, params))
    return result


def enum_forwarders(enum):
    base = ENUM_BASES[enum.underlying][1]
    result = [(getter, base, []) for _, getter, _ in enum.members]
    result += [
        ("btp_TypeOf", "int32_t", ["void**"]),
        ("btp_CastTo", "int32_t", ["const VariantArg*", base + "*"]),
        ("btp_ReInterpretObj", "int32_t", ["void*", base + "*"]),
        ("btp_AsUniEnum", "int32_t", [base, "void**"]),
        ("btp_CastAs", "int32_t", ["void*", base + "*"]),
        ("btp_IsAssignable", "int32_t", ["void*"]),
        ("btp_GetType", "int32_t", [base, "void**"]),
    ]
    return result
