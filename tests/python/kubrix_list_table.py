"""The case table of the 3D module's generic arrays and lists against a
plain Python list: one table of element forms (numbers, strings, byte
arrays, objects, structs, nested int32 arrays, classes), each row read and
changed through every operation of its wrapper and through the same
operation on a list holding the same values. Where the wrappers differ from
a list on purpose (fixed-size arrays, slice assignment of the slice's own
length, their own messages), the row says what they do instead. A suite
runs the read, write and list-method cases over these rows, or over its own
rows in their place (`TableCase.rows`)."""

import korvex.kubrix as k

from korvex_testbed import LeakFree
from kubrix_generic_fixture import GENERIC, managed_array, managed_list


def v3(*xyz):
    return k.utilities.Vector3(*xyz)


def v4(*xyzw):
    return k.utilities.Vector4(*xyzw)


SEGMENT = k.entities.CompositeCurve.Segment


def ints(values):
    return managed_array("A4A29720", values)


# kind, element identifier, a factory of the values (the same values for the
# wrapper and the model, None a null element), a value not among them, a
# value the element converter refuses, the Python class of a non-null
# element (None: compared by value only), sortable.
ROWS = [
    ("array", "A4A29720", lambda: [3, -1, 2 ** 31 - 1, -2 ** 31, 3], 9, "x", int, True),
    ("array", "1BA766B5", lambda: [1.5, -2.0, 0.25, 1.5], 9.0, "x", float, True),
    ("array", "57AC8DC4", lambda: [7, 0, 65535, 7], 9, -1, int, True),
    ("array", "CBE911FC", lambda: ["b", "", "\u00e9\u2603", "b", None], "z", 5, str, False),
    ("array", "361B67C0", lambda: [v3(1, 2, 3), v3(0, 0, 0), v3(1, 2, 3)], v3(9, 9, 9), 5,
     k.utilities.Vector3, False),
    ("array", "29B75A02", lambda: [v4(1, 2, 3, 4), v4(0, 0, 0, 0)], v4(9, 9, 9, 9), 5,
     k.utilities.Vector4, False),
    ("array", "DAF680C1", lambda: [ints([1, 2]), None, ints([])], None, 5,
     GENERIC._ArrayWrapper_A4A29720, False),
    ("list", "CBE911FC", lambda: ["b", "a", "", "b", None], "z", 5, str, False),
    ("list", "8A028265", lambda: [bytearray(b"ab"), bytearray(), bytearray(b"ab")],
     bytearray(b"zz"), 5, bytearray, False),
    ("list", "F372CE9B", lambda: [1, "s", 2.5, None, False], "zz", object(), None, False),
    ("list", "F44BC945", lambda: [k.Node("a"), None, k.Node("b")], k.Node("z"), 5, k.Node,
     False),
    ("list", "B2322C55", lambda: [k.Scene(), k.Scene()], k.Scene(), 5, k.Scene, False),
    ("list", "40FCDDB9", lambda: [SEGMENT(), None, SEGMENT()], SEGMENT(), 5, SEGMENT, False),
]

# The element converters' refusals (the lists' messages are fixed).
REFUSED = {
    ("list", "CBE911FC"): "can't build String from 'int'",
    ("list", "8A028265"): "can't build byte[] from 'int'",
    ("list", "F372CE9B"): "unknown variant type",
    ("list", "F44BC945"): "can't build Node value from 'int'",
    ("list", "B2322C55"): "can't build Scene value from 'int'",
    ("list", "40FCDDB9"): "can't build Segment value from 'int'",
}


def outcome(action, target):
    """('ok', result) or ('error', type, text) of action(target)."""
    try:
        result = action(target)
    except Exception as error:  # noqa: BLE001 - compared below
        return ("error", type(error), str(error))
    return ("ok", "self" if result is target else result)


class TableCase(LeakFree):
    def rows(self, kinds=("array", "list")):
        """(label, wrapper, model, row) of each row, freshly made."""
        for kind, m8, values, missing, refused, cls, sortable in ROWS:
            if kind not in kinds:
                continue
            model = values()
            label = "%s %s" % (kind, m8)
            wrapper = None
            with self.subTest(label, made=True):  # a row that cannot be made fails alone
                wrapper = (managed_array if kind == "array" else managed_list)(m8, model)
                expected = "_%sWrapper_%s" % ("Array" if kind == "array" else "List", m8)
                self.assertIs(type(wrapper), getattr(GENERIC, expected), label)
            if wrapper is not None:
                yield label, wrapper, model, (kind, m8, missing, refused, cls, sortable)

    def check_same(self, label, x, model, action):
        """action gives on the wrapper what it gives on the model, and both
        hold the same elements afterwards."""
        self.assertEqual(outcome(action, x), outcome(action, model), label)
        self.assertEqual(x[:], model, label)

    def check_error(self, action, kind, text):
        with self.assertRaises(kind) as caught:
            action()
        if text is not None:
            self.assertEqual(str(caught.exception), text)


class ReadTest(TableCase):
    def test_indexes(self):
        for label, x, model, (kind, m8, _, _, cls, _) in self.rows():
            with self.subTest(label):
                n = len(model)
                self.assertEqual((len(x), x.length), (n, n))
                for i in range(-n, n):
                    got = x[i]
                    self.assertEqual(got, model[i], (label, i))
                    if model[i] is None:
                        self.assertIsNone(got)
                    elif cls is not None:
                        self.assertIs(type(got), cls, label)  # the declared class
                self.assertEqual((x[True], x[False]), (model[1], model[0]))
                for bad in (n, -n - 1, 2 ** 31, -2 ** 31 - 1, 2 ** 32, 2 ** 40, -2 ** 63):
                    self.check_error(lambda: x[bad], IndexError, "list index out of range")
                for key, name in (("1", "str"), (1.0, "float"), (None, "NoneType")):
                    self.check_error(lambda: x[key], TypeError,
                                     "list indices must be integers or slices, not " + name)

    def test_slices_of_every_step(self):
        for label, x, model, _ in self.rows():
            with self.subTest(label):
                n = len(model)
                for start in (None, 0, 1, -1, n + 3, -n - 3, 2 ** 40):
                    for stop in (None, 0, 2, -1, n + 3, -2 ** 40):
                        for step in (None, 1, 2, -1, -2, 3, 2 ** 40):
                            key = slice(start, stop, step)
                            got = x[key]
                            self.assertIs(type(got), list)
                            self.assertEqual(got, model[key], (label, key))
                self.check_error(lambda: x[::0], ValueError, "slice step cannot be zero")

    def test_new_lists(self):
        for label, x, model, (_, _, _, _, cls, _) in self.rows():
            with self.subTest(label):
                n = len(model)
                for action in (lambda s: s.copy(), lambda s: s * 2, lambda s: 2 * s,
                               lambda s: s * 0, lambda s: s * -3):
                    got = action(x)
                    self.assertIs(type(got), list)
                    self.assertEqual(got, action(model), label)
                for other in ([7], (7, None), iter([7]), (v for v in [7]), {7: 8}, {7}, [],
                              range(2)):
                    expected = model + list(other)
                    if not isinstance(other, (list, tuple, dict, set, range)):
                        other = iter(expected[n:])  # the first list() used it up
                    got = x + other
                    self.assertIs(type(got), list)
                    self.assertEqual(got, expected, (label, other))
                # The right operand's items are taken as they are.
                self.assertEqual(x + "xy", model + ["x", "y"])
                self.check_error(lambda: x + 5, ValueError,
                                 "argument must be iterable or sequence")
                twice = x * 2
                if n and cls is not None and model[0] is not None:
                    self.assertIs(twice[0], twice[n])  # read once, shared
                self.assertEqual(list(x), model)
                self.assertEqual(x[:], model)  # the wrapper itself is unchanged

    def test_searches(self):
        for label, x, model, (kind, m8, missing, refused, _, _) in self.rows():
            with self.subTest(label):
                for value in model:
                    if value is None:
                        continue
                    for action in (lambda s: s.index(value), lambda s: s.count(value),
                                   lambda s: value in s):
                        self.assertEqual(action(x), action(model), (label, value))
                    self.assertIs(x.contains(value), True)
                    self.assertEqual(x.index(value, 0, len(model)),
                                     model.index(value, 0, len(model)))
                    self.assertEqual(x.index(value, -len(model)), model.index(value, -len(model)))
                if missing is not None:
                    self.assertEqual((x.count(missing), missing in x, x.contains(missing)),
                                     (0, False, False))
                    self.check_error(lambda: x.index(missing), ValueError, "value is not in list")
                # A value that cannot become an element raises; it is not absent.
                text = REFUSED.get((kind, m8))
                for action in (lambda: refused in x, lambda: x.count(refused),
                               lambda: x.index(refused), lambda: x.contains(refused)):
                    self.check_error(action, (TypeError, OverflowError), text)
                self.assertRaises(TypeError, lambda: x.index(missing, start=0))


class WriteTest(TableCase):
    def test_item_and_slice_assignment(self):
        for label, x, model, (kind, m8, missing, refused, _, _) in self.rows():
            with self.subTest(label):
                n = len(model)
                last = model[-1]
                self.check_same(label, x, model, lambda s: s.__setitem__(0, last))
                self.check_same(label, x, model, lambda s: s.__setitem__(-1, model[1]))
                self.check_same(label, x, model, lambda s: s.__setitem__(True, model[0]))
                for key in (slice(None, None, 2), slice(None, None, -1), slice(1, None),
                            slice(None, None, -2), slice(n, 0, -1)):
                    source = model[key][::-1]
                    self.check_same(label, x, model, lambda s: s.__setitem__(key, source))
                    self.check_same(label, x, model,
                                    lambda s: s.__setitem__(key, tuple(source)))
                self.check_same(label, x, model, lambda s: s.__setitem__(slice(1, 1), []))
                before = model[:]
                # A slice assignment never changes the length, whatever the step.
                for key, size in ((slice(0, 2), 1), (slice(0, 0), 1), (slice(None), n + 1)):
                    self.check_error(lambda: x.__setitem__(key, [last] * size), ValueError,
                                     "attempt to assign sequence of size %d to extended slice "
                                     "of size %d" % (size, len(model[key])))
                for source in (iter(model), (v for v in model), set()):
                    self.check_error(lambda: x.__setitem__(slice(None), source), TypeError,
                                     "must assign iterable to extended slice")
                for bad in (n, -n - 1, 2 ** 32, -2 ** 40):
                    self.check_error(lambda: x.__setitem__(bad, last), IndexError,
                                     "list index out of range")
                self.check_error(lambda: x.__setitem__("a", last), TypeError,
                                 "list indices must be integers or slices, not str")
                self.check_error(lambda: x.__setitem__(0, refused), (TypeError, OverflowError),
                                 REFUSED.get((kind, m8)))
                self.assertEqual(x[:], before)
                # A refused item stops the write before anything is written:
                # every item converts first.
                if n >= 2:
                    with self.assertRaises((TypeError, OverflowError)):
                        x[0:2] = [model[1], refused]
                    self.assertEqual(x[:], before)

    def test_arrays_keep_their_length(self):
        for label, x, model, _ in self.rows(("array",)):
            with self.subTest(label):
                for key in (0, -1, slice(None), slice(0, 0), slice(None, None, 2)):
                    self.check_error(lambda: x.__delitem__(key), ValueError,
                                     "elements removing not supported")
                for action in (lambda: x.append(model[0]), lambda: x.extend(model),
                               lambda: x.pop(), lambda: x.clear()):
                    self.assertRaises(AttributeError, action)
                y = x
                y += [model[0]]  # no in-place concatenation: a new list
                self.assertIs(type(y), list)
                self.assertEqual(y, model + [model[0]])
                y = x
                y *= 2
                self.assertEqual(y, model * 2)
                self.assertEqual(x[:], model)

    def test_reverse_and_sort(self):
        for label, x, model, (_, _, _, _, _, sortable) in self.rows():
            with self.subTest(label):
                self.check_same(label, x, model, lambda s: s.reverse())
                if sortable:
                    self.check_same(label, x, model, lambda s: s.sort())
                    self.check_same(label, x, model, lambda s: s.sort(reverse=True))
                    self.assertIsNone(x.sort(None, False))
                    model.sort()
                    self.assertEqual(x[:], model)
                    x.reverse()
                    self.assertIsNone(x.sort(reverse=[]))  # any truth value
                    self.assertEqual(x[:], model)
                before = x[:]
                self.check_error(lambda: x.sort(key=len), ValueError,
                                 "custom sorting key is not supported")
                self.assertRaises(TypeError, lambda: x.sort(None, False, 1))
                self.assertEqual(x[:], before)


class ListMethodsTest(TableCase):
    def test_methods_as_a_list_has_them(self):
        for label, x, model, (_, _, missing, _, _, _) in self.rows(("list",)):
            with self.subTest(label):
                n = len(model)
                extra = model[0]
                actions = [
                    lambda s: s.append(extra), lambda s: s.insert(0, extra),
                    lambda s: s.insert(-1, extra), lambda s: s.insert(2 ** 40, extra),
                    lambda s: s.insert(-2 ** 40, extra), lambda s: s.insert(True, extra),
                    lambda s: s.pop(), lambda s: s.pop(0), lambda s: s.pop(-1),
                    lambda s: s.pop(1), lambda s: s.remove(extra),
                    lambda s: s.extend([extra, extra]), lambda s: s.extend((extra,)),
                    lambda s: s.extend(iter([extra])), lambda s: s.extend(v for v in [extra]),
                    lambda s: s.extend({extra: 1} if extra is not None else []),
                    lambda s: s.extend(s), lambda s: s.extend([]),
                    lambda s: s.__delitem__(0), lambda s: s.__delitem__(-1),
                    lambda s: s.__delitem__(slice(1, 3)),
                    lambda s: s.__delitem__(slice(None, None, 2)),
                    lambda s: s.__delitem__(slice(3, 0, -1)),
                    lambda s: s.__delitem__(slice(None, None, -3)),
                    lambda s: s.__delitem__(slice(5, 2)), lambda s: s.__delitem__(slice(None)),
                    lambda s: s.__iadd__([extra]), lambda s: s.__iadd__((extra, extra)),
                    lambda s: s.__imul__(2), lambda s: s.__imul__(1),
                    lambda s: s.pop(n + 9), lambda s: s.pop(-2 ** 40), lambda s: s.pop(2 ** 40),
                    lambda s: s.remove(missing), lambda s: s.clear(), lambda s: s.pop(),
                    lambda s: s.__imul__(0), lambda s: s.__imul__(-2),
                ]
                for number, action in enumerate(actions):
                    if number == len(actions) - 2:  # restart from the values after clear()
                        x.extend(model[:0] + [extra, extra])
                        model.extend([extra, extra])
                    self.check_same((label, number), x, model, action)
                self.assertEqual(len(x), 0)

    def test_list_refusals_and_their_messages(self):
        for label, x, model, (kind, m8, _, refused, _, _) in self.rows(("list",)):
            with self.subTest(label):
                text = REFUSED[(kind, m8)]
                rows = [
                    (lambda: x.append(refused), TypeError, text),
                    (lambda: x.insert(0, refused), TypeError, text),
                    (lambda: x.remove(refused), TypeError, text),
                    (lambda: x.pop("a"), TypeError,
                     "argument should be integer or None, not 'str'"),
                    (lambda: x.pop(1.0), TypeError,
                     "argument should be integer or None, not 'float'"),
                    (lambda: x.pop(1, 2), TypeError, "pop() takes at most 1 argument (2 given)"),
                    (lambda: x.insert(0), TypeError, None),
                    (lambda: x.insert("a", model[0]), TypeError, None),
                    (lambda: x.extend(5), ValueError, "argument must be iterable or sequence"),
                    (lambda: x.__iadd__(5), ValueError, "argument must be iterable or sequence"),
                    (lambda: x.__setitem__(slice(0, 0), [model[0]]), ValueError,
                     "attempt to assign sequence of size 1 to extended slice of size 0"),
                    (lambda: x.__delitem__("a"), TypeError,
                     "list indices must be integers or slices, not str"),
                    (lambda: x.__delitem__(len(model)), IndexError, "list index out of range"),
                    (lambda: x.__delitem__(-2 ** 40), IndexError, "list index out of range"),
                    (lambda: x.pop(2 ** 63), OverflowError, None),
                    (lambda: setattr(x, "length", 3), AttributeError, None),
                ]
                for action, error, message in rows:
                    self.check_error(action, error, message)
                self.assertEqual(x[:], model)
                # Items before a refused one stay added.
                with self.assertRaises(TypeError):
                    x.extend([model[0], refused, model[0]])
                self.assertEqual(x[:], model + [model[0]])
                x.clear()
                self.check_error(lambda: x.pop(), IndexError, "pop from empty list")
                self.check_error(lambda: x.pop(0), IndexError, "pop from empty list")

    def test_pop_none_removes_the_last_element(self):
        for label, x, model, _ in self.rows(("list",)):
            with self.subTest(label):
                self.assertEqual(x.pop(None), model[-1])
                self.assertEqual(x[:], model[:-1])

    def test_in_place_operators_keep_the_object(self):
        for label, x, model, _ in self.rows(("list",)):
            with self.subTest(label):
                y = x
                y += model[:1]
                self.assertIs(y, x)
                y *= 2
                self.assertIs(y, x)
                self.assertEqual(x[:], (model + model[:1]) * 2)
