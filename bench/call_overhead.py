"""Call overhead of the generated wrappers of korvex.tessaline and
korvex.kubrix.

Each case times a generated member against its floor: a minimal
hand-written CPython function (in the test-only module _korvex_rtprobe)
that calls the same managed entry point of the stand-in interop assembly,
bound by name through the host (a value-type field read has no managed
call: its floor reads the same record field). That plain floor is a
module function, so it never pays CPython's route to a property, a static
attribute of a type, a method of an instance or a type's constructor; each
such row also has a fair floor: the same entry point through a member of
that kind of a hand-written static type of the probe (a getset property, a
descriptor in the type's dict, a fast-call method, tp_new + tp_init and,
from CPython 3.9 on, the type's vectorcall). All run in the same process,
interleaved, and the best of several runs counts. The loop's own cost (an
empty statement) is subtracted from each; the table shows the ratio
generated / floor and the overhead in ns over the floor, against the fair
floor and against the plain one. The
stand-ins' call log is turned off for the whole run, so that neither side
pays for the stand-ins' logging and argument texts.

A second table counts the allocations per call of both sides (a counting
hook in front of the interpreter's allocators), the allocations beyond the
floor, the exception objects the generated side makes per call (a counting
hook in front of the built-in exception constructors) and the blocks the
generated side still holds afterwards beyond the floor. Every row must
allocate no more than its floor and make no exception object: positional
and keyword calls alike (keyword calls from CPython 3.7 on: 3.6 builds a
dict for them itself; keyword constructions from 3.9 on, where a type has
a vectorcall: before, a type's call builds the dict), and calls resolved at
a later overload, whose failed trials build no error.

Last, the time to import each deliverable in a fresh process (the import
statement alone, the median of several processes).

Beside the floors, a peer: the fair floor's members bound with pybind11
(module _korvex_pb11peer, bench/peer, built by `./kx bench` when pybind11
is installed), calling the same entry points; its column shows its time and
the ratio generated / pybind11.

The float array's reads are rows twice: through the method a.__getitem__
(a slot wrapper of the generated and the fair type, an ordinary method of
the peer's) and through the subscript slot, as Python code's a[i] runs
(operator.getitem in the instruction mode's C loop). The subscript slices
a[:] of 1,000 items and a[i:j] of 500 differ by 500 items alone: their
difference over 500 is the cost of one item of a slice.

With --instructions the script instead runs itself under callgrind and
prints the instructions per call of every side (generated, fair floor,
plain floor, pybind11), each used in a C loop of the probe after a warm-up
that is not counted: figures that a busy machine does not move. A first
table counts the binding's own part: callgrind's costs split by object
file, without the stand-ins' files (the wrapper library, the runtime and
the interop assemblies) and without what their code spends in system
libraries (the inclusive cost of their calls there); the second counts the
whole call. The stand-ins' managed side costs every side alike and pulls
the whole call's ratios towards 1.

Last in either mode, the code size of each deliverable's module for the
CPython that runs the script: the text column of binutils' `size`.

    ./kx bench [--py X.Y] [--calls N] [--runs R] [--imports K] [--instructions]
"""

import argparse
import collections
import functools
import gc
import importlib.util
import operator
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import korvex.kubrix as k
import korvex.tessaline as t
import korvex_testbed
import _korvex_rtprobe as probe

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import call_overhead_options  # noqa: E402  (beside this script)

try:
    import _korvex_pb11peer as peer_module
except ImportError:  # pybind11 is not installed: no peer column
    peer_module = None

ASSEMBLY = "WrpInterop.Korvex.Tessaline"
NS = "WrpNs_System.WrpNs_Drawing."
PEN = NS + "WrpCs_Pen_337548DB"
BRUSHES = NS + "WrpCs_Brushes_30B03D40"
KUBRIX = "WrpInterop.Korvex.Kubrix"
NODE = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Node_F44BC945"
ENTITIES = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities."
CYLINDER = ENTITIES + "WrpCs_Cylinder_45F5AAB9"
FRUSTUM = ENTITIES + "WrpCs_Frustum_E178B2CF"
VECTOR3 = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_Vector3_361B67C0"
SHADING = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Shading."
MATERIAL = SHADING + "WrpCs_Material_C7CA00E0"
LAMBERT = SHADING + "WrpCs_LambertM_86F0D76E"
RENDER = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Render."
FACTORY = RENDER + "WrpCs_RenderFa_B6E02CC1"
BUFFER = RENDER + "WrpCs_IBuffer_D1A17BA9"

DELIVERABLES = ("korvex.tessaline", "korvex.kubrix")


class Unavailable(Exception):
    """A case whose member is not generated yet."""


# A prepared case: the loop's names, the generated and floor statements, and
# the generated and floor allocation targets. A target is (object, name) for
# an attribute read or (callable, argument tuple[, keywords]) for a call.
# `fair` and `fair_target` are the statement and target of the fair floor
# (None where the row has none); `peer`, `peer_target` those of the
# pybind11 peer, made of the fair floor's (with_peer).
Setup = collections.namedtuple("Setup", "names generated floor gen_target floor_target "
                                        "fair fair_target peer peer_target")
Setup.__new__.__defaults__ = (None, None, None, None)


def a_pen():
    return t.Pen(t.Color.blue)  # its own: a predefined pen refuses a change


def a_brush():
    return t.Brushes.red


def a_color():
    color_type = getattr(t, "Color", None)
    if color_type is None:
        raise Unavailable("Color is not built yet")
    return color_type.red


def constructible(argument):
    try:
        pen = t.Pen(argument)
    except TypeError as error:
        raise Unavailable("Pen(%s) is not generated yet (%s)" % (type(argument).__name__, error))
    del pen
    return argument


def int_call(target, method, binding, entry, keywords=None, arity=None, bound=False):
    """A call of `method` with int32 arguments 1, 2, ... on what `target()`
    returns, positionally, or by keyword when `keywords` names them; against
    the positional floor of `entry` (floor call_<n>i). With `bound`, the
    statement calls the method bound once beforehand: CPython 3.7 to 3.10
    bind a method anew for every call that passes keywords (their
    method-call instructions take positional arguments only), so the bound
    row shows the dispatch without that binding."""
    def setup():
        obj = target()
        count = len(keywords) if keywords else arity
        values = tuple(range(1, count + 1))
        floor = getattr(probe, "floor_call_%di" % count)
        probe.bench_bind("call_%di" % count, ASSEMBLY, binding, entry, type(obj), None)
        fair_method = "call_%di" % count
        fair = probe.bench_fair(obj, *([tuple(keywords)] if keywords else []))
        names = {"obj": obj, "floor": floor, "m": getattr(obj, method), "fair": fair,
                 "fm": getattr(fair, fair_method, None)}
        callee = "m" if bound else "obj.%s" % method
        fair_callee = "fm" if bound else "fair.%s" % fair_method
        floor_statement = "floor(obj, %s)" % ", ".join(map(str, values))
        floor_target = (floor, (obj,) + values)
        if not hasattr(fair, fair_method):
            fair_callee = None
        if keywords:
            given = dict(zip(keywords, values))
            arguments = ", ".join("%s=%d" % kv for kv in given.items())
            targets = [(getattr(obj, method), (), given), (names["fm"], (), given)]
        else:
            arguments = ", ".join(map(str, values))
            targets = [(getattr(obj, method), values), (names["fm"], values)]
        fair_statement = "%s(%s)" % (fair_callee, arguments) if fair_callee else None
        return Setup(names, "%s(%s)" % (callee, arguments), floor_statement, targets[0],
                     floor_target, fair_statement, targets[1] if fair_callee else None)
    return setup


def case_property():
    pen = a_pen()
    probe.bench_bind("get_f32", ASSEMBLY, PEN, "get_Width", t.Pen, None)
    fair = probe.bench_fair(pen)
    return Setup({"pen": pen, "floor": probe.floor_get_f32, "fair": fair}, "pen.width",
                 "floor(pen)", (pen, "width"), (probe.floor_get_f32, (pen,)),
                 "fair.get_f32", (fair, "get_f32"))


def case_later_overload_by_count():
    pen = a_pen()
    probe.bench_bind("call_fi", ASSEMBLY, PEN, "call_001_RotateTransform", t.Pen, None)
    fair = probe.bench_fair(pen)
    return Setup({"pen": pen, "floor": probe.floor_call_fi, "fair": fair},
                 "pen.rotate_transform(1.5, 0)", "floor(pen, 1.5, 0)",
                 (pen.rotate_transform, (1.5, 0)), (probe.floor_call_fi, (pen, 1.5, 0)),
                 "fair.call_fi(1.5, 0)", (fair.call_fi, (1.5, 0)))


def case_constructor():
    color = constructible(a_color())
    probe.bench_bind("new_rec8", ASSEMBLY, PEN, "ctor_000_Pen", t.Pen, type(color))
    return Setup({"Pen": t.Pen, "color": color, "floor": probe.floor_new_rec8,
                  "Fair": probe.FairNewRec8},
                 "Pen(color)", "floor(color)", (t.Pen, (color,)), (probe.floor_new_rec8, (color,)),
                 "Fair(color)", (probe.FairNewRec8, (color,)))


def case_constructor_by_type():
    # Pen(Color), Pen(Color, float), Pen(Brush), Pen(Brush, float): a brush
    # is taken by the third form, after the first fails on the argument's
    # type. The floor is a constructor of the single form Pen(Brush).
    brush = constructible(a_brush())
    probe.bench_bind("new_obj", ASSEMBLY, PEN, "ctor_002_Pen", t.Pen, t.Brush)
    return Setup({"Pen": t.Pen, "brush": brush, "floor": probe.floor_new_obj,
                  "Fair": probe.FairNewObj},
                 "Pen(brush)", "floor(brush)", (t.Pen, (brush,)), (probe.floor_new_obj, (brush,)),
                 "Fair(brush)", (probe.FairNewObj, (brush,)))


def case_value_field():
    point = t.Point(7, 8)
    probe.bench_bind_field(t.Point, 0)
    if probe.floor_field_i32(point) != point.x:
        raise Unavailable("Point.x is not the record's first int32")
    fair = probe.bench_fair(point)
    return Setup({"p": point, "floor": probe.floor_field_i32, "fair": fair}, "p.x", "floor(p)",
                 (point, "x"), (probe.floor_field_i32, (point,)),
                 "fair.field_i32", (fair, "field_i32"))


def case_static_field():
    probe.bench_bind("static_obj", ASSEMBLY, BRUSHES, "getsa_Red", t.Brush, None)
    return Setup({"Brushes": t.Brushes, "floor": probe.floor_static_obj,
                  "Fair": probe.FairFloor}, "Brushes.red",
                 "floor()", (t.Brushes, "red"), (probe.floor_static_obj, ()),
                 "Fair.static_obj", (probe.FairFloor, "static_obj"))


FLOAT_ARRAY = "Korvex.Marlux.Generic.SiApiArray_FCB07591"
THOUSAND = [float(i) for i in range(1000)]


def a_float_array():
    pen = t.Pen(t.Color.red)
    pen.dash_pattern = THOUSAND
    return pen.dash_pattern


def case_array_item(subscript):
    """a[500] through the type's subscript slot (operator.getitem, as the
    interpreter's subscript runs it), or, without `subscript`, through the
    method a.__getitem__: a slot wrapper of the generated and the fair type,
    an ordinary method of the peer's."""
    def setup():
        array = a_float_array()
        probe.bench_bind("arr_item", ASSEMBLY, FLOAT_ARRAY, "SqGetItem", type(array), None)
        probe.bench_bind("arr_len", ASSEMBLY, FLOAT_ARRAY, "SqLength", type(array), None)
        fair = probe.bench_fair_array(array)
        names = {"a": array, "floor": probe.floor_arr_item, "fair": fair}
        if subscript:
            return Setup(names, "a[500]", "floor(a, 500)", (operator.getitem, (array, 500)),
                         (probe.floor_arr_item, (array, 500)), "fair[500]",
                         (operator.getitem, (fair, 500)))
        return Setup(names, "a.__getitem__(500)", "floor(a, 500)", (array.__getitem__, (500,)),
                     (probe.floor_arr_item, (array, 500)), "fair.__getitem__(500)",
                     (fair.__getitem__, (500,)))
    return setup


def case_array_slice(subscript, start=None, stop=None):
    """a[start:stop] of the 1,000 floats, through the subscript slot or the
    method a.__getitem__, as case_array_item; the plain floor reads as many
    items from the first."""
    def setup():
        array = a_float_array()
        probe.bench_bind("arr_slice", ASSEMBLY, FLOAT_ARRAY, "SqGetItemNoCheck", type(array),
                         None)
        probe.bench_bind("arr_item", ASSEMBLY, FLOAT_ARRAY, "SqGetItem", type(array), None)
        probe.bench_bind("arr_len", ASSEMBLY, FLOAT_ARRAY, "SqLength", type(array), None)
        fair = probe.bench_fair_array(array)
        key = slice(start, stop)
        text = "%s:%s" % ("" if start is None else start, "" if stop is None else stop)
        names = {"a": array, "floor": probe.floor_arr_slice, "fair": fair}
        floor = "floor(a, %d)" % len(THOUSAND[key])
        floor_target = (probe.floor_arr_slice, (array, len(THOUSAND[key])))
        if subscript:
            return Setup(names, "a[%s]" % text, floor, (operator.getitem, (array, key)),
                         floor_target, "fair[%s]" % text, (operator.getitem, (fair, key)))
        return Setup(names, "a.__getitem__(slice(%s, %s))" % (start, stop), floor,
                     (array.__getitem__, (key,)), floor_target,
                     "fair.__getitem__(slice(%s, %s))" % (start, stop),
                     (fair.__getitem__, (key,)))
    return setup


def case_array_argument():
    pen = t.Pen(t.Color.red)
    probe.bench_bind("set_list", ASSEMBLY, PEN, "set_DashPattern", t.Pen, None)
    fair = probe.bench_fair(pen)
    return Setup({"pen": pen, "floats": THOUSAND, "floor": probe.floor_set_list, "fair": fair},
                 "pen.dash_pattern = floats", "floor(pen, floats)",
                 (setattr, (pen, "dash_pattern", THOUSAND)), (probe.floor_set_list, (pen, THOUSAND)),
                 "fair.set_list = floats", (setattr, (fair, "set_list", THOUSAND)))



def case_node_property():
    node = k.Node()
    probe.bench_bind("get_bool", KUBRIX, NODE, "get_Visible", k.Node, None)
    fair = probe.bench_fair(node)
    return Setup({"node": node, "floor": probe.floor_get_bool, "fair": fair}, "node.visible",
                 "floor(node)", (node, "visible"), (probe.floor_get_bool, (node,)),
                 "fair.get_bool", (fair, "get_bool"))


def case_node_later_overload():
    # get_child(int) is tried first; a str is taken by the second form.
    node = k.Node()
    probe.bench_bind("call_s", KUBRIX, NODE, "call_001_GetChild", k.Node, None)
    fair = probe.bench_fair(node)
    return Setup({"node": node, "floor": probe.floor_call_s, "fair": fair}, "node.get_child('x')",
                 "floor(node, 'x')", (node.get_child, ("x",)), (probe.floor_call_s, (node, "x")),
                 "fair.call_s('x')", (fair.call_s, ("x",)))


def case_node_constructor():
    probe.bench_bind("new_none", KUBRIX, NODE, "ctor_000_Node", k.Node, None)
    return Setup({"Node": k.Node, "floor": probe.floor_new_none, "Fair": probe.FairNewNone},
                 "Node()", "floor()", (k.Node, ()), (probe.floor_new_none, ()),
                 "Fair()", (probe.FairNewNone, ()))


def case_cylinder_constructor():
    # Cylinder() is tried first and refuses the two floats; the second form
    # takes them.
    cylinder = k.entities.Cylinder
    probe.bench_bind("new_dd", KUBRIX, CYLINDER, "ctor_001_Cylinder", cylinder, None)
    return Setup({"Cylinder": cylinder, "floor": probe.floor_new_dd, "Fair": probe.FairNewDd},
                 "Cylinder(1.0, 2.0)", "floor(1.0, 2.0)", (cylinder, (1.0, 2.0)),
                 (probe.floor_new_dd, (1.0, 2.0)), "Fair(1.0, 2.0)", (probe.FairNewDd, (1.0, 2.0)))


def case_vector_constructor():
    # Vector3(x, y, z), the first of six forms, with ints for its doubles.
    vector = k.utilities.Vector3
    probe.bench_bind("new_ddd", KUBRIX, VECTOR3, "ctor_000_Vector3", vector, None)
    return Setup({"Vector3": vector, "floor": probe.floor_new_ddd, "Fair": probe.FairNewDdd},
                 "Vector3(1, 2, 3)", "floor(1, 2, 3)", (vector, (1, 2, 3)),
                 (probe.floor_new_ddd, (1, 2, 3)), "Fair(1, 2, 3)", (probe.FairNewDdd, (1, 2, 3)))


def case_vector_keywords():
    # Vector3(x=..., y=..., z=...): the first form, its names in order. The
    # fair floor binds them in its vectorcall (CPython 3.9 on).
    vector = k.utilities.Vector3
    probe.bench_bind("new_ddd", KUBRIX, VECTOR3, "ctor_000_Vector3", vector, None)
    given = {"x": 1, "y": 2, "z": 3}
    fair = sys.version_info >= (3, 9)
    return Setup({"Vector3": vector, "floor": probe.floor_new_ddd, "Fair": probe.FairNewDdd},
                 "Vector3(x=1, y=2, z=3)", "floor(1, 2, 3)", (vector, (), given),
                 (probe.floor_new_ddd, (1, 2, 3)), "Fair(x=1, y=2, z=3)" if fair else None,
                 (probe.FairNewDdd, (), given) if fair else None)


def case_camera_direction():
    # An inherited struct property: Frustum's getter, a new Vector3 each read.
    camera = k.entities.Camera()
    probe.bench_bind("get_stc", KUBRIX, FRUSTUM, "get_Direction", k.entities.Camera,
                     k.utilities.Vector3)
    fair = probe.bench_fair(camera)
    return Setup({"camera": camera, "floor": probe.floor_get_stc, "fair": fair},
                 "camera.direction", "floor(camera)", (camera, "direction"),
                 (probe.floor_get_stc, (camera,)), "fair.get_stc", (fair, "get_stc"))


def case_static_ready_field():
    # A static field the managed side answers with a ready str, asked afresh
    # on every read after the class's validity gate.
    probe.bench_bind("static_ready", KUBRIX, MATERIAL, "getsa_MapDiffuse", k.shading.Material,
                     None)
    return Setup({"Material": k.shading.Material, "floor": probe.floor_static_ready,
                  "Fair": probe.FairFloor},
                 "Material.MAP_DIFFUSE", "floor()", (k.shading.Material, "MAP_DIFFUSE"),
                 (probe.floor_static_ready, ()), "Fair.static_ready",
                 (probe.FairFloor, "static_ready"))


def case_material_color():
    # A struct property of a material's base class: a new Vector3 each read.
    material = k.shading.PhongMaterial()
    probe.bench_bind("get_stc", KUBRIX, LAMBERT, "get_DiffuseColor", k.shading.PhongMaterial,
                     k.utilities.Vector3)
    fair = probe.bench_fair(material)
    return Setup({"material": material, "floor": probe.floor_get_stc, "fair": fair},
                 "material.diffuse_color", "floor(material)", (material, "diffuse_color"),
                 (probe.floor_get_stc, (material,)), "fair.get_stc", (fair, "get_stc"))


def a_factory():
    return k.render.Renderer.create_renderer().render_factory


def interface_result(bound):
    # The Python type chosen at run time: the result's type key is found in
    # the weak key table (after the first call), and the declared interface
    # taken. The floor wraps the written handle in the declared type. With
    # `bound`, the method is bound once beforehand, so the row leaves out
    # the method lookup on the instance that the floor, a function held in
    # a local, never makes.
    def setup():
        factory = a_factory()
        probe.bench_bind("call_ifc", KUBRIX, FACTORY, "call_000_CreateIndexBuffer",
                         k.render.RenderFactory, k.render.IIndexBuffer)
        fair = probe.bench_fair(factory)
        names = {"factory": factory, "floor": probe.floor_call_ifc,
                 "m": factory.create_index_buffer, "fair": fair, "fm": fair.call_ifc}
        return Setup(names, "m()" if bound else "factory.create_index_buffer()",
                     "floor(factory)", (factory.create_index_buffer, ()),
                     (probe.floor_call_ifc, (factory,)), "fm()" if bound else "fair.call_ifc()",
                     (fair.call_ifc, ()))
    return setup


def case_shared_accessor():
    # IIndexBuffer reads `size` through IBuffer's accessor and entry point.
    buffer = a_factory().create_index_buffer()
    probe.bench_bind("get_i32", KUBRIX, BUFFER, "get_Size", k.render.IIndexBuffer, None)
    fair = probe.bench_fair(buffer)
    return Setup({"buffer": buffer, "floor": probe.floor_get_i32, "fair": fair}, "buffer.size",
                 "floor(buffer)", (buffer, "size"), (probe.floor_get_i32, (buffer,)),
                 "fair.get_i32", (fair, "get_i32"))


# One row per case: (label, setup). A member with four int32 arguments is one
# more pair of int_call rows once one is generated (none of the root
# namespace's members takes four yet).
LINE_CAPS = ("start_cap", "end_cap", "dash_cap")  # also the peer's names (bench/peer)
CASES = [
    ("property get           Pen.width", case_property),
    ("3 int args             Pen.set_line_cap",
     int_call(a_pen, "set_line_cap", PEN, "call_000_SetLineCap", arity=3)),
    ("3 int args, bound      Pen.set_line_cap",
     int_call(a_pen, "set_line_cap", PEN, "call_000_SetLineCap", arity=3, bound=True)),
    ("3 int keywords         Pen.set_line_cap",
     int_call(a_pen, "set_line_cap", PEN, "call_000_SetLineCap", keywords=LINE_CAPS)),
    ("3 int keywords, bound  Pen.set_line_cap",
     int_call(a_pen, "set_line_cap", PEN, "call_000_SetLineCap", keywords=LINE_CAPS,
              bound=True)),
    ("later overload, count  Pen.rotate_transform", case_later_overload_by_count),
    ("ctor + dealloc         Pen(color)", case_constructor),
    ("ctor by type, later overload  Pen(brush)", case_constructor_by_type),
    ("value-type field read  Point.x", case_value_field),
    ("static field           Brushes.red", case_static_field),
    ("array item, method     a.__getitem__(i)", case_array_item(subscript=False)),
    ("array slice, method    a.__getitem__(:) 1000", case_array_slice(subscript=False)),
    ("array argument         pen.dash_pattern = 1000", case_array_argument),
    ("array item, subscript  a[i] (float)", case_array_item(subscript=True)),
    ("array slice, subscript a[i:j] (500 floats)",
     case_array_slice(subscript=True, start=250, stop=750)),
    ("array slice, subscript a[:] (1000 floats)", case_array_slice(subscript=True)),
    ("3D property get        Node.visible", case_node_property),
    ("3D later overload, str Node.get_child('x')", case_node_later_overload),
    ("3D ctor + dealloc      Node()", case_node_constructor),
    ("3D ctor, later overload  Cylinder(1.0, 2.0)", case_cylinder_constructor),
    ("3D value-type ctor     Vector3(1, 2, 3)", case_vector_constructor),
    ("3D ctor, keywords      Vector3(x=1, y=2, z=3)", case_vector_keywords),
    ("3D struct property     camera.direction", case_camera_direction),
    ("3D static field        Material.MAP_DIFFUSE", case_static_ready_field),
    ("3D struct property     Phong.diffuse_color", case_material_color),
    ("3D interface result    create_index_buffer()", interface_result(bound=False)),
    ("3D interface, bound    create_index_buffer()", interface_result(bound=True)),
    ("3D shared accessor     index_buffer.size", case_shared_accessor),
]
LABEL = "%-44s"


# ---------------------------------------------------------------------------
# Timing

PEER_STATE = ("(_korvex_pb11peer)" if peer_module is not None
              else "(not built: pybind11 is not installed, '-')")


def make_loop(statement, names):
    """A function running `statement` n times with `names` as fast locals."""
    params = "".join(", %s=%s" % (name, name) for name in names)
    source = "def run(_n%s):\n    for _ in range(_n):\n        %s\n" % (params, statement)
    scope = dict(names)
    exec(compile(source, "<bench %s>" % statement, "exec"), scope)
    return scope["run"]


def best_of(loops, calls, runs):
    """Seconds per call of each loop, the best of `runs`, runs interleaved."""
    best = [float("inf")] * len(loops)
    for _ in range(runs):
        for i, loop in enumerate(loops):
            gc_was_enabled = gc.isenabled()
            gc.disable()
            start = time.perf_counter()
            loop(calls)
            elapsed = time.perf_counter() - start
            if gc_was_enabled:
                gc.enable()
            best[i] = min(best[i], elapsed / calls)
    return best


def overheads(make_loops, calls, runs):
    """ns per call of each loop but the first, the first (empty) loop's cost
    taken off each: `make_loops()` gives the [empty, generated, floor, ...]
    loops, made afresh for each run (a loop may use up what it steps
    through)."""
    best = None
    for _ in range(runs):
        times = best_of(make_loops(), calls, 1)
        best = times if best is None else [min(b, t) for b, t in zip(best, times)]
    loop_cost = best[0]
    return [max(elapsed - loop_cost, 0.0) * 1e9 for elapsed in best[1:]]


def overhead(make_loops, calls, runs):
    """(generated ns, floor ns, ratio) per call of the [empty, generated,
    floor] loops that `make_loops()` gives, as overheads() measures them."""
    gen_ns, floor_ns = overheads(make_loops, calls, runs)
    return gen_ns, floor_ns, ratio(gen_ns, floor_ns)


def ratio(numerator, denominator):
    return numerator / denominator if denominator > 0 else float("nan")


def session(description, body, argv=None):
    """Runs `body(ctl, calls, runs)` with the host started, the call log off
    and `--calls`/`--runs` read from the command line, then prints how many
    managed handles the run left behind; the process's exit status."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--calls", type=int, default=20000)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args(argv)
    ctl = korvex_testbed.control()
    probe.start_host()
    gc.collect()
    handles_at_start = ctl.tb_live_handles()
    ctl.tb_set_call_logging(0)
    body(ctl, max(1, args.calls), max(1, args.runs))
    gc.collect()
    print("live managed handles after the run: %+d" % (ctl.tb_live_handles() - handles_at_start))
    return 0


def print_times(prepared, calls, runs):
    """The timing table: generated against the fair floor (the same CPython
    route: a property, a static attribute of a type, a method of an
    instance, a type's constructor, hand-written) and against the plain
    floor (a module function); a row with no fair floor shows '-' there."""
    empty = make_loop("pass", {})
    print("'fair' = a hand-written type's member taking the generated member's CPython route; "
          "'plain' = a module function; 'pybind11' = the fair floor's members bound with "
          "pybind11 %s" % PEER_STATE)
    print((LABEL + " %10s %10s %7s %10s %10s %7s %10s %10s %7s")
          % ("case", "generated", "fair", "ratio", "overhead", "plain", "ratio", "overhead",
             "pybind11", "ratio"))
    for label, setup, binds in prepared:
        if isinstance(setup, str):
            print((LABEL + " n/a: %s") % (label, setup))
            continue
        rebind(binds)
        statements = [setup.generated, setup.floor, setup.fair, setup.peer]
        timed = [s for s in statements if s]
        times = dict(zip(timed, overheads(
            lambda: [empty] + [make_loop(s, setup.names) for s in timed], calls, runs)))
        gen_ns, floor_ns = times[setup.generated], times[setup.floor]
        if setup.fair:
            fair_ns = times[setup.fair]
            fair_columns = "%8.0fns %7.2f %+8.0fns" % (fair_ns, ratio(gen_ns, fair_ns),
                                                      gen_ns - fair_ns)
        else:
            fair_columns = "%10s %7s %10s" % ("-", "-", "-")
        if setup.peer:
            peer_ns = times[setup.peer]
            peer_columns = "%8.0fns %7.2f" % (peer_ns, ratio(gen_ns, peer_ns))
        else:
            peer_columns = "%10s %7s" % ("-", "-")
        print((LABEL + " %8.0fns %s %8.0fns %7.2f %+8.0fns %s")
              % (label, gen_ns, fair_columns, floor_ns, ratio(gen_ns, floor_ns),
                 gen_ns - floor_ns, peer_columns))


# ---------------------------------------------------------------------------
# Allocations

def counts(target, calls):
    """Allocations and exception objects per call."""
    allocations, exceptions = probe.bench_count_allocations(calls, *target)
    return allocations / calls, exceptions / calls


def held_blocks(target, calls):
    """Blocks still allocated after `calls` uses with the results dropped."""
    gc.collect()
    before = sys.getallocatedblocks()
    probe.bench_count_allocations(calls, *target)
    gc.collect()
    return sys.getallocatedblocks() - before


# CPython 3.6 hands keywords to any C function in a dict that it builds
# itself, and before 3.9 a type's call passes them to its tp_init in one;
# there such keyword rows are shown for information only.
def keywords_ruled(callable_):
    return sys.version_info >= ((3, 9) if isinstance(callable_, type) else (3, 7))


def print_allocations(prepared, count):
    """The allocation table; the labels of the rows that break its rule."""
    print("allocations per call (%d calls); 'beyond' = generated - floor, 'exc' = exception "
          "objects made per call;" % count)
    print("every row must show 0 beyond, 0 exc and 0 held: later overloads too, and keyword "
          "calls from CPython 3.7 on (constructions from 3.9 on)")
    print((LABEL + " %9s %7s %7s %6s %6s %8s")
          % ("case", "generated", "floor", "beyond", "exc", "held+", "verdict"))
    failures = []
    for label, setup, binds in prepared:
        if isinstance(setup, str):
            continue
        rebind(binds)
        counts(setup.gen_target, 10)
        counts(setup.floor_target, 10)
        gen_allocs, gen_exceptions = counts(setup.gen_target, count)
        floor_allocs, _ = counts(setup.floor_target, count)
        beyond = gen_allocs - floor_allocs
        held = held_blocks(setup.gen_target, count) - held_blocks(setup.floor_target, count)
        keywords = len(setup.gen_target) > 2 and setup.gen_target[2]
        if keywords and not keywords_ruled(setup.gen_target[0]):
            verdict = "info"
        elif beyond > 0 or gen_exceptions > 0 or held > 0:
            verdict = "FAIL"
            failures.append(label)
        else:
            verdict = "ok"
        print((LABEL + " %9.2f %7.2f %+7.2f %6.2f %+6d %8s")
              % (label, gen_allocs, floor_allocs, beyond, gen_exceptions, held, verdict))
    return failures


# ---------------------------------------------------------------------------
# Instructions

# The sides of a row in the instruction table, with the Setup field of the
# target of each.
SIDES = (("generated", "gen_target"), ("fair", "fair_target"), ("plain", "floor_target"),
         ("pybind11", "peer_target"))
WARMUP = 10
TRIGGER = re.compile(r"^desc: Trigger: Client Request: (?P<label>\S+)$")
TOTALS = re.compile(r"^totals: (?P<count>\d+)$")


# A row whose generated use takes longer than this (seconds, uninstrumented
# under valgrind) is counted over a hundredth of the calls (at least
# WARMUP): its count per call hardly varies, and callgrind is slow.
SLOW_USE = 20e-6
# Each side's loop is counted this many times, the sides taking turns, the
# least count kept: a managed-side table that grows now and then charges one
# loop alone.
REPEATS = 5


def count_instructions(prepared, calls):
    """In the process callgrind runs: every side of every row used `calls`
    times (a slow row fewer) in a C loop after a warm-up, each loop a
    profile part named <row>:<side>; a line "ROWS" and each row's label,
    reason it is not available and calls counted, as JSON. The loop calls a
    method row's target, the bound method, so a row and its "bound" twin
    count alike."""
    import json
    rows = []
    for index, (label, setup, binds) in enumerate(prepared):
        if isinstance(setup, str):
            rows.append((label, setup, 0))
            continue
        rebind(binds)
        start = time.perf_counter()
        probe.bench_count_allocations(WARMUP, *setup.gen_target)
        slow = (time.perf_counter() - start) / WARMUP > SLOW_USE
        counted = max(WARMUP, calls // 100) if slow else calls
        for repeat in range(REPEATS):
            for side, field in SIDES:
                target = getattr(setup, field)
                if target is not None:
                    probe.bench_count_instructions("%d:%s:%d" % (index, side, repeat), WARMUP,
                                                   counted, *target)
        rows.append((label, None, counted))
    print("ROWS " + json.dumps(rows))


# The stand-ins' own files (the wrapper library, the runtime, the interop
# assemblies): the folder of the runtime.
STAND_IN_FOLDER = os.environ.get("NETCORE_WRAPPER_NETCORE_DIR_korvex")


# The build folder: the deliverables, the probe and the peer (probe/py<X.Y>).
BUILD_FOLDER = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(probe.__file__))))


@functools.lru_cache(maxsize=None)
def is_stand_in(path):
    return STAND_IN_FOLDER is not None and \
        os.path.realpath(path).startswith(os.path.realpath(STAND_IN_FOLDER) + os.sep)


@functools.lru_cache(maxsize=None)
def is_callback_target(path):
    """Whether code the stand-ins call in `path` is the binding's (a
    callback into CPython or into a module of the build) rather than the
    stand-ins' own use of a system library."""
    real = os.path.realpath(path)
    return any(real.startswith(os.path.realpath(root) + os.sep)
               for root in (sys.base_prefix, sys.prefix, BUILD_FOLDER))


def profile_counts(lines):
    """(label, whole, own) of one profile part: the instructions counted and
    the binding's own part of them, the instructions outside the stand-ins'
    files (the wrapper library, the runtime and the interop assemblies)
    with what the stand-ins spend in system libraries (their locks, hash
    look-ups and string compares) left out too; a callback of the stand-ins
    into CPython or the binding stays in."""
    label = whole = None
    objects = {}
    own = 0
    current = callee = None
    call_pending = False
    for line in lines:
        match = TRIGGER.match(line) or TOTALS.match(line)
        if match and "label" in match.groupdict():
            label = match.group("label")
            continue
        if match:
            whole = int(match.group("count"))
            continue
        if line.startswith(("ob=", "cob=")):
            key, _, rest = line.rstrip("\n").partition("=")
            ident, _, name = rest.partition(" ")
            if name:
                objects[ident] = name
            if key == "ob":
                current = objects.get(ident, ident)
            else:
                callee = objects.get(ident, ident)
            continue
        if line.startswith("fn="):
            callee = None
            continue
        if line.startswith("calls="):
            call_pending = True
            continue
        if not line or not (line[0].isdigit() or line[0] in "+-*"):
            continue
        fields = line.split()
        cost = int(fields[1]) if len(fields) > 1 else 0
        if call_pending:
            # A call's inclusive cost: the stand-ins' use of a system library
            # is theirs.
            target = callee or current
            if current is not None and is_stand_in(current) and not is_stand_in(target) \
                    and not is_callback_target(target):
                own -= cost
            call_pending = False
            callee = None
        elif current is not None and not is_stand_in(current):
            own += cost
    return label, whole, own


def read_profiles(folder):
    """{<row>:<side>: (instructions, own part)} of the profile parts
    callgrind wrote, the repeat of a side with the least instructions."""
    counts = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name)) as profile:
            label, whole, own = profile_counts(profile)
        if label is not None and whole is not None:
            key = label.rsplit(":", 1)[0]
            if key not in counts or whole < counts[key][0]:
                counts[key] = (whole, own)
    return counts


def print_instructions(calls):
    """Runs this script under callgrind (count_instructions) and prints the
    instructions per call of each side: the counted loop's own few
    instructions per call are in every column alike. 0, or 1 when callgrind
    cannot be run."""
    import json
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        print("instructions: n/a: valgrind is not installed")
        return 1
    with tempfile.TemporaryDirectory(prefix="korvex-callgrind-") as folder:
        command = [valgrind, "--tool=callgrind", "--quiet", "--instr-atstart=no",
                   "--collect-atstart=no", "--callgrind-out-file=" + os.path.join(folder, "cg.out"),
                   sys.executable, os.path.abspath(__file__), "--instructions-child",
                   "--calls", str(calls)]
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                universal_newlines=True)
        rows = [line[5:] for line in result.stdout.splitlines() if line.startswith("ROWS ")]
        if result.returncode != 0 or not rows:
            print("instructions: callgrind run failed (exit %d)" % result.returncode)
            print(result.stdout + result.stderr)
            return 1
        counts = read_profiles(folder)
    print("instructions per call under callgrind, CPython %s (%d calls, a slow row's %d, after "
          "%d not counted; C loop; the least of %d counts); 'fair' and 'plain' floors as in the "
          "timing table" % (sys.version.split()[0], calls, max(WARMUP, calls // 100), WARMUP,
                            REPEATS))
    print("'pybind11': %s" % PEER_STATE)
    table = json.loads(rows[0])
    print()
    print("the binding's own part: the instructions outside the stand-ins' files (wrapper "
          "library, runtime, interop assemblies) and their use of system libraries")
    print_instruction_table(table, counts, 1)
    print()
    print("the whole call")
    print_instruction_table(table, counts, 0)
    print()
    print_text_sizes()
    return 0


def print_instruction_table(table, counts, part):
    """One table of the instruction counts per call: of the whole call
    (`part` 0) or of the binding's own part (1)."""
    print((LABEL + " %10s %10s %7s %9s %10s %7s %9s %10s %7s")
          % ("case", "generated", "fair", "ratio", "overhead", "plain", "ratio", "overhead",
             "pybind11", "ratio"))
    for index, (label, reason, counted) in enumerate(table):
        if reason is not None:
            print((LABEL + " n/a: %s") % (label, reason))
            continue
        per_call = {side: counts.get("%d:%s" % (index, side), (0, 0))[part] / counted
                    for side, _ in SIDES}
        generated = per_call["generated"]
        columns = []
        for side in ("fair", "plain", "pybind11"):
            over = "" if side == "pybind11" else " %+9.0f" % (generated - per_call[side])
            if "%d:%s" % (index, side) in counts:
                columns.append("%10.0f %7.2f%s" % (per_call[side],
                                                   ratio(generated, per_call[side]), over))
            else:
                columns.append("%10s %7s%s" % ("-", "-", "" if side == "pybind11" else
                                               " %9s" % "-"))
        print((LABEL + " %10.0f %s") % (label, generated, " ".join(columns)))


# ---------------------------------------------------------------------------
# Import time

IMPORT_CODE = ("import time\n"
               "start = time.perf_counter()\n"
               "import %s\n"
               "print(time.perf_counter() - start)\n")


def print_import_times(imports):
    print("import time in a fresh process (the import statement; median of %d)" % imports)
    failures = []
    for name in DELIVERABLES:
        if importlib.util.find_spec(name) is None:
            print((LABEL + " n/a: not built") % name)
            continue
        seconds = []
        for _ in range(imports):
            result = korvex_testbed.run_fresh(IMPORT_CODE % name,
                                              env={"KORVEX_TESTBED_CALL_LOG": "0"})
            if result.returncode != 0:
                reason = (result.stderr.strip().splitlines() or ["exit %d" % result.returncode])
                print((LABEL + " failed: %s") % (name, reason[-1]))
                failures.append(name)
                break
            seconds.append(float(result.stdout.split()[-1]))
        else:
            print((LABEL + " %8.1fms  (min %.1f, max %.1f)")
                  % (name, statistics.median(seconds) * 1e3, min(seconds) * 1e3,
                     max(seconds) * 1e3))
    return failures


# ---------------------------------------------------------------------------
# Code size

def print_text_sizes():
    """The text size of each deliverable's module for this CPython: the
    text column of binutils' `size` (code and read-only data, in bytes)."""
    print("code size of each module for CPython %s (the text column of `size`, bytes)"
          % sys.version.split()[0])
    tool = shutil.which("size")
    for name in DELIVERABLES:
        spec = importlib.util.find_spec(name)
        if spec is None or not spec.origin:
            print((LABEL + " n/a: not built") % name)
        elif tool is None:
            print((LABEL + " n/a: size is not installed") % name)
        else:
            result = subprocess.run([tool, spec.origin], stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, universal_newlines=True)
            lines = result.stdout.splitlines()
            if result.returncode != 0 or len(lines) < 2:
                print((LABEL + " n/a: size failed") % name)
            else:
                print((LABEL + " %10d  %s") % (name, int(lines[1].split()[0]),
                                               os.path.basename(spec.origin)))


def peer_of(value):
    """The pybind11 counterpart of a fair floor's object (a FairFloor, one
    of its bound methods, a fair type), or the value itself."""
    if isinstance(value, probe.FairFloor):
        return peer_module.bench_peer(value.owner)
    if isinstance(value, probe.FairArray):
        return peer_module.bench_peer_array(value.owner)
    if isinstance(value, type) and value.__module__ == probe.__name__ and \
            value.__name__.startswith("Fair"):
        return getattr(peer_module, "Peer" + value.__name__[4:])
    owner = getattr(value, "__self__", None)
    if isinstance(owner, (probe.FairFloor, probe.FairArray)):
        return getattr(peer_of(owner), value.__name__)
    return value


def with_peer(setup):
    """The setup with the pybind11 peer of its fair floor: the same
    statement, with the fair floor's names and target made of the peer's."""
    if peer_module is None or setup.fair is None:
        return setup
    names = dict(setup.names)
    mapped = {}
    for name, value in setup.names.items():
        counterpart = peer_of(value)
        if counterpart is not value:
            names["peer_" + name] = mapped[id(value)] = counterpart
    statement = re.sub(r"\b(fair|Fair|fm)\b", r"peer_\1", setup.fair)

    def counterpart(value):
        return mapped.get(id(value)) or peer_of(value)

    target = setup.fair_target
    if isinstance(target[1], tuple) and target[0] in (setattr, operator.getitem):
        target = (target[0], (counterpart(target[1][0]),) + target[1][1:])
    else:
        target = (counterpart(target[0]),) + target[1:]
    return setup._replace(names=names, peer=statement, peer_target=target)


def prepare():
    """(label, setup or the reason it is not available, the floor bindings
    it made): rows sharing a floor kind bind it again before they are run."""
    prepared = []
    bench_bind = probe.bench_bind
    for label, case in CASES:
        binds = []
        probe.bench_bind = lambda *args: (binds.append(args), bench_bind(*args))[1]
        try:
            prepared.append((label, with_peer(case()), binds))
        except Unavailable as reason:
            prepared.append((label, str(reason), binds))
        finally:
            probe.bench_bind = bench_bind
    return prepared


def rebind(binds):
    for args in binds:
        probe.bench_bind(*args)


def main(argv=None):
    options = call_overhead_options.parser().parse_args(argv)
    if options.instructions:
        return print_instructions(max(1, options.calls or call_overhead_options.INSTRUCTION_CALLS))
    calls, runs = max(1, options.calls or call_overhead_options.TIMED_CALLS), max(1, options.runs)

    ctl = korvex_testbed.control()
    probe.start_host()
    ctl.tb_set_call_logging(0)
    ctl.tb_call_log_clear()
    gc.collect()
    handles_at_start = ctl.tb_live_handles()

    prepared = prepare()
    if options.instructions_child:
        count_instructions(prepared, calls)
        del prepared
        gc.collect()
        return 0
    print("korvex.tessaline call overhead, CPython %s, %d calls x %d runs (best run), "
          "stand-in call log off" % (sys.version.split()[0], calls, runs))
    print_times(prepared, calls, runs)
    print()
    failures = print_allocations(prepared, max(1, min(calls, 2000)))
    del prepared
    gc.collect()
    leaked = ctl.tb_live_handles() - handles_at_start
    logged = ctl.tb_call_log_count()
    print()
    print("live managed handles after the run: %+d" % leaked)
    print("managed calls logged while the call log was off: %d" % logged)
    if leaked:
        failures.append("live handles")
    if logged:
        failures.append("call log")
    print()
    failures += print_import_times(max(1, options.imports))
    print()
    print_text_sizes()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
