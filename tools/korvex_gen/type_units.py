"""Type units of classes (PyT_*): the overload, property and static-field
tables walked by the runtime's dispatcher, the type helpers, item access,
the method table and the type object of a class; and the namespace's one
class unit (PyHT_*) where the module's profile gathers them.
"""

from .base_forms import (base_form_exports, base_form_method, shared_accessor_names, shared_exports,
                         shared_method_name, shared_methods, shared_properties, shared_rows,
                         takes_no_arguments)
from .byref import byref_record, uses_byref
from .ctext import (FAST_FLAGS, Unit, c_string, fast_forward, fn_cast, header, helper_slots,
                    local_table, names_of, type_helper_rows)
from .kinds import (needed_headers, param_accepts, param_convert, param_may_convert, param_prep,
                    param_tag, result_of)
from .variants import handle_to_py, variant_converters, variant_helpers
from .generic import HEADER as GENERIC_HEADER


def overload_record(cls, overload, instance, params_name, kw_name, sized=None):
    tag, result = result_of(overload.result)
    tags = ", ".join([tag, "true" if instance else "false"] + [param_tag(p.kind) for p in overload.params])
    fmt = "O&" * len(overload.params)
    thunk = "PyShThunkOf<%s>" % tags
    if sized is not None:
        thunk = "&PyShThunkSizedBytes<%d, %d, %s>" % (sized[0], sized[1], thunk)
    return "{%s, %s, %s, %d, %d, %s, %s}" % (
        c_string(fmt), kw_name, params_name, len(overload.params), overload.slot, thunk, result)


def has_installer(cls):
    """Whether the namespace initialisation calls the class's installer
    (static fields and mixed methods)."""
    return bool(cls.static_fields) or any(
        m.mixed and not any(o.waiting() for o in m.overloads) for m in cls.methods)


class TypeUnitWriter(object):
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

    def param_array(self, overload):
        key = tuple((param_convert(p.kind), param_prep(p.kind), param_accepts(p.kind),
                     param_may_convert(p.kind)) for p in overload.params)
        if not key:
            return "nullptr"
        if key not in self.params:
            name = "k_params_%d" % len(self.params)
            self.params[key] = name
            rows = ", ".join("{%s}" % ", ".join(
                [convert, "PyShArgPrep::" + prep] +
                ([accepts or "nullptr", may_convert] if may_convert else
                 [accepts] if accepts else []))
                for convert, prep, accepts, may_convert in key)
            self.tables.append("const PyShParam %s[] = {%s};" % (name, rows))
        return self.params[key]

    def keyword_array(self, overload):
        key = tuple(p.keyword for p in overload.params)
        if key not in self.keywords:
            name = "k_keywords_%d" % len(self.keywords)
            self.keywords[key] = name
            items = ", ".join([c_string(k) for k in key] + ["nullptr"])
            self.tables.append("const char* const %s[] = {%s};" % (name, items))
        return self.keywords[key]

    def record(self, overload, instance, sized=None):
        self.kinds.extend(p.kind.byref or p.kind for p in overload.params)
        self.kinds.append(overload.result)
        if any(p.kind.byref is not None for p in overload.params):
            return byref_record(self, overload, instance)
        return overload_record(self.cls, overload, instance, self.param_array(overload),
                               self.keyword_array(overload), sized)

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
            lines += ["const PyShOverload %s[] = {" % table] + ["    %s," % r for r in records] + [
                "};", "",
                "const PyShMethod k_m_%s_%s = {%s, %d, %s, &wrpPy_tybm_invalidate, &host_slots," % (
                    name, number, table, len(records), "false" if instance else "true"),
                "                              nullptr};", ""]
            if no_args:
                lines += ["PyObject* %s(PyObject* self, PyObject*) {" % fname,
                          "    return PyShCall_Method(k_m_%s_%s, self, nullptr, nullptr);" % (name, number),
                          "}", ""]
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

    def write(self):
        module, ns, cls, names = self.module, self.ns, self.cls, self.names
        u = self.unit
        is_static_class = cls.kind == "static"
        host = names["host"]
        body = []
        # Validity: own host, base, runtime interfaces in order.
        deps = []
        if cls.base is not None:
            deps.append("&%s" % names_of(cls.base)["valid"])
        if cls.base_placeholder is not None:
            deps.append("&%s" % cls.base_placeholder["valid"])
        if module.profile.get("listed_validity"):
            deps += ["&%s" % v for v in module.listed_dependencies(cls)]
        else:
            for name, spec in module.usable_interfaces(cls):
                if isinstance(spec, dict):
                    deps.append("&%s" % spec["valid"])
        body += ["bool own_host_is_not_valid(std::string& text) {",
                 "    const %s* host = %s::get_instance();" % (host, host),
                 "    if (host->is_not_valid())",
                 "        text = host->error_msg();",
                 "    return host->is_not_valid();", "}", "",
                 "const PyHostState& wrpPy_tybm_get_aggregate_host_state() {",
                 "    static const PyHostState state =",
                 "        wrpPye_tybm_build_host_state(&own_host_is_not_valid, {%s});" % ", ".join(deps),
                 "    return state;", "}", "",
                 "int wrpPy_tybm_invalidate() {",
                 "    return wrpPye_tybm_invalidate(wrpPy_tybm_get_aggregate_host_state());", "}", "",
                 "void* const* host_slots() {",
                 "    return %s::get_instance()->slots();" % host, "}", ""]
        body += ["const PyShClassSpec k_spec = {&%s, &wrpPy_tybm_invalidate, &host_slots, %s," % (
                     names["type"], helper_slots(cls)),
                 "                              %s, %s};" % (c_string(
                     "can't build %s value from '%%s'" % cls.name),
                     "true" if cls.host == "struct" else "false"), ""]
        # Type slots.
        body += ["PyObject* wrpPy_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) {",
                 "    if (wrpPy_tybm_invalidate() != 0)",
                 "        return nullptr;",
                 "    return PyShClass_Alloc(type);", "}", "",
                 "PyObject* wrpPy_tybm_tp_richcompare(PyObject* self, PyObject* other, int op) {",
                 "    return PyShClass_RichCompare(k_spec, self, other, op);", "}", ""]
        # Constructors.
        has_init = False
        if cls.ctors and not any(o.waiting() for o in cls.ctors):
            has_init = True
            records = [self.record(o, False) for o in cls.ctors]
            body.append("const PyShOverload k_ctor_overloads[] = {")
            body += ["    %s," % r for r in records]
            body += ["};", "",
                     "const PyShMethod k_ctors = {k_ctor_overloads, %d, false, &wrpPy_tybm_invalidate," % len(records),
                     "                            &host_slots, nullptr};", "",
                     "int wrpPy_tybm_tp_init(PyObject* self, PyObject* args, PyObject* kwds) {",
                     "    if (wrapClrObject_init_own_type(self, &%s) < 0)" % names["type"],
                     "        return -1;",
                     "    return PyShCall_Init(k_ctors, self, args, kwds);", "}", "",
                     "PyObject* wrpPy_tybm_construct(PyObject* type, PyObject* const* args, size_t nargsf,",
                     "                               PyObject* kwnames) {",
                     "    return PyShClass_Construct(k_spec, k_ctors, type, args, nargsf, kwnames);", "}", ""]
        # Methods.
        method_rows = []
        mixed = []
        shared = set(m.py_name for m in shared_methods(cls))
        for method in cls.methods:
            if any(o.waiting() for o in method.overloads):
                continue
            if method.mixed:
                body += self.mixed_method(method)
                mixed.append(method)
                continue
            instance = not method.is_static
            records = [self.record(o, instance, method.sized) for o in method.overloads]
            tname = "k_ov_%s" % method.py_name
            single = len(records) == 1 and method.base_method is None
            no_args = takes_no_arguments(method)
            fname = ("wrpPy_mtfn_000_%s" if single else "wrpPy_mgfn_000_%s") % method.py_name
            body.append("const PyShOverload %s[] = {" % tname)
            body += ["    %s," % r for r in records]
            body += ["};", "",
                     "const PyShMethod k_m_%s = {%s, %d, %s, &wrpPy_tybm_invalidate, &host_slots," % (
                         method.py_name, tname, len(records), "true" if method.is_static else "false"),
                     "                           nullptr};", ""]
            if method.py_name in shared:
                # Defined with the unit's exports, under the name the
                # derived interfaces use.
                fname = shared_method_name(cls, method)
                flags = "METH_NOARGS" if no_args else FAST_FLAGS
            elif no_args:
                body += ["PyObject* %s(PyObject* self, PyObject*) {" % fname,
                         "    return PyShCall_Method(k_m_%s, self, nullptr, nullptr);" % method.py_name,
                         "}", ""]
                flags = "METH_NOARGS"
            elif method.base_method is not None:
                body += base_form_method(method, fname)
                flags = FAST_FLAGS
            else:
                body += fast_forward(fname, "PyShCall_Method(k_m_%s, self, args, nargs, kwnames)" % (
                    method.py_name))
                flags = FAST_FLAGS
            if method.is_static:
                flags += " | METH_STATIC"
            method_rows.append((method.py_name, fname, flags))
        # Properties.
        getset_rows = []
        for prop in cls.properties:
            if prop.kind.waiting:
                continue
            get_rec = self.record(prop.getter, True)
            body.append("const PyShOverload k_get_%s = %s;" % (prop.py_name, get_rec))
            set_name = "nullptr"
            if prop.setter:
                set_rec = self.record(prop.setter, True)
                body.append("const PyShOverload k_set_%s = %s;" % (prop.py_name, set_rec))
                set_name = "&k_set_%s" % prop.py_name
            body += ["const PyShProperty k_prop_%s = {%s, &host_slots, &k_get_%s, %s};" % (
                prop.py_name, c_string(prop.py_name), prop.py_name, set_name), ""]
            getset_rows.append(prop)
        # Static fields.
        field_rows = []
        for field in cls.static_fields:
            if field.getter.result.waiting:
                continue
            rec = self.record(field.getter, False)
            body += ["const PyShOverload k_sget_%s = %s;" % (field.py_name, rec),
                     "const PyShStaticField k_sfield_%s = {&wrpPy_tybm_invalidate, &host_slots, &k_sget_%s};" % (
                         field.py_name, field.py_name), ""]
            field_rows.append(field)
        # Type helpers.
        b = names["blts"]
        if is_static_class:
            body += ["PyObject* %stype_of(PyObject*, PyObject*) { return PyShClass_TypeOf(k_spec); }" % b,
                     "PyObject* %sreinterpret_obj(PyObject*, PyObject* value) {" % b,
                     "    return PyShStatic_ReinterpretObj(k_spec, value);", "}", ""]
            helper_rows = [
                ("_type_of", b + "type_of", "METH_NOARGS | METH_STATIC"),
                ("_cast_to", "PyShClass_NoCast", "METH_O | METH_STATIC"),
                ("_cast_from", "PyShClass_NoCast", "METH_O"),
                ("_reinterpret_obj", b + "reinterpret_obj", "METH_O | METH_STATIC"),
                ("_cast_as", "PyShClass_NoCast", "METH_O | METH_STATIC"),
                ("_is_assignable", "PyShStatic_IsAssignable", "METH_O | METH_STATIC"),
            ]
        elif cls.is_variant:
            lines, helper_rows = variant_helpers(cls, b)
            body += lines
        else:
            body += ["PyObject* %stype_of(PyObject*, PyObject*) { return PyShClass_TypeOf(k_spec); }" % b]
            for op, fn in (("cast_to", "PyShClass_CastTo"), ("reinterpret_obj", "PyShClass_ReinterpretObj"),
                           ("cast_as", "PyShClass_CastAs"), ("is_assignable", "PyShClass_IsAssignable")):
                body.append("PyObject* %s%s(PyObject*, PyObject* value) { return %s(k_spec, value); }" % (
                    b, op, fn))
            body.append("")
            helper_rows = type_helper_rows(b)
        # Item access of a collection: own item and subscript slots over its
        # item entry points; length, concatenation, repetition and contains of
        # the runtime's collection wrapper. A collection without a placeholder
        # base also takes the wrapper's `length` and the enumerable wrapper's
        # iteration.
        indexed = module.is_indexed(cls)
        # An indexer that is no collection: the item slot (and the item
        # assignment slot of a writable one) only, no length, so a negative
        # index reaches the managed side.
        item_only = indexed and cls.indexer_form != "collection"
        writable = indexed and cls.indexer_form == "writable"
        own_iteration = indexed and cls.base_placeholder is None and not item_only
        if indexed:
            slots = dict((e.entry, e.slot) for e in cls.entries)
            item_to_py = "nullptr" if cls.item.cls is None else "&%s" % names_of(cls.item.cls)["to_py"]
            body += ["const PyShIndexer k_indexer = {&host_slots, %d, %d, %s, %s, %d};" % (
                         slots["btp_SqGetItem"], slots.get("btp_SqGetItemNoCheck", 0), item_to_py,
                         "true" if cls.item.name == "double" else "false",
                         slots.get("btp_SqSetItem", 0)), "",
                     "PyObject* wrpPy_tybm_sq_item(PyObject* self, Py_ssize_t index) {",
                     "    return PyShIndexer_Item(k_indexer, self, index);", "}", ""]
        if writable:
            body += ["int wrpPy_tybm_sq_ass_item(PyObject* self, Py_ssize_t index, PyObject* value) {",
                     "    return PyShIndexer_SetItem(k_indexer, self, index, value);", "}", ""]
        if item_only:
            body += ["PySequenceMethods make_sequence() {",
                     "    PySequenceMethods s{};",
                     "    s.sq_item = wrpPy_tybm_sq_item;"] + ([
                     "    s.sq_ass_item = wrpPy_tybm_sq_ass_item;"] if writable else []) + [
                     "    return s;", "}", "",
                     "PySequenceMethods %s = make_sequence();" % local_table("wrpPy_tysq", cls), ""]
        elif indexed:
            body += ["PyObject* wrpPy_tybm_mp_subscript(PyObject* self, PyObject* key) {",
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
            method_rows = [("contains", "wrpPye_bltp_icol_contains", "METH_O"),
                           ("count", "wrpPye_bltp_icol_count", "METH_O"),
                           ("copy", "wrpPye_bltp_icol_copy", "METH_NOARGS")] + method_rows
        # Method table.
        rows = []
        if module.is_disposable(cls):
            spec = module.interface_specs["IDisposable"]
            rows.append(("__enter__", spec["enter"], "METH_NOARGS"))
            rows.append(("__exit__", spec["exit"], "METH_VARARGS"))
        inherited_methods, inherited_props = shared_rows(cls)
        rows += method_rows + inherited_methods
        rows.append(("get_type", "wrapClrStruct_get_type" if cls.host == "struct"
                     else "wrapClrObject_get_type", "METH_NOARGS"))
        rows += helper_rows
        body.append("PyMethodDef %s[] = {" % local_table("wrpPy_tymd", cls))
        for name, fn, flags in rows:
            body.append("    {%s, %s, %s, nullptr}," % (c_string(name), fn_cast(fn), flags))
        body += ["    {nullptr, nullptr, 0, nullptr},", "};", ""]
        has_getset = bool(getset_rows) or own_iteration or bool(inherited_props)
        if has_getset:
            body.append("PyGetSetDef %s[] = {" % local_table("wrpPy_typd", cls))
            if own_iteration:
                body.append("    {PYSH_NAME(\"length\"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},")
            # A base interface's rows are the accessors it shares; those taken
            # from the base follow a derived interface's own.
            exported = shared_properties(cls)
            for prop in getset_rows:
                if prop in exported:
                    get, put = shared_accessor_names(cls, prop)
                    body.append("    {PYSH_NAME(%s), %s, %s, nullptr, nullptr}," % (
                        c_string(prop.py_name), get, put or "nullptr"))
                else:
                    body.append("    {PYSH_NAME(%s), PyShProperty_Get, %s, nullptr, PYSH_CLOSURE(k_prop_%s)}," % (
                        c_string(prop.py_name), "PyShProperty_Set" if prop.setter else "nullptr", prop.py_name))
            for name, get, put in inherited_props:
                body.append("    {PYSH_NAME(%s), %s, %s, nullptr, nullptr}," % (c_string(name), get, put or "nullptr"))
            body += ["    {nullptr, nullptr, nullptr, nullptr, nullptr},", "};", ""]
        if field_rows:
            body.append("PyGetSetDef %s[] = {" % local_table("wrpPy_sgsf", cls))
            for field in field_rows:
                body.append("    {PYSH_NAME(%s), PyShStaticField_Get, nullptr, nullptr, PYSH_CLOSURE(k_sfield_%s)}," % (
                    c_string(field.py_name), field.py_name))
            body += ["};", ""]
        # Type object.
        base = "&%s" % names_of(cls.base)["type"] if cls.base is not None else "nullptr"
        if cls.base_placeholder is not None:
            base = "&%s" % cls.base_placeholder["type"]
        body += ["PyTypeObject make_type() {",
                 "    PyShTypeSlots slots;",
                 "    slots.name = %s;" % c_string(cls.tp_name),
                 "    slots.is_struct = %s;" % ("true" if cls.host == "struct" else "false"),
                 "    slots.methods = %s;" % local_table("wrpPy_tymd", cls),
                 "    slots.getset = %s;" % (local_table("wrpPy_typd", cls) if has_getset else "nullptr"),
                 "    slots.base = %s;" % base,
                 "    slots.init = %s;" % ("wrpPy_tybm_tp_init" if has_init else "wrapClrObject_tp_init_fault"),
                 "    slots.new_ = wrpPy_tybm_tp_new;"] + ([
                 "    slots.construct = wrpPy_tybm_construct;"] if has_init else []) + [
                 "    slots.richcompare = wrpPy_tybm_tp_richcompare;"] + ([
                 "    slots.sequence = &%s;" % local_table("wrpPy_tysq", cls)] if indexed else []) + ([
                 "    slots.mapping = &%s;" % local_table("wrpPy_tymp", cls)] if indexed and not item_only else []) + ([
                 "    slots.iter = wrpPye_bltp_iterable_iter;"] if own_iteration else []) + ([
                 "    slots.iter = %s;" % module.iteration_slot(cls)]
                 if module.iteration_slot(cls) else []) + [
                 "    return PyShType_Make(slots);", "}", ""]
        # Emit.
        headers = sorted(needed_headers(module, self.kinds))
        u.add(header(module, [ns.relpath]),
              "// Python type %s of the managed %s %s." % (cls.tp_name, cls.kind, cls.managed))
        for w in cls.waiting:
            u.add("// Waiting: %s" % w)
        u.add('#include "py_clr_object.h"', '#include "py_gen_thunks.h"', '#include "py_gen_type.h"')
        if cls.is_variant:
            u.add('#include "py_gen_variant.h"')
        if uses_byref(cls):
            u.add('#include "py_gen_byref.h"')
        for h in headers:
            u.add('#include "%s"' % h)
        for name, spec in module.usable_interfaces(cls):
            if isinstance(spec, dict):
                u.add('#include "%s"' % module.header_of(spec["valid"]))
        if module.uses_generic(cls):
            u.add('#include "%s"' % GENERIC_HEADER)
        if cls.base_placeholder is not None:
            for symbol in ("type", "valid"):
                u.add('#include "%s"' % module.header_of(cls.base_placeholder[symbol]))
        if indexed:
            u.add('#include "%s"' % module.header_of("PyShIndexer_Item"))
        if indexed and not item_only:
            u.add('#include "%s"' % module.header_of("wrpPye_bltp_iterable_iter"),
                  '#include "%s"' % module.header_of("wrpPye_bltp_icol_sq_length"))
        for h in context_headers(module, cls):
            u.add('#include "%s"' % h)
        u.add('#include "PyH_%s.h"' % cls.unit_stem, '#include "%s"' % module.decls_header, "")
        u.add(*u.open_local())
        u.add(*self.tables)
        u.add("", *body)
        u.add(*u.close_local())
        local = u.local
        u.add("", "PyTypeObject %s = %smake_type();" % (names["type"], local), "",
              "bool %s(std::string& text) {" % names["valid"],
              "    return PyShHostState_Query(%swrpPy_tybm_get_aggregate_host_state(), text);" % local,
              "}")
        u.add(*base_form_exports(cls, local))
        u.add(*shared_exports(cls, local))
        if cls.is_variant:
            u.add(*variant_converters(cls, local))
        else:
            if cls.converts("to_clr"):
                u.add("", "int %s(PyObject* value, void** handle) {" % names["to_clr"],
                      "    return PyShClass_ToClr(%sk_spec, value, handle);" % local, "}")
            if cls.converts("to_py"):
                u.add(*handle_to_py(cls, local))
        if has_installer(cls):
            steps = []
            if cls.static_fields:
                steps.append("PyShStaticFields_Install(&%s, %s, %d)" % (
                    names["type"], local + local_table("wrpPy_sgsf", cls) if field_rows else "nullptr",
                    len(field_rows)))
            for method in mixed:
                steps.append("PyShMixedMethod_Install(&%s, &%swrpPy_mxml_001_%s, &%swrpPy_mxml_000_%s)" % (
                    names["type"], local, method.py_name, local, method.py_name))
            u.add("", "int %s() {" % names["installer"])
            for step in steps[:-1]:
                u.add("    if (%s < 0)" % step, "        return -1;")
            u.add("    return %s;" % steps[-1], "}")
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
