// Part of the 3D interop assembly.
// PolygonModifier.Triangulate over control points and polygons, where it
// does more than the generated stubs: each polygon of n >= 3 indices
// [p0, p1, ...] is cut into the fan (p0, p_i, p_i+1) for i = 1 .. n-2 (a
// polygon of fewer indices, or a null one, gives no triangle), and the
// triangles come back as a new int32[][] of int32[3] (null when "null" is
// scripted for "Triangulate"). The forms differ in what they cut: the
// polygons of a list, one polygon, or the control points taken in order as
// one polygon. Every argument is read as the generated stubs read it (a
// managed array or list, or a Python list or sequence through the product's
// readers), in order, a failed read ending the call.
//
// The form with normals and a by-reference Vector3[] hands back the in value
// of that array as the generated stub does; asked to generate normals, it
// hands back instead a new array of one normal per triangle: the normalised
// cross product (p1 - p0) x (p2 - p0) of the control points' x, y and z,
// (0, 0, 0) for a degenerate triangle. A triangle index outside the control
// points then raises ArgumentOutOfRangeException.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core.hpp"
#include "generic_arrays.hpp"
#include "generic_control.h"
#include "stubs.hpp"

namespace {

const char kType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Entities.WrpCs_PolygonM_04CAA077";
const char kPoints[] = "29B75A02";     // Vector4 elements
const char kPolygons[] = "DAF680C1";   // int32[] elements
const char kIndices[] = "A4A29720";    // int32 elements
const char kNormals[] = "361B67C0";    // Vector3 elements
const char kVector3[] = "Korvex.Kubrix.Utilities.Vector3";

using Items = std::vector<tbg::Val>;
using Polygon = std::vector<int32_t>;
using Triangle = std::array<int32_t, 3>;

// An argument's elements, read as managed code reads what it is handed.
bool read(const char* m8, const void* variant, Items* items) {
    bool is_null = false;
    return tbg::read_variant(m8, variant, items, &is_null);
}

Polygon indices_of(const Items& items) {
    Polygon polygon;
    for (const tbg::Val& item : items) polygon.push_back(tbg::Num<int32_t>::number(item));
    return polygon;
}

// The indices of an int32[] element (none for a null one).
Polygon polygon_of(const tbg::Val& item) {
    Items items;
    void* array = item.obj.get();
    for (int64_t i = 0; array && i < tbg::count_of(array); ++i) items.push_back(tbg::load(array, i));
    return indices_of(items);
}

void add_fan(const Polygon& polygon, std::vector<Triangle>* triangles) {
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
        triangles->push_back({polygon[0], polygon[i], polygon[i + 1]});
}

std::vector<Triangle> fans(const Items& polygons) {
    std::vector<Triangle> triangles;
    for (const tbg::Val& polygon : polygons) add_fan(polygon_of(polygon), &triangles);
    return triangles;
}

void* triangle_array(const std::vector<Triangle>& triangles) {
    const char* scripted = tb_scripted_result(kType, "Triangulate");
    if (scripted && std::strcmp(scripted, "null") == 0) return nullptr;
    void* result = tbg_array_new(kPolygons, static_cast<int64_t>(triangles.size()));
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        void* triangle = tbg_array_new(kIndices, 3);
        for (int64_t j = 0; j < 3; ++j)
            tbg_array_set_bytes(triangle, j, &triangles[i][j], sizeof(int32_t));
        tbg_array_set_object(result, static_cast<int64_t>(i), triangle);
        tb_handle_free(triangle);
    }
    return result;
}

using Point = std::array<double, 3>;

// The x, y and z of each control point ((0, 0, 0) for a null one).
std::vector<Point> coordinates(const Items& points) {
    std::vector<Point> out;
    for (const tbg::Val& point : points) {
        void* p = point.obj.get();
        out.push_back(p ? Point{tbs::get_double(p, "x"), tbs::get_double(p, "y"),
                                tbs::get_double(p, "z")}
                        : Point{0, 0, 0});
    }
    return out;
}

Point normal_of(const Point& a, const Point& b, const Point& c) {
    const Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const Point v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const Point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length == 0 || !std::isfinite(length)) return {0, 0, 0};
    return {n[0] / length, n[1] / length, n[2] / length};
}

// A new Vector3[] of the triangles' normals; null after raising
// ArgumentOutOfRangeException for an index outside the control points.
void* normal_array(const Items& points, const std::vector<Triangle>& triangles) {
    const std::vector<Point> at = coordinates(points);
    for (const Triangle& t : triangles) {
        for (int32_t index : t) {
            if (index < 0 || static_cast<std::size_t>(index) >= at.size()) {
                tbm::raise("System.ArgumentOutOfRangeException",
                           "Index was out of range. Must be non-negative and less than the size "
                           "of the collection.");
                return nullptr;
            }
        }
    }
    void* normals = tbg_array_new(kNormals, static_cast<int64_t>(triangles.size()));
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Triangle& t = triangles[i];
        const Point n = normal_of(at[t[0]], at[t[1]], at[t[2]]);
        void* normal = tb_object_new(kVector3, 0);
        tbs::put(normal, "x", n[0]);
        tbs::put(normal, "y", n[1]);
        tbs::put(normal, "z", n[2]);
        tbg_array_set_object(normals, static_cast<int64_t>(i), normal);
        tb_handle_free(normal);
    }
    return normals;
}

void* call_002_Triangulate(const void* points, const void* polygons, bool generate_normals,
                           const void* nor_out, void** nor_out_out, void** handles) {
    tbm::Call call(kType, "call_002_Triangulate", tbs::ArrArg{kPoints, points},
                   tbs::ArrArg{kPolygons, polygons}, generate_normals, tbs::ArrArg{kNormals, nor_out});
    tbs::expect_zeroed(nor_out_out, sizeof *nor_out_out);
    if (call.threw() && !tbs::despite_throw(kType, "call_002_Triangulate")) return nullptr;
    Items at, cut;
    if (!read(kPoints, points, &at) || !read(kPolygons, polygons, &cut)) return nullptr;
    if (!tbs::byref_array(kNormals, nor_out, nor_out_out, &handles[0], nullptr)) return nullptr;
    const std::vector<Triangle> triangles = fans(cut);
    if (generate_normals) {
        void* normals = normal_array(at, triangles);
        if (!normals) return nullptr;
        if (handles[0]) tb_handle_free(handles[0]);
        *nor_out_out = normals;
        handles[0] = normals;
    }
    return triangle_array(triangles);
}

void* call_003_Triangulate(const void* points, const void* polygons) {
    tbm::Call call(kType, "call_003_Triangulate", tbs::ArrArg{kPoints, points},
                   tbs::ArrArg{kPolygons, polygons});
    if (call.threw()) return nullptr;
    Items at, cut;
    if (!read(kPoints, points, &at) || !read(kPolygons, polygons, &cut)) return nullptr;
    return triangle_array(fans(cut));
}

void* call_004_Triangulate(const void* points, const void* polygon) {
    tbm::Call call(kType, "call_004_Triangulate", tbs::ArrArg{kPoints, points},
                   tbs::ArrArg{kIndices, polygon});
    if (call.threw()) return nullptr;
    Items at, indices;
    if (!read(kPoints, points, &at) || !read(kIndices, polygon, &indices)) return nullptr;
    std::vector<Triangle> triangles;
    add_fan(indices_of(indices), &triangles);
    return triangle_array(triangles);
}

void* call_005_Triangulate(const void* points) {
    tbm::Call call(kType, "call_005_Triangulate", tbs::ArrArg{kPoints, points});
    if (call.threw()) return nullptr;
    Items at;
    if (!read(kPoints, points, &at)) return nullptr;
    Polygon all;
    for (std::size_t i = 0; i < at.size(); ++i) all.push_back(static_cast<int32_t>(i));
    std::vector<Triangle> triangles;
    add_fan(all, &triangles);
    return triangle_array(triangles);
}

TB_BINDING_OVERRIDE(kType, {
    {"call_002_Triangulate", tbm::entry<&call_002_Triangulate>()},
    {"call_003_Triangulate", tbm::entry<&call_003_Triangulate>()},
    {"call_004_Triangulate", tbm::entry<&call_004_Triangulate>()},
    {"call_005_Triangulate", tbm::entry<&call_005_Triangulate>()},
});

}  // namespace
