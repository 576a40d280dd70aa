"""The records of a module's description (value kinds, parameters,
overloads, methods, properties, static fields, classes, enumerations, value
types, namespaces) and the forms they may take: the type helpers of each kind
of class and enumeration, the indexer forms, the profile keys.

Descriptions are Python literals (read with ast.literal_eval; comments are
allowed). Every name in them is transcribed, never derived here.
"""

import ast
import os


CLASS_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
                 "btp_IsAssignable"]
# Every type helper a class may bind; a struct's "btp_CastFrom" makes its
# `_cast_from` a managed call.
TYPE_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_CastFrom", "btp_ReInterpretObj", "btp_CastAs",
                "btp_IsAssignable"]
STATIC_HELPERS = ["btp_TypeOf"]
IFACE_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]
ENUM_HELPERS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum",
                "btp_CastAs", "btp_IsAssignable", "btp_GetType"]
ENUM_BASES = {"int32": ("Int32", "int32_t"), "uint8": ("UInt8", "uint8_t"),
              "uint32": ("UInt32", "uint32_t")}
CLASS_KINDS = ("class", "static", "struct", "interface")

# The forms of a sequence item slot: the item entry points in binding order,
# with what the class gets and the kinds of its elements ("class": handles
# of a class).
#   collection  the collection wrapper's length and subscript (slices too)
#   item        the item slot alone, no length: a negative index is passed on
#   writable    as item, with item assignment (deletion refused)
INDEXER_FORMS = {
    ("btp_SqGetItem", "btp_SqGetItemNoCheck"): ("collection", ("string", "class")),
    ("btp_SqGetItem",): ("item", ("class",)),
    ("btp_SqGetItem", "btp_SqSetItem"): ("writable", ("double",)),
}

# Native signatures of the value types' type helpers; R is the record.
VALUE_HELPERS = {
    "btp_TypeOf": ("int32_t", ["void**"]),
    "btp_CastTo": ("int32_t", ["const VariantArg*", "R*"]),
    "btp_CastFrom": ("int32_t", ["const R*", "void*", "void**"]),
    "btp_ReInterpretObj": ("int32_t", ["void*", "R*"]),
    "btp_AsUniObj": ("int32_t", ["const R*", "void**"]),
    "btp_CastAs": ("int32_t", ["void*", "R*"]),
    "btp_IsAssignable": ("int32_t", ["void*"]),
    "btp_GetType": ("int32_t", ["const R*", "void**"]),
}

# A module's profile: the forms in which its generated code differs.
#   class_unit      one type unit per namespace (PyHT_<namespace unit stem>)
#                   holding every class and enumeration of the namespace
#   local_suffix    class-local names carry "_<H8>" (wrpPy_tymd_<Class>_<H8>)
#   ascii_order     classes stand in ASCII order of their managed names (checked),
#                   after those a namespace names in its 'ready_first'
#   listed_validity a class's validity asks its own host, its base, then the
#                   dependencies its 'depends' lists; interfaces give marks only
#   testbed_static_objects
#                   the testbed's static fields of class type hold one managed
#                   object each (a new handle per read), not a new object
#   byref_pins      an entry point with by-reference arrays takes the handle
#                   guard's slot array alone (the object guard's serves only
#                   byte arrays)
PROFILE_KEYS = ("class_unit", "local_suffix", "ascii_order", "listed_validity",
                "testbed_static_objects", "byref_pins")
CONVERTERS = ("to_clr", "to_py")


class DescriptionError(Exception):
    pass


def fail(where, text):
    raise DescriptionError("%s: %s" % (where, text))


def read_literal(path):
    with open(path, "r") as source:
        text = source.read()
    try:
        return ast.literal_eval(text)
    except (ValueError, SyntaxError) as error:
        raise DescriptionError("%s: not a Python literal: %s" % (path, error))


class Kind(object):
    """A value kind: a primitive or value type of kinds.api, or a class."""

    def __init__(self, name, spec=None, cls=None, enum=None):
        self.name = name
        self.spec = spec or {}
        self.cls = cls
        self.enum = enum
        self.waiting = None  # why the kind cannot be used yet, or None
        self.byref = None    # the element kind of a by-reference parameter

    @property
    def native(self):
        if self.cls is not None:
            return "const VariantArg*" if self.cls.is_variant else "void*"
        if self.enum is not None:
            return ENUM_BASES[self.enum.underlying][1]
        return self.spec["native"]

    def tb(self):
        if self.cls is not None:
            return "variant" if self.cls.is_variant else "object"
        if self.enum is not None:
            return "int"
        return self.spec["tb"]


class Param(object):
    def __init__(self, keyword, kind):
        self.keyword = keyword
        self.kind = kind


class Overload(object):
    def __init__(self, entry, params, result, is_static=False):
        self.entry = entry
        self.params = params
        self.result = result  # a Kind, or None for void
        self.is_static = is_static
        self.slot = None
        self.byref_pins = False  # the module's profile key of that name

    def waiting(self):
        reasons = [p.kind.waiting for p in self.params if p.kind.waiting]
        if self.result is not None and self.result.waiting:
            reasons.append(self.result.waiting)
        return reasons


class Method(object):
    def __init__(self, py_name, overloads):
        self.py_name = py_name
        self.overloads = overloads
        self.base_class = None   # a base class whose method of this name ends the set
        self.base_method = None  # that method, once linked
        self.exported = False    # a derived class takes its forms (htgn)
        self.mixed = False       # static forms on the class, instance forms on instances
        self.sized = None        # (size, bytes) parameter positions checked before the call

    @property
    def instance_forms(self):
        return [o for o in self.overloads if not o.is_static]

    @property
    def static_forms(self):
        return [o for o in self.overloads if o.is_static]

    @property
    def is_static(self):
        return self.overloads[0].is_static


class Property(object):
    def __init__(self, py_name, kind, getter, setter):
        self.py_name = py_name
        self.kind = kind
        self.getter = getter
        self.setter = setter


class StaticField(object):
    def __init__(self, py_name, getter):
        self.py_name = py_name
        self.getter = getter


class BoundType(object):
    """A described type with a binding class of its own: its name, native
    (h8) and managed (m8) identifiers, managed name and binding class; its
    units are named after its name and h8."""

    def __init__(self, ns, raw, key):
        self.ns = ns
        self.raw = raw
        self.name = raw[key]
        self.h8 = raw["h8"]
        self.m8 = raw["m8"]
        self.managed = raw["managed"]
        self.binding = raw["binding"]

    @property
    def unit_stem(self):
        return "%s_%s" % (self.name[:8], self.h8)


class Class(BoundType):
    def __init__(self, ns, raw):
        super().__init__(ns, raw, "class")
        self.kind = raw.get("kind", "class")
        self.tp_name = raw["tp_name"]
        self.base_name = raw.get("base")
        self.interface_names = list(raw.get("interfaces", []))
        self.host = raw.get("host", "object")
        self.capsule = raw.get("capsule")
        self.outer_name = raw.get("nested_in")
        self.converters = tuple(raw.get("converters", CONVERTERS))
        self.depends = list(raw.get("depends", []))
        self.helpers = list(raw["helpers"]) if "helpers" in raw else None
        self.base = None
        self.base_placeholder = None  # a runtime placeholder as base type
        # An interface derived from a generated interface (the first one it
        # lists): no base type in Python; it takes the base interface's
        # accessors and methods into its own tables.
        self.base_interface = None
        self.derived_interfaces = []
        self.indexer = list(raw.get("indexer", []))  # sequence item entry points
        self.item_name = raw.get("item", "string")   # the kind of the indexer's elements
        self.item = None
        self.outer = None
        self.interfaces = []  # (name, runtime spec or Class)
        self.ctors = []
        self.methods = []
        self.properties = []
        self.static_fields = []
        self.entries = []  # binding order: Overloads
        self.waiting = []  # texts of members left out
        self.waiting_context = None  # missing __enter__/__exit__ functions

    @property
    def indexer_form(self):
        """"collection", "item" or "writable" (INDEXER_FORMS); None without
        an indexer."""
        form = INDEXER_FORMS.get(tuple(self.indexer))
        return form[0] if form else None

    @property
    def has_converters(self):
        return self.kind != "static" and bool(self.converters)

    def converts(self, direction):
        return self.kind != "static" and direction in self.converters

    @property
    def is_variant(self):
        # Structs and interfaces convert through variant records.
        return self.kind in ("struct", "interface")


class Enum(BoundType):
    def __init__(self, ns, raw):
        super().__init__(ns, raw, "enum")
        self.full_name = raw["full_name"]
        self.underlying = raw.get("underlying", "int32")
        self.members = [tuple(m) for m in raw["members"]]


class ValueType(BoundType):
    """A native value type: its record lives inline in the Python object;
    only its host class (and the testbed's stubs) are generated, its Python
    side is written by hand."""

    def __init__(self, ns, raw):
        super().__init__(ns, raw, "value_type")
        self.tp_name = raw["tp_name"]
        self.type_symbol = raw["type"]
        self.installer = raw.get("installer")
        self.to_clr_v1 = raw["to_clr_v1"]
        self.to_clr_v0 = raw["to_clr_v0"]
        self.to_py = raw["to_py"]
        self.helpers = list(raw["helpers"])
        self.record = None
        self.entries = []        # Overloads of the call_/get_ entry points
        self.static_fields = []  # (Python name, Overload)

    @property
    def entry_names(self):
        return [e.entry for e in self.entries] + [o.entry for _, o in self.static_fields] + \
            self.helpers


class Namespace(object):
    def __init__(self, module, path, raw):
        self.module = module
        self.path = path
        self.relpath = os.path.relpath(path, module.root)
        self.raw = raw
        self.name = raw["namespace"]
        self.package = raw["package"]
        self.managed_namespace = raw["managed_namespace"]
        self.init = raw["init"]
        self.module_def = raw["module_def"]
        self.unit = raw["unit"]
        self.is_root = bool(raw.get("is_root", False))
        self.submodules = [tuple(s) for s in raw.get("submodules", [])]
        self.interface_types = list(raw.get("interface_types", []))
        # Classes readied before the others, in this order, where the
        # managed library readies them out of the namespace's ASCII order.
        self.ready_first = list(raw.get("ready_first", []))
        self.classes = [Class(self, c) for c in raw.get("classes", [])]
        self.enums = [Enum(self, e) for e in raw.get("enums", [])]
        self.value_types = [ValueType(self, v) for v in raw.get("value_types", [])]


def helpers_of(cls):
    """Type helpers of a class, in binding order: those its description
    lists, else those of its kind."""
    return cls.helpers if cls.helpers is not None else kind_helpers(cls)


def kind_helpers(cls):
    """Type helpers of a class's kind, in binding order."""
    if cls.kind == "static":
        return STATIC_HELPERS
    if cls.kind == "interface":
        return IFACE_HELPERS
    return CLASS_HELPERS


def is_record_byref(kind):
    return kind.byref is not None and kind.byref.cls is None and kind.byref.enum is None and \
        kind.native.endswith("*")


def is_struct_byref(kind):
    """A struct passed by reference: its VariantArg and an out handle, as
    a by-reference array."""
    return kind.byref is not None and kind.byref.cls is not None and kind.byref.cls.kind == "struct"


def guard_form(overload):
    """The guard slot arrays an entry point takes: "guards" (the object and
    the handle arrays) with by-reference arrays or byte arrays, "pins" (the
    handle array alone) with by-reference structs only, or with by-reference
    arrays and no byte array where the module's profile says so, else
    None."""
    records = [p.kind for p in overload.params if is_record_byref(p.kind)]
    if records and overload.byref_pins and all(k.byref.name != "bytes" for k in records):
        return "pins"
    if records:
        return "guards"
    if any(is_struct_byref(p.kind) for p in overload.params):
        return "pins"
    return None


def is_guarded(overload):
    """Whether the entry point takes guard slot arrays."""
    return guard_form(overload) is not None


def guard_params(overload):
    """The native parameters of the guard slot arrays."""
    return {"guards": ["PyObject**", "void**"], "pins": ["void**"], None: []}[guard_form(overload)]
