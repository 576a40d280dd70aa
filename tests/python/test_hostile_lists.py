"""The list wrappers against a plain Python list as the oracle.

Each row is an operation with a hostile key or source: an `__index__`, a
`__len__` or an element conversion that empties or grows the list being
indexed. It runs, in a fresh interpreter (a crash fails that row alone), on
a plain `list` and on the wrappers (a node's children as an IList, a managed
List of nodes, ILists of int32 and of Vector4 values); each wrapper must end
as the list does: the same result or error type, the same elements after.
Where a wrapper keeps its documented difference from a list (a slice
assignment never changes the length) the row says what it gives. The rest
are the guarantees around these operations: a slice source that is the
target's own managed object, a pop whose element cannot be built, `in`
keeping nothing, concatenation while a collected cycle empties the operand,
a growth past the managed memory.
"""

import resource
import sys
import unittest

import korvex_testbed as tb

from kubrix_generic_fixture import CONTROL, GENERIC, HELPERS, LeakFree, calls, managed_list
from kubrix_ilist_fixture import new_collection
from placeholder_testbed import BAG, INTEROP, cast, ilist
from hostile_rows import LISTS, run_row

# The targets of a row: element i of each reads back as i.
TARGETS = r'''
import korvex.kubrix as k
from kubrix_generic_fixture import managed_list
from kubrix_ilist_fixture import new_collection


def node(i):
    return k.Node(str(i))


def children(values):
    nodes = k.Scene().root_node.child_nodes
    for value in values:
        nodes.append(value)
    return nodes


TARGETS = [
    ("list", list, int, int),
    ("IList of nodes", children, node, lambda n: int(n.name)),
    ("List of nodes", lambda values: managed_list("F44BC945", values), node,
     lambda n: int(n.name)),
    ("IList of int32", lambda values: new_collection("A4A29720", values), int, int),
    ("IList of Vector4", lambda values: new_collection("29B75A02", values),
     lambda i: k.utilities.Vector4(i, 0, 0, 0), lambda v: int(v.x)),
]
WRAPPERS = [target[0] for target in TARGETS[1:]]
ONLY = None  # a row's own choice of targets


class Shrink(Hostile):
    """An index that empties `x` when it is read, then gives `at`."""

    def __init__(self, x, at):
        self.x, self.at = x, at

    def __index__(self):
        self.x.clear()
        return self.at


class Grow(Hostile):
    """An index that appends element 9 to `x` when it is read, then gives `at`."""

    def __init__(self, x, value, at):
        self.x, self.value, self.at = x, value, at

    def __index__(self):
        self.x.append(self.value(9))
        return self.at


class Source(Hostile):
    """A sized sequence of `size` elements 5 whose __len__ empties `x`."""

    def __init__(self, x, value, size):
        self.x, self.value, self.size = x, value, size

    def __len__(self):
        self.x.clear()
        return self.size

    def __getitem__(self, i):
        if i >= self.size:
            raise IndexError(i)
        return self.value(5)


def emptying(x, *values):
    """Decimals of `values` whose conversion to int32 empties `x` (the
    converter reads a Decimal through as_tuple)."""
    class Emptying(decimal.Decimal):
        def as_tuple(self):
            x.clear()
            return decimal.Decimal.as_tuple(self)
    return [Emptying(v) for v in values]


def outcome(make, value, plain):
    x = make([value(i) for i in range(3)])
    try:
        result = op(x, value)
        if isinstance(result, list):
            result = [plain(e) for e in result]
        elif result is not None:
            result = plain(result)
        result = ["result", result]
    except Exception as error:
        result = ["error", type(error).__name__]
    return [result, [plain(e) for e in x]]


def run():
    return {name: outcome(make, value, plain) for name, make, value, plain in TARGETS
            if ONLY is None or name in ONLY}
'''

# label, body (defines op(x, value), may set ONLY), what the wrappers give
# where it is not what the list gives: [result, elements after].
ROWS = [
    ("slice start whose __index__ empties the list", r'''
        def op(x, value):
            return x[Shrink(x, 0):3]
    ''', None),
    ("slice step whose __index__ empties the list", r'''
        def op(x, value):
            return x[::Shrink(x, -1)]
    ''', None),
    ("index whose __index__ grows the list, counted from the end", r'''
        def op(x, value):
            return x[Grow(x, value, -1)]
    ''', None),
    ("stored index whose __index__ empties the list", r'''
        def op(x, value):
            x[Shrink(x, 0)] = value(7)
    ''', None),
    ("deleted index whose __index__ empties the list", r'''
        def op(x, value):
            del x[Shrink(x, 0)]
    ''', None),
    ("deleted slice whose stop empties the list", r'''
        def op(x, value):
            del x[0:Shrink(x, 2)]
    ''', None),
    ("assigned slice whose stop grows the list", r'''
        def op(x, value):
            x[0:Grow(x, value, 4)] = [value(5)] * 4
    ''', None),
    # Not run on a plain list: its own extended slice assignment sizes the
    # slice before it reads the source, and writes into the emptied list.
    ("extended slice source whose __len__ empties the list", r'''
        ONLY = WRAPPERS
        def op(x, value):
            x[::2] = Source(x, value, 2)
    ''', [["error", "ValueError"], []]),
    # A list takes the three items into the emptied list; a wrapper's slice
    # keeps its length: the emptied list has no slice of three.
    ("slice source whose __len__ empties the list", r'''
        def op(x, value):
            x[0:3] = Source(x, value, 3)
    ''', [["error", "ValueError"], []]),
    # A list refuses the operand; a wrapper takes any sized sequence.
    ("concatenated operand whose __len__ empties the list", r'''
        def op(x, value):
            return x + Source(x, value, 2)
    ''', [["result", [5, 5]], []]),
    ("the target itself as a reversed slice's source", r'''
        def op(x, value):
            x[::-1] = x
    ''', None),
    ("a part of the target as its own slice's source", r'''
        def op(x, value):
            x[1:3] = x[0:2]
    ''', None),
    ("extension by itself", r'''
        def op(x, value):
            return x.extend(x)
    ''', None),
    ("int32 elements whose conversion empties the list", r'''
        ONLY = ["IList of int32"]
        def op(x, value):
            x[0:3] = emptying(x, 5, 6, 7)
    ''', [["error", "ValueError"], []]),
    ("int32 elements of an extended slice whose conversion empties the list", r'''
        ONLY = ["IList of int32"]
        def op(x, value):
            x[::2] = emptying(x, 5, 6)
    ''', [["error", "ValueError"], []]),
]


class HostileKeysAndSources(unittest.TestCase):
    def test_rows(self):
        for label, body, differs in ROWS:
            with self.subTest(label):
                outcome = run_row(self, TARGETS, body)
                self.assertEqual(outcome[0], "result", outcome)
                results = outcome[1]
                oracle = results.pop("list", None)
                self.assertTrue(results)
                for target, result in results.items():
                    self.assertEqual(result, differs or oracle, target)


# IList + list while a collected cycle empties the list: the collector runs
# at every n-th allocation, n stepping up, so that one step empties the list
# exactly when the operand's snapshot or the result list is allocated. The
# operand has more items than the tuple free lists keep, so that every
# snapshot is a new allocation. The result holds what the list held when it
# was read: all of it, or nothing.
CONCATENATION = r'''
def run():
    lengths = set()
    for allocations in range(1, 60):
        items = [bytearray(1) for _ in range(30)]
        target = ilist([1])
        lengths.add(len(while_a_cycle_empties(items, lambda: target + items, allocations)))
    return sorted(lengths)
'''

# Reads of an IList while a collected cycle empties it, the collector
# stepping as above: each result is made before the list's length is asked,
# so the reads see all three elements or none, never a list emptied after its
# length was read (a null element, "?", here).
EMPTIED_WHILE_READ = r'''
import korvex.kubrix as k
OPERATIONS = [("slice", lambda x: x[0:3]), ("reversed", lambda x: x[::-1]),
              ("copy", lambda x: x.copy()), ("concat", lambda x: x + []),
              ("repeat", lambda x: x * 2)]
def run():
    found = {}
    for name, operation in OPERATIONS:
        for allocations in range(1, 40):
            nodes = k.Scene().root_node.child_nodes
            for i in range(3):
                nodes.append(k.Node(str(i)))
            read = while_a_cycle_empties(nodes, lambda: operation(nodes), allocations)
            names = "".join("?" if n is None else n.name for n in read)
            found.setdefault(name, set()).add(names)
    return {name: sorted(names) for name, names in found.items()}
'''

# Reads of lists whose elements' conversions make objects that the
# collector tracks (a Decimal's digits, a date's arguments, a UUID, whose
# class runs Python code too): a collection can start between two element
# reads, and a collected cycle's __del__ empties the list, inserts at its
# front or deletes its first element (an array is reversed in place), the
# collector stepping as above. Each result is the read of the list before
# the change or after it, never a mix and never an error: the outcome names
# the rows that were neither.
CHANGED_WHILE_READ = r'''
import datetime
import korvex.kubrix as k
from drawing_generic_fixture import managed_array
from kubrix_generic_fixture import managed_list
VARIANTS = [b"ab", decimal.Decimal("1.5"), datetime.datetime(2020, 1, 2), b"cd"]
RESIZED = [("emptied", lambda x: x.clear()), ("inserted", lambda x: x.insert(0, 7)),
           ("deleted", lambda x: x.__delitem__(0))]
def variants(values):
    node = k.Node("n")
    node.set_property("p", values)
    return node.get_property("p")
def both(make):
    """A target that is read and changed through one wrapper."""
    return lambda values: (make(values),) * 2
def collection(values):
    """An ICol read (by its enumeration) of an IList that is changed."""
    x = variants(values)
    return k._marlux._interop._IColWrapper._cast_to(x).value, x
READS = {"slice": lambda x: x[:], "reversed": lambda x: x[::-1],
         "stepped": lambda x: x[1::2], "copy": lambda x: x.copy(),
         "concat": lambda x: x + [], "repeat": lambda x: x * 2,
         "self concat": lambda x: x + x}
ENUMERATED = ["copy", "concat", "repeat", "self concat"]
TARGETS = [("IList of variants", both(variants), VARIANTS, RESIZED, list(READS)),
           ("List of objects", both(lambda values: managed_list("F372CE9B", values)),
            VARIANTS, RESIZED, list(READS)),
           ("ICol of variants", collection, VARIANTS, RESIZED, ENUMERATED),
           ("array of Guids", both(lambda values: managed_array("59F49626", values)),
            [uuid.UUID(int=i) for i in range(1, 5)],
            [("reversed", lambda x: x.__setitem__(slice(None), x[::-1]))],
            list(READS))]
def run():
    wrong, seen = [], set()
    for target, make, values, changes, reads in TARGETS:
        for read in reads:
            operation = READS[read]
            for change, apply in changes:
                after = list(values)
                apply(after)
                fits = {"before": operation(list(values)), "after": operation(after)}
                for allocations in range(1, 40):
                    view, x = make(list(values))
                    try:
                        got = list(while_a_cycle_empties(x, lambda: operation(view),
                                                         allocations, apply))
                    except Exception as error:
                        got = type(error).__name__
                    matched = [name for name, value in fits.items() if value == got]
                    seen.update(matched)
                    if not matched:
                        wrong.append("%s, %s, %s at %d: %r" % (target, read, change,
                                                               allocations, got))
    return [sorted(seen), wrong[:5], len(wrong)]
'''

# A slice or a copy of a list of nodes whose element read makes its element
# (a node's handle, or its wrapper) and then throws, as a managed read that
# fails half-way does: the read raises the managed error and keeps neither
# that element nor those taken before or after it (the runner counts the
# live handles). Each managed call of the read in turn is the one that
# throws, on a list of variants, a typed List of nodes and a List of
# objects.
ELEMENT_WITH_AN_ERROR = r'''
import korvex.kubrix as k
from kubrix_generic_fixture import managed_list
THROW_AFTER = 4  # TB_FAULT_THROW_AFTER, testbed/control.h
def variants(nodes):
    node = k.Node("n")
    node.set_property("p", nodes)
    return node.get_property("p")
TARGETS = [("IList of variants", variants),
           ("List of nodes", lambda nodes: managed_list("F44BC945", nodes)),
           ("List of objects", lambda nodes: managed_list("F372CE9B", nodes))]
READS = [("slice", lambda x: x[:]), ("copy", lambda x: x.copy())]
def run():
    outcomes = {}
    for target, make in TARGETS:
        x = make([k.Node("a"), k.Node("b"), k.Node("c")])
        for read, operation in READS:
            for nth in range(1, 12):
                C.tb_fault_arm(nth, THROW_AFTER)
                try:
                    outcome = "".join(n.name for n in operation(x))
                except RuntimeError as error:
                    outcome = "InjectedFault" if "InjectedFault" in str(error) else str(error)
                C.tb_fault_arm(0, 0)
                outcomes.setdefault(target, set()).add(outcome)
    return {target: sorted(found) for target, found in outcomes.items()}
'''

# Two threads read lists of variants, each read holding the collector off.
# A's first element's conversion (a Guid's class, Python code) waits until
# B's read is under way, and B's waits until A's read is over, after
# dropping a cycle whose __del__ empties B's list: B's read is still held
# when A's ends, so the rest of it finds the list as it was (all its
# elements), not emptied half-way.
HOLD_OUTLIVES_ANOTHER_THREADS = r'''
import datetime, threading
import korvex.kubrix as k
RealUUID = uuid.UUID
a_inside, b_inside, a_done = threading.Event(), threading.Event(), threading.Event()
def variants(values):
    node = k.Node("n")
    node.set_property("p", values)
    return node.get_property("p")
VALUES = [RealUUID(int=1)] + [decimal.Decimal("1.5"), datetime.datetime(2020, 1, 2)] * 4
class Meeting(RealUUID):
    def __init__(self, *args, **kwargs):
        name = threading.current_thread().name
        if name == "A" and not a_inside.is_set():
            a_inside.set()
            b_inside.wait()
        elif name == "B" and not b_inside.is_set():
            CycleClears(xb)
            b_inside.set()
            a_done.wait()
        super().__init__(*args, **kwargs)
xa, xb = variants([RealUUID(int=7)]), variants(list(VALUES))
found = {}
def read_a():
    found["A"] = len(xa[:])
    a_done.set()
def read_b():
    a_inside.wait()
    try:
        found["B"] = len(xb[:])
    except Exception as error:
        found["B"] = type(error).__name__
def run():
    threads = [threading.Thread(target=read_a, name="A"),
               threading.Thread(target=read_b, name="B")]
    gc.collect()
    uuid.UUID = Meeting
    threshold = gc.get_threshold()
    gc.set_threshold(1)
    try:
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        gc.set_threshold(*threshold)
        uuid.UUID = RealUUID
    gc.collect()
    return [found, len(VALUES), len(xb)]
'''

# pop() of a list whose element class cannot be built: the element stays.
UNBUILDABLE_POP = r'''
import json
from kubrix_generic_fixture import ARRAYS, CONTROL, wrap
from kubrix_ilist_fixture import NODE, type_name

handle = CONTROL.tb_object_new("Korvex.Kubrix.Node", 0)
managed = ARRAYS.tbg_ilist_new(NODE, 1)
ARRAYS.tbg_array_set_object(managed, 0, handle)
CONTROL.tb_handle_free(handle)
nodes = wrap(type_name(NODE), managed)
try:
    nodes.pop()
    error = None
except TypeError as caught:
    error = "TypeError"
print(json.dumps([error, len(nodes)]))
'''
NODE_CTOR = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Node_F44BC945::ctor_001_Node"


class GuaranteesTest(LeakFree):
    def test_concatenation_while_a_cycle_empties_the_operand(self):
        outcome = run_row(self, LISTS, CONCATENATION)
        self.assertEqual(outcome, ["result", [1, 31]])

    def test_reads_while_a_cycle_empties_the_list(self):
        outcome = run_row(self, "", EMPTIED_WHILE_READ)
        self.assertEqual(outcome, ["result", {"slice": ["", "012"], "reversed": ["", "210"],
                                              "copy": ["", "012"], "concat": ["", "012"],
                                              "repeat": ["", "012012"]}])

    def test_reads_see_the_list_before_or_after_a_change(self):
        outcome = run_row(self, "", CHANGED_WHILE_READ)
        self.assertEqual(outcome, ["result", [["after", "before"], [], 0]])

    def test_a_read_stays_held_when_another_threads_read_ends(self):
        self.assertEqual(run_row(self, "", HOLD_OUTLIVES_ANOTHER_THREADS),
                         ["result", [{"A": 1, "B": 9}, 9, 0]])

    def test_an_element_read_with_an_error_is_not_kept(self):
        found = ["InjectedFault", "abc"]
        self.assertEqual(run_row(self, "", ELEMENT_WITH_AN_ERROR),
                         ["result", {"IList of variants": found, "List of nodes": found,
                                     "List of objects": found}])

    def test_pop_of_an_element_that_cannot_be_built(self):
        for removed, expected in ((None, [None, 0]), (NODE_CTOR, ["TypeError", 1])):
            with self.subTest(removed=removed):
                found = tb.run_fresh_json(UNBUILDABLE_POP,
                                          env={"KORVEX_TESTBED_REMOVE": removed})
                self.assertEqual(found, expected)

    def test_a_source_of_the_targets_own_object_is_handed_as_a_copy(self):
        # "MpSetItems" gets the target's own List only as a Python copy of
        # its items (variant kind 2), never its handle; another List goes
        # as it is (kind 0).
        helper = HELPERS + "SiApiList_CBE911FC"
        items = managed_list("CBE911FC", list("abcde"))
        other = managed_list("CBE911FC", list("vwxyz"))
        alias = GENERIC._ListWrapper_CBE911FC._cast_as(items).value
        for source, kind, expected in ((items, "variant(2)", "edcba"),
                                       (alias, "variant(2)", "abcde"),
                                       (other, "variant(0)", "zyxwv")):
            with self.subTest(source=kind, expected=expected):
                CONTROL.tb_call_log_clear()
                items[::-1] = source
                handed = [args.split(", ")[1] for _, args in calls(helper, "MpSetItems")]
                self.assertEqual(handed, [kind])
                self.assertEqual(list(items), list(expected))

    def test_in_keeps_no_reference_to_its_operand(self):
        item = "an item held by this test only"
        collections = [("ICol", cast(INTEROP._IColWrapper, [1, 2], BAG)),
                       ("List", managed_list("F372CE9B", [1, 2]))]
        for label, collection in collections:
            with self.subTest(label):
                before = sys.getrefcount(item)
                operand = [item]
                self.assertFalse(operand in collection)
                del operand
                self.assertEqual(sys.getrefcount(item), before)

    def test_a_growth_past_the_managed_memory_makes_no_element(self):
        # Refused for its count of items, or, under that count, for the
        # memory its elements would take: the same managed exception
        # before any element is made, the list left as it was.
        no_memory = ("Proxy error(System.OutOfMemoryException): "
                     "Insufficient memory to continue the execution of the program.")

        def repeated(factor):
            def grow(items):
                items *= factor
            return grow

        def doubled(items):
            items += items

        lists = [("IList", lambda values: new_collection("CBE911FC", values)),
                 ("List", lambda values: managed_list("CBE911FC", values)),
                 ("ArrayList", ilist)]
        rows = [  # what it would grow to: elements, repeated at first, grown by
            ("25 million items, beyond 1 << 24", ["a", "bc", "d"], 1, repeated(2 ** 23)),
            ("16.7 million strings", ["a", "bc", "d"], 1, repeated(5570569)),
            ("160 long strings", ["x" * 2 ** 20], 1, repeated(160)),
            ("3 million strings", ["a"], 1500000, doubled),
        ]
        for kind, make in lists:
            for label, values, count, grow in rows:
                with self.subTest(kind, grown=label):
                    items = make(values)
                    items *= count
                    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
                    with self.assertRaises(RuntimeError) as caught:
                        grow(items)
                    grown = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - peak
                    self.assertEqual(str(caught.exception), no_memory)
                    self.assertLess(grown, 64 * 1024)  # KiB: no element was made
                    self.assertEqual(len(items), len(values) * count)
                    self.assertEqual(items[-len(values):], values)


if __name__ == "__main__":
    unittest.main()
