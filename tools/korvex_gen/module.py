"""A module's description read, linked and checked: the module file, the
namespace files it lists, the value kinds and the generic catalogue; every
kind a signature names resolved; every check (identifiers, ASCII order,
entry-point totals of classes and namespaces, profile keys, converters,
indexers) and the list of members that wait.
"""

import os
import re

from .ctext import names_of
from .generic import Catalogue
from .model import (CLASS_KINDS, CONVERTERS, ENUM_BASES, ENUM_HELPERS, INDEXER_FORMS,
                    PROFILE_KEYS, TYPE_HELPERS, VALUE_HELPERS, Kind, Method, Namespace,
                    Overload, Param, Property, StaticField, fail, helpers_of, is_record_byref,
                    is_struct_byref, kind_helpers, read_literal)


SIGNATURE = re.compile(r"^(static\s+)?([A-Za-z_][A-Za-z0-9_]*)\((.*)\)\s*(?:->\s*(\S+))?$")
PARAM = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)\s*:\s*(\S+)$")
HEX8 = re.compile(r"^[0-9A-F]{8}$")


class Module(object):
    def __init__(self, path, kinds_path, include_dirs):
        self.path = path
        self.root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(path))))
        raw = read_literal(path)
        self.raw = raw
        self.package = raw["package"]
        self.assembly = raw["assembly"]
        self.decls_header = raw["decls_header"]
        self.pending = set(raw.get("pending_namespaces", []))
        self.profile = dict(raw.get("profile", {}))
        unknown = sorted(set(self.profile) - set(PROFILE_KEYS))
        if unknown:
            fail(path, "unknown profile keys: %s" % ", ".join(unknown))
        kinds = read_literal(kinds_path)
        self.kind_specs = dict(kinds["kinds"])
        if raw.get("kinds"):
            # The module's own kinds: the same value names mapped to this
            # module's converters, and the kinds only this module has.
            own = read_literal(os.path.join(os.path.dirname(os.path.abspath(path)), raw["kinds"]))
            self.kind_specs.update(own["kinds"])
        self.interface_specs = kinds["interfaces"]
        self.placeholder_bases = kinds.get("placeholder_bases", {})
        self.symbols = scan_symbols(include_dirs)
        base = os.path.dirname(os.path.abspath(path))
        self.catalogue = None
        if raw.get("generic"):
            generic_path = os.path.join(base, raw["generic"])
            self.catalogue = Catalogue(self, generic_path, read_literal(generic_path))
        self.namespaces = [Namespace(self, os.path.join(base, f), read_literal(os.path.join(base, f)))
                           for f in raw["namespaces"]]
        self.sources = [os.path.relpath(path, self.root)] + [ns.relpath for ns in self.namespaces]
        self.all_classes = {}
        self.all_enums = {}
        self.waiting = []
        self._link()

    # -- symbols of the runtime headers ------------------------------------

    def header_of(self, symbol):
        return self.symbols.get(symbol)

    def missing(self, symbols):
        return [s for s in symbols if s not in self.symbols]

    # -- resolution --------------------------------------------------------

    def _link(self):
        for ns in self.namespaces:
            for cls in ns.classes:
                key = "%s.%s" % (cls.outer_name, cls.name) if cls.outer_name else cls.name
                if not ns.is_root:
                    key = "%s.%s" % (ns.name, key)
                if key in self.all_classes:
                    fail(ns.relpath, "class %s described twice" % key)
                self.all_classes[key] = cls
            for enum in ns.enums:
                key = enum.name if ns.is_root else "%s.%s" % (ns.name, enum.name)
                if key in self.all_enums or key in self.all_classes:
                    fail(ns.relpath, "type %s described twice" % key)
                self.all_enums[key] = enum
        h8s = {}
        for ns in self.namespaces:
            for item in list(ns.classes) + list(ns.enums) + list(ns.value_types):
                where = "%s: %s" % (ns.relpath, item.name)
                for field in ("h8", "m8"):
                    if not HEX8.match(getattr(item, field)):
                        fail(where, "%s %r is not eight upper-case hexadecimal digits"
                             % (field, getattr(item, field)))
                if item.h8 in h8s:
                    fail(where, "native identifier %s already used by %s" % (item.h8, h8s[item.h8]))
                h8s[item.h8] = item.name
                if not item.binding.endswith("_" + item.m8):
                    fail(where, "binding class %r does not end in its managed identifier %s"
                         % (item.binding, item.m8))
        for ns in self.namespaces:
            # Managed full names, not class names: a nested class stands
            # right after its outer class ("Outer+Nested").
            names = [c.managed for c in ns.classes]
            first = [c.name for c in ns.classes[:len(ns.ready_first)]]
            if first != ns.ready_first:
                fail(ns.relpath, "classes readied first must lead, in order: %s"
                     % ", ".join(ns.ready_first))
            rest = names[len(ns.ready_first):]
            if self.profile.get("ascii_order") and rest != sorted(rest):
                fail(ns.relpath, "classes stand in ASCII order of their managed names")
            for cls in ns.classes:
                self._link_class(ns, cls)
            for enum in ns.enums:
                self._check_enum(ns, enum)
            self._check_totals(ns)
            self.ready_interfaces(ns)
            for vt in ns.value_types:
                self._link_value_type(ns, vt)
        link_base_forms(self)

    def kind(self, ns, name, where):
        if name.endswith("&"):
            return byref_kind(self.kind(ns, name[:-1], where), where)
        array = self.catalogue.kind_spec(name) if self.catalogue else None
        if array is not None:
            kind = Kind(name, spec=array[0])
            kind.waiting = array[1]
            return kind
        spec = self.kind_specs.get(name)
        if spec is not None:
            kind = Kind(name, spec=spec)
            missing = self.missing(spec.get("needs", []))
            if missing:
                kind.waiting = "%s (needs %s)" % (name, ", ".join(missing))
            return kind
        key = self.type_key(ns, name)
        if key in self.all_classes:
            return Kind(name, cls=self.all_classes[key])
        if key in self.all_enums:
            # An enumeration crosses as its underlying integer kind: that
            # kind's converter, range and result form.
            enum = self.all_enums[key]
            return Kind(name, spec=self.kind_specs[enum.underlying], enum=enum)
        head = name.split(".")[0]
        if "." in name and head in self.pending:
            kind = Kind(name, spec={"native": "void*", "tb": "object", "result": "Handle",
                                    "ret": "pysh::ret<void*>"})
            kind.waiting = "%s (namespace %s not built)" % (name, head)
            return kind
        fail(where, "unknown kind %r" % name)

    def type_key(self, ns, name):
        """The key of a type that a description of `ns` names: its own
        namespace's type first ('PrinterSettings.StringCollection' for a nested
        one), then the name as it stands (the root namespace's types bare, a
        submodule's as '<namespace>.<Class>')."""
        if not ns.is_root:
            key = "%s.%s" % (ns.name, name)
            if key in self.all_classes or key in self.all_enums:
                return key
        return name

    def parse_signature(self, ns, text, where):
        match = SIGNATURE.match(text.strip())
        if not match:
            fail(where, "cannot read the signature %r" % text)
        is_static, entry, params_text, result = match.groups()
        params = []
        if params_text.strip():
            for item in params_text.split(","):
                pm = PARAM.match(item.strip())
                if not pm:
                    fail(where, "cannot read the parameter %r of %s" % (item, entry))
                params.append(Param(pm.group(1), array_side(self.kind(ns, pm.group(2), where),
                                                            True)))
                if "nullable" in params[-1].kind.spec:
                    fail(where, "%s: only property setters take an optional value" % entry)
                self.check_direction(params[-1].kind, "to_clr", where)
        keywords = [p.keyword for p in params]
        if len(set(keywords)) != len(keywords):
            fail(where, "%s repeats a keyword" % entry)
        result_kind = None
        if result and result != "void":
            result_kind = array_side(self.kind(ns, result, where), False)
            spec = result_kind.spec
            if spec.get("result") == "Record" and "to_py" not in spec and not result_kind.waiting:
                result_kind.waiting = "%s (results)" % result
            self.check_direction(result_kind, "to_py", where)
        overload = Overload(entry, params, result_kind, bool(is_static))
        overload.byref_pins = bool(self.profile.get("byref_pins"))
        return overload

    def check_direction(self, kind, direction, where):
        if kind.cls is not None and not kind.cls.converts(direction):
            fail(where, "%s has no %s converter" % (kind.cls.name, direction))

    def _link_class(self, ns, cls):
        where = "%s: %s" % (ns.relpath, cls.name)
        raw = cls.raw
        if cls.kind not in CLASS_KINDS:
            fail(where, "unknown class kind %r" % cls.kind)
        if cls.host not in ("object", "struct"):
            fail(where, "unknown host kind %r" % cls.host)
        if cls.kind == "static" and cls.capsule:
            fail(where, "a static class publishes no capsule")
        unknown = [c for c in cls.converters if c not in CONVERTERS]
        if unknown:
            fail(where, "unknown converters %s" % ", ".join(unknown))
        if cls.capsule and len(cls.converters) != 2:
            fail(where, "a capsule publishes both converters")
        if cls.helpers is not None:
            # The kind's helpers, and btp_CastFrom for a struct, in order.
            allowed = [h for h in TYPE_HELPERS if h in kind_helpers(cls) or
                       (h == "btp_CastFrom" and cls.kind == "struct")]
            if [h for h in allowed if h in cls.helpers] != cls.helpers or \
                    [h for h in cls.helpers if h != "btp_CastFrom"] != kind_helpers(cls):
                fail(where, "the type helpers are %s" % ", ".join(allowed))
        if cls.depends and not self.profile.get("listed_validity"):
            fail(where, "validity dependencies are listed only where the profile says so")
        if cls.base_name in self.placeholder_bases:
            spec = self.placeholder_bases[cls.base_name]
            missing = self.missing([spec["type"], spec["valid"]])
            if missing:
                fail(where, "base %s needs %s" % (cls.base_name, ", ".join(missing)))
            cls.base_placeholder = spec
        elif cls.base_name:
            key = self.type_key(ns, cls.base_name)
            if key not in self.all_classes:
                fail(where, "unknown base class %r" % key)
            cls.base = self.all_classes[key]
        if cls.outer_name:
            key = self.type_key(ns, cls.outer_name)
            if key not in self.all_classes:
                fail(where, "unknown outer class %r" % cls.outer_name)
            cls.outer = self.all_classes[key]
        for name in cls.interface_names:
            if name in self.interface_specs:
                spec = self.interface_specs[name]
                missing = self.missing([spec["type"], spec["valid"]])
                cls.interfaces.append((name, spec, missing))
                if not missing and "enter" in spec and self.missing([spec["enter"], spec["exit"]]):
                    cls.waiting_context = self.missing([spec["enter"], spec["exit"]])
            elif self.type_key(ns, name) in self.all_classes:
                cls.interfaces.append((name, self.all_classes[self.type_key(ns, name)], []))
            else:
                fail(where, "unknown interface %r" % name)
        if cls.kind == "interface" and cls.interfaces and not isinstance(cls.interfaces[0][1], dict):
            base = cls.interfaces[0][1]
            if base.kind != "interface":
                fail(where, "the base interface %s is no interface" % base.name)
            cls.base_interface = base
            base.derived_interfaces.append(cls)
        for text in raw.get("ctors", []):
            ctor = self.parse_signature(ns, text, where)
            if ctor.result is not None:
                fail(where, "%s: a constructor returns the new object's handle" % ctor.entry)
            ctor.result = Kind(cls.name, cls=cls)
            cls.ctors.append(ctor)
        for row in raw.get("methods", []):
            py_name, forms = row[0], row[1]
            extra = row[2] if len(row) > 2 else None
            options = extra if isinstance(extra, dict) else {}
            unknown = sorted(set(options) - {"mixed", "sized"})
            if unknown:
                fail(where, "method %s: unknown options %s" % (py_name, ", ".join(unknown)))
            overloads = [self.parse_signature(ns, text, where) for text in forms]
            statics = [o.is_static for o in overloads]
            if options.get("mixed"):
                if statics != sorted(statics) or len(set(statics)) != 2:
                    fail(where, "mixed method %s: instance forms, then static forms" % py_name)
            elif len(set(statics)) != 1:
                fail(where, "method %s mixes static and instance forms" % py_name)
            method = Method(py_name, overloads)
            method.base_class = extra if isinstance(extra, str) else None
            method.mixed = bool(options.get("mixed"))
            if options.get("sized"):
                method.sized = sized_positions(overloads, options["sized"], "%s.%s" % (where, py_name))
            cls.methods.append(method)
        for row in raw.get("properties", []):
            py_name, kind_name, getter, setter = row
            kind = array_side(self.kind(ns, kind_name, where), False)
            self.check_direction(kind, "to_py", where)
            if setter:
                kind = array_side(kind, True)
                self.check_direction(kind, "to_clr", where)
            get = Overload(getter, [], kind)
            put = Overload(setter, [Param("value", kind)], None) if setter else None
            cls.properties.append(Property(py_name, kind, get, put))
        for py_name, kind_name, getter in raw.get("static_fields", []):
            kind = self.kind(ns, kind_name, where)
            cls.static_fields.append(StaticField(py_name, Overload(getter, [], kind, True)))
        if cls.kind == "static":
            if cls.ctors or cls.properties or any(not m.is_static for m in cls.methods):
                fail(where, "a static class has static members only")
        # Binding order: constructors, methods, properties, static fields,
        # then the type helpers of the class's kind.
        entries = list(cls.ctors)
        for method in cls.methods:
            entries.extend(method.overloads)
        for prop in cls.properties:
            entries.append(prop.getter)
            if prop.setter:
                entries.append(prop.setter)
        entries.extend(f.getter for f in cls.static_fields)
        entries.extend(Overload(name, [], None) for name in cls.indexer)
        if cls.indexer:
            cls.item = self.kind(ns, cls.item_name, where)
            form = INDEXER_FORMS.get(tuple(cls.indexer))
            if form is None:
                fail(where, "an indexer binds one of: %s" % "; ".join(
                    ", ".join(f) for f in INDEXER_FORMS))
            items = "class" if cls.item.cls is not None else cls.item.name
            if items not in form[1]:
                fail(where, "the items of an indexer that binds %s are %s" % (
                    ", ".join(cls.indexer), " or ".join(form[1])))
            if cls.item.cls is not None:
                self.check_direction(cls.item, "to_py", where)
        helpers = helpers_of(cls)
        for name in helpers:
            entries.append(Overload(name, [], None))
        names = [e.entry for e in entries]
        dupes = sorted(set(n for n in names if names.count(n) > 1))
        if dupes:
            fail(where, "entry points bound twice: %s" % ", ".join(dupes))
        total = raw.get("entry_points")
        if total is not None and total != len(entries):
            fail(where, "the class states %d entry points; its members bind %d"
                 % (total, len(entries)))
        for index, entry in enumerate(entries):
            entry.slot = index
        cls.entries = entries
        py_names = [m.py_name for m in cls.methods] + [p.py_name for p in cls.properties] + \
            [f.py_name for f in cls.static_fields]
        dupes = sorted(set(n for n in py_names if py_names.count(n) > 1))
        if dupes:
            fail(where, "Python names used twice: %s" % ", ".join(dupes))
        self._collect_waiting(cls)

    def _collect_waiting(self, cls):
        def note(member, reasons):
            note_waiting(self, cls, member, reasons)

        if cls.ctors:
            reasons = [r for o in cls.ctors for r in o.waiting()]
            if reasons:
                note("__init__", reasons)
        for method in cls.methods:
            reasons = [r for o in method.overloads for r in o.waiting()]
            if reasons:
                note(method.py_name, reasons)
        for prop in cls.properties:
            if prop.kind.waiting:
                note(prop.py_name, [prop.kind.waiting])
        for field in cls.static_fields:
            if field.getter.result.waiting:
                note(field.py_name, [field.getter.result.waiting])
        for name, spec, missing in cls.interfaces:
            if missing:
                note("<%s>" % name, ["interface %s (needs %s)" % (name, ", ".join(missing))])
        if cls.waiting_context:
            note("__enter__/__exit__", ["needs %s" % ", ".join(cls.waiting_context)])
        if cls.raw.get("iter"):
            # The iteration slot of a class that implements a generic
            # enumerable: the catalogue's enumerable over its elements.
            found = self.generic_iterable(cls.raw["iter"])
            if found is None or found.waiting:
                note("__iter__", ["generic iterable %s (%s)" % (
                    cls.raw["iter"], found.waiting if found else "not built")])
        for name in cls.depends:
            spec = self.interface_specs.get(name)
            if spec is None and self.generic_iterable(name) is not None:
                found = self.generic_iterable(name)
                if found.waiting:
                    note("<validity>", ["dependency %s (%s)" % (name, found.waiting)])
            elif spec is None:
                if self.dependency_class(cls, name) is None:
                    note("<validity>", ["dependency %s (not built)" % name])
            elif self.missing([spec["valid"]]):
                note("<validity>", ["dependency %s (needs %s)" % (name, spec["valid"])])
        if cls.indexer and self.missing(["PyShIndexer_Item"]):
            note("[]", ["indexer %s (needs PyShIndexer_Item)" % ", ".join(cls.indexer)])
        elif cls.indexer and cls.item.waiting:
            note("[]", [cls.item.waiting])

    def _link_value_type(self, ns, vt):
        where = "%s: %s" % (ns.relpath, vt.name)
        spec = self.kind_specs.get(vt.name)
        if spec is None or "record" not in spec:
            fail(where, "a value type needs its record kind in the kinds")
        vt.record = spec["record"]
        unknown = [h for h in vt.helpers if h not in VALUE_HELPERS]
        if unknown:
            fail(where, "unknown type helpers: %s" % ", ".join(unknown))
        for text in vt.raw.get("entries", []):
            entry = self.parse_signature(ns, text, where)
            for index, param in enumerate(entry.params):
                if param.keyword == "self" and (index != 0 or param.kind.name != vt.name):
                    fail(where, "%s: `self` is the first parameter, of kind %s" % (entry.entry, vt.name))
            vt.entries.append(entry)
        for py_name, kind_name, getter in vt.raw.get("static_fields", []):
            vt.static_fields.append((py_name, Overload(getter, [], self.kind(ns, kind_name, where), True)))
        names = vt.entry_names
        dupes = sorted(set(n for n in names if names.count(n) > 1))
        if dupes:
            fail(where, "entry points bound twice: %s" % ", ".join(dupes))
        reasons = sorted(set(r for e in vt.entries + [o for _, o in vt.static_fields]
                             for r in e.waiting()))
        if reasons:
            fail(where, "a value type cannot wait: %s" % "; ".join(reasons))

    def _check_totals(self, ns):
        """A namespace may state the entry points its classes and its
        enumerations bind in all (waiting members and type helpers
        included)."""
        stated = ns.raw.get("entry_points")
        if stated is None:
            return
        counted = {"classes": sum(len(c.entries) for c in ns.classes),
                   "enums": sum(len(e.members) + len(ENUM_HELPERS) for e in ns.enums)}
        for key in ("classes", "enums"):
            if stated.get(key) != counted[key]:
                fail(ns.relpath, "the namespace states %s entry points for its %s; they bind %d"
                     % (stated.get(key), key, counted[key]))

    def _check_enum(self, ns, enum):
        where = "%s: %s" % (ns.relpath, enum.name)
        if enum.underlying not in ENUM_BASES:
            fail(where, "unknown underlying type %r" % enum.underlying)
        names = [m[0] for m in enum.members]
        getters = [m[1] for m in enum.members]
        for label, items in (("member", names), ("getter", getters)):
            dupes = sorted(set(n for n in items if items.count(n) > 1))
            if dupes:
                fail(where, "%s names used twice: %s" % (label, ", ".join(dupes)))
        for member in enum.members:
            if len(member) != 3:
                fail(where, "member %r: (Python name, getter, testbed value or None)" % (member,))

    # -- queries -----------------------------------------------------------

    def generic_iterable(self, name):
        """The catalogue row of a generic enumerable a class names
        ('iterable_<M8>'), or None."""
        if self.catalogue is None or not name.startswith("iterable_"):
            return None
        return self.catalogue.enumerable(name[len("iterable_"):])

    def listed_dependencies(self, cls):
        """The validity functions of a class's listed dependencies that
        exist (runtime placeholders, generic enumerables); the others wait
        (the generator lists them)."""
        valid = []
        for name in cls.depends:
            row = self.generic_iterable(name)
            if name in self.interface_specs:
                if not self.missing([self.interface_specs[name]["valid"]]):
                    valid.append(self.interface_specs[name]["valid"])
            elif row is not None and not row.waiting:
                valid.append(row.names()["iterable_valid"])
            elif self.dependency_class(cls, name) is not None:
                valid.append(names_of(self.dependency_class(cls, name))["valid"])
        return valid

    def dependency_class(self, cls, name):
        """The described type a class's 'depends' names (its base interface),
        or None."""
        return self.all_classes.get(self.type_key(cls.ns, name))

    def iteration_slot(self, cls):
        """The `tp_iter` of a class iterated through a generic enumerable,
        or None."""
        row = self.generic_iterable(cls.raw["iter"]) if cls.raw.get("iter") else None
        return row.names()["iterable_iter"] if row is not None and not row.waiting else None

    def uses_generic(self, cls):
        """Whether the class's unit needs the generic header."""
        return self.iteration_slot(cls) is not None or any(
            self.generic_iterable(name) is not None for name in cls.depends)

    def ready_interfaces(self, ns):
        """The interface types a namespace readies before its classes, in its
        order, as (type object symbol, runtime header or None): the
        runtime's placeholders whose types exist and the generated interface
        types of other namespaces (declared in the module's header)."""
        result = []
        for name in ns.interface_types:
            spec = self.interface_specs.get(name)
            if spec is not None:
                if not self.missing([spec["type"]]):
                    result.append((spec["type"], self.header_of(spec["type"])))
                continue
            cls = self.all_classes.get(self.type_key(ns, name))
            if cls is None or cls.kind != "interface":
                fail(ns.relpath, "unknown interface type %r" % name)
            result.append((names_of(cls)["type"], None))
        return result

    def usable_interfaces(self, cls):
        return [(n, s) for n, s, missing in cls.interfaces if not missing]

    def is_indexed(self, cls):
        """Whether the class gets its item and subscript slots."""
        return bool(cls.indexer) and not self.missing(["PyShIndexer_Item"]) and \
            not cls.item.waiting

    def is_disposable(self, cls):
        return not cls.waiting_context and \
            any(n == "IDisposable" for n, _ in self.usable_interfaces(cls))


def sized_positions(overloads, keywords, where):
    """(size, bytes) parameter positions of a single form whose int32 size
    must lie within its byte[] argument."""
    if len(overloads) != 1:
        fail(where, "a sized method has one form")
    params = overloads[0].params
    names = [p.keyword for p in params]
    size, data = keywords
    if size not in names or data not in names:
        fail(where, "sized: no parameters %s and %s" % (size, data))
    i, j = names.index(size), names.index(data)
    if params[i].kind.name != "int32" or params[j].kind.name != "bytes":
        fail(where, "sized: %s is int32 and %s bytes" % (size, data))
    return i, j


def array_side(kind, as_argument):
    """A generic array kind taken where the catalogue gives it no argument
    converter, or returned where it gives no result (an input-only array,
    an IEnumerable), waits."""
    spec = kind.spec
    if not (spec.get("array") or spec.get("argument_only")) or kind.waiting:
        return kind
    side = "convert" if as_argument else "result"
    if side in spec:
        return kind
    waiting = Kind(kind.name, spec=spec)
    waiting.waiting = "%s (no %s converter)" % (kind.name, "argument" if as_argument else "result")
    return waiting


def scan_symbols(include_dirs):
    """Maps each identifier declared in a runtime header to that header."""
    symbols = {}
    declared = re.compile(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(")
    objects = re.compile(r"^\s*extern\s+[^;(]*?\b([A-Za-z_][A-Za-z0-9_]*)\s*(?:\[[^\]]*\])?\s*;",
                         re.M)
    for directory in include_dirs:
        if not os.path.isdir(directory):
            continue
        # A header in a folder below `directory` is named by its path from
        # it, as the includes name it (dispatch/py_gen_dispatch.h).
        headers = []
        for folder, subfolders, files in os.walk(directory):
            subfolders.sort()
            headers += [os.path.relpath(os.path.join(folder, f), directory).replace(os.sep, "/")
                        for f in sorted(files) if f.endswith(".h")]
        for name in headers:
            with open(os.path.join(directory, name), "r") as header:
                text = header.read()
            text = re.sub(r"//[^\n]*", "", text)
            for match in declared.finditer(text):
                symbols.setdefault(match.group(1), name)
            for match in objects.finditer(text):
                symbols.setdefault(match.group(1), name)
    return symbols


def byref_kind(elem, where):
    """The kind of a by-reference parameter of element kind `elem`: a list
    in Python, the value then a pointer to it natively."""
    if elem.byref is not None:
        fail(where, "%s cannot be passed by reference" % elem.name)
    kind = Kind(elem.name + "&", spec=elem.spec, cls=elem.cls, enum=elem.enum)
    kind.byref = elem
    kind.waiting = elem.waiting
    if not kind.waiting and elem.cls is not None and not is_struct_byref(kind):
        kind.waiting = "%s& (by-reference objects)" % elem.name
    if not kind.waiting and is_record_byref(kind) and elem.name != "bytes":
        # Arrays pass their VariantArg and an out handle, byte arrays their
        # PyBytesArg; other records have no by-reference form.
        if not elem.spec.get("array"):
            kind.waiting = "%s& (by-reference records)" % elem.name
        elif "convert" not in elem.spec or "result" not in elem.spec:
            kind.waiting = "%s& (no array converters)" % elem.name
    return kind


def link_base_forms(module):
    """Resolves the methods whose overload set ends with the forms of a
    base class's method of the same name."""
    for cls in module.all_classes.values():
        where = "%s: %s" % (cls.ns.relpath, cls.name)
        for method in cls.methods:
            if method.base_class is None:
                continue
            # A class's base classes; an interface's base interfaces.
            step = (lambda c: c.base_interface) if cls.kind == "interface" else (lambda c: c.base)
            ancestor = step(cls)
            while ancestor is not None and ancestor.name != method.base_class:
                ancestor = step(ancestor)
            if ancestor is None:
                fail(where, "%s: %s is not a base class" % (method.py_name, method.base_class))
            found = [m for m in ancestor.methods if m.py_name == method.py_name]
            if not found or found[0].is_static or method.is_static:
                fail(where, "%s: no instance method of that name in %s" % (method.py_name, ancestor.name))
            method.base_method = found[0]
            method.base_owner = ancestor
            found[0].exported = True
    for cls in module.all_classes.values():
        # What a derived interface takes from its base and cannot have yet.
        base = cls.base_interface
        if base is None:
            continue
        own = set(m.py_name for m in cls.methods)
        for method in base.methods:
            reasons = [r for o in method.overloads for r in o.waiting()]
            if reasons and method.py_name not in own:
                note_waiting(module, cls, method.py_name, reasons)
        for prop in base.properties:
            if prop.kind.waiting:
                note_waiting(module, cls, prop.py_name, [prop.kind.waiting])


def note_waiting(module, cls, member, reasons):
    text = "%s.%s: %s" % (cls.name, member, "; ".join(sorted(set(reasons))))
    cls.waiting.append(text)
    module.waiting.append(text)
