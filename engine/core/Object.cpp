/*
 * Gives each object a process-unique id and a liveness token that can outlive it.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> nextInstanceId{1};
}

Object::Object() : _instanceId(nextInstanceId++), _life(std::make_shared<LifeToken>()) {}

Object::~Object() { _life->alive = false; }

}  // namespace engine
