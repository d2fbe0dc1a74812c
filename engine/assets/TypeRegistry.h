#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/ScriptOrder.h"
#include "engine/json/JsonVisit.h"

namespace engine {

class Object;
class Component;
class Asset;

// An authored action of a component class (what a designer-made call list can call).
using ActionFn = std::function<void(Object* target, const CallArgument& argument)>;

// Collects a class's authored actions:  static void Actions(engine::ActionTable<T>& t) { t("Press", &T::Press); }
template <class T>
class ActionTable {
 public:
  explicit ActionTable(std::map<std::string, ActionFn>& out) : _out(out) {}
  void operator()(const std::string& name, void (T::*method)()) {
    _out[name] = [method](Object* o, const CallArgument&) { (static_cast<T*>(o)->*method)(); };
  }
  void operator()(const std::string& name, void (T::*method)(bool)) {
    _out[name] = [method](Object* o, const CallArgument& a) {
      (static_cast<T*>(o)->*method)(std::holds_alternative<bool>(a) ? std::get<bool>(a) : false);
    };
  }
  void operator()(const std::string& name, void (T::*method)(int)) {
    _out[name] = [method](Object* o, const CallArgument& a) {
      (static_cast<T*>(o)->*method)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
    };
  }
  void operator()(const std::string& name, void (T::*method)(float)) {
    _out[name] = [method](Object* o, const CallArgument& a) {
      float v = std::holds_alternative<float>(a) ? std::get<float>(a)
                : std::holds_alternative<int>(a) ? float(std::get<int>(a)) : 0.0f;
      (static_cast<T*>(o)->*method)(v);
    };
  }
  void operator()(const std::string& name, void (T::*method)(const std::string&)) {
    _out[name] = [method](Object* o, const CallArgument& a) {
      (static_cast<T*>(o)->*method)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string());
    };
  }

 private:
  std::map<std::string, ActionFn>& _out;
};

// What the engine knows about a registered class (component or asset): how to make it, how to read and
// write its fields (its Visit list), its execution order and its authored actions. A class with
// OnBeforeSerialize() / OnAfterDeserialize() hears them just before its fields are written and just after
// they have been read (to rebuild derived state, say).
struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  bool isComponent = false;
  int executionOrder = 0;
  std::function<std::unique_ptr<Object>()> create;
  std::function<void(Object*, JsonReader&)> read;
  std::function<void(const Object*, JsonWriter&)> write;
  std::map<std::string, ActionFn> actions;
  // Does this object belong to the class (or a class derived from it)?
  std::function<bool(const Object*)> isInstance;
};

// Registry of component and asset classes by name (the "type" of template entries).
class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  void Add(TypeInfo info);
  const TypeInfo* Find(const std::string& name) const;
  // The most derived registered class of an object (exact type), or null.
  const TypeInfo* FindFor(const Object* object) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, TypeInfo> _byName;
  std::map<std::type_index, std::string> _byType;
};

namespace detail {
template <class T>
TypeInfo MakeTypeInfo(const std::string& name, bool isComponent) {
  TypeInfo info;
  info.name = name;
  info.type = typeid(T);
  info.isComponent = isComponent;
  info.executionOrder = ScriptOrderOf<T>();
  if constexpr (std::is_default_constructible_v<T>)
    info.create = [] {
      T* made = new T();
      if constexpr (requires { &T::OnGUI; }) T::NoteClass(made);
      return std::unique_ptr<Object>(made);
    };
  if constexpr (requires(T& t, JsonReader& r) { t.Visit(r); }) {
    info.read = [](Object* o, JsonReader& r) {
      T* t = static_cast<T*>(o);
      t->Visit(r);
      if constexpr (requires { t->OnAfterDeserialize(); }) t->OnAfterDeserialize();
    };
    info.write = [](const Object* o, JsonWriter& w) {
      T* t = const_cast<T*>(static_cast<const T*>(o));
      if constexpr (requires { t->OnBeforeSerialize(); }) t->OnBeforeSerialize();
      t->Visit(w);
    };
  }
  if constexpr (requires(ActionTable<T>& t) { T::Actions(t); }) {
    ActionTable<T> table(info.actions);
    T::Actions(table);
  }
  info.isInstance = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
  return info;
}

template <class T>
struct Registrar {
  Registrar(const char* name, bool isComponent) { TypeRegistry::Instance().Add(MakeTypeInfo<T>(name, isComponent)); }
};
}  // namespace detail

}  // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)

// Registers a component class under a template type name. Put it in the class's .cpp at namespace scope:
//   ENGINE_REGISTER_COMPONENT(ru::tovrik::game::Character, "Character")
#define ENGINE_REGISTER_COMPONENT(Type, Name) \
  static ::engine::detail::Registrar<Type> ENGINE_CONCAT(engineTypeRegistrar_, __COUNTER__)(Name, true)
// Registers a data asset class (loaded from {"type": Name, ...} JSON files by Resources).
#define ENGINE_REGISTER_ASSET(Type, Name) \
  static ::engine::detail::Registrar<Type> ENGINE_CONCAT(engineTypeRegistrar_, __COUNTER__)(Name, false)
