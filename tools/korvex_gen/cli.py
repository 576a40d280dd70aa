"""Generator of the korvex wrappers from their API descriptions.

The command line, and the unit listing the build reads (--list, --groups).

Reads a module description (api/<module>/module.api), the namespace
descriptions it lists and the value kinds (api/kinds.api), validates them and
writes:

- the product units of the module: per namespace one initialisation unit
  (the table handed to PyShNamespace_Build), per class, static class and
  enumeration one host unit (PyH_*: the host class binding its entry points
  by name) and one type unit (PyT_*: the tables walked by the runtime's
  dispatcher), and one header declaring what the units export;
- the testbed's binding-class stubs, one unit per namespace, with the exact
  native signature of every entry point.

Usage (with tools/ on the module path):
  python -m korvex_gen --module api/tessaline/module.api --kinds api/kinds.api
                       --include DIR [--include DIR ...]
                       --product-dir DIR --testbed-dir DIR [--list | --groups | --check]

--list prints the files that would be written, one per line as "<kind>
<path>" (kind: product, host for the Python-free host units compiled once,
header or testbed), and writes nothing; --groups prints each product source
with the group it belongs to ("<group> <path>", one per line: its namespace
unit, or "generic" for the generic collection units), the build compiles the
sources of a group together; --check validates
only. Files are rewritten only when their text changes. Runs on CPython 3.6
and later, standard library only.
"""

import argparse
import os
import sys

from .ctext import enum_names, names_of
from .enums import enum_type_unit
from .hosts import class_forwarders, enum_forwarders, host_header, host_source
from .model import ENUM_HELPERS, DescriptionError
from .module import Module
from .namespaces import decls_unit, namespace_unit
from .testbed import testbed_units
from .type_units import TypeUnitWriter, class_unit
from .value_types import value_host_units


def product_units(module):
    """The product's units in namespace order; each unit's `group` names the
    namespace it belongs to (the decls header has none)."""
    units = [decls_unit(module)]
    for ns in module.namespaces:
        first = len(units)
        units.append(namespace_unit(module, ns))
        type_units = []
        for enum in ns.enums:
            names = enum_names(enum)
            entries = [m[1] for m in enum.members] + ENUM_HELPERS
            units.append(host_header(module, ns, enum, names, entries, enum_forwarders(enum)))
            units.append(host_source(module, ns, enum, names, entries))
            type_units.append(enum_type_unit(module, ns, enum))
        for cls in ns.classes:
            names = names_of(cls)
            entries = [e.entry for e in cls.entries]
            units.append(host_header(module, ns, cls, names, entries, class_forwarders(cls)))
            units.append(host_source(module, ns, cls, names, entries))
            type_units.append(TypeUnitWriter(module, ns, cls).write())
        if module.profile.get("class_unit"):
            if type_units:
                units.append(class_unit(ns, type_units))
        else:
            units.extend(type_units)
        for vt in ns.value_types:
            units.extend(value_host_units(module, ns, vt))
        for unit in units[first:]:
            unit.group = ns.unit
    if module.catalogue is not None:
        units.extend(module.catalogue.units())
    return units


def write_if_changed(path, text):
    try:
        with open(path, "r") as old:
            if old.read() == text:
                return False
    except IOError:
        pass
    directory = os.path.dirname(path)
    if directory and not os.path.isdir(directory):
        os.makedirs(directory)
    with open(path, "w") as new:
        new.write(text)
    return True


def main(argv):
    parser = argparse.ArgumentParser(prog="korvex_gen", description=__doc__.split("\n")[0])
    parser.add_argument("--module", required=True)
    parser.add_argument("--kinds", required=True)
    parser.add_argument("--include", action="append", default=[])
    parser.add_argument("--product-dir", required=True)
    parser.add_argument("--testbed-dir", required=True)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--groups", action="store_true")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--waiting", help="file that receives the members that wait (the run then fails)")
    args = parser.parse_args(argv)
    try:
        module = Module(args.module, args.kinds, args.include)
        product = product_units(module)
        testbed = testbed_units(module)
    except DescriptionError as error:
        sys.stderr.write("korvex_gen: %s\n" % error)
        return 1
    waiting = list(module.waiting)
    if module.catalogue is not None:
        waiting += module.catalogue.waiting_lines()
    if args.waiting:
        write_if_changed(args.waiting, "".join(w + "\n" for w in waiting))
    if waiting:
        # Every member is built whole: a member whose types are not there is
        # a fault of the description, never a gap left in the module.
        sys.stderr.write("korvex_gen: %d members wait for types that are not built:\n" % len(waiting))
        sys.stderr.write("".join("  %s\n" % w for w in waiting))
        return 1
    outputs = [(os.path.join(args.product_dir, u.path), u) for u in product] + \
        [(os.path.join(args.testbed_dir, u.path), u) for u in testbed]
    if args.list:
        for path, unit in outputs:
            print("%s %s" % ("testbed" if unit in testbed else unit.kind, path))
        return 0
    if args.groups:
        for path, unit in outputs[:len(product)]:
            if unit.group is not None and path.endswith(".cpp"):
                print("%s %s" % (unit.group, path))
        return 0
    if args.check:
        return 0
    for path, unit in outputs:
        write_if_changed(path, unit.text())
    return 0
