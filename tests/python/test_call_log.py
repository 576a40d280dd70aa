"""The stand-ins' call log stays bounded whatever runs: it keeps the latest
10,000 entries, and an argument's text is cut to its first characters with
its length, so a long run with the log on keeps its memory flat."""

import unittest

import korvex.tessaline as t
import korvex_testbed
from korvex_testbed import LeakFree

ctl = korvex_testbed.control()
KEPT = 10000


def entries():
    return [ctl.tb_call_log_entry(i) for i in range(ctl.tb_call_log_count())]


class CallLogTest(LeakFree):
    def test_the_log_keeps_its_latest_entries(self):
        self.assertEqual(ctl.tb_call_logging(), 1)
        pen = t.Pen(t.Color.red, 2.0)
        sizes = []
        for _ in range(3):
            for _ in range(100000):
                pen.width
            log = entries()
            sizes.append((len(log), sum(len(entry) for entry in log)))
        self.assertEqual(len({size for size in sizes}), 1, sizes)
        self.assertEqual(sizes[0][0], KEPT)
        # The latest call is the last entry, and a call that the log amends
        # once its list is read (its id past the entries dropped) finds its
        # own entry.
        pen.color = t.Color.blue
        self.assertEqual(entries()[-1].split("\t")[2], "set_Color")
        path = t.drawing2d.GraphicsPath()
        path.add_lines([t.Point(1, 2), t.Point(3, 4)])
        self.assertEqual(entries()[-1].split("\t")[2:],
                         ["call_000_AddLines", "%s, variant(2, [0100000002000000, 0300000004000000])"
                          % korvex_testbed.handle_text(path)])

    def test_large_arguments_are_cut_with_their_length(self):
        g = t.Graphics.from_image(t.Bitmap(1, 1))
        me = korvex_testbed.handle_text(g)
        big = bytes(range(256)) * 80000  # 20 MB
        name = "\u00e9" * 3000000
        for _ in range(5):
            g.add_metafile_comment(big)
            t.Font(name, 10)
        log = [entry.split("\t") for entry in entries()]
        comments = [args for _, _, method, args in log if method == "call_000_AddMetafileComment"]
        self.assertEqual(comments, [me + ", bytes(" + big[:256].hex() + "... 20480000 bytes)"] * 5)
        fonts = [args for _, _, method, args in log if method.endswith("_Font")]
        self.assertEqual(len(fonts), 5)
        for args in fonts:
            self.assertTrue(args.startswith('"' + "\u00e9" * 256 + '"... 3000000 characters, 10'), args[:600])
        # Short arguments are whole.
        g.add_metafile_comment(b"\x00\xff")
        self.assertEqual(entries()[-1].split("\t")[3], me + ", bytes(00ff)")


if __name__ == "__main__":
    unittest.main()
