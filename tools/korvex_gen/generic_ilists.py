"""The IList and ICol instantiations of a catalogue (rows whose `ilist` or
`icol` column is set): the host classes of the managed helpers
"SiApiCntList_<M8>" and "SiApiCntCollection_<M8>", the Python types
`_IListWrapper_<M8>` and `_IColWrapper_<M8>` with their validity and the
conversion of their results, the argument converter of an IList that takes
Python values (`takes_ilist`), and the value kinds of members that take or
return them.

Every unit is a thin instantiation of generic/pygn_ilist.h.
"""

from .ctext import Unit
from .generic_units import HEADER, kind_record, kind_units, sequence_type_lines

# The entry points of the collection helper: the collection's own, then the
# type helpers where the row has an ICol type.
ICOL_ENTRIES = 8
ICOL_TYPE_ENTRIES = 13
ILIST_ENTRIES = 20


def names(row):
    """The row's names (Row.names) with those of its IList and ICol."""
    m = row.m8
    n = dict(row.names())
    n.update({"ilist_host": "PyHost_gn_IList_" + m, "icol_host": "PyHost_gn_ICol_" + m,
              "ilist_kind": "wrpPygn_kind_ilist_" + m, "icol_kind": "wrpPygn_kind_icol_" + m,
              "ilist_valid": "wrpPygn_is_not_valid_ilist_" + m,
              "icol_valid": "wrpPygn_is_not_valid_icol_" + m,
              "ilist_to_py": "wrpPygn_conv_clr_to_py_ilist_" + m,
              "icol_to_py": "wrpPygn_conv_clr_to_py_icol_" + m,
              "ilist_to_clr": "wrpPygn_conv_py_to_clr_ilist_" + m})
    return n


def takes(row):
    """Whether the IList has an argument converter."""
    return bool(row.raw.get("takes_ilist"))


def icol_entries(row):
    """The entry points the row's collection helper binds (0: none)."""
    if row.icol is None:
        return 0
    return ICOL_TYPE_ENTRIES if row.icol == "type" else ICOL_ENTRIES


def row_lines(catalogue, row):
    """The members of the row type that name the helpers."""
    lines = []
    if row.ilist:
        lines.append('    static constexpr const char* kCntListHelper = "%s.SiApiCntList_%s";'
                     % (catalogue.helpers, row.m8))
    if row.icol:
        lines += ['    static constexpr const char* kCntCollectionHelper = '
                  '"%s.SiApiCntCollection_%s";' % (catalogue.helpers, row.m8),
                  "    static constexpr int kIColEntries = %d;" % icol_entries(row)]
    return lines


def header_lines(catalogue, row):
    """Lines for the generic header: the host classes, the types, their
    validity, the result conversions and the converter."""
    n = names(row)
    lines = []
    if row is next(r for r in catalogue.built() if r.icol):
        lines.append('#include "pygn_ilist.h"')
    lines += ["using %s = PyShGnIColHost<%s>;" % (n["icol_host"], row.row_type),
              "bool %s(std::string& text);" % n["icol_valid"]]
    if row.ilist:
        lines += ["using %s = PyShGnIListHost<%s>;" % (n["ilist_host"], row.row_type),
                  "extern PyTypeObject %s;" % n["ilist_type"],
                  "bool %s(std::string& text);" % n["ilist_valid"],
                  "PyObject* %s(const PyCollectionArg& out);" % n["ilist_to_py"]]
        if takes(row):
            lines.append("int %s(PyObject* value, VariantArg* out);" % n["ilist_to_clr"])
    if row.icol == "type":
        lines += ["extern PyTypeObject %s;" % n["icol_type"],
                  "PyObject* %s(const PyCollectionArg& out);" % n["icol_to_py"]]
    return lines


def units(catalogue, row, includes):
    """The collection host unit, and the IList's or ICol's host and
    conversion units."""
    n = names(row)
    col_host = Unit("pygn_icol_%s_host.cpp" % row.m8)
    col_host.add(*includes)
    col_host.add("template class PyShGnIColHost<%s>;" % row.row_type, "",
                 "bool %s(std::string& text) {" % n["icol_valid"],
                 "    return wrpPye_tybm_host_is_not_valid<%s>(text);" % n["icol_host"], "}")
    result = [col_host]
    if row.ilist:
        result += _type_units(includes, row, "ilist", "IList", "PyShGnIListHost", "PyShGnIList",
                              [n["icol_valid"], n["iterable_valid"]])
    if row.icol == "type":
        result += _type_units(includes, row, "icol", "ICol", None, "PyShGnICol",
                              [n["iterable_valid"]])
    return result


def _type_units(includes, row, stem, kind, host_template, template, depends_on):
    """The units of one wrapper type: its host unit (where the host is its
    own), and its conversion unit with the type, the kind record, the
    result conversion, the converter and the validity."""
    n = names(row)
    m = row.m8
    wrapper = "%sWrapper" % kind
    host, u = kind_units(includes, stem, host_template or "PyShGnIColHost", row,
                         n[stem + "_kind"])
    local = u.local
    u.add("using K = %s<%s>;" % (template, row.row_type), "",
          "const PyHostState& wrpPygn_tybm_get_aggregate_host_state() {",
          "    return wrpPye_tybm_get_aggregate_host_state<K::host_is_not_valid,",
          "        %s>();" % ", ".join(depends_on), "}", "")
    u.add(*sequence_type_lines("K", n[stem + "_kind"], "_%s_%s" % (wrapper, m),
                               n["iterable_iter"], (wrapper, "WRPPYGN_%s_METHODS" % kind.upper()),
                               mapping=kind == "IList"))
    u.add(*u.close_local())
    fallback = "wrpPye_tybm_list_fallback" if kind == "IList" else "nullptr"
    u.add("", *kind_record(n[stem + "_kind"], "&" + n[stem + "_type"], kind, local, "K::type_api",
                           "%s, nullptr" % fallback))
    u.add("PyTypeObject %s = %smake_type();" % (n[stem + "_type"], local), "",
          "PyObject* %s(const PyCollectionArg& out) {" % n[stem + "_to_py"],
          "    return wrpPygn_tybm_ilist_result(out, &%s);" % n[stem + "_type"], "}", "")
    if kind == "IList":
        if takes(row):
            u.add("int %s(PyObject* value, VariantArg* out) {" % n["ilist_to_clr"],
                  "    return wrpPye_tybm_convert(%s, value, out);" % n["ilist_kind"], "}", "")
        u.add("bool %s(std::string& text) {" % n["ilist_valid"],
              "    return %sK::host_is_not_valid(text);" % local, "}")
    # The collection types' host unit is the collection host's, emitted once.
    return [host, u] if host_template else [u]


def kind_spec(catalogue, row, kind):
    """The value kind of members that take or return the IList or ICol
    ('generic.IList_<M8>', 'generic.ICol_<M8>'): taken through the IList's
    converter, where it has one, as a VariantArg; returned as the record the
    managed side fills."""
    n = names(row)
    stem = kind.lower()
    spec = {"native": "const VariantArg*", "tag": "pysh::ref<VariantArg>", "prep": "Zero",
            "tb": stem, "list": row.m8, "header": HEADER, "needs": [],
            "result": "Record", "record": "PyCollectionArg", "to_py": n[stem + "_to_py"],
            "release": "&wrpPygn_tybm_ilist_release",
            "ret": "pysh::out<PyCollectionArg>"}
    if kind == "IList" and takes(row):
        spec["convert"] = "PYSH_CONV(VariantArg, %s)" % n["ilist_to_clr"]
    return spec
