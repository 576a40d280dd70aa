"""The generic collections of a module: its catalogue of generic
instantiations (arrays, iterators, enumerables, lists, item readers), the
value kinds the catalogue gives members ('float[]', 'generic.Array_<M8>',
'generic.IEnumerable_<M8>'),
and the units emitted from it.

A catalogue comes in one of two forms: one kind per row (the drawing
module: 'variant' full or input), or one column per instantiation over the
element (the 3D module). Both are read into the same rows.

Every unit is a thin instantiation of the templates of generic/pygn_core.h;
all the work lives there.
"""

import os

from . import generic_ilists, generic_lists
from .ctext import Unit, header
from .generic_units import HEADER, kind_record, kind_units, sequence_type_lines
from .model import fail


# The build group of the generic units (see Catalogue.units).
GROUP = "generic"

# The Python types a catalogue registers, by kind.
TYPE_KINDS = ("Array", "List", "IList", "ICol", "Iter")
# The entry points each managed helper binds.
ENUMERATOR_ENTRIES = 6
ARRAY_ENTRIES = {"full": 17, "input": 1}
LIST_ENTRIES = 27
# The element kinds of the column form and what converts their elements to
# Python where it is a plain function.
ELEMENT_KINDS = ("class", "struct", "interface", "int32", "double", "uint16", "uint32", "int16",
                 "bool", "string", "bytes", "object", "int32[]")
NUMBER_TO_PY = {"int32": "PyLong_FromLong", "double": "PyFloat_FromDouble",
                "uint16": "PyLong_FromUnsignedLong"}
ROW_KEYS = {"m8", "element", "h8", "form", "iterable", "takes_iterable", "iter", "array", "takes",
            "list", "takes_list", "ilist", "takes_ilist", "icol"}
# Slots of the callback tables: a 'full' table, then a reading one.
TABLE_SLOTS = {"pylist": 7, "pyseq": 3, "pyiter": 1}


class Row(object):
    def __init__(self, catalogue, raw):
        self.catalogue = catalogue
        self.raw = raw
        self.m8 = raw["m8"]
        self.form = raw["form"]
        self.element_class = None
        self.waiting = None
        # The item readers of the callback table: "pylist", "pyseq", "pyiter".
        self.readers = set()
        if "variant" in raw:
            # One kind per row: a full array with its enumerator and
            # enumerable, or an input-only array.
            full = raw["variant"] == "full"
            self.kind_name = raw["kind"]
            self.element = None
            self.h8 = None
            self.iterable = "yes" if full else None
            self.takes_iterable = False
            self.iter = full
            self.array = raw["variant"]
            self.takes = raw["takes"]
            self.list = False
            self.ilist = False
            self.takes_ilist = False
            self.icol = None
            return
        where = "%s: row %s" % (catalogue.relpath, self.m8)
        unknown = sorted(set(raw) - ROW_KEYS)
        if unknown:
            fail(where, "unknown fields %s" % ", ".join(unknown))
        self.kind_name = None
        self.element = raw["element"]
        if self.element not in ELEMENT_KINDS:
            fail(where, "unknown element kind %r" % self.element)
        self.h8 = raw.get("h8")
        self.iterable = raw.get("iterable")
        self.takes_iterable = bool(raw.get("takes_iterable"))
        self.iter = bool(raw.get("iter"))
        self.array = raw.get("array")
        self.takes = bool(raw.get("takes"))
        self.list = bool(raw.get("list"))
        self.ilist = bool(raw.get("ilist"))
        self.takes_ilist = bool(raw.get("takes_ilist"))
        self.icol = raw.get("icol")
        if self.iterable not in (None, "yes", "converter") or \
                self.array not in (None, "full", "input") or self.icol not in (None, "host", "type"):
            fail(where, "iterable is yes or converter, array full or input, icol host or type")
        if self.iter and self.iterable != "yes":
            fail(where, "an iterator comes with its enumerable")
        if self.takes and self.array is None:
            fail(where, "an argument converter belongs to an array")
        if self.takes_ilist and not self.ilist:
            fail(where, "an IList argument converter belongs to an IList")
        if self.ilist and self.icol != "host":
            fail(where, "an IList is served by its ICol host")

    @property
    def full(self):
        return self.array == "full"

    @property
    def row_type(self):
        return "PyGnRow_" + self.m8

    def names(self):
        m = self.m8
        return {
            "array_type": "wrpPygn_tyds_ArrayWrapper_" + m,
            "iter_type": "wrpPygn_tyds_IterWrapper_" + m,
            "list_type": "wrpPygn_tyds_ListWrapper_" + m,
            "ilist_type": "wrpPygn_tyds_IListWrapper_" + m,
            "icol_type": "wrpPygn_tyds_IColWrapper_" + m,
            "to_clr": "wrpPygn_conv_py_to_clr_array_" + m,
            "to_py": "wrpPygn_conv_clr_to_py_array_" + m,
            "valid": "wrpPygn_is_not_valid_array_" + m,
            "iter_valid": "wrpPygn_is_not_valid_iter_" + m,
            "iterable_valid": "wrpPygn_is_not_valid_iterable_" + m,
            "iterable_iter": "wrpPygn_bltp_iterable_%s_iter" % m,
            "iterable_to_clr": "wrpPygn_conv_py_to_clr_iterable_" + m,
            "iterable_kind": "wrpPygn_kind_iterable_" + m,
            "list_reader": "fn_clbk_pylist_%s_get_item" % m,
            "seq_reader": "fn_clbk_pyseq_%s_get_item" % m,
            "iter_reader": "fn_clbk_pyiter_%s_iter_next" % m,
            "list_table": "m_pygn_pylist_%s_callbacks" % m,
            "seq_table": "m_pygn_pyseq_%s_callbacks" % m,
            "iter_table": "m_pygn_pyiter_%s_callbacks" % m,
            "kind": "wrpPygn_kind_array_" + m,
            "iter_kind": "wrpPygn_kind_iter_" + m,
        }

    def type_symbol(self, kind):
        return self.names()[{"Array": "array_type", "List": "list_type", "IList": "ilist_type",
                             "ICol": "icol_type", "Iter": "iter_type"}[kind]]

    def has_type(self, kind):
        """Whether the catalogue gives the element a Python type of `kind`."""
        return {"Array": self.full, "List": self.list, "IList": self.ilist,
                "ICol": self.icol == "type", "Iter": self.iter}[kind]

    def names_kind(self, kind):
        """Whether members may name `generic.<kind>_<m8>`: the row's Python
        types but its iterator, an input-only array (taken, never given)
        and an IEnumerable argument."""
        if kind == "Array":
            return self.array is not None
        if kind == "IEnumerable":
            return self.takes_iterable
        return kind in TYPE_KINDS and kind != "Iter" and self.has_type(kind)

    def type_built(self, kind):
        return self.has_type(kind) and self.waiting is None

    def binds(self):
        """The entry points the row's managed helpers bind, by helper kind."""
        enumerable = 0
        if self.iterable:
            enumerable = (1 if self.iterable == "yes" else 0) + (1 if self.takes_iterable else 0)
        return {"Enumerable": enumerable,
                "Enumerator": ENUMERATOR_ENTRIES if self.iter else 0,
                "Array": ARRAY_ENTRIES.get(self.array, 0),
                "List": LIST_ENTRIES if self.list else 0,
                "CntList": generic_ilists.ILIST_ENTRIES if self.ilist else 0,
                "CntCollection": generic_ilists.icol_entries(self)}

    def enumerable_form(self):
        """0: "GetEnumerator"; 1: "btp_IsAssignable"; 2: both."""
        if not self.takes_iterable:
            return 0
        return 1 if self.iterable == "converter" else 2

    # -- the element form in C++ ---------------------------------------------

    def needs_form(self):
        return self.full or self.iter or self.list

    def form_type(self):
        """The pygn:: element form of the row's arrays, iterators and lists."""
        f = self.form
        if f[0] == "number":
            return "pygn::Number<%s, &%s>" % (f[1], f[2])
        if f[0] == "record":
            return "pygn::Record<%s, &%s, &%s>" % (f[1], f[2], f[3])
        if f[0] in ("class", "struct", "interface"):
            names = self.catalogue.class_names(self.element_class)
            if f[0] == "class" and not self.element_class.converts("to_clr"):
                return "pygn::HandleOut<&%s>" % names["to_py"]
            template = {"class": "Handle", "struct": "Struct", "interface": "Interface"}[f[0]]
            return "pygn::%s<&%s, &%s>" % (template, names["to_clr"], names["to_py"])
        if f[0] == "bytes":
            return "pygn::Bytes"
        if f[0] == "string":
            return "pygn::ReadyStr"
        if f[0] == "object":
            return "pygn::ReadyObject"
        if f[0] == "array":
            inner = self.catalogue.by_m8[f[1]].names()
            return "pygn::IntArray<&%s, &%s>" % (inner["to_clr"], inner["array_type"])
        raise ValueError(f)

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
        if f[0] in ("struct", "interface"):
            return "pygn::Input<VariantArg, &%s>" % self.catalogue.class_names(
                self.element_class)["to_clr"]
        if f[0] == "string":
            return "pygn::Input<PyStringArg, &fn_conv_py_string_to_clr_string>"
        if f[0] == "array":
            return "pygn::Input<VariantArg, &wrpPygn_conv_py_to_clr_array_%s>" % f[1]
        raise ValueError(f)

    def converters(self):
        """(to managed, to Python) of one element, as the catalogue's
        instantiation lint compares them; None where there is none."""
        f = self.form
        if f[0] == "number":
            return f[2], NUMBER_TO_PY.get(self.element)
        if f[0] == "string":
            return "fn_conv_py_string_to_clr_string", None
        if f[0] == "array":
            return "wrpPygn_conv_py_to_clr_array_" + f[1], "fn_conv_clr_clsobj_to_py_clsobj"
        return None, None

    def kind_spec(self):
        n = self.names()
        spec = {"native": "const VariantArg*", "tag": "pysh::ref<VariantArg>", "prep": "Zero",
                "tb": "array", "array": self.m8, "header": HEADER, "needs": []}
        if self.takes:
            spec["convert"] = "PYSH_CONV(VariantArg, %s)" % n["to_clr"]
        if self.full:
            spec.update({"result": "Handle", "ret": "pysh::ret<void*>", "to_py": n["to_py"]})
        return spec

    def iterable_kind_spec(self):
        """An IEnumerable parameter: any Python iterable, or a wrapped
        object the managed enumerable accepts; never a result."""
        return {"native": "const VariantArg*", "tag": "pysh::ref<VariantArg>", "prep": "Zero",
                "tb": "variant", "header": HEADER, "needs": [], "argument_only": True,
                "iterable": self.m8,
                "convert": "PYSH_CONV(VariantArg, %s)" % self.names()["iterable_to_clr"]}


class Catalogue(object):
    def __init__(self, module, path, raw):
        self.module = module
        self.path = path
        self.relpath = os.path.relpath(path, module.root)
        self.package_name = raw["module"]
        self.helpers = raw["helpers"]
        self.rows = [Row(self, r) for r in raw["rows"]]
        self.by_m8 = dict((r.m8, r) for r in self.rows)
        if len(self.by_m8) != len(self.rows):
            fail(self.relpath, "an element is catalogued twice")
        self.columns = "order" in raw
        if self.columns:
            self.by_kind = {}
            self.order = [(kind, self.row(m8)) for kind, m8 in raw["order"]]
            self.marks = raw["marks"]
            self.positions = [(table, self.row(m8), slots) for table, m8, slots in raw["callbacks"]]
            self.stated_binds = raw["binds"]
            self.instantiations = raw["instantiations"]
        else:
            self.by_kind = dict((r.kind_name, r) for r in self.rows)
            registration = [self.row(m) for m in raw["registration"]]
            self.order = [("Array", r) for r in registration] + [("Iter", r) for r in registration]
            self.marks = {"Array": raw["array_interfaces"], "Iter": raw["iter_interfaces"]}
            readers = [self.row(m) for m in raw["callbacks"]]
            self.positions = [("pylist", r, "reader") for r in readers] + \
                [("pyseq", r, "reader") for r in readers]
            self.stated_binds = None
            self.instantiations = []
        for table, row, slots in self.positions:
            if table not in TABLE_SLOTS or slots not in ("full", "reader"):
                fail(self.relpath, "callback table %r of %s: pylist, pyseq or pyiter, full or reader"
                     % (table, row.m8))
            row.readers.add(table)
        self.resolved = False
        self._check()

    def row(self, m8):
        if m8 not in self.by_m8:
            fail(self.relpath, "element %s is not catalogued" % m8)
        return self.by_m8[m8]

    def class_names(self, cls):
        p = "%s_%s" % (cls.h8, cls.name)
        return {"to_clr": "wrpPy_conv_py_to_clr_" + p, "to_py": "wrpPy_conv_clr_to_py_" + p}

    # -- checks --------------------------------------------------------------

    def _check(self):
        """The order lists each Python type of the rows once; the stated bind
        totals hold with every row counted; each instantiation that the
        list and callback code names is a row with the same element and
        converters."""
        if not self.columns:
            return
        listed = [(kind, row.m8) for kind, row in self.order]
        expected = [(kind, r.m8) for r in self.rows for kind in TYPE_KINDS if r.has_type(kind)]
        if sorted(listed) != sorted(expected) or len(set(listed)) != len(listed):
            fail(self.relpath, "the order lists each Python type of the rows once: %d listed, "
                 "%d catalogued" % (len(listed), len(expected)))
        if sorted(self.marks) != sorted(TYPE_KINDS):
            fail(self.relpath, "marks are given for %s" % ", ".join(TYPE_KINDS))
        totals = self.bind_totals(self.rows)
        if totals != self.stated_binds:
            def text(counts):
                return ", ".join("%s %s" % item for item in sorted(counts.items()))
            fail(self.relpath, "the helpers bind %s; the catalogue states %s" % (
                text(totals), text(self.stated_binds)))
        for entry in self.instantiations:
            m8, kind = entry[0], entry[1]
            row = self.by_m8.get(m8)
            where = "%s: instantiation %s" % (self.relpath, m8)
            if row is None:
                fail(where, "not a catalogued element")
            if row.element != kind:
                fail(where, "element kind %s, catalogued as %s" % (kind, row.element))
            if kind in ("class", "struct", "interface"):
                if entry[2] != row.h8:
                    fail(where, "native identifier %s, catalogued as %s" % (entry[2], row.h8))
                continue
            to_clr, to_py = row.converters()
            if entry[2] != to_clr or (entry[3] is not None and entry[3] != to_py):
                fail(where, "converters %s, %s; the row converts with %s, %s" % (
                    entry[2], entry[3], to_clr, to_py))

    @staticmethod
    def bind_totals(rows):
        totals = {"Enumerable": 0, "Enumerator": 0, "Array": 0, "List": 0, "CntList": 0,
                  "CntCollection": 0}
        for row in rows:
            for key, count in row.binds().items():
                totals[key] += count
        return totals

    # -- resolution ------------------------------------------------------------

    def resolve(self):
        """Links class rows to their classes; rows whose class is not
        described (or that need a waiting row) wait."""
        if self.resolved:
            return
        self.resolved = True
        for row in self.rows:
            if row.form[0] in ("class", "struct", "interface"):
                cls = self.module.all_classes.get(row.form[1])
                label = row.kind_name or row.m8
                if cls is None:
                    row.waiting = "%s (element class %s not described)" % (label, row.form[1])
                    continue
                if row.h8 is not None and cls.h8 != row.h8:
                    fail(self.relpath, "element %s: %s has the native identifier %s, not %s"
                         % (row.m8, row.form[1], cls.h8, row.h8))
                row.element_class = cls
        for row in self.rows:
            if row.form[0] == "array" and self.by_m8[row.form[1]].waiting:
                row.waiting = self.by_m8[row.form[1]].waiting

    def enumerable(self, m8):
        """The row of the enumerable over `m8` that classes iterate, or
        None."""
        self.resolve()
        row = self.by_m8.get(m8)
        return row if row is not None and row.iterable == "yes" else None

    def waiting_lines(self):
        """One line per row that waits, with what it would build."""
        self.resolve()
        lines = []
        for row in self.rows:
            if row.waiting is None:
                continue
            kinds = [k for k in TYPE_KINDS if row.has_type(k)]
            if row.iterable:
                kinds.append("enumerable")
            reason = row.waiting
            label = (row.kind_name or row.m8) + " "
            if reason.startswith(label):
                reason = reason[len(label):]
            lines.append("generic row %s: %s %s" % (row.m8, ", ".join(kinds), reason))
        return lines

    def built(self):
        self.resolve()
        return [r for r in self.rows if r.waiting is None]

    def kind_spec(self, name):
        """(spec, waiting) of a generic kind, or None when `name` is none."""
        if not self.columns:
            row = self.by_kind.get(name)
            if row is None:
                return None
            self.resolve()
            return row.kind_spec(), row.waiting
        if not name.startswith("generic.") or "_" not in name:
            return None
        kind, m8 = name[len("generic."):].split("_", 1)
        row = self.by_m8.get(m8)
        if row is None or not row.names_kind(kind):
            fail(self.relpath, "no generic kind %s" % name)
        self.resolve()
        if kind == "Array":
            return row.kind_spec(), row.waiting
        if kind == "IEnumerable":
            return row.iterable_kind_spec(), row.waiting
        spec = None
        if kind == "List":
            spec = generic_lists.kind_spec(self, row)
        elif kind in ("IList", "ICol"):
            spec = generic_ilists.kind_spec(self, row, kind)
        if spec is None:
            reason = "%s (%s wrappers not built)" % (name, kind)
            if kind == "List" and row.waiting:
                reason = row.waiting
            return ({"native": "void*", "tb": "object", "result": "Handle",
                     "ret": "pysh::ret<void*>"}, reason)
        return spec, row.waiting

    def types(self):
        """The (kind, row) of the Python types registered, in order."""
        self.resolve()
        return [(kind, row) for kind, row in self.order if row.type_built(kind)]

    def mark_symbols(self, kind, row):
        """The interface types of a type's marks."""
        symbols = []
        for name in self.marks[kind]:
            if name == "ilist":
                if row.ilist:
                    symbols.append(row.names()["ilist_type"])
            else:
                symbols.append(name)
        return symbols

    def identity(self, kind, row):
        """Whether the catalogue's units define the type as an identity (a
        name, marks, no creation): the list types while their own units are
        not there."""
        return kind == "List" and generic_lists.registration(self, row) is None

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
        identities = self.identities_unit(header(self.module, source))
        if identities is not None:
            units.append(identities)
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
              '#include "%s"' % self.module.decls_header,
              '#include "base/py_module_config.h"',
              '#include "placeholders/py_array_host.h"',
              '#include "placeholders/py_array_conv.h"',
              '#include "convert/py_float_convert.h"',
              '#include "placeholders/py_idisposable_host.h"',
              '#include "convert/py_long_convert.h"')
        if any(r.form[0] == "record" for r in self.rows):
            u.add('#include "py_value_types.h"')
        u.add('#include "pygn_core.h"', "")
        for row in built:
            u.add(*self.row_declarations(row))
        for kind, row in self.types():
            if self.identity(kind, row):
                u.add("extern PyTypeObject %s;" % row.type_symbol(kind))
        return u

    def row_declarations(self, row):
        n = row.names()
        m = row.m8
        lines = ["struct %s {" % row.row_type]
        if row.needs_form():
            lines.append("    using Form = %s;" % row.form_type())
        if row.readers and row.form[0] != "bytes":
            lines.append("    using Reader = %s;" % row.read_type())
        for present, name, helper in ((row.array, "kArrayHelper", "Array"),
                                      (row.iter, "kEnumeratorHelper", "Enumerator"),
                                      (row.iterable, "kEnumerableHelper", "Enumerable"),
                                      (row.list, "kListHelper", "List")):
            if present:
                lines.append('    static constexpr const char* %s = "%s.SiApi%s_%s";' % (
                    name, self.helpers, helper, m))
        lines += generic_ilists.row_lines(self, row)
        if row.enumerable_form():
            lines.append("    static constexpr int kEnumerableForm = %d;" % row.enumerable_form())
        lines.append("};")
        if row.full:
            lines += ["using PyHost_gn_Array_%s = PyShGnArrayHost<%s>;" % (m, row.row_type),
                      "extern PyTypeObject %s;" % n["array_type"],
                      "PyObject* %s(void* handle);" % n["to_py"]]
        elif row.array:
            lines.append("using PyHost_gn_Array_%s = PyShGnInputHost<%s>;" % (m, row.row_type))
        if row.iter:
            lines += ["using PyHost_gn_Iter_%s = PyShGnIterHost<%s>;" % (m, row.row_type),
                      "extern PyTypeObject %s;" % n["iter_type"],
                      "bool %s(std::string& text);" % n["iter_valid"]]
        if row.iterable:
            lines += ["using PyHost_gn_Iterable_%s = PyShGnIterableHost<%s>;" % (m, row.row_type),
                      "bool %s(std::string& text);" % n["iterable_valid"]]
        if row.iterable == "yes":
            lines.append("PyObject* %s(PyObject* self);" % n["iterable_iter"])
        if row.takes_iterable:
            lines.append("int %s(PyObject* value, VariantArg* out);" % n["iterable_to_clr"])
        if row.takes:
            lines.append("int %s(PyObject* value, VariantArg* out);" % n["to_clr"])
        if row.array:
            lines.append("bool %s(std::string& text);" % n["valid"])
        if row.list:
            lines += generic_lists.header_lines(self, row) or []
        if row.icol:
            lines += generic_ilists.header_lines(self, row)
        lines.append("")
        return lines

    def row_units(self, head, row):
        includes = (head, '#include "%s"' % HEADER, "")
        units = []
        if row.array:
            units.extend(self.array_units(includes, row))
        if row.iter:
            units.extend(self.iter_units(includes, row))
        if row.iterable:
            units.extend(self.iterable_units(includes, row))
        if row.list:
            units.extend(generic_lists.units(self, row, includes) or [])
        if row.icol:
            units.extend(generic_ilists.units(self, row, includes))
        units.extend(self.reader_units(includes, row))
        return units

    def array_units(self, includes, row):
        n = row.names()
        m = row.m8
        # The host class, and the array's Python side (or the input-only
        # converter).
        host, u = kind_units(includes, "array",
                             "PyShGnArrayHost" if row.full else "PyShGnInputHost", row, n["kind"])
        local = u.local
        if row.full:
            u.add("using A = PyShGnArray<%s>;" % row.row_type, "",
                  "const PyHostState& wrpPygn_tybm_get_aggregate_host_state() {",
                  "    return wrpPye_tybm_get_aggregate_host_state<A::host_is_not_valid,",
                  "        wrpPye_is_not_valid_array, %s>();" % n["iterable_valid"], "}", "")
            u.add(*sequence_type_lines("A", n["kind"], "_ArrayWrapper_" + m, n["iterable_iter"],
                                       ("ArrayWrapper", "WRPPYGN_ARRAY_METHODS"),
                                       base="&wrpPye_tyds_ArrayWrapper"))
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
        return [host, u]

    def iter_units(self, includes, row):
        n = row.names()
        m = row.m8
        host, u = kind_units(includes, "iter", "PyShGnIterHost", row, n["iter_kind"])
        local = u.local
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
        return [host, u]

    def iterable_units(self, includes, row):
        n = row.names()
        host, u = kind_units(includes, "iterable", "PyShGnIterableHost", row)
        if row.iterable == "yes":
            u.add("PyObject* %s(PyObject* self) {" % n["iterable_iter"],
                  "    return wrpPygn_tybm_iterable_iter(PyShGnIterable<%s>::get_enumerator, self,"
                  % row.row_type,
                  "                                      &%s);" % n["iter_type"], "}", "")
        u.add("bool %s(std::string& text) {" % n["iterable_valid"],
              "    return PyShGnIterable<%s>::host_is_not_valid(text);" % row.row_type, "}")
        if row.takes_iterable:
            u.add("", "int %s(PyObject* value, VariantArg* out) {" % n["iterable_to_clr"],
                  "    return PyShGnIterable<%s>::convert(value, out);" % row.row_type, "}")
        return [host, u]

    def table_slots(self, table, row):
        """The slots of a row's callback table of `table`, or 0 for none."""
        for t, r, slots in self.positions:
            if t == table and r is row:
                return TABLE_SLOTS[t] if slots == "full" else 1
        return 0

    def reader_units(self, includes, row):
        n = row.names()
        m = row.m8
        units = []
        bytes_form = row.form[0] == "bytes"
        for which, reader, table in (("pylist", n["list_reader"], n["list_table"]),
                                     ("pyseq", n["seq_reader"], n["seq_table"]),
                                     ("pyiter", n["iter_reader"], n["iter_table"])):
            slots = self.table_slots(which, row)
            if not slots:
                continue
            u = Unit("pygn_%s_%s_clbk.cpp" % (which, m))
            u.add(*includes)
            item = "PyObject** item, " if which != "pylist" else ""
            item_arg = "item, " if which != "pylist" else ""
            fn = {"pylist": "list", "pyseq": "sequence", "pyiter": "iterator"}[which]
            if bytes_form:
                u.add('extern "C" int %s(PyObject* obj, int32_t index, %sPy_buffer* view,' % (
                    reader, item),
                      "                     PyBytesArg* arg) {",
                      "    return wrpPygn_tybm_read_%s_bytes(obj, index, %sview, arg);" % (
                          fn, item_arg), "}")
            elif which == "pyiter":
                u.add('extern "C" int %s(PyObject* obj, PyObject** item, %s::Reader::Read* out) {'
                      % (reader, row.row_type),
                      "    return wrpPygn_tybm_read_iterator_item<%s::Reader>(obj, item, out);" %
                      row.row_type, "}")
            else:
                u.add('extern "C" int %s(PyObject* obj, int32_t index, %s%s::Reader::Read* out) {'
                      % (reader, item, row.row_type),
                      "    return wrpPygn_tybm_read_%s_item<%s::Reader>(obj, index, %sout);" % (
                          fn, row.row_type, item_arg), "}")
            entries = [reader]
            if slots > 1:
                # The writing and searching slots, after the reader in the
                # table's order: the element arrives as a handle, which the
                # row's result converter (Form::to_py) makes an object.
                searches = {"pylist": ("set_item", "add", "insert", "remove", "contains",
                                       "index_of"),
                            "pyseq": ("contains", "index_of")}[which]
                assert len(searches) + 1 == slots, (which, slots)
                for op in searches:
                    name = "fn_clbk_%s_%s_%s" % (which, m, op)
                    index = "int32_t index, " if op in ("set_item", "insert") else ""
                    index_arg = "index, " if index else ""
                    u.add("", 'extern "C" int %s(PyObject* obj, %svoid* handle) {' % (name, index),
                          "    return wrpPygn_tybm_%s_%s<%s::Form>(obj, %shandle);" % (
                              fn, op, row.row_type, index_arg), "}")
                    entries.append(name)
            u.add("", "void* %s[] = {" % table)
            u.add(*["    reinterpret_cast<void*>(&%s)," % e for e in entries])
            u.add("};")
            units.append(u)
        return units

    def identities_unit(self, head):
        """The types registered by name and marks alone."""
        types = [(kind, row) for kind, row in self.types() if self.identity(kind, row)]
        if not types:
            return None
        u = Unit("pygn_generic_identities.cpp")
        u.add(head, "// The generic wrapper types that have a name and marks but no behaviour",
              "// yet: nothing makes their objects.", '#include "%s"' % HEADER, "")
        for kind, row in types:
            u.add('PyTypeObject %s = wrpPygn_tybm_identity_type(KORVEX_NAME("_marlux._generic._%sWrapper_%s"));'
                  % (row.type_symbol(kind), kind, row.m8))
        return u

    def wrappers_unit(self, head):
        u = Unit("pygn_generic_wrappers.cpp")
        u.add(head, "// The private submodule of the generic wrapper types.",
              '#include "%s"' % HEADER,
              '#include "placeholders/py_array_conv.h"',
              '#include "placeholders/py_icol_conv.h"',
              '#include "placeholders/py_idisposable_conv.h"',
              '#include "placeholders/py_ilist_conv.h"',
              '#include "start/py_interop_wrappers.h"',
              '#include "placeholders/py_iter_conv.h"',
              '#include "placeholders/py_iterable_conv.h"',
              '#include "start/py_generic_hooks.h"',
              '#include "base/py_module_config.h"',
              '#include "start/py_module_protocol.h"', "")
        u.add(*u.open_local())
        u.add("PyModuleDef wrpPygn_mlds_FFFFFF_generic_wrappers =",
              '    PyShModule_PlainDef(KORVEX_NAME("_marlux._generic"));', "",
              "// In the order the types are readied, then registered.",
              "const PyShWrapperTypeRow k_generic_types[] = {")
        types = self.types()
        for kind, row in types:
            symbol = row.type_symbol(kind)
            if kind == "List" and not self.identity(kind, row):
                symbol = generic_lists.registration(self, row)
            marks = ["&" + s for s in self.mark_symbols(kind, row)]
            marks += ["nullptr"] * (4 - len(marks))
            u.add('    {"_%sWrapper_%s", &%s, true, {%s}},' % (kind, row.m8, symbol, ", ".join(marks)))
        if not types:
            u.add("    {nullptr, nullptr, false, {nullptr, nullptr, nullptr, nullptr}},")
        u.add("};", "")
        u.add(*u.close_local())
        u.add("",
              "PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {",
              "    return PyShModule_CreateWithTypes(&%swrpPygn_mlds_FFFFFF_generic_wrappers,"
              % u.local,
              "                                      %sk_generic_types, %d, true);" % (
                  u.local, len(types)),
              "}")
        return u

    def callbacks_unit(self, head):
        u = Unit("pygn_generic_callbacks.cpp")
        u.add(head, "// The generic callback table: the element tables in their fixed positions.",
              '#include "%s"' % HEADER, '#include "start/py_generic_hooks.h"', "")
        symbol = {"pylist": "list_table", "pyseq": "seq_table", "pyiter": "iter_table"}
        built = [(table, row) for table, row, _ in self.positions if row.waiting is None]
        for table, row in built:
            u.add("extern void* %s[];" % row.names()[symbol[table]])
        u.add("")
        u.add(*u.open_local())
        u.add("void** m_all_py_generic_callbacks[] = {")
        for table, row, _ in self.positions:
            u.add("    %s," % (row.names()[symbol[table]] if row.waiting is None else "nullptr"))
        u.add("};", "")
        u.add(*u.close_local())
        u.add("",
              "void*** get_all_pygn_generic_callbacks() {",
              "    return %sm_all_py_generic_callbacks;" % u.local, "}")
        return u
