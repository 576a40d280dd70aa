"""Members of the render namespace that return an interface: the managed
entry point writes {handle, type key}, and the Python type is chosen at run
time through the weak key table of the types map (one name query per key,
counted in the call log).

The key table lives as long as the process, and this module runs in a
process of its own: the rows of the table below run in order, and each
row's query count depends on the keys the rows before it left behind."""

import gc
import unittest

import korvex_testbed
from korvex_testbed import LeakFree, calls, wrapper_handle
from kubrix_render_fixture import BINDING, MANAGED, R
from kubrix_root_fixture import carried

EXCHANGE = "Korvex.Marlux.Interop.ExchangeHost"
UNWRAPPED = "Korvex.Testbed.Unwrapped."
TB_FAULT_STATUS = 2

ctl = korvex_testbed.control()


def made(name):
    """A new R.<name> over a new managed object of that class."""
    return getattr(R, name)._cast_to(carried(MANAGED + name)).value


def name_queries():
    return len([m for m, _ in calls(EXCHANGE) if m == "GetTypeName"])


def managed_type(obj):
    return ctl.tb_handle_type_name(wrapper_handle(obj))


# The members used: Python name -> (owner class, getter, declared interface).
MEMBERS = {"render_target": ("Renderer", "get_RenderTarget", "IRenderTarget"),
           "input": ("PostProcessing", "get_Input", "ITextureUnit")}


def script(prop, managed):
    """The run-time managed type of the object the getter of `prop` answers
    ("null": none)."""
    owner, getter, _ = MEMBERS[prop]
    ctl.tb_script_result(BINDING[owner], getter, managed)


class InterfaceResults(LeakFree):
    # (row, member, run-time managed type scripted (None: the stand-ins'
    # unwrapped default), expected Python type (None: None), name queries
    # of two reads in a row)
    TABLE = [
        ("null", "render_target", "null", None, [0, 0]),
        ("unwrapped", "input", None, R.ITextureUnit, [1, 0]),
        ("run-time IRenderTexture", "render_target", MANAGED + "IRenderTexture",
         R.IRenderTexture, [1, 0]),
        ("run-time ITexture2D", "input", MANAGED + "ITexture2D", R.ITexture2D, [1, 0]),
        ("key known, interface not implemented", "render_target", MANAGED + "ITexture2D",
         R.IRenderTarget, [0, 0]),
        ("wrapped class", "render_target", MANAGED + "Renderer", R.IRenderTarget, [1, 0]),
    ]

    def setUp(self):
        super().setUp()
        self.owners = {"render_target": made("Renderer"), "input": made("PostProcessing")}

    def tearDown(self):
        del self.owners
        super().tearDown()

    def read(self, prop):
        return getattr(self.owners[prop], prop)

    def test_result_types_and_name_queries(self):
        for row, prop, scripted, expected, queries in self.TABLE:
            with self.subTest(row):
                if scripted is not None:
                    script(prop, scripted)
                seen = []
                for _ in queries:
                    ctl.tb_call_log_clear()
                    result = self.read(prop)
                    seen.append(name_queries())
                    if expected is None:
                        self.assertIsNone(result)
                        continue
                    self.assertIs(type(result), expected)
                    # The wrapper holds the handle that managed code wrote.
                    self.assertEqual(managed_type(result),
                                     scripted or UNWRAPPED + MEMBERS[prop][2])
                self.assertEqual(seen, queries)
                ctl.tb_script_clear(None)

    def test_method_result(self):
        factory = made("RenderFactory")
        buffers = [factory.create_index_buffer() for _ in range(2)]
        self.assertEqual([type(b) for b in buffers], [R.IIndexBuffer] * 2)
        self.assertIsNot(buffers[0], buffers[1])
        self.assertEqual(name_queries(), 1)

    def test_unanswered_name_query(self):
        # No name: the declared type, and the next result asks again. A
        # raising query: its error, the handle given back, nothing
        # remembered. The name told afterwards is the one remembered.
        rows = [("no name", "render_target", "IRenderWindow", R.IRenderTarget),
                ("raising", "input", "ITexture1D", RuntimeError)]
        for row, prop, runtime, first in rows:
            with self.subTest(row):
                script(prop, MANAGED + runtime)
                ctl.tb_call_log_clear()
                live = ctl.tb_live_handles()
                if first is RuntimeError:
                    ctl.tb_throw_next(EXCHANGE, "GetTypeName", "Boom", "no name today")
                    with self.assertRaisesRegex(RuntimeError, "no name today"):
                        self.read(prop)
                    gc.collect()
                    self.assertEqual(ctl.tb_live_handles(), live)
                else:
                    fired = ctl.tb_fault_fired()
                    try:
                        ctl.tb_fault_arm(2, TB_FAULT_STATUS)  # the getter, then the query
                        self.assertIs(type(self.read(prop)), first)
                    finally:
                        ctl.tb_fault_arm(0, 0)
                    self.assertEqual(ctl.tb_fault_fired(), fired + 1)
                self.assertEqual(name_queries(), 1)
                for _ in range(2):
                    self.assertIs(type(self.read(prop)), getattr(R, runtime))
                self.assertEqual(name_queries(), 2)

    def test_call_that_raises_gives_back_the_written_handle(self):
        owner, getter, _ = MEMBERS["input"]
        ctl.tb_script_result(BINDING[owner], getter + "#despite_throw", "1")
        live = ctl.tb_live_handles()
        ctl.tb_throw_next(BINDING[owner], getter, "Boom", "no input")
        with self.assertRaisesRegex(RuntimeError, "no input"):
            self.read("input")
        gc.collect()
        self.assertEqual(ctl.tb_live_handles(), live)


if __name__ == "__main__":
    unittest.main()
