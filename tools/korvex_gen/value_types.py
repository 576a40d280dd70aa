"""Value types: their host classes (with the slot numbers and static-field
table that the hand-written Python side reads) and the root namespace's
value-type step.
"""

from .ctext import c_string, native_result
from .hosts import host_header, host_source
from .model import VALUE_HELPERS, fail


def value_names(vt):
    return {"host": "PyHost_cs_%s_%s" % (vt.h8, vt.name)}


def value_forwarders(vt):
    result = []
    for overload in vt.entries + [o for _, o in vt.static_fields]:
        ret, out = native_result(overload.result)
        params = [p.kind.native for p in overload.params] + ([out] if out else [])
        result.append((overload.entry, ret, params))
    for name in vt.helpers:
        ret, params = VALUE_HELPERS[name]
        result.append((name, ret, [p.replace("R*", vt.record + "*") for p in params]))
    return result


def value_host_extra(vt):
    """Slot numbers by entry point and the static-field table, for the
    hand-written tables of the type."""
    lines = ["    // Slot of each entry point, in binding order."]
    for index, name in enumerate(vt.entry_names):
        lines.append("    static constexpr uint16_t slot_%s = %d;" % (name, index))
    if vt.static_fields:
        first = len(vt.entries)
        lines += ["", "    // Static fields: Python name and getter slot, in installation order.",
                  "    struct StaticField {", "        const char* name;", "        uint16_t slot;",
                  "    };",
                  "    static constexpr std::size_t static_field_count = %d;" % len(vt.static_fields),
                  "    static constexpr StaticField static_fields[static_field_count] = {"]
        for index, (py_name, _) in enumerate(vt.static_fields):
            lines.append("        {%s, %d}," % (c_string(py_name), first + index))
        lines.append("    };")
    return lines


def value_host_units(module, ns, vt):
    names = value_names(vt)
    entries = vt.entry_names
    header_unit = host_header(module, ns, vt, names, entries, value_forwarders(vt),
                              value_host_extra(vt))
    if vt.static_fields:
        header_unit.lines.insert(header_unit.lines.index("#include <cstdint>"), "#include <cstddef>")
    return [header_unit, host_source(module, ns, vt, names, entries)]


def value_type_table(module, ns, first_record):
    """Lines of the namespace unit's value-type step; capsule records are
    numbered on from the classes' records."""
    lines = []
    number = first_record
    rows = []
    for vt in ns.value_types:
        copy, pointer = number, number + 1
        number += 2
        lines.append("PyShCapsuleRecord capi_capsule_items_%d = PyShCapsule_Record(&%s, &%s);" % (
            copy, vt.to_clr_v1, vt.to_py))
        lines.append("PyShCapsuleRecord capi_capsule_items_%d = PyShCapsule_Record(&%s, &%s);" % (
            pointer, vt.to_clr_v0, vt.to_py))
        rows.append("    {&%s, %s, &capi_capsule_items_%d, %s, &capi_capsule_items_%d, %s}," % (
            vt.type_symbol, "&" + vt.installer if vt.installer else "nullptr", copy,
            c_string("%s._C_APITV1_%s" % (ns.package, vt.name)), pointer,
            c_string("%s._C_APIT_%s" % (ns.package, vt.name))))
    lines += ["", "const PyShValueTypeEntry k_value_types[] = {"] + rows + ["};", ""]
    return lines


def value_type_headers(module, ns):
    result = set()
    for vt in ns.value_types:
        for symbol in (vt.type_symbol, vt.to_clr_v1, vt.to_clr_v0, vt.to_py, vt.installer):
            if symbol is None:
                continue
            h = module.header_of(symbol)
            if h is None:
                fail(ns.relpath, "%s: %s is declared in no runtime header" % (vt.name, symbol))
            result.add(h)
    return result
