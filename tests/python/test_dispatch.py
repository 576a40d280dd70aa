"""Overload dispatch: how positional and keyword arguments bind to the
forms of a generated member, which form runs, what a refused call reports,
and what the managed side is asked meanwhile.

Pen's constructor has four forms: (color), (color, width), (brush),
(brush, width)."""

import gc
import os
import re
import sys
import unittest
import weakref

import korvex.tessaline as t
import korvex_testbed
from argument_refusals import missing_pattern as missing, too_many

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
NS = "WrpNs_System.WrpNs_Drawing."
PEN = NS + "WrpCs_Pen_337548DB"
BRUSH = NS + "WrpCs_Brush_2E8C6935"

ctl = None


def setUpModule():
    global ctl
    ctl = korvex_testbed.control()


def managed_calls():
    """(binding class, method) of every call-log line but handle releases."""
    rows = [ctl.tb_call_log_entry(i).split("\t") for i in range(ctl.tb_call_log_count())]
    return [(r[1], r[2]) for r in rows if r[2] != "FreeInstance"]


def given_twice_or_missing(name, pos, missing_name, missing_pos):
    """CPython 3.6 names the argument given twice; later versions stop at
    the first missing one."""
    return r"(Argument given by name \('%s'\) and position \(%d\)|%s)" % (
        name, pos, missing(missing_name, missing_pos))


RED = t.Color.red


class DispatchTest(unittest.TestCase):
    def setUp(self):
        gc.collect()
        self.handles = ctl.tb_live_handles()
        self.brush = t.SolidBrush(RED)
        self.pen = t.Pen(RED)
        ctl.tb_call_log_clear()

    def tearDown(self):
        del self.brush, self.pen
        gc.collect()
        self.assertEqual(ctl.tb_live_handles(), self.handles)

    def test_positional_and_keyword_arguments_bind_to_the_first_form_that_fits(self):
        brush = self.brush
        rows = [
            (lambda: t.Pen(RED), "ctor_000_Pen"),
            (lambda: t.Pen(color=RED), "ctor_000_Pen"),
            (lambda: t.Pen(RED, 2), "ctor_001_Pen"),
            (lambda: t.Pen(RED, width=2), "ctor_001_Pen"),
            (lambda: t.Pen(width=2, color=RED), "ctor_001_Pen"),
            (lambda: t.Pen(brush), "ctor_002_Pen"),
            (lambda: t.Pen(brush=brush), "ctor_002_Pen"),
            (lambda: t.Pen(brush, width=1.5), "ctor_003_Pen"),
            (lambda: t.Pen(**{"brush": brush, "width": 1.5}), "ctor_003_Pen"),
            # A keyword built at run time is not the interned one.
            (lambda: t.Pen(**{"".join(["wid", "th"]): 1.5, "brush": brush}), "ctor_003_Pen"),
        ]
        for index, (call, entry) in enumerate(rows):
            with self.subTest(index=index, entry=entry):
                ctl.tb_call_log_clear()
                self.assertIsInstance(call(), t.Pen)
                self.assertEqual([m for c, m in managed_calls() if c == PEN], [entry])
        # None reaches the brush form, which refuses it as the library does.
        ctl.tb_call_log_clear()
        with self.assertRaisesRegex(RuntimeError, r"ArgumentNullException\): Value cannot be null\. "
                                                  r"\(Parameter 'brush'\)$"):
            t.Pen(None)
        self.assertEqual([m for c, m in managed_calls() if c == PEN], ["ctor_002_Pen"])

    def test_refused_calls_list_every_form_in_order_and_ask_the_managed_side_nothing(self):
        brush, pen = self.brush, self.pen
        no_brush = "can't build Brush value from '%s'"
        no_color = "argument should be Color, not '%s'"
        rows = [
            (lambda: t.Pen(), [missing("color", 1), missing("color", 1), missing("brush", 1),
                               missing("brush", 1)]),
            (lambda: t.Pen(1), [re.escape(no_color % "int"), re.escape(no_color % "int"),
                                re.escape(no_brush % "int"), re.escape(no_brush % "int")]),
            (lambda: t.Pen(RED, 1, 2), [too_many(1, 3), too_many(2, 3), too_many(1, 3),
                                        too_many(2, 3)]),
            (lambda: t.Pen(RED, color=RED),
             [too_many(1, 2), given_twice_or_missing("color", 1, "width", 2), too_many(1, 2),
              re.escape(no_brush % "korvex.tessaline.Color")]),
            (lambda: t.Pen(colour=RED), [missing("color", 1), missing("color", 1),
                                         missing("brush", 1), missing("brush", 1)]),
            (lambda: t.Pen(RED, width="x"),
             [too_many(1, 2), re.escape("can't build 'Single' from 'str'"), too_many(1, 2),
              re.escape(no_brush % "korvex.tessaline.Color")]),
            (lambda: t.Pen(brush, 2.0, brush=brush),
             [too_many(1, 3), too_many(2, 3), too_many(1, 3), too_many(2, 3)]),
            (lambda: t.Pen(brush, 2.0, colour=1),
             [too_many(1, 3), too_many(2, 3), too_many(1, 3), too_many(2, 3)]),
        ]
        # An integer form refuses what its converter would refuse without
        # trying it; the message is still the converter's.
        no_int = "can't build 'Int32' from '%s'"
        rows += [(lambda value=value: pen.rotate_transform(1.5, value),
                  [too_many(1, 2), re.escape(no_int % name)])
                 for value, name in (("x", "str"), (None, "NoneType"), (True, "bool"),
                                     (pen, "korvex.tessaline.Pen"))]
        for index, (call, patterns) in enumerate(rows):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(len(caught.exception.args), 1)
                messages = caught.exception.args[0]
                self.assertEqual(len(messages), len(patterns), messages)
                for message, pattern in zip(messages, patterns):
                    self.assertRegex(message, "^%s$" % pattern)
                self.assertEqual(managed_calls(), [])

    def test_a_wrapper_of_another_class_is_asked_as_the_parser_would(self):
        # The (brush) form converts the pen and asks whether it is assignable
        # to Brush; the (brush, width) form is refused on its count, and its
        # message comes from CPython's parser, which converts the given
        # argument before it finds the width missing: the Brush converter
        # asks again and refuses the pen.
        with self.assertRaises(TypeError) as caught:
            t.Pen(self.pen)
        messages = caught.exception.args[0]
        self.assertEqual(messages, ["argument should be Color, not 'korvex.tessaline.Pen'"] * 2
                         + ["can't build Brush value from 'korvex.tessaline.Pen'"] * 2)
        self.assertEqual(managed_calls(), [(BRUSH, "btp_IsAssignable")] * 2)

    def test_a_single_form_raises_its_own_error(self):
        pen = self.pen
        rows = [
            (lambda: pen.set_line_cap(0, 1), missing("dash_cap", 3)),
            (lambda: pen.set_line_cap(0, 1, 2, 3), too_many(3, 4)),
            (lambda: pen.set_line_cap(0, 1, 2, start_cap=0), too_many(3, 4)),
            (lambda: pen.set_line_cap(0, 1, dash=2), missing("dash_cap", 3)),
            (lambda: pen.set_line_cap(0, 1, "x"), re.escape("can't build 'Int32' from 'str'")),
            (lambda: t.SolidBrush(1), re.escape("argument should be Color, not 'int'")),
        ]
        for index, (call, pattern) in enumerate(rows):
            with self.subTest(index=index):
                ctl.tb_call_log_clear()
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertIsInstance(caught.exception.args[0], str)
                self.assertRegex(caught.exception.args[0], "^%s$" % pattern)
                self.assertEqual([m for c, m in managed_calls() if c == PEN], [])

    def test_keywords_that_are_no_strings_are_refused(self):
        with self.assertRaises(TypeError):
            t.SolidBrush(RED, **{1: 2})
        with self.assertRaises(TypeError):
            t.SolidBrush(**{1: RED})
        self.assertEqual(managed_calls(), [])

    def test_arguments_keep_their_reference_counts(self):
        width = 1234.5
        key_before = sys.getrefcount(width)
        for call in (lambda: t.Pen(RED, width), lambda: t.Pen(RED, width=width),
                     lambda: t.Pen(width=width), lambda: t.Pen(RED, width, color=RED)):
            try:
                call()
            except TypeError:
                pass
        self.assertEqual(sys.getrefcount(width), key_before)


FAULT_THROW, FAULT_STATUS = 1, 2
PROXY_FAULT = "Proxy error(Korvex.Testbed.InjectedFault): injected into btp_IsAssignable"


class ManagedQueryTest(unittest.TestCase):
    """A converter's managed query while forms are tried: its failure ends the
    dispatch, a plain "no" moves on."""

    def setUp(self):
        gc.collect()
        self.handles = ctl.tb_live_handles()

    def tearDown(self):
        ctl.tb_fault_arm(0, 0)
        gc.collect()
        self.assertEqual(ctl.tb_live_handles(), self.handles)

    def call_with_fault(self, call, nth, mode=FAULT_THROW):
        """The call's exception (None when it returned) with the nth managed
        call from now failing, and the entries called meanwhile."""
        ctl.tb_call_log_clear()
        ctl.tb_fault_arm(nth, mode)
        try:
            call()
            raised = None
        except Exception as error:  # noqa: BLE001 - compared by the caller
            raised = error
        finally:
            ctl.tb_fault_arm(0, 0)
        return raised, [m for _, m in managed_calls()]

    def test_a_plain_refusal_has_no_cause(self):
        # No form fits and none was refused for a reason of its own: the
        # TypeError lists the forms' texts and carries nothing else.
        with self.assertRaises(TypeError) as caught:
            t.Region().is_visible("no", "forms", "fit")
        self.assertTrue(all(isinstance(text, str) for text in caught.exception.args[0]))
        self.assertIsNone(caught.exception.__cause__)
        self.assertIsNone(caught.exception.__context__)

    def assert_query_failure(self, raised, refusal):
        self.assertIsInstance(raised, TypeError)
        self.assertEqual(raised.args, (refusal,))
        cause = raised.__cause__
        self.assertEqual((type(cause), str(cause)), (RuntimeError, PROXY_FAULT))

    def test_a_failed_query_ends_the_dispatch_with_the_managed_error(self):
        import korvex.kubrix as k
        from kubrix_render_fixture import obtain
        region, other, path = t.Region(), t.Region(), t.drawing2d.GraphicsPath()
        family, bitmap = t.FontFamily("Arial"), t.Bitmap(4, 4)
        # The index buffer's forms end with those of its base interface.
        buffer, node = obtain("IIndexBuffer"), k.A3DObject("n")
        rows = [(lambda name=name: getattr(region, name)(other),
                 "can't build GraphicsPath value from 'korvex.tessaline.Region'")
                for name in ("xor", "complement", "intersect", "exclude", "union")]
        rows += [
            (lambda: t.drawing2d.PathGradientBrush(path),
             "can't build Array value from 'korvex.tessaline.drawing2d.GraphicsPath'"),
            (lambda: t.Font(family, 2 ** 63), "can't build Font value from 'korvex.tessaline.FontFamily'"),
            (lambda: t.Bitmap(bitmap), "can't build Stream from 'korvex.tessaline.Bitmap'"),
            (lambda: buffer.load_data(node),
             "can't build TriMesh value from 'korvex.kubrix.A3DObject'"),
        ]
        for index, (call, refusal) in enumerate(rows):
            with self.subTest(index=index):
                raised, called = self.call_with_fault(call, 1)
                self.assert_query_failure(raised, refusal)
                # Nothing after the failed query: no later form was tried.
                self.assertEqual(called, ["btp_IsAssignable"])
        del raised

    def test_a_failed_query_while_the_messages_are_made_ends_the_dispatch(self):
        # Pen(pen): the (brush) form's trial asks once and is refused; the
        # message of the (brush, width) form asks again, and that fails.
        pen = t.Pen(RED)
        raised, called = self.call_with_fault(lambda: t.Pen(pen), 2)
        self.assert_query_failure(raised, "can't build Brush value from 'korvex.tessaline.Pen'")
        self.assertEqual(called, ["btp_IsAssignable"] * 2)
        del raised

    def test_a_query_that_answers_no_without_an_error_moves_on(self):
        region, other = t.Region(), t.Region()
        raised, called = self.call_with_fault(lambda: region.xor(other), 1, FAULT_STATUS)
        self.assertIsNone(raised)
        self.assertEqual(called, ["btp_IsAssignable", "call_003_Xor"])


# The hostile arguments made by the interruption tests, while they live.
HOSTILE = weakref.WeakSet()


class RaisingClass(object):
    """An argument whose `__class__` raises `error`."""

    def __init__(self, error):
        self.error = error
        HOSTILE.add(self)

    @property
    def __class__(self):
        raise self.error


class InterruptedConversionTest(korvex_testbed.LeakFree):
    """An error that is no Exception (KeyboardInterrupt, SystemExit,
    GeneratorExit), or MemoryError, raised while an argument of an
    overloaded call converts ends the call as it is: in a trial after forms
    refused by their counts, in a form tried before the base class's, or
    while the messages of refused forms are made. Any other error stays one
    message of the TypeError list."""

    def calls(self):
        import decimal
        import korvex.kubrix as k

        def raising_decimal(error):
            class Interrupting(decimal.Decimal):
                def as_tuple(self):
                    raise error
            made = Interrupting(1)
            HOSTILE.add(made)
            return made
        bitmap, region = t.Bitmap(4, 4), t.Region()
        rect = t.RectangleF(0, 0, 1, 1)
        return [
            # Both forms convert the Decimal.
            ("two forms", lambda e: k.utilities.SemanticAttribute(raising_decimal(e))),
            # The first forms are refused by their counts.
            ("after count refusals", lambda e: k.entities.Box("b", 1.0, 2.0, 3.0,
                                                              RaisingClass(e), 1, 1)),
            # Every trial is refused before converting: the messages convert.
            ("messages", lambda e: region.is_visible(RaisingClass(e))),
            # A form of the class's own, before those of its base class.
            ("before the base class's forms", lambda e: bitmap.clone(rect, RaisingClass(e))),
        ]

    def test_an_interrupt_or_memory_error_ends_the_call_as_it_is(self):
        for label, call in self.calls():
            for error_type in (KeyboardInterrupt, SystemExit, GeneratorExit, MemoryError):
                with self.subTest(label, error=error_type.__name__):
                    error = error_type("from the conversion")
                    with self.assertRaises(error_type) as caught:
                        call(error)
                    self.assertIs(caught.exception, error)
                    del caught, error
                    gc.collect()
                    self.assertEqual(len(HOSTILE), 0)

    def test_another_error_is_one_message_of_the_list(self):
        for label, call in self.calls():
            with self.subTest(label):
                with self.assertRaises(TypeError) as caught:
                    call(ValueError("from the conversion"))
                self.assertIn("from the conversion", caught.exception.args[0])
                del caught
                gc.collect()
                self.assertEqual(len(HOSTILE), 0)


class RefusalMessagesTest(unittest.TestCase):
    """The message of each form is what CPython's parser gives running the
    form's own converters: a wrapper of another class meets its converter,
    which asks the managed side, before a missing argument is noticed."""

    def setUp(self):
        gc.collect()
        self.handles = ctl.tb_live_handles()
        self.bitmap = t.Bitmap(10, 10)
        self.graphics = t.Graphics.from_image(self.bitmap)
        self.path = t.drawing2d.GraphicsPath()
        self.brush = t.SolidBrush(RED)

    def tearDown(self):
        del self.bitmap, self.graphics, self.path, self.brush
        gc.collect()
        self.assertEqual(ctl.tb_live_handles(), self.handles)

    def refusal(self, call):
        ctl.tb_call_log_clear()
        with self.assertRaises(TypeError) as caught:
            call()
        self.assertEqual(len(caught.exception.args), 1)
        return caught.exception.args[0], managed_calls()

    def assert_messages(self, messages, patterns):
        self.assertEqual(len(messages), len(patterns), messages)
        for message, pattern in zip(messages, patterns):
            self.assertRegex(message, "^%s$" % pattern)

    def test_a_wrapper_of_another_class_before_a_missing_argument(self):
        rect = t.RectangleF(1, 2, 3, 4)
        messages, called = self.refusal(lambda: t.TextureBrush(self.brush, rect))
        no_image = re.escape("can't build Image value from 'korvex.tessaline.SolidBrush'")
        self.assert_messages(messages, [too_many(1, 2)] + [no_image] * 7)
        self.assertEqual(called, [(NS + "WrpCs_Image_E71BF8B3", "btp_IsAssignable")] * 7)
        # The same forms with an Image: no query, the first form that fits runs.
        ctl.tb_call_log_clear()
        t.TextureBrush(self.bitmap, rect)
        self.assertNotIn("btp_IsAssignable", [m for _, m in managed_calls()])

    def test_a_converter_refuses_before_a_later_argument_is_missing(self):
        messages, called = self.refusal(lambda: self.path.is_outline_visible(1, 2, self.graphics))
        no_pen = re.escape("can't build Pen value from 'korvex.tessaline.Graphics'")
        self.assert_messages(messages, [
            too_many(2, 3), too_many(2, 3), no_pen, no_pen,
            re.escape("argument should be Point, not 'int'"),
            re.escape("argument should be PointF, not 'int'"), no_pen, no_pen])
        self.assertEqual(called, [(PEN, "btp_IsAssignable")] * 4)
        ctl.tb_call_log_clear()
        self.path.is_outline_visible(1, 2, t.Pens.red)
        self.assertNotIn("btp_IsAssignable", [m for _, m in managed_calls()])

    def test_a_struct_wrapper_meets_the_class_converter(self):
        messages, called = self.refusal(
            lambda: self.graphics.draw_line(t.CharacterRange(0, 1), "x", 0, 0, 0))
        no_pen = re.escape("can't build Pen value from 'korvex.tessaline.CharacterRange'")
        self.assert_messages(messages, [too_many(3, 5), no_pen, too_many(3, 5), no_pen])
        # A struct is never asked about: it cannot be a Pen.
        self.assertNotIn("btp_IsAssignable", [m for _, m in called])


FUZZ_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "fuzz")

QUERY_PASS = r"""
import json, sys
sys.path.insert(0, %r)
import korvex_fuzz
failures = []
covered, overloaded = korvex_fuzz.Fuzzer(0).query_pass(lambda text, member: failures.append(text))
print(json.dumps([covered, overloaded, failures]))
""" % FUZZ_DIR


class EveryQueryingMemberTest(unittest.TestCase):
    """Every member of both modules whose call asks whether a wrapper of
    another class is assignable (found by the fuzzer's introspection), with
    that first query failing: the managed error surfaces and nothing after
    it is called or leaks (the fuzzer's assignability pass checks each, in a
    process of its own as the fuzzer's worker runs it)."""

    def test_a_failed_first_query_ends_every_call(self):
        covered, overloaded, failures = korvex_testbed.run_fresh_json(QUERY_PASS)
        self.assertEqual(failures, [])
        for name in ("Region.xor", "Region.complement", "Region.intersect", "Region.exclude",
                     "drawing2d.PathGradientBrush", "Font", "Bitmap", "TextureBrush", "Pen",
                     "drawing2d.GraphicsPath.is_outline_visible"):
            self.assertIn("korvex.tessaline." + name, covered)
        self.assertTrue(any(name.startswith("korvex.kubrix.") for name in covered))
        self.assertGreater(overloaded, 0)


if __name__ == "__main__":
    unittest.main()
