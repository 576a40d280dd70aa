"""The stand-in helper classes of the 3D IList and ICol collections, called
through their entry points as the runtime hands them out: the names each
helper offers, the statuses of the list and collection operations, the
scripted answers, the call log and the handles given out."""

import ctypes
import unittest

import korvex_testbed
from kubrix_generic_fixture import ARRAYS, ASSEMBLY, CONTROL, HELPERS, calls

C = ctypes
VOIDP = C.c_void_p
I32 = C.c_int32

ILIST_ROWS = tuple(("07637985 18BDDF85 1BA766B5 29AF0C10 29B75A02 3199558B 37375028 3BD44F18 "
              "4F4F4155 5ED1D8D0 8A107839 8B4B1CEE A4A29720 B2322C55 B85AFE6F B9948951 "
              "C7CA00E0 CBE911FC DAF680C1 E9794787 EC695E95 F36C42F6 F44BC945 F4822066 "
              "FACCC928").split())
ICOL_ROWS = ("FD7D0633", "8927AD99")

LIST_ENTRIES = ("SqGetItem SqGetItemNoCheck SqSetItem SqSetItemNoChek Insert RemoveAt Pop "
                "SqInplaceConcat SqInplaceRepeat MpSetItems MpRemoveItems Reverse Sort IndexBy "
                "CountOf btp_TypeOf btp_CastTo btp_CastAs btp_IsAssignable "
                "btp_AreSameProtoType").split()
COLLECTION_ENTRIES = ("SqLength Add Remove Clear SqInplaceConcat SqInplaceRepeat SqContains "
                      "CountOf btp_TypeOf btp_CastTo btp_CastAs btp_IsAssignable "
                      "btp_AreSameProtoType").split()


class VariantArg(C.Structure):
    _fields_ = [("kind", I32), ("value", VOIDP)]


class PyObjectOutArg(C.Structure):
    _fields_ = [("handle", VOIDP), ("key", C.c_int64)]


def resolve(helper, method):
    """The entry point's address, or the runtime's status when it has none."""
    slot = VOIDP()
    status = CONTROL.tbrt_create_delegate(ASSEMBLY.encode(), (HELPERS + helper).encode(),
                                          method.encode(), C.byref(slot))
    return slot.value if status == 0 else status


def entry(helper, method, restype, *argtypes):
    """A bound entry point called with the interpreter lock held (a managed
    exception comes back as the Python error the product's callback sets)."""
    address = resolve(helper, method)
    assert isinstance(address, int) and address > 0x1000, (helper, method, address)
    return C.PYFUNCTYPE(restype, *argtypes)(address)


def int_list(values):
    """A new A4A29720 collection (handle owned by the caller) of `values`."""
    handle = ARRAYS.tbg_ilist_new("A4A29720", len(values))
    for i, value in enumerate(values):
        ARRAYS.tbg_array_set_bytes(handle, i, C.byref(I32(value)), 4)
    return handle


def describe(handle):
    return ARRAYS.tbg_array_describe(handle)


class Helpers(unittest.TestCase):
    def setUp(self):
        CONTROL.tbrt_create_delegate.argtypes = [C.c_char_p, C.c_char_p, C.c_char_p,
                                                 C.POINTER(VOIDP)]
        CONTROL.tbrt_create_delegate.restype = C.c_int
        CONTROL.tb_script_clear(None)
        CONTROL.tb_throw_clear()
        self.live = CONTROL.tb_live_handles()
        self.owned = []

    def tearDown(self):
        for handle in self.owned:
            CONTROL.tb_handle_free(handle)
        CONTROL.tb_script_clear(None)
        CONTROL.tb_throw_clear()
        self.assertEqual(CONTROL.tb_live_handles(), self.live)
        self.assertEqual(CONTROL.tb_double_frees(), 0)

    def own(self, handle):
        self.assertTrue(handle)
        self.owned.append(handle)
        return handle

    def test_rows_and_entry_names(self):
        for m8 in ILIST_ROWS + ICOL_ROWS + ("40FCDDB9", "110A8374", "F437B8C9"):
            with self.subTest(m8=m8):
                handle = ARRAYS.tbg_ilist_new(m8, 2)
                modelled = m8 in ILIST_ROWS + ICOL_ROWS
                self.assertEqual(bool(handle), modelled)
                if not modelled:
                    continue
                self.own(handle)
                self.assertTrue(CONTROL.tb_handle_type_name(handle).startswith(
                    "System.Collections.ObjectModel.Collection`1["))
                self.assertEqual(len(describe(handle).split(", ")), 2)
                length = entry("SiApiCntCollection_" + m8, "SqLength", I32, VOIDP)
                self.assertEqual(length(handle), 2)
                for name in COLLECTION_ENTRIES:
                    self.assertIsInstance(resolve("SiApiCntCollection_" + m8, name), int)
                has_list = m8 in ILIST_ROWS
                for name in LIST_ENTRIES + ["SqSetItemNoCheck"]:
                    found = resolve("SiApiCntList_" + m8, name)
                    self.assertEqual(found > 0x1000, has_list, name)
        self.assertFalse(ARRAYS.tbg_ilist_new("A4A29720", -1))

    def test_int32_list_operations(self):
        h = self.own(int_list([10, 11, 12, 13, 14, 15]))
        out = I32()
        get = entry("SiApiCntList_A4A29720", "SqGetItem", I32, VOIDP, I32, C.POINTER(I32))
        set_item = entry("SiApiCntList_A4A29720", "SqSetItem", I32, VOIDP, I32, I32)
        remove_at = entry("SiApiCntList_A4A29720", "RemoveAt", I32, VOIDP, I32)
        pop = entry("SiApiCntList_A4A29720", "Pop", I32, VOIDP, I32, I32, C.POINTER(I32))
        insert = entry("SiApiCntList_A4A29720", "Insert", None, VOIDP, I32, I32)
        remove_items = entry("SiApiCntList_A4A29720", "MpRemoveItems", None, VOIDP, I32, I32, I32)
        index_by = entry("SiApiCntList_A4A29720", "IndexBy", I32, VOIDP, I32, I32, I32, I32, I32)
        add = entry("SiApiCntCollection_A4A29720", "Add", None, VOIDP, I32)
        remove = entry("SiApiCntCollection_A4A29720", "Remove", I32, VOIDP, I32)
        contains = entry("SiApiCntCollection_A4A29720", "SqContains", I32, VOIDP, I32)
        cases = [  # (call, result, elements afterwards)
            (lambda: get(h, 2, C.byref(out)), 0, "10, 11, 12, 13, 14, 15"),
            (lambda: out.value, 12, None),
            (lambda: get(h, 6, C.byref(out)), 2, None),
            (lambda: get(h, -1, C.byref(out)), 2, None),
            (lambda: set_item(h, 0, 20), 0, "20, 11, 12, 13, 14, 15"),
            (lambda: set_item(h, 6, 20), 2, None),
            (lambda: remove_items(h, 4, 3, -2), None, "11, 13, 15"),
            (lambda: insert(h, -1, 7), None, "11, 13, 7, 15"),
            (lambda: insert(h, 99, 8), None, "11, 13, 7, 15, 8"),
            (lambda: remove_at(h, 5), 2, None),
            (lambda: remove_at(h, 0), 0, "13, 7, 15, 8"),
            (lambda: pop(h, 1, -2, C.byref(out)), 0, "13, 7, 8"),
            (lambda: out.value, 15, None),
            (lambda: pop(h, 1, 3, C.byref(out)), 2, None),
            (lambda: pop(h, 0, 0, C.byref(out)), 0, "13, 7"),
            (lambda: index_by(h, 0, 0, 0, 0, 7), 1, None),
            (lambda: index_by(h, 1, 0, 1, 1, 7), -1, None),
            (lambda: add(h, 7), None, "13, 7, 7"),
            (lambda: contains(h, 13), 1, None),
            (lambda: remove(h, 7), 1, "13, 7"),
            (lambda: remove(h, 99), 0, None),
        ]
        for i, (call, result, after) in enumerate(cases):
            with self.subTest(case=i):
                self.assertEqual(call(), result)
                if after is not None:
                    self.assertEqual(describe(h), after)
        for _ in range(2):
            pop(h, 0, 0, C.byref(out))
        self.assertEqual(pop(h, 0, 0, C.byref(out)), 1)
        self.assertEqual(calls("SiApiCntList_A4A29720", "MpRemoveItems")[-1][1].split(", ")[1:],
                         ["4", "3", "-2"])
        self.assertEqual(calls("SiApiCntCollection_A4A29720", "Add")[-1][1].split(", ")[1:], ["7"])
        # Out of range, or one index twice: nothing removed, a managed exception.
        h2 = self.own(int_list([1, 2, 3]))
        for args in ((3, 2, -1), (2, 2, 0)):
            with self.assertRaises(RuntimeError):
                remove_items(h2, *args)
            self.assertEqual(describe(h2), "1, 2, 3")
        remove_items(h2, 2, 2, -1)  # del [1:3], from the highest
        self.assertEqual(describe(h2), "1")

    def test_scripted_answers(self):
        h = self.own(int_list([1, 2]))
        other = self.own(int_list([3]))
        source = VariantArg(0, other)
        helper = HELPERS + "SiApiCntCollection_A4A29720"
        length = entry("SiApiCntCollection_A4A29720", "SqLength", I32, VOIDP)
        contains = entry("SiApiCntCollection_A4A29720", "SqContains", I32, VOIDP, I32)
        remove = entry("SiApiCntCollection_A4A29720", "Remove", I32, VOIDP, I32)
        concat = entry("SiApiCntList_A4A29720", "SqInplaceConcat", I32, VOIDP,
                       C.POINTER(VariantArg))
        set_items = entry("SiApiCntList_A4A29720", "MpSetItems", I32, VOIDP,
                          C.POINTER(VariantArg), I32, I32, I32)
        CONTROL.tb_script_result(helper.encode(), b"SqLength", b"5")
        CONTROL.tb_script_result(helper.encode(), b"SqContains", b"-1")
        CONTROL.tb_script_result(helper.encode(), b"Remove", b"0")
        self.assertEqual((length(h), contains(h, 1), remove(h, 1)), (5, -1, 0))
        self.assertEqual(describe(h), "1, 2")
        # The list helper answers for itself only.
        self.assertIsNone(CONTROL.tb_scripted_result(
            (HELPERS + "SiApiCntList_A4A29720").encode(), b"SqLength"))
        self.assertEqual(concat(h, C.byref(source)), 1)
        self.assertEqual(set_items(h, C.byref(source), 2, 1, -1), 1)
        self.assertEqual(describe(h), "1, 2, 3")
        CONTROL.tb_script_result((HELPERS + "SiApiCntList_A4A29720").encode(),
                                 b"SqInplaceConcat", b"0")
        CONTROL.tb_script_result((HELPERS + "SiApiCntList_A4A29720").encode(),
                                 b"MpSetItems", b"0")
        source_kind2 = VariantArg(2, None)
        self.assertEqual(concat(h, C.byref(source)), 0)
        self.assertEqual(set_items(h, C.byref(source_kind2), 0, 1, 1), 0)
        self.assertEqual(describe(h), "1, 2, 3")

    def test_object_interface_and_type_helpers(self):
        nodes = self.own(ARRAYS.tbg_ilist_new("F44BC945", 0))
        node = self.own(CONTROL.tb_object_new(b"Korvex.Kubrix.Node", 0))
        add = entry("SiApiCntCollection_F44BC945", "Add", None, VOIDP, VOIDP)
        get = entry("SiApiCntList_F44BC945", "SqGetItem", I32, VOIDP, I32, C.POINTER(VOIDP))
        add(nodes, node)
        add(nodes, None)
        out = VOIDP()
        self.assertEqual(get(nodes, 0, C.byref(out)), 0)
        self.own(out.value)
        self.assertTrue(CONTROL.tb_handle_same_object(out.value, node))
        self.assertEqual((get(nodes, 1, C.byref(out)), out.value), (0, None))

        units = self.own(ARRAYS.tbg_ilist_new("18BDDF85", 1))
        unit = self.own(CONTROL.tb_object_new(b"Korvex.Kubrix.Render.TextureUnit", 0))
        ARRAYS.tbg_array_set_object(units, 0, unit)
        record = PyObjectOutArg()
        entry("SiApiCntList_18BDDF85", "SqGetItemNoCheck", None, VOIDP, I32,
              C.POINTER(PyObjectOutArg))(units, 0, C.byref(record))
        self.own(record.handle)
        self.assertEqual(record.key, CONTROL.tb_handle_type_key(unit))

        for helper in ("SiApiCntList_F44BC945", "SiApiCntCollection_FD7D0633"):
            with self.subTest(helper=helper):
                m8 = helper[-8:]
                value = self.own(ARRAYS.tbg_ilist_new(m8, 0))
                cast = entry(helper, "btp_CastAs", I32, C.POINTER(VariantArg), C.POINTER(VOIDP))
                assignable = entry(helper, "btp_IsAssignable", I32, C.POINTER(VariantArg))
                type_of = entry(helper, "btp_TypeOf", I32, C.POINTER(VOIDP))
                same = entry(helper, "btp_AreSameProtoType", I32, VOIDP)
                out = VOIDP()
                self.assertEqual(cast(C.byref(VariantArg(0, value)), C.byref(out)), 1)
                self.own(out.value)
                self.assertTrue(CONTROL.tb_handle_same_object(out.value, value))
                self.assertEqual(assignable(C.byref(VariantArg(0, value))), 1)
                self.assertEqual(assignable(C.byref(VariantArg(0, node))), 0)
                self.assertEqual(type_of(C.byref(out)), 1)
                self.own(out.value)
                self.assertEqual(same(out.value), 1)
                self.assertEqual(calls(helper, "btp_CastAs")[-1][1], "variant(0)")


if __name__ == "__main__":
    unittest.main()
