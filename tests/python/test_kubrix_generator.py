"""The generator's checks of the 3D module's description: each row edits a
copy of api/ and the generator must refuse it with its text."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def check(edits):
    """Runs the generator's --check over a copy of api/ with the (file, old,
    new) edits applied; (exit status, standard error)."""
    with tempfile.TemporaryDirectory() as folder:
        api = os.path.join(folder, "api")
        shutil.copytree(os.path.join(ROOT, "api"), api)
        for name, old, new in edits:
            path = os.path.join(api, "kubrix", name)
            with open(path) as source:
                text = source.read()
            if old not in text:
                raise AssertionError("%r not in %s" % (old, name))
            with open(path, "w") as target:
                target.write(text.replace(old, new, 1))
        run = subprocess.run(
            [sys.executable, "-m", "korvex_gen", "--module",
             os.path.join(api, "kubrix", "module.api"), "--kinds", os.path.join(api, "kinds.api"),
             "--include", os.path.join(ROOT, "pyrt"), "--include", os.path.join(ROOT, "kubrix"),
             "--product-dir", folder, "--testbed-dir", folder, "--check"],
            cwd=os.path.join(ROOT, "tools"), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            universal_newlines=True)
    return run.returncode, run.stderr


class DescriptionChecks(unittest.TestCase):
    ROWS = [
        ([("root.api", "'entry_points': {'classes': 372", "'entry_points': {'classes': 373")],
         "the namespace states 373 entry points for its classes; they bind 372"),
        ([("root.api", "'entry_points': 40,", "'entry_points': 41,")],
         "Node: the class states 41 entry points; its members bind 40"),
        # Classes stand in ASCII order: BonePose between AssetInfo and CustomObject.
        ([("root.api", "{'class': 'BonePose'", "{'class': 'ZBonePose'")],
         "classes stand in ASCII order of their names"),
        # Transform has no argument converter: nothing may take one.
        ([("root.api", "('merge', ['call_000_Merge(node: Node)'])",
           "('merge', ['call_000_Merge(node: Transform)'])")],
         "Transform has no to_clr converter"),
        ([("module.api", "'testbed_static_objects': True", "'testbed_static': True")],
         "unknown profile keys: testbed_static"),
        ([("animation.api", "'entry_points': {'classes': 115", "'entry_points': {'classes': 116")],
         "the namespace states 116 entry points for its classes; they bind 115"),
        # The enumerations' total: their members' getters and seven type helpers each.
        ([("animation.api", "'classes': 115, 'enums': 45}", "'classes': 115, 'enums': 44}")],
         "the namespace states 44 entry points for its enums; they bind 45"),
        ([("animation.api", "'entry_points': 36,", "'entry_points': 35,")],
         "KeyFrame: the class states 35 entry points; its members bind 36"),
        # A namespace readies runtime placeholders and generated interfaces only.
        ([("animation.api", "'interface_types': ['IEnumerable', 'INamedObject']",
           "'interface_types': ['IEnumerable', 'A3DObject']")],
         "unknown interface type 'A3DObject'"),
        # Extrapolation converts results only.
        ([("animation.api", "call_000_AddKeyframeSequence(sequence: KeyframeSequence)",
           "call_000_AddKeyframeSequence(sequence: Extrapolation)")],
         "Extrapolation has no to_clr converter"),
        ([("deformers.api", "'entry_points': 18,", "'entry_points': 17,")],
         "Bone: the class states 17 entry points; its members bind 18"),
        ([("deformers.api", "'classes': 54", "'classes': 55")],
         "the namespace states 55 entry points for its classes; they bind 54"),
        # A writable indexer's items cross as doubles.
        ([("deformers.api", "'item': 'double'", "'item': 'Node'")],
         "the items of an indexer that binds btp_SqGetItem, btp_SqSetItem are double"),
        ([("profiles.api", "'entry_points': {'classes': 215", "'entry_points': {'classes': 216")],
         "the namespace states 216 entry points for its classes; they bind 215"),
        ([("utilities.api", "'entry_points': {'classes': 476, 'enums': 71}",
           "'entry_points': {'classes': 476, 'enums': 72}")],
         "the namespace states 72 entry points for its enums; they bind 71"),
        ([("utilities.api", "'entry_points': 34,", "'entry_points': 33,")],
         "Vector3: the class states 33 entry points; its members bind 34"),
        # A struct's helpers are its kind's, with btp_CastFrom in its place.
        ([("utilities.api", "'helpers': ['btp_TypeOf', 'btp_CastTo', 'btp_CastFrom'",
           "'helpers': ['btp_CastTo', 'btp_TypeOf', 'btp_CastFrom'")],
         "FVector2: the type helpers are btp_TypeOf, btp_CastTo, btp_CastFrom, btp_ReInterpretObj,"
         " btp_CastAs, btp_IsAssignable"),
        # Only a struct casts from a managed object.
        ([("utilities.api", "'class': 'IOUtils', 'kind': 'static',",
           "'class': 'IOUtils', 'kind': 'static', 'helpers': ['btp_TypeOf', 'btp_CastFrom'],")],
         "IOUtils: the type helpers are btp_TypeOf"),
    ]

    def test_refusals(self):
        for edits, text in self.ROWS:
            with self.subTest(text=text):
                status, errors = check(edits)
                self.assertEqual(status, 1, errors)
                self.assertIn(text, errors)

    def test_the_description_passes(self):
        self.assertEqual(check([]), (0, ""))


if __name__ == "__main__":
    unittest.main()
