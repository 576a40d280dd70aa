"""The submodule printing: its contents, nested collection types, marks and
capsules, the entry points of each class and enumeration in binding order,
overload dispatch, inherited members, the collections' item access and the
binding failures seen in fresh interpreters."""

import ctypes
import decimal
import re
import sys
import unittest

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, bound, calls, disposed_error, handle_text
from drawing_binding_failures import run as run_probe, text as binding_text
from drawing_fixture import ENUM_HELPERS, HELPERS, bench_rows_run

p = t.printing
PS = p.PrinterSettings
ASSEMBLY = "WrpInterop.Korvex.Tessaline"
PR = "WrpNs_System.WrpNs_Drawing.WrpNs_Printing."

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def entries(binding_class):
    return [e for e, _ in calls(binding_class)]


def collection(name):
    return ["ctor_000_" + name, "call_000_Add", "call_000_CopyTo", "btp_SqGetItem",
            "btp_SqGetItemNoCheck"] + HELPERS


STEPS = ["call_000_OnEndPage", "call_000_OnStartPrint", "call_000_OnEndPrint",
         "call_000_OnStartPage"]

# (binding class, Python type, entry points in binding order).
CLASSES = [
    (PR + "WrpCs_PrinterS_5C215277", PS,
     ["ctor_000_PrinterSettings"] +
     ["call_%03d_CreateMeasurementGraphics" % i for i in range(4)] +
     ["call_000_IsDirectPrintingSupported", "call_001_IsDirectPrintingSupported",
      "call_000_Clone", "get_CanDuplex", "get_Collate", "set_Collate", "get_Copies",
      "set_Copies", "get_DefaultPageSettings", "get_Duplex", "set_Duplex", "get_FromPage",
      "set_FromPage", "get_IsDefaultPrinter", "get_IsPlotter", "get_IsValid",
      "get_LandscapeAngle", "get_MaximumCopies", "get_MaximumPage", "set_MaximumPage",
      "get_MinimumPage", "set_MinimumPage", "get_PaperSizes", "get_PaperSources",
      "get_PrintFileName", "set_PrintFileName", "get_PrinterName", "set_PrinterName",
      "get_PrinterResolutions", "get_PrintRange", "set_PrintRange", "get_PrintToFile",
      "set_PrintToFile", "get_SupportsColor", "get_ToPage", "set_ToPage",
      "getsa_InstalledPrinters"] + HELPERS),
    (PR + "WrpCs_PaperSou_C2539E82", PS.PaperSourceCollection,
     collection("PaperSourceCollection")),
    (PR + "WrpCs_PaperSiz_FA590A4C", PS.PaperSizeCollection, collection("PaperSizeCollection")),
    (PR + "WrpCs_PrinterR_29353478", PS.PrinterResolutionCollection,
     collection("PrinterResolutionCollection")),
    (PR + "WrpCs_StringCo_D4AAC971", PS.StringCollection, collection("StringCollection")),
    (PR + "WrpCs_PageSett_A9316D9D", p.PageSettings,
     ["ctor_000_PageSettings", "ctor_001_PageSettings", "call_000_Clone", "get_Bounds",
      "get_Color", "set_Color", "get_Landscape", "set_Landscape", "get_Margins", "set_Margins",
      "get_PaperSize", "set_PaperSize", "get_PaperSource", "set_PaperSource",
      "get_PrinterResolution", "set_PrinterResolution", "get_PrinterSettings",
      "set_PrinterSettings", "get_HardMarginX", "get_HardMarginY", "get_PrintableArea"] + HELPERS),
    (PR + "WrpCs_Margins_52C8E7D5", p.Margins,
     ["ctor_000_Margins", "ctor_001_Margins", "call_000_Clone", "get_Left", "set_Left",
      "get_Right", "set_Right", "get_Top", "set_Top", "get_Bottom", "set_Bottom"] + HELPERS),
    (PR + "WrpCs_MarginsC_12CAAF17", p.MarginsConverter, ["ctor_000_MarginsConverter"] + HELPERS),
    (PR + "WrpCs_PaperSiz_64F1E5C1", p.PaperSize,
     ["ctor_000_PaperSize", "ctor_001_PaperSize", "get_Height", "set_Height", "get_Kind",
      "get_PaperName", "set_PaperName", "get_RawKind", "set_RawKind", "get_Width",
      "set_Width"] + HELPERS),
    (PR + "WrpCs_PaperSou_AC7C9D35", p.PaperSource,
     ["ctor_000_PaperSource", "get_Kind", "get_RawKind", "set_RawKind", "get_SourceName",
      "set_SourceName"] + HELPERS),
    (PR + "WrpCs_PrinterR_7758351C", p.PrinterResolution,
     ["ctor_000_PrinterResolution", "get_Kind", "set_Kind", "get_X", "set_X", "get_Y",
      "set_Y"] + HELPERS),
    (PR + "WrpCs_PrinterU_A0C2CDC5", p.PrinterUnitConvert,
     ["call_%03d_Convert" % i for i in range(6)] + HELPERS),
    (PR + "WrpCs_PrintDoc_49C28745", p.PrintDocument,
     ["ctor_000_PrintDocument", "call_000_Print", "get_DefaultPageSettings",
      "set_DefaultPageSettings", "get_DocumentName", "set_DocumentName", "get_PrintController",
      "set_PrintController", "get_PrinterSettings", "set_PrinterSettings",
      "get_OriginAtMargins", "set_OriginAtMargins"] + HELPERS),
    (PR + "WrpCs_PrintCon_A295A969", p.PrintController,
     ["call_000_OnStartPage", "call_000_OnEndPage", "call_000_OnStartPrint",
      "call_000_OnEndPrint", "get_IsPreview"] + HELPERS),
    (PR + "WrpCs_Standard_B906A70F", p.StandardPrintController,
     ["ctor_000_StandardPrintController"] + STEPS + HELPERS),
    (PR + "WrpCs_PreviewP_585F5C14", p.PreviewPrintController,
     ["ctor_000_PreviewPrintController", "call_000_GetPreviewPageInfo"] + STEPS +
     ["get_IsPreview", "get_UseAntiAlias", "set_UseAntiAlias"] + HELPERS),
    (PR + "WrpCs_PreviewP_B0C6ACAA", p.PreviewPageInfo,
     ["ctor_000_PreviewPageInfo", "get_Image", "get_PhysicalSize"] + HELPERS),
    (PR + "WrpCs_PrintEve_DD1FE2B9", p.PrintEventArgs,
     ["ctor_000_PrintEventArgs", "get_PrintAction"] + HELPERS),
    (PR + "WrpCs_QueryPag_D89D8BFA", p.QueryPageSettingsEventArgs,
     ["ctor_000_QueryPageSettingsEventArgs", "get_PageSettings", "set_PageSettings"] + HELPERS),
    (PR + "WrpCs_PrintPag_D619E7E3", p.PrintPageEventArgs,
     ["ctor_000_PrintPageEventArgs", "get_Cancel", "set_Cancel", "get_Graphics",
      "get_HasMorePages", "set_HasMorePages", "get_MarginBounds", "get_PageBounds",
      "get_PageSettings"] + HELPERS),
    (PR + "WrpCs_InvalidP_EF51BAC2", p.InvalidPrinterException,
     ["ctor_000_InvalidPrinterException"] + HELPERS),
]

PAPER_KINDS = [
    ("CUSTOM", "Custom"), ("LETTER", "Letter"), ("LEGAL", "Legal"), ("A4", "A4"),
    ("C_SHEET", "CSheet"), ("D_SHEET", "DSheet"), ("E_SHEET", "ESheet"),
    ("LETTER_SMALL", "LetterSmall"), ("TABLOID", "Tabloid"), ("LEDGER", "Ledger"),
    ("STATEMENT", "Statement"), ("EXECUTIVE", "Executive"), ("A3", "A3"),
    ("A4_SMALL", "A4Small"), ("A5", "A5"), ("B4", "B4"), ("B5", "B5"), ("FOLIO", "Folio"),
    ("QUARTO", "Quarto"), ("STANDARD_10X14", "Standard10x14"),
    ("STANDARD_11X17", "Standard11x17"), ("NOTE", "Note"),
    ("NUMBER_9_ENVELOPE", "Number9Envelope"), ("NUMBER_10_ENVELOPE", "Number10Envelope"),
    ("NUMBER_11_ENVELOPE", "Number11Envelope"), ("NUMBER_12_ENVELOPE", "Number12Envelope"),
    ("NUMBER_14_ENVELOPE", "Number14Envelope"), ("DL_ENVELOPE", "DLEnvelope"),
    ("C5_ENVELOPE", "C5Envelope"), ("C3_ENVELOPE", "C3Envelope"), ("C4_ENVELOPE", "C4Envelope"),
    ("C6_ENVELOPE", "C6Envelope"), ("C65_ENVELOPE", "C65Envelope"),
    ("B4_ENVELOPE", "B4Envelope"), ("B5_ENVELOPE", "B5Envelope"), ("B6_ENVELOPE", "B6Envelope"),
    ("ITALY_ENVELOPE", "ItalyEnvelope"), ("MONARCH_ENVELOPE", "MonarchEnvelope"),
    ("PERSONAL_ENVELOPE", "PersonalEnvelope"), ("US_STANDARD_FANFOLD", "USStandardFanfold"),
    ("GERMAN_STANDARD_FANFOLD", "GermanStandardFanfold"),
    ("GERMAN_LEGAL_FANFOLD", "GermanLegalFanfold"), ("ISO_B4", "IsoB4"),
    ("JAPANESE_POSTCARD", "JapanesePostcard"), ("STANDARD_9X11", "Standard9x11"),
    ("STANDARD_10X11", "Standard10x11"), ("STANDARD_15X11", "Standard15x11"),
    ("INVITE_ENVELOPE", "InviteEnvelope"), ("LETTER_EXTRA", "LetterExtra"),
    ("LEGAL_EXTRA", "LegalExtra"), ("TABLOID_EXTRA", "TabloidExtra"), ("A4_EXTRA", "A4Extra"),
    ("LETTER_TRANSVERSE", "LetterTransverse"), ("A4_TRANSVERSE", "A4Transverse"),
    ("LETTER_EXTRA_TRANSVERSE", "LetterExtraTransverse"), ("A_PLUS", "APlus"),
    ("B_PLUS", "BPlus"), ("LETTER_PLUS", "LetterPlus"), ("A4_PLUS", "A4Plus"),
    ("A5_TRANSVERSE", "A5Transverse"), ("B5_TRANSVERSE", "B5Transverse"),
    ("A3_EXTRA", "A3Extra"), ("A5_EXTRA", "A5Extra"), ("B5_EXTRA", "B5Extra"), ("A2", "A2"),
    ("A3_TRANSVERSE", "A3Transverse"), ("A3_EXTRA_TRANSVERSE", "A3ExtraTransverse"),
    ("JAPANESE_DOUBLE_POSTCARD", "JapaneseDoublePostcard"), ("A6", "A6"),
    ("JAPANESE_ENVELOPE_KAKU_NUMBER2", "JapaneseEnvelopeKakuNumber2"),
    ("JAPANESE_ENVELOPE_KAKU_NUMBER3", "JapaneseEnvelopeKakuNumber3"),
    ("JAPANESE_ENVELOPE_CHOU_NUMBER3", "JapaneseEnvelopeChouNumber3"),
    ("JAPANESE_ENVELOPE_CHOU_NUMBER4", "JapaneseEnvelopeChouNumber4"),
    ("LETTER_ROTATED", "LetterRotated"), ("A3_ROTATED", "A3Rotated"),
    ("A4_ROTATED", "A4Rotated"), ("A5_ROTATED", "A5Rotated"),
    ("B4_JIS_ROTATED", "B4JisRotated"), ("B5_JIS_ROTATED", "B5JisRotated"),
    ("JAPANESE_POSTCARD_ROTATED", "JapanesePostcardRotated"),
    ("JAPANESE_DOUBLE_POSTCARD_ROTATED", "JapaneseDoublePostcardRotated"),
    ("A6_ROTATED", "A6Rotated"),
    ("JAPANESE_ENVELOPE_KAKU_NUMBER_2_ROTATED", "JapaneseEnvelopeKakuNumber2Rotated"),
    ("JAPANESE_ENVELOPE_KAKU_NUMBER_3_ROTATED", "JapaneseEnvelopeKakuNumber3Rotated"),
    ("JAPANESE_ENVELOPE_CHOU_NUMBER_3_ROTATED", "JapaneseEnvelopeChouNumber3Rotated"),
    ("JAPANESE_ENVELOPE_CHOU_NUMBER_4_ROTATED", "JapaneseEnvelopeChouNumber4Rotated"),
    ("B6_JIS", "B6Jis"), ("B6_JIS_ROTATED", "B6JisRotated"), ("STANDARD_12X11", "Standard12x11"),
    ("JAPANESE_ENVELOPE_YOU_NUMBER4", "JapaneseEnvelopeYouNumber4"),
    ("JAPANESE_ENVELOPE_YOU_NUMBER_4_ROTATED", "JapaneseEnvelopeYouNumber4Rotated"),
    ("PRC_16K", "Prc16K"), ("PRC_32K", "Prc32K"), ("PRC_32K_BIG", "Prc32KBig"),
    ("PRC_ENVELOPE_NUMBER1", "PrcEnvelopeNumber1"), ("PRC_ENVELOPE_NUMBER2", "PrcEnvelopeNumber2"),
    ("PRC_ENVELOPE_NUMBER3", "PrcEnvelopeNumber3"), ("PRC_ENVELOPE_NUMBER4", "PrcEnvelopeNumber4"),
    ("PRC_ENVELOPE_NUMBER5", "PrcEnvelopeNumber5"), ("PRC_ENVELOPE_NUMBER6", "PrcEnvelopeNumber6"),
    ("PRC_ENVELOPE_NUMBER7", "PrcEnvelopeNumber7"), ("PRC_ENVELOPE_NUMBER8", "PrcEnvelopeNumber8"),
    ("PRC_ENVELOPE_NUMBER9", "PrcEnvelopeNumber9"),
    ("PRC_ENVELOPE_NUMBER10", "PrcEnvelopeNumber10"), ("PRC_16K_ROTATED", "Prc16KRotated"),
    ("PRC_32K_ROTATED", "Prc32KRotated"), ("PRC_32K_BIG_ROTATED", "Prc32KBigRotated"),
    ("PRC_ENVELOPE_NUMBER_1_ROTATED", "PrcEnvelopeNumber1Rotated"),
    ("PRC_ENVELOPE_NUMBER_2_ROTATED", "PrcEnvelopeNumber2Rotated"),
    ("PRC_ENVELOPE_NUMBER_3_ROTATED", "PrcEnvelopeNumber3Rotated"),
    ("PRC_ENVELOPE_NUMBER_4_ROTATED", "PrcEnvelopeNumber4Rotated"),
    ("PRC_ENVELOPE_NUMBER_5_ROTATED", "PrcEnvelopeNumber5Rotated"),
    ("PRC_ENVELOPE_NUMBER_6_ROTATED", "PrcEnvelopeNumber6Rotated"),
    ("PRC_ENVELOPE_NUMBER_7_ROTATED", "PrcEnvelopeNumber7Rotated"),
    ("PRC_ENVELOPE_NUMBER_8_ROTATED", "PrcEnvelopeNumber8Rotated"),
    ("PRC_ENVELOPE_NUMBER_9_ROTATED", "PrcEnvelopeNumber9Rotated"),
    ("PRC_ENVELOPE_NUMBER_10_ROTATED", "PrcEnvelopeNumber10Rotated"),
]

# Enumerations in creation order: (name, binding class, members as (Python
# name, managed name, the testbed's value)).
ENUMS = [
    ("PrinterUnit", PR + "WrpCs_PrinterU_7FD0A9CA",
     [("DISPLAY", "Display", 0), ("THOUSANDTHS_OF_AN_INCH", "ThousandthsOfAnInch", 1),
      ("HUNDREDTHS_OF_A_MILLIMETER", "HundredthsOfAMillimeter", 2),
      ("TENTHS_OF_A_MILLIMETER", "TenthsOfAMillimeter", 3)]),
    ("PrintAction", PR + "WrpCs_PrintAct_D05EE0D7",
     [("PRINT_TO_FILE", "PrintToFile", 0), ("PRINT_TO_PREVIEW", "PrintToPreview", 1),
      ("PRINT_TO_PRINTER", "PrintToPrinter", 2)]),
    ("Duplex", PR + "WrpCs_Duplex_77347FAE",
     [("DEFAULT", "Default", -1), ("SIMPLEX", "Simplex", 1), ("HORIZONTAL", "Horizontal", 3),
      ("VERTICAL", "Vertical", 2)]),
    ("PaperKind", PR + "WrpCs_PaperKin_51D65EF7",
     [(py, managed, index) for index, (py, managed) in enumerate(PAPER_KINDS)]),
    ("PaperSourceKind", PR + "WrpCs_PaperSou_6CB8D336",
     [("UPPER", "Upper", 1), ("LOWER", "Lower", 2), ("MIDDLE", "Middle", 3),
      ("MANUAL", "Manual", 4), ("ENVELOPE", "Envelope", 5), ("MANUAL_FEED", "ManualFeed", 6),
      ("AUTOMATIC_FEED", "AutomaticFeed", 7), ("TRACTOR_FEED", "TractorFeed", 8),
      ("SMALL_FORMAT", "SmallFormat", 9), ("LARGE_FORMAT", "LargeFormat", 10),
      ("LARGE_CAPACITY", "LargeCapacity", 11), ("CASSETTE", "Cassette", 14),
      ("FORM_SOURCE", "FormSource", 15), ("CUSTOM", "Custom", 257)]),
    ("PrinterResolutionKind", PR + "WrpCs_PrinterR_C758A608",
     [("HIGH", "High", -4), ("MEDIUM", "Medium", -3), ("LOW", "Low", -2), ("DRAFT", "Draft", -1),
      ("CUSTOM", "Custom", 0)]),
    ("PrintRange", PR + "WrpCs_PrintRan_895384F2",
     [("ALL_PAGES", "AllPages", 0), ("SOME_PAGES", "SomePages", 2),
      ("SELECTION", "Selection", 1), ("CURRENT_PAGE", "CurrentPage", 0x400000)]),
]

MODULE_CLASSES = ["PreviewPageInfo", "PreviewPrintController", "PrintController",
                  "QueryPageSettingsEventArgs", "InvalidPrinterException", "Margins",
                  "MarginsConverter", "PaperSize", "PaperSource", "PrinterResolution",
                  "PrinterUnitConvert", "PageSettings", "PrintDocument", "PrinterSettings",
                  "PrintEventArgs", "PrintPageEventArgs", "StandardPrintController"]
NESTED = ["PaperSourceCollection", "PaperSizeCollection", "PrinterResolutionCollection",
          "StringCollection"]


def capsule(attribute, to_clr_arg=ctypes.POINTER(ctypes.c_void_p), to_py_arg=ctypes.c_void_p):
    """The two entries of one of the submodule's capsules, imported by name."""
    return korvex_testbed.capsule("korvex.tessaline.printing." + attribute, to_clr_arg, to_py_arg)


cr_handle = korvex_testbed.wrapper_handle


class BindingOrderTest(LeakFree):
    def test_totals(self):
        classes = sum(len(e) for _, _, e in CLASSES)
        enums = sum(len(members) + len(ENUM_HELPERS) for _, _, members in ENUMS)
        self.assertEqual((len(CLASSES), classes, len(ENUMS), enums), (21, 279, 7, 200))
        self.assertEqual(len(ENUMS[3][2]) + len(ENUM_HELPERS), 124)

    def test_each_class_and_enumeration_binds_its_entry_points_in_order(self):
        for _, cls, _ in CLASSES:
            cls._is_assignable(None)  # the first use binds the host
        self.assertEqual([(b, bound(b)) for b, _, _ in CLASSES], [(b, e) for b, _, e in CLASSES])
        self.assertEqual([bound(b) for _, b, _ in ENUMS],
                         [["getsa_" + m for _, m, _ in members] + ENUM_HELPERS
                          for _, _, members in ENUMS])


class EnumerationTest(LeakFree):
    def test_members_values_and_order(self):
        for name, _, members in ENUMS:
            enum_type = getattr(p, name)
            with self.subTest(name):
                self.assertEqual(list(enum_type.__members__), [n for n, _, _ in members])
                for py_name, _, value in members:
                    self.assertEqual(int(getattr(enum_type, py_name)), value)
                    self.assertIs(enum_type(value), getattr(enum_type, py_name))
                self.assertEqual((enum_type.__name__, enum_type.__module__),
                                 (name, "korvex.tessaline.printing"))
                self.assertIs(enum_type.__dict__["_korvex_clr_castable_obj"], Ellipsis)
        self.assertEqual(len(p.PaperKind), 117)


class ShapeTest(LeakFree):
    def test_contents_and_registration(self):
        names = [n for n in vars(p) if not n.startswith("__")]
        enums = [e[0] for e in ENUMS]
        capsules = ["_C_APIT_" + c for c in MODULE_CLASSES] + \
            ["_C_APIT_PrinterSettings+" + n for n in NESTED]
        self.assertEqual(sorted(names), sorted(MODULE_CLASSES + enums + capsules))
        self.assertEqual((len(MODULE_CLASSES), len(enums), len(capsules)), (17, 7, 21))
        self.assertEqual([n for n in names if n in enums], enums)  # creation order
        self.assertNotIn("korvex.tessaline.printing", sys.modules)
        for name in MODULE_CLASSES:
            cls = getattr(p, name)
            with self.subTest(name):
                self.assertEqual((cls.__name__, cls.__module__), (name, p.__name__))
                self.assertIs(cls.__dict__["_korvex_clr_host"], None)
                self.assertIs(cls.__dict__["_korvex_clr_castable_obj"], None)
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})
        for name in NESTED:
            cls = PS.__dict__[name]
            with self.subTest(name):
                self.assertNotIn(name, vars(p))
                self.assertIn("'korvex.tessaline.printing.PrinterSettings.%s'" % name, repr(cls))
                self.assertIs(cls.__dict__["_korvex_clr_host"], None)
                capsule_name = "korvex.tessaline.printing._C_APIT_PrinterSettings+" + name
                self.assertIn('"%s"' % capsule_name,
                              repr(vars(p)["_C_APIT_PrinterSettings+" + name]))
        self.assertIn("installed_printers", PS.__dict__)

    def test_marks_and_bases(self):
        for name in MODULE_CLASSES + NESTED:
            cls = getattr(p, name, None) or getattr(PS, name)
            expected = ["_IDisposableWrapper"] if name == "PrintDocument" else \
                ["_IColWrapper", "_IterableWrapper"] if name in NESTED else None
            with self.subTest(name):
                for mark in ("_additional_interfaces", "_implicit_interfaces"):
                    if expected is None:
                        self.assertNotIn(mark, cls.__dict__)
                    else:
                        self.assertEqual(sorted(x.__name__ for x in cls.__dict__[mark]),
                                         expected)
                self.assertEqual("__enter__" in dir(cls), name == "PrintDocument")
                self.assertEqual("__getitem__" in dir(cls), name in NESTED)
        bases = [(p.PreviewPrintController, p.PrintController),
                 (p.StandardPrintController, p.PrintController),
                 (p.QueryPageSettingsEventArgs, p.PrintEventArgs),
                 (p.PrintPageEventArgs, object), (p.InvalidPrinterException, object),
                 (PS.StringCollection, object)]
        for cls, base in bases:
            self.assertIs(cls.__base__, base)
        self.assertFalse(issubclass(p.InvalidPrinterException, BaseException))
        with self.assertRaisesRegex(TypeError, "BaseException"):
            raise p.InvalidPrinterException(PS())

    def test_nested_capsule_and_types_map(self):
        to_clr, to_py = capsule("_C_APIT_PrinterSettings+PaperSourceCollection")
        c = PS.PaperSourceCollection(None)
        handle = ctypes.c_void_p()
        self.assertEqual(to_clr(c, ctypes.byref(handle)), 1)
        self.assertEqual(handle.value, cr_handle(c))
        self.assertEqual(to_clr(None, ctypes.byref(handle)), 1)
        self.assertIsNone(handle.value)
        with self.assertRaisesRegex(TypeError, r"^can't build PaperSourceCollection value from "
                                               r"'int'$"):
            to_clr(5, ctypes.byref(handle))
        self.assertIsNone(to_py(None))
        for name in ("PrintController", "PrinterUnitConvert"):
            self.assertIsNotNone(capsule("_C_APIT_" + name))
        # The managed side names the nested type by its types-map key.
        image = t.Image.from_file(korvex_testbed.picture_file("a"))
        managed = ctl.tb_object_new("System.Drawing.Printing.PrinterSettings+StringCollection", 0)
        ctl.tb_prop_set_object(cr_handle(image), "Tag", managed)
        ctl.tb_handle_free(managed)
        self.assertIs(type(image.tag), PS.StringCollection)


class DispatchTest(LeakFree):
    def run_rows(self, binding_class, rows):
        """rows: (call, entry point called) or (call, None, (message count,
        index of a message, its text or None)) for a refusal that calls nothing."""
        for index, (call, entry, *refusal) in enumerate(rows):
            with self.subTest(index=index, entry=entry):
                ctl.tb_call_log_clear()
                if entry is not None:
                    call()
                    self.assertEqual(entries(binding_class), [entry])
                    continue
                count, at, text = refusal[0]
                with self.assertRaises(TypeError) as caught:
                    call()
                messages = caught.exception.args[0]
                self.assertEqual(len(messages), count)
                if text is not None:
                    self.assertEqual(messages[at], text)
                self.assertEqual(entries(binding_class), [])

    def test_constructors(self):
        ps = PS()
        self.run_rows(PR + "WrpCs_Margins_52C8E7D5", [
            (lambda: p.Margins(), "ctor_000_Margins"),
            (lambda: p.Margins(1, 2, 3, 4), "ctor_001_Margins"),
            (lambda: p.Margins(left=1, right=2, top=3, bottom=4), "ctor_001_Margins"),
            (lambda: p.Margins(1, 2, 3), None, (2, 0, None)),
            (lambda: p.Margins(True, 2, 3, 4), None, (2, 1, "can't build 'Int32' from 'bool'"))])
        m = p.Margins(1.9, 2, 3, 4)
        self.assertEqual((m.left, m.right, m.top, m.bottom), (1, 2, 3, 4))
        self.run_rows(PR + "WrpCs_PageSett_A9316D9D", [
            (lambda: p.PageSettings(), "ctor_000_PageSettings"),
            (lambda: p.PageSettings(None), "ctor_001_PageSettings"),
            (lambda: p.PageSettings(ps), "ctor_001_PageSettings"),
            (lambda: p.PageSettings(5), None,
             (2, 1, "can't build PrinterSettings value from 'int'"))])
        sizes = PR + "WrpCs_PaperSiz_64F1E5C1"
        self.run_rows(sizes, [
            (lambda: p.PaperSize(), "ctor_000_PaperSize"),
            (lambda: p.PaperSize("Letter2", 850, 1100), "ctor_001_PaperSize"),
            (lambda: p.PaperSize(name="Letter2", width=850, height=1100), "ctor_001_PaperSize"),
            (lambda: p.PaperSize("Letter2", 850), None, (2, 0, None)),
            (lambda: p.PaperSize(850, 1100, "Letter2"), None,
             (2, 1, "can't build String from 'int'"))])
        ctl.tb_call_log_clear()
        size = p.PaperSize(None, width=850, height=1100.7)
        self.assertEqual(calls(sizes), [("ctor_001_PaperSize", "null, 850, 1100")])
        self.assertEqual((size.width, size.height), (850, 1100))
        # Single-form constructors raise the parser's own error.
        for call in (lambda: p.MarginsConverter(1), lambda: p.PrintDocument(1),
                     lambda: p.PrintDocument(x=1), lambda: PS(1), lambda: p.PaperSource(1),
                     lambda: p.InvalidPrinterException(), lambda: p.PrintEventArgs(1)):
            with self.assertRaises(TypeError) as caught:
                call()
            self.assertIsInstance(caught.exception.args[0], str)
        with self.assertRaisesRegex(TypeError, r"^can't build PrinterSettings value from 'int'$"):
            p.InvalidPrinterException(1)
        for cls in (p.PrintController, p.PrinterUnitConvert):
            with self.assertRaisesRegex(TypeError, r"^type has no available constructor$"):
                cls()

    def test_create_measurement_graphics(self):
        ps = PS()
        binding = PR + "WrpCs_PrinterS_5C215277"
        graphics = ps.create_measurement_graphics
        self.run_rows(binding, [
            (lambda: graphics(), "call_000_CreateMeasurementGraphics"),
            (lambda: graphics(True), "call_001_CreateMeasurementGraphics"),
            (lambda: graphics(p.PageSettings()), "call_002_CreateMeasurementGraphics"),
            (lambda: graphics(None), "call_002_CreateMeasurementGraphics"),
            (lambda: graphics(page_settings=None, honor_origin_at_margins=False),
             "call_003_CreateMeasurementGraphics"),
            (lambda: graphics(1), None, (4, 1, "can't build bool from 'int'"))])
        self.assertIs(type(graphics()), t.Graphics)
        supported = ps.is_direct_printing_supported
        self.run_rows(binding, [
            (lambda: supported(t.Image.from_file(korvex_testbed.picture_file("a"))),
             "call_000_IsDirectPrintingSupported"),
            (lambda: supported(None), "call_000_IsDirectPrintingSupported"),
            (lambda: supported(image_format=t.imaging.ImageFormat.png),
             "call_001_IsDirectPrintingSupported"),
            (lambda: supported(1), None, (2, 0, "can't build Image value from 'int'"))])
        self.assertIs(supported(None), False)
        ctl.tb_call_log_clear()
        graphics(None)
        self.assertEqual(calls(binding)[0][1], handle_text(ps) + ", null")

    def test_convert_values(self):
        # Each form converts through the units' counts per inch, its fields
        # in their order (integers rounded, halves to even).
        convert, unit = p.PrinterUnitConvert.convert, p.PrinterUnit
        fields = {t.Point: "x y", t.Size: "width height", t.Rectangle: "x y width height",
                  p.Margins: "left right top bottom"}
        rows = [
            ((100, unit.DISPLAY, unit.HUNDREDTHS_OF_A_MILLIMETER), 2540.0),
            ((2540.0, unit.HUNDREDTHS_OF_A_MILLIMETER, unit.THOUSANDTHS_OF_AN_INCH), 1000.0),
            ((decimal.Decimal(100), unit.DISPLAY, unit.TENTHS_OF_A_MILLIMETER), 254),
            ((t.Point(10, 25), unit.THOUSANDTHS_OF_AN_INCH, unit.DISPLAY), (1, 2)),
            ((t.Size(30, 5), unit.DISPLAY, unit.THOUSANDTHS_OF_AN_INCH), (300, 50)),
            ((t.Rectangle(1, 2, 3, 4), unit.DISPLAY, unit.TENTHS_OF_A_MILLIMETER),
             (3, 5, 8, 10)),
            ((p.Margins(100, 200, 300, 400), unit.DISPLAY, unit.TENTHS_OF_A_MILLIMETER),
             (254, 508, 762, 1016)),
        ]
        for args, expected in rows:
            with self.subTest(args=repr(args[0])):
                got = convert(*args)
                if type(got) in fields:
                    got = tuple(getattr(got, n) for n in fields[type(got)].split())
                self.assertEqual(got, expected)
        with self.assertRaisesRegex(RuntimeError, "InvalidEnumArgumentException"):
            convert(1.0, 9, unit.DISPLAY)

    def test_convert_routing(self):
        convert = p.PrinterUnitConvert.convert
        binding = PR + "WrpCs_PrinterU_A0C2CDC5"
        point, size, rect = t.Point(10, 20), t.Size(1, 2), t.Rectangle(1, 2, 3, 4)
        rows = [(100, "call_000_Convert", float), (2 ** 64 - 1, "call_000_Convert", float),
                (1.5, "call_000_Convert", float), (decimal.Decimal(100), "call_001_Convert", int),
                (point, "call_002_Convert", t.Point), (size, "call_003_Convert", t.Size),
                (rect, "call_004_Convert", t.Rectangle),
                (p.Margins(1, 2, 3, 4), "call_005_Convert", p.Margins)]
        for value, entry, result_type in rows:
            with self.subTest(entry=entry, value=repr(value)):
                ctl.tb_call_log_clear()
                result = convert(value, p.PrinterUnit.DISPLAY, to_unit=1)
                self.assertIs(type(result), result_type)
                self.assertIsNot(result, value) if value is not None else None
                self.assertEqual(entries(binding), [entry])
        self.assertEqual((point.x, point.y, size.width, rect.height), (10, 20, 1, 4))
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(RuntimeError, "NullReferenceException"):
            convert(None, p.PrinterUnit.DISPLAY, to_unit=1)  # null margins
        self.assertEqual(entries(binding), ["call_005_Convert"])
        ctl.tb_call_log_clear()
        convert(value=1.5, from_unit=0.9, to_unit=1)
        self.assertEqual(calls(binding)[0][1], "1.5, 0, 1")
        for value in (True, t.PointF(1.0, 2.0), 2 ** 70, -2 ** 63 - 1, "x"):
            with self.subTest(refused=repr(value)):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    convert(value, 0, 1)
                messages = caught.exception.args[0]
                self.assertEqual(len(messages), 6)
                self.assertEqual(messages[2:], [
                    "argument should be Point, not '%s'" % type(value).__name__,
                    "argument should be Size, not '%s'" % type(value).__name__,
                    "argument should be Rectangle, not '%s'" % type(value).__name__,
                    "can't build Margins value from '%s'" % type(value).__name__]) \
                    if not isinstance(value, t.PointF) else None
                self.assertEqual(entries(binding), [])

    def test_properties(self):
        ps = PS()
        binding = PR + "WrpCs_PrinterS_5C215277"
        ps.copies = 2.9
        self.assertEqual(ps.copies, 2)
        with self.assertRaises(OverflowError):
            ps.copies = 40000
        self.assertEqual(ps.copies, 2)
        ps.duplex = p.Duplex.VERTICAL
        self.assertIs(type(ps.duplex), int)
        self.assertEqual(ps.duplex, p.Duplex.VERTICAL)
        ps.print_range = 12345
        self.assertEqual(ps.print_range, 12345)
        ctl.tb_call_log_clear()
        ps.printer_name = None
        self.assertEqual(calls(binding), [("set_PrinterName", handle_text(ps) + ", null")])
        refusals = [(ps, "collate", 1, TypeError, r"^can't build bool from 'int'$"),
                    (ps, "print_to_file", None, TypeError, r"^can't build bool from 'NoneType'$"),
                    (ps, "can_duplex", True, AttributeError, ""),
                    (ps, "printer_name", 5, TypeError, r"^can't build String from 'int'$"),
                    (p.Margins(), "left", 2 ** 40, OverflowError, ""),
                    (p.PageSettings(), "margins", 5, TypeError,
                     r"^can't build Margins value from 'int'$"),
                    (p.PageSettings(), "bounds", None, AttributeError, ""),
                    (p.PrintDocument(), "print_controller", "x", TypeError,
                     r"^can't build PrintController value from 'str'$"),
                    (p.PrintDocument(), "origin_at_margins", 1, TypeError,
                     r"^can't build bool from 'int'$"),
                    (p.PaperSource(), "kind", 1, AttributeError, ""),
                    (p.PaperSource(), "source_name", 5, TypeError,
                     r"^can't build String from 'int'$")]
        for obj, name, value, error, text in refusals:
            with self.subTest(name):
                with self.assertRaisesRegex(error, text):
                    setattr(obj, name, value)
        with self.assertRaises(TypeError):
            del ps.collate
        for value in (PS().paper_sizes[0].kind, p.PrintEventArgs().print_action,
                      p.PaperSource().raw_kind):
            self.assertIs(type(value), int)
        resolution = p.PrinterResolution()
        resolution.kind = 12345
        self.assertEqual(resolution.kind, 12345)

    def test_handle_valued_properties(self):
        page = p.PageSettings()
        self.assertIsNone(page.margins)
        margins = p.Margins(1, 2, 3, 4)
        page.margins = margins
        first, second = page.margins, page.margins
        self.assertIsNot(first, second)
        self.assertIs(type(first), p.Margins)
        del first
        self.assertEqual(second.top, 3)
        self.assertIs(type(page.bounds), t.Rectangle)
        self.assertIsNot(page.bounds, page.bounds)
        ctl.tb_prop_set_double(cr_handle(page), "HardMarginX", 0.1)
        self.assertEqual(page.hard_margin_x, 0.10000000149011612)
        doc = p.PrintDocument()
        for controller in (p.StandardPrintController(), p.PreviewPrintController()):
            doc.print_controller = controller
            back = doc.print_controller
            self.assertIs(type(back), p.PrintController)
            self.assertFalse(back == controller)
            self.assertFalse(hasattr(back, "get_preview_page_info"))
        doc.document_name = None
        self.assertTrue(margins == margins)
        self.assertFalse(margins == 5)
        self.assertTrue(margins != 5)


class ControllersAndEventsTest(LeakFree):
    CONTROLLER = PR + "WrpCs_PrintCon_A295A969"

    def test_inherited_members_run_through_the_base_host(self):
        rows = [(p.StandardPrintController(), "is_preview", self.CONTROLLER, "get_IsPreview"),
                (p.PreviewPrintController(), "is_preview", PR + "WrpCs_PreviewP_585F5C14",
                 "get_IsPreview"),
                (p.QueryPageSettingsEventArgs(None), "print_action", PR + "WrpCs_PrintEve_DD1FE2B9",
                 "get_PrintAction")]
        for obj, name, binding, entry in rows:
            with self.subTest(type(obj).__name__):
                me = handle_text(obj)
                getattr(obj, name)
                self.assertEqual(calls(binding), [(entry, me)])
        self.assertIsInstance(p.QueryPageSettingsEventArgs(None), p.PrintEventArgs)
        with self.assertRaises(AttributeError):
            p.PrintEventArgs().cancel

    def test_steps(self):
        doc = p.PrintDocument()
        controller = p.StandardPrintController()
        with self.assertRaisesRegex(TypeError, r"^can't build PrintPageEventArgs value from "
                                               r"'korvex\.tessaline\.printing\.PrintEventArgs'$"):
            controller.on_start_page(doc, p.PrintEventArgs())
        args = p.PrintPageEventArgs(None, t.Rectangle(0, 0, 100, 100), t.Rectangle(0, 0, 200, 200),
                                    None)
        self.assertEqual((args.margin_bounds.width, args.page_bounds.width), (100, 200))
        self.assertIsNot(args.margin_bounds, args.margin_bounds)
        with self.assertRaisesRegex(TypeError, r"^argument should be Rectangle, not "
                                               r"'tuple'$"):
            p.PrintPageEventArgs(None, (0, 0, 1, 1), t.Rectangle(0, 0, 1, 1), None)
        ctl.tb_call_log_clear()
        self.assertIs(type(controller.on_start_page(document=None, e=args)), t.Graphics)
        controller.on_start_print(doc, p.QueryPageSettingsEventArgs(p.PageSettings()))
        self.assertEqual(entries(PR + "WrpCs_Standard_B906A70F"),
                         ["call_000_OnStartPage", "call_000_OnStartPrint"])
        preview = p.PreviewPrintController()
        self.assertEqual(len(preview.get_preview_page_info()), 0)  # no page printed
        ctl.tb_script_result(PR + "WrpCs_PreviewP_585F5C14", "GetPreviewPageInfo", "null")
        self.assertIsNone(preview.get_preview_page_info())
        with self.assertRaisesRegex(TypeError, r"^argument should be Size, not 'tuple'$"):
            p.PreviewPageInfo(None, (640, 480))
        info = p.PreviewPageInfo(None, t.Size(1, 2))
        self.assertEqual(info.physical_size.height, 2)

    def test_document_disposes_and_reraises(self):
        ctl.tb_call_log_clear()
        with self.assertRaises(KeyError):
            with p.PrintDocument() as doc:
                self.assertIs(type(doc), p.PrintDocument)
                raise KeyError("x")
        self.assertIn("Dispose", entries("Korvex.Marlux.Interop.ObjectHost"))
        with self.assertRaises(RuntimeError) as caught:
            doc.print()
        self.assertEqual(str(caught.exception),
                         disposed_error("System.Drawing.Printing.PrintDocument"))


def seeded():
    """A fresh printer settings' paper sizes and installed printers."""
    return PS().paper_sizes, PS.installed_printers


class CollectionTest(LeakFree):
    SIZES = PR + "WrpCs_PaperSiz_FA590A4C"
    STRINGS = PR + "WrpCs_StringCo_D4AAC971"

    def test_item_access_table(self):
        sizes, printers = seeded()
        self.assertIs(type(sizes), PS.PaperSizeCollection)
        self.assertIs(type(PS().paper_sources), PS.PaperSourceCollection)
        self.assertIs(type(PS().printer_resolutions), PS.PrinterResolutionCollection)
        self.assertIsNot(PS.installed_printers, PS().installed_printers)
        width = lambda items: [s.width for s in items]
        rows = [(sizes, 0, lambda r: r.width, 100), (sizes, -1, lambda r: r.width, 102),
                (sizes, slice(None, None, 2), width, [100, 102]), (sizes, slice(5, 2), width, []),
                (sizes, slice(None, None, -1), width, [102, 101, 100]),
                (printers, 1, None, "Printer 1"), (printers, -3, None, "Printer 0"),
                (printers, slice(1, None), None, ["Printer 1", "Printer 2"])]
        for c, key, read, expected in rows:
            with self.subTest(type=type(c).__name__, key=key):
                value = c[key]
                self.assertEqual(read(value) if read else value, expected)
        self.assertIs(type(sizes[0]), p.PaperSize)
        for c, binding in ((sizes, self.SIZES), (printers, self.STRINGS)):
            for key, asked in ((3, True), (-4, True), (2 ** 40, False), (-2 ** 40, False)):
                with self.subTest(type=type(c).__name__, key=key):
                    ctl.tb_call_log_clear()
                    with self.assertRaisesRegex(IndexError, r"^list index out of range$"):
                        c[key]
                    self.assertEqual(entries(binding), ["btp_SqGetItem"] if asked else [])
            with self.assertRaisesRegex(IndexError, "cannot fit"):
                c[2 ** 70]
            with self.assertRaisesRegex(TypeError, r"^list indices must be integers or slices, "
                                                   r"not str$"):
                c["a"]
            with self.assertRaises(TypeError):
                c[0] = c[1]
            with self.assertRaises(TypeError):
                del c[0]
        self.assertEqual(list(reversed(printers)), ["Printer 2", "Printer 1", "Printer 0"])

    def test_protocols(self):
        sizes, printers = seeded()
        for c in (sizes, printers):
            with self.subTest(type(c).__name__):
                self.assertEqual((len(c), c.length, len(list(c))), (3, 3, 3))
                self.assertEqual(len(c + [1]), 4)
                self.assertEqual((c * 0, c * -1, len(c * 2), len(c.copy())), ([], [], 6, 3))
        settings = PS()
        for c, element in ((sizes, p.PaperSize), (settings.paper_sources, p.PaperSource),
                           (settings.printer_resolutions, p.PrinterResolution)):
            self.assertEqual([type(x) for x in c] + [type(c[0])], [element] * 4)
        self.assertEqual(list(printers), ["Printer 0", "Printer 1", "Printer 2"])
        self.assertEqual(("Printer 1" in printers, "x" in printers, printers.count("Printer 1"),
                          printers.contains("x")), (True, False, 1, False))

    def test_building_and_adding(self):
        strings = PS.StringCollection(["a", "b"])
        self.assertEqual(list(strings), ["a", "b"])
        texts = ["\xe9", "\u03a9", "\U0001F600"]  # one, two and four bytes a character
        self.assertEqual([strings.add(x) for x in texts], [2, 3, 4])
        self.assertEqual(strings[2:], texts)
        self.assertEqual(strings.add(value=None), 5)
        ctl.tb_script_result(self.STRINGS, "Add", "41")
        self.assertEqual(strings.add("z"), 41)
        sizes = PS.PaperSizeCollection([p.PaperSize("A", 1, 2)])
        self.assertEqual(sizes.add(p.PaperSize("B", 3, 4)), 1)
        self.assertEqual([s.width for s in sizes[:]], [1, 3])
        empty = PS.PaperSizeCollection(None)
        self.assertEqual(len(empty), 0)
        with self.assertRaisesRegex(TypeError, r"^can't build Array value from 'int'$"):
            PS.PaperSourceCollection(5)
        with self.assertRaisesRegex(TypeError, r"array"):
            PS.StringCollection()
        with self.assertRaisesRegex(TypeError, r"^can't build PaperSize value from 'str'$"):
            sizes.add("x")
        target = [None, None]
        ctl.tb_call_log_clear()
        self.assertIsNone(sizes.copy_to(target, 0))
        self.assertEqual(target, [None, None])  # an input only: nothing is written back
        self.assertEqual(entries(self.SIZES), ["call_000_CopyTo"])

    def test_failures(self):
        sizes, printers = seeded()
        rows = [(self.SIZES, "btp_SqGetItem", "7", lambda: sizes[0], RuntimeError,
                 "without reporting why"),
                (self.STRINGS, "btp_SqGetItem", "2", lambda: printers[0], IndexError,
                 r"^list index out of range$"),
                (self.STRINGS, "btp_SqGetItemNoCheck", "1", lambda: printers[0:2], RuntimeError,
                 "without reporting why")]
        for binding, entry, code, call, error, text in rows:
            with self.subTest(binding=binding, entry=entry):
                ctl.tb_script_result(binding, entry, code)
                try:
                    with self.assertRaisesRegex(error, text):
                        call()
                finally:
                    ctl.tb_script_result(binding, entry, None)
        for c, binding in ((sizes, self.SIZES), (printers, self.STRINGS)):
            ctl.tb_throw_next(binding, "btp_SqGetItem", "Boom", "bad")
            with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
                c[1]
            # Slices fetch without the range check; when the second fetch
            # fails (the third managed call, after the length), the slice
            # ends with its error and the first element goes with the list.
            ctl.tb_call_log_clear()
            self.assertEqual(len(c[::2]), 2)
            self.assertEqual(entries(binding), ["btp_SqGetItemNoCheck"] * 2)
            ctl.tb_call_log_clear()
            ctl.tb_fault_arm(3, 1)
            with self.assertRaisesRegex(RuntimeError,
                                        r"^Proxy error\(Korvex\.Testbed\.InjectedFault\)"):
                c[:]
            self.assertEqual(calls(binding), [("btp_SqGetItemNoCheck", handle_text(c) + ", 0"),
                                              ("btp_SqGetItemNoCheck", handle_text(c) + ", 1")])
        # A fetch that answers an element beside its exception gives it back.
        ctl.tb_script_result(self.SIZES, "btp_SqGetItem", "9")
        with self.assertRaisesRegex(RuntimeError, "without reporting why"):
            sizes[1]


def run_fresh(removed, lines):
    """What each line raised in a fresh interpreter without the entry point
    `removed`, then the change of the live handles over the lines; `p.` in a
    line stands for the printing module."""
    return run_probe(removed, [re.sub(r"\bp\.", "t.printing.", line) for line in lines],
                     count_handles=True)


class FreshInterpreterTest(unittest.TestCase):
    CHAINED = "one or more refereced type is not initialized"

    def test_a_missing_enumeration_getter_fails_the_import(self):
        kinds = PR + "WrpCs_PaperKin_51D65EF7"
        results = run_fresh(kinds + "::getsa_Prc16K", [])
        self.assertEqual(results, [[
            ["ImportError", "One or more errors occurred while loading the module "
                            "'korvex.tessaline' (-1006)"],
            ["ImportError", "Type initialization internal error (-1013) "
                            "<korvex.tessaline.printing.PaperKind>"],
            ["ImportError", "enum type 'korvex.tessaline.printing.PaperKind' is not initialized"],
            ["TypeError", binding_text(kinds, "getsa_Prc16K")],
        ]])

    def test_a_failed_base_fails_the_derived_controllers(self):
        controller = PR + "WrpCs_PrintCon_A295A969"
        own = [["TypeError", binding_text(controller, "get_IsPreview")]]
        rows = [("p.StandardPrintController()", [["TypeError", self.CHAINED]] + own),
                ("p.PreviewPrintController._type_of()", [["TypeError", self.CHAINED]] + own),
                ("p.PrintController._cast_to(None)", own),
                ("p.PrintDocument().print_controller", None), ("p.PaperSize()", None),
                ("p.PrinterSettings().paper_sizes[0]", None)]
        results = run_fresh(controller + "::get_IsPreview", [r[0] for r in rows])
        self.assertEqual(results, [r[1] for r in rows] + [0])

    def test_validity_comes_before_parsing(self):
        convert = PR + "WrpCs_PrinterU_A0C2CDC5"
        results = run_fresh(convert + "::call_005_Convert",
                            ["p.PrinterUnitConvert.convert(object())", "p.PrinterUnitConvert()"])
        own = [["TypeError", binding_text(convert, "call_005_Convert")]]
        self.assertEqual(results, [own, own, 0])

    def test_a_failed_collection_placeholder_fails_the_collections(self):
        results = run_fresh("Korvex.Marlux.Interop.SiApiCntCollection::btp_CastAs",
                            ["p.PrinterSettings.StringCollection(None)",
                             "p.PrinterSettings.installed_printers",
                             "p.PrinterSettings().paper_sizes", "p.PrinterSettings.copies",
                             "p.PrinterSettings().copies", "p.PaperSize()"])
        for result in results[:3]:
            self.assertEqual(result[0], ["TypeError", self.CHAINED])
            self.assertIn("btp_CastAs", result[1][1])
        self.assertEqual(results[3:], [None, None, None, 0])

    def test_a_failed_element_conversion_ends_the_slice(self):
        size = PR + "WrpCs_PaperSiz_64F1E5C1"
        results = run_fresh(size + "::btp_IsAssignable",
                            ["p.PrinterSettings().paper_sizes[:]",
                             "p.PrinterSettings().paper_sizes[0]",
                             "list(p.PrinterSettings.installed_printers)"])
        own = [["TypeError", binding_text(size, "btp_IsAssignable")]]
        self.assertEqual(results, [own, own, None, 0])


class BenchRowsSmokeTest(unittest.TestCase):
    def test_the_rows_run(self):
        lines = bench_rows_run(self, "printing_collections.py", 2)
        # One managed call per index read and per iteration step.
        counted = [line.split()[-1] for line in lines
                   if line.startswith(("index read ", "iteration step ")) and "ns " not in line]
        self.assertEqual(counted, ["1.00", "1.00"], "\n".join(lines))


if __name__ == "__main__":
    unittest.main()
