// What the scene graph keeps beside the property bags, for the stand-ins
// that build graphs of their own (scene files).
#pragma once

#include <memory>
#include <vector>

namespace tbsg {

// The children of a node in order (held while the vector lives; null
// elements left out).
std::vector<std::shared_ptr<void>> children(void* node);

// Records `node` among the nodes holding `entity` (as a node given the
// entity does); nothing for a null or dead entity.
void hold_entity(void* node, void* entity);

}  // namespace tbsg
