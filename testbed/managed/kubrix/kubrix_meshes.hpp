// Part of the 3D interop assembly.
// What the 3D meshes keep, for the members that build meshes (the
// primitives' ToMesh).
#ifndef KORVEX_TESTBED_MANAGED_KUBRIX_MESHES_HPP
#define KORVEX_TESTBED_MANAGED_KUBRIX_MESHES_HPP

#include <cstdint>
#include <vector>

#include "kubrix_maths.hpp"

namespace tbmesh {

// A polygon of control-point indices added to the mesh's polygons.
void keep_polygon(void* mesh, const std::vector<int32_t>& indices);
// A control point (x, y, z, 1) added to the mesh's control points.
void keep_point(void* mesh, double x, double y, double z);
// The x, y and z of a geometry's control points (none when it keeps none).
std::vector<tbk::V3> points_of(void* geometry);
// The shape of a primitive or a solid (kubrix_primitives.cpp) as a new
// mesh, or null for an entity of any other type, and null with
// OutOfMemoryException raised (`*refused` set) for a shape whose points or
// polygons a managed collection cannot hold, before any of it is made.
void* shape_mesh(void* entity, bool* refused = nullptr);
// The points an entity is made of: its shape's for a primitive or a solid,
// its control points for any other.
std::vector<tbk::V3> entity_points(void* entity);
// The polygons of an entity, as indexes into its points (entity_points);
// none for an entity that keeps none.
std::vector<std::vector<int32_t>> entity_polygons(void* entity);

}  // namespace tbmesh

#endif
