"""Members of the generated classes that take or return the drawing value
types: available once the value types stand, with their handles released
on every path (a second construction, a managed call that fails after
returning a handle)."""

import gc
import unittest

import korvex.tessaline as t
import korvex_testbed

NS = "WrpNs_System.WrpNs_Drawing."
PEN = NS + "WrpCs_Pen_337548DB"
SYSTEM_PENS = NS + "WrpCs_SystemPe_2553E01F"

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


LeakFree = korvex_testbed.LeakFree


class AvailableTest(LeakFree):
    def test_members_that_needed_value_types(self):
        rows = [
            (lambda: t.Pen(t.Color.red).color, t.Color.red),
            (lambda: t.Pen(t.Color.blue, 2.5).width, 2.5),
            (lambda: t.SolidBrush(t.Color.green).color, t.Color.green),
            (lambda: t.SystemColors.window.name, "Window"),
            (lambda: t.SystemColors.menu_highlight.to_argb() & 0xFFFFFFFF, 0xFF3399FF),
            (lambda: type(t.SystemBrushes.from_system_color(t.SystemColors.control)), t.Brush),
            (lambda: type(t.SystemPens.from_system_color(t.SystemColors.control)), t.Pen),
            (lambda: type(t.ColorTranslator.to_win32(t.Color.red)), int),
            (lambda: type(t.ColorTranslator.from_ole(255)), t.Color),
            (lambda: type(t.ColorTranslator.to_html(t.Color.red)), str),
        ]
        for call, expected in rows:
            with self.subTest(expected=expected):
                self.assertEqual(call(), expected)

    def test_pen_color_round_trip(self):
        pen = t.Pen(t.Color.red)
        pen.color = t.Color(1, 2, 3, 4)
        self.assertEqual(pen.color, t.Color(1, 2, 3, 4))
        with self.assertRaises(TypeError) as caught:
            pen.color = (1, 2, 3)
        self.assertEqual(str(caught.exception), "argument should be Color, not 'tuple'")

    def test_pen_constructor_overloads(self):
        with self.assertRaises(TypeError) as caught:
            t.Pen("red")
        self.assertIsInstance(caught.exception.args[0], list)
        self.assertEqual(caught.exception.args[0][0], "argument should be Color, not 'str'")


class HandleTest(LeakFree):
    def test_second_init_releases_the_old_handle(self):
        pen = t.Pen(t.Color.red)
        live = ctl.tb_live_handles()
        for _ in range(3):
            pen.__init__(t.Color.blue, 2.0)
            self.assertEqual(ctl.tb_live_handles(), live)
        self.assertEqual((pen.color, pen.width), (t.Color.blue, 2.0))

    def test_a_failed_constructor_gives_its_handle_back(self):
        ctl.tb_script_result(PEN, "ctor_000_Pen#despite_throw", "1")
        try:
            live = ctl.tb_live_handles()
            ctl.tb_throw_next(PEN, "ctor_000_Pen", "System.ArgumentException", "bad pen")
            with self.assertRaises(RuntimeError) as caught:
                t.Pen(t.Color.red)
            self.assertEqual(str(caught.exception), "Proxy error(System.ArgumentException): bad pen")
            gc.collect()
            self.assertEqual(ctl.tb_live_handles(), live)
            # On a live pen the failed construction changes nothing.
            pen = t.Pen(t.Color.blue, 3.0)
            live = ctl.tb_live_handles()
            ctl.tb_throw_next(PEN, "ctor_000_Pen", "System.ArgumentException", "bad pen")
            self.assertRaises(RuntimeError, pen.__init__, t.Color.red)
            self.assertEqual(ctl.tb_live_handles(), live)
            self.assertEqual((pen.color, pen.width), (t.Color.blue, 3.0))
        finally:
            ctl.tb_script_result(PEN, "ctor_000_Pen#despite_throw", None)

    def test_a_failed_method_gives_its_handle_back(self):
        ctl.tb_script_result(SYSTEM_PENS, "call_000_FromSystemColor#despite_throw", "1")
        try:
            live = ctl.tb_live_handles()
            ctl.tb_throw_next(SYSTEM_PENS, "call_000_FromSystemColor", "System.Exception", "no")
            self.assertRaises(RuntimeError, t.SystemPens.from_system_color, t.Color.red)
            self.assertEqual(ctl.tb_live_handles(), live)
        finally:
            ctl.tb_script_result(SYSTEM_PENS, "call_000_FromSystemColor#despite_throw", None)


if __name__ == "__main__":
    unittest.main()
