/*
 * Finds out whether a level holds a skin bearer by reading its template's JSON description instead
 * of placing the level. Resolve expands nested template references into one tree cut down to what
 * the question needs, with overrides and patches applied, and HasSkinBearer searches that tree.
 * Bonus keeps the answer in a mutable field, which Visit clears and Clone carries over.
 */
#include "game/data/LevelStaticData.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"

namespace ru::tovrik::game::Data {

namespace {

using engine::Json;

// Nested template references deeper than this are a loop in the content.
constexpr int kMaxTemplateDepth = 12;

// Changes a built node description the way the template format does: members override, components
// are filled into the same-type component (or added), children are appended.
void ApplyChange(Json& target, const Json& change) {
  for (auto it = change.begin(); it != change.end(); ++it) {
    const std::string& key = it.key();
    // These keys steer the expansion and are not members of the built node, so they are not copied
    // onto it.
    if (key == "prefab" || key == "patch") continue;
    if (key == "components" && it->is_array()) {
      if (!target.contains("components") || !target["components"].is_array()) target["components"] = Json::array();
      for (const Json& component : *it) {
        if (!component.is_object()) continue;
        Json* same = nullptr;
        for (Json& existing : target["components"])
          if (existing.is_object() && engine::StringMember(existing, "type") == engine::StringMember(component, "type")) {
            same = &existing;
            break;
          }
        if (!same) {
          target["components"].push_back(component);
        } else {
          // Field by field, so what the change leaves out survives: a change with only type and
          // IsEnemy keeps the IsSkin already there. The first component of the type takes the
          // fields.
          for (auto field = component.begin(); field != component.end(); ++field) (*same)[field.key()] = field.value();
        }
      }
    } else if (key == "children" && it->is_array()) {
      if (!target.contains("children") || !target["children"].is_array()) target["children"] = Json::array();
      // Appended without matching names, so an existing child of the same name stays ahead and is
      // the one FindByPath returns.
      for (const Json& child : *it) target["children"].push_back(child);
    } else {
      target[key] = it.value();
    }
  }
}

// Goes down one child name per path part: "Body/Head" looks for "Body" under root, then "Head"
// under that. An empty path gives root itself, a missing part gives null. The pointer leads into
// root's own arrays, so use it before anything is added to them.
Json* FindByPath(Json& root, const std::string& path) {
  Json* node = &root;
  size_t start = 0;
  while (start <= path.size() && !path.empty()) {
    size_t slash = path.find('/', start);
    std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    Json* next = nullptr;
    if (node->contains("children") && (*node)["children"].is_array())
      for (Json& child : (*node)["children"])
        if (child.is_object() && engine::StringMember(child, "name") == name) {
          next = &child;
          break;
        }
    if (!next) return nullptr;
    node = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return node;
}

// Of a node description's own members (not its children), what decides whether a template holds a skin
// bearer: the name (patches find nodes by path), the active flag and the Character components. Meshes,
// colliders and the rest would only be copied to be thrown away.
Json Skeleton(const Json& node) {
  Json own = Json::object();
  for (const char* key : {"name", "active"})
    if (auto it = node.find(key); it != node.end()) own[key] = *it;
  if (auto components = node.find("components"); components != node.end() && components->is_array()) {
    Json characters = Json::array();
    for (const Json& component : *components)
      if (component.is_object() && engine::StringMember(component, "type") == "Character") characters.push_back(component);
    own["components"] = std::move(characters);
  }
  return own;
}

// The node description's skeleton with every template reference below it expanded.
Json Resolve(const Json& node, int depth, engine::Resources* resources) {
  // For a template reference the order matters: the nested template first, then this node's own
  // members over it, then the patches, then this node's children.
  if (!node.is_object()) return Json::object();
  Json result;
  auto prefabPath = node.find("prefab");
  if (prefabPath != node.end() && prefabPath->is_string()) {
    // depth counts nested templates, not tree levels, since children are resolved at their
    // parent's depth. References that loop therefore end at kMaxTemplateDepth, where the warning
    // is logged and an empty object stands in for the template.
    std::shared_ptr<engine::Prefab> nested =
        resources && depth < kMaxTemplateDepth ? resources->Load<engine::Prefab>(prefabPath->get<std::string>()) : nullptr;
    if (!nested) {
      engine::Log::Warning("LevelStaticData: the template \"" + prefabPath->get<std::string>() +
                           "\" cannot be read while looking for a skin bearer");
      result = Json::object();
    } else {
      result = Resolve(nested->root, depth + 1, resources);
    }
    ApplyChange(result, Skeleton(node));
    // Runs before this node's own children are appended, so patch paths are matched against what
    // the template brought in. A path that finds no node is skipped without a message.
    if (auto patch = node.find("patch"); patch != node.end() && patch->is_object())
      for (auto it = patch->begin(); it != patch->end(); ++it)
        if (Json* target = FindByPath(result, it.key()); target && it->is_object()) ApplyChange(*target, *it);
    if (auto children = node.find("children"); children != node.end() && children->is_array()) {
      if (!result.contains("children") || !result["children"].is_array()) result["children"] = Json::array();
      for (const Json& child : *children) result["children"].push_back(Resolve(child, depth, resources));
    }
    return result;
  }
  result = Skeleton(node);
  if (auto children = node.find("children"); children != node.end() && children->is_array()) {
    Json resolved = Json::array();
    for (const Json& child : *children) resolved.push_back(Resolve(child, depth, resources));
    result["children"] = std::move(resolved);
  }
  return result;
}

// A missing or non-boolean member counts as false, so a Character without IsEnemy is not an enemy.
bool Flag(const Json& component, const char* name) {
  auto it = component.find(name);
  return it != component.end() && it->is_boolean() && it->get<bool>();
}

// An inactive node rules out its whole subtree, whatever the flags below it say; a node without an
// "active" member counts as active. The search goes depth first and stops at the first bearer.
bool HasSkinBearer(const Json& node) {
  if (!node.is_object()) return false;
  if (auto active = node.find("active"); active != node.end() && active->is_boolean() && !active->get<bool>())
    return false;
  if (auto components = node.find("components"); components != node.end() && components->is_array())
    for (const Json& component : *components)
      if (component.is_object() && engine::StringMember(component, "type") == "Character" && Flag(component, "IsSkin") &&
          !Flag(component, "IsEnemy"))
        return true;
  if (auto children = node.find("children"); children != node.end() && children->is_array())
    for (const Json& child : *children)
      if (HasSkinBearer(child)) return true;
  return false;
}

}  // namespace

// The first call does the expansion and later calls return the kept answer, including the false of
// a level without a template. A LevelTemplate assigned after that does not change the answer until
// Visit runs.
bool LevelStaticData::Bonus() const {
  if (_bonus) return *_bonus;
  bool found = false;
  if (LevelTemplate) {
    auto* engine = engine::Engine::TryCurrent();
    found = HasSkinBearer(Resolve(LevelTemplate->root, 0, engine ? &engine->resources() : nullptr));
  }
  _bonus = found;
  return found;
}

std::shared_ptr<LevelStaticData> LevelStaticData::Clone() const {
  auto copy = std::make_shared<LevelStaticData>();
  copy->Ident = Ident;
  copy->Type = Type;
  // The template is shared with the copy, not duplicated.
  copy->LevelTemplate = LevelTemplate;
  copy->Index = Index;
  // Carrying the kept answer over spares each replay copy from expanding the same template again.
  copy->_bonus = _bonus;
  return copy;
}

}  // namespace ru::tovrik::game::Data

ENGINE_REGISTER_ASSET(ru::tovrik::game::Data::LevelStaticData, "LevelStaticData");
