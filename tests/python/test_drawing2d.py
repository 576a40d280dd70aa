"""The submodules drawing2d, text and design: their contents and marks, the
entry points of each class and enumeration in binding order, overload
dispatch, byte arrays, by-reference lists and the root members that take
their types."""

import array
import decimal
import pickle
import re
import sys
import unittest
from unittest import mock

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree, bound, calls, handle_text
from drawing_fixture import ENUM_HELPERS, HELPERS

d2 = t.drawing2d
tx = t.text
ASSEMBLY = "WrpInterop.Korvex.Tessaline"
D2 = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D."
TX = "WrpNs_System.WrpNs_Drawing.WrpNs_Text."
DS = "WrpNs_System.WrpNs_Drawing.WrpNs_Design."

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def forms(name, count, first=0):
    return ["call_%03d_%s" % (i, name) for i in range(first, first + count)]


# The entry points of each class in binding order, as the class tables list
# them (binding class, Python type or None while it is not built, entries).
TRANSFORMS = ["call_000_MultiplyTransform", "call_001_MultiplyTransform",
              "call_000_TranslateTransform", "call_001_TranslateTransform",
              "call_000_ScaleTransform", "call_001_ScaleTransform",
              "call_000_RotateTransform", "call_001_RotateTransform"]
SHAPES = forms("SetSigmaBellShape", 2) + forms("SetBlendTriangularShape", 2)
CLASSES = [
    (D2 + "WrpCs_Matrix_0B05A18F", d2.Matrix,
     ["ctor_%03d_Matrix" % i for i in range(4)] +
     forms("Multiply", 2) + forms("Translate", 2) + forms("Scale", 2) + forms("Rotate", 2) +
     forms("RotateAt", 2) + forms("Shear", 2) + forms("TransformPoints", 2) +
     forms("TransformVectors", 2) + ["call_000_Clone", "call_000_Reset", "call_000_Invert",
                                     "call_000_VectorTransformPoints", "get_Elements",
                                     "get_OffsetX", "get_OffsetY", "get_IsInvertible",
                                     "get_IsIdentity"] + HELPERS),
    (D2 + "WrpCs_Graphics_2A6635F8", d2.GraphicsState, HELPERS),
    (D2 + "WrpCs_Graphics_C219723B", d2.GraphicsContainer, HELPERS),
    (D2 + "WrpCs_Graphics_E8B9B59C", d2.GraphicsPath,
     ["ctor_%03d_GraphicsPath" % i for i in range(6)] +
     forms("AddArc", 4) + forms("AddBezier", 4) + forms("AddBeziers", 2) + forms("AddEllipse", 4) +
     forms("AddLine", 4) + forms("AddLines", 2) + forms("AddPie", 3) + forms("AddPolygon", 2) +
     forms("AddRectangle", 2) + forms("AddRectangles", 2) + forms("AddClosedCurve", 4) +
     forms("AddCurve", 6) + forms("AddString", 4) + forms("Flatten", 3) + forms("GetBounds", 3) +
     forms("IsOutlineVisible", 8) + forms("IsVisible", 8) + forms("Warp", 4) + forms("Widen", 3) +
     ["call_000_Clone", "call_000_AddPath", "call_000_GetLastPoint", "call_000_Reset",
      "call_000_Reverse", "call_000_Transform", "call_000_ClearMarkers",
      "call_000_CloseAllFigures", "call_000_CloseFigure", "call_000_SetMarkers",
      "call_000_StartFigure", "get_FillMode", "set_FillMode", "get_PathData", "get_PathPoints",
      "get_PathTypes", "get_PointCount"] + HELPERS),
    (D2 + "WrpCs_LinearGr_F54A4120", d2.LinearGradientBrush,
     ["ctor_%03d_LinearGradientBrush" % i for i in range(8)] + SHAPES + TRANSFORMS +
     ["call_000_Clone", "call_000_ResetTransform", "get_LinearColors", "set_LinearColors",
      "get_Rectangle", "get_GammaCorrection", "set_GammaCorrection", "get_Blend", "set_Blend",
      "get_InterpolationColors", "set_InterpolationColors", "get_WrapMode", "set_WrapMode",
      "get_Transform", "set_Transform"] + HELPERS),
    (D2 + "WrpCs_PathGrad_ADDF5790", d2.PathGradientBrush,
     ["ctor_%03d_PathGradientBrush" % i for i in range(5)] + SHAPES + TRANSFORMS +
     ["call_000_Clone", "call_000_ResetTransform", "get_CenterColor", "set_CenterColor",
      "get_SurroundColors", "set_SurroundColors", "get_CenterPoint", "set_CenterPoint",
      "get_Rectangle", "get_Blend", "set_Blend", "get_InterpolationColors",
      "set_InterpolationColors", "get_Transform", "set_Transform", "get_FocusScales",
      "set_FocusScales", "get_WrapMode", "set_WrapMode"] + HELPERS),
    (D2 + "WrpCs_HatchBru_888F80B8", d2.HatchBrush,
     ["ctor_000_HatchBrush", "ctor_001_HatchBrush", "call_000_Clone", "get_HatchStyle",
      "get_ForegroundColor", "get_BackgroundColor"] + HELPERS),
    (D2 + "WrpCs_Graphics_0AD13766", d2.GraphicsPathIterator,
     ["ctor_000_GraphicsPathIterator"] + forms("NextSubpath", 2) + forms("NextMarker", 2) +
     ["call_000_NextPathType", "call_000_HasCurve", "call_000_Rewind", "call_000_Enumerate",
      "call_000_CopyData", "get_Count", "get_SubpathCount"] + HELPERS),
    (D2 + "WrpCs_PathData_7D225E70", d2.PathData,
     ["ctor_000_PathData", "get_Points", "set_Points", "get_Types", "set_Types"] + HELPERS),
    (D2 + "WrpCs_RegionDa_0095E5FA", d2.RegionData, ["get_Data", "set_Data"] + HELPERS),
    (D2 + "WrpCs_Blend_61DE8258", d2.Blend,
     ["ctor_000_Blend", "ctor_001_Blend", "get_Factors", "set_Factors", "get_Positions",
      "set_Positions"] + HELPERS),
    (D2 + "WrpCs_ColorBle_0CB0A6CE", d2.ColorBlend,
     ["ctor_000_ColorBlend", "ctor_001_ColorBlend", "get_Colors", "set_Colors",
      "get_Positions", "set_Positions"] + HELPERS),
    (D2 + "WrpCs_CustomLi_D74B26F2", d2.CustomLineCap,
     ["ctor_%03d_CustomLineCap" % i for i in range(3)] +
     ["call_000_Clone", "call_000_SetStrokeCaps", "call_000_GetStrokeCaps", "get_StrokeJoin",
      "set_StrokeJoin", "get_BaseCap", "set_BaseCap", "get_BaseInset", "set_BaseInset",
      "get_WidthScale", "set_WidthScale"] + HELPERS),
    (D2 + "WrpCs_Adjustab_E440CFAF", d2.AdjustableArrowCap,
     ["ctor_000_AdjustableArrowCap", "ctor_001_AdjustableArrowCap", "get_Height", "set_Height",
      "get_Width", "set_Width", "get_MiddleInset", "set_MiddleInset", "get_Filled",
      "set_Filled"] + HELPERS),
    (TX + "WrpCs_FontColl_CEEB5CC6", tx.FontCollection, ["get_Families"] + HELPERS),
    (TX + "WrpCs_Installe_6EFB964F", tx.InstalledFontCollection,
     ["ctor_000_InstalledFontCollection"] + HELPERS),
    (TX + "WrpCs_PrivateF_B36E5C9A", tx.PrivateFontCollection,
     ["ctor_000_PrivateFontCollection", "call_000_AddFontFile"] + HELPERS),
    (DS + "WrpCs_Category_1D6B641E", t.design.CategoryNameCollection,
     ["ctor_000_CategoryNameCollection", "ctor_001_CategoryNameCollection", "call_000_CopyTo",
      "call_000_IndexOf", "btp_SqGetItem", "btp_SqGetItemNoCheck"] + HELPERS),
]

# Enumerations in creation order: (module, name, binding class, members as
# (Python name, managed name, the testbed's public value)).
ENUMS = [
    (tx, "GenericFontFamilies", TX + "WrpCs_GenericF_19D4211A",
     [("SERIF", "Serif", 0), ("SANS_SERIF", "SansSerif", 1), ("MONOSPACE", "Monospace", 2)]),
    (tx, "HotkeyPrefix", TX + "WrpCs_HotkeyPr_F7D8B9A5",
     [("NONE", "None", 0), ("SHOW", "Show", 1), ("HIDE", "Hide", 2)]),
    (tx, "TextRenderingHint", TX + "WrpCs_TextRend_6F9304AD",
     [("SYSTEM_DEFAULT", "SystemDefault", 0),
      ("SINGLE_BIT_PER_PIXEL_GRID_FIT", "SingleBitPerPixelGridFit", 1),
      ("SINGLE_BIT_PER_PIXEL", "SingleBitPerPixel", 2),
      ("ANTI_ALIAS_GRID_FIT", "AntiAliasGridFit", 3), ("ANTI_ALIAS", "AntiAlias", 4),
      ("CLEAR_TYPE_GRID_FIT", "ClearTypeGridFit", 5)]),
    (d2, "CombineMode", D2 + "WrpCs_CombineM_7AD374C0",
     [("REPLACE", "Replace", 0), ("INTERSECT", "Intersect", 1), ("UNION", "Union", 2),
      ("XOR", "Xor", 3), ("EXCLUDE", "Exclude", 4), ("COMPLEMENT", "Complement", 5)]),
    (d2, "CompositingMode", D2 + "WrpCs_Composit_4B0546C7",
     [("SOURCE_OVER", "SourceOver", 0), ("SOURCE_COPY", "SourceCopy", 1)]),
    (d2, "CompositingQuality", D2 + "WrpCs_Composit_351E62F4",
     [("INVALID", "Invalid", -1), ("DEFAULT", "Default", 0), ("HIGH_SPEED", "HighSpeed", 1),
      ("HIGH_QUALITY", "HighQuality", 2), ("GAMMA_CORRECTED", "GammaCorrected", 3),
      ("ASSUME_LINEAR", "AssumeLinear", 4)]),
    (d2, "CoordinateSpace", D2 + "WrpCs_Coordina_16EB9D85",
     [("WORLD", "World", 0), ("PAGE", "Page", 1), ("DEVICE", "Device", 2)]),
    (d2, "DashStyle", D2 + "WrpCs_DashStyl_31847E9A",
     [("SOLID", "Solid", 0), ("DASH", "Dash", 1), ("DOT", "Dot", 2), ("DASH_DOT", "DashDot", 3),
      ("DASH_DOT_DOT", "DashDotDot", 4), ("CUSTOM", "Custom", 5)]),
    (d2, "FillMode", D2 + "WrpCs_FillMode_6CFE70BF",
     [("ALTERNATE", "Alternate", 0), ("WINDING", "Winding", 1)]),
    (d2, "FlushIntention", D2 + "WrpCs_FlushInt_E0963863",
     [("FLUSH", "Flush", 0), ("SYNC", "Sync", 1)]),
    (d2, "HatchStyle", D2 + "WrpCs_HatchSty_71534BFD",
     list(zip(
         ["HORIZONTAL", "VERTICAL", "FORWARD_DIAGONAL", "BACKWARD_DIAGONAL", "CROSS",
          "DIAGONAL_CROSS", "PERCENT05", "PERCENT10", "PERCENT20", "PERCENT25", "PERCENT30",
          "PERCENT40", "PERCENT50", "PERCENT60", "PERCENT70", "PERCENT75", "PERCENT80",
          "PERCENT90", "LIGHT_DOWNWARD_DIAGONAL", "LIGHT_UPWARD_DIAGONAL",
          "DARK_DOWNWARD_DIAGONAL", "DARK_UPWARD_DIAGONAL", "WIDE_DOWNWARD_DIAGONAL",
          "WIDE_UPWARD_DIAGONAL", "LIGHT_VERTICAL", "LIGHT_HORIZONTAL", "NARROW_VERTICAL",
          "NARROW_HORIZONTAL", "DARK_VERTICAL", "DARK_HORIZONTAL", "DASHED_DOWNWARD_DIAGONAL",
          "DASHED_UPWARD_DIAGONAL", "DASHED_HORIZONTAL", "DASHED_VERTICAL", "SMALL_CONFETTI",
          "LARGE_CONFETTI", "ZIG_ZAG", "WAVE", "DIAGONAL_BRICK", "HORIZONTAL_BRICK", "WEAVE",
          "PLAID", "DIVOT", "DOTTED_GRID", "DOTTED_DIAMOND", "SHINGLE", "TRELLIS", "SPHERE",
          "SMALL_GRID", "SMALL_CHECKER_BOARD", "LARGE_CHECKER_BOARD", "OUTLINED_DIAMOND",
          "SOLID_DIAMOND", "LARGE_GRID", "MIN", "MAX"],
         ["Horizontal", "Vertical", "ForwardDiagonal", "BackwardDiagonal", "Cross",
          "DiagonalCross", "Percent05", "Percent10", "Percent20", "Percent25", "Percent30",
          "Percent40", "Percent50", "Percent60", "Percent70", "Percent75", "Percent80",
          "Percent90", "LightDownwardDiagonal", "LightUpwardDiagonal", "DarkDownwardDiagonal",
          "DarkUpwardDiagonal", "WideDownwardDiagonal", "WideUpwardDiagonal", "LightVertical",
          "LightHorizontal", "NarrowVertical", "NarrowHorizontal", "DarkVertical",
          "DarkHorizontal", "DashedDownwardDiagonal", "DashedUpwardDiagonal", "DashedHorizontal",
          "DashedVertical", "SmallConfetti", "LargeConfetti", "ZigZag", "Wave", "DiagonalBrick",
          "HorizontalBrick", "Weave", "Plaid", "Divot", "DottedGrid", "DottedDiamond", "Shingle",
          "Trellis", "Sphere", "SmallGrid", "SmallCheckerBoard", "LargeCheckerBoard",
          "OutlinedDiamond", "SolidDiamond", "LargeGrid", "Min", "Max"],
         list(range(53)) + [4, 0, 4]))),
    (d2, "InterpolationMode", D2 + "WrpCs_Interpol_012F35CA",
     [("INVALID", "Invalid", -1), ("DEFAULT", "Default", 0), ("LOW", "Low", 1),
      ("HIGH", "High", 2), ("BILINEAR", "Bilinear", 3), ("BICUBIC", "Bicubic", 4),
      ("NEAREST_NEIGHBOR", "NearestNeighbor", 5),
      ("HIGH_QUALITY_BILINEAR", "HighQualityBilinear", 6),
      ("HIGH_QUALITY_BICUBIC", "HighQualityBicubic", 7)]),
    (d2, "LinearGradientMode", D2 + "WrpCs_LinearGr_9880886A",
     [("HORIZONTAL", "Horizontal", 0), ("VERTICAL", "Vertical", 1),
      ("FORWARD_DIAGONAL", "ForwardDiagonal", 2), ("BACKWARD_DIAGONAL", "BackwardDiagonal", 3)]),
    (d2, "LineCap", D2 + "WrpCs_LineCap_5CC85961",
     [("FLAT", "Flat", 0), ("SQUARE", "Square", 1), ("ROUND", "Round", 2),
      ("TRIANGLE", "Triangle", 3), ("NO_ANCHOR", "NoAnchor", 0x10),
      ("SQUARE_ANCHOR", "SquareAnchor", 0x11), ("ROUND_ANCHOR", "RoundAnchor", 0x12),
      ("DIAMOND_ANCHOR", "DiamondAnchor", 0x13), ("ARROW_ANCHOR", "ArrowAnchor", 0x14),
      ("CUSTOM", "Custom", 0xFF), ("ANCHOR_MASK", "AnchorMask", 0xF0)]),
    (d2, "LineJoin", D2 + "WrpCs_LineJoin_6C4928F6",
     [("MITER", "Miter", 0), ("BEVEL", "Bevel", 1), ("ROUND", "Round", 2),
      ("MITER_CLIPPED", "MiterClipped", 3)]),
    (d2, "MatrixOrder", D2 + "WrpCs_MatrixOr_2587012C",
     [("PREPEND", "Prepend", 0), ("APPEND", "Append", 1)]),
    (d2, "PathPointType", D2 + "WrpCs_PathPoin_09EC865E",
     [("START", "Start", 0), ("LINE", "Line", 1), ("BEZIER", "Bezier", 3),
      ("PATH_TYPE_MASK", "PathTypeMask", 7), ("DASH_MODE", "DashMode", 0x10),
      ("PATH_MARKER", "PathMarker", 0x20), ("CLOSE_SUBPATH", "CloseSubpath", 0x80),
      ("BEZIER3", "Bezier3", 3)]),
    (d2, "PenAlignment", D2 + "WrpCs_PenAlign_2C1E0CEB",
     [("CENTER", "Center", 0), ("INSET", "Inset", 1), ("OUTSET", "Outset", 2),
      ("LEFT", "Left", 3), ("RIGHT", "Right", 4)]),
    (d2, "PenType", D2 + "WrpCs_PenType_9B9FD2DB",
     [("SOLID_COLOR", "SolidColor", 0), ("HATCH_FILL", "HatchFill", 1),
      ("TEXTURE_FILL", "TextureFill", 2), ("PATH_GRADIENT", "PathGradient", 3),
      ("LINEAR_GRADIENT", "LinearGradient", 4)]),
    (d2, "PixelOffsetMode", D2 + "WrpCs_PixelOff_D6D4569A",
     [("INVALID", "Invalid", -1), ("DEFAULT", "Default", 0), ("HIGH_SPEED", "HighSpeed", 1),
      ("HIGH_QUALITY", "HighQuality", 2), ("NONE", "None", 3), ("HALF", "Half", 4)]),
    (d2, "QualityMode", D2 + "WrpCs_QualityM_A6A9D6D4",
     [("INVALID", "Invalid", -1), ("DEFAULT", "Default", 0), ("LOW", "Low", 1),
      ("HIGH", "High", 2)]),
    (d2, "SmoothingMode", D2 + "WrpCs_Smoothin_19A21C35",
     [("INVALID", "Invalid", -1), ("DEFAULT", "Default", 0), ("HIGH_SPEED", "HighSpeed", 1),
      ("HIGH_QUALITY", "HighQuality", 2), ("NONE", "None", 3), ("ANTI_ALIAS", "AntiAlias", 4)]),
    (d2, "WrapMode", D2 + "WrpCs_WrapMode_AFCD66CD",
     [("TILE", "Tile", 0), ("TILE_FLIP_X", "TileFlipX", 1), ("TILE_FLIP_Y", "TileFlipY", 2),
      ("TILE_FLIP_XY", "TileFlipXY", 3), ("CLAMP", "Clamp", 4)]),
    (d2, "WarpMode", D2 + "WrpCs_WarpMode_37C4A702",
     [("PERSPECTIVE", "Perspective", 0), ("BILINEAR", "Bilinear", 1)]),
    (d2, "DashCap", D2 + "WrpCs_DashCap_24162AE0",
     [("FLAT", "Flat", 0), ("ROUND", "Round", 2), ("TRIANGLE", "Triangle", 3)]),
]

TEXT_CLASSES = ["PrivateFontCollection", "FontCollection", "InstalledFontCollection"]
D2_CLASSES = ["Blend", "ColorBlend", "GraphicsContainer", "HatchBrush", "LinearGradientBrush",
              "Matrix", "PathData", "PathGradientBrush", "RegionData", "AdjustableArrowCap",
              "CustomLineCap", "GraphicsPathIterator", "GraphicsState", "GraphicsPath"]


class BindingOrderTest(LeakFree):
    def test_totals(self):
        classes = sum(len(entries) for _, _, entries in CLASSES)
        enums = sum(len(members) + len(ENUM_HELPERS) for _, _, _, members in ENUMS)
        self.assertEqual((len(CLASSES), classes, len(ENUMS), enums, classes + enums),
                         (18, 356, 25, 344, 700))
        self.assertEqual(len(CLASSES[3][2]), 100)  # GraphicsPath

    def test_each_class_binds_its_entry_points_in_order(self):
        for binding_class, cls, expected in CLASSES:
            with self.subTest(binding_class):
                cls._is_assignable(None)
                self.assertEqual(bound(binding_class), expected)

    def test_each_enumeration_binds_its_getters_then_the_helpers(self):
        for _, name, binding_class, members in ENUMS:
            with self.subTest(name):
                self.assertEqual(bound(binding_class),
                                 ["getsa_" + m for _, m, _ in members] + ENUM_HELPERS)


class EnumerationTest(LeakFree):
    def test_members_values_order_and_aliases(self):
        for module, name, _, members in ENUMS:
            enum_type = getattr(module, name)
            with self.subTest(name):
                self.assertEqual(list(enum_type.__members__), [n for n, _, _ in members])
                for py_name, _, value in members:
                    member = getattr(enum_type, py_name)
                    self.assertEqual(int(member), value)
                    self.assertIsInstance(member, int)
                    self.assertIs(enum_type(value), member)
                canonical = []
                for py_name, _, value in members:
                    if value not in [v for _, v in canonical]:
                        canonical.append((py_name, value))
                self.assertEqual([m.name for m in enum_type], [n for n, _ in canonical])
                self.assertEqual(enum_type.__name__, name)
                self.assertEqual(enum_type.__module__, module.__name__)
                self.assertIs(enum_type.__dict__["_korvex_clr_castable_obj"], Ellipsis)
        self.assertIs(d2.HatchStyle.MAX, d2.HatchStyle.CROSS)
        self.assertIs(d2.PathPointType.BEZIER3, d2.PathPointType.BEZIER)
        self.assertIsNot(d2.SmoothingMode.NONE, None)

    def test_members_pickle_by_their_module_name(self):
        # A submodule is no entry of sys.modules; once it is one, pickle finds
        # each enumeration under its own module and name.
        with self.assertRaises(pickle.PicklingError):
            pickle.dumps(d2.DashStyle.DOT)
        for module, name, _, _ in ENUMS:
            with mock.patch.dict(sys.modules, {module.__name__: module}):
                for member in getattr(module, name):
                    with self.subTest(member=member):
                        self.assertIs(pickle.loads(pickle.dumps(member)), member)

    def test_helpers_refuse_without_calling(self):
        empty = repr(t.Pen._cast_to(5))
        self.assertEqual(repr(d2.DashCap.FLAT._cast_from(object())), empty)
        self.assertEqual(repr(d2.DashStyle._cast_as(5)), empty)
        self.assertEqual(repr(d2.DashStyle._cast_to(2.5)), empty)
        self.assertIs(d2.DashStyle._is_assignable(5), False)
        self.assertEqual(calls(D2 + "WrpCs_DashStyl_31847E9A"), [])
        with self.assertRaisesRegex(TypeError, r"^unbound method get_type\(\) needs a 'self' "
                                               r"argument$"):
            d2.LineCap.get_type()
        self.assertIsNotNone(d2.LineCap.ROUND.get_type())


class SubmoduleTest(LeakFree):
    def test_contents(self):
        rows = [(tx, TEXT_CLASSES, [e[1] for e in ENUMS if e[0] is tx]),
                (d2, D2_CLASSES, [e[1] for e in ENUMS if e[0] is d2])]
        for module, classes, enums in rows:
            with self.subTest(module.__name__):
                names = [n for n in vars(module) if not n.startswith("__")]
                self.assertEqual(sorted(names),
                                 sorted(classes + enums + ["_C_APIT_" + c for c in classes]))
                self.assertEqual([n for n in names if n in enums], enums)  # creation order
                self.assertNotIn(module.__name__, sys.modules)
                for name in classes:
                    cls = getattr(module, name)
                    capsule = vars(module)["_C_APIT_" + name]
                    self.assertEqual(cls.__name__, name)
                    self.assertEqual(cls.__module__, module.__name__)
                    self.assertIn("%s._C_APIT_%s\"" % (module.__name__, name), repr(capsule))
                    self.assertIs(cls.__dict__["_korvex_clr_host"], None)
                    self.assertIs(cls.__dict__["_korvex_clr_castable_obj"], None)
                    with self.assertRaises(TypeError):
                        type("Sub", (cls,), {})
        self.assertIs(t.drawing2d, d2)
        names = [n for n in vars(t.design) if not n.startswith("__")]
        self.assertEqual(names, ["CategoryNameCollection", "_C_APIT_CategoryNameCollection"])
        self.assertNotIn("korvex.tessaline.design", sys.modules)

    def test_marks_and_bases(self):
        marked = {"HatchBrush", "LinearGradientBrush", "Matrix", "PathGradientBrush",
                  "AdjustableArrowCap", "CustomLineCap", "GraphicsPathIterator",
                  "GraphicsPath"} | set(TEXT_CLASSES)
        disposable = type(t.Pen.__dict__["_additional_interfaces"].copy().pop())
        for module, names in ((d2, D2_CLASSES), (tx, TEXT_CLASSES)):
            for name in names:
                cls = getattr(module, name)
                with self.subTest(name):
                    if name in marked:
                        for mark in ("_additional_interfaces", "_implicit_interfaces"):
                            self.assertEqual([type(x) for x in cls.__dict__[mark]],
                                             [disposable])
                        self.assertIn("__enter__", dir(cls))
                    else:
                        self.assertNotIn("_additional_interfaces", cls.__dict__)
                        self.assertNotIn("__enter__", dir(cls))
        bases = [(d2.HatchBrush, t.Brush), (d2.LinearGradientBrush, t.Brush),
                 (d2.PathGradientBrush, t.Brush), (d2.AdjustableArrowCap, d2.CustomLineCap),
                 (tx.PrivateFontCollection, tx.FontCollection),
                 (tx.InstalledFontCollection, tx.FontCollection), (d2.Matrix, object)]
        for cls, base in bases:
            self.assertIs(cls.__base__, base)

    def test_types_map_names_the_clone(self):
        # The managed side builds the clone's wrapper through the types map.
        brush = d2.HatchBrush(d2.HatchStyle.CROSS, t.Color.red)
        self.assertIs(type(brush.clone()), d2.HatchBrush)
        path = d2.GraphicsPath()
        self.assertIs(type(path.clone()), d2.GraphicsPath)


class MatrixTest(LeakFree):
    MATRIX = D2 + "WrpCs_Matrix_0B05A18F"

    def test_dispatch(self):
        m = d2.Matrix()
        me = handle_text(m)
        other = d2.Matrix()
        rows = [
            # A null matrix reaches the managed side, which refuses it.
            (lambda: self.assertRaisesRegex(RuntimeError, "ArgumentNullException", m.multiply, None),
             "call_000_Multiply", "null"),
            (lambda: m.multiply(other, order=1), "call_001_Multiply", handle_text(other) + ", 1"),
            (lambda: m.rotate(30, 1.9), "call_001_Rotate", "30, 1"),
            (lambda: m.rotate_at(30, t.PointF(1, 2), d2.MatrixOrder.APPEND), "call_001_RotateAt",
             None),
            (lambda: m.transform_points([t.PointF(1, 2)]), "call_000_TransformPoints", None),
            (lambda: m.vector_transform_points([t.Point(1, 2)]),
             "call_000_VectorTransformPoints", None),
            (lambda: m.shear(shear_x=1, shear_y=2), "call_000_Shear", "1, 2"),
        ]
        for call, entry, args in rows:
            with self.subTest(entry):
                ctl.tb_call_log_clear()
                self.assertIsNone(call())
                log = calls(self.MATRIX)
                self.assertEqual([e for e, _ in log], [entry])
                if args is not None:
                    self.assertEqual(log[0][1], me + ", " + args)

    def test_refusals_list_every_form(self):
        m = d2.Matrix()
        rows = [(lambda: d2.Matrix(True, 0, 0, 1, 0, 0), 4, 1, r"^can't build 'Single' from 'bool'$"),
                (lambda: d2.Matrix(None, None), 4, None, None),
                (lambda: m.rotate(30, True), 2, None, None),
                (lambda: m.rotate_at(30, t.Point(1, 2)), 2, 0,
                 r"^argument should be PointF, not '(korvex\.tessaline\.)?Point'$"),
                (lambda: m.transform_points(5), 2, 0, r"^can't build Array value from 'int'$")]
        for index, (call, count, at, text) in enumerate(rows):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    call()
                messages = caught.exception.args[0]
                self.assertEqual(len(messages), count)
                if at is not None:
                    self.assertRegex(messages[at], text)
                self.assertEqual(calls(self.MATRIX), [])

    def test_constructors_properties_and_context(self):
        d2.Matrix(m11=1.0, m12=0.0, m21=0.0, m22=1.0, dx=5.0, dy=6.0)
        d2.Matrix(t.RectangleF(0, 0, 1, 1), [t.PointF(0, 0), t.PointF(1, 0), t.PointF(0, 1)])
        d2.Matrix(t.Rectangle(0, 0, 1, 1), [t.Point(0, 0), t.Point(1, 0), t.Point(0, 1)])
        self.assertEqual([e for e, _ in calls(self.MATRIX)],
                         ["ctor_001_Matrix", "ctor_002_Matrix", "ctor_003_Matrix"])
        m = d2.Matrix()
        self.assertEqual(list(m.elements), [1.0, 0.0, 0.0, 1.0, 0.0, 0.0])
        ctl.tb_script_result(self.MATRIX, "get_Elements", "null")
        self.assertIsNone(m.elements)
        blend = d2.Blend()
        blend.factors = [0.5, 1]
        self.assertEqual(type(blend.factors).__name__, "_ArrayWrapper_FCB07591")
        self.assertEqual(list(blend.factors), [0.5, 1.0])
        with self.assertRaises(AttributeError):
            m.offset_x = 1
        clone = m.clone()
        self.assertIs(type(clone), d2.Matrix)
        self.assertTrue(m == m)
        self.assertFalse(m == 1)
        with d2.Matrix() as inner:
            self.assertIs(type(inner), d2.Matrix)

    def test_a_second_init_releases_the_first_handle(self):
        m = d2.Matrix()
        live = ctl.tb_live_handles()
        m.__init__(1, 0, 0, 1, 0, 0)
        self.assertEqual(ctl.tb_live_handles(), live)
        ctl.tb_throw_next(self.MATRIX, "ctor_000_Matrix", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
            d2.Matrix()


class GraphicsPathTest(LeakFree):
    PATH = D2 + "WrpCs_Graphics_E8B9B59C"

    def run_rows(self, rows):
        p = d2.GraphicsPath()
        me = handle_text(p)
        for call, entry, args in rows:
            with self.subTest(entry=entry, args=args):
                ctl.tb_call_log_clear()
                call(p)
                log = calls(self.PATH)
                self.assertEqual([e for e, _ in log], [entry])
                if args is not None:
                    self.assertEqual(log[0][1], me + (", " + args if args else ""))

    def test_dispatch_follows_the_overload_order(self):
        pts = [t.Point(0, 0), t.Point(5, 5)]
        self.run_rows([
            (lambda p: p.add_line(0.5, 1.5, 2.5, 3.5), "call_002_AddLine", "0, 1, 2, 3"),
            (lambda p: p.add_line(x1=0, y1=0, x2=3, y2=4), "call_002_AddLine", "0, 0, 3, 4"),
            (lambda p: p.add_line(t.PointF(0, 0), t.PointF(1, 1)), "call_001_AddLine", None),
            (lambda p: p.add_line(2 ** 40, 0, 0, 0), "call_003_AddLine", None),
            (lambda p: p.add_line(float("nan"), 0, 0, 0), "call_003_AddLine", None),
            (lambda p: p.add_arc(0.5, 0.5, 10.9, 10.9, 0, 90), "call_002_AddArc",
             "0, 0, 10, 10, 0, 90"),
            (lambda p: p.add_ellipse(0, 0, 10, 10), "call_001_AddEllipse", "0, 0, 10, 10"),
            (lambda p: p.add_ellipse(decimal.Decimal(0), 0, 10, 10), "call_003_AddEllipse", None),
            (lambda p: p.add_ellipse(t.Rectangle(0, 0, 10, 10)), "call_002_AddEllipse", None),
            (lambda p: p.add_ellipse(t.RectangleF(0, 0, 10, 10)), "call_000_AddEllipse", None),
            (lambda p: p.add_lines(pts), "call_000_AddLines", None),
            (lambda p: p.add_lines(None), "call_000_AddLines", None),
            (lambda p: p.add_curve(pts, 0, 2, 0.5), "call_004_AddCurve", None),
            (lambda p: p.add_curve(pts, 0.5), "call_002_AddCurve", None),
            (lambda p: p.add_path(None, False), "call_000_AddPath", "null, false"),
            (lambda p: p.add_string("abc", None, 0, 12, t.Point(0, 0), None), "call_000_AddString",
             None),
            (lambda p: p.get_bounds(), "call_000_GetBounds", None),
            (lambda p: p.is_visible(1, 2), "call_002_IsVisible", "1, 2"),
            (lambda p: p.warp([t.PointF(0, 0)], t.RectangleF(0, 0, 1, 1), None, 1),
             "call_002_Warp", None),
        ])

    def test_refusals(self):
        p = d2.GraphicsPath()
        rows = [(lambda: p.add_line(t.Point(0, 0), t.PointF(1, 1)), list, 4),
                (lambda: d2.GraphicsPath([t.Point(0, 0)], [0]), list, 6),
                (lambda: p.add_path(p, 1), str, None)]
        for index, (call, kind, count) in enumerate(rows):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertIsInstance(caught.exception.args[0], kind)
                if count is not None:
                    self.assertEqual(len(caught.exception.args[0]), count)
                self.assertEqual(calls(self.PATH), [])
        with self.assertRaises(TypeError) as caught:
            d2.GraphicsPath([t.Point(0, 0)], [0])
        self.assertEqual(caught.exception.args[0][2], "can't build byte[] from 'list'")
        with self.assertRaisesRegex(TypeError, r"^can't build bool from 'int'$"):
            p.add_path(p, 1)

    def test_constructors_and_properties(self):
        ctl.tb_call_log_clear()
        d2.GraphicsPath(1.9)
        d2.GraphicsPath(fill_mode=d2.FillMode.WINDING)
        d2.GraphicsPath([t.Point(0, 0), t.Point(10, 0)], bytes([0, 1]))
        d2.GraphicsPath((t.Point(0, 0),), bytearray(b"\x00"), 1)
        d2.GraphicsPath(None, None)
        entries = [e for e, _ in calls(self.PATH)]
        self.assertEqual(entries, ["ctor_001_GraphicsPath", "ctor_001_GraphicsPath",
                                   "ctor_002_GraphicsPath", "ctor_004_GraphicsPath",
                                   "ctor_002_GraphicsPath"])
        args = [a for _, a in calls(self.PATH)]
        self.assertEqual(args[:2], ["1", "1"])
        self.assertTrue(args[2].endswith(", bytes(0001)"), args[2])
        self.assertTrue(args[4].endswith(", null"), args[4])
        p = d2.GraphicsPath()
        p.fill_mode = 1.9
        self.assertEqual((p.fill_mode, type(p.fill_mode)), (1, int))
        with self.assertRaisesRegex(TypeError, r"^can't build 'Int32' from 'bool'$"):
            p.fill_mode = True
        with self.assertRaises(TypeError):
            del p.fill_mode
        with self.assertRaises(AttributeError):
            p.point_count = 3
        self.assertIsInstance(p.get_last_point(), t.PointF)
        self.assertIsInstance(p.get_bounds(), t.RectangleF)


class ByteArrayTest(LeakFree):
    def test_accepted_forms_and_copies(self):
        data = d2.PathData()
        for value in (b"\x00\x01", bytearray(b"\x00\x01"), memoryview(b"\x00\x01"),
                      array.array("B", [0, 1])):
            with self.subTest(type(value).__name__):
                data.types = value
                first, second = data.types, data.types
                self.assertEqual((type(first), first), (bytearray, bytearray(b"\x00\x01")))
                self.assertIsNot(first, second)
        data.types = None
        self.assertIsNone(data.types)

    def test_refusals_before_any_call(self):
        data = d2.PathData()
        rows = [([0, 1], TypeError, r"^can't build byte\[\] from 'list'$"),
                (memoryview(b"abcd")[::2], BufferError, r"^(buffer is not contiguous|can't get "
                                                         r"internal buffer)$"),
                ("ab", TypeError, r"^can't build byte\[\] from 'str'$")]
        for value, error, text in rows:
            with self.subTest(repr(value)):
                ctl.tb_call_log_clear()
                with self.assertRaisesRegex(error, text):
                    data.types = value
                self.assertEqual(calls(D2 + "WrpCs_PathData_7D225E70"), [])
        with self.assertRaises(TypeError):
            del data.types
        self.assertEqual(calls(D2 + "WrpCs_PathData_7D225E70"), [])

    def test_the_view_is_released_after_each_attempt(self):
        buffer = bytearray(b"\x00\x01")
        d2.GraphicsPath([t.Point(0, 0)], buffer)
        with self.assertRaises(TypeError):
            d2.GraphicsPath(object(), buffer)
        buffer.append(2)  # would raise BufferError while a view is held


class ByReferenceTest(LeakFree):
    CAP = D2 + "WrpCs_CustomLi_D74B26F2"
    ITER = D2 + "WrpCs_Graphics_0AD13766"

    def test_only_item_zero_is_read_and_replaced(self):
        cap = d2.CustomLineCap(None, None)
        start, end = [], [None]
        self.assertIsNone(cap.get_stroke_caps(start, end))
        self.assertEqual((start, end), ([0], [0]))
        start, end = [2, "not read"], [3.9]
        cap.get_stroke_caps(start, end)
        self.assertEqual((start, end), ([2, "not read"], [3]))

    def test_refusals_change_no_list(self):
        cap = d2.CustomLineCap(None, None)
        it = d2.GraphicsPathIterator(None)
        rows = [(lambda s, e: cap.get_stroke_caps((1,), e), TypeError),
                (lambda s, e: cap.get_stroke_caps(s, ["x"]), TypeError),
                (lambda s, e: it.next_path_type([256], s, e), OverflowError),
                (lambda s, e: it.next_path_type([300.0], s, e), OverflowError)]
        for index, (call, error) in enumerate(rows):
            with self.subTest(index=index):
                start, end = [1], [2]
                ctl.tb_call_log_clear()
                with self.assertRaises(error):
                    call(start, end)
                self.assertEqual((start, end), ([1], [2]))
                self.assertEqual(calls(self.CAP) + calls(self.ITER), [])
        ctl.tb_throw_next(self.CAP, "call_000_GetStrokeCaps", "Boom", "bad")
        start, end = [1], [2]
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
            cap.get_stroke_caps(start, end)
        self.assertEqual((start, end), ([1], [2]))

    def test_iterator_forms(self):
        it = d2.GraphicsPathIterator(d2.GraphicsPath())
        start, end, closed = [4], [5], [True]
        self.assertEqual(it.next_subpath(start, end, closed), 0)
        self.assertEqual((start, end, closed), ([4], [5], [True]))
        self.assertEqual(it.next_subpath(None, [False]), 0)
        self.assertEqual(it.next_marker(None), 0)
        self.assertEqual([e for e, _ in calls(self.ITER)][-3:],
                         ["call_000_NextSubpath", "call_001_NextSubpath", "call_001_NextMarker"])


class IteratorArrayTest(LeakFree):
    """enumerate and copy_data: a by-reference PointF array and byte array
    beside the guard slot arrays the entry point fills."""
    ITER = D2 + "WrpCs_Graphics_0AD13766"

    def setUp(self):
        super().setUp()
        self.it = d2.GraphicsPathIterator(d2.GraphicsPath())
        self.double_frees = ctl.tb_double_frees()

    def tearDown(self):
        del self.it
        super().tearDown()
        self.assertEqual(ctl.tb_double_frees(), self.double_frees, "handles freed twice")

    def test_routing_and_results(self):
        pts = [t.PointF(1, 2), t.PointF(3, 4)]
        # (call, points list, types list, entry, logged arguments after the
        # handle, result, elements of the points out value, types out value)
        two = r"\[\w+, \w+\]"
        rows = [(lambda p, b: self.it.enumerate(p, b), [], [], "call_000_Enumerate",
                 r"variant\(0, null\), null", 0, None, None),
                (lambda p, b: self.it.enumerate(p, b), [None], [None], "call_000_Enumerate",
                 r"variant\(0, null\), null", 0, None, None),
                (lambda p, b: self.it.enumerate(p, b), [pts, "kept"], [b"\x01\x02", "kept"],
                 "call_000_Enumerate", r"variant\(2, %s\), bytes\(0102\)" % two, 2, pts,
                 bytearray(b"\x01\x02")),
                (lambda p, b: self.it.copy_data(p, b, 1, 2.9), [tuple(pts)],
                 [memoryview(b"\x05")], "call_000_CopyData",
                 r"variant\(3, %s\), bytes\(05\), 1, 2" % two, 2, pts, bytearray(b"\x05")),
                (lambda p, b: self.it.copy_data(points=p, types=b, start_index=0, end_index=-1),
                 [None], [bytearray()], "call_000_CopyData",
                 r"variant\(0, null\), bytes\(\), 0, -1", 0, None, bytearray())]
        for index, (call, points, types, entry, logged, result, items, data) in enumerate(rows):
            with self.subTest(index=index):
                tail = points[1:], types[1:]
                ins = [x[0] for x in (points, types) if x and x[0] is not None]
                counts = [sys.getrefcount(x) for x in ins]
                ctl.tb_call_log_clear()
                self.assertEqual(call(points, types), result)
                # Each in value was let go (the list no longer holds it) and
                # each out value is held by its list alone.
                self.assertEqual([sys.getrefcount(x) for x in ins], [n - 1 for n in counts])
                outs = [sys.getrefcount(x[0]) for x in (points, types) if x[0] is not None]
                self.assertEqual(outs, [2] * len(outs))
                [(method, args)] = calls(self.ITER)
                self.assertEqual(method, entry)
                self.assertRegex(args, r"^[^,]+, %s$" % logged)
                self.assertEqual((points[1:], types[1:]), tail)
                if items is None:
                    self.assertIsNone(points[0])
                else:
                    self.assertEqual(type(points[0]).__name__, "_ArrayWrapper_2A1D6ECF")
                    self.assertEqual(list(points[0]), items)
                self.assertEqual((type(types[0]), types[0]), (type(data), data))

    def test_by_value_indexes_and_a_wrapped_array(self):
        points, types = [[t.PointF(5, 6)]], [None]
        self.it.enumerate(points, types)
        array = points[0]
        ctl.tb_call_log_clear()
        ctl.tb_script_result(self.ITER, "CopyData", "7")
        self.assertEqual(self.it.copy_data(points, types, 1, 2.9), 7)
        [(_, args)] = calls(self.ITER)
        self.assertTrue(args.endswith("variant(0, %s), null, 1, 2" % handle_text(array)), args)
        self.assertIsNot(points[0], array)
        self.assertEqual(list(points[0]), [t.PointF(5, 6)])
        self.assertEqual(types, [None])

    def test_refusals_and_failures_change_no_list(self):
        # (points, types, error): refused before any call.
        rows = [((t.PointF(0, 0),), [None], TypeError),
                ([None], (b"",), TypeError),
                ([5], [None], TypeError),
                ([None], [[0, 1]], TypeError),
                ([None], ["ab"], TypeError),
                ([None], [memoryview(b"abcd")[::2]], BufferError)]
        for points, types, error in rows:
            with self.subTest(points=points, types=types):
                before = list(points), list(types)
                ctl.tb_call_log_clear()
                with self.assertRaises(error):
                    self.it.enumerate(points, types)
                self.assertEqual((list(points), list(types)), before)
                self.assertEqual(calls(self.ITER), [])
        for entry, call in (("call_000_Enumerate", lambda p, b: self.it.enumerate(p, b)),
                            ("call_000_CopyData", lambda p, b: self.it.copy_data(p, b, 0, 1))):
            with self.subTest(entry):
                points, types = [[t.PointF(1, 1)]], [b"\x01"]
                ctl.tb_throw_next(self.ITER, entry, "Boom", "bad")
                with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
                    call(points, types)
                self.assertEqual((points, types), ([[t.PointF(1, 1)]], [b"\x01"]))

    def test_no_types_object_is_an_error(self):
        def absent():
            ctl.tb_script_result(self.ITER, "call_000_Enumerate.types", "absent")

        def failure_without_error():
            ctl.tb_fault_arm(1, 2)

        for arm in (absent, failure_without_error):
            with self.subTest(arm.__name__):
                handles = ctl.tb_live_handles()
                points, types = [[t.PointF(1, 1), t.PointF(2, 2)]], [b"\x01\x02"]
                arm()
                with self.assertRaisesRegex(RuntimeError, r"^the managed call gave no value for "
                                                          r"the by-reference argument 'types'$"):
                    self.it.enumerate(points, types)
                ctl.tb_script_clear(None)
                self.assertEqual((points, types),
                                 ([[t.PointF(1, 1), t.PointF(2, 2)]], [b"\x01\x02"]))
                self.assertEqual(ctl.tb_live_handles(), handles)

    def test_the_in_value_is_held_through_the_call(self):
        events = []

        class Points(object):
            def __init__(self, holder):
                self.holder = holder

            def __len__(self):
                return 2

            def __getitem__(self, index):
                if index >= 2:
                    raise IndexError(index)
                events.append(index)
                self.holder[0] = None  # the list no longer keeps the sequence
                return t.PointF(index, index)

        for logging in (1, 0):
            with self.subTest(call_log=logging):
                del events[:]
                points = []
                points.append(Points(points))
                import weakref
                weakref.finalize(points[0], events.append, "freed")
                ctl.tb_set_call_logging(logging)
                try:
                    self.assertEqual(self.it.enumerate(points, []), 2)
                finally:
                    ctl.tb_set_call_logging(1)
                self.assertEqual(events[-1], "freed")
                self.assertEqual(events.count("freed"), 1)
                self.assertEqual(list(points[0]), [t.PointF(0, 0), t.PointF(1, 1)])


class BrushAndCapTest(LeakFree):
    def test_brushes(self):
        brush = d2.LinearGradientBrush(t.PointF(0, 0), t.PointF(1, 1), t.Color.red, t.Color.blue)
        self.assertIsInstance(brush, t.Brush)
        brush.gamma_correction = True
        self.assertIs(brush.gamma_correction, True)
        brush.blend = d2.Blend(3)
        self.assertIs(type(brush.blend), d2.Blend)
        brush.wrap_mode = d2.WrapMode.TILE_FLIP_XY
        self.assertEqual((brush.wrap_mode, type(brush.wrap_mode)), (3, int))
        brush.linear_colors = [t.Color.red, t.Color.blue]
        self.assertEqual(type(brush.linear_colors).__name__, "_ArrayWrapper_ADFCB9C9")
        with self.assertRaises(TypeError) as caught:
            d2.LinearGradientBrush(t.Point(0, 0), t.PointF(1, 1), t.Color.red, t.Color.blue)
        self.assertEqual(len(caught.exception.args[0]), 8)
        gradient = d2.PathGradientBrush([t.PointF(0, 0)], d2.WrapMode.CLAMP)
        gradient.center_point = t.PointF(1, 2)
        self.assertEqual(gradient.center_point, t.PointF(1, 2))
        hatch = d2.HatchBrush(d2.HatchStyle.CROSS, t.Color.red, t.Color.blue)
        self.assertIsInstance(hatch.background_color, t.Color)

    def test_pen_members_round_trip(self):
        pen = t.Pen(t.Color.red)
        matrix = d2.Matrix(1, 0, 0, 1, 5, 6)
        pen.transform = matrix
        self.assertEqual(handle_text(pen.transform), handle_text(matrix))
        pen.multiply_transform(matrix, d2.MatrixOrder.APPEND)
        for name in ("custom_start_cap", "custom_end_cap"):
            cap = d2.AdjustableArrowCap(1, 2, True)
            setattr(pen, name, cap)
            back = getattr(pen, name)
            self.assertIsInstance(back, d2.CustomLineCap)
            self.assertEqual(handle_text(back), handle_text(cap))
        with self.assertRaisesRegex(TypeError, r"^can't build CustomLineCap value from 'int'$"):
            pen.custom_start_cap = 1
        brush = t.TextureBrush.__new__(t.TextureBrush)
        self.assertIn("multiply_transform", dir(brush))
        self.assertIn("transform", dir(t.TextureBrush))

    def test_font_collections(self):
        installed = tx.InstalledFontCollection()
        self.assertIsInstance(installed, tx.FontCollection)
        with self.assertRaisesRegex(TypeError, "type has no available constructor"):
            tx.FontCollection()
        private = tx.PrivateFontCollection()
        private.add_font_file("x.ttf")
        with private as inner:
            self.assertIs(inner, private)
        for cls in (d2.GraphicsState, d2.GraphicsContainer, d2.RegionData):
            with self.subTest(cls.__name__):
                with self.assertRaisesRegex(TypeError, "type has no available constructor"):
                    cls()


class CategoryNameCollectionTest(LeakFree):
    BINDING = DS + "WrpCs_Category_1D6B641E"
    C = t.design.CategoryNameCollection

    def test_type(self):
        c = self.C
        self.assertEqual(c.__base__.__name__, "_RoColBaseWrapper")
        for mark in ("_additional_interfaces", "_implicit_interfaces"):
            self.assertEqual(sorted(x.__name__ for x in c.__dict__[mark]),
                             ["_IColWrapper", "_IterableWrapper"])
        self.assertNotIn("__enter__", dir(c))
        self.assertIs(type(c(["a"]).clone() if hasattr(c, "clone") else c(c(["a"]))), c)

    def test_constructors(self):
        rows = [(["a", "b"], "ctor_001_CategoryNameCollection", ["a", "b"]),
                (("a", "b"), "ctor_001_CategoryNameCollection", ["a", "b"]),
                ("ab", "ctor_001_CategoryNameCollection", ["a", "b"]),
                (self.C(["x"]), "ctor_000_CategoryNameCollection", ["x"]),
                (None, "ctor_000_CategoryNameCollection", [])]
        for value, entry, items in rows:
            with self.subTest(repr(value)):
                ctl.tb_call_log_clear()
                c = self.C(value)
                self.assertEqual([e for e, _ in calls(self.BINDING)], [entry])
                self.assertEqual(list(c), items)
        with self.assertRaises(TypeError) as caught:
            self.C(5)
        self.assertEqual(len(caught.exception.args[0]), 2)
        # An element the managed side cannot read as a string is that call's
        # error, and nothing is read after it.
        for value in ([[1]], [["x"]], ("a", ())):
            with self.subTest(value=value):
                with korvex_testbed.raises_callback_error(
                        self, TypeError, re.compile(r"^can't build String from '(list|tuple)'$")):
                    self.C(value)

    def test_elements_are_read_as_strings_with_the_call_log_off(self):
        self.addCleanup(ctl.tb_set_call_logging, 1)
        rows = [(["a", None, "\xe9\U0001F600"], ["a", None, "\xe9\U0001F600"]),
                (("a", "b"), ["a", "b"]), ("ab", ["a", "b"])]
        for logging in (1, 0):
            ctl.tb_set_call_logging(logging)
            for value, items in rows:
                with self.subTest(call_log=logging, value=value):
                    self.assertEqual(list(self.C(value)), items)
            for value in ([[1]], ("a", ())):
                with self.subTest(call_log=logging, value=value):
                    with korvex_testbed.raises_callback_error(
                            self, TypeError, re.compile(r"^can't build String from ")):
                        self.C(value)

    def test_subscript_and_slices(self):
        c = self.C(["a", "b", "c"])
        rows = [(0, "a"), (-1, "c"), (True, "b"), (slice(None, None, -1), ["c", "b", "a"]),
                (slice(5, 2), []), (slice(0, 3, 2), ["a", "c"]), (slice(-2, None), ["b", "c"])]
        for key, expected in rows:
            with self.subTest(key=key):
                self.assertEqual(c[key], expected)
        # (key, whether the managed side is asked): 32-bit indexes are.
        for key, asked in ((3, True), (-4, True), (2 ** 40, False), (-2 ** 40, False)):
            with self.subTest(key=key):
                ctl.tb_call_log_clear()
                with self.assertRaisesRegex(IndexError, r"^list index out of range$"):
                    c[key]
                self.assertEqual([e for e, _ in calls(self.BINDING)],
                                 ["btp_SqGetItem"] if asked else [])
        with self.assertRaisesRegex(TypeError, r"^list indices must be integers or slices, "
                                               r"not float$"):
            c[1.0]
        with self.assertRaises(ValueError):
            c[::0]
        with self.assertRaises(TypeError):
            c[0] = "x"
        with self.assertRaises(TypeError):
            del c[0]

    def test_placeholder_operations(self):
        c = self.C(["a", "b"])
        self.assertEqual((len(c), c.length, list(c)), (2, 2, ["a", "b"]))
        self.assertEqual(c + ["x"], ["a", "b", "x"])
        self.assertEqual(c + ("x",), ["a", "b", "x"])
        self.assertEqual((c * 0, c * 2, c.copy()), ([], ["a", "b", "a", "b"], ["a", "b"]))
        self.assertEqual(("b" in c, "z" in c, c.contains("a"), c.count("a")),
                         (True, False, True, 1))
        with self.assertRaisesRegex(ValueError, r"^argument must be iterable or sequence$"):
            c + 5
        alias = c
        alias += ["x"]
        self.assertEqual((type(alias), len(c)), (list, 2))
        self.assertEqual(c.index_of(None), 0)
        with self.assertRaisesRegex(TypeError, r"^can't build String from 'int'$"):
            c.index_of(1)
        c.copy_to(["x", "y"], 0)
        self.assertEqual([e for e, _ in calls(self.BINDING)][-2:],
                         ["call_000_IndexOf", "call_000_CopyTo"])

    def test_item_codes_and_silent_failures(self):
        c = self.C(["a", "b"])
        rows = [("btp_SqGetItem", "2", lambda: c[0], IndexError, r"^list index out of range$"),
                ("btp_SqGetItem", "7", lambda: c[0], RuntimeError, "without reporting why"),
                ("btp_SqGetItemNoCheck", "1", lambda: c[0:2], RuntimeError,
                 "without reporting why")]
        for entry, code, call, error, text in rows:
            with self.subTest(entry=entry, code=code):
                ctl.tb_script_result(self.BINDING, entry, code)
                try:
                    with self.assertRaisesRegex(error, text):
                        call()
                finally:
                    ctl.tb_script_result(self.BINDING, entry, None)
        ctl.tb_throw_next(self.BINDING, "btp_SqGetItem", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
            c[1]
        ctl.tb_throw_next(self.BINDING, "btp_SqGetItemNoCheck", "Boom", "bad")
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(Boom\): bad$"):
            c[:]


if __name__ == "__main__":
    unittest.main()
