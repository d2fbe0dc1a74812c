#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// Shared liveness flag of one engine object; weak handles (Ref<T>) read it.
struct LifeToken {
  bool alive = true;
};

// Base of everything the engine owns and destroys: nodes, components, assets that game code may hold.
// Objects are never copied; identity is the address, and InstanceId() is unique for the process.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t InstanceId() const { return _instanceId; }
  // False once the object has been destroyed (its memory may still be reachable through a stale pointer).
  bool IsAlive() const { return _life->alive; }
  const std::shared_ptr<LifeToken>& Life() const { return _life; }

 protected:
  // Marks the object dead for every Ref<T>; called by the engine when destruction takes effect.
  void MarkDead() { _life->alive = false; }

 private:
  uint64_t _instanceId;
  std::shared_ptr<LifeToken> _life;
};

}  // namespace engine
