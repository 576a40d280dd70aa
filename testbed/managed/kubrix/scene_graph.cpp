// The scene graph of the 3D interop assembly, where it does more than the
// generated stubs:
// - a node keeps its children in order in its child_nodes collection:
//   create_child_node makes a named child (with its entity and material),
//   add_child_node moves a node to the end of them, get_child finds one by
//   index or by name (null when there is none), whatever added them; a
//   node's parent_node is the node whose children hold it (see WeakLink),
//   and setting it moves the node to the end of the new parent's children
//   (null: out of its parent's); a node put under itself or one of its
//   descendants (add_child_node, parent_node, a write of child_nodes) is
//   refused with ArgumentException, and a list write that did so is undone
//   for that node, so the graph never holds a cycle;
// - a scene object's scene and a keyframe sequence's bind point are what was
//   stored (null for an object outside any scene, a sequence bound nowhere);
// - a scene keeps the animation clips it creates in its animation_clips,
//   where get_animation_clip finds the first of a name; a clip keeps the
//   animation nodes it creates in its animations; an animation node keeps
//   its bind points, and its keyframe sequences in their channels (see
//   there);
// - a bone's weights are its items (stubs.hpp, the writable indexer of
//   doubles): set_weight grows them to the index it sets, get_weight reads 0
//   beyond them, weight_count counts them;
// - an object's named properties hold values of the managed type Object,
//   read through the product's read callbacks and given back through its
//   write callbacks (stubs.hpp: put_variant, get_variant); setting one also
//   puts a Property of that name and value into the object's property
//   collection (or sets the value of the one already there);
// - the enumerable collections hold their elements as the generic arrays
//   do ("#count", "#<i>"), which their enumerators walk: a property
//   collection its properties, a vertex declaration the fields `add_field`
//   makes (`clear` empties it), which their counts and indexers
//   (stubs.hpp: indexer_object) read too; find_property finds the first
//   property of a name (an object's find_property looks in its property
//   collection; null when there is none), remove_property removes one by
//   name or as the object it is; an animation channel keeps the keyframe
//   sequences added to it in its keyframe_sequences, a keyframe sequence
//   the key frames its `add` makes in its key_frames, in time order (a frame
//   goes after those of an earlier or the same time), and their enumerators
//   walk those;
// - a node keeps its entities in its entities collection and its materials
//   in its materials: its entity (its material) is the first of them (null
//   when there is none), setting it makes it the only one (none for null),
//   add_entity adds an entity;
// - an entity knows the nodes it was given to (made with it, given it as
//   their entity or through add_entity; weakly, as a node keeps its entity):
//   parent_nodes lists those still alive that still hold it, in a new List
//   each time;
// - select_objects lists, in a new List of objects, the node's children
//   whose name is the path ("*" selects every child);
// - an entity's bounding box is around the points it is made of, a node's
//   around those of its entities and its descendants' in the scene's space.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core.hpp"
#include "generic_arrays.hpp"
#include "generic_lists.hpp"
#include "kubrix_maths.hpp"
#include "kubrix_meshes.hpp"
#include "scene_graph.hpp"
#include "stubs.hpp"
#include "testbed/utf.hpp"

namespace {

const char kNodeType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Node_F44BC945";
const char kNode[] = "Korvex.Kubrix.Node";
const char kObjectType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_A3DObjec_37375028";
const char kSceneObjectType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_SceneObj_7F751523";
const char kBoxType[] = "Korvex.Kubrix.Utilities.BoundingBox";
const char kSequenceType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Animation.WrpCs_Keyframe_29AF0C10";

bool is_null(const void* string_arg) { return !tbs::string_text(string_arg); }

std::u16string text_of(const void* string_arg) {
    return tbs::string_text(string_arg).value_or(std::u16string());
}

// The name an object keeps ("Name"), or none.
std::optional<std::u16string> name_of(void* object) {
    int32_t length = 0;
    const uint16_t* units = tb_prop_string16(object, "Name", &length);
    if (!units) return std::nullopt;
    return std::u16string(reinterpret_cast<const char16_t*>(units), length);
}

using Own = std::shared_ptr<void>;

// Collections a member keeps (the one its IList property returns), a new
// handle; null when a null was kept.
Own kept(void* self, const char* name, const char* m8) {
    return tbg::own(tbs::kept_collection(self, name, m8, tbs::kIList));
}

const char kNodes[] = "F44BC945";
void take_children(void* owner, void* list, const std::vector<Own>& stored);
// The children of a node, followed (take_children) whatever changes them.
Own children(void* self) {
    Own list = kept(self, "ChildNodes", kNodes);
    if (list) tbg::follow_elements(list.get(), self, &take_children);
    return list;
}

// The objects of a kept collection, each a new handle (null elements left
// out).
std::vector<Own> objects_of(const Own& list) {
    std::vector<Own> objects;
    for (int64_t i = 0; list && i < tbg::count_of(list.get()); ++i) {
        const tbg::Val v = tbg::load(list.get(), i);
        if (!v.null && v.obj) objects.push_back(v.obj);
    }
    return objects;
}

void append_object(const Own& list, void* object) {
    if (list && tbm::require_room(tbg::count_of(list.get()) + 1))
        tbg::append(list.get(), tbg::Obj::from_arg(object));
}

// The first object of a kept collection named `wanted`, a new handle.
void* named_in(const Own& list, const std::u16string& wanted) {
    for (const Own& object : objects_of(list))
        if (name_of(object.get()) == wanted) return tb_handle_dup(object.get());
    return nullptr;
}

// The elements of an enumerable collection, kept as the generic arrays keep
// theirs.
std::string element_key(int64_t index) { return "#" + std::to_string(index); }
using tbs::element_count;

void append_element(void* self, void* element) {
    const int64_t count = element_count(self);
    tbs::put_object(self, element_key(count).c_str(), element);
    tbs::put(self, "#count", count + 1);
}

// A node's parent: its parent's children are the one record of it. The
// child keeps (weakly: the heap counts references, so a parent nobody holds
// goes away) the node whose children last took it, which is its parent only
// while those children still hold it. Whatever changes a node's children
// (add_child_node, create_child_node, setting parent_node or any write of
// the child_nodes list) leaves a node among the children of one parent:
// children that take a node from another parent take it out of that one's
// children. Within one parent's children the list writes are those of a
// plain list (a slice written element by element may hold a node twice for
// a while); add_child_node and parent_node move a node, never copy it.
struct WeakLink {
    void* weak;
    ~WeakLink() { tb_weak_free(weak); }
};

// `from` refers to `to` weakly (replacing what it referred to), kept native
// beside its object.
void link_weakly(void* from, void* to) {
    tbrt_attach(from, new WeakLink{tb_weak_new(to)}, [](void* p) { delete static_cast<WeakLink*>(p); });
}

// What link_weakly made `from` refer to, while it lives (a new handle).
Own weak_target(void* from) {
    const auto* link = static_cast<const WeakLink*>(tbrt_attached(from));
    return link ? tbg::own(tb_weak_handle(link->weak)) : Own();
}

bool is_node(void* object) { return tb_type_is_assignable(kNode, tb_handle_type_name(object)); }

void link(void* child, void* parent) { link_weakly(child, parent); }

// Whether a kept collection holds `object`.
bool lists(const Own& list, void* object) {
    for (const Own& held : objects_of(list))
        if (tb_handle_same_object(held.get(), object)) return true;
    return false;
}

// The node whose children last took `node` (a new handle), or none.
Own linked(void* node) { return is_node(node) ? weak_target(node) : Own(); }

bool linked_to(void* node, void* parent) {
    const Own last = linked(node);
    return last && tb_handle_same_object(last.get(), parent);
}

// The node's parent (a new handle), or none.
Own parent_of(void* node) {
    Own parent = linked(node);
    return parent && lists(children(parent.get()), node) ? parent : Own();
}

// `object` taken out of a kept collection.
void remove_object(const Own& list, void* object) {
    std::vector<tbg::Val> left;
    for (int64_t i = 0; i < tbg::count_of(list.get()); ++i) {
        const tbg::Val v = tbg::load(list.get(), i);
        if (v.null || !v.obj || !tb_handle_same_object(v.obj.get(), object)) left.push_back(v);
    }
    tbg::store_all(list.get(), left);
}

void detach(void* node) {
    if (const Own parent = parent_of(node)) remove_object(children(parent.get()), node);
}

// Whether `node` is `under` itself or one of its ancestors.
bool is_above(void* node, void* under) {
    for (Own at = tbg::own(tb_handle_dup(under)); at; at = parent_of(at.get()))
        if (tb_handle_same_object(at.get(), node)) return true;
    return false;
}

// A graph never holds a cycle: a node refused under itself or one of its
// descendants. False after raising ArgumentException for one.
bool acyclic(void* parent, void* child, const char* parameter) {
    if (!is_above(child, parent)) return true;
    tbm::raise("System.ArgumentException",
               std::string("A node cannot be added under itself or one of its descendants. "
                           "(Parameter '") +
                   parameter + "')");
    return false;
}

// A list write that put the owner, or one of its ancestors, among its own
// children is refused: the nodes it brought in are taken out again.
void take_children(void* owner, void*, const std::vector<Own>& stored) {
    for (const Own& node : stored) {
        if (!is_node(node.get()) || acyclic(owner, node.get(), "item")) continue;
        const Own list = children(owner);
        for (const Own& brought : stored)
            if (!linked_to(brought.get(), owner)) remove_object(list, brought.get());
        return;
    }
    for (const Own& node : stored) {
        if (!is_node(node.get()) || linked_to(node.get(), owner)) continue;
        if (const Own old = parent_of(node.get())) remove_object(children(old.get()), node.get());
        link(node.get(), owner);
    }
}

// `child` moved to the end of the node's children.
void append_child(void* self, void* child) {
    detach(child);
    const Own list = children(self);
    if (!list || !tbm::require_room(tbg::count_of(list.get()) + 1)) return;
    tbg::append(list.get(), tbg::Obj::from_arg(child));
    link(child, self);
}

// The nodes holding an entity, as weak references (attached to the entity),
// and their object ids (never reused), so a node is found among them at
// once.
struct Holders {
    std::vector<void*> nodes;
    std::unordered_set<int64_t> ids;
    ~Holders() {
        for (void* weak : nodes) tb_weak_free(weak);
    }
};

Holders* holders_of(void* entity, bool create) {
    auto* holders = static_cast<Holders*>(tbrt_attached(entity));
    if (!holders && create) {
        holders = new Holders();
        tbrt_attach(entity, holders, [](void* p) { delete static_cast<Holders*>(p); });
    }
    return holders;
}

void hold(void* node, void* entity) {
    if (!entity || !tb_handle_is_live(entity)) return;
    Holders* holders = holders_of(entity, true);
    if (holders->ids.insert(tb_handle_object_id(node)).second)
        holders->nodes.push_back(tb_weak_new(node));
}

const char kEntities[] = "4F4F4155";
Own entities(void* node) { return kept(node, "Entities", kEntities); }
const char kMaterials[] = "C7CA00E0";
Own materials(void* node) { return kept(node, "Materials", kMaterials); }
void put_material(void* node, void* material) { append_object(materials(node), material); }

// The first object of a kept collection (a new handle), or null.
void* first_of(const Own& list) {
    if (!list || tbg::count_of(list.get()) == 0) return nullptr;
    const tbg::Val first = tbg::load(list.get(), 0);
    return first.obj ? tb_handle_dup(first.obj.get()) : nullptr;
}

// Whether `entity` is among the node's entities.
bool holds(void* node, void* entity) {
    for (const Own& held : objects_of(entities(node)))
        if (tb_handle_same_object(held.get(), entity)) return true;
    return false;
}

// An entity given to a node: among its entities, and the node among the
// entity's holders.
void give(void* node, void* entity) {
    if (!entity) return;
    append_object(entities(node), entity);
    hold(node, entity);
}

void* create_child(void* self, const void* name, void* entity, void* material) {
    void* child = tb_object_new(kNode, 0);
    if (name) tbs::put_string(child, "Name", name);
    give(child, entity);
    if (material) put_material(child, material);
    append_child(self, child);
    return child;
}

void* call_000_CreateChildNode(void* self) {
    tbm::Call call(kNodeType, "call_000_CreateChildNode", self);
    if (!tbs::entered(call, kNodeType, "call_000_CreateChildNode", self)) return nullptr;
    return create_child(self, nullptr, nullptr, nullptr);
}

void* call_001_CreateChildNode(void* self, const void* a0) {
    tbm::Call call(kNodeType, "call_001_CreateChildNode", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kNodeType, "call_001_CreateChildNode", self)) return nullptr;
    return create_child(self, a0, nullptr, nullptr);
}

void* call_002_CreateChildNode(void* self, void* a0) {
    tbm::Call call(kNodeType, "call_002_CreateChildNode", self, a0);
    if (!tbs::entered(call, kNodeType, "call_002_CreateChildNode", self)) return nullptr;
    return create_child(self, nullptr, a0, nullptr);
}

void* call_003_CreateChildNode(void* self, const void* a0, void* a1) {
    tbm::Call call(kNodeType, "call_003_CreateChildNode", self, tbs::StrArg{a0}, a1);
    if (!tbs::entered(call, kNodeType, "call_003_CreateChildNode", self)) return nullptr;
    return create_child(self, a0, a1, nullptr);
}

void* call_004_CreateChildNode(void* self, const void* a0, void* a1, void* a2) {
    tbm::Call call(kNodeType, "call_004_CreateChildNode", self, tbs::StrArg{a0}, a1, a2);
    if (!tbs::entered(call, kNodeType, "call_004_CreateChildNode", self)) return nullptr;
    return create_child(self, a0, a1, a2);
}

void* call_000_GetChild(void* self, int32_t a0) {
    tbm::Call call(kNodeType, "call_000_GetChild", self, static_cast<int64_t>(a0));
    if (!tbs::entered(call, kNodeType, "call_000_GetChild", self)) return nullptr;
    const Own list = children(self);
    if (!list || a0 < 0 || a0 >= tbg::count_of(list.get())) return nullptr;
    const tbg::Val child = tbg::load(list.get(), a0);
    return child.obj ? tb_handle_dup(child.obj.get()) : nullptr;
}

void* call_001_GetChild(void* self, const void* a0) {
    tbm::Call call(kNodeType, "call_001_GetChild", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kNodeType, "call_001_GetChild", self) || is_null(a0)) return nullptr;
    return named_in(children(self), text_of(a0));
}

void call_000_AddChildNode(void* self, void* a0) {
    tbm::Call call(kNodeType, "call_000_AddChildNode", self, a0);
    if (call.threw() || !tbm::require_live(self)) return;
    if (!a0) {
        tbm::null_argument("node");
        return;
    }
    if (tbm::require_live(a0) && acyclic(self, a0, "node")) append_child(self, a0);
}

void* get_ParentNode(void* self) {
    tbm::Call call(kNodeType, "get_ParentNode", self);
    if (!tbs::entered(call, kNodeType, "get_ParentNode", self)) return nullptr;
    const Own parent = parent_of(self);
    return parent ? tb_handle_dup(parent.get()) : nullptr;
}

void set_ParentNode(void* self, void* a0) {
    tbm::Call call(kNodeType, "set_ParentNode", self, a0);
    if (call.threw() || !tbm::require_live(self) || (a0 && !tbm::require_live(a0))) return;
    if (a0) {
        if (acyclic(a0, self, "value")) append_child(a0, self);
    } else
        detach(self);
}

void get_ChildNodes(void* self, void* out) {
    tbm::Call call(kNodeType, "get_ChildNodes", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbg::PyCollectionArg));
    if (!tbs::entered(call, kNodeType, "get_ChildNodes", self)) return;
    children(self);
    tbs::kept_list(kNodeType, "get_ChildNodes", self, "ChildNodes", kNodes, out, tbs::kIList);
}

void* ctor_001_Node(const void* a0, void* a1) {
    tbm::Call call(kNodeType, "ctor_001_Node", tbs::StrArg{a0}, a1);
    if (call.threw() && !tbs::despite_throw(kNodeType, "ctor_001_Node")) return nullptr;
    void* self = tb_object_new(kNode, 0);
    tbs::put_string(self, "Name", a0);
    give(self, a1);
    return self;
}

// A node's entity or material: the first of its collection; setting it
// empties the collection before giving it.
template <const char* Getter, Own (*List)(void*)>
void* get_first(void* self) {
    tbm::Call call(kNodeType, Getter, self);
    if (!tbs::entered(call, kNodeType, Getter, self)) return nullptr;
    return first_of(List(self));
}

template <const char* Setter, Own (*List)(void*), void (*Give)(void*, void*)>
void set_first(void* self, void* a0) {
    tbm::Call call(kNodeType, Setter, self, a0);
    if (call.threw() || !tbm::require_live(self)) return;
    const Own list = List(self);
    if (!list) return;
    tbg::store_all(list.get(), {});
    if (a0) Give(self, a0);
}

const char kGetEntity[] = "get_Entity";
const char kSetEntity[] = "set_Entity";
const char kGetMaterial[] = "get_Material";
const char kSetMaterial[] = "set_Material";

void call_000_AddEntity(void* self, void* a0) {
    tbm::Call call(kNodeType, "call_000_AddEntity", self, a0);
    if (call.threw() || !tbm::require_live(self)) return;
    if (!a0) {
        tbm::null_argument("entity");
        return;
    }
    if (tbm::require_live(a0)) give(self, a0);
}

void call_000_SelectObjects(void* self, const void* a0, void* out) {
    tbm::Call call(kNodeType, "call_000_SelectObjects", self, tbs::StrArg{a0}, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbg::PyCollectionArg));
    if (!tbs::entered(call, kNodeType, "call_000_SelectObjects", self)) return;
    if (is_null(a0)) {
        tbm::null_argument("path");
        return;
    }
    const std::u16string wanted = text_of(a0);
    std::vector<tbg::Val> selected;
    for (const Own& child : objects_of(children(self))) {
        if (wanted == u"*" || name_of(child.get()) == wanted) {
            const VariantArg element{1, child.get()};  // an object, as the product passes one
            selected.push_back(tbg::boxed_val(&element));
        }
    }
    tbs::return_list(tbs::new_list("F372CE9B", selected), out);
}

TB_BINDING_OVERRIDE(kNodeType, {
    {"ctor_001_Node", tbm::entry<&ctor_001_Node>()},
    {kGetEntity, tbm::entry<&get_first<kGetEntity, entities>>()},
    {kSetEntity, tbm::entry<&set_first<kSetEntity, entities, give>>()},
    {kGetMaterial, tbm::entry<&get_first<kGetMaterial, materials>>()},
    {kSetMaterial, tbm::entry<&set_first<kSetMaterial, materials, put_material>>()},
    {"call_000_AddEntity", tbm::entry<&call_000_AddEntity>()},
    {"call_000_SelectObjects", tbm::entry<&call_000_SelectObjects>()},
    {"call_000_CreateChildNode", tbm::entry<&call_000_CreateChildNode>()},
    {"call_001_CreateChildNode", tbm::entry<&call_001_CreateChildNode>()},
    {"call_002_CreateChildNode", tbm::entry<&call_002_CreateChildNode>()},
    {"call_003_CreateChildNode", tbm::entry<&call_003_CreateChildNode>()},
    {"call_004_CreateChildNode", tbm::entry<&call_004_CreateChildNode>()},
    {"call_000_GetChild", tbm::entry<&call_000_GetChild>()},
    {"call_001_GetChild", tbm::entry<&call_001_GetChild>()},
    {"call_000_AddChildNode", tbm::entry<&call_000_AddChildNode>()},
    {"get_ParentNode", tbm::entry<&get_ParentNode>()},
    {"set_ParentNode", tbm::entry<&set_ParentNode>()},
    {"get_ChildNodes", tbm::entry<&get_ChildNodes>()},
});

const char kEntityType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Entity_4F4F4155";

void get_ParentNodes(void* self, void* out) {
    tbm::Call call(kEntityType, "get_ParentNodes", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbg::PyCollectionArg));
    if (call.threw() || !tbm::require_live(self)) return;
    std::vector<tbg::Val> nodes;
    if (Holders* holders = holders_of(self, false)) {
        for (void* weak : holders->nodes) {
            void* node = tb_weak_handle(weak);
            if (!node) continue;
            if (holds(node, self)) nodes.push_back(tbg::Obj::from_arg(node));
            tb_handle_free(node);
        }
    }
    tbs::return_list(tbs::new_list("F44BC945", nodes), out);
}

// Bounding boxes: an entity's around the points it is made of, in its own
// space; a node's around the points of its entities and of its children's,
// each placed by its node's world matrix (so in the scene's space), a node
// met again on the way counted once.
void* call_000_GetBoundingBox_entity(void* self) {
    tbm::Call call(kEntityType, "call_000_GetBoundingBox", self);
    if (!tbs::entered(call, kEntityType, "call_000_GetBoundingBox", self)) return nullptr;
    if (tb_scripted_result(kEntityType, "GetBoundingBox"))
        return tbs::result_object(kEntityType, "GetBoundingBox", kBoxType);
    return tbk::new_bounding_box(tbmesh::entity_points(self));
}

// The points of the node's entities and of its descendants', walked with a
// list of nodes still to see, each with its world matrix (its own matrix
// followed by its parent's world matrix), so a deep chain of nodes needs no
// deep stack and no walk up to the root from each node.
std::vector<tbk::V3> node_points(void* node) {
    std::vector<tbk::V3> points;
    std::unordered_set<int64_t> met;
    std::vector<std::pair<Own, tbk::M4>> todo;
    todo.emplace_back(tbg::own(tb_handle_dup(node)), tbk::world_matrix(node));
    while (!todo.empty()) {
        const Own at = std::move(todo.back().first);
        const tbk::M4 world = todo.back().second;
        todo.pop_back();
        if (!met.insert(tb_handle_object_id(at.get())).second) continue;
        for (const Own& entity : objects_of(entities(at.get())))
            for (const tbk::V3& p : tbmesh::entity_points(entity.get()))
                points.push_back(tbk::transform_point(p, world));
        const std::vector<Own> below = objects_of(children(at.get()));
        for (auto child = below.rbegin(); child != below.rend(); ++child)
            todo.emplace_back(*child, tbk::mul(tbk::node_matrix(child->get()), world));
    }
    return points;
}

void* call_000_GetBoundingBox_node(void* self) {
    tbm::Call call(kNodeType, "call_000_GetBoundingBox", self);
    if (!tbs::entered(call, kNodeType, "call_000_GetBoundingBox", self)) return nullptr;
    if (tb_scripted_result(kNodeType, "GetBoundingBox"))
        return tbs::result_object(kNodeType, "GetBoundingBox", kBoxType);
    return tbk::new_bounding_box(node_points(self));
}

TB_BINDING_OVERRIDE(kEntityType, {
    {"get_ParentNodes", tbm::entry<&get_ParentNodes>()},
    {"call_000_GetBoundingBox", tbm::entry<&call_000_GetBoundingBox_entity>()},
});
TB_BINDING_OVERRIDE(kNodeType,
                    {{"call_000_GetBoundingBox", tbm::entry<&call_000_GetBoundingBox_node>()}});

// Stored object references, null until something sets them.
template <const char* Type, const char* Getter, const char* Name>
void* stored(void* self) {
    tbm::Call call(Type, Getter, self);
    if (!tbs::entered(call, Type, Getter, self)) return nullptr;
    return tbs::get_object(self, Name);
}

const char kGetScene[] = "get_Scene";
const char kScene[] = "Scene";
const char kGetBindPoint[] = "get_BindPoint";

TB_BINDING_OVERRIDE(kSceneObjectType,
                    {{kGetScene, tbm::entry<&stored<kSceneObjectType, kGetScene, kScene>>()}});
// A keyframe sequence's bind point: the one that made it or had it bound to
// one of its channels, referred to weakly (the bind point holds the
// sequence through its channel).
void* get_BindPoint(void* self) {
    tbm::Call call(kSequenceType, kGetBindPoint, self);
    if (!tbs::entered(call, kSequenceType, kGetBindPoint, self)) return nullptr;
    const Own point = weak_target(self);
    return point ? tb_handle_dup(point.get()) : nullptr;
}

TB_BINDING_OVERRIDE(kSequenceType, {{kGetBindPoint, tbm::entry<&get_BindPoint>()}});

// Animation: objects created and kept by name.
const char kSceneType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Scene_B2322C55";
const char kClipType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Animation.WrpCs_Animatio_EC695E95";
const char kClip[] = "Korvex.Kubrix.Animation.AnimationClip";
const char kSceneManaged[] = "Korvex.Kubrix.Scene";
const char kAnimationNode[] = "Korvex.Kubrix.Animation.AnimationNode";
const char kSequence[] = "Korvex.Kubrix.Animation.KeyframeSequence";

// A new object of `type` named `name`.
void* named_object(const char* type, const void* name) {
    void* made = tb_object_new(type, 0);
    if (name) tbs::put_string(made, "Name", name);
    return made;
}

const char kClips[] = "EC695E95";
Own clips(void* self) { return kept(self, "AnimationClips", kClips); }

void* call_000_CreateAnimationClip(void* self, const void* a0) {
    tbm::Call call(kSceneType, "call_000_CreateAnimationClip", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kSceneType, "call_000_CreateAnimationClip", self)) return nullptr;
    void* clip = named_object(kClip, a0);
    append_object(clips(self), clip);
    return clip;
}

// A finder: the first object of a kept collection of the name given (null
// for none and for the null name).
template <const char* Type, const char* Method, Own (*List)(void*)>
void* find_named(void* self, const void* a0) {
    tbm::Call call(Type, Method, self, tbs::StrArg{a0});
    if (!tbs::entered(call, Type, Method, self) || is_null(a0)) return nullptr;
    return named_in(List(self), text_of(a0));
}

const char kGetAnimationClip[] = "call_000_GetAnimationClip";

TB_BINDING_OVERRIDE(kSceneType, {
    {"call_000_CreateAnimationClip", tbm::entry<&call_000_CreateAnimationClip>()},
    {kGetAnimationClip, tbm::entry<&find_named<kSceneType, kGetAnimationClip, clips>>()},
});

const char kAnimationNodes[] = "FACCC928";

void* call_000_CreateAnimationNode(void* self, const void* a0) {
    tbm::Call call(kClipType, "call_000_CreateAnimationNode", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kClipType, "call_000_CreateAnimationNode", self)) return nullptr;
    void* node = named_object(kAnimationNode, a0);
    append_object(kept(self, "Animations", kAnimationNodes), node);
    return node;
}

TB_BINDING_OVERRIDE(kClipType,
                    {{"call_000_CreateAnimationNode", tbm::entry<&call_000_CreateAnimationNode>()}});

// A bone's weights.
const char kBoneType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Deformers.WrpCs_Bone_07637985";

std::string weight_key(int64_t index) { return "Item." + std::to_string(index); }

bool weight_index(int32_t index) {
    if (index >= 0) return true;
    tbm::raise("System.ArgumentOutOfRangeException",
               "Index was out of range. Must be non-negative and less than the size of the collection. (Parameter 'index')");
    return false;
}

double call_000_GetWeight(void* self, int32_t a0) {
    tbm::Call call(kBoneType, "call_000_GetWeight", self, static_cast<int64_t>(a0));
    if (call.threw() || !tbm::require_live(self) || !weight_index(a0)) return 0.0;
    return a0 < tbs::get_int(self, "Item.Count") ? tbs::get_double(self, weight_key(a0).c_str()) : 0.0;
}

void call_000_SetWeight(void* self, int32_t a0, double a1) {
    tbm::Call call(kBoneType, "call_000_SetWeight", self, static_cast<int64_t>(a0), a1);
    if (call.threw() || !tbm::require_live(self) || !weight_index(a0) ||
        !tbm::require_room(static_cast<int64_t>(a0) + 1))
        return;
    for (int64_t i = tbs::get_int(self, "Item.Count"); i < a0; ++i) tbs::put(self, weight_key(i).c_str(), 0.0);
    tbs::put(self, weight_key(a0).c_str(), a1);
    if (a0 >= tbs::get_int(self, "Item.Count")) tbs::put(self, "Item.Count", static_cast<int64_t>(a0) + 1);
}

int32_t get_WeightCount(void* self) {
    tbm::Call call(kBoneType, "get_WeightCount", self);
    if (call.threw() || !tbm::require_live(self)) return 0;
    return static_cast<int32_t>(tbs::get_int(self, "Item.Count"));
}

TB_BINDING_OVERRIDE(kBoneType, {
    {"call_000_GetWeight", tbm::entry<&call_000_GetWeight>()},
    {"call_000_SetWeight", tbm::entry<&call_000_SetWeight>()},
    {"get_WeightCount", tbm::entry<&get_WeightCount>()},
});

// A pose keeps a bone pose per call of add_bone_pose, in order, in its
// bone_poses: the node, the matrix and whether it is local (the form without
// the flag gives a world matrix).
const char kPoseType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Pose_FD7D0633";

void add_bone_pose(void* self, void* node, const void* matrix, bool local) {
    if (node && !tbm::require_live(node)) return;
    const Own list = kept(self, "BonePoses", "8B4B1CEE");
    if (!list || !tbm::require_room(tbg::count_of(list.get()) + 1)) return;
    const Own pose = tbg::own(tb_object_new("Korvex.Kubrix.BonePose", 0));
    tbs::put_object(pose.get(), "Node", node);
    tbs::put_struct(pose.get(), "Matrix", matrix);
    tbs::put(pose.get(), "IsLocal", local);
    tbg::append(list.get(), tbg::Obj::from_arg(pose.get()));
}

void call_000_AddBonePose(void* self, void* a0, const void* a1, bool a2) {
    tbm::Call call(kPoseType, "call_000_AddBonePose", self, a0, tbs::VarArg{a1}, a2);
    if (call.threw() || !tbm::require_live(self)) return;
    add_bone_pose(self, a0, a1, a2);
}

void call_001_AddBonePose(void* self, void* a0, const void* a1) {
    tbm::Call call(kPoseType, "call_001_AddBonePose", self, a0, tbs::VarArg{a1});
    if (call.threw() || !tbm::require_live(self)) return;
    add_bone_pose(self, a0, a1, false);
}

TB_BINDING_OVERRIDE(kPoseType, {
    {"call_000_AddBonePose", tbm::entry<&call_000_AddBonePose>()},
    {"call_001_AddBonePose", tbm::entry<&call_001_AddBonePose>()},
});

// Named properties of an object.
std::string property_key(const void* name) {
    return "Property." + testbed::utf16_to_utf8(text_of(name));
}

void* call_000_GetProperty(void* self, const void* a0) {
    tbm::Call call(kObjectType, "call_000_GetProperty", self, tbs::StrArg{a0});
    if (call.threw() || !tbm::require_live(self)) return nullptr;
    if (is_null(a0)) {
        tbm::null_argument("property");
        return nullptr;
    }
    return tbs::get_variant(self, property_key(a0).c_str());
}

// The object's property collection (made on the first use).
Own properties_of(void* self) {
    return tbg::own(tbs::kept_object(kObjectType, "get_Properties", self, "Properties",
                                     "Korvex.Kubrix.PropertyCollection"));
}

void call_000_SetProperty(void* self, const void* a0, const void* a1) {
    tbm::Call call(kObjectType, "call_000_SetProperty", self, tbs::StrArg{a0}, tbs::VarArg{a1});
    if (call.threw() || !tbm::require_live(self)) return;
    if (is_null(a0)) {
        tbm::null_argument("property");
        return;
    }
    const std::string key = property_key(a0);
    // The value is read from Python once; the property collection's entry
    // takes a copy of what was kept.
    if (!tbs::put_variant(self, key.c_str(), a1)) return;
    const Own properties = properties_of(self);
    for (int64_t i = 0; i < element_count(properties.get()); ++i) {
        auto property = tbg::own(tb_prop_object(properties.get(), element_key(i).c_str()));
        if (name_of(property.get()) == text_of(a0)) {
            tbs::copy_variant(self, key.c_str(), property.get(), "Value");
            return;
        }
    }
    auto property = tbg::own(tb_object_new("Korvex.Kubrix.Property", 0));
    tbs::put_string(property.get(), "Name", a0);
    tbs::copy_variant(self, key.c_str(), property.get(), "Value");
    append_element(properties.get(), property.get());
}

// A property collection finds and removes its properties by name or as
// objects; what it holds is what its indexer, count and enumerator read.
const char kCollectionType[] = "WrpNs_Korvex.WrpNs_Kubrix.WrpCs_Property_751C85F6";

// The index of the first element of `self` that `matches`, or -1.
template <typename Match>
int64_t element_index(void* self, Match matches) {
    for (int64_t i = 0; i < element_count(self); ++i) {
        auto element = tbg::own(tb_prop_object(self, element_key(i).c_str()));
        if (element && matches(element.get())) return i;
    }
    return -1;
}

int64_t named_property(void* self, const void* name) {
    const std::u16string wanted = text_of(name);
    return element_index(self, [&](void* property) { return name_of(property) == wanted; });
}

// Removes the element at `index`, the later ones moving down by one.
bool remove_element(void* self, int64_t index) {
    if (index < 0) return false;
    const int64_t count = element_count(self);
    for (int64_t i = index; i + 1 < count; ++i) {
        auto next = tbg::own(tb_prop_object(self, element_key(i + 1).c_str()));
        tbs::put_object(self, element_key(i).c_str(), next.get());
    }
    tb_prop_remove(self, element_key(count - 1).c_str());
    tbs::put(self, "#count", count - 1);
    return true;
}

bool call_000_RemoveProperty(void* self, void* a0) {
    tbm::Call call(kCollectionType, "call_000_RemoveProperty", self, a0);
    if (call.threw() || !tbm::require_live(self)) return false;
    if (!a0) return false;
    return remove_element(self, element_index(self, [&](void* property) {
        return tb_handle_same_object(property, a0) != 0;
    }));
}

bool call_001_RemoveProperty(void* self, const void* a0) {
    tbm::Call call(kCollectionType, "call_001_RemoveProperty", self, tbs::StrArg{a0});
    if (call.threw() || !tbm::require_live(self) || is_null(a0)) return false;
    return remove_element(self, named_property(self, a0));
}

// The first property of that name in a property collection (a new handle),
// or null.
void* find_property(void* collection, const void* name) {
    if (is_null(name)) return nullptr;
    const int64_t index = named_property(collection, name);
    return index < 0 ? nullptr : tb_prop_object(collection, element_key(index).c_str());
}

void* call_000_FindProperty(void* self, const void* a0) {
    tbm::Call call(kCollectionType, "call_000_FindProperty", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kCollectionType, "call_000_FindProperty", self)) return nullptr;
    return find_property(self, a0);
}

// An object finds a property in its property collection.
void* object_FindProperty(void* self, const void* a0) {
    tbm::Call call(kObjectType, "call_000_FindProperty", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kObjectType, "call_000_FindProperty", self)) return nullptr;
    return find_property(properties_of(self).get(), a0);
}

TB_BINDING_OVERRIDE(kObjectType, {
    {"call_000_GetProperty", tbm::entry<&call_000_GetProperty>()},
    {"call_000_SetProperty", tbm::entry<&call_000_SetProperty>()},
    {"call_000_FindProperty", tbm::entry<&object_FindProperty>()},
});

TB_BINDING_OVERRIDE(kCollectionType, {
    {"call_000_RemoveProperty", tbm::entry<&call_000_RemoveProperty>()},
    {"call_001_RemoveProperty", tbm::entry<&call_001_RemoveProperty>()},
    {"call_000_FindProperty", tbm::entry<&call_000_FindProperty>()},
});

// Enumerable collections.
const char kChannelType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Animation.WrpCs_Animatio_498B9B5A";
const char kDeclarationType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Utilities.WrpCs_VertexDe_942F0380";

const tbs::ElementStore kChannelSequences("Korvex.Kubrix.Animation.AnimationChannel",
                                          "KeyframeSequences", "29AF0C10");
const char kFrames[] = "5ED1D8D0";
const tbs::ElementStore kSequenceFrames(kSequence, "KeyFrames", kFrames);

void call_000_AddKeyframeSequence(void* self, void* a0) {
    tbm::Call call(kChannelType, "call_000_AddKeyframeSequence", self, a0);
    if (call.threw() || !tbm::require_live(self)) return;
    append_object(tbg::own(kChannelSequences.of(self)), a0);
}

void add_key_frame(void* self, double time, float value, int64_t interpolation) {
    auto frame = tbg::own(tb_object_new("Korvex.Kubrix.Animation.KeyFrame", 0));
    tbs::put(frame.get(), "Time", time);
    tbs::put(frame.get(), "Value", static_cast<double>(value));
    tbs::put(frame.get(), "Interpolation", interpolation);
    // The frames stay in time order: a new frame goes after those of an
    // earlier or the same time.
    const Own list = tbg::own(kSequenceFrames.of(self));
    if (!list || !tbm::require_room(tbg::count_of(list.get()) + 1)) return;
    std::vector<tbg::Val> frames;
    for (int64_t i = 0; i < tbg::count_of(list.get()); ++i) frames.push_back(tbg::load(list.get(), i));
    auto later = frames.begin();
    while (later != frames.end() &&
           (later->null || !later->obj || tbs::get_double(later->obj.get(), "Time") <= time))
        ++later;
    frames.insert(later, tbg::Obj::from_arg(frame.get()));
    tbg::store_all(list.get(), frames);
}

void call_000_Add(void* self, double a0, float a1) {
    tbm::Call call(kSequenceType, "call_000_Add", self, a0, static_cast<double>(a1));
    if (call.threw() || !tbm::require_live(self)) return;
    add_key_frame(self, a0, a1, 0);
}

void call_001_Add(void* self, double a0, float a1, int32_t a2) {
    tbm::Call call(kSequenceType, "call_001_Add", self, a0, static_cast<double>(a1),
                   static_cast<int64_t>(a2));
    if (call.threw() || !tbm::require_live(self)) return;
    add_key_frame(self, a0, a1, a2);
}

void* call_000_AddField(void* self, int32_t a0, int32_t a1, int32_t a2, const void* a3) {
    tbm::Call call(kDeclarationType, "call_000_AddField", self, static_cast<int64_t>(a0),
                   static_cast<int64_t>(a1), static_cast<int64_t>(a2), tbs::StrArg{a3});
    if (!tbs::entered(call, kDeclarationType, "call_000_AddField", self)) return nullptr;
    void* field = tb_object_new("Korvex.Kubrix.Utilities.VertexField", 0);
    tbs::put(field, "DataType", static_cast<int64_t>(a0));
    tbs::put(field, "Semantic", static_cast<int64_t>(a1));
    tbs::put(field, "Index", static_cast<int64_t>(a2));
    tbs::put_string(field, "Alias", a3);
    append_element(self, field);
    return field;
}

void call_000_Clear(void* self) {
    tbm::Call call(kDeclarationType, "call_000_Clear", self);
    if (call.threw() || !tbm::require_live(self)) return;
    for (int64_t i = 0; i < element_count(self); ++i) tb_prop_remove(self, element_key(i).c_str());
    tbs::put(self, "#count", int64_t{0});
}

TB_BINDING_OVERRIDE(kChannelType,
                    {{"call_000_AddKeyframeSequence", tbm::entry<&call_000_AddKeyframeSequence>()}});
TB_BINDING_OVERRIDE(kSequenceType, {
    {"call_000_Add", tbm::entry<&call_000_Add>()},
    {"call_001_Add", tbm::entry<&call_001_Add>()},
});
TB_BINDING_OVERRIDE(kDeclarationType, {
    {"call_000_AddField", tbm::entry<&call_000_AddField>()},
    {"call_000_Clear", tbm::entry<&call_000_Clear>()},
});

// Bind points: a bind point keeps its channels in the order they were added
// ("Channel.<i>", counted in "ChannelsCount", which channels_count reads),
// each with its name, its default value, the component type it was given
// (none when it was added by its value alone: the stand-ins do not infer a
// type from a value) and its keyframe sequences. add_channel adds a channel
// of a new name (false for a null name or one already there); get_channel
// finds one by name (null when there is none); reset_channels removes them
// all. create_keyframe_sequence makes a sequence of that name belonging to
// the bind point; bind_keyframe_sequence adds a sequence to a channel's
// sequences (nothing for a channel not there), which then belongs to the
// bind point; get_keyframe_sequences answers a channel's sequences (the
// collection itself: a new empty one for a channel not there) and
// get_keyframe_sequence the first of them (null for none). The constructor
// keeps its property.
const char kBindPointType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Animation.WrpCs_BindPoin_E9794787";
const char kBindPointManaged[] = "Korvex.Kubrix.Animation.BindPoint";
const char kChannel[] = "Korvex.Kubrix.Animation.AnimationChannel";
const char kSequences[] = "29AF0C10";

std::string channel_key(int64_t index) { return "Channel." + std::to_string(index); }

// The channel of that name (a new handle), or none.
Own channel_named(void* self, const void* name) {
    if (is_null(name)) return {};
    const std::u16string wanted = text_of(name);
    for (int64_t i = 0; i < tbs::get_int(self, "ChannelsCount"); ++i) {
        Own channel = tbg::own(tbs::get_object(self, channel_key(i).c_str()));
        if (channel && name_of(channel.get()) == wanted) return channel;
    }
    return {};
}

bool add_channel(void* self, const void* name, void* type, const void* value) {
    if (is_null(name) || channel_named(self, name)) return false;
    const int64_t count = tbs::get_int(self, "ChannelsCount");
    if (!tbm::require_room(count + 1)) return false;
    const Own channel = tbg::own(tb_object_new(kChannel, 0));
    tbs::put_string(channel.get(), "Name", name);
    if (value && !tbs::put_variant(channel.get(), "DefaultValue", value)) return false;
    if (type) tbs::put_object(channel.get(), "ComponentType", type);
    tbs::put_object(self, channel_key(count).c_str(), channel.get());
    tbs::put(self, "ChannelsCount", count + 1);
    return true;
}

void* ctor_000_BindPoint(void* a0, void* a1) {
    tbm::Call call(kBindPointType, "ctor_000_BindPoint", a0, a1);
    if (call.threw() && !tbs::despite_throw(kBindPointType, "ctor_000_BindPoint")) return nullptr;
    if ((a0 && !tbm::require_live(a0)) || (a1 && !tbm::require_live(a1))) return nullptr;
    void* self = tb_object_new(kBindPointManaged, 0);
    if (a1) tbs::put_object(self, "Property", a1);
    return self;
}

bool call_000_AddChannel(void* self, const void* a0, const void* a1) {
    tbm::Call call(kBindPointType, "call_000_AddChannel", self, tbs::StrArg{a0}, tbs::VarArg{a1});
    if (call.threw() || !tbm::require_live(self)) return false;
    const bool added = add_channel(self, a0, nullptr, a1);
    return tbs::result_int(kBindPointType, "AddChannel", added) != 0;
}

bool call_001_AddChannel(void* self, const void* a0, void* a1, const void* a2) {
    tbm::Call call(kBindPointType, "call_001_AddChannel", self, tbs::StrArg{a0}, a1,
                   tbs::VarArg{a2});
    if (call.threw() || !tbm::require_live(self) || (a1 && !tbm::require_live(a1))) return false;
    const bool added = add_channel(self, a0, a1, a2);
    return tbs::result_int(kBindPointType, "AddChannel", added) != 0;
}

void* call_000_GetChannel(void* self, const void* a0) {
    tbm::Call call(kBindPointType, "call_000_GetChannel", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kBindPointType, "call_000_GetChannel", self)) return nullptr;
    if (tb_scripted_result(kBindPointType, "GetChannel"))
        return tbs::result_object(kBindPointType, "GetChannel", kChannel);
    const Own channel = channel_named(self, a0);
    return channel ? tb_handle_dup(channel.get()) : nullptr;
}

void call_000_ResetChannels(void* self) {
    tbm::Call call(kBindPointType, "call_000_ResetChannels", self);
    if (call.threw() || !tbm::require_live(self)) return;
    for (int64_t i = 0; i < tbs::get_int(self, "ChannelsCount"); ++i)
        tb_prop_remove(self, channel_key(i).c_str());
    tbs::put(self, "ChannelsCount", int64_t{0});
}

Own sequences_of(const Own& channel) {
    return channel ? tbg::own(kChannelSequences.of(channel.get())) : Own();
}

void* call_000_CreateKeyframeSequence(void* self, const void* a0) {
    tbm::Call call(kBindPointType, "call_000_CreateKeyframeSequence", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kBindPointType, "call_000_CreateKeyframeSequence", self))
        return nullptr;
    void* sequence = named_object(kSequence, a0);
    link_weakly(sequence, self);
    return sequence;
}

void call_000_BindKeyframeSequence(void* self, const void* a0, void* a1) {
    tbm::Call call(kBindPointType, "call_000_BindKeyframeSequence", self, tbs::StrArg{a0}, a1);
    if (call.threw() || !tbm::require_live(self)) return;
    if (!a1) {
        tbm::null_argument("sequence");
        return;
    }
    if (!tbm::require_live(a1)) return;
    const Own list = sequences_of(channel_named(self, a0));
    if (!list) return;
    append_object(list, a1);
    link_weakly(a1, self);
}

void* point_sequence(void* self, const void* a0) {
    tbm::Call call(kBindPointType, "call_000_GetKeyframeSequence", self, tbs::StrArg{a0});
    if (!tbs::entered(call, kBindPointType, "call_000_GetKeyframeSequence", self)) return nullptr;
    if (tb_scripted_result(kBindPointType, "GetKeyframeSequence"))
        return tbs::result_object(kBindPointType, "GetKeyframeSequence", kSequence);
    return first_of(sequences_of(channel_named(self, a0)));
}

void call_000_GetKeyframeSequences(void* self, const void* a0, void* out) {
    tbm::Call call(kBindPointType, "call_000_GetKeyframeSequences", self, tbs::StrArg{a0},
                   tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(tbg::PyCollectionArg));
    if (!tbs::entered(call, kBindPointType, "call_000_GetKeyframeSequences", self)) return;
    const Own list = sequences_of(channel_named(self, a0));
    if (!list) {
        tbs::result_list(kBindPointType, "GetKeyframeSequences", kSequences, out, tbs::kIList);
        return;
    }
    tbs::return_list(tb_handle_dup(list.get()), out);
}

TB_BINDING_OVERRIDE(kBindPointType, {
    {"ctor_000_BindPoint", tbm::entry<&ctor_000_BindPoint>()},
    {"call_000_AddChannel", tbm::entry<&call_000_AddChannel>()},
    {"call_001_AddChannel", tbm::entry<&call_001_AddChannel>()},
    {"call_000_GetChannel", tbm::entry<&call_000_GetChannel>()},
    {"call_000_ResetChannels", tbm::entry<&call_000_ResetChannels>()},
    {"call_000_CreateKeyframeSequence", tbm::entry<&call_000_CreateKeyframeSequence>()},
    {"call_000_BindKeyframeSequence", tbm::entry<&call_000_BindKeyframeSequence>()},
    {"call_000_GetKeyframeSequence", tbm::entry<&point_sequence>()},
    {"call_000_GetKeyframeSequences", tbm::entry<&call_000_GetKeyframeSequences>()},
});

// An animation node keeps its bind points in its bind_points, each bound to
// a property of a target object: named as the property, keeping the target
// ("Target", null for none) and a Property of that name. create_bind_point
// adds one; get_bind_point finds the first for (target, property name),
// adding one when asked to create it (null otherwise); find_bind_point finds
// the first of a name. get_keyframe_sequence answers the first sequence of
// the bind point's channel of that name (the property's name when no channel
// is named), adding what is missing when asked to create it (the sequence
// named as the channel, belonging to the bind point). So the sequences, the
// bind points and their targets are all reachable from the scene, and a
// scene file keeps them.
const char kAnimationNodeType[] =
    "WrpNs_Korvex.WrpNs_Kubrix.WrpNs_Animation.WrpCs_Animatio_FACCC928";

const char kBindPoints[] = "E9794787";
Own bind_points(void* self) { return kept(self, "BindPoints", kBindPoints); }

bool binds(void* point, void* target, const std::optional<std::u16string>& property) {
    const Own bound = tbg::own(tbs::get_object(point, "Target"));
    const bool same = bound ? target && tb_handle_same_object(bound.get(), target) : !target;
    return same && name_of(point) == property;
}

void* new_bind_point(void* self, void* target, const void* property) {
    const Own list = bind_points(self);
    if (!list || !tbm::require_room(tbg::count_of(list.get()) + 1)) return nullptr;
    void* point = named_object(kBindPointManaged, property);
    tbs::put_object(point, "Target", target);
    const Own bound = tbg::own(named_object("Korvex.Kubrix.Property", property));
    tbs::put_object(point, "Property", bound.get());
    tbg::append(list.get(), tbg::Obj::from_arg(point));
    return point;
}

// The bind point of (target, property) (a new handle), made when asked.
Own bind_point(void* self, void* target, const void* property, bool create) {
    if (target && !tbm::require_live(target)) return {};
    const auto wanted = tbs::string_text(property);
    for (const Own& point : objects_of(bind_points(self)))
        if (binds(point.get(), target, wanted)) return point;
    return create ? tbg::own(new_bind_point(self, target, property)) : Own();
}

void* keyframe_sequence(void* self, void* target, const void* property, const void* channel,
                        bool create) {
    const Own point = bind_point(self, target, property, create);
    if (!point) return nullptr;
    const void* name = channel ? channel : property;
    Own found = channel_named(point.get(), name);
    if (!found && create && add_channel(point.get(), name, nullptr, nullptr))
        found = channel_named(point.get(), name);
    const Own list = sequences_of(found);
    if (void* sequence = first_of(list)) return sequence;
    if (!list || !create || !tbm::require_room(tbg::count_of(list.get()) + 1)) return nullptr;
    void* sequence = named_object(kSequence, name);
    append_object(list, sequence);
    link_weakly(sequence, point.get());
    return sequence;
}

void* call_000_GetKeyframeSequence(void* self, void* a0, const void* a1, const void* a2, bool a3) {
    tbm::Call call(kAnimationNodeType, "call_000_GetKeyframeSequence", self, a0, tbs::StrArg{a1},
                   tbs::StrArg{a2}, a3);
    if (!tbs::entered(call, kAnimationNodeType, "call_000_GetKeyframeSequence", self))
        return nullptr;
    return keyframe_sequence(self, a0, a1, a2, a3);
}

void* call_001_GetKeyframeSequence(void* self, void* a0, const void* a1, bool a2) {
    tbm::Call call(kAnimationNodeType, "call_001_GetKeyframeSequence", self, a0, tbs::StrArg{a1}, a2);
    if (!tbs::entered(call, kAnimationNodeType, "call_001_GetKeyframeSequence", self))
        return nullptr;
    return keyframe_sequence(self, a0, a1, nullptr, a2);
}

void* call_000_GetBindPoint(void* self, void* a0, const void* a1, bool a2) {
    tbm::Call call(kAnimationNodeType, "call_000_GetBindPoint", self, a0, tbs::StrArg{a1}, a2);
    if (!tbs::entered(call, kAnimationNodeType, "call_000_GetBindPoint", self)) return nullptr;
    const Own point = bind_point(self, a0, a1, a2);
    return point ? tb_handle_dup(point.get()) : nullptr;
}

void* call_000_CreateBindPoint(void* self, void* a0, const void* a1) {
    tbm::Call call(kAnimationNodeType, "call_000_CreateBindPoint", self, a0, tbs::StrArg{a1});
    if (!tbs::entered(call, kAnimationNodeType, "call_000_CreateBindPoint", self) ||
        (a0 && !tbm::require_live(a0)))
        return nullptr;
    return new_bind_point(self, a0, a1);
}

const char kFindBindPoint[] = "call_000_FindBindPoint";

TB_BINDING_OVERRIDE(kAnimationNodeType, {
    {"call_000_GetKeyframeSequence", tbm::entry<&call_000_GetKeyframeSequence>()},
    {"call_001_GetKeyframeSequence", tbm::entry<&call_001_GetKeyframeSequence>()},
    {"call_000_GetBindPoint", tbm::entry<&call_000_GetBindPoint>()},
    {"call_000_CreateBindPoint", tbm::entry<&call_000_CreateBindPoint>()},
    {kFindBindPoint, tbm::entry<&find_named<kAnimationNodeType, kFindBindPoint, bind_points>>()},
});

// ToString of a node: "Node(<its name>)".
std::u16string node_text(void* self) {
    return u"Node(" + name_of(self).value_or(std::u16string()) + u")";
}

TB_TO_STRING(kNode, &node_text);

}  // namespace

const std::vector<tbsg::Link>& tbsg::links() {
    const auto list = [](const char* m8) {
        return std::string(tbg::find_list_row(m8, tbs::kIList)->list_type);
    };
    static const std::vector<Link> table = {
        {kSceneManaged, "RootNode", false, kNode, false, false},
        {kNode, "ChildNodes", false, list(kNodes), true, true},
        {kNode, "Entities", false, list(kEntities), true, false},
        {kNode, "Materials", false, list(kMaterials), true, false},
        {kSceneManaged, "AnimationClips", false, list(kClips), true, false},
        {kClip, "Animations", false, list(kAnimationNodes), true, false},
        {kAnimationNode, "BindPoints", false, list(kBindPoints), true, false},
        {kBindPointManaged, "Channel.", true, kChannel, true, false},
        {kChannel, "KeyframeSequences", false, list(kSequences), true, false},
        {kSequence, "KeyFrames", false, list(kFrames), true, false},
    };
    return table;
}

void tbsg::restore_links(void* object) {
    if (tb_type_is_assignable(kBindPointManaged, tb_handle_type_name(object))) {
        for (int64_t i = 0; i < tbs::get_int(object, "ChannelsCount"); ++i) {
            const Own channel = tbg::own(tbs::get_object(object, channel_key(i).c_str()));
            for (const Own& sequence : objects_of(sequences_of(channel)))
                link_weakly(sequence.get(), object);
        }
    }
    if (!is_node(object)) return;
    for (const Own& entity : objects_of(::entities(object))) hold(object, entity.get());
    if (const Own list = ::children(object)) take_children(object, list.get(), objects_of(list));
}

void* tbsg::parent(void* node) {
    const Own parent = parent_of(node);
    return parent ? tb_handle_dup(parent.get()) : nullptr;
}

std::vector<std::shared_ptr<void>> tbsg::children(void* node) {
    return objects_of(::children(node));
}

std::vector<std::shared_ptr<void>> tbsg::entities(void* node) {
    return objects_of(::entities(node));
}

void* tbsg::material(void* node) { return first_of(::materials(node)); }
