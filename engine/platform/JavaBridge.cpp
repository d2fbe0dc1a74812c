/*
 * Routes Java calls to in-process backends found by class name, and carries messages from native
 * code to receivers in the game. Senders only append to a queue under the registry's mutex; a pump
 * owned by the engine empties it through DeliverPending. Calls go the other way at once, on the
 * caller's thread, and a missing class or an empty answer becomes a JavaException.
 */
#include "engine/platform/JavaBridge.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine::platform {
namespace {

struct Receiver {
  uint64_t id;
  std::string objectName;
  std::string method;
  std::function<void(const std::string&)> fn;
  std::shared_ptr<LifeToken> life;  // null: no owner
};

struct PendingMessage {
  std::string objectName;
  std::string method;
  std::string message;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<JavaClassBackend>> classes;
  std::deque<PendingMessage> pending;
  std::vector<std::shared_ptr<Receiver>> receivers;  // main thread only
  uint64_t nextReceiverId = 1;
};

// Built on first use, so code that runs during static initialisation can already register classes.
Registry& R() {
  static Registry registry;
  return registry;
}

// Delivers queued native messages at the start of every frame of the engine that owns it.
class JavaMessagePump final : public EngineService {
 public:
  explicit JavaMessagePump(Engine& engine) : _engine(engine) {
    _callback = engine.AddPhaseCallback(FramePhase::Input, -1000, [] { JavaBridge::DeliverPending(); });
  }
  // The queue belongs to the process, not to the engine, so it is emptied here; otherwise the next
  // engine would receive messages meant for this one.
  ~JavaMessagePump() override {
    _engine.RemovePhaseCallback(_callback);
    JavaBridge::ClearPending();
  }

 private:
  Engine& _engine;
  int _callback = 0;
};

std::atomic<bool> gRunningOnAndroid{kRunningOnAndroid};

}  // namespace

bool RunningOnAndroid() { return gRunningOnAndroid.load(); }
void SetRunningOnAndroid(bool android) { gRunningOnAndroid = android; }

void JavaBridge::RegisterClass(const std::string& className, std::shared_ptr<JavaClassBackend> backend) {
  std::lock_guard lock(R().mutex);
  R().classes[className] = std::move(backend);
}

void JavaBridge::UnregisterClass(const std::string& className, const JavaClassBackend* backend) {
  std::lock_guard lock(R().mutex);
  auto it = R().classes.find(className);
  // Comparing the pointer lets a replaced backend unregister late without removing its successor.
  if (it != R().classes.end() && it->second.get() == backend) R().classes.erase(it);
}

std::shared_ptr<JavaClassBackend> JavaBridge::FindClass(const std::string& className) {
  std::lock_guard lock(R().mutex);
  auto it = R().classes.find(className);
  return it == R().classes.end() ? nullptr : it->second;
}

// Whether a receiver exists is checked at delivery, so a message may be queued before its receiver
// is registered.
void JavaBridge::SendMessageToGame(const std::string& objectName, const std::string& method,
                                   const std::string& message) {
  std::lock_guard lock(R().mutex);
  R().pending.push_back({objectName, method, message});
}

uint64_t JavaBridge::AddReceiver(const std::string& objectName, const std::string& method,
                                 std::function<void(const std::string&)> receiver, const Object* owner) {
  // With no current engine no pump is made here, and messages wait until a pump exists or
  // DeliverPending is called directly.
  if (Engine* engine = Engine::TryCurrent()) engine->Service<JavaMessagePump>();
  auto entry = std::make_shared<Receiver>();
  entry->objectName = objectName;
  entry->method = method;
  entry->fn = std::move(receiver);
  // The token lets delivery see that the owner is gone without touching the owner's pointer.
  if (owner) entry->life = owner->Life();
  std::lock_guard lock(R().mutex);
  entry->id = R().nextReceiverId++;
  R().receivers.push_back(entry);
  return entry->id;
}

void JavaBridge::RemoveReceiver(uint64_t id) {
  std::lock_guard lock(R().mutex);
  std::erase_if(R().receivers, [id](const std::shared_ptr<Receiver>& r) { return r->id == id; });
}

// Takes the queue and a copy of the receiver list under the lock, then runs the callbacks without
// it. The mutex is not recursive, so a callback that sends a message or adds a receiver would
// deadlock if it were still held. Messages sent by a callback wait for the next call, and
// receivers it adds or removes count from then on.
size_t JavaBridge::DeliverPending() {
  std::deque<PendingMessage> batch;
  std::vector<std::shared_ptr<Receiver>> receivers;
  {
    std::lock_guard lock(R().mutex);
    batch.swap(R().pending);
    std::erase_if(R().receivers, [](const std::shared_ptr<Receiver>& r) { return r->life && !r->life->alive; });
    receivers = R().receivers;
  }
  size_t delivered = 0;
  for (auto& message : batch) {
    std::shared_ptr<Receiver> target;
    // Without a break the last match wins, so of two receivers under the same names the newer gets
    // the message. Life is checked again for each message because an earlier callback may have
    // destroyed an owner.
    for (auto& r : receivers)
      if ((!r->life || r->life->alive) && r->objectName == message.objectName && r->method == message.method) target = r;
    if (!target) {
      Log::Warning("JavaBridge: no receiver " + message.objectName + "." + message.method + " for a native message");
      continue;
    }
    target->fn(message.message);
    ++delivered;
  }
  return delivered;
}

void JavaBridge::ClearPending() {
  std::lock_guard lock(R().mutex);
  R().pending.clear();
}

JavaClass::JavaClass(std::string className) : _className(std::move(className)) {
  // Looked up once: a backend registered later is not seen by this handle, and one unregistered
  // later stays alive through it.
  _backend = JavaBridge::FindClass(_className);
}

JavaValue JavaClass::Invoke(const std::string& method, std::vector<JavaValue> args) const {
  if (!_backend) throw JavaException("Java: class not found: " + _className);
  auto result = _backend->CallStatic(method, args);
  // Only nullopt means the method is unknown; a void or null result arrives as an optional holding
  // monostate and is returned normally.
  if (!result) throw JavaException("Java: no static method " + _className + "." + method);
  return *result;
}

JavaValue JavaClass::ReadStatic(const std::string& field) const {
  if (!_backend) throw JavaException("Java: class not found: " + _className);
  auto result = _backend->GetStatic(field);
  if (!result) throw JavaException("Java: no static field " + _className + "." + field);
  return *result;
}

JavaValue JavaClass::InvokeOn(const JavaObject& object, const std::string& method, std::vector<JavaValue> args) {
  if (!object) throw JavaException("Java: call of " + method + " on a null object");
  // The object carries just a class name and an id, so its backend is looked up on each call, and
  // the call throws if that class has been unregistered since.
  auto backend = JavaBridge::FindClass(object.className());
  if (!backend) throw JavaException("Java: class not found: " + object.className());
  auto result = backend->CallInstance(object.id(), method, args);
  if (!result) throw JavaException("Java: no method " + object.className() + "." + method);
  return *result;
}

}  // namespace engine::platform
