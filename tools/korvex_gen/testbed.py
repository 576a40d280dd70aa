"""The stand-ins' binding-class stubs: per namespace one unit with every
entry point's exact native signature and the default behaviour of
stubs.hpp, and the generic catalogue's managed arrays and helper classes.
Nothing the product ships comes from here.
"""

from . import generic_ilists_tb, generic_lists
from .ctext import Unit, c_string, header, is_instance_entry, native_params
from .model import (ENUM_BASES, ENUM_HELPERS, TYPE_HELPERS, fail, guard_form, is_guarded,
                    is_record_byref, is_struct_byref)


# Sizes of the records, for the testbed (which does not see their layouts).
RECORD_SIZES = {"ShlColorObject": 8, "ShlPointObject": 8, "ShlPointFObject": 16,
                "ShlSizeObject": 8, "ShlSizeFObject": 16, "ShlRectangleObject": 16,
                "ShlRectangleFObject": 32, "PyGnGuid": 16, "PyCollectionArg": 24,
                "PyObjectOutArg": 16}

# The testbed's managed array types of the element forms: numbers, and
# records (their sizes from RECORD_SIZES).
TB_NUMBERS = {"float": "System.Single", "int32_t": "System.Int32", "int16_t": "System.Int16",
              "int64_t": "System.Int64", "double": "System.Double", "uint16_t": "System.UInt16",
              "uint32_t": "System.UInt32", "uint8_t": "System.Boolean"}
TB_RECORDS = {"ShlColorObject": "System.Drawing.Color",
              "ShlPointObject": "System.Drawing.Point",
              "ShlPointFObject": "System.Drawing.PointF",
              "ShlRectangleObject": "System.Drawing.Rectangle",
              "ShlRectangleFObject": "System.Drawing.RectangleF",
              "PyGnGuid": "System.Guid"}

# The type helpers of structs and interfaces that take their value as a
# variant record.
TB_VARIANT_HELPERS = {
    "btp_CastFrom": ["int32_t btp_CastFrom(void* self, void* type, void** out) {",
                     "    tbm::Call call(kType, \"btp_CastFrom\", self, type);",
                     "    if (call.threw()) return -1;",
                     "    return tbs::struct_cast_from(kType, self, type, out);",
                     "}", ""],
    "btp_CastAs": ["int32_t btp_CastAs(const void* value, void** out) {",
                   "    tbm::Call call(kType, \"btp_CastAs\", tbs::VarArg{value});",
                   "    tbs::expect_zeroed(out, sizeof *out);",
                   "    if (call.threw()) return -1;",
                   "    return static_cast<int32_t>(tbs::result_int(kType, \"btp_CastAs\",",
                   "                                                tbs::cast_variant(kManaged, value, out)));",
                   "}", ""],
    "btp_IsAssignable": ["int32_t btp_IsAssignable(const void* value) {",
                         "    tbm::Call call(kType, \"btp_IsAssignable\", tbs::VarArg{value});",
                         "    if (call.threw()) return 0;",
                         "    return static_cast<int32_t>(tbs::result_int(kType, \"btp_IsAssignable\",",
                         "                                                tbs::is_assignable_variant(kManaged, value)));",
                         "}", ""],
}

# The classes whose objects the library may hand out unchangeable (its
# predefined pens and brushes, tbrt_share), with their instance methods that
# only read: each of their other instance methods and each of their setters
# asks tbm::require_changeable before its work, which refuses such an object
# and leaves it as it was.
TB_CHANGE_REFUSED = {"System.Drawing.Pen": ("Clone",), "System.Drawing.SolidBrush": ("Clone",)}


def tb_changes(cls, fn):
    """Whether the instance entry point `fn` of `cls` changes an object that
    may refuse changes."""
    reads = TB_CHANGE_REFUSED.get(cls.managed)
    if reads is None:
        return False
    return fn.startswith("set_") or (fn.startswith("call_") and fn[len("call_000_"):] not in reads)


def tb_arg_expr(kind, name):
    tb = kind.tb()
    if tb == "string":
        return "tbs::StrArg{%s}" % name
    if tb == "variant":
        return "tbs::VarArg{%s}" % name
    if tb == "bytes":
        return "tbs::BytesArg{%s}" % name
    if tb == "array":
        return "tbs::ArrArg{%s, %s}" % (c_string(kind.spec["array"]), name)
    if tb in LIST_TBS:
        return "tbs::ArrArg{%s, %s}" % (c_string(kind.spec["list"]), name)
    if tb == "record" and kind.spec.get("record") == "ShlColorObject":
        return "tbs::ColorArg{%s}" % name
    if tb == "record":
        return "tbs::RecArg{%s, %s}" % (c_string(kind.spec["record"]), name)
    if tb == "guid":
        return "tbs::GuidArg{%s}" % name
    if tb == "double":
        return "static_cast<double>(%s)" % name
    if tb == "int":
        return "static_cast<int64_t>(%s)" % name
    return name


# The value kinds of a row's collections: its List, its IList, its ICol.
LIST_TBS = ("list", "ilist", "icol")


def list_model(kind):
    """The stubs' trailing argument naming the managed model of a
    collection kind (none for a List)."""
    return "" if kind.tb() == "list" else ", tbs::kIList"


def tb_native(kind):
    native = kind.native
    if native.startswith("const ") and native.endswith("*"):
        return "const void*"
    return native


def tb_store(kind, prop, value):
    tb = kind.tb()
    if kind.cls is not None and kind.cls.kind == "struct":
        return "tbs::put_struct(self, %s, %s);" % (c_string(prop), value)
    if is_interface(kind):
        return "tbs::put_interface(self, %s, %s);" % (c_string(prop), value)
    if tb == "int":
        return "tbs::put(self, %s, static_cast<int64_t>(%s));" % (c_string(prop), value)
    if tb == "double":
        return "tbs::put(self, %s, static_cast<double>(%s));" % (c_string(prop), value)
    if tb == "bool":
        return "tbs::put(self, %s, static_cast<bool>(%s));" % (c_string(prop), value)
    if tb == "object":
        return "tbs::put_object(self, %s, %s);" % (c_string(prop), value)
    if tb == "string":
        return "tbs::put_string(self, %s, %s);" % (c_string(prop), value)
    if tb == "bytes":
        return "tbs::put_bytes(self, %s, %s);" % (c_string(prop), value)
    if tb in ("record", "guid"):
        return "tbs::put_record(self, %s, %s, %d);" % (c_string(prop), value,
                                                        RECORD_SIZES[kind.spec["record"]])
    if kind.name == "object":
        return "tbs::put_variant(self, %s, %s);" % (c_string(prop), value)
    if tb == "array":
        return "tbs::put_array(self, %s, %s, %s);" % (c_string(prop), c_string(kind.spec["array"]),
                                                      value)
    if tb in LIST_TBS:
        return "tbs::put_list(self, %s, %s, %s%s);" % (
            c_string(prop), c_string(kind.spec["list"]), value, list_model(kind))
    return None


def tb_default_result(cls, kind, method, self_expr):
    """Statement returning the default result of an entry point."""
    t = "kType"
    if kind is None:
        return "return;"
    if is_interface(kind):
        return tb_interface_result(kind, method, "nullptr", "nullptr")
    if kind.cls is not None and method.startswith("getsa_") and not kind.cls.is_variant and \
            cls.ns.module.profile.get("testbed_static_objects"):
        return "return tbs::static_field(%s, %s, %s);" % (t, c_string(method), c_string(kind.cls.managed))
    if kind.cls is not None:
        return "return tbs::result_object(%s, %s, %s);" % (t, c_string(method), c_string(kind.cls.managed))
    tb = kind.tb()
    spec = kind.spec
    if kind.enum is not None or tb == "int":
        return "return static_cast<%s>(tbs::result_int(%s, %s, 0));" % (kind.native, t, c_string(method))
    if tb == "double":
        return "return static_cast<%s>(tbs::result_double(%s, %s, 0.0));" % (kind.native, t, c_string(method))
    if tb == "bool":
        return "return tbs::result_int(%s, %s, 0) != 0;" % (t, c_string(method))
    if kind.name == "string":
        return "return tbs::result_py_string(%s, %s);" % (t, c_string(method))
    if spec.get("result") == "Object":
        return "return tbs::result_python(%s, %s);" % (self_expr, c_string(method))
    if spec.get("result") == "Handle" and spec.get("managed"):
        return "return tbs::result_object(%s, %s, %s);" % (t, c_string(method), c_string(spec["managed"]))
    if spec.get("result") == "Handle" and spec.get("array"):
        return "return tbs::result_array(%s, %s, %s);" % (t, c_string(method), c_string(spec["array"]))
    if spec.get("result") == "Handle":
        return "return nullptr;"
    if tb in LIST_TBS:
        return "return tbs::result_list(%s, %s, %s, out%s);" % (
            t, c_string(method), c_string(spec["list"]), list_model(kind))
    return "return;"


def is_interface(kind):
    return kind is not None and kind.cls is not None and kind.cls.kind == "interface"


def out_record(kind):
    """The record an entry point writes for a result of this kind (None:
    the result is returned)."""
    if is_interface(kind):
        return "PyObjectOutArg"
    if kind is not None and kind.cls is None and kind.enum is None and \
            kind.spec.get("result") == "Record":
        return kind.spec["record"]
    return None


def tb_interface_result(kind, method, self_expr, name):
    """The statement writing an interface result into the out record
    (stubs.hpp: result_interface)."""
    return "return tbs::result_interface(kType, %s, %s, %s, %s, out);" % (
        c_string(method), self_expr, name, c_string(kind.cls.managed))


def tb_result_type(kind):
    if kind is None or is_interface(kind):
        return "void"
    if kind.cls is not None:
        return "void*"
    if kind.enum is not None:
        return kind.native
    spec = kind.spec
    if spec.get("result") == "Record":
        return "void"
    if spec.get("result") == "Object":
        return "void*"
    if spec.get("result") == "Handle":
        return "void*"
    return spec["native"]


def testbed_unit(module, ns):
    u = Unit("tb_%s.cpp" % ns.unit)
    u.add(header(module, [ns.relpath]),
          "// Binding-class stubs of the namespace %s for the testbed's interop" % ns.package,
          "// assembly: every entry point with its native signature and the default",
          "// behaviour of stubs.hpp.",
          "#include <cstdint>", "", '#include "core.hpp"', '#include "stubs.hpp"', "")
    for index, cls in enumerate(ns.classes):
        u.add("namespace tb_%s_c%d {" % (ns.name, index), "",
              "const char kType[] = %s;" % c_string(cls.binding),
              "const char kManaged[] = %s;" % c_string(cls.managed), "")
        # A constructor keeps its arguments under the properties of the
        # class and of its base classes that they name, where the argument
        # is of the property's kind.
        prop_kinds = {}
        owner = cls
        while owner is not None:
            for prop in owner.properties:
                prop_kinds.setdefault(prop.py_name, (prop.getter.entry[len("get_"):], prop.kind.name))
            owner = owner.base
        kept = tb_kept_objects(cls)
        registrations = []
        for overload in cls.entries:
            fn = overload.entry
            registrations.append(fn)
            if overload.entry in TYPE_HELPERS:
                u.add(*tb_class_helper_of(cls, overload.entry))
                continue
            optional = tb_optional_stub(overload, fn)
            if optional:
                u.add(*optional)
                continue
            if overload.entry in cls.indexer:
                if cls.indexer_form == "item":
                    u.add(*tb_object_indexer(cls.item.cls))
                elif cls.indexer_form == "writable":
                    u.add(*tb_double_indexer(overload.entry))
                else:
                    u.add(*tb_indexer(cls, entry=overload.entry))
                continue
            instance = is_instance_entry(cls, overload)
            params = []
            arg_exprs = []
            if instance:
                params.append("void* self")
                arg_exprs.append("self")
            for i, p in enumerate(overload.params):
                params.append("%s a%d" % (tb_native(p.kind), i))
                arg_exprs.append(tb_arg_expr(p.kind, "a%d" % i))
                if is_record_byref(p.kind) or is_struct_byref(p.kind):
                    params += ["%s a%d_out" % (t, i) for t in native_params(p.kind)[1:]]
                elif p.kind.byref is not None:
                    params.append("%s* a%d_out" % (p.kind.native, i))
            params += {"guards": ["void** objects", "void** handles"], "pins": ["void** handles"],
                       None: []}[guard_form(overload)]
            ret = tb_result_type(overload.result)
            out = None
            if out_record(overload.result):
                params.append("void* out")
                out = "out"
                arg_exprs.append("tbm::Ptr{out}")
            u.add("%s %s(%s) {" % (ret, fn, ", ".join(params)),
                  "    tbm::Call call(kType, %s);" % ", ".join([c_string(fn)] + arg_exprs))
            u.add(*tb_zeroed_outs(overload, out))
            fallback = "return;" if ret == "void" else "return {};"
            if overload.entry.startswith("ctor_"):
                prop_names = {p.keyword: prop_kinds[p.keyword][0] for p in overload.params
                              if prop_kinds.get(p.keyword, (None, None))[1] == p.kind.name}
                u.add("    if (call.threw() && !tbs::despite_throw(kType, %s)) return nullptr;" % c_string(fn))
                filled = (0,) if cls.indexer_form == "collection" else ()
                kept_args = [i for i, p in enumerate(overload.params) if p.keyword in prop_names]
                u.add(*tb_array_reads(overload, "return nullptr;", filled + tuple(kept_args)))
                u.add("    void* self = tb_object_new(kManaged, 0);")
                if cls.indexer_form == "collection" and overload.params:
                    # A collection takes the elements of its argument.
                    p0 = overload.params[0].kind
                    if p0.cls is not None and not p0.cls.is_variant:
                        u.add("    const struct { int32_t kind; void* value; } source{0, a0};",
                              "    tbs::collection_fill(self, &source);")
                    elif p0.name == "string[]":
                        u.add("    tbs::collection_fill_strings(self, %s, a0);" % c_string(p0.spec["array"]))
                    else:
                        u.add("    tbs::collection_fill(self, a0);")
                for i, p in enumerate(overload.params):
                    if p.keyword in prop_names:
                        stmt = tb_store(p.kind, prop_names[p.keyword], "a%d" % i)
                        if stmt:
                            u.add("    " + stmt)
                u.add("    return self;", "}", "")
                continue
            threw = "call.threw()"
            if (overload.result is not None and (overload.result.cls is not None or
                                                 "release" in overload.result.spec)) or \
                    guard_form(overload) == "pins":
                # A class result, a record result that holds a handle, or the
                # out values of by-reference structs, can be scripted to come
                # back with the exception.
                threw = "(call.threw() && !tbs::despite_throw(kType, %s))" % c_string(fn)
            if instance:
                changeable = " || !tbm::require_changeable(self)" if tb_changes(cls, fn) else ""
                u.add("    if (%s || !tbm::require_live(self)%s) %s" % (threw, changeable, fallback))
            else:
                u.add("    if (%s) %s" % (threw, fallback))
            if tb_seeds(overload.result):
                u.add("    " + tb_seeded(overload.result, fn))
            elif cls.indexer_form == "collection" and fn == "call_000_Add":
                u.add("    return static_cast<int32_t>(tbs::result_int(kType, \"Add\", tbs::collection_add_%s(self, a0)));"
                      % ("string" if overload.params[0].kind.name == "string" else "object"))
            elif fn in kept and instance:
                how, what = kept[fn]
                u.add("    return tbs::%s(kType, %s);" % (how, ", ".join(
                    [c_string(fn), "self", c_string(fn[len("get_"):])] + ([c_string(what)] if what else []))))
            elif fn == "get_Count" and instance and cls.indexer_form == "item":
                # An indexed collection counts the elements its indexer reads.
                u.add("    return static_cast<int32_t>(tbs::element_count(self));")
            elif fn.startswith("get_") and instance:
                name = fn[len("get_"):]
                u.add("    " + tb_load(overload.result, name, ret))
            elif fn.startswith("set_") and instance:
                stmt = tb_store(overload.params[0].kind, fn[len("set_"):], "a0")
                u.add("    " + (stmt or "(void)a0;"))
            elif guard_form(overload) == "pins" and not any(is_record_byref(p.kind)
                                                             for p in overload.params):
                u.add(*tb_pinned_body(cls, overload, fn))
            elif is_guarded(overload):
                # IList arguments beside the by-reference ones are read all the same.
                u.add(*tb_array_reads(overload, fallback, tuple(
                    i for i, p in enumerate(overload.params) if p.kind.tb() != "ilist")))
                u.add(*tb_guarded_body(cls, overload, fn, ret, "self" if instance else "nullptr"))
            else:
                u.add(*tb_array_reads(overload, fallback))
                u.add(*tb_byref_writes(overload, fn))
                if out and not is_interface(overload.result):
                    u.add("    (void)out;")
                u.add("    " + tb_default_result(cls, overload.result, fn[9:] if fn.startswith("call_") else fn,
                                                 "self" if instance else "nullptr"))
            u.add("}", "")
        interfaces = ";".join(spec["managed"] if isinstance(spec, dict) else spec.managed
                              for _, spec, _ in cls.interfaces)
        base_managed = cls.base.managed if cls.base is not None else (
            cls.base_placeholder["managed"] if cls.base_placeholder is not None else None)
        kind = "TB_KIND_STRUCT" if cls.host == "struct" else (
            "TB_KIND_INTERFACE" if cls.kind == "interface" else "TB_KIND_OBJECT")
        u.add("TB_BINDING_CLASS(kType, {")
        for fn in registrations:
            u.add("    {%s, tbm::entry<&%s>()}," % (c_string(fn), fn))
        u.add("});", "",
              "TB_MANAGED_TYPE(kManaged, %s, %s, %s);" % (
                  c_string(base_managed) if base_managed else "nullptr",
                  c_string(interfaces) if interfaces else "nullptr", kind), "",
              "}  // namespace tb_%s_c%d" % (ns.name, index), "")
    for index, enum in enumerate(ns.enums):
        base = ENUM_BASES[enum.underlying][1]
        u.add("namespace tb_%s_e%d {" % (ns.name, index), "",
              "const char kType[] = %s;" % c_string(enum.binding),
              "const char kManaged[] = %s;" % c_string(enum.managed), "")
        regs = []
        for position, (py_name, getter, value) in enumerate(enum.members):
            member = getter[len("getsa_"):] if getter.startswith("getsa_") else getter
            default = value if value is not None else position
            u.add("%s %s() {" % (base, getter),
                  "    tbm::Call call(kType, %s);" % c_string(getter),
                  "    if (call.threw()) return 0;",
                  "    return static_cast<%s>(tbs::enum_value(kManaged, %s, %dLL));" % (
                      base, c_string(member), default), "}", "")
            regs.append(getter)
        u.add(*tb_enum_helpers(base))
        regs += ENUM_HELPERS
        u.add("TB_BINDING_CLASS(kType, {")
        for fn in regs:
            u.add("    {%s, tbm::entry<&%s>()}," % (c_string(fn), fn))
        u.add("});", "", 'TB_MANAGED_TYPE(kManaged, "System.Enum", nullptr, TB_KIND_STRUCT);', "",
              "}  // namespace tb_%s_e%d" % (ns.name, index), "")
    for index, vt in enumerate(ns.value_types):
        u.add(*tb_value_type(vt, index))
    return u


def tb_kept_objects(cls):
    """The getters of the class's read-only properties of a class type, with
    that type's managed name: the object the library keeps (stubs.hpp); of
    an array type, with the catalogue row of the array, and of byte[]: the
    array kept for the object, else an empty one."""
    kept = {}
    for prop in cls.properties:
        target = prop.kind.cls
        if prop.setter is None and target is not None and not target.is_variant and \
                target.kind == "class":
            kept[prop.getter.entry] = ("kept_object", target.managed)
        elif prop.setter is None and prop.kind.spec.get("array") and prop.kind.spec.get("result"):
            kept[prop.getter.entry] = ("kept_array", prop.kind.spec["array"])
        elif prop.setter is None and prop.kind.tb() == "bytes":
            kept[prop.getter.entry] = ("kept_bytes", None)
    return kept


def tb_load(kind, name, ret):
    tb = kind.tb()
    n = c_string(name)
    if is_interface(kind):
        return tb_interface_result(kind, "get_" + name, "self", n)
    if kind.cls is not None and kind.cls.kind == "struct":
        return "return tbs::get_struct(self, %s, %s);" % (n, c_string(kind.cls.managed))
    if tb == "int":
        return "return static_cast<%s>(tbs::get_int(self, %s));" % (ret, n)
    if tb == "double":
        return "return static_cast<%s>(tbs::get_double(self, %s));" % (ret, n)
    if tb == "bool":
        return "return tbs::get_bool(self, %s);" % n
    if tb == "object":
        return "return tbs::get_object(self, %s);" % n
    if tb == "string":
        return "return tbs::get_string(self, %s);" % n
    if tb == "bytes":
        return "return tbs::get_bytes(self, %s);" % n
    if tb in ("record", "guid"):
        return "tbs::get_record(self, %s, out, %d);" % (n, RECORD_SIZES[kind.spec["record"]])
    if kind.name == "object":
        return "return tbs::get_variant(self, %s);" % n
    if tb == "array":
        return "return tbs::get_object(self, %s);" % n
    if tb in LIST_TBS:
        return "tbs::kept_list(kType, %s, self, %s, %s, out%s);" % (
            c_string("get_" + name), n, c_string(kind.spec["list"]), list_model(kind))
    if ret == "void":
        return "return;"
    return "return {};"


def tb_indexer(cls, entry):
    """A sequence item entry point of a collection class: its elements are
    ready Python objects, or element handles (the `_handle` forms)."""
    form = "" if cls.item.cls is None else "_handle"
    if entry == "btp_SqGetItem":
        return ["int32_t btp_SqGetItem(void* self, int32_t index, void** out) {",
                "    tbm::Call call(kType, \"btp_SqGetItem\", self, static_cast<int64_t>(index));",
                "    if (call.threw()) return 1;",
                "    return static_cast<int32_t>(tbs::result_int(kType, \"btp_SqGetItem\",",
                "                                                tbs::collection_item%s(self, index, out)));" % form,
                "}", ""]
    return ["void* btp_SqGetItemNoCheck(void* self, int32_t index) {",
            "    tbm::Call call(kType, \"btp_SqGetItemNoCheck\", self, static_cast<int64_t>(index));",
            "    if (call.threw() || tbs::result_int(kType, \"btp_SqGetItemNoCheck\", 0) != 0)",
            "        return nullptr;",
            "    return tbs::collection_item%s_nocheck(self, index);" % form, "}", ""]


def tb_seeds(kind):
    """Whether results of this kind are the testbed's seeded collections."""
    return kind is not None and kind.cls is not None and \
        "btp_SqGetItemNoCheck" in kind.cls.indexer


def tb_seeded(kind, fn):
    element = kind.cls.item.cls
    return "return tbs::seeded_collection(kType, %s, %s, %s);" % (
        c_string(fn), c_string(kind.cls.managed), c_string(element.managed) if element else "nullptr")


def tb_optional_stub(overload, fn):
    """The stub of an optional property's accessor: the value kept as an int
    property of the object, absent for None; a DateTime comes back with the
    offset scripted as "<getter>#offset" (default 0). None for other entry
    points."""
    kind = overload.result if fn.startswith("get_") else (
        overload.params[0].kind if fn.startswith("set_") and overload.params else None)
    if kind is None or "nullable" not in kind.spec:
        return None
    name = c_string(fn[len("get_"):])
    if "struct" in kind.spec:
        return tb_optional_struct_stub(kind, fn, name)
    if fn.startswith("set_"):
        native = kind.spec["nullable"]
        return ["void %s(void* self, int32_t has_value, %s value) {" % (fn, native),
                "    tbm::Call call(kType, %s, self, static_cast<int64_t>(has_value)," % c_string(fn),
                "                   static_cast<int64_t>(value));",
                "    if (call.threw() || !tbm::require_live(self)) return;",
                "    if (has_value) tbs::put(self, %s, static_cast<int64_t>(value));" % name,
                "    else tb_prop_remove(self, %s);" % name, "}", ""]
    outs = kind.spec["native_outs"]
    params = ", ".join(["void* self"] + ["%s out%d" % (t, i) for i, t in enumerate(outs)])
    ret = kind.spec["native_result"]
    lines = ["%s %s(%s) {" % (ret, fn, params),
             "    tbm::Call call(kType, %s, self);" % c_string(fn),
             "    if (call.threw() || !tbm::require_live(self)) return%s;" % (
                 "" if ret == "void" else " {}"),
             "    *out0 = tb_prop_kind(self, %s) == TB_VAL_INT;" % name]
    if ret == "void":  # a DateTime record: the word and the scripted offset
        lines += ["    out1[0] = *out0 ? tbs::get_int(self, %s) : 0;" % name,
                  "    out1[1] = *out0 ? tbs::result_int(kType, %s, 0) : 0;" % c_string(fn + "#offset"),
                  "}", ""]
    else:
        lines += ["    return *out0 ? static_cast<%s>(tbs::get_int(self, %s)) : 0;" % (ret, name),
                  "}", ""]
    return lines


def tb_optional_struct_stub(kind, fn, name):
    """The stub of an optional struct property's accessor: the value kept
    as a struct, absent for None; the getter can be scripted to hand back a
    handle with the flag 0 ("<getter>#handle"), or to come back with the
    exception ("<getter>#despite_throw")."""
    if fn.startswith("set_"):
        return ["void %s(void* self, int32_t has_value, const void* value) {" % fn,
                "    tbm::Call call(kType, %s, self, static_cast<int64_t>(has_value), tbs::VarArg{value});" % c_string(fn),
                "    if (call.threw() || !tbm::require_live(self)) return;",
                "    if (has_value) tbs::put_struct(self, %s, value);" % name,
                "    else tb_prop_remove(self, %s);" % name, "}", ""]
    managed = c_string(kind.spec["struct"])
    return ["void* %s(void* self, int32_t* has_value) {" % fn,
            "    tbm::Call call(kType, %s, self);" % c_string(fn),
            "    if ((call.threw() && !tbs::despite_throw(kType, %s)) || !tbm::require_live(self))"
            % c_string(fn),
            "        return nullptr;",
            "    *has_value = tb_prop_kind(self, %s) == TB_VAL_OBJECT;" % name,
            "    if (*has_value) return tbs::get_struct(self, %s, %s);" % (name, managed),
            "    return tbs::result_int(kType, %s, 0) ? tb_object_new(%s, 0) : nullptr;" % (
                c_string(fn + "#handle"), managed), "}", ""]


def tb_object_indexer(item):
    """The stub of an indexer over objects of the class `item`: the
    elements the object holds (stubs.hpp: indexer_object)."""
    return ["int32_t btp_SqGetItem(void* self, int32_t index, void** out) {",
            "    tbm::Call call(kType, \"btp_SqGetItem\", self, static_cast<int64_t>(index));",
            "    if (call.threw() && !tbs::despite_throw(kType, \"btp_SqGetItem\")) return 1;",
            "    return tbs::indexer_object(kType, self, %s, index, out);" % c_string(item.managed),
            "}", ""]


def tb_double_indexer(entry):
    """The stubs of a writable indexer of doubles, over the object's store
    of items (stubs.hpp)."""
    if entry == "btp_SqGetItem":
        return ["int32_t btp_SqGetItem(void* self, int32_t index, double* out) {",
                "    tbm::Call call(kType, \"btp_SqGetItem\", self, static_cast<int64_t>(index));",
                "    if (call.threw() && !tbs::despite_throw(kType, \"btp_SqGetItem\")) return 1;",
                "    if (!tbm::require_live(self)) return 1;",
                "    return tbs::indexer_double_get(kType, self, index, out);", "}", ""]
    return ["int32_t btp_SqSetItem(void* self, int32_t index, double value) {",
            "    tbm::Call call(kType, \"btp_SqSetItem\", self, static_cast<int64_t>(index), value);",
            "    if (call.threw() && !tbs::despite_throw(kType, \"btp_SqSetItem\")) return 1;",
            "    if (!tbm::require_live(self)) return 1;",
            "    return tbs::indexer_double_set(kType, self, index, value);", "}", ""]


def tb_class_helper(name):
    return {
        "btp_TypeOf": ["int32_t btp_TypeOf(void** out) {",
                       "    tbm::Call call(kType, \"btp_TypeOf\", tbm::Ptr{out});",
                       "    tbs::expect_zeroed(out, sizeof *out);",
                       "    if (call.threw()) return 0;",
                       "    return tbs::type_of(kManaged, out);", "}", ""],
        "btp_CastTo": ["int32_t btp_CastTo(const void* value, void** out) {",
                       "    tbm::Call call(kType, \"btp_CastTo\", tbs::VarArg{value});",
                       "    tbs::expect_zeroed(out, sizeof *out);",
                       "    if (call.threw()) return -1;",
                       "    return static_cast<int32_t>(tbs::result_int(kType, \"btp_CastTo\",",
                       "                                                tbs::cast_variant(kManaged, value, out)));",
                       "}", ""],
        "btp_ReInterpretObj": ["int32_t btp_ReInterpretObj(void* value, void** out) {",
                               "    tbm::Call call(kType, \"btp_ReInterpretObj\", value);",
                               "    tbs::expect_zeroed(out, sizeof *out);",
                               "    if (call.threw()) return 0;",
                               "    *out = tb_handle_is_live(value) ? tb_handle_dup(value) : nullptr;",
                               "    return 1;", "}", ""],
        "btp_CastAs": ["int32_t btp_CastAs(void* value, void** out) {",
                       "    tbm::Call call(kType, \"btp_CastAs\", value);",
                       "    tbs::expect_zeroed(out, sizeof *out);",
                       "    if (call.threw()) return -1;",
                       "    return static_cast<int32_t>(tbs::result_int(kType, \"btp_CastAs\",",
                       "                                                tbs::cast(kManaged, value, out)));",
                       "}", ""],
        "btp_IsAssignable": ["int32_t btp_IsAssignable(void* value) {",
                             "    tbm::Call call(kType, \"btp_IsAssignable\", value);",
                             "    if (call.threw()) return 0;",
                             "    return static_cast<int32_t>(tbs::result_int(kType, \"btp_IsAssignable\",",
                             "                                                tbs::is_assignable(kManaged, value)));",
                             "}", ""],
    }[name]


def tb_class_helper_of(cls, name):
    if cls.is_variant and name in TB_VARIANT_HELPERS:
        return TB_VARIANT_HELPERS[name]
    return tb_class_helper(name)


def tb_enum_helpers(base):
    return [
        "int32_t btp_TypeOf(void** out) {",
        "    tbm::Call call(kType, \"btp_TypeOf\", tbm::Ptr{out});",
        "    if (call.threw()) return 0;",
        "    return tbs::type_of(kManaged, out);", "}", "",
        "int32_t btp_CastTo(const void* value, %s* out) {" % base,
        "    tbm::Call call(kType, \"btp_CastTo\", tbs::VarArg{value});",
        "    if (call.threw()) return -1;",
        "    *out = static_cast<%s>(tbs::result_int(kType, \"btp_CastTo.value\", 0));" % base,
        "    return static_cast<int32_t>(tbs::result_int(kType, \"btp_CastTo\", 0));", "}", "",
        "int32_t btp_ReInterpretObj(void* value, %s* out) {" % base,
        "    tbm::Call call(kType, \"btp_ReInterpretObj\", value);",
        "    if (call.threw()) return 0;",
        "    *out = static_cast<%s>(tbs::result_int(kType, \"btp_ReInterpretObj\"," % base,
        "                                             tb_handle_is_live(value) ? tbs::get_int(value, \"Value\") : 0));",
        "    return 1;", "}", "",
        "int32_t btp_AsUniEnum(%s value, void** out) {" % base,
        "    tbm::Call call(kType, \"btp_AsUniEnum\", static_cast<int64_t>(value));",
        "    if (call.threw()) return 0;",
        "    *out = tb_object_new(kManaged, TB_KIND_OBJECT);",
        "    tbs::put(*out, \"Value\", static_cast<int64_t>(value));",
        "    return 1;", "}", "",
        "int32_t btp_CastAs(void* value, %s* out) {" % base,
        "    tbm::Call call(kType, \"btp_CastAs\", value);",
        "    if (call.threw()) return -1;",
        "    *out = static_cast<%s>(tbs::result_int(kType, \"btp_CastAs.value\", 0));" % base,
        "    return static_cast<int32_t>(tbs::result_int(kType, \"btp_CastAs\", 0));", "}", "",
        "int32_t btp_IsAssignable(void* value) {",
        "    tbm::Call call(kType, \"btp_IsAssignable\", value);",
        "    if (call.threw()) return 0;",
        "    return static_cast<int32_t>(tbs::result_int(kType, \"btp_IsAssignable\", 0));", "}", "",
        "int32_t btp_GetType(%s value, void** out) {" % base,
        "    tbm::Call call(kType, \"btp_GetType\", static_cast<int64_t>(value));",
        "    if (call.threw()) return 0;",
        "    return tbs::type_of(kManaged, out);", "}", "",
    ]


def tb_value_helper(vt, name):
    """Default type helpers of a value type's binding class."""
    size = RECORD_SIZES[vt.record]
    log = {"btp_TypeOf": "tbm::Ptr{out}", "btp_CastTo": "tbs::VarArg{value}",
           "btp_CastFrom": "tbm::Ptr{self}, type", "btp_ReInterpretObj": "value",
           "btp_AsUniObj": "tbm::Ptr{self}", "btp_CastAs": "value",
           "btp_IsAssignable": "value", "btp_GetType": "tbm::Ptr{self}"}[name]
    body = {
        "btp_TypeOf": ("int32_t btp_TypeOf(void** out)", "0", "return tbs::type_of(kManaged, out);"),
        "btp_CastTo": ("int32_t btp_CastTo(const void* value, void* out)", "-1",
                       "return tbs::value_cast_to(kType, kManaged, value, out, %d);" % size),
        "btp_CastFrom": ("int32_t btp_CastFrom(const void* self, void* type, void** out)", "-1",
                         "return tbs::value_cast_from(kType, kManaged, self, %d, type, out);" % size),
        "btp_ReInterpretObj": ("int32_t btp_ReInterpretObj(void* value, void* out)", "0",
                               "return tbs::value_unbox(kManaged, value, out, %d);" % size),
        "btp_AsUniObj": ("int32_t btp_AsUniObj(const void* self, void** out)", "0",
                         "return tbs::value_box(kManaged, self, %d, out);" % size),
        "btp_CastAs": ("int32_t btp_CastAs(void* value, void* out)", "-1",
                       "return tbs::value_cast_as(kType, kManaged, value, out, %d);" % size),
        "btp_IsAssignable": ("int32_t btp_IsAssignable(void* value)", "0",
                             "return tbs::is_assignable(kManaged, value);"),
        "btp_GetType": ("int32_t btp_GetType(const void* self, void** out)", "0",
                        "(void)self;\n    return tbs::type_of(kManaged, out);"),
    }[name]
    signature, failed, result = body
    return ["%s {" % signature,
            "    tbm::Call call(kType, %s);" % ", ".join([c_string(name)] + ([log] if log else [])),
            "    if (call.threw()) return %s;" % failed] + \
        ["    " + line for line in result.split("\n")] + ["}", ""]


def tb_value_type(vt, index):
    """Stubs of one value type's binding class: every entry point logged
    with its decoded arguments, answering a default (scripted results
    included); hand-written testbed code overrides them one by one with the
    type's real behaviour (TB_BINDING_OVERRIDE)."""
    lines = ["namespace tb_v%d {" % index, "",
             "const char kType[] = %s;" % c_string(vt.binding),
             "const char kManaged[] = %s;" % c_string(vt.managed), ""]
    for overload in vt.entries + [o for _, o in vt.static_fields]:
        fn = overload.entry
        params, arg_exprs = [], []
        for i, p in enumerate(overload.params):
            params.append("%s a%d" % (tb_native(p.kind), i))
            arg_exprs.append(tb_arg_expr(p.kind, "a%d" % i))
        ret = tb_result_type(overload.result)
        out = None
        if out_record(overload.result):
            params.append("void* out")
            arg_exprs.append("tbm::Ptr{out}")
            out = "out"
        fallback = "return;" if ret == "void" else "return {};"
        lines += ["%s %s(%s) {" % (ret, fn, ", ".join(params)),
                  "    tbm::Call call(kType, %s);" % ", ".join([c_string(fn)] + arg_exprs)]
        lines += tb_zeroed_outs(overload, out)
        lines += ["    if (call.threw()) %s" % fallback]
        if ret == "void" and "void* out" in params:
            lines.append("    (void)out;")
        lines += ["    " + tb_default_result(None, overload.result, fn, "nullptr"), "}", ""]
    for name in vt.helpers:
        lines += tb_value_helper(vt, name)
    lines.append("TB_BINDING_CLASS(kType, {")
    for fn in vt.entry_names:
        lines.append("    {%s, tbm::entry<&%s>()}," % (c_string(fn), fn))
    lines += ["});", "", 'TB_MANAGED_TYPE(kManaged, "System.ValueType", nullptr, TB_KIND_STRUCT);', "",
              "}  // namespace tb_v%d" % index, ""]
    return lines


def tb_zeroed_outs(overload, out):
    """The testbed's checks that the out record and the by-reference
    outputs of an entry point arrive zeroed."""
    lines = []
    if out:
        lines.append("    tbs::expect_zeroed(%s, %d);" % (out, RECORD_SIZES[out_record(overload.result)]))
    for i, p in enumerate(overload.params):
        # A by-reference array's out handle too; a byte array has no out place.
        if p.kind.byref is not None and len(native_params(p.kind)) > 1:
            lines.append("    tbs::expect_zeroed(a%d_out, sizeof *a%d_out);" % (i, i))
    return lines


def tb_array_reads(overload, fallback, skip=()):
    """Array and IList arguments read whole and IEnumerable arguments
    walked, whether or not the call is logged, as managed code reads what it
    is handed; a failed read ends the call."""
    lines = []
    for i, p in enumerate(overload.params):
        if p.kind.tb() in ("array", "ilist") and p.kind.byref is None and i not in skip:
            lines.append("    if (!tbs::read_array(%s, a%d)) %s" % (
                c_string(p.kind.spec.get("array") or p.kind.spec["list"]), i, fallback))
        elif p.kind.spec.get("iterable"):
            lines.append("    if (!tbs::read_iterable(%s, a%d)) %s" % (
                c_string(p.kind.spec["iterable"]), i, fallback))
    return lines


def tb_byref_writes(overload, fn):
    """The testbed's out values: scripted under "<entry>.<keyword>", else
    the in value."""
    lines = []
    for i, p in enumerate(overload.params):
        if p.kind.byref is None or is_record_byref(p.kind) or is_struct_byref(p.kind):
            continue
        key = c_string("%s.%s" % (fn, p.keyword))
        tb, native = p.kind.tb(), p.kind.native
        if tb == "double":
            value = "tbs::result_double(kType, %s, static_cast<double>(a%d))" % (key, i)
        elif tb == "bool":
            value = "tbs::result_int(kType, %s, a%d ? 1 : 0) != 0" % (key, i)
        elif tb in ("int",):
            value = "tbs::result_int(kType, %s, static_cast<int64_t>(a%d))" % (key, i)
        else:
            value = "a%d" % i
        lines.append("    *a%d_out = static_cast<%s>(%s);" % (i, native, value))
    return lines


def tb_guarded_body(cls, overload, fn, ret, self_expr):
    """The testbed's answer of an entry point taking the guard slot arrays:
    each by-reference array and byte array given back (tbs::byref_array,
    tbs::byref_bytes); an int32 result scripted, else the first array's
    length; no result, or the default class or array result."""
    byrefs = [(i, p) for i, p in enumerate(overload.params) if p.kind.byref is not None]
    if not all(is_record_byref(p.kind) for _, p in byrefs):
        fail(fn, "the testbed answers by-reference arrays and byte arrays only")
    counted = ret == "int32_t"
    if not counted and ret not in ("void", "void*"):
        fail(fn, "the testbed answers by-reference arrays beside an int32, a handle or no result")
    lines = ["    int64_t count = 0;"] if counted else []
    handle = 0
    fallback = "return;" if ret == "void" else "return {};"
    for slot, (i, p) in enumerate(byrefs):
        if p.kind.byref.name == "bytes":
            lines.append("    tbs::byref_bytes(kType, %s, a%d, &objects[%d]);" % (
                c_string("%s.%s" % (fn, p.keyword)), i, slot))
        else:
            lines.append("    if (!tbs::byref_array(%s, a%d, a%d_out, &handles[%d], %s)) %s" % (
                c_string(p.kind.byref.spec["array"]), i, i, handle,
                "&count" if handle == 0 and counted else "nullptr", fallback))
            handle += 1
    if counted:
        return lines + ["    return static_cast<int32_t>(tbs::result_int(kType, %s, count));" % c_string(fn[9:])]
    return lines + ["    " + tb_default_result(cls, overload.result, fn[9:], self_expr)]


def tb_pinned_body(cls, overload, fn):
    """The testbed's answer of an entry point with by-reference structs:
    each gives back a new struct holding a copy of its in value (a default
    value for an empty one), written through its out place and into the
    handle slot array; other by-reference values as tb_byref_writes; then
    the default result."""
    lines = []
    handle = 0
    for i, p in enumerate(overload.params):
        if is_struct_byref(p.kind):
            lines.append("    tbs::byref_struct(%s, a%d, a%d_out, &handles[%d]);" % (
                c_string(p.kind.byref.cls.managed), i, i, handle))
            handle += 1
    lines += tb_byref_writes(overload, fn)
    return lines + ["    " + tb_default_result(cls, overload.result, fn[9:], "self")]


def testbed_units(module):
    units = [testbed_unit(module, ns) for ns in module.namespaces]
    if module.catalogue is not None:
        units.append(generic_testbed_unit(module.catalogue))
    return units


def tb_form(row):
    """(array type, traits) of the testbed's model of a catalogue row (the
    column form's strings, structs and nested arrays come back as the
    product takes them: ready str objects, struct and array handles)."""
    f = row.form
    columns = row.catalogue.columns
    if f[0] == "number":
        return TB_NUMBERS[f[1]] + "[]", "tbg::Num<%s>" % f[1]
    if f[0] == "record":
        return TB_RECORDS[f[1]] + "[]", "tbg::Rec<%d>" % RECORD_SIZES[f[1]]
    if f[0] == "class":
        return row.element_class.managed + "[]", "tbg::Obj"
    if f[0] == "struct":
        return row.element_class.managed + "[]", "tbg::Stc" if columns else "tbg::Var"
    if f[0] == "interface":
        return row.element_class.managed + "[]", "tbg::Ifc"
    if f[0] == "bytes":
        return "System.Byte[][]", "tbg::Bytes"
    if f[0] == "string":
        return "System.String[]", "tbg::Text" if columns else "tbg::Str"
    if f[0] == "object":
        return "System.Object[]", "tbg::Any"
    if columns:
        return tb_form(row.catalogue.by_m8[f[1]])[0] + "[]", "tbg::IntRows"
    return "System.Single[][]", "tbg::Var"


def generic_testbed_unit(catalogue):
    """The managed generic arrays of the catalogue's built rows, their
    helper classes and the layout of the generic callback table."""
    name = "tb_pygn_generic.cpp" if not catalogue.columns else "tb_pygn_generic_%s.cpp" % (
        catalogue.module.package.split(".")[-1])
    u = Unit(name)
    u.add(header(catalogue.module, [catalogue.relpath]),
          "// The managed generic arrays of the catalogue's rows and their helper",
          "// classes (generic_arrays.hpp), its managed Lists (generic_lists.hpp) and",
          "// its IList and ICol collections (generic_ilists.hpp).",
          '#include "generic_arrays.hpp"', '#include "generic_ilists.hpp"',
          '#include "generic_lists.hpp"', "")
    entries = {}
    for i, (table, row, _) in enumerate(catalogue.positions):
        entries[(table, row.m8)] = i
    u.add("const tbg::TableLayout kLayout({%s});" % ", ".join(
        str(catalogue.table_slots(t, r)) for t, r, _ in catalogue.positions), "")
    helpers = catalogue.helpers
    for index, row in enumerate(catalogue.built()):
        array_type, traits = tb_form(row)
        list_entry = entries.get(("pylist", row.m8), -1)
        seq_entry = entries.get(("pyseq", row.m8), -1)
        reader = "&tbg::read_item<Traits>" if list_entry >= 0 else "nullptr"
        # An IEnumerable argument's elements are walked through the iterator reader.
        iter_entry = entries.get(("pyiter", row.m8), -1) if row.takes_iterable else -1
        walker = "&tbg::read_next<Traits>" if iter_entry >= 0 else "nullptr"
        nested = row.form[1] if row.form[0] == "array" else None
        u.add("namespace tbg_r%d {" % index, "",
              'const char kM8[] = "%s";' % row.m8,
              'const char kArrayType[] = "%s";' % array_type)
        if nested:
            u.add('const char kInner[] = "%s";' % nested)
        for present, const, kind in ((row.array, "kArrayHelper", "Array"),
                                     (row.iter, "kEnumerator", "Enumerator"),
                                     (row.iterable, "kEnumerable", "Enumerable")):
            if present:
                u.add('const char %s[] = "%s.SiApi%s_%s";' % (const, helpers, kind, row.m8))
        u.add("using Traits = %s;" % traits)
        if row.array or iter_entry >= 0 or list_entry >= 0:
            u.add("const tbg::RowInfo kRow = {kM8, kArrayType, %d, %d, %s, %s, %s, &Traits::text,"
                  " %d, %s};" % (list_entry, seq_entry, "true" if row.form[0] == "bytes" else "false",
                                 "kInner" if nested else "nullptr", reader, iter_entry, walker),
                "const tbg::RowRegistration kRegistration(&kRow);")
        if row.full:
            u.add("TBG_ARRAY_HELPER(kArrayHelper, kArrayType, Traits);")
        elif row.array:
            u.add("TB_BINDING_CLASS(kArrayHelper, {",
                  '    {"btp_IsAssignable",',
                  "     tbm::entry<&ClassHelpers<kArrayHelper, kArrayType>::IsAssignable>()},",
                  "});",
                  'TB_MANAGED_TYPE(kArrayType, "System.Array", nullptr, TB_KIND_OBJECT);')
        if row.iter:
            u.add("TBG_ENUMERATOR(kEnumerator, kArrayType, Traits);")
        if row.iterable:
            entries_of = []
            if row.iterable == "yes":
                entries_of.append('{"GetEnumerator", tbm::entry<&tbg::GetEnumerator<kEnumerable>>()}')
            if row.takes_iterable:
                entries_of.append('{"btp_IsAssignable",'
                                  ' tbm::entry<&TypeHelpers<kEnumerable, kArrayType>::IsAssignable>()}')
            u.add("TB_BINDING_CLASS(kEnumerable, {%s});" % ", ".join(entries_of))
        if row.list:
            u.add(*generic_lists.testbed_lines(catalogue, row))
        if row.ilist or row.icol == "type":
            u.add(*generic_ilists_tb.testbed_lines(catalogue, row, array_type[:-len("[]")]))
        u.add("", "}  // namespace tbg_r%d" % index, "")
    return u
