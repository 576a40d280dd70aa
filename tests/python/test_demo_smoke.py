"""The demo (./kx demo) runs to its end on every CPython."""

import os
import subprocess
import sys
import unittest

DEMO = os.path.join(os.path.dirname(__file__), "..", "..", "demo", "demo.py")


class DemoTest(unittest.TestCase):
    def test_runs(self):
        result = subprocess.run([sys.executable, DEMO], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, universal_newlines=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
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
                         "live managed handles: 0"):
            self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    unittest.main()
