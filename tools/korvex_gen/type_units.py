"""Type units of classes (PyT_*): the overload, property and static-field
tables walked by the runtime's dispatcher, the type helpers, item access,
the method table and the type object of a class; and the namespace's one
class unit (PyHT_*) where the module's profile gathers them.
"""

from .base_forms import (base_form_exports, base_form_method, method_flags, shared_accessor_names,
                         shared_exports, shared_method_name, shared_methods, shared_properties,
                         shared_rows, takes_no_arguments)
from .byref import byref_record, uses_byref
from .ctext import (Unit, c_string, fast_forward, fn_cast, header, helper_slots, local_table,
                    names_of, type_helper_rows)
from .kinds import (needed_headers, param_accepts, param_convert, param_fields, param_may_convert,
                    param_prep, param_quick, param_tag, result_of)
from .variants import handle_converters, variant_converters, variant_helpers
from .generic_units import HEADER as GENERIC_HEADER


def overload_record(cls, overload, instance, params_name, keywords, sized=None):
    tag, result = result_of(overload.result)
    tags = ", ".join([tag, "true" if instance else "false"] + [param_tag(p.kind) for p in overload.params])
    fmt = "O&" * len(overload.params)
    thunk = "PyShThunkOf<%s>" % tags
    quick = quick_thunk(overload, tag, instance) if sized is None else None
    if sized is not None:
        thunk = "&PyShThunkSizedBytes<%d, %d, %s>" % (sized[0], sized[1], thunk)
    fields = [c_string(fmt), keywords[0], params_name, str(len(overload.params)),
              str(overload.slot), thunk, result, quick or "nullptr", keywords[1]]
    return "{%s}" % ", ".join(fields)


def quick_thunk(overload, result_tag, instance):
    """The quick call of a form (PyShQuickOf), or None when a parameter has
    no quick kind (a by-reference one has none)."""
    quick = [param_quick(p.kind) for p in overload.params]
    if any(q is None for q in quick):
        return None
    items = [result_tag, "true" if instance else "false"] + [
        "pysh::q<%s, PyShQuick::%s>" % (param_tag(p.kind), q[0])
        for p, q in zip(overload.params, quick)]
    return "PyShQuickOf<%s>" % ", ".join(items)


# The method-table rows of a collection's wrapper methods, before its own.
COLLECTION_METHOD_ROWS = [("contains", "wrpPye_bltp_icol_contains", "METH_O"),
                          ("count", "wrpPye_bltp_icol_count", "METH_O"),
                          ("copy", "wrpPye_bltp_icol_copy", "METH_NOARGS")]


def overload_table(name, records):
    """An overload table: the records the dispatcher tries in order."""
    return ["const PyShOverload %s[] = {" % name] + ["    %s," % r for r in records] + ["};", ""]


def no_args_entry(fname, method_record):
    """A METH_NOARGS entry point over the record of a method of one form."""
    return ["PyObject* %s(PyObject* self, PyObject*) {" % fname,
            "    return PyShCall_PositionalOf<%s, 1>(self, nullptr, 0);" % method_record, "}", ""]


def entry_name(method):
    """The entry point of a method that is neither mixed nor shared: mtfn for
    a single form, mgfn for several or for base forms."""
    single = len(method.overloads) == 1 and method.base_method is None
    return ("wrpPy_mtfn_000_%s" if single else "wrpPy_mgfn_000_%s") % method.py_name


def built_methods(cls):
    """The methods of a class that are built: those whose forms do not wait."""
    return [m for m in cls.methods if not any(o.waiting() for o in m.overloads)]


def has_installer(cls):
    """Whether the namespace initialisation calls the class's installer
    (static fields and mixed methods)."""
    return bool(cls.static_fields) or any(m.mixed for m in built_methods(cls))


class TypeUnitWriter(object):
    """The type unit of a class. write() joins what the emitters return,
    one per part of the unit in the unit's order; the records they make
    number the shared converter and keyword arrays as they are first used
    and gather the kinds whose headers the unit includes."""

    def __init__(self, module, ns, cls):
        self.module = module
        self.ns = ns
        self.cls = cls
        self.names = names_of(cls)
        self.unit = Unit("PyT_%s.cpp" % cls.unit_stem)
        self.params = {}   # converter tuple -> array name
        self.keywords = {}  # keyword tuple -> array name
        self.tables = []
        self.kinds = []
        # The members that are built: those that do not wait.
        self.has_init = bool(cls.ctors) and not any(o.waiting() for o in cls.ctors)
        self.built_methods = built_methods(cls)
        self.mixed = [m for m in self.built_methods if m.mixed]
        self.built_properties = [p for p in cls.properties if not p.kind.waiting]
        self.built_fields = [f for f in cls.static_fields if not f.getter.result.waiting]
        self.shared_names = set(m.py_name for m in shared_methods(cls))
        self.inherited_methods, self.inherited_props = shared_rows(cls)
        # Item access of a collection: own item and subscript slots over its
        # item entry points; length, concatenation, repetition and contains of
        # the runtime's collection wrapper. A collection without a placeholder
        # base also takes the wrapper's `length` and the enumerable wrapper's
        # iteration.
        self.indexed = module.is_indexed(cls)
        # An indexer that is no collection: the item slot (and the item
        # assignment slot of a writable one) only, no length, so a negative
        # index reaches the managed side.
        self.item_only = self.indexed and cls.indexer_form != "collection"
        self.collection = self.indexed and not self.item_only
        self.writable = self.indexed and cls.indexer_form == "writable"
        self.own_iteration = self.collection and cls.base_placeholder is None
        self.has_getset = bool(self.built_properties) or self.own_iteration or bool(self.inherited_props)
        # The rows of the method table that the emitters of the members add.
        self.method_rows = []
        self.helper_rows = []

    def param_array(self, overload):
        key = tuple((param_convert(p.kind), param_prep(p.kind), param_accepts(p.kind),
                     param_may_convert(p.kind), param_quick(p.kind)) for p in overload.params)
        if not key:
            return "nullptr"
        if key not in self.params:
            name = "k_params_%d" % len(self.params)
            self.params[key] = name
            rows = ", ".join("{%s}" % ", ".join(param_fields(*fields)) for fields in key)
            self.tables.append("const PyShParam %s[] = {%s};" % (name, rows))
        return self.params[key]

    def keyword_array(self, overload):
        """(the keyword list, the room for its interned names) of a form."""
        key = tuple(p.keyword for p in overload.params)
        if key not in self.keywords:
            number = len(self.keywords)
            self.keywords[key] = ("k_keywords_%d" % number, "k_keyword_names_%d" % number)
            items = ", ".join([c_string(k) for k in key] + ["nullptr"])
            self.tables.append("const char* const %s[] = {%s};" % (self.keywords[key][0], items))
            self.tables.append("PyObject* %s[%d] = {};" % (self.keywords[key][1], len(key) + 1))
        return self.keywords[key]

    def record(self, overload, instance, sized=None):
        self.kinds.extend(p.kind.byref or p.kind for p in overload.params)
        self.kinds.append(overload.result)
        if any(p.kind.byref is not None for p in overload.params):
            return byref_record(self, overload, instance)
        return overload_record(self.cls, overload, instance, self.param_array(overload),
                               self.keyword_array(overload), sized)

    def validity_dependencies(self):
        """The validity checks the class's own host state aggregates: its
        base's, its placeholder base's, then the runtime interfaces' in
        order (or the dependencies the module's profile lists)."""
        module, cls = self.module, self.cls
        deps = []
        if cls.base is not None:
            deps.append("&%s" % names_of(cls.base)["valid"])
        if cls.base_placeholder is not None:
            deps.append("&%s" % cls.base_placeholder["valid"])
        if module.profile.get("listed_validity"):
            deps += ["&%s" % v for v in module.listed_dependencies(cls)]
        else:
            deps += ["&%s" % spec["valid"] for spec in self.interface_specs()]
        return deps

    def interface_specs(self):
        """The specs of the runtime interfaces the class uses that have one."""
        return [spec for name, spec in self.module.usable_interfaces(self.cls) if isinstance(spec, dict)]

    def host_state(self):
        """The own host's validity check, the aggregate host state over it and
        the validity dependencies, the invalidation hook (which reads a flag
        alone once the type is known valid) and the host's slot table."""
        host = self.names["host"]
        return ["bool own_host_is_not_valid(std::string& text) {",
                "    const %s* host = %s::get_instance();" % (host, host),
                "    if (host->is_not_valid())",
                "        text = host->error_msg();",
                "    return host->is_not_valid();", "}", "",
                "const PyHostState& wrpPy_tybm_get_aggregate_host_state() {",
                "    static const PyHostState state =",
                "        wrpPye_tybm_build_host_state(&own_host_is_not_valid, {%s});" % ", ".join(
                    self.validity_dependencies()),
                "    return state;", "}", "",
                "bool g_known_valid = false;", "",
                "int wrpPy_tybm_invalidate() {",
                "    return g_known_valid ? 0 : PyShValidity_Ask(&wrpPy_tybm_get_aggregate_host_state, g_known_valid);",
                "}", "",
                "// The host's slots once asked for: a call reads them past one test in",
                "// line, the first asks the host (which binds them) out of line.",
                "void* const* g_host_slots = nullptr;", "",
                "__attribute__((noinline)) void* const* host_slots_first() {",
                "    return g_host_slots = %s::get_instance()->slots();" % host, "}", "",
                "__attribute__((always_inline)) inline void* const* host_slots() {",
                "    void* const* const slots = g_host_slots;",
                "    return slots != nullptr ? slots : host_slots_first();", "}", ""]

    def class_spec(self):
        """The class spec (k_spec) the runtime's class functions take."""
        cls = self.cls
        return ["const PyShClassSpec k_spec = {&%s, &wrpPy_tybm_invalidate, &host_slots, %s," % (
                    self.names["type"], helper_slots(cls)),
                "                              %s, %s};" % (c_string(
                    "can't build %s value from '%%s'" % cls.name),
                    "true" if cls.host == "struct" else "false"), ""]

    def common_slots(self):
        """The type slots of every class: tp_new (validity first) and the
        rich comparison."""
        return ["PyObject* wrpPy_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) {",
                "    if (wrpPy_tybm_invalidate() != 0)",
                "        return nullptr;",
                "    return PyShClass_Alloc(type);", "}", "",
                "PyObject* wrpPy_tybm_tp_richcompare(PyObject* self, PyObject* other, int op) {",
                "    return PyShClass_RichCompare(k_spec, self, other, op);", "}", ""]

    def constructors(self):
        """The constructors' overload table and method record, tp_init over
        them and the vector call that constructs without new + init (none
        when a constructor waits)."""
        if not self.has_init:
            return []
        records = [self.record(o, False) for o in self.cls.ctors]
        return overload_table("k_ctor_overloads", records) + [
            "const PyShMethod k_ctors = {k_ctor_overloads, %d, false, &wrpPy_tybm_invalidate," % len(records),
            "                            &host_slots, nullptr, &g_host_slots};", "",
            "int wrpPy_tybm_tp_init(PyObject* self, PyObject* args, PyObject* kwds) {",
            "    if (wrapClrObject_init_own_type(self, &%s) < 0)" % self.names["type"],
            "        return -1;",
            "    return PyShCall_Init(k_ctors, self, args, kwds);", "}", "",
            "PyObject* wrpPy_tybm_construct(PyObject* type, PyObject* const* args, size_t nargsf,",
            "                               PyObject* kwnames) {",
            "    return PyShClass_Construct<k_spec, k_ctors, %d>(type, args, nargsf, kwnames);" % len(
                records), "}", ""]

    def methods(self):
        """Every built method in order, each by its kind: mixed, shared by a
        base interface, ending with its base's forms, or plain."""
        lines = []
        for method in self.built_methods:
            if method.mixed:
                lines += self.mixed_method(method)
            elif method.py_name in self.shared_names:
                lines += self.shared_method(method)
            elif method.base_method is not None:
                lines += self.method_with_base_forms(method)
            else:
                lines += self.plain_method(method)
        return lines

    def method_record(self, method):
        """The overload table and method record (k_m) of a method that is not
        mixed."""
        records = [self.record(o, not method.is_static, method.sized) for o in method.overloads]
        table = "k_ov_%s" % method.py_name
        return overload_table(table, records) + [
            "const PyShMethod k_m_%s = {%s, %d, %s, &wrpPy_tybm_invalidate, &host_slots," % (
                method.py_name, table, len(records), "true" if method.is_static else "false"),
            "                           nullptr, &g_host_slots};", ""]

    def add_method_row(self, method, fname):
        """Adds a method's row to the method table."""
        flags = method_flags(method)
        if method.is_static:
            flags += " | METH_STATIC"
        self.method_rows.append((method.py_name, fname, flags))

    def plain_method(self, method):
        """A plain method's records and entry point: METH_NOARGS for a single
        form without parameters, the fast-call form otherwise."""
        lines = self.method_record(method)
        fname = entry_name(method)
        if takes_no_arguments(method):
            lines += no_args_entry(fname, "k_m_%s" % method.py_name)
        else:
            lines += fast_forward(fname, "PyShCall_Vector<k_m_%s, %d>(self, args, nargs, kwnames)" % (
                method.py_name, len(method.overloads)))
        self.add_method_row(method, fname)
        return lines

    def mixed_method(self, method):
        """The two method records of a mixed method, kept out of the method
        table: 000 the instance forms, 001 the static forms (validity first)."""
        lines = []
        name = method.py_name
        for number, forms, instance in (("000", method.instance_forms, True),
                                         ("001", method.static_forms, False)):
            records = [self.record(o, instance) for o in forms]
            table = "k_ov_%s_%s" % (name, number)
            fname = "wrpPy_mxfn_%s_%s" % (number, name)
            no_args = instance and len(forms) == 1 and not forms[0].params
            lines += overload_table(table, records) + [
                "const PyShMethod k_m_%s_%s = {%s, %d, %s, &wrpPy_tybm_invalidate, &host_slots," % (
                    name, number, table, len(records), "false" if instance else "true"),
                "                              nullptr, &g_host_slots};", ""]
            if no_args:
                lines += no_args_entry(fname, "k_m_%s_%s" % (name, number))
                flags = "METH_NOARGS"
            else:
                lines += ["PyObject* %s(PyObject* self, PyObject* args, PyObject* kwds) {" % fname,
                          "    return PyShCall_Method(k_m_%s_%s, self, args, kwds);" % (name, number),
                          "}", ""]
                flags = "METH_VARARGS | METH_KEYWORDS"
            if not instance:
                flags += " | METH_STATIC"
            lines += ["PyMethodDef wrpPy_mxml_%s_%s = {%s, %s, %s, nullptr};" % (
                number, name, c_string(name), fn_cast(fname), flags), ""]
        return lines

    def shared_method(self, method):
        """The records of a method a base interface shares; its entry point is
        defined with the unit's exports, under the name the derived
        interfaces use."""
        lines = self.method_record(method)
        self.add_method_row(method, shared_method_name(self.cls, method))
        return lines

    def method_with_base_forms(self, method):
        """The records of a method whose overload set ends with its base's
        exported forms, and its entry point that tries them."""
        lines = self.method_record(method)
        fname = entry_name(method)
        lines += base_form_method(method, fname)
        self.add_method_row(method, fname)
        return lines

    def properties(self):
        """The getter and setter records of each built property and its
        property record."""
        lines = []
        for prop in self.built_properties:
            lines.append("const PyShOverload k_get_%s = %s;" % (prop.py_name, self.record(prop.getter, True)))
            set_name = "nullptr"
            if prop.setter:
                set_rec = self.record(prop.setter, True)
                lines.append("const PyShOverload k_set_%s = %s;" % (prop.py_name, set_rec))
                set_name = "&k_set_%s" % prop.py_name
            lines += ["const PyShProperty k_prop_%s = {%s, &host_slots, &k_get_%s, %s};" % (
                prop.py_name, c_string(prop.py_name), prop.py_name, set_name), ""]
        return lines

    def static_fields(self):
        """The getter record and the static-field record of each built static
        field."""
        lines = []
        for field in self.built_fields:
            rec = self.record(field.getter, False)
            lines += ["const PyShOverload k_sget_%s = %s;" % (field.py_name, rec),
                      "const PyShStaticField k_sfield_%s = {&wrpPy_tybm_invalidate, &host_slots, &k_sget_%s};" % (
                          field.py_name, field.py_name), ""]
        return lines

    def type_helpers(self):
        """The type-helper functions of a static class, a struct or an
        interface, or an instance class; their method-table rows go to
        helper_rows."""
        b = self.names["blts"]
        if self.cls.kind == "static":
            self.helper_rows = [
                ("_type_of", b + "type_of", "METH_NOARGS | METH_STATIC"),
                ("_cast_to", "PyShClass_NoCast", "METH_O | METH_STATIC"),
                ("_cast_from", "PyShClass_NoCast", "METH_O"),
                ("_reinterpret_obj", b + "reinterpret_obj", "METH_O | METH_STATIC"),
                ("_cast_as", "PyShClass_NoCast", "METH_O | METH_STATIC"),
                ("_is_assignable", "PyShStatic_IsAssignable", "METH_O | METH_STATIC"),
            ]
            return ["PyObject* %stype_of(PyObject*, PyObject*) { return PyShClass_TypeOf(k_spec); }" % b,
                    "PyObject* %sreinterpret_obj(PyObject*, PyObject* value) {" % b,
                    "    return PyShStatic_ReinterpretObj(k_spec, value);", "}", ""]
        if self.cls.is_variant:
            lines, self.helper_rows = variant_helpers(self.cls, b)
            return lines
        self.helper_rows = type_helper_rows(b)
        lines = ["PyObject* %stype_of(PyObject*, PyObject*) { return PyShClass_TypeOf(k_spec); }" % b]
        for op, fn in (("cast_to", "PyShClass_CastTo"), ("reinterpret_obj", "PyShClass_ReinterpretObj"),
                       ("cast_as", "PyShClass_CastAs"), ("is_assignable", "PyShClass_IsAssignable")):
            lines.append("PyObject* %s%s(PyObject*, PyObject* value) { return %s(k_spec, value); }" % (
                b, op, fn))
        return lines + [""]

    def item_access(self):
        """An indexed class's indexer record, its item (and item assignment)
        slot, and its sequence table; a collection's subscript slot and
        mapping table too (see __init__)."""
        cls = self.cls
        if not self.indexed:
            return []
        slots = dict((e.entry, e.slot) for e in cls.entries)
        item_to_py = "nullptr" if cls.item.cls is None else "&%s" % names_of(cls.item.cls)["to_py"]
        lines = ["const PyShIndexer k_indexer = {&host_slots, %d, %d, %s, %s, %d};" % (
                     slots["btp_SqGetItem"], slots.get("btp_SqGetItemNoCheck", 0), item_to_py,
                     "true" if cls.item.name == "double" else "false",
                     slots.get("btp_SqSetItem", 0)), "",
                 "PyObject* wrpPy_tybm_sq_item(PyObject* self, Py_ssize_t index) {",
                 "    return PyShIndexer_Item(k_indexer, self, index);", "}", ""]
        if self.writable:
            lines += ["int wrpPy_tybm_sq_ass_item(PyObject* self, Py_ssize_t index, PyObject* value) {",
                      "    return PyShIndexer_SetItem(k_indexer, self, index, value);", "}", ""]
        if self.item_only:
            return lines + [
                "PySequenceMethods make_sequence() {",
                "    PySequenceMethods s{};",
                "    s.sq_item = wrpPy_tybm_sq_item;"] + ([
                "    s.sq_ass_item = wrpPy_tybm_sq_ass_item;"] if self.writable else []) + [
                "    return s;", "}", "",
                "PySequenceMethods %s = make_sequence();" % local_table("wrpPy_tysq", cls), ""]
        return lines + [
            "PyObject* wrpPy_tybm_mp_subscript(PyObject* self, PyObject* key) {",
            "    return PyShIndexer_Subscript(k_indexer, self, key);", "}", "",
            "PySequenceMethods make_sequence() {",
            "    PySequenceMethods s{};",
            "    s.sq_length = wrpPye_bltp_icol_sq_length;",
            "    s.sq_concat = wrpPye_bltp_icol_sq_concat;",
            "    s.sq_repeat = wrpPye_bltp_icol_sq_repeat;",
            "    s.sq_item = wrpPy_tybm_sq_item;",
            "    s.sq_contains = wrpPye_bltp_icol_sq_contains;",
            "    return s;", "}", "",
            "PyMappingMethods make_mapping() {",
            "    PyMappingMethods m{};",
            "    m.mp_length = wrpPye_bltp_icol_sq_length;",
            "    m.mp_subscript = wrpPy_tybm_mp_subscript;",
            "    return m;", "}", "",
            "PySequenceMethods %s = make_sequence();" % local_table("wrpPy_tysq", cls),
            "PyMappingMethods %s = make_mapping();" % local_table("wrpPy_tymp", cls), ""]

    def method_table(self):
        """The method table: a disposable class's context methods, a
        collection's wrapper methods, the class's own methods, those taken
        from a base interface, get_type and the type helpers."""
        cls = self.cls
        rows = []
        if self.module.is_disposable(cls):
            spec = self.module.interface_specs["IDisposable"]
            rows.append(("__enter__", spec["enter"], "METH_NOARGS"))
            rows.append(("__exit__", spec["exit"], "METH_VARARGS"))
        if self.collection:
            rows += COLLECTION_METHOD_ROWS
        rows += self.method_rows + self.inherited_methods
        rows.append(("get_type", "wrapClrStruct_get_type" if cls.host == "struct"
                     else "wrapClrObject_get_type", "METH_NOARGS"))
        rows += self.helper_rows
        return (["PyMethodDef %s[] = {" % local_table("wrpPy_tymd", cls)] +
                ["    {%s, %s, %s, nullptr}," % (c_string(name), fn_cast(fn), flags) for name, fn, flags in rows] +
                ["    {nullptr, nullptr, 0, nullptr},", "};", ""])

    def getset_table(self):
        """The getset table, if any: a collection's own `length`, the built
        properties, then the accessors taken from a base interface."""
        cls = self.cls
        if not self.has_getset:
            return []
        lines = ["PyGetSetDef %s[] = {" % local_table("wrpPy_typd", cls)]
        if self.own_iteration:
            lines.append("    {PYSH_NAME(\"length\"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},")
        # A base interface's rows are the accessors it shares; those taken
        # from the base follow a derived interface's own.
        exported = shared_properties(cls)
        for prop in self.built_properties:
            if prop in exported:
                get, put = shared_accessor_names(cls, prop)
                lines.append("    {PYSH_NAME(%s), %s, %s, nullptr, nullptr}," % (
                    c_string(prop.py_name), get, put or "nullptr"))
            else:
                lines.append("    {PYSH_NAME(%s), PyShProperty_GetOf<k_prop_%s>, %s, nullptr, "
                             "PYSH_CLOSURE(k_prop_%s)}," % (
                                 c_string(prop.py_name), prop.py_name,
                                 "PyShProperty_Set" if prop.setter else "nullptr", prop.py_name))
        for name, get, put in self.inherited_props:
            lines.append("    {PYSH_NAME(%s), %s, %s, nullptr, nullptr}," % (c_string(name), get, put or "nullptr"))
        return lines + ["    {nullptr, nullptr, nullptr, nullptr, nullptr},", "};", ""]

    def static_field_table(self):
        """The getset table of the built static fields, if any, which the
        installer puts on the type."""
        if not self.built_fields:
            return []
        return (["PyGetSetDef %s[] = {" % local_table("wrpPy_sgsf", self.cls)] +
                ["    {PYSH_NAME(%s), PyShStaticField_GetOf<k_sfield_%s>, nullptr, nullptr, "
                 "PYSH_CLOSURE(k_sfield_%s)}," % (c_string(field.py_name), field.py_name,
                                                   field.py_name)
                 for field in self.built_fields] +
                ["};", ""])

    def type_object(self):
        """make_type(): the type object over the tables and slots above."""
        module, cls = self.module, self.cls
        base = "&%s" % names_of(cls.base)["type"] if cls.base is not None else "nullptr"
        if cls.base_placeholder is not None:
            base = "&%s" % cls.base_placeholder["type"]
        return ["PyTypeObject make_type() {",
                "    PyShTypeSlots slots;",
                "    slots.name = %s;" % c_string(cls.tp_name),
                "    slots.is_struct = %s;" % ("true" if cls.host == "struct" else "false"),
                "    slots.methods = %s;" % local_table("wrpPy_tymd", cls),
                "    slots.getset = %s;" % (local_table("wrpPy_typd", cls) if self.has_getset else "nullptr"),
                "    slots.base = %s;" % base,
                "    slots.init = %s;" % ("wrpPy_tybm_tp_init" if self.has_init else "wrapClrObject_tp_init_fault"),
                "    slots.new_ = wrpPy_tybm_tp_new;"] + ([
                "    slots.construct = wrpPy_tybm_construct;"] if self.has_init else []) + [
                "    slots.richcompare = wrpPy_tybm_tp_richcompare;"] + ([
                "    slots.sequence = &%s;" % local_table("wrpPy_tysq", cls)] if self.indexed else []) + ([
                "    slots.mapping = &%s;" % local_table("wrpPy_tymp", cls)] if self.collection else []) + ([
                "    slots.iter = wrpPye_bltp_iterable_iter;"] if self.own_iteration else []) + ([
                "    slots.iter = %s;" % module.iteration_slot(cls)]
                if module.iteration_slot(cls) else []) + [
                "    return PyShType_Make(slots);", "}", ""]

    def preamble(self):
        """The unit's header, its notes on the members that wait and its
        includes (those of the kinds the records have gathered)."""
        module, cls = self.module, self.cls
        lines = [header(module, [self.ns.relpath]),
                 "// Python type %s of the managed %s %s." % (cls.tp_name, cls.kind, cls.managed)]
        lines += ["// Waiting: %s" % w for w in cls.waiting]
        includes = ["objects/py_clr_object.h", "dispatch/py_gen_thunks.h", "objects/py_gen_type.h",
                    module.header_of("wrpPye_tybm_build_host_state")]
        if cls.is_variant:
            includes.append("objects/py_gen_struct_interface.h")
        if uses_byref(cls):
            includes.append("dispatch/py_gen_byref.h")
        includes += sorted(needed_headers(module, self.kinds))
        includes += [module.header_of(spec["valid"]) for spec in self.interface_specs()]
        if module.uses_generic(cls):
            includes.append(GENERIC_HEADER)
        if cls.base_placeholder is not None:
            includes += [module.header_of(cls.base_placeholder[symbol]) for symbol in ("type", "valid")]
        if self.indexed:
            includes.append(module.header_of("PyShIndexer_Item"))
        if self.collection:
            includes += [module.header_of("wrpPye_bltp_iterable_iter"),
                         module.header_of("wrpPye_bltp_icol_sq_length")]
        includes += context_headers(module, cls)
        includes += ["PyH_%s.h" % cls.unit_stem, module.decls_header]
        return lines + ['#include "%s"' % h for h in includes] + [""]

    def exports(self):
        """What follows the file-local definitions and reaches them through
        `local`: the type object, the validity check, the base forms and
        shared members that derived types take, and the converters."""
        cls, names, local = self.cls, self.names, self.unit.local
        lines = ["", "PyTypeObject %s = %smake_type();" % (names["type"], local), "",
                 "bool %s(std::string& text) {" % names["valid"],
                 "    return PyShHostState_Query(%swrpPy_tybm_get_aggregate_host_state(), text);" % local,
                 "}"]
        lines += base_form_exports(cls, local) + shared_exports(cls, local)
        if cls.is_variant:
            return lines + variant_converters(cls, local)
        return lines + handle_converters(cls, local, "void** handle",
                                         "PyShClass_ToClr(%sk_spec, value, handle)" % local)

    def installer(self):
        """The installer that the namespace initialisation calls, if any: it
        puts the static fields and the mixed methods on the type."""
        cls, names, local = self.cls, self.names, self.unit.local
        if not has_installer(cls):
            return []
        steps = []
        if cls.static_fields:
            steps.append("PyShStaticFields_Install(&%s, %s, %d)" % (
                names["type"], local + local_table("wrpPy_sgsf", cls) if self.built_fields else "nullptr",
                len(self.built_fields)))
        for method in self.mixed:
            steps.append("PyShMixedMethod_Install(&%s, &%swrpPy_mxml_001_%s, &%swrpPy_mxml_000_%s)" % (
                names["type"], local, method.py_name, local, method.py_name))
        lines = ["", "int %s() {" % names["installer"]]
        for step in steps[:-1]:
            lines += ["    if (%s < 0)" % step, "        return -1;"]
        return lines + ["    return %s;" % steps[-1], "}"]

    def write(self):
        """The type unit: the preamble, the file-local definitions (the
        converter and keyword arrays their records share first), the
        exports and the installer."""
        body = []
        for emit in (self.host_state, self.class_spec, self.common_slots, self.constructors, self.methods,
                     self.properties, self.static_fields, self.type_helpers, self.item_access,
                     self.method_table, self.getset_table, self.static_field_table, self.type_object):
            body += emit()
        u = self.unit
        # The preamble after the definitions: it includes the headers of the
        # kinds their records gather.
        u.add(*self.preamble())
        u.add(*u.open_local())
        u.add(*self.tables)
        u.add("", *body)
        u.add(*u.close_local())
        u.add(*self.exports())
        u.add(*self.installer())
        return u


def context_headers(module, cls):
    """Headers of `__enter__`/`__exit__` for a disposable class."""
    if not module.is_disposable(cls):
        return []
    spec = module.interface_specs["IDisposable"]
    return sorted(set(module.header_of(spec[k]) for k in ("enter", "exit")))


def class_unit(ns, type_units):
    """The namespace's one class unit: its type units one after the other
    (each keeps its file-local names in its own namespace), their includes
    gathered at the top."""
    stem = ns.unit.split("_", 1)[1]
    u = Unit("PyHT_%s.cpp" % stem)
    includes = []
    body = []
    for unit in type_units:
        for line in unit.lines[1:]:
            if line.startswith("#include"):
                if line not in includes:
                    includes.append(line)
            else:
                body.append(line)
        body.append("")
    # The runtime's headers, then the host classes', then the module's own.
    includes.sort(key=lambda line: ('"PyH_' in line, '"py' not in line and '"PyH_' not in line, line))
    u.add(type_units[0].lines[0],
          "// Python types of the namespace %s." % ns.package, *includes)
    u.add("", *body[:-1])
    return u
