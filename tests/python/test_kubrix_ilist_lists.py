"""The 3D module's IList wrappers where they do more than a plain `list`:
which managed helper each operation reaches (the collection helper for the
length, `in`, `append`, `remove` and `clear`, the list helper for the rest)
and what it passes (deletions from the highest index, `pop`, `index`,
`insert` and `sort` arguments, managed sources taken whole or declined),
the exact statuses, how elements of each kind come back, and the mended
faults: floats given for int32 elements, indexes and counts wider than 32
bits, failures that come with no error, `pop(None)`, sources that are the
target itself, sources that change while they are read."""

import gc
import sys
import unittest

import korvex.kubrix as k

from kubrix_generic_fixture import CONTROL, GENERIC, LeakFree, managed_array
from kubrix_ilist_fixture import (INT32, INT32_ARRAY, KINDS, NODE, POSE, STRING, TEXTURE_UNIT,
                                  VECTOR4, arguments, collection_helper, element, list_helper,
                                  new_collection, same_collection, script, throw_next,
                                  wrapper_type)
from kubrix_root_fixture import carried

LIST, COL = "list", "col"


def logged(m8):
    """(helper, entry) of the calls on the row's list and collection helpers."""
    rows = [CONTROL.tb_call_log_entry(i).split("\t") for i in range(CONTROL.tb_call_log_count())]
    helpers = {list_helper(m8): LIST, collection_helper(m8): COL}
    return [(helpers[r[1].rsplit(".", 1)[1]], r[2]) for r in rows
            if r[1].rsplit(".", 1)[-1] in helpers]


def int_arrays(x):
    """The elements of an int32-array list as Python lists (None for null)."""
    return [None if a is None else list(a) for a in x]


class RoutingTest(LeakFree):
    """Each operation of a list reaches the helper and the entry points that
    own it; an index read makes two managed calls, a slice one per element
    after the length, and a pop reads its element before it removes it."""

    ROWS = [
        ("len", len, [(COL, "SqLength")]),
        ("length", lambda x: x.length, [(COL, "SqLength")]),
        ("index", lambda x: x[1], [(COL, "SqLength"), (LIST, "SqGetItem")]),
        ("slice", lambda x: x[0:2], [(COL, "SqLength")] + [(LIST, "SqGetItemNoCheck")] * 2),
        ("store", lambda x: x.__setitem__(0, 7), [(COL, "SqLength"), (LIST, "SqSetItem")]),
        ("delete", lambda x: x.__delitem__(0), [(COL, "SqLength"), (LIST, "RemoveAt")]),
        ("delete slice", lambda x: x.__delitem__(slice(1)),
         [(COL, "SqLength"), (LIST, "MpRemoveItems")]),
        ("store slice", lambda x: x.__setitem__(slice(2), (7, 8)),
         [(COL, "SqLength")] + [(LIST, "SqSetItemNoChek")] * 2),
        ("in", lambda x: 1001 in x, [(COL, "SqContains")]),
        ("contains", lambda x: x.contains(1001), [(COL, "SqContains")]),
        ("append", lambda x: x.append(7), [(COL, "Add")]),
        ("remove", lambda x: x.remove(1001), [(COL, "Remove")]),
        ("clear", lambda x: x.clear(), [(COL, "Clear")]),
        ("count", lambda x: x.count(1001), [(LIST, "CountOf")]),
        ("index of", lambda x: x.index(1001), [(LIST, "IndexBy")]),
        ("insert", lambda x: x.insert(0, 7), [(LIST, "Insert")]),
        ("pop", lambda x: x.pop(), [(COL, "SqLength"), (LIST, "SqGetItem"), (LIST, "Pop")]),
        ("reverse", lambda x: x.reverse(), [(LIST, "Reverse")]),
        ("sort", lambda x: x.sort(), [(LIST, "Sort")]),
        ("copy", lambda x: x.copy(), [(COL, "SqLength")] + [(LIST, "SqGetItemNoCheck")] * 3),
        ("concat", lambda x: x + [7], [(COL, "SqLength")] + [(LIST, "SqGetItemNoCheck")] * 3),
        ("repeat", lambda x: x * 2, [(COL, "SqLength")] + [(LIST, "SqGetItemNoCheck")] * 3),
        ("extend", lambda x: x.extend((7, 8)), [(COL, "Add")] * 2),
        ("add in place", lambda x: x.__iadd__([7]), [(COL, "Add")]),
        # The length first, to refuse a repetition beyond memory.
        ("repeat in place", lambda x: x.__imul__(2),
         [(COL, "SqLength"), (LIST, "SqInplaceRepeat")]),
        ("type of", lambda x: x._type_of(), [(LIST, "btp_TypeOf")]),
        ("assignable", lambda x: x._is_assignable(x), [(LIST, "btp_IsAssignable")]),
    ]

    def test_each_operation_reaches_its_helper(self):
        for label, run, expected in self.ROWS:
            with self.subTest(label):
                x = new_collection(INT32, [1000, 1001, 1002])
                CONTROL.tb_call_log_clear()
                run(x)
                self.assertEqual(logged(INT32), expected)

    def test_managed_sources_go_whole_to_the_list_helper(self):
        for label, run, entry in (
                ("extend", lambda x, y: x.extend(y), "SqInplaceConcat"),
                ("add in place", lambda x, y: x.__iadd__(y), "SqInplaceConcat"),
                ("store slice", lambda x, y: x.__setitem__(slice(None), y), "MpSetItems")):
            with self.subTest(label):
                x = new_collection(INT32, [1, 2])
                y = new_collection(INT32, [3, 4])
                CONTROL.tb_call_log_clear()
                run(x, y)
                self.assertEqual([c for c in logged(INT32) if c != (COL, "SqLength")],
                                 [(LIST, entry)])
                self.assertEqual(list(x), [1, 2, 3, 4] if entry != "MpSetItems" else [3, 4])

    def test_what_a_slice_takes_whole(self):
        # A managed array goes to "MpSetItems"; a stand-alone collection
        # has no item access and is no sequence.
        x = new_collection(INT32, [1, 2])
        CONTROL.tb_call_log_clear()
        x[:] = managed_array(INT32, [3, 4])
        self.assertIn((LIST, "MpSetItems"), logged(INT32))
        self.assertEqual(list(x), [3, 4])
        nodes = new_collection(NODE, [None])
        poses = new_collection(POSE, [None])
        CONTROL.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, "^must assign iterable to extended slice$"):
            nodes[:] = poses
        self.assertEqual(logged(NODE), [])  # refused before the length is asked


class ArgumentsTest(LeakFree):
    """What the list helper receives after the list handle."""

    def test_slice_deletion_runs_from_the_highest_index(self):
        for key, passed in ((slice(None, None, 2), "4, 3, -2"), (slice(None, None, -2), "5, 3, -2"),
                            (slice(3, 1), "2, 0, -1"), (slice(0, 0), "0, 0, -1"),
                            (slice(1, 3), "2, 2, -1"), (slice(None), "5, 6, -1"),
                            (slice(-2, None), "5, 2, -1"), (slice(4, 0, -3), "4, 2, -3"),
                            (slice(2 ** 40, None), "5, 0, -1")):
            with self.subTest(key=key):
                values = list(range(6))
                x = new_collection(INT32, values)
                CONTROL.tb_call_log_clear()
                del x[key]
                del values[key]
                self.assertEqual(arguments(list_helper(INT32), "MpRemoveItems"), [passed])
                self.assertEqual(list(x), values)

    def test_pop_index_insert_sort_and_count(self):
        rows = [
            ("Pop", lambda x: x.pop(), ["0", "0"]),
            ("Pop", lambda x: x.pop(None), ["0", "0"]),  # no index: the last element
            ("Pop", lambda x: x.pop(-1), ["1", "-1"]),
            ("Pop", lambda x: x.pop(1), ["1", "1"]),
            ("Pop", lambda x: x.pop(True), ["1", "1"]),
            ("IndexBy", lambda x: x.index(12), ["0", "0", "0", "0", "12"]),
            ("IndexBy", lambda x: x.index(12, 2), ["1", "2", "0", "0", "12"]),
            ("IndexBy", lambda x: x.index(12, 1, 4), ["1", "1", "1", "4", "12"]),
            ("IndexBy", lambda x: x.index(12, -3), ["1", "-3", "0", "0", "12"]),
            ("IndexBy", lambda x: x.index(12, -2 ** 40, 2 ** 40),
             ["1", "-2147483648", "1", "2147483647", "12"]),
            ("Insert", lambda x: x.insert(0, 9), ["0", "9"]),
            ("Insert", lambda x: x.insert(-1, 9), ["-1", "9"]),
            ("Sort", lambda x: x.sort(), ["0"]),
            ("Sort", lambda x: x.sort(key=None, reverse=True), ["1"]),
            ("Sort", lambda x: x.sort(None, True), ["1"]),
            ("CountOf", lambda x: x.count(12), ["12"]),
            ("CountOf", lambda x: x.count(12.9), ["12"]),  # int32 from a float: truncated
            ("CountOf", lambda x: x.count(-12.9), ["-12"]),
            ("SqInplaceRepeat", lambda x: x.__imul__(3), ["3"]),
        ]
        for entry, run, passed in rows:
            with self.subTest(entry=entry, passed=passed):
                x = new_collection(INT32, [10, 11, 12, 13, 14])
                CONTROL.tb_call_log_clear()
                try:
                    run(x)
                except ValueError:  # IndexBy may find nothing there
                    pass
                got = arguments(list_helper(INT32), entry)
                self.assertEqual(len(got), 1, got)
                self.assertEqual(got[0].split(", ")[:len(passed)], passed)

    def test_python_sequences_as_int32_array_elements(self):
        # The managed side reads them as it receives them.
        x = new_collection(INT32_ARRAY, [None, None])
        x[0] = [1, 2, 3]
        x.insert(0, range(3))
        x[2] = (4, 5)
        x.append([])
        self.assertEqual(int_arrays(x), [[0, 1, 2], [1, 2, 3], [4, 5], []])
        self.assertEqual([a.split(", ")[0] for a in arguments(list_helper(INT32_ARRAY),
                                                              "SqSetItem")], ["0", "2"])


class StatusTest(LeakFree):
    """The list helper answers 0 or 2 (1 for an empty list's "Pop");
    anything else fails, with the managed error, or RuntimeError when none
    came. The list is left as it was."""

    OPERATIONS = [
        ("SqGetItem", lambda x: x[0], "list index out of range"),
        ("SqSetItem", lambda x: x.__setitem__(0, None), "list index out of range"),
        ("RemoveAt", lambda x: x.__delitem__(0), "list index out of range"),
        ("Pop", lambda x: x.pop(), "pop index out of range"),
        ("Pop", lambda x: x.pop(0), "pop index out of range"),
    ]

    def test_statuses(self):
        # A failed read gives back the element it was handed (a class or an
        # interface element): the handles are checked after each test.
        for m8 in (NODE, TEXTURE_UNIT):
            for method, run, text in self.OPERATIONS:
                with self.subTest(m8=m8, method=method):
                    values = [element(m8, 0), element(m8, 1)]
                    x = new_collection(m8, values)
                    script(list_helper(m8), method, "2")
                    with self.assertRaisesRegex(IndexError, "^%s$" % text):
                        run(x)
                    script(list_helper(m8), method, "3")
                    with self.assertRaises(RuntimeError):
                        run(x)
                    CONTROL.tb_script_clear(None)
                    throw_next(list_helper(m8), method, "refused by the list")
                    with self.assertRaisesRegex(RuntimeError, "refused by the list"):
                        run(x)
                    self.assertEqual(list(x), values)

    def test_pop_of_an_empty_list(self):
        x = new_collection(NODE, [])
        with self.assertRaisesRegex(IndexError, "^pop from empty list$"):
            x.pop()
        x.append(element(NODE, 4))
        with self.assertRaisesRegex(IndexError, "^pop index out of range$"):
            x.pop(1)
        self.assertEqual(x.pop(-1).name, "n4")
        script(list_helper(NODE), "Pop", "1")
        with self.assertRaisesRegex(IndexError, "^pop from empty list$"):
            x.pop(0)

    def test_failures_of_entries_whose_result_is_not_read(self):
        for method, run in (("Insert", lambda x: x.insert(0, None)),
                            ("Reverse", lambda x: x.reverse()), ("Sort", lambda x: x.sort()),
                            ("MpRemoveItems", lambda x: x.__delitem__(slice(None))),
                            ("SqSetItemNoChek", lambda x: x.__setitem__(slice(1), [None])),
                            ("SqGetItemNoCheck", lambda x: x[:]),
                            ("SqGetItemNoCheck", lambda x: x.copy()),
                            ("SqGetItemNoCheck", lambda x: x + []),
                            ("SqInplaceRepeat", lambda x: x.__imul__(2)),
                            ("CountOf", lambda x: x.count(None)),
                            ("IndexBy", lambda x: x.index(None))):
            with self.subTest(method=method):
                x = new_collection(NODE, [element(NODE, 0), element(NODE, 1)])
                throw_next(list_helper(NODE), method, "refused by the list")
                with self.assertRaisesRegex(RuntimeError, "refused by the list"):
                    run(x)
                self.assertEqual([n.name for n in x], ["n0", "n1"])

    def test_a_wrapper_without_a_managed_list(self):
        # Made by the type's own __new__: the managed side reports the null
        # list on every use.
        for m8 in KINDS:
            cls = wrapper_type(m8)
            x = cls.__new__(cls)
            for run in (len, lambda x: x[0], lambda x: x.pop(), lambda x: x[:],
                        lambda x: x.append(element(m8)), lambda x: x.reverse()):
                with self.subTest(m8=m8, run=run):
                    with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
                        run(x)


class ElementKindTest(LeakFree):
    def test_elements_come_back_as_their_declared_kind(self):
        # A class list gives the element's declared class whatever the
        # managed object's class; an interface list the run-time type that
        # implements it.
        texture = k.render.ITexture2D._cast_to(carried("Korvex.Kubrix.Render.ITexture2D")).value
        rows = [("4F4F4155", k.profiles.CircleShape(), k.Entity),
                (TEXTURE_UNIT, texture, k.render.ITexture2D),
                (INT32_ARRAY, [4, 5], GENERIC._ArrayWrapper_A4A29720)]
        for m8, value, cls in rows:
            with self.subTest(m8=m8):
                x = new_collection(m8, [value])
                for read in (x[0], x[:][0], x.copy()[0], (x * 1)[0], list(x)[0], x.pop()):
                    self.assertIs(type(read), cls)

    def test_null_elements(self):
        nodes = new_collection(NODE, [element(NODE)])
        nodes[0] = None
        self.assertEqual((nodes[0], nodes[:], nodes.pop()), (None, [None], None))
        vectors = new_collection(VECTOR4, [element(VECTOR4)])
        CONTROL.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, "^can't build Vector4 value from 'NoneType'$"):
            vectors[0] = None
        with self.assertRaisesRegex(TypeError, "^can't build Vector4 value from 'NoneType'$"):
            vectors.count(None)
        self.assertEqual(logged(VECTOR4), [])  # the value converts before the length is asked
        strings = new_collection(STRING, ["a", "b"])
        strings[0] = None
        self.assertEqual(strings[:], [None, "b"])
        self.assertEqual(strings.count(None), 1)


class IntFromFloatTest(LeakFree):
    """An int32 element from a float: truncated toward zero in range, else
    OverflowError, before any managed call."""

    def test_floats(self):
        writes = [lambda x, v: x.append(v), lambda x, v: x.__setitem__(0, v),
                  lambda x, v: x.insert(0, v), lambda x, v: x.count(v),
                  lambda x, v: v in x, lambda x, v: x.extend([v])]
        for value, outcome in ((2.9, 2), (-2.9, -2), (2147483647.5, 2 ** 31 - 1),
                               (1e10, "value too big to convert to 'Int32'"),
                               (-1e10, "value too small to convert to 'Int32'"),
                               (float("inf"), "value too big to convert to 'Int32'"),
                               (float("-inf"), "value too small to convert to 'Int32'"),
                               (float("nan"), "value is not a number"),
                               (2 ** 31, "value too big to convert to 'Int32'")):
            with self.subTest(value=value):
                x = new_collection(INT32, [0])
                if isinstance(outcome, int):
                    x.append(value)
                    x[0] = value
                    self.assertEqual(list(x), [outcome, outcome])
                    self.assertEqual(x.count(value), 2)
                    continue
                for write in writes:
                    CONTROL.tb_call_log_clear()
                    with self.assertRaisesRegex(OverflowError, "^%s$" % outcome):
                        write(x, value)
                    self.assertEqual([c for c in logged(INT32) if c != (COL, "SqLength")], [])
                self.assertEqual(list(x), [0])


class WideIndexTest(LeakFree):
    """Indexes, bounds and counts wider than 32 bits are never cut."""

    def test_out_of_range_without_a_managed_call(self):
        rows = [
            (lambda x: x[2 ** 32], "list index out of range"),
            (lambda x: x[-2 ** 32], "list index out of range"),
            (lambda x: x[2 ** 31], "list index out of range"),
            (lambda x: x.__setitem__(2 ** 32, 5), "list index out of range"),
            (lambda x: x.__delitem__(2 ** 32 + 1), "list index out of range"),
            (lambda x: x.pop(2 ** 32), "pop index out of range"),
            (lambda x: x.pop(2 ** 31), "pop index out of range"),
            (lambda x: x.pop(-2 ** 40), "pop index out of range"),
        ]
        x = new_collection(INT32, [1, 2, 3])
        for run, text in rows:
            with self.subTest(text=text):
                CONTROL.tb_call_log_clear()
                with self.assertRaisesRegex(IndexError, "^%s$" % text):
                    run(x)
                self.assertEqual([c for c in logged(INT32) if c[0] == LIST], [])
        self.assertEqual(list(x), [1, 2, 3])

    def test_indexes_beyond_any_index(self):
        x = new_collection(INT32, [1, 2, 3])
        for run in (lambda: x[2 ** 70], lambda: x.__setitem__(-2 ** 70, 5),
                    lambda: x.__delitem__(2 ** 70)):
            with self.assertRaises(IndexError):
                run()
        self.assertEqual(list(x), [1, 2, 3])

    def test_insert_and_index_bounds_clamp(self):
        x = new_collection(INT32, [1, 2, 3])
        values = [1, 2, 3]
        for index in (2 ** 40, -2 ** 40, 2 ** 31, -2 ** 31 - 1):
            x.insert(index, index % 1000)
            values.insert(index, index % 1000)
        self.assertEqual(list(x), values)
        # Bounds beyond any index, as a list takes them.
        for start, stop in ((-2 ** 70, 2 ** 70), (-2 ** 40, 2 ** 40), (0, 2 ** 31)):
            self.assertEqual(x.index(2, start, stop), values.index(2, start, stop))
        with self.assertRaisesRegex(ValueError, "^value is not in list$"):
            x.index(2, 2 ** 40)

    def test_in_place_repetition_counts_are_never_cut(self):
        # Cut to their low 32 bits these would be 3.
        for values, count in (([], 2 ** 32 + 3), ([1, 2], -2 ** 32 + 3), ([1, 2], -2 ** 40)):
            with self.subTest(count=count):
                x = new_collection(INT32, values)
                CONTROL.tb_call_log_clear()
                x *= count
                values *= count
                self.assertEqual(list(x), values)
                self.assertNotEqual(arguments(list_helper(INT32), "SqInplaceRepeat"), ["3"])

    def test_repetition_beyond_memory(self):
        x = new_collection(INT32, [1, 2, 3])
        for run in (lambda x: x * 2 ** 62, lambda x: 2 ** 62 * x, lambda x: x.__imul__(2 ** 62)):
            CONTROL.tb_call_log_clear()
            with self.assertRaises(MemoryError):
                run(x)
            self.assertEqual(logged(INT32), [(COL, "SqLength")])
        self.assertEqual(list(x), [1, 2, 3])
        self.assertEqual(new_collection(INT32, []) * 2 ** 62, [])


class SilentFailureTest(LeakFree):
    """A failure status with no Python error is RuntimeError, never a
    value."""

    def test_a_string_element_that_comes_back_unbuilt(self):
        x = new_collection(STRING, ["a", "b"])
        script(list_helper(STRING), "#unbuilt", "1")
        for run in (lambda x: x[0], lambda x: x.pop(), lambda x: x.copy(), lambda x: x[::-1],
                    lambda x: x + [], lambda x: x * 2):
            with self.subTest(run=run):
                with self.assertRaises(RuntimeError):
                    run(x)
        CONTROL.tb_script_clear(None)
        self.assertEqual(list(x), ["a", "b"])  # the pop read its element before removing it

    def test_a_negative_length(self):
        x = new_collection(NODE, [element(NODE)])
        script(collection_helper(NODE), "SqLength", "-1")
        for run in (len, lambda x: x.length, lambda x: x[0], lambda x: x[:], lambda x: x * 2,
                    lambda x: x + [], lambda x: x.copy(), lambda x: x.__delitem__(slice(None)),
                    lambda x: x.__setitem__(slice(None), [None])):
            with self.subTest(run=run):
                with self.assertRaisesRegex(RuntimeError, "SqLength"):
                    run(x)
        CONTROL.tb_script_clear(None)
        self.assertEqual(len(x), 1)

    def test_a_negative_containment_answer(self):
        for m8 in KINDS:
            with self.subTest(m8=m8):
                value = element(m8)
                x = new_collection(m8, [value])
                script(collection_helper(m8), "SqContains", "-1")
                for run in (lambda: value in x, lambda: x.contains(value)):
                    with self.assertRaises(RuntimeError):
                        run()
                script(collection_helper(m8), "SqContains", "2")  # any positive answer
                self.assertIs(value in x, True)
                CONTROL.tb_script_clear(None)

    def test_type_helpers_that_fail_without_an_error(self):
        node_list = new_collection(NODE, [])
        cls = type(node_list)
        for method, answer, run in (("btp_CastTo", "-1", lambda: cls._cast_to(node_list)),
                                    ("btp_CastAs", "-1", lambda: cls._cast_as(node_list)),
                                    ("btp_TypeOf", "0", lambda: cls._type_of())):
            with self.subTest(method=method):
                script(list_helper(NODE), method, answer)
                with self.assertRaises(RuntimeError):
                    run()
                CONTROL.tb_script_clear(None)

    def test_an_assignability_query_that_raises(self):
        cls = wrapper_type(NODE)
        throw_next(list_helper(NODE), "btp_IsAssignable", "assignability failed")
        with self.assertRaisesRegex(RuntimeError, "assignability failed"):
            cls._is_assignable(new_collection(NODE, []))


class SelfSourceTest(LeakFree):
    """A list given its own contents, itself or through another wrapper of
    the same managed list, whether the list helper takes the source whole
    or declines it."""

    def test_slice_assignment_from_itself(self):
        for m8 in (NODE, INT32):
            for declined in (False, True):
                for alias in (False, True):
                    with self.subTest(m8=m8, declined=declined, alias=alias):
                        values = [element(m8, seed) for seed in range(5)]
                        x = new_collection(m8, values)
                        if declined:
                            script(list_helper(m8), "MpSetItems", "0")
                        x[::-1] = same_collection(x) if alias else x
                        self.assertEqual(x[:], values[::-1])
                        x[1:4] = same_collection(x)[2:5] if alias else x[2:5]
                        values = values[::-1]
                        values[1:4] = values[2:5]
                        self.assertEqual(x[:], values)
                        CONTROL.tb_script_clear(None)

    def test_extension_with_itself_adds_what_it_held(self):
        for declined in (False, True):
            with self.subTest(declined=declined):
                values = [element(NODE, seed) for seed in range(2)]
                x = new_collection(NODE, values)
                if declined:
                    script(list_helper(NODE), "SqInplaceConcat", "0")
                CONTROL.tb_call_log_clear()
                self.assertIsNone(x.extend(x))
                self.assertEqual(x[:], values * 2)
                if declined:
                    self.assertEqual([c for c in logged(NODE) if c[1] == "Add"], [(COL, "Add")] * 2)
                x += same_collection(x)
                self.assertEqual(len(x), 8)
                CONTROL.tb_script_clear(None)


class Emptying(object):
    """A sized sequence of ints that empties `source` whenever an item is
    read from it."""

    def __init__(self, source, values):
        self.source, self.values = source, values

    def __len__(self):
        return len(self.values)

    def __getitem__(self, index):
        del self.source[:]
        return self.values[index]


class ChangingSourceTest(LeakFree):
    """A list or tuple source whose items run Python code that empties it,
    while the managed side reads them, is read from what it held when the
    operation began."""

    def test_slice_assignment_and_extension(self):
        for operation in ("slice", "extend", "add in place"):
            with self.subTest(operation=operation):
                source = [[1]]
                source += [Emptying(source, [2, 3]), [4]]
                x = new_collection(INT32_ARRAY, [None] * 3)
                if operation == "slice":
                    x[0:3] = source
                else:
                    x.clear()
                    if operation == "extend":
                        x.extend(source)
                    else:
                        x += source
                self.assertEqual(int_arrays(x), [[1], [2, 3], [4]])
                self.assertEqual(source, [])


class Overriding(list):
    """A list subclass whose item access gives other items than it holds."""

    def __getitem__(self, index):
        return 7 if isinstance(index, int) else list.__getitem__(self, index)


class Promising(object):
    """A sequence whose length promises one item more than it yields."""

    def __len__(self):
        return 2

    def __getitem__(self, index):
        if index:
            raise IndexError("no item %d" % index)
        return 5


def failing():
    yield 5
    raise KeyError("from the generator")


class HostileSourceTest(LeakFree):
    """Python operands that do not behave: their own item access and errors
    are what the wrapper sees and reports; the items taken before a failure
    stay taken."""

    def test_sources(self):
        rows = [
            ("subclass slice", lambda x: x.__setitem__(slice(None), Overriding([1, 2])), None,
             [7, 7]),
            ("subclass extend", lambda x: x.extend(Overriding([1])), None, [0, 0, 7]),
            ("subclass concat", lambda x: x + Overriding([1]), None, [0, 0]),
            # A Python source is read whole before the first write.
            ("short slice", lambda x: x.__setitem__(slice(None), Promising()), IndexError,
             [0, 0]),
            ("short extend", lambda x: x.extend(Promising()), IndexError, [0, 0, 5]),
            ("short concat", lambda x: x + Promising(), IndexError, [0, 0]),
            ("generator extend", lambda x: x.extend(failing()), KeyError, [0, 0, 5]),
            ("generator add in place", lambda x: x.__iadd__(failing()), KeyError, [0, 0, 5]),
            ("generator concat", lambda x: x + failing(), KeyError, [0, 0]),
            ("set slice", lambda x: x.__setitem__(slice(None), {1, 2}), TypeError, [0, 0]),
            ("dict slice", lambda x: x.__setitem__(slice(None), {1: 2, 3: 4}), TypeError, [0, 0]),
            ("no sequence", lambda x: x.extend(object()), ValueError, [0, 0]),
        ]
        for label, run, error, after in rows:
            with self.subTest(label):
                x = new_collection(INT32, [0, 0])
                if error is None:
                    result = run(x)
                    if label.endswith("concat"):
                        self.assertEqual(result, [0, 0, 7])
                else:
                    with self.assertRaises(error):
                        run(x)
                self.assertEqual(list(x), after)


class ReferenceTest(LeakFree):
    def test_values_are_held_only_while_in_use(self):
        value = "a value held by this test only %d" % id(self)
        x = new_collection(STRING, [])
        before = sys.getrefcount(value)
        for run in (lambda: x.append(value), lambda: x.insert(0, value),
                    lambda: x.extend([value, value]), lambda: x.__setitem__(0, value),
                    lambda: x.__setitem__(slice(0, 2), (value, value)),
                    lambda: value in x, lambda: x.index(value), lambda: x.count(value),
                    lambda: x.remove(value), lambda: x + [value], lambda: x.__iadd__((value,))):
            run()
        self.assertEqual(sys.getrefcount(value), before)
        read = x[:]
        self.assertEqual(read, [value] * 4)
        self.assertIsNot(read[0], value)  # built anew by the managed side

    def test_failures_give_back_what_they_took(self):
        nodes = [k.Node("a"), k.Node("b")]
        counts = [sys.getrefcount(n) for n in nodes]
        x = new_collection(NODE, nodes)
        for run in (lambda x: x.extend([nodes[0], 1]),
                    lambda x: x.__setitem__(slice(0, 2), [nodes[1], 2]),
                    lambda x: x.insert(0, "a"), lambda x: x.remove(3), lambda x: x.index(3),
                    lambda x: x.count(3), lambda x: 3 in x, lambda x: x.append(3)):
            with self.assertRaisesRegex(TypeError, "^can't build Node value from '(int|str)'$"):
                run(x)
        script(list_helper(NODE), "SqGetItem", "3")
        with self.assertRaises(RuntimeError):
            x[0]
        CONTROL.tb_script_clear(None)
        del x
        gc.collect()
        self.assertEqual([sys.getrefcount(n) for n in nodes], counts)

    def test_results_own_one_reference(self):
        x = new_collection(NODE, [element(NODE, 0), element(NODE, 1)])
        repeated = x * 3
        self.assertIs(repeated[0], repeated[2])
        # Three slots of the list hold the same object (and the call's argument).
        self.assertEqual(sys.getrefcount(repeated[0]), 3 + 1)
        del repeated
        before = sys.getrefcount(None)
        result = x.extend([None, None, None])
        self.assertEqual(sys.getrefcount(None), before + 1)
        self.assertIsNone(result)
        live = CONTROL.tb_live_handles()
        for run in (lambda: x * 0, lambda: x * -2, lambda: x[3:1], lambda: x[:0]):
            self.assertEqual(run(), [])
        gc.collect()
        self.assertEqual(CONTROL.tb_live_handles(), live)

    def test_read_elements_own_their_handles(self):
        x = new_collection(NODE, [element(NODE, 0)])
        live = CONTROL.tb_live_handles()
        read = [x[0], x[-1], x.copy(), x[:], x + [], x * 2]
        self.assertGreater(CONTROL.tb_live_handles(), live)
        del read
        gc.collect()
        self.assertEqual(CONTROL.tb_live_handles(), live)


if __name__ == "__main__":
    unittest.main()
