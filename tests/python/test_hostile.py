"""Python objects that run code while the product reads them.

Each row hands a callback or a reader of both modules an element or a
container whose `__class__`, `__len__`, `__getitem__`, `__index__`,
`__float__`, `__eq__`, `__del__` (through a collected cycle) or stream method
clears or shrinks the container, re-initialises a wrapper in use, raises, or
lies about its length. A row ends in a Python error or a correct result,
never a crash: each runs in a fresh interpreter, so a crash fails that row
alone. Afterwards the live managed handles are back to their count, every
hostile object the row made is gone (nothing kept a reference) and the
objects a row watches have their reference counts back.
"""

import unittest

from hostile_rows import ERROR, GENERIC, KUBRIX_LIST, LISTS, RESULT, STREAMS, check_rows


# The entries of the static callback table, called directly: (result,
# name of the error left pending).
CALLBACKS = r'''
import _korvex_rtprobe as probe
_incref = ctypes.PYFUNCTYPE(None, ctypes.py_object)(("Py_IncRef", ctypes.pythonapi))
def entry(table, index, signature, *args):
    address = C.tb_asm_static_callback("WrpInterop.Korvex.Tessaline", table, index)
    result, error = probe.call_entry(address, signature, *args)
    return [result, type(error).__name__ if error is not None else None]
def new_ref(obj):
    _incref(obj)
    return id(obj)
class EqEmpties(Hostile):
    """Compares unequal, emptying `target` the first time."""
    def __init__(self, target):
        self.target = target
    def __eq__(self, other):
        self.target.clear()
        return False
    __hash__ = object.__hash__
class Shrinking(Hostile):
    """A sequence of three whose items, once compared, leave one."""
    def __init__(self):
        self.items = []
        self.items.extend([EqEmpties(self), "a", "b"])
    def clear(self):
        del self.items[1:]
    def __len__(self):
        return len(self.items)
    def __getitem__(self, i):
        return self.items[i]
OLIST, OSEQ, ITER, UCOL = 7, 8, 5, 6
'''


# label, helpers, body (defines run()), expected outcome: (RESULT, value) or
# (ERROR, type name[, type name of its context]); "carried X" names the
# RuntimeError through which managed code reports the Python error X that a
# callback left (korvex_testbed.CALLBACK_ERROR).
ROWS = [
    # -- the Python list callbacks: an item freed by its own conversion
    ("list item whose __class__ clears the list (drawing)", "", r'''
        def run():
            items = []
            items.append(ClassClears(items))
            t.Bitmap(4, 4).tag = items
    ''', (ERROR, "carried AttributeError")),
    ("list item whose __class__ clears the list (3D)", KUBRIX_LIST, r'''
        def run():
            items = []
            items.append(ClassClears(items))
            kilist([1]).append(items)
    ''', (ERROR, "carried AttributeError")),
    ("list item whose __class__ raises", "", r'''
        class Raising(Hostile):
            @property
            def __class__(self):
                raise ValueError("no class")
        def run():
            t.Bitmap(4, 4).tag = [1, Raising()]
    ''', (ERROR, "carried ValueError")),

    # -- the Python sequence callback: items made on the fly
    ("sequence of nested rows made on the fly", "", r'''
        QUARTER = 0.25
        WATCH = [QUARTER]
        class Rows(Hostile):
            def __len__(self):
                return 3
            def __getitem__(self, i):
                if i >= 3:
                    raise IndexError(i)
                return (QUARTER,) * 30
        def run():
            C.tb_set_call_logging(0)
            try:
                coll = t.printing.PrinterSettings.PaperSourceCollection(Rows())
            finally:
                C.tb_set_call_logging(1)
            return type(coll).__name__
    ''', (RESULT, "PaperSourceCollection")),
    ("sequence of wrappers made on the fly", "", r'''
        class Sources(Hostile):
            def __len__(self):
                return 3
            def __getitem__(self, i):
                if i >= 3:
                    raise IndexError(i)
                return t.printing.PaperSource()
        def run():
            coll = t.printing.PrinterSettings.PaperSourceCollection(Sources())
            return len(coll)
    ''', (RESULT, 3)),
    ("sequence that lies about its length", "", r'''
        class Lying(Hostile):
            def __len__(self):
                return 5
            def __getitem__(self, i):
                if i >= 2:
                    raise IndexError(i)
                return None
        def run():
            t.printing.PrinterSettings.PaperSourceCollection(Lying())
    ''', (ERROR, "carried IndexError")),
    ("sequence whose __getitem__ raises", "", r'''
        class Raising(Hostile):
            def __len__(self):
                return 2
            def __getitem__(self, i):
                raise KeyError(i)
        def run():
            t.printing.PrinterSettings.PaperSourceCollection(Raising())
    ''', (ERROR, "carried KeyError")),

    # -- the search, length and iterator callbacks, called directly
    ("list contains: a comparison empties the list", CALLBACKS, r'''
        def run():
            items = ["a"]
            items.insert(0, EqEmpties(items))
            return entry(OLIST, 6, "i:pp", id(items), new_ref("x"))
    ''', (RESULT, [0, None])),
    ("list index_of: a comparison empties the list", CALLBACKS, r'''
        def run():
            items = ["a"]
            items.insert(0, EqEmpties(items))
            return entry(OLIST, 7, "i:pp", id(items), new_ref("x"))
    ''', (RESULT, [-1, None])),
    ("list remove: a comparison empties the list", CALLBACKS, r'''
        def run():
            items = ["a"]
            items.insert(0, EqEmpties(items))
            return entry(OLIST, 5, "i:pp", id(items), new_ref("x"))
    ''', (RESULT, [-1, "ValueError"])),
    ("sequence contains: the sequence shrinks while searched", CALLBACKS, r'''
        def run():
            seq = Shrinking()
            return entry(OSEQ, 2, "i:pp", id(seq), new_ref("b"))
    ''', (RESULT, [0, None])),
    ("sequence index_of: the sequence shrinks while searched", CALLBACKS, r'''
        def run():
            seq = Shrinking()
            return entry(OSEQ, 3, "i:pp", id(seq), new_ref("b"))
    ''', (RESULT, [-2, "IndexError"])),
    ("iterator step raises", CALLBACKS, r'''
        class Raising(Hostile):
            def __iter__(self):
                return self
            def __next__(self):
                raise KeyError("step")
        def run():
            iterator, item, out = Raising(), ctypes.c_void_p(), (ctypes.c_byte * 16)()
            return entry(ITER, 1, "i:ppp", id(iterator), ctypes.addressof(item),
                         ctypes.addressof(out))
    ''', (RESULT, [2, "KeyError"])),
    ("sequence length raises", CALLBACKS, r'''
        class Raising(Hostile):
            def __len__(self):
                raise KeyError("length")
            def __getitem__(self, i):
                return i
        def run():
            seq = Raising()
            return entry(UCOL, 6, "q:p", id(seq))
    ''', (RESULT, [-1, "KeyError"])),

    # -- the generic list and sequence readers
    ("float array rows: a row clears the outer list", "", r'''
        class Row(Hostile):
            def __init__(self, outer):
                self.outer = outer
            def __len__(self):
                return 5
            def __getitem__(self, i):
                if i >= 5:
                    raise IndexError(i)
                if i == 0:
                    self.outer.clear()
                return 1.0
        def run():
            rows = [None, [0.0] * 5]
            rows[0] = Row(rows)
            t.imaging.ColorMatrix(rows)
    ''', (ERROR, "carried IndexError")),
    ("float array items: __class__ clears the list", "", r'''
        def run():
            items = [2.0]
            items.insert(0, ClassClears(items, float))
            b = t.drawing2d.Blend()
            b.factors = items
    ''', (ERROR, "carried TypeError")),
    ("string array sequence that shrinks while read", "", r'''
        class Shrinking(Hostile):
            def __init__(self):
                self.items = ["a", "b", "c"]
            def __len__(self):
                return 3
            def __getitem__(self, i):
                item = self.items[i]
                self.items.pop()
                return item
        def run():
            t.design.CategoryNameCollection(Shrinking())
    ''', (ERROR, "carried IndexError")),
    ("string array items: __class__ clears the list", "", r'''
        def run():
            items = ["a"]
            items.append(ClassClears(items, str))
            t.design.CategoryNameCollection(items)
    ''', (ERROR, "carried TypeError")),
    ("Color array items: a collected cycle empties the list", "", r'''
        def run():
            brush = t.drawing2d.LinearGradientBrush(t.Point(0, 0), t.Point(4, 4),
                                                    t.Color.red, t.Color.blue)
            items = [t.Color.red] * 40
            while_a_cycle_empties(items, lambda: setattr(brush, "linear_colors", items))
            return len(brush.linear_colors)
    ''', (RESULT, None)),

    # -- concatenation, extension, slice assignment, repetition
    ("array + list emptied by a collected cycle", GENERIC, r'''
        def run():
            b = t.drawing2d.Blend()
            b.factors = [1.0, 2.0]
            a = b.factors
            items = [bytearray(4) for _ in range(50)]
            return len(while_a_cycle_empties(items, lambda: a + items))
    ''', (RESULT, 2)),
    ("IList + list emptied by a collected cycle", LISTS, r'''
        def run():
            items = [1, 2, 3]
            return len(while_a_cycle_empties(items, lambda: ilist([1]) + items))
    ''', (RESULT, None)),
    ("IList extend: an item's __class__ clears the list", LISTS, r'''
        def run():
            items = []
            items.append(ClassClears(items))
            items.append(1)
            ilist([1]).extend(items)
    ''', (ERROR, "carried AttributeError")),
    ("ArrList +=: an item's __class__ clears the list", LISTS, r'''
        def run():
            items = []
            items.append(ClassClears(items))
            items.append(1)
            target = cast(INTEROP._ArrListWrapper, [1])
            target += items
    ''', (ERROR, "carried AttributeError")),
    ("3D IList extend: an item's __class__ clears the list", KUBRIX_LIST, r'''
        def run():
            items = []
            items.append(ClassClears(items))
            kilist([1]).extend(items)
    ''', (ERROR, "carried AttributeError")),
    ("IList extend with a collected cycle emptying the source", LISTS, r'''
        def run():
            target = ilist([])
            items = [1, 2, 3]
            while_a_cycle_empties(items, lambda: target.extend(items))
            return list(target)
    ''', (RESULT, None)),
    ("IList slice assignment: an item clears the source", LISTS, r'''
        def run():
            target = ilist([1, 2])
            items = [3]
            items.append(ClassClears(items, int))
            target[0:2] = items
            return list(target)
    ''', (ERROR, "TypeError")),
    ("IList + range(sys.maxsize)", LISTS, r'''
        def run():
            ilist([1, 2]) + range(sys.maxsize)
    ''', (ERROR, "MemoryError")),
    ("array + range(sys.maxsize)", GENERIC, r'''
        def run():
            managed_array("FCB07591", [1.0]) + range(sys.maxsize)
    ''', (ERROR, "MemoryError")),
    ("array repeated by counts of zero or less reads nothing", GENERIC, r'''
        def run():
            a = managed_array("FCB07591", [1.0, 2.0])
            C.tb_call_log_clear()
            results = [a * 0, a * -5, 0 * a, a * False]
            return [results, log("SqGetItemNoCheck")]
    ''', (RESULT, [[[], [], [], []], []])),
    ("Guid array slice: collected cycles look for the result while it is read", GENERIC, r'''
        class Looks(Hostile):
            """Dropped into a cycle: the collector's __del__ notes every list
            of eight with an empty slot that the collector shows."""
            def __init__(self, found):
                self.found, self.me = found, self
            def __del__(self):
                for obj in gc.get_objects():
                    if type(obj) is list and len(obj) == 8 and "<NULL>" in repr(obj):
                        self.found.append(repr(obj))
        def run():
            values = [uuid.UUID(int=i) for i in range(8)]
            a = managed_array("59F49626", values)
            found = []
            for allocations in range(1, 60):
                gc.collect()
                Looks(found)
                threshold = gc.get_threshold()
                gc.set_threshold(allocations)
                try:
                    read = a[:]
                finally:
                    gc.set_threshold(*threshold)
                if read != values:
                    found.append(repr(read))
            return found
    ''', (RESULT, [])),

    # -- keyword dicts and wrappers re-initialised while in use
    ("keyword value whose __class__ empties the keyword dict", "import korvex.kubrix as k\n", r'''
        def run():
            d = {"property": "p"}
            d["value"] = ClassClears(d, Hostile)
            k.A3DObject("n").set_property(**d)
    ''', (ERROR, "TypeError")),
    ("keyword value of a constructor empties the keyword dict", "", r'''
        def run():
            d = {}
            d["family_name"] = ClassClears(d, Hostile)
            d["em_size"] = 12.0
            t.Font(**d)
    ''', (ERROR, "TypeError")),
    ("target re-initialised by an argument's conversion", "", r'''
        def run():
            f = t.Font("Arial", 12.0)
            class H(Hostile):
                bytes_le = bytes(16)
                @property
                def __class__(self):
                    f.__init__("Arial", 14.0)
                    return uuid.UUID
            C.tb_call_log_clear()
            f.to_log_font(H())
            return [call.split(",")[0].split("#")[0] for call in log("call_001_ToLogFont")]
    ''', (RESULT, ["System.Drawing.Font"])),
    ("element re-initialised by the index conversion", GENERIC, r'''
        def run():
            r = t.imaging.EncoderParameter(t.imaging.Encoder.QUALITY, 5)
            a = managed_array("91E140D8", [None, r])
            class Start(Hostile):
                def __index__(self):
                    r.__init__(t.imaging.Encoder.QUALITY, 7)
                    return 0
            C.tb_call_log_clear()
            found = a.index(r, Start())
            return [found, [call.endswith("null") for call in log("IndexBy")]]
    ''', (RESULT, [1, [False]])),
    ("bitmap re-initialised by its tag's conversion", "", r'''
        def run():
            bitmap = t.Bitmap(4, 4)
            class Tag(Hostile):
                bytes_le = bytes(16)
                @property
                def __class__(self):
                    bitmap.__init__(2, 2)
                    return uuid.UUID
            C.tb_call_log_clear()
            bitmap.tag = Tag()
            return [bitmap.width, [call.startswith("<") for call in log("set_Tag")]]
    ''', (RESULT, [2, [False]])),

    # -- raw IO: the method's own error stands, as managed code collects it
    ("raw IO write raises holding a view", STREAMS, r'''
        class Broken(RawIo, Hostile):
            def write(self, b):
                view = memoryview(b)
                raise BrokenPipeError("pipe closed")
        def run():
            on_stream(Broken(b"xyz"), lambda stream: stream.write(b"abc"))
    ''', (ERROR, "carried BrokenPipeError", "BufferError")),
    ("raw IO readinto raises holding a view", STREAMS, r'''
        class Broken(RawIo, Hostile):
            def readinto(self, b):
                view = memoryview(b)
                raise ConnectionResetError("reset")
        def run():
            on_stream(Broken(b"xyz"), lambda stream: stream.read(4))
    ''', (ERROR, "carried ConnectionResetError", "BufferError")),
    ("raw IO readinto raises after releasing its view", STREAMS, r'''
        class Broken(RawIo, Hostile):
            def readinto(self, b):
                with memoryview(b):
                    pass
                raise ConnectionResetError("reset")
        def run():
            on_stream(Broken(b"xyz"), lambda stream: stream.read(4))
    ''', (ERROR, "carried ConnectionResetError", None)),
    ("raw IO seek raises", STREAMS, r'''
        class Broken(RawIo, Hostile):
            def seek(self, offset, whence=0):
                raise OSError("no seek")
        def run():
            on_stream(Broken(b"xyz"), lambda stream: stream.seek(1))
    ''', (ERROR, "carried OSError", None)),
]


class HostileContainers(unittest.TestCase):
    def test_rows(self):
        check_rows(self, ROWS)


if __name__ == "__main__":
    unittest.main()
