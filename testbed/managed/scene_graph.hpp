// What the scene graph keeps beside the property bags, for the stand-ins
// that build graphs of their own (scene files).
#pragma once

#include <memory>
#include <vector>

namespace tbsg {

// The children of a node in order (held while the vector lives; null
// elements left out).
std::vector<std::shared_ptr<void>> children(void* node);

// Records `node` among the nodes holding each of its entities (as a node
// given them does).
void hold_entities(void* node);

}  // namespace tbsg
