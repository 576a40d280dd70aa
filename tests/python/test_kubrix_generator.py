"""The generator's checks of the 3D module's description: each row edits a
copy of api/ and the generator must refuse it with its text."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The folders of the runtime's headers, as the build hands them over.
RUNTIME_HEADERS = [os.path.join(ROOT, "pyrt"), os.path.join(ROOT, "generic")]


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
             ] + [a for d in RUNTIME_HEADERS for a in ("--include", d)] + [
             "--include", os.path.join(ROOT, "kubrix"),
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
        # Classes stand in ASCII order of their managed names: BonePose between
        # AssetInfo and CustomObject, the nested CompositeCurve+Segment right
        # after CompositeCurve, before Curve.
        ([("root.api", "'managed': 'Korvex.Kubrix.BonePose'", "'managed': 'Korvex.Kubrix.ZBonePose'")],
         "classes stand in ASCII order of their managed names"),
        ([("entities.api", "'managed': 'Korvex.Kubrix.Entities.CompositeCurve+Segment'",
           "'managed': 'Korvex.Kubrix.Entities.Segment'")],
         "classes stand in ASCII order of their managed names"),
        # The formats namespace readies K3dwSaveOptions before the ASCII order
        # of the rest.
        ([("formats.api", "'ready_first': ['K3dwSaveOptions']", "'ready_first': []")],
         "classes stand in ASCII order of their managed names"),
        ([("formats.api", "'ready_first': ['K3dwSaveOptions']",
           "'ready_first': ['AmfSaveOptions']")],
         "classes readied first must lead, in order: AmfSaveOptions"),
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
        # The generic catalogue: bind totals with every row counted, the type
        # order, and each instantiation of the list and callback code a row
        # with the same element and converters.
        ([("generic.api", "'Enumerable': 39", "'Enumerable': 40")],
         "the helpers bind Array 139, CntCollection 226, CntList 500, Enumerable 39, Enumerator"
         " 222, List 162; the catalogue states Array 139, CntCollection 226, CntList 500,"
         " Enumerable 40, Enumerator 222, List 162"),
        ([("generic.api", "'iterable': 'yes', 'takes_iterable': True,", "'iterable': 'yes',")],
         "the helpers bind Array 139, CntCollection 226, CntList 500, Enumerable 38,"),
        ([("generic.api", "'ilist': True, 'takes_ilist': True,\n         'icol': 'host'},\n"
           "        {'m8': 'E9794787'", "'takes_ilist': True,\n         'icol': 'host'},\n"
           "        {'m8': 'E9794787'")],
         "row DAF680C1: an IList argument converter belongs to an IList"),
        ([("generic.api", "('Iter', '57AC8DC4'), ", "")],
         "the order lists each Python type of the rows once: 77 listed, 78 catalogued"),
        ([("generic.api", "('Iter', '57AC8DC4'), ", "('Iter', '57AC8DC4'), ('Iter', '57AC8DC4'), ")],
         "the order lists each Python type of the rows once: 79 listed, 78 catalogued"),
        ([("generic.api", "('F44BC945', 'class', '545977E6')", "('F44BC945', 'class', '545977E7')")],
         "instantiation F44BC945: native identifier 545977E7, catalogued as 545977E6"),
        ([("generic.api", "('F44BC945', 'class', '545977E6')", "('F44BC945', 'struct', '545977E6')")],
         "instantiation F44BC945: element kind struct, catalogued as class"),
        ([("generic.api", "'wrpPygn_conv_py_to_clr_array_A4A29720',\n",
           "'wrpPygn_conv_py_to_clr_array_1BA766B5',\n")],
         "instantiation DAF680C1: converters wrpPygn_conv_py_to_clr_array_1BA766B5,"
         " fn_conv_clr_clsobj_to_py_clsobj; the row converts with"
         " wrpPygn_conv_py_to_clr_array_A4A29720, fn_conv_clr_clsobj_to_py_clsobj"),
        ([("generic.api", "('1BA766B5', 'double', 'fn_conv_py_float_to_clr_float', 'PyFloat_FromDouble')",
           "('1BA766B5', 'double', 'fn_conv_py_float_to_clr_float', 'PyLong_FromLong')")],
         "instantiation 1BA766B5: converters fn_conv_py_float_to_clr_float, PyLong_FromLong"),
        ([("generic.api", "('EC695E95', 'class', '2C1320B3'),", "('EC695E96', 'class', '2C1320B3'),")],
         "instantiation EC695E96: not a catalogued element"),
        # A described element class has the catalogue's native identifier.
        ([("generic.api", "'h8': '545977E6', 'form': ('class', 'Node')",
           "'h8': '545977E7', 'form': ('class', 'Node')"),
          ("generic.api", "('F44BC945', 'class', '545977E6')", "('F44BC945', 'class', '545977E7')")],
         "element F44BC945: Node has the native identifier 545977E6, not 545977E7"),
        ([("generic.api", "'m8': 'ABC6A3BD', 'element': 'class'", "'m8': 'ABC6A3BD', 'element': 'klass'")],
         "row ABC6A3BD: unknown element kind 'klass'"),
        ([("root.api", "('extensions', 'generic.Array_CBE911FC'", "('extensions', 'generic.Array_CBE911FD'")],
         "no generic kind generic.Array_CBE911FD"),
        # An input-only array is named like a full one; a row without an
        # array or an IEnumerable converter gives no such kind.
        ([("entities.api", "(data: generic.Array_3AC634AC)", "(data: generic.Array_F372CE9B)")],
         "no generic kind generic.Array_F372CE9B"),
        ([("entities.api", "(data: generic.IEnumerable_361B67C0)",
           "(data: generic.IEnumerable_29B75A02)")],
         "no generic kind generic.IEnumerable_29B75A02"),
        # A derived interface binds and counts its own members only, ends a
        # method with the forms of its base interface, and derives from an
        # interface.
        ([("render.api", "'depends': ['IDisposable', 'IBuffer'], 'entry_points': 10,",
           "'depends': ['IDisposable', 'IBuffer'], 'entry_points': 11,")],
         "IIndexBuffer: the class states 11 entry points; its members bind 10"),
        ([("render.api", "'call_003_LoadData(indices: generic.Array_A2718E40)'], 'IBuffer')",
           "'call_003_LoadData(indices: generic.Array_A2718E40)'], 'IRenderTarget')")],
         "IIndexBuffer: load_data: IRenderTarget is not a base class"),
        ([("render.api", "'interfaces': ['IDisposable'], 'depends': ['IDisposable'], 'entry_points': 4}",
           "'interfaces': ['Renderer', 'IDisposable'], 'depends': ['IDisposable'], 'entry_points': 4}")],
         "IPipeline: the base interface Renderer is no interface"),
        # A member whose types are not built is refused, never left out.
        ([("module.api", "'render.api', 'shading.api', 'utilities.api'],",
           "'render.api', 'utilities.api'], 'pending_namespaces': ['shading'],")],
         "korvex_gen: 7 members wait for types that are not built:\n"
         "  Node.create_child_node: shading.Material (namespace shading not built)\n"),
    ]

    def test_refusals(self):
        for edits, text in self.ROWS:
            with self.subTest(text=text):
                status, errors = check(edits)
                self.assertEqual(status, 1, errors)
                self.assertIn(text, errors)

    def test_the_description_passes(self):
        self.assertEqual(check([]), (0, ""))


class GenericCatalogue(unittest.TestCase):
    """What the 3D catalogue builds while element classes of later
    namespaces are not described: their rows wait, with their
    instantiations' entry points."""

    def test_waiting_rows_and_built_binds(self):
        sys.path.insert(0, os.path.join(ROOT, "tools"))
        try:
            from korvex_gen.module import Module
        finally:
            sys.path.pop(0)
        module = Module(os.path.join(ROOT, "api", "kubrix", "module.api"),
                        os.path.join(ROOT, "api", "kinds.api"),
                        RUNTIME_HEADERS + [os.path.join(ROOT, "kubrix")])
        catalogue = module.catalogue
        # Every element class is described: nothing waits, every row builds.
        self.assertEqual([r.m8 for r in catalogue.rows if r.waiting], [])
        self.assertEqual(catalogue.waiting_lines(), [])
        self.assertEqual(len(catalogue.types()), 78)
        built = catalogue.bind_totals(catalogue.built())
        self.assertEqual(built, {"Enumerable": 39, "Enumerator": 222, "Array": 139, "List": 162,
                                 "CntList": 500, "CntCollection": 226})
        self.assertEqual(built, catalogue.bind_totals(catalogue.rows))


if __name__ == "__main__":
    unittest.main()
