"""The list instantiations of a catalogue (rows whose `list` column is
set): the host class of the managed helper "SiApiList_<M8>", the Python
type `_ListWrapper_<M8>` with its validity and the conversion of List
results, the argument converter of a list that takes Python values
(`takes_list`), the value kind of members that take or return the list,
and the testbed's managed List helper.

Every unit is a thin instantiation of generic/pygn_list.h.
"""

from .generic_units import HEADER, kind_record, kind_units, sequence_type_lines


def names(row):
    """The row's names (Row.names) with those of its list."""
    m = row.m8
    n = dict(row.names())
    n.update({"host": "PyHost_gn_List_" + m, "type": n["list_type"],
              "kind": "wrpPygn_kind_list_" + m, "valid": "wrpPygn_is_not_valid_list_" + m,
              "to_py": "wrpPygn_conv_clr_to_py_list_" + m,
              "to_clr": "wrpPygn_conv_py_to_clr_list_" + m})
    return n


def takes(row):
    """Whether the list has an argument converter."""
    return bool(row.raw.get("takes_list"))


def header_lines(catalogue, row):
    """Lines for the generic header: the host class, the list type, its
    validity, the List result conversion and the converter."""
    n = names(row)
    lines = []
    if row is next(r for r in catalogue.built() if r.list):
        lines.append('#include "pygn_list.h"')
    lines += ["using %s = PyShGnListHost<%s>;" % (n["host"], row.row_type),
              "extern PyTypeObject %s;" % n["type"],
              "bool %s(std::string& text);" % n["valid"],
              "PyObject* %s(const PyCollectionArg& out);" % n["to_py"]]
    if takes(row):
        lines.append("int %s(PyObject* value, VariantArg* out);" % n["to_clr"])
    return lines


def units(catalogue, row, includes):
    """The host and conversion units of the list."""
    n = names(row)
    m = row.m8
    host, u = kind_units(includes, "list", "PyShGnListHost", row, n["kind"])
    local = u.local
    u.add("using L = PyShGnList<%s>;" % row.row_type, "",
          "const PyHostState& wrpPygn_tybm_get_aggregate_host_state() {",
          "    return wrpPye_tybm_get_aggregate_host_state<L::host_is_not_valid, %s>();"
          % n["iterable_valid"], "}", "")
    u.add(*sequence_type_lines("L", n["kind"], "_ListWrapper_" + m, n["iterable_iter"],
                               ("ListWrapper", "WRPPYGN_LIST_METHODS")))
    u.add(*u.close_local())
    u.add("", *kind_record(n["kind"], "&" + n["type"], "List", local, "L::type_api",
                           "wrpPye_tybm_list_fallback, wrpPye_tybm_reinterpret_class"))
    u.add("PyTypeObject %s = %smake_type();" % (n["type"], local), "",
          "PyObject* %s(const PyCollectionArg& out) {" % n["to_py"],
          "    return wrpPygn_tybm_list_result(out, &%s);" % n["type"], "}", "")
    if takes(row):
        u.add("int %s(PyObject* value, VariantArg* out) {" % n["to_clr"],
              "    return wrpPygn_tybm_convert_list(%s, value, out);" % n["kind"], "}", "")
    u.add("bool %s(std::string& text) {" % n["valid"],
          "    return wrpPye_tybm_state_is_not_valid(",
          "        %swrpPygn_tybm_get_aggregate_host_state(), text);" % local, "}")
    return [host, u]


def registration(catalogue, row):
    """The type object symbol of the list type to register, or None while
    the list waits for its element."""
    catalogue.resolve()
    return names(row)["type"] if row.waiting is None else None


def kind_spec(catalogue, row):
    """The value kind of members that take or return the list
    ('generic.List_<M8>'): taken through the list's converter, where it has
    one, as a VariantArg; returned as the record the managed side fills."""
    n = names(row)
    spec = {"native": "const VariantArg*", "tag": "pysh::ref<VariantArg>", "prep": "Zero",
            "tb": "list", "list": row.m8, "header": HEADER, "needs": [],
            "result": "Record", "record": "PyCollectionArg", "to_py": n["to_py"],
            "release": "&wrpPygn_tybm_list_release",
            "ret": "pysh::out<PyCollectionArg>"}
    if takes(row):
        spec["convert"] = "PYSH_CONV(VariantArg, %s)" % n["to_clr"]
    return spec


def managed_list_type(row):
    """The managed List type of the testbed's model."""
    element = {"string": "System.String", "bytes": "System.Byte[]", "object": "System.Object"}
    name = element.get(row.form[0]) or row.element_class.managed
    return "System.Collections.Generic.List`1[%s]" % name


def testbed_lines(catalogue, row):
    """Lines for the testbed's generic unit, in the row's namespace (after
    its `Traits`): the managed List helper of the row, its list type and the
    registration of its producer (generic_lists.hpp)."""
    return ["",
            'const char kListHelper[] = "%s.SiApiList_%s";' % (catalogue.helpers, row.m8),
            'const char kListType[] = "%s";' % managed_list_type(row),
            "const tbg::ListInfo kListRow = {kM8, kListType, &Traits::text};",
            "const tbg::ListRegistration kListRegistration(&kListRow);",
            "TBG_LIST_ROW(kListHelper, kListType, Traits);"]
