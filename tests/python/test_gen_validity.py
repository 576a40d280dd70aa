"""Binding failures of generated types, each in a fresh interpreter: a class
whose entry point is missing imports and fails at every use with the binding
text; a dependent class fails with the chained TypeError; an enumeration
whose getter is missing fails the import with its chain of causes."""

import unittest

from drawing_binding_failures import run, text

NS = "WrpNs_System.WrpNs_Drawing."


class BindingFailureTest(unittest.TestCase):
    def test_a_missing_entry_point_fails_every_use(self):
        pen = NS + "WrpCs_Pen_337548DB"
        failure = [["TypeError", text(pen, "get_PenType")]]
        rows = ["t.Pen._type_of()", "t.Pen._is_assignable(1)", "t.Pens.red",
                "t.Pen.__new__(t.Pen)", "t.Pen(color=t.Color.red)", "t.Pen(t.Color.red)",
                "t.Pen._type_of()"]
        results = run(pen + "::get_PenType", rows)
        self.assertEqual(results, [failure] * len(rows))

    def test_a_failed_base_is_the_cause(self):
        brush = NS + "WrpCs_Brush_2E8C6935"
        own = [["TypeError", text(brush, "call_000_Clone")]]
        chained = [["TypeError", "one or more refereced type is not initialized"]] + own
        rows = [("t.Brush._type_of()", own), ("t.SolidBrush._type_of()", chained),
                ("t.TextureBrush._cast_to(None)", chained), ("t.Brushes.red", own),
                ("t.Pens.red.brush", None), ("t.Pens.red.width", None)]
        results = run(brush + "::call_000_Clone", [r[0] for r in rows])
        for (line, expected), result in zip(rows, results):
            with self.subTest(line):
                self.assertEqual(result, expected)

    def test_a_static_class_fails_every_field(self):
        brushes = NS + "WrpCs_Brushes_30B03D40"
        failure = [["TypeError", text(brushes, "getsa_Tomato")]]
        rows = [("t.Brushes.transparent", failure), ("t.Brushes.yellow_green", failure),
                ("t.Brushes._type_of()", failure), ("t.Brushes()", failure),
                ("t.Brushes._is_assignable(1) or None", None), ("t.Pens.tomato", None)]
        results = run(brushes + "::getsa_Tomato", [r[0] for r in rows])
        for (line, expected), result in zip(rows, results):
            with self.subTest(line):
                self.assertEqual(result, expected)

    def test_a_missing_member_getter_fails_the_import(self):
        known = NS + "WrpCs_KnownCol_564A99CD"
        results = run(known + "::getsa_MenuHighlight", [])
        self.assertEqual(results, [[
            ["ImportError", "One or more errors occurred while loading the module "
                            "'korvex.tessaline' (-1006)"],
            ["ImportError", "Type initialization internal error (-1013) "
                            "<korvex.tessaline.KnownColor>"],
            ["ImportError", "enum type 'korvex.tessaline.KnownColor' is not initialized"],
            ["TypeError", text(known, "getsa_MenuHighlight")],
        ]])


D2 = NS + "WrpNs_Drawing2D."
TX = NS + "WrpNs_Text."


class SubmoduleBindingFailureTest(unittest.TestCase):
    def test_a_missing_enumeration_getter_fails_the_import(self):
        combine = D2 + "WrpCs_CombineM_7AD374C0"
        results = run(combine + "::getsa_Complement", [])
        self.assertEqual(results, [[
            ["ImportError", "One or more errors occurred while loading the module "
                            "'korvex.tessaline' (-1006)"],
            ["ImportError", "Type initialization internal error (-1013) "
                            "<korvex.tessaline.drawing2d.CombineMode>"],
            ["ImportError", "enum type 'korvex.tessaline.drawing2d.CombineMode' is not "
                            "initialized"],
            ["TypeError", text(combine, "getsa_Complement")],
        ]])

    def test_a_failed_class_fails_on_use_and_through_its_dependents(self):
        rows = [
            (D2 + "WrpCs_CustomLi_D74B26F2", "get_WidthScale", [
                ("t.drawing2d.CustomLineCap(None, None)", "own"),
                ("t.drawing2d.AdjustableArrowCap(1, 2)", "chained"),
                ("t.drawing2d.AdjustableArrowCap._type_of()", "chained"),
                ("setattr(t.Pen(t.Color.red), 'custom_start_cap', t.Pens.red)", "own"),
                ("t.drawing2d.Matrix()", None)]),
            (TX + "WrpCs_FontColl_CEEB5CC6", "get_Families", [
                ("t.text.InstalledFontCollection()", "chained"),
                ("t.text.PrivateFontCollection._cast_to(None)", "chained"),
                ("t.text.FontCollection._type_of()", "own"),
                ("t.text.HotkeyPrefix.SHOW + 0", None)]),
            ("Korvex.Marlux.Interop.SiApiReadOnlyCollectionBase", "btp_TypeOf", [
                ("t.design.CategoryNameCollection(['a'])", "chained"),
                ("t.design.CategoryNameCollection._is_assignable(None)", "chained")]),
            (NS + "WrpNs_Design.WrpCs_Category_1D6B641E", "btp_SqGetItemNoCheck", [
                ("t.design.CategoryNameCollection(['a'])", "own"),
                ("t.text.FontCollection._type_of()", None)]),
            (NS + "WrpCs_Brush_2E8C6935", "call_000_Clone", [
                ("t.drawing2d.HatchBrush(1, t.Color.red)", "chained"),
                ("t.drawing2d.LinearGradientBrush._type_of()", "chained"),
                ("t.drawing2d.PathGradientBrush._is_assignable(None)", "chained")]),
        ]
        for binding_class, method, lines in rows:
            with self.subTest(binding_class):
                own = [["TypeError", text(binding_class, method)]]
                chained = [["TypeError", "one or more refereced type is not initialized"]] + own
                expected = {"own": own, "chained": chained, None: None}
                results = run(binding_class + "::" + method, [line for line, _ in lines])
                for (line, outcome), result in zip(lines, results):
                    with self.subTest(line):
                        self.assertEqual(result, expected[outcome])


if __name__ == "__main__":
    unittest.main()
