"""Checks of the binding of a 3D namespace's types, shared by the suites of
every namespace: the entry point names of a binding table, the probe of a
fresh interpreter whose interop assembly lacks entry points (the chains of
the first uses of every type of a namespace fixture and the entry points
each binding class was asked for), and what those chains are expected to
be."""

import korvex_testbed
from kubrix_root_fixture import ASSEMBLY, unbound_text


def ctors(name, count):
    return ["ctor_%03d_%s" % (i, name) for i in range(count)]


def calls_of(method, count):
    return ["call_%03d_%s" % (i, method) for i in range(count)]


def rw(*names):
    """The getter and setter of each property, in table order."""
    return [p + n for n in names for p in ("get_", "set_")]


CHAINED = "one or more refereced type is not initialized"

# Reports, in a fresh interpreter, for each type of a namespace fixture
# (BINDING, NAMES and a getter of the type by its table name) the texts of
# the TypeError that its first gated uses raised and of their causes (None
# where they passed): `_type_of`, then the creation slot, then `_type_of`
# again; the entry points each binding class was asked for by then; and
# what the caller's further lines leave in `extra`.
PROBE = """
import json, korvex.kubrix as k, korvex_testbed as tb
from %(fixture)s import BINDING, NAMES, %(getter)s as type_named
def chain(call):
    try:
        call()
        return None
    except TypeError as e:
        out = []
        while e is not None:
            out.append(str(e)); e = e.__cause__
        return out
def uses(cls):
    return [chain(cls._type_of), chain(lambda: cls.__new__(cls)), chain(cls._type_of)]
chains = dict((n, uses(type_named(n))) for n in NAMES)
extra = None
%(extra)s
print(json.dumps([chains, dict((n, tb.bound(BINDING[n])) for n in NAMES), extra]))
"""


def probe_without(removed, fixture="kubrix_entities_fixture", getter="entity_type", extra=""):
    """(chains, bound lists, extra) of every type of the fixture in a fresh
    interpreter whose interop assembly lacks the entry points `removed`
    ("<binding class>::<entry point>"), `extra` being what the lines
    `extra` leave in that name; each type's three uses must agree."""
    env = {"KORVEX_TESTBED_REMOVE": ",".join("%s!%s" % (ASSEMBLY, r) for r in removed)}
    code = PROBE % {"fixture": fixture, "getter": getter, "extra": extra}
    chains, asked, extra = korvex_testbed.run_fresh_json(code, env=env)
    for name, (first, created, again) in chains.items():
        if not first == created == again:
            raise AssertionError("%s: uses disagree: %r" % (name, chains[name]))
        chains[name] = first
    return chains, asked, extra


def check_binding_stops(test, entry_points, binding, fixture="kubrix_entities_fixture",
                        getter="entity_type"):
    """One entry point in the middle of each type's list ({type: entry
    points}) is missing: nothing after it is asked for, and the type reports
    it alone (the probe of `fixture`)."""
    cut = dict((n, len(entries) // 2) for n, entries in entry_points.items())
    removed = [binding[n] + "::" + entry_points[n][cut[n]] for n in entry_points]
    chains, asked, _ = probe_without(removed, fixture, getter)
    for name, entries in sorted(entry_points.items()):
        with test.subTest(name=name):
            test.assertEqual(asked[name], entries[:cut[name] + 1])
            test.assertEqual(chains[name], [unbound_text(binding[name], entries[cut[name]])])


def expected_chains(names, binding, removed, own, chained):
    """What the first uses of each type of `names` ({name: binding class}
    in `binding`) raise when the entry points `removed` ([(binding class,
    entry point)]) are missing: the types `own` their own binding text, the
    types `chained` the chained error over the text of the first binding
    class, the others nothing."""
    texts = dict((b, unbound_text(b, entry)) for b, entry in removed)
    first = texts[removed[0][0]]
    expected = {}
    for name in names:
        if name in own:
            expected[name] = [texts[binding[name]]]
        elif name in chained:
            expected[name] = [CHAINED, first]
        else:
            expected[name] = None
    return expected
