"""The demo (./kx demo) runs to its end on every CPython, and the PNG files
it writes open in a standard decoder with the pixels it printed."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from korvex_testbed import png_pixels

DEMO = os.path.join(os.path.dirname(__file__), "..", "..", "demo", "demo.py")
FOLDER = re.compile(r"^PNG files written into: (.+)$", re.M)
WROTE = re.compile(r"^  wrote (.+): (\d+) x (\d+), PNG; opened again, its pixels:$")
PIXEL = re.compile(r"^    \((\d+), (\d+)\) [^:]+: argb\((\d+), (\d+), (\d+), (\d+)\)$")


def run_demo(*args):
    result = subprocess.run([sys.executable, DEMO] + list(args), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, universal_newlines=True)
    assert result.returncode == 0, result.stderr
    assert result.stderr == "", result.stderr
    return result.stdout


def files_shown(output):
    """{path: ((width, height), [(x, y, (a, r, g, b)), ...])} of the files
    the demo says it wrote, with the pixels it printed."""
    files, pixels = {}, None
    for line in output.splitlines():
        wrote, pixel = WROTE.match(line), PIXEL.match(line)
        if wrote:
            pixels = []
            files[wrote.group(1)] = ((int(wrote.group(2)), int(wrote.group(3))), pixels)
        elif pixel and pixels is not None:
            values = [int(v) for v in pixel.groups()]
            pixels.append((values[0], values[1], tuple(values[2:])))
        else:
            pixels = None
    return files


class DemoTest(unittest.TestCase):
    def test_png_files_hold_what_was_printed(self):
        out = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, out)
        output = run_demo("--out", out)
        self.assertEqual(FOLDER.search(output).group(1), out)
        files = files_shown(output)
        self.assertEqual(sorted(files),
                         [os.path.join(out, name) for name in ("picture.png", "scene.png")])
        for path, (size, pixels) in files.items():
            with self.subTest(path=path):
                with open(path, "rb") as f:
                    width, height, rows = png_pixels(f.read())
                self.assertEqual((width, height), size)
                self.assertGreaterEqual(len(pixels), 4)
                for x, y, (a, r, g, b) in pixels:
                    self.assertEqual(rows[y][4 * x:4 * x + 4], bytes((r, g, b, a)), (x, y))
        # The picture's ellipse (4, 16, 24, 16) alone fills that box: sampled
        # at pixel centres, its pixels are symmetric about its centre (16, 24).
        with open(os.path.join(out, "picture.png"), "rb") as f:
            _, _, rows = png_pixels(f.read())
        green = {(x, y) for y in range(16, 32) for x in range(4, 28)
                 if rows[y][4 * x:4 * x + 4] == bytes((0, 128, 0, 255))}
        self.assertGreater(len(green), 200)
        self.assertEqual(green, {(31 - x, 47 - y) for x, y in green})

    def test_runs(self):
        output = run_demo()
        # Without --out, the files go into a new temporary folder.
        folder = FOLDER.search(output).group(1)
        self.addCleanup(shutil.rmtree, folder)
        self.assertEqual(os.path.dirname(folder), tempfile.gettempdir())
        self.assertEqual(sorted(os.listdir(folder)), ["picture.png", "scene.png"])
        for expected in ("korvex.tessaline 22.11.0.0", "intersect: (5, 5, 5, 5)",
                         "Proxy error(System.ArgumentException): Parameter is not valid.",
                         "opened again: 4x3, pixel (1, 2) = argb(255, 0, 128, 128)",
                         "korvex.kubrix 22.12.0.0",
                         "bone 'arm bone' on node 'arm', weights [1.0, 0.25]",
                         "keyframe sequence 'X' of leg.Translation",
                         "node 'body': translation (1.0, 2.0, 3.5), scale (2.0, 2.0, 2.0)",
                         "of 16: translation [1.0, 2.0, 3.0]",
                         "properties of node 'body': mass=72.5, label='hero'",
                         "3 objects, ['arm', 'leg', 'head']",
                         "managed List: ['textures', 'shaders', 'maps']",
                         "Cylinder on node 'cylinder', to_mesh() -> Mesh of 32 control points"
                         " and 18 polygons",
                         "Box on node 'box', to_mesh() -> Mesh of 8 control points and 6 polygons",
                         "read back as Entity; as a Cylinder: radius 0.5, height 2.0",
                         "camera 'eye': projection 1, direction z=-1.0 set through IOrientable",
                         "mesh 'quad' from polygons of control points: 2 polygons"
                         " [[0, 1, 2, 3], [0, 2, 3]]",
                         "its TriMesh: 16-bit indices [0, 1, 2] through a by-reference list"
                         " (_ArrayWrapper_57AC8DC4), vertices as a bytearray",
                         "bytes) and to a file with PlySaveOptions",
                         "crate box 1.0 x 2.0 x 0.5 at (4.0, 0.0, -1.0) label='fragile'",
                         "the stream's copy has the same tree: True",
                         "encodes the crate's box into a bytearray of",
                         "bytes; decoded: Geometry",
                         "the factory made an IRenderTexture of 320 x 240",
                         "typed at run time: ITextureCubemap, ITexture2D, IIndexBuffer, IBuffer",
                         "render_target is it again: True - a Viewport looks at it",
                         "its 1 viewport(s); its first target reads back as a 320 x 240 bitmap"
                         " cleared to argb(255, 30, 60, 90)",
                         "read back as a drawing korvex.tessaline.Bitmap",
                         "stencil mask 0xffffffff, depth function L_EQUAL",
                         "push constants chain their writes: True",
                         "leaving the with block disposed the renderer: True",
                         "child 'hand' of 'body': global translation (2.0, 2.0, 3.5)",
                         "(1, 2, 3) . (4, 5, 6) = 32.0; cross (-3.0, 6.0, -3.0); |(3, 4, 0)| = 5.0",
                         "a quarter turn about z: w=0.7071 z=0.7071; twice: euler angles"
                         " (0.0, 0.0, 3.1416)",
                         "PhongMaterial 'varnish': diffuse (0.8, 0.5, 0.2), shininess 12.5;"
                         " texture slots ['Diffuse', 'Specular', 'Normal']; Diffuse holds 'wood'",
                         "node 'crate' made with its material: Material 'varnish'",
                         "the renderer's material: fallback",
                         "of the root, changed in place: ['floor', 'light', 'camera', 'table'];"
                         " get_child(1) is 'light'",
                         "the root keeps 3 children, 'floor' holds ['table']",
                         "5 control points written through its IList, polygons [[0, 1, 2, 3, 4]]",
                         "triangulate: [[0, 1, 2], [0, 2, 3], [0, 3, 4]], normals [(0.0, 0.0, 1.0)]",
                         "poses, a collection without item access: 2, ['bind', 'rest'];"
                         " the bind pose in it: True",
                         "(0, 4) gradient start: argb(255, 255, 0, 0)",
                         "(63, 4) gradient end: argb(255, 0, 0, 255)",
                         "(16, 24) ellipse: argb(255, 0, 128, 0)",
                         "(48, 22) path inside: argb(255, 255, 165, 0)",
                         "(48, 16) path outline: argb(255, 0, 0, 0)",
                         "(8, 38) text: argb(255, 128, 0, 128)",
                         "(30, 40) line: argb(255, 0, 0, 128)",
                         "camera 'eye' at (0, 3, 9) looking at the origin; a directional light"
                         " 'sun'",
                         "rendered into a 160 x 120 bitmap and to a PNG file of that size",
                         "(0, 0) background: argb(255, 20, 30, 40)",
                         "(50, 60) box: argb(255, 204, 51, 26)",
                         "(110, 60) ball: argb(255, 26, 77, 230)",
                         "(80, 100) floor: argb(255, 192, 192, 192)",
                         "the bitmap holds the same pixels as the file: True",
                         "live managed handles: 0"):
            self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main()
