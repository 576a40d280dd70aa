// Part of the 3D interop assembly.
// What the scene graph keeps beside the property bags, for the stand-ins
// that build graphs of their own (scene files).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tbsg {

// The children of a node in order (held while the vector lives; null
// elements left out).
std::vector<std::shared_ptr<void>> children(void* node);

// An object read from a file: a node recorded among the nodes holding each
// of its entities and as the parent of each of its children (as a node given
// them is), a bind point as the one its channels' sequences belong to;
// nothing for other objects. The links go through the bookkeeping of the
// API's own calls (a node's children take it from its last parent, a cycle is
// refused); a reader calls this for each object after those it refers to, so
// a node's parent is not yet recorded when its children are and the walk of
// the cycle check ends at once.
void restore_links(void* object);

// The links of a graph the API builds, which a reader checks before
// restore_links: an object of the owner's type (or a subclass) refers
// through its property `name` (every property of that prefix when `prefix`)
// to an object of the held type; an `owned` one of exactly that type and
// held by no other link (`parent`: a collection whose elements are nodes
// among no other such collection's elements), any other one of that type or
// a subclass.
struct Link {
    std::string owner, name;
    bool prefix;
    std::string held;
    bool owned, parent;
};
const std::vector<Link>& links();

// The node's parent node (a new handle), or null.
void* parent(void* node);

// The entities of a node in order (held while the vector lives), and its
// material (a new handle), or null.
std::vector<std::shared_ptr<void>> entities(void* node);
void* material(void* node);

}  // namespace tbsg
