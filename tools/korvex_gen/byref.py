"""By-reference parameters: the overload record of a form that takes them,
with its converters and out-value table.
"""

from .ctext import c_string
from .kinds import byref_converter_name, param_convert, param_tag, result_of
from .model import guard_form, is_guarded


def uses_byref(cls):
    return any(p.kind.byref is not None for o in cls.entries for p in o.params)


def byref_record(writer, overload, instance):
    """The overload record of a form with by-reference parameters, with its
    converters and out-value table added to the unit's tables."""
    for p in overload.params:
        if p.kind.byref is None:
            continue
        name = byref_converter_name(p.kind)
        if name not in writer.params.values():
            writer.params[("byref", name)] = name
            writer.tables.append("int %s(PyObject* obj, void* slot) {" % name)
            writer.tables.append("    return PyShByRef_Convert(obj, slot, %s);" % param_convert(p.kind.byref))
            writer.tables.append("}")
    number = len([t for t in writer.tables if t.startswith("const PyShByRefSpec")])
    outs = ["{%d, %s}" % (i, result_of(p.kind.byref)[1])
            for i, p in enumerate(overload.params) if p.kind.byref is not None]
    tag, result = result_of(overload.result)
    writer.tables.append("const PyShByRefOut k_byref_outs_%d[] = {%s};" % (number, ", ".join(outs)))
    guarded = is_guarded(overload)
    writer.tables.append("const PyShByRefSpec k_byref_spec_%d = {%s, %d, k_byref_outs_%d, %s};" % (
        number, result, len(outs), number, "true" if guarded else "false"))
    tags = ", ".join([tag, "true" if instance else "false"] + [param_tag(p.kind) for p in overload.params] +
                     (["pysh::" + guard_form(overload)] if guarded else []))
    keywords, keyword_names = writer.keyword_array(overload)
    return ("{%s, %s, %s, %d, %d, PyShFlatThunkOf<%s>, {PyShResKind::ByRef, &k_byref_spec_%d}, "
            "nullptr, %s}") % (c_string("O&" * len(overload.params)), keywords,
                               writer.param_array(overload), len(overload.params), overload.slot,
                               tags, number, keyword_names)
