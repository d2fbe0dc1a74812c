/*
 * Builds live node trees from JSON descriptions and writes live trees back to JSON; cloning a node
 * is the two run back to back. A build first creates nodes and components while queuing references
 * and authored calls, then resolves the queue once the tree stands, because a reference may point
 * at a node made later. Templates nested inside a template get their own context and root but
 * share one error list and one set of limits. Problems are collected rather than thrown, and a
 * single one discards the whole tree and yields null.
 */
#include "engine/assets/Prefab.h"

#include <algorithm>
#include <map>

#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/json/Json.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Path of `target` from `root` as child indexes, or nullopt when it is outside the subtree.
std::optional<std::vector<size_t>> IndexPath(const Node* root, const Node* target) {
  // Indexes are gathered while climbing, hence the reversal. For the second child of the root's
  // first child the climb records 1 then 0, giving [0, 1]; the root itself gives an empty path.
  std::vector<size_t> path;
  for (const Node* n = target; n; n = n->parent()) {
    if (n == root) {
      std::reverse(path.begin(), path.end());
      return path;
    }
    path.push_back(n->GetSiblingIndex());
  }
  return std::nullopt;
}

Node* FindByNamePath(Node* root, const std::string& path) {
  if (path.empty() || path == ".") return root;
  return root->Find(path);
}

// Finds a root of the active or the persistent scene by name, then a '/' path below it.
Node* FindAbsolute(const std::string& path) {
  Engine& engine = Engine::Current();
  // "/UI/Panel/Title" splits into the root name "UI" and the remainder "Panel/Title"; "/UI" leaves
  // the remainder empty, which `FindByNamePath` reads as the root itself.
  std::string rest = path.substr(1);
  std::string first = rest.substr(0, rest.find('/'));
  std::string below = rest.size() > first.size() ? rest.substr(first.size() + 1) : "";
  // The active scene is searched before the persistent one. Root names may repeat, so a root that
  // lacks the remaining path does not end the search.
  for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
    for (Node* root : scene->GetRootGameObjects())
      if (root->name == first) {
        Node* found = FindByNamePath(root, below);
        if (found) return found;
      }
  return nullptr;
}

// Returns the first match in component order. The test is `isInstance`, so callers that need the
// exact type have to compare it themselves, as `ApplyComponents` does.
Component* FindComponentOfType(Node* node, const std::string& typeName) {
  const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
  if (!info) return nullptr;
  for (Component* c : node->components())
    if (info->isInstance(c)) return c;
  return nullptr;
}

// Bounds of one build over all the templates it expands: the chain of templates being expanded (a
// template met again on its own chain is a cycle), the nesting depth, and the nodes made so far (checked
// before each node is made, so a template that multiplies stops before the memory grows).
struct Expansion {
  // Holds the path of each template now being expanded, outermost first. Entries are popped when a
  // nested template is done, so siblings may use the same template without counting as a cycle.
  std::vector<std::string> chain;
  size_t nodes = 0;
  bool stopped = false;  // a limit was hit: no further node is made
};

// Resolves references and authored calls of one template build once the whole tree exists.
class BuildContext final : public SerializationContext {
 public:
  BuildContext(std::string source, std::vector<std::string>& errors, Expansion& expansion)
      : expansion(expansion), _source(std::move(source)), _errors(errors) {}

  // A reference shared with nested contexts, so the limits cover the complete build and not one
  // template at a time.
  Expansion& expansion;

  Node* root = nullptr;
  // Objects outside a cloned subtree, keyed by instance id. The life token is kept beside the raw
  // pointer so that `Resolve` can tell whether the object still exists before handing the pointer
  // out.
  std::map<uint64_t, std::pair<Object*, std::shared_ptr<LifeToken>>> externals;

  Json WriteReference(const Object*) override { return nullptr; }

  // The JSON value is copied into the closure, while `assign` runs later in `Finish`. Whatever
  // `assign` writes to must therefore still be in place at that point.
  void ReadReference(const Json& value, std::function<void(Object*)> assign) override {
    _deferred.push_back([this, value, assign = std::move(assign)] { assign(Resolve(value)); });
  }

  std::shared_ptr<Asset> LoadAsset(const std::string& path) override {
    return Engine::Current().resources().LoadAsset(path);
  }

  // Keeps the address of the list, not a copy, because `Bind` fills in `bound` on the component's
  // own entries. The list must not move or be destroyed before `Finish`.
  void BindCalls(std::vector<PersistentCall>& calls) override { _calls.push_back(&calls); }

  // Must run after the tree is complete and `root` is set. References go first, then calls; both
  // queues are emptied, so a second run would do nothing.
  void Finish() {
    for (auto& fn : _deferred) fn();
    _deferred.clear();
    for (auto* list : _calls)
      for (auto& call : *list) Bind(call);
    _calls.clear();
  }

 private:
  // Accepts three forms: an authored path string, and the "$id" and "$path" objects that
  // `CloneWriteContext` writes. An authored path that finds nothing is an error and fails the
  // build, whereas a vanished external object or a bad index path just gives null.
  Object* Resolve(const Json& value) {
    if (!root) return nullptr;
    if (value.is_string()) {
      std::string text = value.get<std::string>();
      std::string path = text, type;
      // "Panel/Title#Text" splits into the path "Panel/Title" and the component type "Text".
      // "#Text" leaves an empty path and so means a component on the root; without '#' the node
      // itself is the result.
      if (auto hash = text.find('#'); hash != std::string::npos) {
        path = text.substr(0, hash);
        type = text.substr(hash + 1);
      }
      Node* node = (!path.empty() && path[0] == '/') ? FindAbsolute(path) : FindByNamePath(root, path);
      if (!node) {
        _errors.push_back(_source + ": reference \"" + text + "\" finds no node");
        return nullptr;
      }
      if (type.empty()) return node;
      Component* c = FindComponentOfType(node, type);
      if (!c) _errors.push_back(_source + ": reference \"" + text + "\" finds no " + type);
      return c;
    }
    if (value.is_object() && value.contains("$id")) {
      if (!value["$id"].is_number_unsigned()) {
        _errors.push_back(_source + ": reference $id: expected an object id");
        return nullptr;
      }
      auto it = externals.find(value["$id"].get<uint64_t>());
      if (it == externals.end() || !it->second.second->alive) return nullptr;
      return it->second.first;
    }
    if (value.is_object() && value.contains("$path")) {
      Node* node = root;
      if (!value["$path"].is_array()) return nullptr;
      // Follows child indexes down from the root, so [0, 1] is the second child of the first
      // child. An empty array leaves the root as the result.
      for (auto& index : value["$path"]) {
        if (!index.is_number_unsigned()) return nullptr;
        size_t i = index.get<size_t>();
        if (!node || i >= node->childCount()) return nullptr;
        node = node->GetChild(i);
      }
      if (!node) return nullptr;
      if (value.contains("$component")) {
        auto comps = node->components();
        if (!value["$component"].is_number_unsigned()) return nullptr;
        size_t k = value["$component"].get<size_t>();
        return k < comps.size() ? comps[k] : nullptr;
      }
      return node;
    }
    _errors.push_back(_source + ": a reference is a path string");
    return nullptr;
  }

  // Turns an authored call into a closure. Targets starting with '/' lie outside the template and
  // are searched again at each invocation, so they may appear after the build; relative targets
  // are looked up now, and a missing one fails the build.
  void Bind(PersistentCall& call) {
    bool absolute = !call.target.empty() && call.target[0] == '/';
    if (call.type == "Node" || call.type.empty()) {
      if (call.method != "SetActive") {
        _errors.push_back(_source + ": calls on a node support only SetActive (got \"" + call.method + "\")");
        return;
      }
      // An argument that is not a bool counts as false, so such a call deactivates its target.
      bool value = std::holds_alternative<bool>(call.argument) && std::get<bool>(call.argument);
      if (absolute) {
        std::string target = call.target;
        call.bound = [target, value] {
          if (Node* n = FindAbsolute(target)) n->SetActive(value);
        };
        return;
      }
      Node* node = FindByNamePath(root, call.target);
      if (!node) {
        _errors.push_back(_source + ": call target \"" + call.target + "\" finds no node");
        return;
      }
      // The closure holds a `Ref` and tests it before use, so the call is skipped once the
      // reference is empty.
      Ref<Node> ref(node);
      call.bound = [ref, value] {
        if (ref) ref->SetActive(value);
      };
      return;
    }
    const TypeInfo* info = TypeRegistry::Instance().Find(call.type);
    if (!info) {
      _errors.push_back(_source + ": call type \"" + call.type + "\" is not registered");
      return;
    }
    auto action = info->actions.find(call.method);
    if (action == info->actions.end()) {
      _errors.push_back(_source + ": " + call.type + " has no action \"" + call.method + "\"");
      return;
    }
    // The function, argument and type are copied so that the closure does not depend on `call`,
    // which lives in a component's list.
    ActionFn fn = action->second;
    CallArgument argument = call.argument;
    std::string type = call.type;
    if (absolute) {
      std::string target = call.target;
      call.bound = [target, type, fn, argument] {
        Node* n = FindAbsolute(target);
        Component* c = n ? FindComponentOfType(n, type) : nullptr;
        // An absent target is not known until the call is made, too late to fail the build, so it
        // is logged instead.
        if (c) fn(c, argument);
        else Log::Warning("Authored call: " + target + "#" + type + " not found");
      };
      return;
    }
    Node* node = FindByNamePath(root, call.target);
    Component* component = node ? FindComponentOfType(node, call.type) : nullptr;
    if (!component) {
      _errors.push_back(_source + ": call target \"" + call.target + "#" + call.type + "\" not found");
      return;
    }
    Ref<Component> ref(component);
    call.bound = [ref, fn, argument] {
      if (ref) fn(ref.Get(), argument);
    };
  }

  std::string _source;
  std::vector<std::string>& _errors;
  std::vector<std::function<void()>> _deferred;
  std::vector<std::vector<PersistentCall>*> _calls;
};

// Writes references of a subtree being cloned: inside as index paths, outside as external ids.
class CloneWriteContext final : public SerializationContext {
 public:
  explicit CloneWriteContext(const Node* root) : _root(root) {}
  std::map<uint64_t, std::pair<Object*, std::shared_ptr<LifeToken>>> externals;

  // References inside the cloned subtree become index paths, which lead to the matching node in
  // the copy. Component 2 on the root's first child is written as {"$path": [0], "$component": 2}.
  // Other objects are written by id, so the copy refers to the same object as the original.
  Json WriteReference(const Object* object) override {
    if (!object) return nullptr;
    const Node* node = dynamic_cast<const Node*>(object);
    const Component* component = dynamic_cast<const Component*>(object);
    if (component) node = component->node();
    if (node) {
      if (auto path = IndexPath(_root, node)) {
        Json j = Json::object();
        j["$path"] = *path;
        if (component) {
          auto comps = node->components();
          for (size_t k = 0; k < comps.size(); ++k)
            if (comps[k] == component) j["$component"] = k;
        }
        return j;
      }
    }
    Object* mutableObject = const_cast<Object*>(object);
    // The build step receives this table through `BuildWithContext`; without it an "$id" cannot be
    // turned back into an object.
    externals[object->InstanceId()] = {mutableObject, object->Life()};
    return Json{{"$id", object->InstanceId()}};
  }
  // This context serves writing, so the reading hooks for references and calls do nothing.
  void ReadReference(const Json&, std::function<void(Object*)>) override {}
  std::shared_ptr<Asset> LoadAsset(const std::string& path) override {
    return Engine::Current().resources().LoadAsset(path);
  }
  void BindCalls(std::vector<PersistentCall>&) override {}

 private:
  const Node* _root;
};

void ApplyNodeMembers(Node* node, const Json& j, BuildContext& ctx, const std::string& where,
                      std::vector<std::string>& errors);
Node* BuildNode(const Json& j, Node* parent, BuildContext& ctx, const std::string& where,
                std::vector<std::string>& errors, int depth);

// A missing key leaves the setter uncalled, so the node keeps the value it has, which matters when
// overriding a nested template. A present key needs exactly three numbers: [1, 2] is reported, and
// no part of it is applied.
void ReadVec3(const Json& j, const char* key, const std::string& where, std::vector<std::string>& errors,
              const std::function<void(glm::vec3)>& set) {
  auto it = j.find(key);
  if (it == j.end()) return;
  glm::vec3 v(0.0f);
  if (!it->is_array() || it->size() != 3 || !ToFloat((*it)[0], v.x) || !ToFloat((*it)[1], v.y) || !ToFloat((*it)[2], v.z)) {
    errors.push_back(where + "/" + key + ": expected [x, y, z]");
    return;
  }
  set(v);
}

// Applies a component list to a node. A bad entry is reported and skipped while the rest are still
// processed, so one build attempt can show several mistakes together.
void ApplyComponents(Node* node, const Json& list, BuildContext& ctx, const std::string& where,
                     std::vector<std::string>& errors, bool mergeExisting) {
  if (!list.is_array()) {
    errors.push_back(where + "/components: expected an array");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    std::string at = where + "/components/" + std::to_string(i);
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      errors.push_back(at + ": a component needs a \"type\"");
      continue;
    }
    std::string type = entry["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    if (!info || !info->isComponent || !info->create) {
      errors.push_back(at + "/type: unknown component type \"" + type + "\"");
      continue;
    }
    // Merging lets an override or patch change fields of a component the nested template already
    // made, instead of adding a second one beside it.
    Component* component = mergeExisting ? FindComponentOfType(node, type) : nullptr;
    // `isInstance` can also match a derived class; such a match is dropped, because the entry
    // names the exact type to be filled in.
    if (component && info->type != std::type_index(typeid(*component))) component = nullptr;
    if (!component) {
      std::unique_ptr<Object> made = info->create();
      auto* raw = dynamic_cast<Component*>(made.get());
      if (!raw) {
        errors.push_back(at + "/type: \"" + type + "\" is not a component");
        continue;
      }
      // Ownership is given up after the cast has succeeded. Until then `made` still frees the
      // object, as it does on the error path above.
      made.release();
      component = node->AddComponent(std::unique_ptr<Component>(raw), info->executionOrder);
    }
    // Applies to behaviours; on other components, or with a value that is not a boolean, the key
    // is ignored.
    if (auto e = entry.find("enabled"); e != entry.end()) {
      if (auto* b = dynamic_cast<Behaviour*>(component); b && e->is_boolean()) b->SetEnabled(e->get<bool>());
    }
    if (info->read) {
      // Passing `ctx` is what queues the component's references and calls. `at` becomes the prefix
      // of its messages, for example "Window/children/0/components/1".
      JsonReader reader(entry, errors, &ctx, at);
      info->read(component, reader);
    }
  }
}

// Touches just the keys that are present, which lets the same function fill a new node, override
// the root of a nested template and patch a node inside it. "active" and "children" are left to
// the caller.
void ApplyNodeMembers(Node* node, const Json& j, BuildContext& ctx, const std::string& where,
                      std::vector<std::string>& errors) {
  if (auto it = j.find("name"); it != j.end() && it->is_string()) node->name = it->get<std::string>();
  if (auto it = j.find("tag"); it != j.end() && it->is_string()) node->tag = it->get<std::string>();
  if (auto it = j.find("layer"); it != j.end()) {
    if (it->is_number_integer()) {
      node->SetLayer(it->get<int>());
    } else if (it->is_string()) {
      int index = Engine::Current().settings().LayerIndex(it->get<std::string>());
      if (index < 0) errors.push_back(where + "/layer: unknown layer \"" + it->get<std::string>() + "\"");
      else node->SetLayer(index);
    }
  }
  ReadVec3(j, "position", where, errors, [node](glm::vec3 p) { node->SetLocalPosition(p); });
  if (auto it = j.find("rotation"); it != j.end()) {
    glm::quat q(1, 0, 0, 0);
    // A separate list shows whether this one read failed, since the shared list may already hold
    // older errors. The null context is enough because a rotation contains no references.
    std::vector<std::string> rotationErrors;
    JsonReader reader(j, rotationErrors, nullptr, where);
    reader("rotation", q);
    if (rotationErrors.empty()) node->SetLocalRotation(q);
    else errors.insert(errors.end(), rotationErrors.begin(), rotationErrors.end());
  }
  ReadVec3(j, "scale", where, errors, [node](glm::vec3 s) { node->SetLocalScale(s); });
  if (auto it = j.find("components"); it != j.end()) ApplyComponents(node, *it, ctx, where, errors, true);
}

// Builds one node and its subtree under `parent`, either fresh or from the template named by
// "prefab". Each path that returns null has an error recorded, now or when `stopped` was set, so
// callers may ignore the result without losing the failure.
Node* BuildNode(const Json& j, Node* parent, BuildContext& ctx, const std::string& where,
                std::vector<std::string>& errors, int depth) {
  Expansion& expansion = ctx.expansion;
  if (expansion.stopped) return nullptr;
  if (depth > MAX_TEMPLATE_DEPTH) {
    errors.push_back(where + ": nodes nest deeper than " + std::to_string(MAX_TEMPLATE_DEPTH) + " levels");
    expansion.stopped = true;
    return nullptr;
  }
  // Checked before creation and counted at creation, so exactly `MAX_TEMPLATE_NODES` nodes are
  // allowed. A "prefab" entry is not counted itself; the root its template creates is.
  if (expansion.nodes >= MAX_TEMPLATE_NODES) {
    errors.push_back(where + ": the build makes more than " + std::to_string(MAX_TEMPLATE_NODES) + " nodes");
    expansion.stopped = true;
    return nullptr;
  }
  if (!j.is_object()) {
    errors.push_back(where + ": a node is a JSON object");
    return nullptr;
  }
  Node* node = nullptr;
  if (auto it = j.find("prefab"); it != j.end()) {
    if (!it->is_string()) {
      errors.push_back(where + "/prefab: expected a resource path");
      return nullptr;
    }
    std::string path = it->get<std::string>();
    // If A nests B and B nests A, the chain holds A and B when A turns up again, and the message
    // reads "A -> B -> A". Stopping here ends the build instead of recursing down to the depth
    // limit.
    if (std::find(expansion.chain.begin(), expansion.chain.end(), path) != expansion.chain.end()) {
      std::string cycle;
      for (const auto& link : expansion.chain) cycle += link + " -> ";
      errors.push_back(where + "/prefab: template cycle: " + cycle + path);
      expansion.stopped = true;
      return nullptr;
    }
    auto prefab = Engine::Current().resources().Load<Prefab>(path);
    if (!prefab) {
      errors.push_back(where + "/prefab: no template at \"" + path + "\"");
      return nullptr;
    }
    // The nested template resolves relative paths from its own root, so it behaves the same
    // wherever it is placed. The instance is one level deeper: an entry at depth 3 builds the
    // template's root at depth 4.
    BuildContext nested(path, errors, expansion);
    expansion.chain.push_back(path);
    node = BuildNode(prefab->root, parent, nested, path, errors, depth + 1);
    expansion.chain.pop_back();
    if (!node) return nullptr;
    nested.root = node;
    // Has to come before the overrides and patches below, which may rename nodes that the
    // template's own paths rely on.
    nested.Finish();
    // Covers an outer template whose root is itself a "prefab" entry.
    if (ctx.root == nullptr) ctx.root = node;
    // Overrides use the outer context, so paths written in them start at the outer template's root
    // and not at this instance.
    ApplyNodeMembers(node, j, ctx, where, errors);
    if (auto patch = j.find("patch"); patch != j.end()) {
      if (!patch->is_object()) {
        errors.push_back(where + "/patch: expected an object of node paths");
      } else {
        // Keys are node paths below the instance, with "." for its root. An unknown path is an
        // error, so renaming a node in a template makes the builds that patch it fail.
        for (auto p = patch->begin(); p != patch->end(); ++p) {
          Node* target = FindByNamePath(node, p.key());
          if (!target) {
            errors.push_back(where + "/patch/" + p.key() + ": no such node in \"" + path + "\"");
            continue;
          }
          ApplyNodeMembers(target, p.value(), ctx, where + "/patch/" + p.key(), errors);
          // Needed here because `ApplyNodeMembers` leaves "active" alone.
          if (auto a = p.value().find("active"); a != p.value().end() && a->is_boolean()) target->SetActive(a->get<bool>());
        }
      }
    }
  } else {
    auto name = j.find("name");
    ++expansion.nodes;
    node = Node::Create(name != j.end() && name->is_string() ? name->get<std::string>() : "Node", parent);
    if (ctx.root == nullptr) ctx.root = node;
    ApplyNodeMembers(node, j, ctx, where, errors);
  }
  // On a nested template these children are added to the ones the template already created, and
  // patches cannot address them because patching is done by now.
  if (auto children = j.find("children"); children != j.end()) {
    if (!children->is_array()) {
      errors.push_back(where + "/children: expected an array");
    } else {
      for (size_t i = 0; i < children->size() && !expansion.stopped; ++i)
        BuildNode((*children)[i], node, ctx, where + "/children/" + std::to_string(i), errors, depth + 1);
    }
  }
  // Handled last, when the node's components and children exist. For a nested template it replaces
  // the state set by the template's own root.
  if (auto a = j.find("active"); a != j.end()) {
    if (a->is_boolean()) node->SetActive(a->get<bool>());
    else errors.push_back(where + "/active: expected true or false");
  }
  return node;
}

// Limits the message to eight errors; eleven errors give the first eight followed by "; and 3
// more".
std::string Join(const std::vector<std::string>& errors) {
  std::string out;
  for (size_t i = 0; i < errors.size() && i < 8; ++i) out += (i ? "; " : "") + errors[i];
  if (errors.size() > 8) out += "; and " + std::to_string(errors.size() - 8) + " more";
  return out;
}

// Runs a complete build and is the shared path behind templates, raw JSON and clones. When it
// returns null, `error` holds the reason.
Node* BuildWithContext(const Json& description, Node* parent, const std::string& source, std::string& error,
                       const std::map<uint64_t, std::pair<Object*, std::shared_ptr<LifeToken>>>* externals) {
  Engine& engine = Engine::Current();
  std::vector<std::string> errors;
  Expansion expansion;
  // The outermost source starts the chain, so a template that nests itself is caught at the first
  // nesting.
  expansion.chain.push_back(source);
  BuildContext ctx(source, errors, expansion);
  if (externals) ctx.externals = *externals;
  // Must be matched by one `EndBuild` on both exits: with the finished root, or with null once the
  // partial tree has been destroyed.
  engine.BeginBuild();
  Node* root = BuildNode(description, parent, ctx, source, errors, 0);
  if (root) {
    ctx.root = root;
    ctx.Finish();
  }
  if (!errors.empty()) {
    if (root) engine.DestroyImmediate(root);
    engine.EndBuild(nullptr);
    error = Join(errors);
    return nullptr;
  }
  engine.EndBuild(root);
  return root;
}

}  // namespace

// Hands the error text to the caller, whereas the `Instantiate` functions log it and return null.
Node* BuildFromJson(const Json& description, Node* parent, const std::string& source, std::string& error) {
  return BuildWithContext(description, parent, source, error, nullptr);
}

Node* Instantiate(const Prefab& prefab, Node* parent) {
  std::string error;
  Node* node = BuildWithContext(prefab.root, parent, prefab.path.empty() ? "template" : prefab.path, error, nullptr);
  if (!node) Log::Error("Instantiate " + prefab.path + ": " + error);
  return node;
}

Node* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation, Node* parent) {
  Node* node = Instantiate(prefab, parent);
  // Set after the build, so it replaces the root position and rotation from the template.
  if (node) node->SetPositionAndRotation(position, rotation);
  return node;
}

Node* InstantiatePath(const std::string& path, Node* parent) {
  auto prefab = Engine::Current().resources().Load<Prefab>(path);
  if (!prefab) {
    Log::Error("Instantiate: no template at \"" + path + "\"");
    return nullptr;
  }
  return Instantiate(*prefab, parent);
}

namespace {
// Writes the keys that `BuildNode` and `ApplyNodeMembers` read, so a key added on one side is
// needed on the other too. The same context is passed down the recursion, which keeps index paths
// relative to the top of the copied subtree.
Json NodeToJsonWith(const Node* node, SerializationContext& ctx) {
  Json j = Json::object();
  j["name"] = node->name;
  j["tag"] = node->tag;
  j["layer"] = node->layer();
  j["active"] = node->activeSelf();
  glm::vec3 p = node->localPosition();
  glm::quat q = node->localRotation();
  glm::vec3 s = node->localScale();
  j["position"] = {p.x, p.y, p.z};
  // Stored as x, y, z, w, although the `glm::quat` constructor used above takes w first.
  j["rotation"] = {q.x, q.y, q.z, q.w};
  j["scale"] = {s.x, s.y, s.z};
  Json components = Json::array();
  for (Component* c : node->components()) {
    const TypeInfo* info = TypeRegistry::Instance().FindFor(c);
    if (!info) continue;  // unregistered components are code-only and not copied
    Json entry = Json::object();
    entry["type"] = info->name;
    if (auto* b = dynamic_cast<Behaviour*>(c)) entry["enabled"] = b->enabled();
    if (info->write) {
      JsonWriter writer(entry, &ctx);
      info->write(c, writer);
    }
    components.push_back(std::move(entry));
  }
  j["components"] = std::move(components);
  Json children = Json::array();
  for (Node* child : node->children()) children.push_back(NodeToJsonWith(child, ctx));
  j["children"] = std::move(children);
  return j;
}
}  // namespace

// The table of external objects is dropped on return, so references leading out of the subtree
// become null if this JSON is later given to `BuildFromJson`.
Json NodeToJson(const Node* node) {
  CloneWriteContext ctx(node);
  return NodeToJsonWith(node, ctx);
}

// Clones by writing the subtree to JSON and building it again. With a parent the local pose is
// kept: an original at local x = 2 under a parent at x = 10 lands at 7 under a new parent at x =
// 5, and at 12 without one, if no parent is rotated or scaled.
Node* Instantiate(const Node* original, Node* parent) {
  if (!original || !original->IsAlive()) return nullptr;
  CloneWriteContext ctx(original);
  Json description = NodeToJsonWith(original, ctx);
  if (!parent) {
    // Without a parent the copy keeps the original's world pose.
    glm::vec3 p = original->position();
    glm::quat q = original->rotation();
    glm::vec3 s = original->lossyScale();
    description["position"] = {p.x, p.y, p.z};
    description["rotation"] = {q.x, q.y, q.z, q.w};
    description["scale"] = {s.x, s.y, s.z};
  }
  std::string error;
  Node* node = BuildWithContext(description, parent, "clone of " + original->name, error, &ctx.externals);
  if (!node) Log::Error("Instantiate: " + error);
  return node;
}

}  // namespace engine
