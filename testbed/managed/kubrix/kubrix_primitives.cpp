// The primitives' and solids' ToMesh in the 3D interop assembly: a new mesh
// whose control points and polygons are the shape at its kept dimensions,
// centred on the origin with y up. The library's own tessellation is not
// known here, so each shape is cut in the plainest way, one control point
// per corner shared by the polygons that meet there:
// - Box: the 8 corners of length (x) by height (y) by width (z), 6 quads
//   (the segment counts are not used);
// - Plane: a grid of length (x) by width (z) in y = 0 of LengthSegments by
//   WidthSegments quads (1 each when not above 0);
// - Sphere: the radius's poles and WidthSegments points on each of
//   HeightSegments - 1 rings (at least 3 and 2; 16 and 12 when not set),
//   triangles at the poles and quads between the rings (the phi and theta
//   ranges are not used);
// - Cylinder: a ring of RadialSegments points (at least 3; 16 when not set)
//   at y = -height/2 of RadiusBottom and one at +height/2 of RadiusTop, a
//   quad per segment and, unless OpenEnded, a cap polygon at each end;
// - Torus: TubularSegments rings (at least 3; 24 when not set) around the
//   circle of Radius over Arc (2 pi when not above 0), each of
//   RadialSegments points (at least 3; 12 when not set) on a tube of radius
//   Tube, quads between them (closed round when the arc is whole).
// - Pyramid: the bottom area (x by z, moved by BottomOffset) at
//   y = -height/2 and the top area at +height/2, a quad at each end and one
//   per side; a top of 0 by 0 is an apex, the sides then triangles;
// - Dish: the cap of a sphere of Radius at its rim and Height from the rim
//   (rim at y = -height/2), its top point and HeightSegments rings (at least
//   1; 8 when not set) of WidthSegments points (at least 3; 16 when not set),
//   triangles at the top and quads between the rings, open at the rim; no
//   points unless both dimensions are above 0;
// - RectangularTorus: RadialSegments (at least 3; 24 when not set) steps
//   over Arc (2 pi when not above 0) from AngleStart round the y axis, each
//   a rectangle between InnerRadius and OuterRadius of Height, four quads
//   per step and, when the arc is not whole, a quad closing each end.
// - LinearExtrusion: its profile's outline (see `outline`) in the x-y
//   plane moved along Direction ((0, 0, 1) when not set) over Height, from
//   0 (from -height/2 when Center), in Slices steps (1 when not above 0), a
//   quad per step and outline edge and the outline closing both ends (the
//   twist is not used);
// - RevolvedAreaSolid: the outline turned about Axis ((0, 1, 0) when not
//   set) through Origin from AngleStart to AngleEnd (radians; a whole turn
//   when the sweep is not above 0), in 16 steps a whole turn, quads between
//   the steps and, unless the turn is whole, the outline closing each end.
// - SweptAreaSolid: the outline carried round its directrix when that is a
//   Circle (16 points round its radius in the x-y plane; no points for
//   another curve), standing across the path at each point (its x along a
//   normal of the path's tangent, its y along the binormal), quads between
//   the points (the start and end points are not used).
// A shape of more points or polygons than a managed collection holds
// (1 << 24) raises OutOfMemoryException before any of it is made.
// The shape follows the primitive's run-time type, whichever class's entry
// point is called (Primitive.ToMesh and IMeshConvertible.ToMesh are
// virtual); other primitives give an empty mesh. The Cylinder constructor of
// one radius keeps it as both radii.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core.hpp"
#include "kubrix_maths.hpp"
#include "kubrix_meshes.hpp"
#include "kubrix_sizes.hpp"
#include "stubs.hpp"

namespace {

#define TB_ENTITIES "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities."
const char kBoxType[] = TB_ENTITIES "WrpCs_Box_1A3CEE21";
const char kPlaneType[] = TB_ENTITIES "WrpCs_Plane_690B79E2";
const char kSphereType[] = TB_ENTITIES "WrpCs_Sphere_0E00D2CD";
const char kCylinderType[] = TB_ENTITIES "WrpCs_Cylinder_45F5AAB9";
const char kTorusType[] = TB_ENTITIES "WrpCs_Torus_F87D6364";
const char kPrimitiveType[] = TB_ENTITIES "WrpCs_Primitiv_7E5C378B";
const char kConvertibleType[] = TB_ENTITIES "WrpCs_IMeshCon_A0744624";
const char kPyramidType[] = TB_ENTITIES "WrpCs_Pyramid_0D2F4947";
const char kDishType[] = TB_ENTITIES "WrpCs_Dish_F92DF2B2";
const char kRectangularTorusType[] = TB_ENTITIES "WrpCs_Rectangu_DA954B21";
const char kExtrusionType[] = TB_ENTITIES "WrpCs_LinearEx_D7B4A41B";
const char kRevolvedType[] = TB_ENTITIES "WrpCs_Revolved_50A5B884";
const char kSweptType[] = TB_ENTITIES "WrpCs_SweptAre_08A2969B";
#undef TB_ENTITIES
const char kMesh[] = "Korvex.Kubrix.Entities.Mesh";
const char kCylinder[] = "Korvex.Kubrix.Entities.Cylinder";
const char kPyramid[] = "Korvex.Kubrix.Entities.Pyramid";

using tbk::kPi;

using Indices = std::vector<int32_t>;

// A kept segment count: `fallback` when not above 0, at least `least`.
int32_t segments(void* self, const char* name, int32_t fallback, int32_t least) {
    const int64_t kept = tbs::get_int(self, name);
    if (kept <= 0) return fallback;
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(kept, least), INT32_MAX));
}

// What a shape is made of, known before any of it is made.
struct Size {
    int64_t points, polygons;
};

void box(void* self, void* mesh) {
    const double x = tbs::get_double(self, "Length") / 2, y = tbs::get_double(self, "Height") / 2,
                 z = tbs::get_double(self, "Width") / 2;
    for (int i = 0; i < 8; ++i)
        tbmesh::keep_point(mesh, (i & 1) ? x : -x, (i & 2) ? y : -y, (i & 4) ? z : -z);
    // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z.
    for (const Indices& face : {Indices{0, 2, 3, 1}, Indices{4, 5, 7, 6}, Indices{0, 1, 5, 4},
                                Indices{2, 6, 7, 3}, Indices{0, 4, 6, 2}, Indices{1, 3, 7, 5}})
        tbmesh::keep_polygon(mesh, face);
}

struct Grid {
    int32_t across, down;
};

Grid plane_grid(void* self) {
    return {segments(self, "LengthSegments", 1, 1),
            segments(self, "WidthSegments", 1, 1)};
}

Size plane_size(void* self) {
    const Grid g = plane_grid(self);
    return {(g.across + int64_t{1}) * (g.down + 1), int64_t{g.across} * g.down};
}

void plane(void* self, void* mesh) {
    const double length = tbs::get_double(self, "Length"), width = tbs::get_double(self, "Width");
    const auto [across, down] = plane_grid(self);
    for (int32_t j = 0; j <= down; ++j)
        for (int32_t i = 0; i <= across; ++i)
            tbmesh::keep_point(mesh, length * (double(i) / across - 0.5), 0.0,
                               width * (double(j) / down - 0.5));
    for (int32_t j = 0; j < down; ++j) {
        for (int32_t i = 0; i < across; ++i) {
            const int32_t at = j * (across + 1) + i;
            tbmesh::keep_polygon(mesh, {at, at + across + 1, at + across + 2, at + 1});
        }
    }
}

// The point index of step i around ring `ring` (from 1) of a surface whose
// first point is its pole and whose rings of `around` points follow.
int32_t ring_point(int32_t around, int32_t ring, int32_t i) {
    return 1 + (ring - 1) * around + i % around;
}

// The polygons of such a surface: the triangles round the pole, then the
// quads between each ring and the next.
void keep_cap(void* mesh, int32_t rings, int32_t around) {
    for (int32_t i = 0; i < around; ++i)
        tbmesh::keep_polygon(mesh, {0, ring_point(around, 1, i + 1), ring_point(around, 1, i)});
    for (int32_t ring = 1; ring < rings; ++ring)
        for (int32_t i = 0; i < around; ++i)
            tbmesh::keep_polygon(mesh, {ring_point(around, ring, i), ring_point(around, ring, i + 1),
                                        ring_point(around, ring + 1, i + 1),
                                        ring_point(around, ring + 1, i)});
}

// The points round each ring and the rings of a surface of rings.
struct Rings {
    int32_t around, rings;
};

Rings sphere_rings(void* self) {
    return {segments(self, "WidthSegments", 16, 3),
            segments(self, "HeightSegments", 12, 2) - 1};
}

Size sphere_size(void* self) {
    const Rings r = sphere_rings(self);
    return {2 + int64_t{r.rings} * r.around, (r.rings + int64_t{1}) * r.around};
}

void sphere(void* self, void* mesh) {
    const double r = tbs::get_double(self, "Radius");
    const auto [around, rings] = sphere_rings(self);
    tbmesh::keep_point(mesh, 0.0, r, 0.0);
    for (int32_t ring = 1; ring <= rings; ++ring) {
        const double theta = kPi * ring / (rings + 1);
        for (int32_t i = 0; i < around; ++i) {
            const double phi = 2 * kPi * i / around;
            tbmesh::keep_point(mesh, r * std::sin(theta) * std::cos(phi), r * std::cos(theta),
                               r * std::sin(theta) * std::sin(phi));
        }
    }
    const int32_t south = 1 + rings * around;
    tbmesh::keep_point(mesh, 0.0, -r, 0.0);
    keep_cap(mesh, rings, around);
    for (int32_t i = 0; i < around; ++i)
        tbmesh::keep_polygon(mesh, {ring_point(around, rings, i), ring_point(around, rings, i + 1),
                                    south});
}

int32_t cylinder_around(void* self) {
    return segments(self, "RadialSegments", 16, 3);
}

Size cylinder_size(void* self) {
    const int64_t around = cylinder_around(self);
    return {2 * around, around + 2};
}

void cylinder(void* self, void* mesh) {
    const double half = tbs::get_double(self, "Height") / 2;
    const double radii[2] = {tbs::get_double(self, "RadiusBottom"),
                             tbs::get_double(self, "RadiusTop")};
    const int32_t around = cylinder_around(self);
    for (int end = 0; end < 2; ++end) {
        for (int32_t i = 0; i < around; ++i) {
            const double phi = 2 * kPi * i / around;
            tbmesh::keep_point(mesh, radii[end] * std::cos(phi), end ? half : -half,
                               radii[end] * std::sin(phi));
        }
    }
    for (int32_t i = 0; i < around; ++i) {
        const int32_t next = (i + 1) % around;
        tbmesh::keep_polygon(mesh, {i, next, around + next, around + i});
    }
    if (tbs::get_bool(self, "OpenEnded")) return;
    Indices bottom, top;
    for (int32_t i = 0; i < around; ++i) {
        bottom.push_back(around - 1 - i);
        top.push_back(around + i);
    }
    tbmesh::keep_polygon(mesh, bottom);
    tbmesh::keep_polygon(mesh, top);
}

// Whether a kept arc is a whole turn (also when not above 0), and the arc.
bool whole_arc(void* self, double* arc) {
    const double kept = tbs::get_double(self, "Arc");
    const bool whole = !(kept > 0) || kept >= 2 * kPi;
    *arc = whole ? 2 * kPi : kept;
    return whole;
}

Rings torus_rings(void* self) {
    return {segments(self, "RadialSegments", 12, 3),
            segments(self, "TubularSegments", 24, 3)};
}

Size torus_size(void* self) {
    double arc = 0;
    const Rings r = torus_rings(self);
    const int64_t kept_rings = whole_arc(self, &arc) ? r.rings : r.rings + int64_t{1};
    return {kept_rings * r.around, int64_t{r.rings} * r.around};
}

void torus(void* self, void* mesh) {
    const double radius = tbs::get_double(self, "Radius"), tube = tbs::get_double(self, "Tube");
    double arc = 0;
    const bool whole = whole_arc(self, &arc);
    const auto [around, rings] = torus_rings(self);
    const int32_t kept_rings = whole ? rings : rings + 1;
    for (int32_t j = 0; j < kept_rings; ++j) {
        const double u = arc * j / rings;
        for (int32_t i = 0; i < around; ++i) {
            const double v = 2 * kPi * i / around;
            const double d = radius + tube * std::cos(v);
            tbmesh::keep_point(mesh, d * std::cos(u), tube * std::sin(v), d * std::sin(u));
        }
    }
    for (int32_t j = 0; j < rings; ++j) {
        const int32_t next = (j + 1) % kept_rings;
        for (int32_t i = 0; i < around; ++i) {
            const int32_t k = (i + 1) % around;
            tbmesh::keep_polygon(mesh, {j * around + i, next * around + i, next * around + k,
                                        j * around + k});
        }
    }
}

// A vector property (a Vector2's y as y), zero when none was kept.
tbk::V3 kept_vector(void* self, const char* name) {
    void* value = tb_prop_object(self, name);
    if (!value) return {};
    const tbk::V3 v = tbk::v3(value);
    tb_handle_free(value);
    return v;
}

void pyramid(void* self, void* mesh) {
    const double half = tbs::get_double(self, "Height") / 2;
    const tbk::V3 bottom = kept_vector(self, "BottomArea"), top = kept_vector(self, "TopArea");
    const tbk::V3 offset = kept_vector(self, "BottomOffset");
    // Corner i of a face has bit 0 for +x, bit 1 for +z, going round the face.
    const int round[4] = {0, 1, 3, 2};
    for (int i : round)
        tbmesh::keep_point(mesh, offset.x + ((i & 1) ? bottom.x : -bottom.x) / 2, offset.y - half,
                           offset.z + ((i & 2) ? bottom.y : -bottom.y) / 2);
    const bool apex = top.x == 0 && top.y == 0;
    if (apex) {
        tbmesh::keep_point(mesh, 0.0, half, 0.0);
    } else {
        for (int i : round)
            tbmesh::keep_point(mesh, ((i & 1) ? top.x : -top.x) / 2, half,
                               ((i & 2) ? top.y : -top.y) / 2);
    }
    tbmesh::keep_polygon(mesh, {3, 2, 1, 0});
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t next = (i + 1) % 4;
        if (apex)
            tbmesh::keep_polygon(mesh, {i, next, 4});
        else
            tbmesh::keep_polygon(mesh, {i, next, 4 + next, 4 + i});
    }
    if (!apex) tbmesh::keep_polygon(mesh, {4, 5, 6, 7});
}

Rings dish_rings(void* self) {
    return {segments(self, "WidthSegments", 16, 3),
            segments(self, "HeightSegments", 8, 1)};
}

Size dish_size(void* self) {
    const Rings r = dish_rings(self);
    return {1 + int64_t{r.rings} * r.around, int64_t{r.rings} * r.around};
}

void dish(void* self, void* mesh) {
    const double r = tbs::get_double(self, "Radius"), h = tbs::get_double(self, "Height");
    if (!(r > 0) || !(h > 0)) return;
    const auto [around, rings] = dish_rings(self);
    // The cap of the sphere through the rim and the top.
    const double sphere = (r * r + h * h) / (2 * h), widest = 2 * std::atan2(h, r);
    tbmesh::keep_point(mesh, 0.0, h / 2, 0.0);
    for (int32_t ring = 1; ring <= rings; ++ring) {
        const double theta = widest * ring / rings;
        for (int32_t i = 0; i < around; ++i) {
            const double phi = 2 * kPi * i / around;
            tbmesh::keep_point(mesh, sphere * std::sin(theta) * std::cos(phi),
                               h / 2 - sphere * (1 - std::cos(theta)),
                               sphere * std::sin(theta) * std::sin(phi));
        }
    }
    keep_cap(mesh, rings, around);
}

int32_t rectangular_steps(void* self) {
    return segments(self, "RadialSegments", 24, 3);
}

Size rectangular_torus_size(void* self) {
    double arc = 0;
    const int64_t steps = rectangular_steps(self);
    return {4 * (whole_arc(self, &arc) ? steps : steps + 1), 4 * steps + 2};
}

void rectangular_torus(void* self, void* mesh) {
    const double inner = tbs::get_double(self, "InnerRadius");
    const double outer = tbs::get_double(self, "OuterRadius");
    const double half = tbs::get_double(self, "Height") / 2;
    const double start = tbs::get_double(self, "AngleStart");
    double arc = 0;
    const bool whole = whole_arc(self, &arc);
    const int32_t steps = rectangular_steps(self);
    const int32_t rings = whole ? steps : steps + 1;
    // Each ring: inner bottom, outer bottom, outer top, inner top.
    const double radius[4] = {inner, outer, outer, inner}, y[4] = {-half, -half, half, half};
    for (int32_t j = 0; j < rings; ++j) {
        const double u = start + arc * j / steps;
        for (int c = 0; c < 4; ++c)
            tbmesh::keep_point(mesh, radius[c] * std::cos(u), y[c], radius[c] * std::sin(u));
    }
    for (int32_t j = 0; j < steps; ++j) {
        const int32_t next = (j + 1) % rings;
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t d = (c + 1) % 4;
            tbmesh::keep_polygon(mesh, {j * 4 + c, next * 4 + c, next * 4 + d, j * 4 + d});
        }
    }
    if (whole) return;
    tbmesh::keep_polygon(mesh, {3, 2, 1, 0});
    tbmesh::keep_polygon(mesh, {steps * 4, steps * 4 + 1, steps * 4 + 2, steps * 4 + 3});
}

// 16 points round an ellipse of semi-axes rx (x) and ry (y) in the x-y
// plane, counter-clockwise from (rx, 0, 0).
std::vector<tbk::V3> ellipse_points(double rx, double ry) {
    std::vector<tbk::V3> points;
    for (int i = 0; i < 16; ++i)
        points.push_back({rx * std::cos(2 * kPi * i / 16), ry * std::sin(2 * kPi * i / 16), 0.0});
    return points;
}

// The outline of a profile in its x-y plane, counter-clockwise: a circle
// of Radius and an ellipse of SemiAxis1 (x) and SemiAxis2 (y) as 16 points,
// a rectangle of XDim by YDim as its 4 corners (the rounding radius is not
// used); none for any other profile.
std::vector<tbk::V3> outline(void* solid) {
    std::vector<tbk::V3> points;
    void* profile = tb_prop_object(solid, "Shape");
    if (!profile) return points;
    const char* type = tb_handle_type_name(profile);
    const bool circle = type && std::strcmp(type, "Korvex.Kubrix.Profiles.CircleShape") == 0;
    const bool ellipse = type && std::strcmp(type, "Korvex.Kubrix.Profiles.EllipseShape") == 0;
    if (circle || ellipse) {
        const double rx = tbs::get_double(profile, circle ? "Radius" : "SemiAxis1");
        points = ellipse_points(rx, circle ? rx : tbs::get_double(profile, "SemiAxis2"));
    } else if (type && std::strcmp(type, "Korvex.Kubrix.Profiles.RectangleShape") == 0) {
        const double x = tbs::get_double(profile, "XDim") / 2, y = tbs::get_double(profile, "YDim") / 2;
        points = {{-x, -y, 0.0}, {x, -y, 0.0}, {x, y, 0.0}, {-x, y, 0.0}};
    }
    tb_handle_free(profile);
    return points;
}

// A vector property, `fallback` when none was kept.
tbk::V3 kept_vector_or(void* self, const char* name, tbk::V3 fallback) {
    return tb_prop_kind(self, name) == TB_VAL_OBJECT ? kept_vector(self, name) : fallback;
}

// Rings of the outline's points, each ring a copy of the outline, joined by
// quads; with the outline itself closing both ends unless `closed` (the
// rings come round to the first).
void join_rings(void* mesh, const std::vector<std::vector<tbk::V3>>& rings, bool closed) {
    const int32_t n = rings.empty() ? 0 : static_cast<int32_t>(rings[0].size());
    if (n < 3) return;
    for (const auto& ring : rings)
        for (const tbk::V3& p : ring) tbmesh::keep_point(mesh, p.x, p.y, p.z);
    const int32_t count = static_cast<int32_t>(rings.size());
    const int32_t joins = closed ? count : count - 1;
    for (int32_t j = 0; j < joins; ++j) {
        const int32_t next = (j + 1) % count;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = (i + 1) % n;
            tbmesh::keep_polygon(mesh, {j * n + i, j * n + k, next * n + k, next * n + i});
        }
    }
    if (closed) return;
    Indices first, last;
    for (int32_t i = 0; i < n; ++i) {
        first.push_back(n - 1 - i);
        last.push_back((count - 1) * n + i);
    }
    tbmesh::keep_polygon(mesh, first);
    tbmesh::keep_polygon(mesh, last);
}

int32_t extrusion_slices(void* self) {
    return segments(self, "Slices", 1, 1);
}

// Rings of an outline of (at most) 16 points.
Size outline_rings_size(int64_t rings) { return {16 * rings, 16 * rings + 2}; }

Size linear_extrusion_size(void* self) { return outline_rings_size(extrusion_slices(self) + int64_t{1}); }

void linear_extrusion(void* self, void* mesh) {
    const std::vector<tbk::V3> shape = outline(self);
    const tbk::V3 direction = tbk::normalized(kept_vector_or(self, "Direction", {0.0, 0.0, 1.0}));
    const double height = tbs::get_double(self, "Height");
    const double from = tbs::get_bool(self, "Center") ? -height / 2 : 0.0;
    const int32_t slices = extrusion_slices(self);
    std::vector<std::vector<tbk::V3>> rings;
    for (int32_t j = 0; j <= slices; ++j) {
        const tbk::V3 step = tbk::mul(direction, from + height * j / slices);
        std::vector<tbk::V3> ring;
        for (const tbk::V3& p : shape) ring.push_back(tbk::add(p, step));
        rings.push_back(ring);
    }
    join_rings(mesh, rings, false);
}

void revolved_solid(void* self, void* mesh) {
    const std::vector<tbk::V3> shape = outline(self);
    const tbk::V3 axis = tbk::normalized(kept_vector_or(self, "Axis", {0.0, 1.0, 0.0}));
    const tbk::V3 origin = kept_vector_or(self, "Origin", {});
    const double start = tbs::get_double(self, "AngleStart");
    const double sweep = tbs::get_double(self, "AngleEnd") - start;
    const bool whole = !(sweep > 0) || sweep >= 2 * kPi;
    const double arc = whole ? 2 * kPi : sweep;
    const int32_t steps = std::max(1, static_cast<int32_t>(std::ceil(16 * arc / (2 * kPi))));
    std::vector<std::vector<tbk::V3>> rings;
    for (int32_t j = 0; j < (whole ? steps : steps + 1); ++j) {
        const double t = start + arc * j / steps, c = std::cos(t), sn = std::sin(t);
        std::vector<tbk::V3> ring;
        for (const tbk::V3& p : shape) {
            const tbk::V3 v = tbk::sub(p, origin);
            const tbk::V3 turned = tbk::add(tbk::add(tbk::mul(v, c), tbk::mul(tbk::cross(axis, v), sn)),
                                            tbk::mul(axis, tbk::dot(axis, v) * (1 - c)));
            ring.push_back(tbk::add(turned, origin));
        }
        rings.push_back(ring);
    }
    join_rings(mesh, rings, whole);
}

// The path of a directrix: a circle of Radius in the x-y plane as 16
// points (closed); none for any other curve.
std::vector<tbk::V3> directrix_path(void* solid, bool* closed) {
    *closed = true;
    void* curve = tb_prop_object(solid, "Directrix");
    if (!curve) return {};
    std::vector<tbk::V3> path;
    const char* type = tb_handle_type_name(curve);
    if (type && std::strcmp(type, "Korvex.Kubrix.Entities.Circle") == 0) {
        const double r = tbs::get_double(curve, "Radius");
        path = ellipse_points(r, r);
    }
    tb_handle_free(curve);
    return path;
}

void swept_solid(void* self, void* mesh) {
    const std::vector<tbk::V3> shape = outline(self);
    bool closed = false;
    const std::vector<tbk::V3> path = directrix_path(self, &closed);
    const std::size_t n = path.size();
    if (n < 2) return;
    std::vector<std::vector<tbk::V3>> rings;
    for (std::size_t j = 0; j < n; ++j) {
        // The outline stands across the path: its x along a normal of the
        // tangent, its y along the binormal.
        const tbk::V3 before = path[j == 0 ? (closed ? n - 1 : 0) : j - 1];
        const tbk::V3 after = path[j + 1 == n ? (closed ? 0 : n - 1) : j + 1];
        const tbk::V3 tangent = tbk::normalized(tbk::sub(after, before));
        tbk::V3 normal = tbk::cross(tangent, {0.0, 0.0, 1.0});
        if (tbk::length(normal) < 1e-9) normal = tbk::cross(tangent, {0.0, 1.0, 0.0});
        normal = tbk::normalized(normal);
        const tbk::V3 binormal = tbk::cross(tangent, normal);
        std::vector<tbk::V3> ring;
        for (const tbk::V3& p : shape)
            ring.push_back(tbk::add(path[j], tbk::add(tbk::mul(normal, p.x), tbk::mul(binormal, p.y))));
        rings.push_back(ring);
    }
    join_rings(mesh, rings, closed);
}

// The shapes whose size is fixed: at most this many points and polygons.
template <int64_t Points, int64_t Polygons>
Size fixed_size(void*) {
    return {Points, Polygons};
}

struct Shape {
    const char* managed;
    void (*build)(void* self, void* mesh);
    // Checked before the shape is built: a mesh grown past what a managed
    // collection holds fails at once, as it would fail once grown there.
    Size (*size)(void* self);
};

const Shape kShapes[] = {
    {"Korvex.Kubrix.Entities.Box", &box, &fixed_size<8, 6>},
    {"Korvex.Kubrix.Entities.Plane", &plane, &plane_size},
    {"Korvex.Kubrix.Entities.Sphere", &sphere, &sphere_size},
    {kCylinder, &cylinder, &cylinder_size},
    {"Korvex.Kubrix.Entities.Torus", &torus, &torus_size},
    {"Korvex.Kubrix.Entities.Pyramid", &pyramid, &fixed_size<8, 6>},
    {"Korvex.Kubrix.Entities.Dish", &dish, &dish_size},
    {"Korvex.Kubrix.Entities.RectangularTorus", &rectangular_torus, &rectangular_torus_size},
    {"Korvex.Kubrix.Entities.LinearExtrusion", &linear_extrusion, &linear_extrusion_size},
    // 16 steps a whole turn, each a ring of the outline.
    {"Korvex.Kubrix.Entities.RevolvedAreaSolid", &revolved_solid, &fixed_size<17 * 16, 17 * 16 + 2>},
    {"Korvex.Kubrix.Entities.SweptAreaSolid", &swept_solid, &fixed_size<16 * 16, 16 * 16 + 2>},
};

template <const char* Type>
void* to_mesh(void* self) {
    tbm::Call call(Type, "call_000_ToMesh", self);
    if (!tbs::entered(call, Type, "call_000_ToMesh", self)) return nullptr;
    if (tb_scripted_result(Type, "ToMesh") != nullptr) return tbs::result_object(Type, "ToMesh", kMesh);
    if (call.threw()) return tb_object_new(kMesh, 0);
    bool refused = false;
    void* mesh = tbmesh::shape_mesh(self, &refused);
    return mesh || refused ? mesh : tb_object_new(kMesh, 0);
}

TB_BINDING_OVERRIDE(kBoxType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kBoxType>>()}});
TB_BINDING_OVERRIDE(kPlaneType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kPlaneType>>()}});
TB_BINDING_OVERRIDE(kSphereType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kSphereType>>()}});
TB_BINDING_OVERRIDE(kTorusType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kTorusType>>()}});
TB_BINDING_OVERRIDE(kPrimitiveType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kPrimitiveType>>()}});
TB_BINDING_OVERRIDE(kConvertibleType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kConvertibleType>>()}});

TB_BINDING_OVERRIDE(kCylinderType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kCylinderType>>()}});
TB_BINDING_OVERRIDE(kPyramidType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kPyramidType>>()}});
TB_BINDING_OVERRIDE(kDishType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kDishType>>()}});
TB_BINDING_OVERRIDE(kRectangularTorusType,
                    {{"call_000_ToMesh", tbm::entry<&to_mesh<kRectangularTorusType>>()}});
TB_BINDING_OVERRIDE(kExtrusionType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kExtrusionType>>()}});
TB_BINDING_OVERRIDE(kRevolvedType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kRevolvedType>>()}});
TB_BINDING_OVERRIDE(kSweptType, {{"call_000_ToMesh", tbm::entry<&to_mesh<kSweptType>>()}});

// The Pyramid constructors keep the bottom and top areas as Vector2s (a top
// of 0 by 0, an apex, for the form without one) and the height, refusing
// negative ones (kubrix_sizes.hpp).
void* new_pyramid(const void* name, double xb, double yb, double xt, double yt, double height) {
    if (!tbsize::dimension(xb, "xbottom") || !tbsize::dimension(yb, "ybottom") ||
        !tbsize::dimension(xt, "xtop") || !tbsize::dimension(yt, "ytop") ||
        !tbsize::dimension(height, "height"))
        return nullptr;
    void* self = tb_object_new(kPyramid, 0);
    if (name) tbs::put_string(self, "Name", name);
    for (const auto& area : {std::make_pair("BottomArea", tbk::V3{xb, yb, 0}),
                             std::make_pair("TopArea", tbk::V3{xt, yt, 0})}) {
        void* value = tbk::new_v2(tbk::kVector2, area.second.x, area.second.y);
        tb_prop_set_object(self, area.first, value);
        tb_handle_free(value);
    }
    tbs::put(self, "Height", height);
    return self;
}

void* ctor_001_Pyramid(double a0, double a1, double a2) {
    tbm::Call call(kPyramidType, "ctor_001_Pyramid", a0, a1, a2);
    if (call.threw() && !tbs::despite_throw(kPyramidType, "ctor_001_Pyramid")) return nullptr;
    return new_pyramid(nullptr, a0, a1, 0.0, 0.0, a2);
}

void* ctor_002_Pyramid(double a0, double a1, double a2, double a3, double a4) {
    tbm::Call call(kPyramidType, "ctor_002_Pyramid", a0, a1, a2, a3, a4);
    if (call.threw() && !tbs::despite_throw(kPyramidType, "ctor_002_Pyramid")) return nullptr;
    return new_pyramid(nullptr, a0, a1, a2, a3, a4);
}

void* ctor_003_Pyramid(const void* a0, double a1, double a2, double a3, double a4, double a5) {
    tbm::Call call(kPyramidType, "ctor_003_Pyramid", tbs::StrArg{a0}, a1, a2, a3, a4, a5);
    if (call.threw() && !tbs::despite_throw(kPyramidType, "ctor_003_Pyramid")) return nullptr;
    return new_pyramid(a0, a1, a2, a3, a4, a5);
}

TB_BINDING_OVERRIDE(kPyramidType, {
    {"ctor_001_Pyramid", tbm::entry<&ctor_001_Pyramid>()},
    {"ctor_002_Pyramid", tbm::entry<&ctor_002_Pyramid>()},
    {"ctor_003_Pyramid", tbm::entry<&ctor_003_Pyramid>()},
});

}  // namespace

// The sizes of the 3D primitives, refused as the library refuses them before
// anything is kept (kubrix_sizes.hpp): a dimension below 0 or not a number,
// a segment count below 1, each given to a constructor (naming its
// parameter) or to a setter (naming 'value'), raises
// ArgumentOutOfRangeException. A call that passes runs the generated stub;
// a refused one is not logged and changes nothing. The Cylinder constructor
// of one radius (entity_members.cpp) and the Pyramid constructors (above)
// check theirs themselves.
namespace {

bool out_of_range(const char* text, const char* parameter) {
    tbm::raise("System.ArgumentOutOfRangeException",
               std::string(text) + " (Parameter '" + parameter + "')");
    return false;
}

}  // namespace

bool tbsize::dimension(double value, const char* parameter) {
    return value >= 0 || out_of_range("Non-negative number required.", parameter);
}

bool tbsize::segments(int32_t value, const char* parameter) {
    return value >= 1 || out_of_range("Positive number required.", parameter);
}

namespace {

enum Rule : char { kAny, kDimension, kSegments };

// What an argument of an entry point must be: its rule and its name.
struct Check {
    Rule rule;
    const char* parameter;
};

bool passes(const Check& check, double value) {
    return check.rule != kDimension || tbsize::dimension(value, check.parameter);
}

bool passes(const Check& check, int32_t value) {
    return check.rule != kSegments || tbsize::segments(value, check.parameter);
}

template <typename T>
bool passes(const Check&, T) {  // texts, flags: taken as they are
    return true;
}

// An entry point whose arguments are checked (the first refused raises),
// then given to the generated stub.
template <const char* Type, const char* Method, const Check* Checks, typename R, typename... A>
R checked(A... args) {
    std::size_t at = 0;
    if (!(passes(Checks[at++], args) && ...)) return R();
    return reinterpret_cast<R (*)(A...)>(tbm::generated_entry(Type, Method))(args...);
}


constexpr Check kName{kAny, "name"};
constexpr Check kLength{kDimension, "length"}, kWidth{kDimension, "width"},
    kHeight{kDimension, "height"}, kRadius{kDimension, "radius"},
    kRadiusTop{kDimension, "radiusTop"}, kRadiusBottom{kDimension, "radiusBottom"},
    kTube{kDimension, "tube"};
constexpr Check kLengthSegments{kSegments, "lengthSegments"},
    kWidthSegments{kSegments, "widthSegments"}, kHeightSegments{kSegments, "heightSegments"},
    kRadialSegments{kSegments, "radialSegments"}, kTubularSegments{kSegments, "tubularSegments"};
constexpr Check kAngle{kAny, "angle"}, kFlag{kAny, "openEnded"}, kSelf{kAny, "this"};

// Setters: the object, then the value.
constexpr Check kSetDimension[] = {kSelf, {kDimension, "value"}};
constexpr Check kSetSegments[] = {kSelf, {kSegments, "value"}};

template <const char* Type, const char* Method>
constexpr auto set_dimension = &checked<Type, Method, kSetDimension, void, void*, double>;
template <const char* Type, const char* Method>
constexpr auto set_segments = &checked<Type, Method, kSetSegments, void, void*, int32_t>;

// The names of the entry points, for the templates.
#define TB_NAME(method) const char n_##method[] = #method
TB_NAME(ctor_001_Box);
TB_NAME(ctor_002_Box);
TB_NAME(ctor_001_Plane);
TB_NAME(ctor_002_Plane);
TB_NAME(ctor_001_Sphere);
TB_NAME(ctor_002_Sphere);
TB_NAME(ctor_003_Sphere);
TB_NAME(ctor_002_Cylinder);
TB_NAME(ctor_003_Cylinder);
TB_NAME(ctor_004_Cylinder);
TB_NAME(ctor_001_Torus);
TB_NAME(ctor_002_Torus);
TB_NAME(ctor_003_Torus);
TB_NAME(ctor_001_Dish);
TB_NAME(ctor_002_Dish);
TB_NAME(set_Length);
TB_NAME(set_Width);
TB_NAME(set_Height);
TB_NAME(set_Radius);
TB_NAME(set_RadiusTop);
TB_NAME(set_RadiusBottom);
TB_NAME(set_Tube);
TB_NAME(set_InnerRadius);
TB_NAME(set_OuterRadius);
TB_NAME(set_LengthSegments);
TB_NAME(set_WidthSegments);
TB_NAME(set_HeightSegments);
TB_NAME(set_RadialSegments);
TB_NAME(set_TubularSegments);
#undef TB_NAME

#define TB_CHECKED(type, method, checks, ...) \
    {#method, tbm::entry<&checked<type, n_##method, checks, void*, __VA_ARGS__>>()}
#define TB_SET(type, method, kind) {#method, tbm::entry<set_##kind<type, n_##method>>()}

constexpr Check kBox1[] = {kLength, kWidth, kHeight};
constexpr Check kBox2[] = {kName, kLength, kWidth, kHeight, kLengthSegments, kWidthSegments,
                           kHeightSegments};
TB_BINDING_OVERRIDE(kBoxType, {
    TB_CHECKED(kBoxType, ctor_001_Box, kBox1, double, double, double),
    TB_CHECKED(kBoxType, ctor_002_Box, kBox2, const void*, double, double, double, int32_t,
               int32_t, int32_t),
    TB_SET(kBoxType, set_Length, dimension),
    TB_SET(kBoxType, set_Width, dimension),
    TB_SET(kBoxType, set_Height, dimension),
    TB_SET(kBoxType, set_LengthSegments, segments),
    TB_SET(kBoxType, set_WidthSegments, segments),
    TB_SET(kBoxType, set_HeightSegments, segments),
});

constexpr Check kPlane1[] = {kLength, kWidth};
constexpr Check kPlane2[] = {kName, kLength, kWidth, kLengthSegments, kWidthSegments};
TB_BINDING_OVERRIDE(kPlaneType, {
    TB_CHECKED(kPlaneType, ctor_001_Plane, kPlane1, double, double),
    TB_CHECKED(kPlaneType, ctor_002_Plane, kPlane2, const void*, double, double, int32_t, int32_t),
    TB_SET(kPlaneType, set_Length, dimension),
    TB_SET(kPlaneType, set_Width, dimension),
    TB_SET(kPlaneType, set_LengthSegments, segments),
    TB_SET(kPlaneType, set_WidthSegments, segments),
});

constexpr Check kSphere1[] = {kRadius};
constexpr Check kSphere2[] = {kRadius, kWidthSegments, kHeightSegments};
constexpr Check kSphere3[] = {kName, kRadius, kWidthSegments, kHeightSegments,
                              kAngle, kAngle, kAngle, kAngle};
TB_BINDING_OVERRIDE(kSphereType, {
    TB_CHECKED(kSphereType, ctor_001_Sphere, kSphere1, double),
    TB_CHECKED(kSphereType, ctor_002_Sphere, kSphere2, double, int32_t, int32_t),
    TB_CHECKED(kSphereType, ctor_003_Sphere, kSphere3, const void*, double, int32_t, int32_t,
               double, double, double, double),
    TB_SET(kSphereType, set_Radius, dimension),
    TB_SET(kSphereType, set_WidthSegments, segments),
    TB_SET(kSphereType, set_HeightSegments, segments),
});

constexpr Check kCylinder2[] = {kRadiusTop, kRadiusBottom, kHeight};
constexpr Check kCylinder3[] = {kRadiusTop, kRadiusBottom, kHeight, kRadialSegments,
                                kHeightSegments, kFlag};
constexpr Check kCylinder4[] = {kName, kRadiusTop, kRadiusBottom, kHeight, kRadialSegments,
                                kHeightSegments, kFlag, kAngle, kAngle};
TB_BINDING_OVERRIDE(kCylinderType, {
    TB_CHECKED(kCylinderType, ctor_002_Cylinder, kCylinder2, double, double, double),
    TB_CHECKED(kCylinderType, ctor_003_Cylinder, kCylinder3, double, double, double, int32_t,
               int32_t, bool),
    TB_CHECKED(kCylinderType, ctor_004_Cylinder, kCylinder4, const void*, double, double, double,
               int32_t, int32_t, bool, double, double),
    TB_SET(kCylinderType, set_RadiusTop, dimension),
    TB_SET(kCylinderType, set_RadiusBottom, dimension),
    TB_SET(kCylinderType, set_Height, dimension),
    TB_SET(kCylinderType, set_RadialSegments, segments),
    TB_SET(kCylinderType, set_HeightSegments, segments),
});

constexpr Check kTorus1[] = {kRadius, kTube};
constexpr Check kTorus2[] = {kRadius, kTube, kAngle};
constexpr Check kTorus3[] = {kName, kRadius, kTube, kRadialSegments, kTubularSegments, kAngle};
TB_BINDING_OVERRIDE(kTorusType, {
    TB_CHECKED(kTorusType, ctor_001_Torus, kTorus1, double, double),
    TB_CHECKED(kTorusType, ctor_002_Torus, kTorus2, double, double, double),
    TB_CHECKED(kTorusType, ctor_003_Torus, kTorus3, const void*, double, double, int32_t, int32_t,
               double),
    TB_SET(kTorusType, set_Radius, dimension),
    TB_SET(kTorusType, set_Tube, dimension),
    TB_SET(kTorusType, set_RadialSegments, segments),
    TB_SET(kTorusType, set_TubularSegments, segments),
});

constexpr Check kDish1[] = {kRadius, kHeight};
constexpr Check kDish2[] = {kName, kRadius, kHeight, kWidthSegments, kHeightSegments};
TB_BINDING_OVERRIDE(kDishType, {
    TB_CHECKED(kDishType, ctor_001_Dish, kDish1, double, double),
    TB_CHECKED(kDishType, ctor_002_Dish, kDish2, const void*, double, double, int32_t, int32_t),
    TB_SET(kDishType, set_Radius, dimension),
    TB_SET(kDishType, set_Height, dimension),
    TB_SET(kDishType, set_WidthSegments, segments),
    TB_SET(kDishType, set_HeightSegments, segments),
});

TB_BINDING_OVERRIDE(kRectangularTorusType, {
    TB_SET(kRectangularTorusType, set_InnerRadius, dimension),
    TB_SET(kRectangularTorusType, set_OuterRadius, dimension),
    TB_SET(kRectangularTorusType, set_Height, dimension),
    TB_SET(kRectangularTorusType, set_RadialSegments, segments),
});

TB_BINDING_OVERRIDE(kPyramidType, {TB_SET(kPyramidType, set_Height, dimension)});

#undef TB_CHECKED
#undef TB_SET

}  // namespace

void* tbmesh::shape_mesh(void* entity, bool* refused) {
    const char* type = tb_handle_type_name(entity);
    for (const Shape& shape : kShapes) {
        if (type && std::strcmp(type, shape.managed) == 0) {
            const Size size = shape.size(entity);
            if (!tbm::require_room(size.points) || !tbm::require_room(size.polygons)) {
                if (refused) *refused = true;
                return nullptr;
            }
            void* mesh = tb_object_new(kMesh, 0);
            shape.build(entity, mesh);
            return mesh;
        }
    }
    return nullptr;
}
