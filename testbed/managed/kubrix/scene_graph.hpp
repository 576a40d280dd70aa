// Part of the 3D interop assembly.
// What the scene graph keeps beside the property bags, for the stand-ins
// that build graphs of their own (scene files).
#pragma once

#include <memory>
#include <vector>

namespace tbsg {

// The children of a node in order (held while the vector lives; null
// elements left out).
std::vector<std::shared_ptr<void>> children(void* node);

// An object read from a file: a node recorded among the nodes holding each
// of its entities and as the parent of each of its children (as a node given
// them is), a bind point as the one its channels' sequences belong to;
// nothing for other objects.
void restore_links(void* object);

// The node's parent node (a new handle), or null.
void* parent(void* node);

// The entities of a node in order (held while the vector lives), and its
// material (a new handle), or null.
std::vector<std::shared_ptr<void>> entities(void* node);
void* material(void* node);

}  // namespace tbsg
