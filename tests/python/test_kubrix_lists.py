"""The 3D module's generic Lists where they do more than a plain `list`
side by side: the managed helper's own conventions (deletions from the
lowest index, managed sources taken whole or declined, room announced before
a bulk append), the exact statuses, the List argument converter through
`ImageRenderOptions.asset_directories`, the members that return Lists, and
the mended faults: indexes wider than 32 bits, elements that come back
unbuilt, `pop(None)`, sources that are the target itself, sources that
change while they are read."""

import gc
import sys
import unittest

import korvex.kubrix as k
import korvex_testbed

from kubrix_generic_fixture import (ARRAYS, CONTROL, GENERIC, HELPERS, LeakFree, calls, carrier,
                                    managed_list)

STR, NODE, OBJ, BYTES, SCENE = "CBE911FC", "F44BC945", "F372CE9B", "8A028265", "B2322C55"
OPTIONS = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_ImageRen_397D9354"
NODE_TYPE = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Node_F44BC945"


def helper(m8):
    return "SiApiList_" + m8


def names(m8):
    return [method for method, _ in calls(helper(m8))]


def arguments(m8, method):
    """The arguments after the list handle of each call of `method`."""
    return [args.split(", ", 1)[1] if ", " in args else ""
            for _, args in calls(helper(m8), method)]


def describe(items):
    return ARRAYS.tbg_array_describe(korvex_testbed.wrapper_handle(items))


def script(m8, method, answer):
    CONTROL.tb_script_result(HELPERS + helper(m8), method, answer)


def same_list(items):
    """Another wrapper of the managed List that `items` wraps."""
    return getattr(GENERIC, type(items).__name__)._cast_as(items).value


class SliceDeletionTest(LeakFree):
    KEYS = [slice(1, 3), slice(None, None, 2), slice(3, 0, -1), slice(None, None, -1),
            slice(None, None, -2), slice(4, None, -3), slice(5, 2), slice(-2, None),
            slice(0, 6, 4), slice(None, None, 2 ** 62), slice(-2 ** 62, 2 ** 62),
            slice(2 ** 62, None, -1), slice(1, 2)]

    def test_every_step_removes_what_a_list_removes(self):
        for key in self.KEYS:
            with self.subTest(key=key):
                values = list("abcdef")
                items = managed_list(STR, values)
                del items[key]
                del values[key]
                self.assertEqual(list(items), values)

    def test_a_run_is_named_by_its_lowest_index(self):
        # The managed List removes a run of adjacent elements from its
        # lowest index; any other step from the highest index down.
        for key, logged in ((slice(1, 3), "1, 2, -1"), (slice(None, None, 2), "4, 3, -2"),
                            (slice(3, 0, -1), "1, 3, -1"), (slice(None, None, -1), "0, 5, -1"),
                            (slice(4, 5), "4, 1, -1")):
            with self.subTest(key=key):
                items = managed_list(STR, list("abcde"))
                CONTROL.tb_call_log_clear()
                del items[key]
                self.assertEqual(arguments(STR, "MpRemoveItems"), [logged])

    def test_a_managed_failure_is_the_deletions_error(self):
        items = managed_list(NODE, [k.Node("a"), k.Node("b")])
        CONTROL.tb_throw_next(HELPERS + helper(NODE), "MpRemoveItems",
                              "System.InvalidOperationException", "refused")
        with self.assertRaisesRegex(RuntimeError, "refused"):
            del items[:]
        self.assertEqual(len(items), 2)


class WholeSourceTest(LeakFree):
    """"MpSetItems" and "SqInplaceConcat" take a List of the same element in
    one call; when the managed side declines, the elements are read from the
    source first and written one by one."""

    def test_slice_assignment_from_a_list_of_the_same_element(self):
        for declined in (False, True):
            with self.subTest(declined=declined):
                items = managed_list(STR, list("abcde"))
                source = managed_list(STR, list("XYZ"))
                if declined:
                    script(STR, "MpSetItems", "0")
                CONTROL.tb_call_log_clear()
                items[::2] = source
                self.assertEqual(list(items), list("XbYdZ"))
                self.assertEqual(arguments(STR, "MpSetItems")[0].split(", ")[-3:],
                                 ["0", "3", "2"])
                writes = arguments(STR, "SqSetItemNoChek")
                self.assertEqual(writes, ["0, 'X'", "2, 'Y'", "4, 'Z'"] if declined else [])
                CONTROL.tb_script_clear(None)

    def test_the_target_itself_or_an_alias_as_the_source(self):
        for declined in (False, True):
            for alias in (False, True):
                with self.subTest(declined=declined, alias=alias):
                    items = managed_list(STR, list("abcde"))
                    if declined:
                        script(STR, "MpSetItems", "0")
                    items[::-1] = same_list(items) if alias else items
                    self.assertEqual(list(items), list("edcba"))
                    items[1:4] = same_list(items)[2:5] if alias else items[2:5]
                    self.assertEqual(list(items), list("ecbaa"))
                    CONTROL.tb_script_clear(None)

    def test_a_list_of_another_element_is_declined(self):
        items = managed_list(STR, list("ab"))
        nodes = managed_list(NODE, [k.Node("n")])
        CONTROL.tb_call_log_clear()
        with self.assertRaisesRegex(TypeError, "^can't build String from 'korvex.kubrix.Node'$"):
            items[0:1] = nodes
        self.assertEqual(names(STR), ["SqLength", "MpSetItems"])
        self.assertEqual(list(items), ["a", "b"])
        with self.assertRaisesRegex(TypeError, "^can't build String from 'korvex.kubrix.Node'$"):
            items += nodes
        self.assertEqual(list(items), ["a", "b"])

    def test_extension_from_a_list_of_the_same_element(self):
        for declined in (False, True):
            with self.subTest(declined=declined):
                items = managed_list(STR, ["a"])
                source = managed_list(STR, ["b", "c"])
                if declined:
                    script(STR, "SqInplaceConcat", "0")
                CONTROL.tb_call_log_clear()
                result = items.__iadd__(source)
                # A declined source is read whole before the first append.
                adds = ["SqInplaceConcat", "SqLength", "SqGetItem", "SqGetItem", "EnsureCapacity",
                        "Add", "Add"]
                self.assertEqual(names(STR), adds if declined else ["SqInplaceConcat"])
                self.assertIs(result, items)
                self.assertEqual(list(items), list("abc"))
                CONTROL.tb_script_clear(None)

    def test_extension_with_itself_appends_what_it_held(self):
        for declined in (False, True):
            with self.subTest(declined=declined):
                items = managed_list(OBJ, [1, "b"])
                if declined:
                    script(OBJ, "SqInplaceConcat", "0")
                self.assertIsNone(items.extend(items))
                self.assertEqual(list(items), [1, "b", 1, "b"])
                items.extend(same_list(items))
                self.assertEqual(len(items), 8)
                CONTROL.tb_script_clear(None)


class ExtendTest(LeakFree):
    def test_room_is_announced_once_before_a_bulk_append(self):
        for source, announced in (([1, 2, 3], True), ((1, 2, 3), True), (range(1, 4), True),
                                  ("123", True), (iter([1, 2, 3]), False),
                                  ((v for v in (1, 2, 3)), False), ({1: 0, 2: 0, 3: 0}, False)):
            with self.subTest(source=type(source).__name__):
                items = managed_list(OBJ, ["x"])
                CONTROL.tb_call_log_clear()
                items.extend(source)
                logged = [m for m in names(OBJ) if m in ("EnsureCapacity", "Add")]
                self.assertEqual(logged, (["EnsureCapacity"] if announced else []) + ["Add"] * 3)
                if announced:
                    self.assertEqual(arguments(OBJ, "EnsureCapacity"), ["3"])
                self.assertEqual(len(items), 4)

    def test_what_cannot_be_appended(self):
        def failing():
            yield 1
            raise KeyError("from the generator")
        items = managed_list(OBJ, [])
        for source, error, text in ((5, ValueError, "argument must be iterable or sequence"),
                                    (failing(), KeyError, "from the generator"),
                                    ([1, object()], TypeError, "unknown variant type")):
            with self.subTest(source=source):
                with self.assertRaisesRegex(error, text):
                    items.extend(source)
        # The elements before a failing one stay added.
        self.assertEqual(list(items), [1, 1])
        with self.assertRaisesRegex(ValueError, "argument must be iterable or sequence"):
            items += 5

    def test_a_refused_room_ends_the_extension(self):
        items = managed_list(STR, [])
        CONTROL.tb_throw_next(HELPERS + helper(STR), "EnsureCapacity",
                              "System.OutOfMemoryException", "no room")
        with self.assertRaisesRegex(RuntimeError, "no room"):
            items.extend(["a", "b"])
        self.assertEqual(len(items), 0)


class StatusTest(LeakFree):
    """The managed helper answers 0 or 2 (1 for an empty list's "Pop");
    anything else fails, with the managed error, or RuntimeError when none
    came."""

    OPERATIONS = [
        ("SqGetItem", lambda x: x[0], IndexError, "list index out of range"),
        ("SqSetItem", lambda x: x.__setitem__(0, "q"), IndexError, "list index out of range"),
        ("RemoveAt", lambda x: x.__delitem__(0), IndexError, "list index out of range"),
        ("Pop", lambda x: x.pop(), IndexError, "pop index out of range"),
    ]

    def test_statuses(self):
        for method, run, error, text in self.OPERATIONS:
            with self.subTest(method=method):
                items = managed_list(STR, ["a", "b"])
                script(STR, method, "2")
                with self.assertRaisesRegex(error, "^%s$" % text):
                    run(items)
                script(STR, method, "1" if method != "Pop" else "3")
                with self.assertRaisesRegex(RuntimeError, "^%s failed with status" % method):
                    run(items)
                CONTROL.tb_script_clear(None)
                CONTROL.tb_throw_next(HELPERS + helper(STR), method, "System.Exception", "managed")
                with self.assertRaisesRegex(RuntimeError, "managed"):
                    run(items)
                self.assertEqual(list(items), ["a", "b"])

    def test_pop_statuses(self):
        items = managed_list(NODE, [])
        with self.assertRaisesRegex(IndexError, "^pop from empty list$"):
            items.pop()
        items.append(k.Node("a"))
        with self.assertRaisesRegex(IndexError, "^pop index out of range$"):
            items.pop(1)
        self.assertEqual(items.pop(-1).name, "a")

    def test_a_dead_list_fails_through_the_exception_callback(self):
        items = GENERIC._ListWrapper_CBE911FC.__new__(GENERIC._ListWrapper_CBE911FC)
        for run in (len, lambda x: x[0], lambda x: x.append("a"), lambda x: x.pop(),
                    lambda x: x[:]):
            with self.subTest(run=run):
                with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
                    run(items)


class ConverterTest(LeakFree):
    """`wrpPygn_conv_py_to_clr_list_CBE911FC` through the setter of
    ImageRenderOptions.asset_directories."""

    def setUp(self):
        self.options = k.ImageRenderOptions()
        self.options.asset_directories = ["kept"]
        super().setUp()

    def tearDown(self):
        super().tearDown()
        del self.options

    def logged(self):
        return [a.split(", ", 1)[1] for m, a in calls(OPTIONS) if m == "set_AssetDirectories"]

    def test_what_is_taken(self):
        class Sub(list):
            pass
        rows = [
            (["a", "b"], "variant(2, ['a', 'b'])", ["a", "b"]),
            (Sub(["a"]), "variant(2, ['a'])", ["a"]),
            (("a", None), "variant(3, ['a', null])", ["a", None]),
            ("ab", "variant(3, ['a', 'b'])", ["a", "b"]),
            ([], "variant(2, [])", []),
        ]
        for value, logged, read in rows:
            with self.subTest(value=value):
                CONTROL.tb_call_log_clear()
                self.options.asset_directories = value
                self.assertEqual(self.logged(), [logged])
                self.assertIsInstance(self.options.asset_directories,
                                      GENERIC._ListWrapper_CBE911FC)
                self.assertEqual(list(self.options.asset_directories), read)

    def test_none_and_a_list_wrapper(self):
        self.options.asset_directories = None
        self.assertIsNone(self.options.asset_directories)
        directories = managed_list(STR, ["x"])
        CONTROL.tb_call_log_clear()
        self.options.asset_directories = directories
        self.assertEqual(self.logged(), ["variant(0, %s)" % describe_handle(directories)])
        directories.append("y")  # the same managed List
        self.assertEqual(list(self.options.asset_directories), ["x", "y"])
        self.assertEqual(self.options.asset_directories, directories)

    def test_what_is_refused(self):
        rows = [
            ((v for v in "ab"), "generator"), ({"a"}, "set"), (5, "int"),
            (k.utilities.Vector3(1, 2, 3), "korvex.kubrix.utilities.Vector3"),
            (k.Node(), "korvex.kubrix.Node"),
            (carrier().extensions, "korvex.kubrix._marlux._generic._ArrayWrapper_CBE911FC"),
            (managed_list(NODE, []), "korvex.kubrix._marlux._generic._ListWrapper_F44BC945"),
        ]
        for value, name in rows:
            with self.subTest(value=name):
                CONTROL.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    self.options.asset_directories = value
                self.assertEqual(str(caught.exception), "can't build List value from '%s'" % name)
                self.assertEqual(self.logged(), [])
        self.assertEqual(list(self.options.asset_directories), ["kept"])

    def test_items_refused_by_the_managed_call(self):
        # A Python list is read by the managed side; an item its reader
        # refuses is that call's error.
        for value, name in ((range(2), "int"), (["a", 1], "int"), (("a", b"b"), "bytes")):
            with self.subTest(value=value):
                CONTROL.tb_call_log_clear()
                with korvex_testbed.raises_callback_error(self, TypeError,
                                                          "can't build String from '%s'" % name):
                    self.options.asset_directories = value
                self.assertEqual(len(self.logged()), 1)
        self.assertEqual(list(self.options.asset_directories), ["kept"])

    def test_assignability_failure_is_not_a_refusal(self):
        CONTROL.tb_throw_next(HELPERS + helper(STR), "btp_IsAssignable", "System.Exception",
                              "assignability failed")
        with self.assertRaises(TypeError) as caught:
            self.options.asset_directories = k.Node()
        self.assertEqual(str(caught.exception), "can't build List value from 'korvex.kubrix.Node'")
        self.assertIsInstance(caught.exception.__cause__, RuntimeError)
        self.assertIn("assignability failed", str(caught.exception.__cause__))

    def test_deletion_calls_nothing(self):
        CONTROL.tb_call_log_clear()
        with self.assertRaises(TypeError):
            del self.options.asset_directories
        self.assertEqual(self.logged(), [])


def describe_handle(items):
    """How the call log names the managed List of a wrapper."""
    CONTROL.tb_call_log_clear()
    len(items)
    return calls(helper(type(items).__name__[-8:]), "SqLength")[0][1]


class MembersTest(LeakFree):
    def test_parent_nodes(self):
        entity = k.profiles.CircleShape()
        self.assertEqual(list(entity.parent_nodes), [])
        made, given, added = k.Node("made", entity), k.Node("given"), k.Node("added")
        given.entity = entity
        added.add_entity(entity)
        parents = entity.parent_nodes
        self.assertIsInstance(parents, GENERIC._ListWrapper_F44BC945)
        self.assertEqual([type(n) for n in parents], [k.Node] * 3)
        self.assertEqual(list(parents), [made, given, added])
        self.assertIsNot(entity.parent_nodes, parents)
        given.entity = None
        del made, parents
        gc.collect()
        self.assertEqual([n.name for n in entity.parent_nodes], ["added"])

    def test_select_objects(self):
        root = k.Node()
        children = [k.Node(name) for name in "aba"]
        for child in children:
            root.add_child_node(child)
        selected = root.select_objects("a")
        self.assertIsInstance(selected, GENERIC._ListWrapper_F372CE9B)
        self.assertEqual(list(selected), [children[0], children[2]])
        self.assertEqual(len(root.select_objects("*")), 3)
        self.assertEqual(list(root.select_objects("c")), [])
        selected.append(2.5)
        self.assertEqual(selected[-1], 2.5)
        with self.assertRaisesRegex(RuntimeError, "ArgumentNullException"):
            root.select_objects(None)

    def test_asset_directories(self):
        options = k.ImageRenderOptions()
        directories = options.asset_directories
        self.assertEqual(list(directories), [])
        directories += ["textures", "models"]
        # The options keep one List: a change is seen at once.
        self.assertEqual(list(options.asset_directories), ["textures", "models"])
        self.assertEqual(options.asset_directories, directories)

    def test_lists_returned_with_an_error_are_given_back(self):
        # The managed side writes the List and reports an exception as well.
        options, root = k.ImageRenderOptions(), k.Node()
        root.add_child_node(k.Node("a"))
        for binding, entry, call in (
                (OPTIONS, "get_AssetDirectories", lambda: options.asset_directories),
                (NODE_TYPE, "call_000_SelectObjects", lambda: root.select_objects("*"))):
            with self.subTest(entry=entry):
                live = CONTROL.tb_live_handles()
                CONTROL.tb_script_result(binding, entry + "#despite_throw", "1")
                CONTROL.tb_throw_next(binding, entry, "System.InvalidOperationException", "no")
                with self.assertRaisesRegex(RuntimeError, "no"):
                    call()
                CONTROL.tb_script_result(binding, entry + "#despite_throw", None)
                self.assertEqual(CONTROL.tb_live_handles(), live)


class HugeIndexTest(LeakFree):
    """Indexes and bounds wider than 32 bits are never cut."""

    def test_out_of_range_without_a_managed_call(self):
        rows = [
            (lambda x: x[2 ** 32], "list index out of range"),
            (lambda x: x[-2 ** 32], "list index out of range"),
            (lambda x: x.__setitem__(2 ** 32, "z"), "list index out of range"),
            (lambda x: x.__delitem__(2 ** 32 + 1), "list index out of range"),
            (lambda x: x.pop(2 ** 32), "pop index out of range"),
            (lambda x: x.pop(-2 ** 40), "pop index out of range"),
        ]
        items = managed_list(STR, list("abc"))
        for run, text in rows:
            with self.subTest(text=text):
                CONTROL.tb_call_log_clear()
                with self.assertRaisesRegex(IndexError, "^%s$" % text):
                    run(items)
                self.assertEqual([m for m in names(STR) if m != "SqLength"], [])
        self.assertEqual(list(items), list("abc"))

    def test_insert_and_index_bounds_clamp(self):
        items = managed_list(STR, list("abc"))
        values = list("abc")
        for index in (2 ** 40, -2 ** 40, 2 ** 31, -2 ** 31 - 1):
            items.insert(index, str(index))
            values.insert(index, str(index))
        self.assertEqual(list(items), values)
        CONTROL.tb_call_log_clear()
        self.assertEqual(items.index("a", -2 ** 40, 2 ** 40), values.index("a", -2 ** 40, 2 ** 40))
        self.assertEqual(arguments(STR, "IndexBy"), ["1, -2147483648, 1, 2147483647, 'a'"])
        # Bounds beyond any index, as a list takes them.
        self.assertEqual(items.index("a", -2 ** 70, 2 ** 70), values.index("a", -2 ** 70, 2 ** 70))
        with self.assertRaisesRegex(ValueError, "^value is not in list$"):
            items.index("a", 2 ** 40)

    def test_repetition_beyond_memory(self):
        items = managed_list(STR, list("abc"))
        for run in (lambda x: x * 2 ** 62, lambda x: 2 ** 62 * x, lambda x: x.__imul__(2 ** 62)):
            CONTROL.tb_call_log_clear()
            with self.assertRaises(MemoryError):
                run(items)
            self.assertEqual(names(STR), ["SqLength"])
        self.assertEqual(list(items), list("abc"))
        self.assertEqual(managed_list(STR, []) * 2 ** 62, [])


class UnbuiltElementTest(LeakFree):
    """A ready element (str, bytearray, object) that comes back as no object
    at all, and a negative length, fail with RuntimeError."""

    def test_unbuilt_elements(self):
        for m8, value in ((STR, "a"), (BYTES, b"a"), (OBJ, 1)):
            items = managed_list(m8, [value, value])
            script(m8, "#unbuilt", "1")
            for run in (lambda x: x[0], lambda x: x.pop(), lambda x: x.copy(), lambda x: x[::-1],
                        lambda x: x + [], lambda x: x * 2):
                with self.subTest(m8=m8, run=run):
                    with self.assertRaises(RuntimeError):
                        run(items)
            CONTROL.tb_script_clear(None)
            self.assertEqual(len(items), 2)  # the pop read its element before removing it

    def test_a_negative_length(self):
        items = managed_list(STR, ["a"])
        script(STR, "SqLength", "-1")
        for run in (len, lambda x: x.length, lambda x: x[0], lambda x: x[:], lambda x: x * 2,
                    lambda x: x.__delitem__(slice(None))):
            with self.subTest(run=run):
                with self.assertRaisesRegex(RuntimeError, "SqLength"):
                    run(items)


class PopNoneTest(LeakFree):
    def test_pop_none_removes_the_last_element(self):
        items = managed_list(STR, list("abc"))
        CONTROL.tb_call_log_clear()
        self.assertEqual(items.pop(None), "c")
        self.assertEqual(arguments(STR, "Pop"), ["0, 0, ptr"])
        self.assertEqual(items.pop(0), "a")
        self.assertEqual(list(items), ["b"])
        with self.assertRaisesRegex(TypeError, "^argument should be integer or None, not 'str'$"):
            items.pop("a")


class ChangingSourceTest(LeakFree):
    """A list or tuple source whose element conversion runs Python code that
    empties it is read from what it held when the operation began."""

    def emptying(self, source):
        class Clearing(str):
            @property
            def __class__(self):
                del source[:]
                return str
        return Clearing("b")

    def test_slice_assignment_and_extension(self):
        for operation in ("slice", "extend", "concat"):
            with self.subTest(operation=operation):
                source = ["a"]
                source += [self.emptying(source), "c"]
                items = managed_list(OBJ, list("xyz"))
                if operation == "slice":
                    items[0:3] = source
                elif operation == "extend":
                    del items[:]
                    items.extend(source)
                else:
                    del items[:]
                    items += source
                self.assertEqual(list(items), ["a", "b", "c"])
                self.assertEqual(source, [])


class ReferenceTest(LeakFree):
    def test_elements_are_held_only_while_in_use(self):
        value = "a value held by this test only"
        items = managed_list(OBJ, [])
        before = sys.getrefcount(value)
        for run in (lambda: items.append(value), lambda: items.insert(0, value),
                    lambda: items.extend([value, value]), lambda: items.__setitem__(0, value),
                    lambda: items.__setitem__(slice(0, 2), (value, value)),
                    lambda: value in items, lambda: items.index(value), lambda: items.count(value),
                    lambda: items.remove(value)):
            run()
        self.assertEqual(sys.getrefcount(value), before)
        read = items[:]
        self.assertEqual(read, [value] * 3)
        self.assertIsNot(read[0], value)  # built anew by the managed side

    def test_failures_give_back_what_they_took(self):
        nodes = [k.Node("a"), k.Node("b")]
        counts = [sys.getrefcount(n) for n in nodes]
        items = managed_list(NODE, nodes)
        for run in (lambda x: x.extend([nodes[0], 1]),
                    lambda x: x.__setitem__(slice(0, 2), [nodes[1], 2]),
                    lambda x: x.insert(0, "a"), lambda x: x.remove(3)):
            with self.assertRaisesRegex(TypeError, "can't build Node value from"):
                run(items)
        script(NODE, "SqGetItem", "1")
        with self.assertRaises(RuntimeError):
            items[0]
        CONTROL.tb_script_clear(None)
        del items
        gc.collect()
        self.assertEqual([sys.getrefcount(n) for n in nodes], counts)


UNUSABLE = """
import gc, json
import korvex.kubrix as k
import korvex_testbed
ctl = korvex_testbed.control()
entity = k.profiles.CircleShape()
node = k.Node("n", entity)
gc.collect()
before = ctl.tb_live_handles()
errors = []
for attempt in range(2):
    try:
        entity.parent_nodes
    except TypeError as error:
        errors.append(korvex_testbed.error_chain(error))
gc.collect()
print(json.dumps([errors, ctl.tb_live_handles() - before]))
"""


class UnusableListTest(unittest.TestCase):
    """A List result of a type whose binding failed: the validity error
    (its own helper's unchained, its enumerable's chained), the same each
    time, and the managed List given back."""

    def test_list_results_of_an_unusable_type(self):
        enumerable = HELPERS + "SiApiEnumerable_" + NODE
        for removed, chained in ((HELPERS + helper(NODE) + "::EnsureCapacity", False),
                                 (HELPERS + helper(NODE) + "::btp_AreSameProtoType", False),
                                 (enumerable + "::GetEnumerator", True)):
            with self.subTest(removed=removed):
                env = {"KORVEX_TESTBED_REMOVE": "WrpInterop.Korvex.Kubrix!" + removed}
                errors, leaked = korvex_testbed.run_fresh_json(UNUSABLE, env=env)
                self.assertEqual(leaked, 0)
                self.assertEqual(len(errors), 2)
                self.assertEqual(errors[0], errors[1])
                method = removed.split("::")[1]
                self.assertIn("Method '%s' not found" % method, errors[0][-1][1])
                self.assertEqual(len(errors[0]), 2 if chained else 1)
                if chained:
                    self.assertEqual(errors[0][0], [
                        "TypeError", "one or more refereced type is not initialized"])


if __name__ == "__main__":
    unittest.main()
