"""What the units of the generic instantiations share (generic.py,
generic_lists.py and generic_ilists.py emit them): the generic header's
name, the two units of one instantiation, the definition of a wrapper kind
and the type of a list-like wrapper.
"""

from .ctext import Unit


HEADER = "pygn_generic.h"


def kind_record(kind, python_type, label, local, type_api, fallbacks):
    """The definition of a wrapper kind whose host state and type interface
    are the unit's own (in its namespace `local`)."""
    return ["const PyShPhKind %s = {" % kind,
            '    %s, "%s",' % (python_type, label),
            "    %swrpPygn_tybm_get_aggregate_host_state, %s%s," % (local, local, type_api),
            "    %s," % fallbacks, "};", ""]


def kind_units(includes, stem, host_template, row, kind=None):
    """The two units of one instantiation: the host unit, which instantiates
    `host_template` for the row, and the conversion unit, opened for its
    file-local names (with the wrapper kind's declaration when `kind` is
    given; the caller closes its namespace)."""
    host = Unit("pygn_%s_%s_host.cpp" % (stem, row.m8))
    host.add(*includes)
    host.add("template class %s<%s>;" % (host_template, row.row_type))
    conv = Unit("pygn_%s_%s_conv.cpp" % (stem, row.m8))
    conv.add(*includes)
    if kind is not None:
        conv.add("extern const PyShPhKind %s;" % kind, "")
        conv.add(*conv.open_local())
    return host, conv


def sequence_type_lines(alias, kind, short_name, iterable_iter, methods, base=None, mapping=True):
    """The method table and the type of a list-like wrapper (`alias` names the
    instantiation's slot functions): an array, a List, an IList or (without
    `mapping`) an ICol type."""
    lines = ["PyMethodDef wrpPygn_tymd_%s[] = {" % methods[0],
             "    WRPPYGN_BUILTIN_METHODS(%s)," % kind,
             "    %s(%s)," % (methods[1], alias), "};", "",
             "PyTypeObject make_type() {",
             "    PyShPhTypeSpec s = PyShPhBuiltins<%s>::spec(" % kind,
             '        KORVEX_NAME("_marlux._generic.%s"));' % short_name]
    if base is not None:
        lines.append("    s.base = %s;" % base)
    return lines + ["    s.tp_iter = %s;" % iterable_iter,
                    "    s.as_sequence = %s::sequence();" % alias] + \
        (["    s.as_mapping = %s::mapping();" % alias] if mapping else []) + \
        ["    s.methods = wrpPygn_tymd_%s;" % methods[0],
                    "    s.getset = %s::getset();" % alias,
                    "    return wrpPye_tybm_make_type(s);", "}", ""]
