"""The generic collections of a module: its catalogue of array, enumerator,
enumerable and item-reader instantiations, the value kinds the catalogue
gives members ('float[]'), and the units emitted from it.

Every unit is a thin instantiation of the templates of pyrt/pygn_core.h;
all the work lives there.
"""

import os

from .ctext import Unit, header


HEADER = "pygn_generic.h"
# The build group of the generic units (see Catalogue.units).
GROUP = "generic"


def kind_record(kind, python_type, label, local, type_api, fallbacks):
    """The definition of a wrapper kind whose host state and type interface
    are the unit's own (in its namespace `local`)."""
    return ["const PyShPhKind %s = {" % kind,
            '    %s, "%s",' % (python_type, label),
            "    %swrpPygn_tybm_get_aggregate_host_state, %s%s," % (local, local, type_api),
            "    %s," % fallbacks, "};", ""]


class Row(object):
    def __init__(self, catalogue, raw):
        self.catalogue = catalogue
        self.m8 = raw["m8"]
        self.kind_name = raw["kind"]
        self.full = raw["variant"] == "full"
        self.takes = raw["takes"]
        self.form = raw["form"]
        self.element_class = None
        self.waiting = None

    @property
    def row_type(self):
        return "PyGnRow_" + self.m8

    def names(self):
        m = self.m8
        return {
            "array_type": "wrpPygn_tyds_ArrayWrapper_" + m,
            "iter_type": "wrpPygn_tyds_IterWrapper_" + m,
            "to_clr": "wrpPygn_conv_py_to_clr_array_" + m,
            "to_py": "wrpPygn_conv_clr_to_py_array_" + m,
            "valid": "wrpPygn_is_not_valid_array_" + m,
            "iter_valid": "wrpPygn_is_not_valid_iter_" + m,
            "iterable_valid": "wrpPygn_is_not_valid_iterable_" + m,
            "iterable_iter": "wrpPygn_bltp_iterable_%s_iter" % m,
            "list_reader": "fn_clbk_pylist_%s_get_item" % m,
            "seq_reader": "fn_clbk_pyseq_%s_get_item" % m,
            "list_table": "m_pygn_pylist_%s_callbacks" % m,
            "seq_table": "m_pygn_pyseq_%s_callbacks" % m,
            "kind": "wrpPygn_kind_array_" + m,
            "iter_kind": "wrpPygn_kind_iter_" + m,
        }

    # -- the element form in C++ ---------------------------------------------

    def form_type(self):
        """The pygn:: element form of a full row (the array's elements)."""
        f = self.form
        if f[0] == "number":
            return "pygn::Number<%s, &%s>" % (f[1], f[2])
        if f[0] == "record":
            return "pygn::Record<%s, &%s, &%s>" % (f[1], f[2], f[3])
        if f[0] == "class":
            names = self.catalogue.class_names(self.element_class)
            return "pygn::Handle<&%s, &%s>" % (names["to_clr"], names["to_py"])
        if f[0] == "bytes":
            return "pygn::Bytes"
        return self.read_type()

    def read_type(self):
        """The form the item readers fill, as pygn:: type."""
        f = self.form
        if f[0] == "number":
            return "pygn::Input<%s, &%s>" % (f[1], f[2])
        if f[0] == "record":
            return "pygn::Input<%s, &%s>" % (f[1], f[2])
        if f[0] == "class":
            names = self.catalogue.class_names(self.element_class)
            if self.element_class.is_variant:
                return "pygn::Input<VariantArg, &%s>" % names["to_clr"]
            return "pygn::Input<void*, &%s>" % names["to_clr"]
        if f[0] == "struct":
            return "pygn::Input<VariantArg, &%s>" % self.catalogue.class_names(
                self.element_class)["to_clr"]
        if f[0] == "string":
            return "pygn::Input<PyStringArg, &fn_conv_py_string_to_clr_string>"
        if f[0] == "array":
            return "pygn::Input<VariantArg, &wrpPygn_conv_py_to_clr_array_%s>" % f[1]
        raise ValueError(f)

    def kind_spec(self):
        n = self.names()
        spec = {"native": "const VariantArg*", "tag": "pysh::ref<VariantArg>", "prep": "Zero",
                "tb": "array", "array": self.m8, "header": HEADER, "needs": []}
        if self.takes:
            spec["convert"] = "PyShConv<VariantArg>(&%s)" % n["to_clr"]
        if self.full:
            spec.update({"result": "Handle", "ret": "pysh::ret<void*>", "to_py": n["to_py"]})
        return spec


class Catalogue(object):
    def __init__(self, module, path, raw):
        self.module = module
        self.path = path
        self.relpath = os.path.relpath(path, module.root)
        self.package_name = raw["module"]
        self.helpers = raw["helpers"]
        self.rows = [Row(self, r) for r in raw["rows"]]
        self.by_m8 = dict((r.m8, r) for r in self.rows)
        self.by_kind = dict((r.kind_name, r) for r in self.rows)
        self.registration = [self.by_m8[m] for m in raw["registration"]]
        self.callbacks = [self.by_m8[m] for m in raw["callbacks"]]
        self.array_interfaces = raw["array_interfaces"]
        self.iter_interfaces = raw["iter_interfaces"]
        self.resolved = False

    def class_names(self, cls):
        p = "%s_%s" % (cls.h8, cls.name)
        return {"to_clr": "wrpPy_conv_py_to_clr_" + p, "to_py": "wrpPy_conv_clr_to_py_" + p}

    def resolve(self):
        """Links class rows to their classes; rows whose class is not
        described (or that need a waiting row) wait."""
        if self.resolved:
            return
        self.resolved = True
        for row in self.rows:
            if row.form[0] in ("class", "struct"):
                cls = self.module.all_classes.get(row.form[1])
                if cls is None:
                    row.waiting = "%s (element class %s not described)" % (row.kind_name,
                                                                          row.form[1])
                else:
                    row.element_class = cls
        for row in self.rows:
            if row.form[0] == "array" and self.by_m8[row.form[1]].waiting:
                row.waiting = self.by_m8[row.form[1]].waiting

    def built(self):
        self.resolve()
        return [r for r in self.rows if r.waiting is None]

    def kind_spec(self, name):
        """(spec, waiting) of an array kind, or None when `name` is none."""
        row = self.by_kind.get(name)
        if row is None:
            return None
        self.resolve()
        return row.kind_spec(), row.waiting

    # -- units -------------------------------------------------------------

    def units(self):
        """The header, then the units, all of one group: the build compiles
        them together in batches, so each unit keeps its file-local names in
        a namespace of its own (Unit.open_local)."""
        source = [self.relpath]
        built = self.built()
        units = [self.header_unit(header(self.module, source), built)]
        for row in built:
            units.extend(self.row_units(header(self.module, source), row))
        units.append(self.wrappers_unit(header(self.module, source)))
        units.append(self.callbacks_unit(header(self.module, source)))
        for u in units:
            u.group = GROUP
        return units

    def header_unit(self, head, built):
        u = Unit(HEADER)
        u.add(head, "// The generic collection instantiations of %s: one row type per element" %
              self.module.package, "// type, and what their units export.", "#pragma once", "",
              "#include <Python.h>", "", "#include <string>", "",
              '#include "%s"' % self.module.decls_header, '#include "py_module_config.h"',
              '#include "py_array_host.h"', '#include "py_array_conv.h"',
              '#include "py_float_convert.h"', '#include "py_idisposable_host.h"',
              '#include "py_long_convert.h"', '#include "py_value_types.h"',
              '#include "pygn_core.h"', "")
        for row in built:
            n = row.names()
            u.add("struct %s {" % row.row_type)
            if row.full:
                u.add("    using Form = %s;" % row.form_type())
            if row.takes and row.form[0] != "bytes":
                u.add("    using Reader = %s;" % row.read_type())
            u.add('    static constexpr const char* kArrayHelper = "%s.SiApiArray_%s";' % (
                      self.helpers, row.m8))
            if row.full:
                u.add('    static constexpr const char* kEnumeratorHelper = "%s.SiApiEnumerator_%s";'
                      % (self.helpers, row.m8),
                      '    static constexpr const char* kEnumerableHelper = "%s.SiApiEnumerable_%s";'
                      % (self.helpers, row.m8))
            u.add("};")
            if row.full:
                u.add("using PyHost_gn_Array_%s = PyShGnArrayHost<%s>;" % (row.m8, row.row_type),
                      "using PyHost_gn_Iter_%s = PyShGnIterHost<%s>;" % (row.m8, row.row_type),
                      "using PyHost_gn_Iterable_%s = PyShGnIterableHost<%s>;" % (
                          row.m8, row.row_type),
                      "extern PyTypeObject %s;" % n["array_type"],
                      "extern PyTypeObject %s;" % n["iter_type"],
                      "PyObject* %s(void* handle);" % n["to_py"],
                      "PyObject* %s(PyObject* self);" % n["iterable_iter"],
                      "bool %s(std::string& text);" % n["iter_valid"],
                      "bool %s(std::string& text);" % n["iterable_valid"])
            else:
                u.add("using PyHost_gn_Array_%s = PyShGnInputHost<%s>;" % (row.m8, row.row_type))
            if row.takes:
                u.add("int %s(PyObject* value, VariantArg* out);" % n["to_clr"])
            u.add("bool %s(std::string& text);" % n["valid"], "")
        return u

    def row_units(self, head, row):
        n = row.names()
        m = row.m8
        units = []
        includes = (head, '#include "%s"' % HEADER, "")
        # Host classes.
        u = Unit("pygn_array_%s_host.cpp" % m)
        u.add(*includes)
        u.add("template class %s<%s>;" % ("PyShGnArrayHost" if row.full else "PyShGnInputHost",
                                          row.row_type))
        units.append(u)
        # The array's Python side (or the input-only converter).
        u = Unit("pygn_array_%s_conv.cpp" % m)
        local = u.local
        u.add(*includes)
        u.add("extern const PyShPhKind %s;" % n["kind"], "")
        u.add(*u.open_local())
        if row.full:
            u.add("using A = PyShGnArray<%s>;" % row.row_type,
                  "using Tables = PyShGnArrayTables<%s>;" % row.row_type, "",
                  "const PyHostState& wrpPygn_tybm_get_aggregate_host_state() {",
                  "    return wrpPye_tybm_get_aggregate_host_state<A::host_is_not_valid,",
                  "        wrpPye_is_not_valid_array, %s>();" % n["iterable_valid"], "}", "",
                  "PyMethodDef wrpPygn_tymd_ArrayWrapper[] = {",
                  "    WRPPYGN_BUILTIN_METHODS(%s)," % n["kind"],
                  "    WRPPYGN_ARRAY_METHODS(A),", "};", "",
                  "PyTypeObject make_type() {",
                  '    PyShPhTypeSpec s = PyShPhBuiltins<%s>::spec(KORVEX_NAME("_marlux._generic._ArrayWrapper_%s"));' % (
                      n["kind"], m),
                  "    s.base = &wrpPye_tyds_array;",
                  "    s.tp_iter = %s;" % n["iterable_iter"],
                  "    s.as_sequence = Tables::sequence();",
                  "    s.as_mapping = Tables::mapping();",
                  "    s.methods = wrpPygn_tymd_ArrayWrapper;",
                  "    s.getset = Tables::getset();",
                  "    return wrpPye_tybm_make_type(s);", "}", "")
            u.add(*u.close_local())
            u.add("", *kind_record(n["kind"], "&" + n["array_type"], "Array", local, "A::type_api",
                                   "wrpPye_tybm_list_fallback, wrpPye_tybm_reinterpret_class"))
            u.add("PyTypeObject %s = %smake_type();" % (n["array_type"], local), "",
                  "PyObject* %s(void* handle) {" % n["to_py"],
                  "    return fn_conv_clr_clsobj_to_py_clsobj(handle, &%s);" % n["array_type"], "}",
                  "")
        else:
            u.add("PyShPhTypeApi type_api() { return PyHost_gn_Array_%s::get_instance().type_api(); }"
                  % m, "",
                  "bool host_is_not_valid(std::string& text) {",
                  "    return wrpPye_tybm_host_is_not_valid<PyHost_gn_Array_%s>(text);" % m, "}", "",
                  "const PyHostState& wrpPygn_tybm_get_aggregate_host_state() {",
                  "    return wrpPye_tybm_get_aggregate_host_state<host_is_not_valid>();", "}", "")
            u.add(*u.close_local())
            u.add("", *kind_record(n["kind"], "nullptr", "Array", local, "type_api",
                                   "wrpPye_tybm_list_fallback, nullptr"))
        if row.takes:
            u.add("int %s(PyObject* value, VariantArg* out) {" % n["to_clr"],
                  "    return wrpPygn_tybm_convert_array(%s, value, out);" % n["kind"], "}", "")
        u.add("bool %s(std::string& text) {" % n["valid"],
              "    return wrpPye_tybm_state_is_not_valid(",
              "        %swrpPygn_tybm_get_aggregate_host_state(), text);" % local,
              "}")
        units.append(u)
        if row.full:
            units.extend(self.iter_units(includes, row))
        if row.takes:
            units.extend(self.reader_units(includes, row))
        return units

    def iter_units(self, includes, row):
        n = row.names()
        m = row.m8
        units = []
        u = Unit("pygn_iter_%s_host.cpp" % m)
        u.add(*includes)
        u.add("template class PyShGnIterHost<%s>;" % row.row_type)
        units.append(u)
        u = Unit("pygn_iter_%s_conv.cpp" % m)
        local = u.local
        u.add(*includes)
        u.add("extern const PyShPhKind %s;" % n["iter_kind"], "")
        u.add(*u.open_local())
        u.add("using I = PyShGnIter<%s>;" % row.row_type, "",
              "const PyHostState& wrpPygn_tybm_get_aggregate_host_state() {",
              "    return wrpPye_tybm_get_aggregate_host_state<I::host_is_not_valid,",
              "        wrpPye_is_not_valid_idisposable>();", "}", "",
              "PyMethodDef wrpPygn_tymd_IterWrapper[] = {",
              "    WRPPYGN_BUILTIN_METHODS(%s)," % n["iter_kind"],
              "    WRPPYGN_ITER_METHODS,", "};", "",
              "PyTypeObject make_type() {",
              '    PyShPhTypeSpec s = PyShPhBuiltins<%s>::spec(KORVEX_NAME("_marlux._generic._IterWrapper_%s"));' % (
                  n["iter_kind"], m),
              "    s.tp_iter = wrpPygn_tybm_iter_self;",
              "    s.tp_iternext = I::iternext;",
              "    s.methods = wrpPygn_tymd_IterWrapper;",
              "    return wrpPye_tybm_make_type(s);", "}", "")
        u.add(*u.close_local())
        u.add("", *kind_record(n["iter_kind"], "&" + n["iter_type"], "IEnumerator", local,
                               "I::type_api", "nullptr, nullptr"))
        u.add("PyTypeObject %s = %smake_type();" % (n["iter_type"], local), "",
              "bool %s(std::string& text) {" % n["iter_valid"],
              "    return %sI::host_is_not_valid(text);" % local, "}")
        units.append(u)
        u = Unit("pygn_iterable_%s_host.cpp" % m)
        u.add(*includes)
        u.add("template class PyShGnIterableHost<%s>;" % row.row_type)
        units.append(u)
        u = Unit("pygn_iterable_%s_conv.cpp" % m)
        u.add(*includes)
        u.add("PyObject* %s(PyObject* self) {" % n["iterable_iter"],
              "    return wrpPygn_tybm_iterable_iter(PyShGnIterable<%s>::get_enumerator, self,"
              % row.row_type,
              "                                      &%s);" % n["iter_type"], "}", "",
              "bool %s(std::string& text) {" % n["iterable_valid"],
              "    return PyShGnIterable<%s>::host_is_not_valid(text);" % row.row_type, "}")
        units.append(u)
        return units

    def reader_units(self, includes, row):
        n = row.names()
        m = row.m8
        units = []
        bytes_form = row.form[0] == "bytes"
        for which, reader, table in (("pylist", n["list_reader"], n["list_table"]),
                                     ("pyseq", n["seq_reader"], n["seq_table"])):
            u = Unit("pygn_%s_%s_clbk.cpp" % (which, m))
            u.add(*includes)
            item = "PyObject** item, " if which == "pyseq" else ""
            item_arg = "item, " if which == "pyseq" else ""
            fn = "list" if which == "pylist" else "sequence"
            if bytes_form:
                u.add('extern "C" int %s(PyObject* obj, int32_t index, %sPy_buffer* view,' % (
                    reader, item),
                      "                     PyBytesArg* arg) {",
                      "    return wrpPygn_tybm_read_%s_bytes(obj, index, %sview, arg);" % (
                          fn, item_arg), "}")
            else:
                u.add('extern "C" int %s(PyObject* obj, int32_t index, %s%s::Reader::Read* out) {'
                      % (reader, item, row.row_type),
                      "    return wrpPygn_tybm_read_%s_item<%s::Reader>(obj, index, %sout);" % (
                          fn, row.row_type, item_arg), "}")
            u.add("", "void* %s[] = {reinterpret_cast<void*>(&%s)};" % (table, reader))
            units.append(u)
        return units

    def wrappers_unit(self, head):
        u = Unit("pygn_generic_wrappers.cpp")
        u.add(head, "// The private submodule of the generic wrapper types.",
              '#include "%s"' % HEADER, '#include "py_array_conv.h"', '#include "py_icol_conv.h"',
              '#include "py_idisposable_conv.h"', '#include "py_ilist_conv.h"',
              '#include "py_interop_wrappers.h"', '#include "py_iter_conv.h"',
              '#include "py_iterable_conv.h"', '#include "py_generic_hooks.h"',
              '#include "py_module_config.h"', '#include "py_module_protocol.h"', "")
        u.add(*u.open_local())
        u.add("PyModuleDef wrpPygn_mlds_FFFFFF_generic_wrappers =",
              '    PyShModule_PlainDef(KORVEX_NAME("_marlux._generic"));', "",
              "// Array types, then enumerator types, in registration order.",
              "const PyShWrapperTypeRow k_generic_types[] = {")
        rows = [r for r in self.registration if r.waiting is None]
        ai = ", ".join("&" + t for t in self.array_interfaces)
        ii = ", ".join("&" + t for t in self.iter_interfaces) + ", nullptr"
        for r in rows:
            u.add('    {"_ArrayWrapper_%s", &%s, true, {%s}},' % (r.m8, r.names()["array_type"], ai))
        for r in rows:
            u.add('    {"_IterWrapper_%s", &%s, true, {%s}},' % (r.m8, r.names()["iter_type"], ii))
        if not rows:
            u.add("    {nullptr, nullptr, false, {nullptr, nullptr, nullptr}},")
        u.add("};", "")
        u.add(*u.close_local())
        u.add("",
              "PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {",
              "    return PyShModule_CreateWithTypes(&%swrpPygn_mlds_FFFFFF_generic_wrappers,"
              % u.local,
              "                                      %sk_generic_types, %d, true);" % (
                  u.local, 2 * len(rows)),
              "}")
        return u

    def callbacks_unit(self, head):
        u = Unit("pygn_generic_callbacks.cpp")
        u.add(head, "// The generic callback table: the list item readers, then the sequence",
              "// item readers, of the elements in their fixed order.",
              '#include "%s"' % HEADER, '#include "py_generic_hooks.h"', "")
        rows = [r for r in self.callbacks if r.waiting is None]
        for r in rows:
            n = r.names()
            u.add("extern void* %s[];" % n["list_table"], "extern void* %s[];" % n["seq_table"])
        u.add("")
        u.add(*u.open_local())
        u.add("void** m_all_py_generic_callbacks[] = {")
        for r in self.callbacks:
            u.add("    %s," % (r.names()["list_table"] if r.waiting is None else "nullptr"))
        for r in self.callbacks:
            u.add("    %s," % (r.names()["seq_table"] if r.waiting is None else "nullptr"))
        u.add("};", "")
        u.add(*u.close_local())
        u.add("",
              "void*** get_all_pygn_generic_callbacks() {",
              "    return %sm_all_py_generic_callbacks;" % u.local, "}")
        return u
