"""The operation tables of the placeholder list wrappers, each row run side
by side on a wrapper and on a plain list of the same elements: indexing,
slices, assignment and the list methods, over the base elements."""

BASE = [5, 1, 4, 1, 3, 9]
HUGE = (2 ** 32, 2 ** 62, -2 ** 32, -2 ** 62)


def set_item(key, value):
    def run(x):
        x[key] = value
    return run


def del_item(key):
    def run(x):
        del x[key]
    return run


def iadd(other):
    def run(x):
        y = x
        y += other
        return y is x
    return run


def imul(count):
    def run(x):
        y = x
        y *= count
        return y is x
    return run


# (name, operation, how the wrapper differs): None when it agrees with list,
# "pops the last", ("gives", result), or the (type, text) of what it raises.
INDEXING = [
    ("len", len, None),
    ("first", lambda x: x[0], None),
    ("last", lambda x: x[-1], None),
    ("past the end", lambda x: x[6], None),
    ("before the start", lambda x: x[-7], None),
    ("index from __index__", lambda x: x[True], None),
    ("not an index", lambda x: x["a"], None),
    ("float index", lambda x: x[1.0], None),
] + [("huge index %d" % i, (lambda i: lambda x: x[i])(i), None) for i in HUGE] + [
    ("index beyond ssize_t", lambda x: x[2 ** 64], None),
]

SLICES = [("slice [%r:%r:%r]" % s, (lambda s: lambda x: x[slice(*s)])(s), None) for s in [
    (None, None, None), (1, 4, None), (None, None, 2), (None, None, -1), (4, 1, -1),
    (10, None, None), (-100, 100, None), (None, None, 3), (5, 1, None), (-2, None, None),
    (None, None, -2), (1, -1, 2), (None, None, 2 ** 62), (None, None, -2 ** 62),
    (-2 ** 62, 2 ** 62, None), (2 ** 62, -2 ** 62, -1), (3, 3, None),
]]

# The wrapper words every index error alike.
ASSIGNMENT_INDEX = (IndexError, "list index out of range")

ASSIGNMENT = [
    ("set first", set_item(0, 7), None),
    ("set last", set_item(-1, "z"), None),
    ("set past the end", set_item(6, 7), ASSIGNMENT_INDEX),
    ("set before the start", set_item(-7, 7), ASSIGNMENT_INDEX),
    ("set not an index", set_item("a", 7), None),
] + [("set huge %d" % i, set_item(i, 7), ASSIGNMENT_INDEX) for i in HUGE] + [
    ("set unconvertible", set_item(0, object()), (TypeError, "unknown variant type")),
    ("delete first", del_item(0), None),
    ("delete last", del_item(-1), None),
    ("delete past the end", del_item(6), ASSIGNMENT_INDEX),
] + [("delete huge %d" % i, del_item(i), ASSIGNMENT_INDEX) for i in HUGE] + [
    ("slice assign every second", set_item(slice(None, None, 2), [7, 8, 9]), None),
    ("slice assign tuple", set_item(slice(1, 3), (7, 8)), None),
    ("slice assign reversed", set_item(slice(None, None, -1), "abcdef"), None),
    ("slice assign from range", set_item(slice(0, 3), range(3)), None),
    ("slice assign empty", set_item(slice(2, 2), []), None),
    ("slice assign wrong size, extended", set_item(slice(None, None, 2), [1]), None),
    ("slice assign growing",  set_item(slice(0, 2), [7, 8, 9]),
     (ValueError, "attempt to assign sequence of size 3 to extended slice of size 2")),
    ("slice assign shrinking",  set_item(slice(0, 3), [7]),
     (ValueError, "attempt to assign sequence of size 1 to extended slice of size 3")),
    ("slice assign not iterable", set_item(slice(1, 3), 5),
     (TypeError, "must assign iterable to extended slice")),
    ("slice assign unconvertible", set_item(slice(0, 1), [object()]),
     (TypeError, "unknown variant type")),
    ("delete slice", del_item(slice(1, 3)), None),
    ("delete every second", del_item(slice(0, 4, 2)), None),
    ("delete reversed", del_item(slice(None, None, -1)), None),
    ("delete past the end", del_item(slice(5, 10)), None),
    ("delete every third", del_item(slice(None, None, 3)), None),
    ("delete backwards", del_item(slice(4, 0, -2)), None),
    ("delete with huge step", del_item(slice(None, None, 2 ** 62)), None),
    ("delete with huge bounds", del_item(slice(-2 ** 62, 2 ** 62)), None),
    ("delete nothing", del_item(slice(3, 1)), None),
]

METHODS = [
    ("append", lambda x: x.append("s"), None),
    ("append float", lambda x: x.append(2.5), None),
    ("append None", lambda x: x.append(None), None),
    ("append unconvertible", lambda x: x.append(object()), (TypeError, "unknown variant type")),
    ("insert front", lambda x: x.insert(0, 7), None),
    ("insert negative", lambda x: x.insert(-1, 7), None),
    ("insert beyond the end", lambda x: x.insert(100, 7), None),
    ("insert far before", lambda x: x.insert(-100, 7), None),
] + [("insert huge %d" % i, (lambda i: lambda x: x.insert(i, 7))(i), None) for i in HUGE] + [
    ("insert beyond ssize_t", lambda x: x.insert(2 ** 64, 7), None),
    ("extend list", lambda x: x.extend([7, 8]), None),
    ("extend tuple", lambda x: x.extend((7,)), None),
    ("extend range", lambda x: x.extend(range(3)), None),
    ("extend iterator", lambda x: x.extend(iter("ab")), None),
    ("extend with itself copied", lambda x: x.extend(list(x)), None),
    ("extend not iterable", lambda x: x.extend(5),
     (ValueError, "argument must be iterable or sequence")),
    ("remove", lambda x: x.remove(1), None),
    ("remove missing", lambda x: x.remove(99), None),
    ("pop", lambda x: x.pop(), None),
    ("pop first", lambda x: x.pop(0), None),
    ("pop negative", lambda x: x.pop(-2), None),
    ("pop past the end", lambda x: x.pop(6), None),
    ("pop far before", lambda x: x.pop(-7), None),
] + [("pop huge %d" % i, (lambda i: lambda x: x.pop(i))(i), None) for i in HUGE] + [
    ("pop None", lambda x: x.pop(None), "pops the last"),
    ("pop two arguments", lambda x: x.pop(1, 2),
     (TypeError, "pop() takes at most 1 argument (2 given)")),
    ("pop not an index", lambda x: x.pop("a"),
     (TypeError, "argument should be integer or None, not 'str'")),
    ("clear", lambda x: x.clear(), None),
    ("index", lambda x: x.index(1), None),
    ("index with start", lambda x: x.index(1, 2), None),
    ("index with start and stop", lambda x: x.index(4, 1, 3), None),
    ("index with negative start", lambda x: x.index(9, -1), None),
    ("index missing", lambda x: x.index(99), (ValueError, "value is not in list")),
    ("index outside the bounds", lambda x: x.index(1, 4), (ValueError, "value is not in list")),
    ("index with huge bounds", lambda x: x.index(1, -2 ** 62, 2 ** 62), None),
    ("index with huge start", lambda x: x.index(1, 2 ** 62), (ValueError, "value is not in list")),
    ("count", lambda x: x.count(1), None),
    ("count missing", lambda x: x.count(99), None),
    ("in", lambda x: 4 in x, None),
    ("not in", lambda x: 99 in x, None),
    ("in unconvertible", lambda x: object() in x, (TypeError, "unknown variant type")),
    ("sort", lambda x: x.sort(), None),
    ("sort reversed", lambda x: x.sort(reverse=True), None),
    ("sort with key None", lambda x: x.sort(key=None, reverse=True), None),
    ("sort by position", lambda x: x.sort(None, True), ("gives", None)),
    ("sort with a key", lambda x: x.sort(key=str),
     (ValueError, "custom sorting key is not supported")),
    ("reverse", lambda x: x.reverse(), None),
    ("copy", lambda x: x.copy(), None),
    ("iterate", list, None),
    ("concat list", lambda x: x + [1, "a"], None),
    ("concat tuple", lambda x: x + (1, 2), ("gives", BASE + [1, 2])),
    ("concat range", lambda x: x + range(2), ("gives", BASE + [0, 1])),
    ("concat iterator", lambda x: x + iter([7]), ("gives", BASE + [7])),
    ("concat number", lambda x: x + 5, (ValueError, "argument must be iterable or sequence")),
    ("repeat", lambda x: x * 2, None),
    ("repeat reflected", lambda x: 2 * x, None),
    ("repeat zero", lambda x: x * 0, None),
    ("repeat negative", lambda x: x * -3, None),
    ("repeat huge", lambda x: x * 2 ** 62, None),
    ("repeat beyond ssize_t", lambda x: x * 2 ** 64, None),
    ("in-place concat", iadd([1]), None),
    ("in-place concat range", iadd(range(2)), None),
    ("in-place repeat", imul(2), None),
    ("in-place repeat zero", imul(0), None),
    ("in-place repeat negative", imul(-1), None),
    ("in-place repeat huge", imul(2 ** 62), None),
]


def as_list(value):
    return list(value) if isinstance(value, list) else value
