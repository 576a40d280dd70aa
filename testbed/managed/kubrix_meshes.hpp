// What the 3D meshes keep, for the members that build meshes (the
// primitives' ToMesh).
#ifndef KORVEX_TESTBED_MANAGED_KUBRIX_MESHES_HPP
#define KORVEX_TESTBED_MANAGED_KUBRIX_MESHES_HPP

#include <cstdint>
#include <vector>

namespace tbmesh {

// A polygon of control-point indices added to the mesh's polygons.
void keep_polygon(void* mesh, const std::vector<int32_t>& indices);
// A control point (x, y, z, 1) added to the mesh's control points.
void keep_point(void* mesh, double x, double y, double z);

}  // namespace tbmesh

#endif
