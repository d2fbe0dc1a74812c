#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// Token of a plain-callable subscription, used to remove it again.
using EventToken = uint64_t;

// Argument of an authored call (a designer-made call list entry such as a button's OnClick).
using CallArgument = std::variant<std::monostate, bool, int, float, std::string>;

// One authored call: the target (a node path inside the same template, "" = the template root), the
// component type on it ("Node" for the node itself), the action name from that type's action table, and an
// optional argument. `bound` is filled when the template is instantiated.
struct PersistentCall {
  std::string target;
  std::string type;
  std::string method;
  CallArgument argument;
  std::function<void()> bound;
};

// Multicast callback list. Handlers run synchronously in subscription order; raising works on a snapshot,
// so a handler may add or remove handlers (itself included) while the event is being raised. Handlers
// whose owner is a destroyed engine object are skipped and dropped. Authored calls (persistentCalls) run
// before the code-added handlers, like the designer-wired list of a button.
template <class... Args>
class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Subscribes a member function; removable by the same (owner, method) pair.
  template <class T, class R>
  void Add(T* owner, R (T::*method)(Args...)) {
    Entry entry;
    entry.owner = owner;
    entry.method = MethodKey(method);
    entry.call = [owner, method](Args... args) { (owner->*method)(std::forward<Args>(args)...); };
    if constexpr (std::is_base_of_v<Object, T>) entry.life = static_cast<Object*>(owner)->Life();
    _entries.push_back(std::make_shared<Entry>(std::move(entry)));
  }

  // Removes the last subscription of (owner, method), like a delegate's removal; absent pairs are ignored.
  template <class T, class R>
  void Remove(T* owner, R (T::*method)(Args...)) {
    auto key = MethodKey(method);
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
      if ((*it)->owner == owner && (*it)->method == key) {
        _entries.erase(std::next(it).base());
        return;
      }
    }
  }

  // Subscribes a plain callable; returns the token that removes it. With an owner object the handler is
  // dropped automatically when the owner is destroyed.
  EventToken Add(std::function<void(Args...)> handler, const Object* owner = nullptr) {
    Entry entry;
    entry.token = ++_nextToken;
    entry.call = std::move(handler);
    if (owner) entry.life = owner->Life();
    _entries.push_back(std::make_shared<Entry>(std::move(entry)));
    return _entries.back()->token;
  }

  void Remove(EventToken token) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
      if ((*it)->token == token && token != 0) {
        _entries.erase(it);
        return;
      }
    }
  }

  void Clear() {
    _entries.clear();
  }

  // Number of live code-added handlers (authored calls not counted).
  size_t Count() const {
    size_t n = 0;
    for (auto& e : _entries)
      if (!e->life || e->life->alive) ++n;
    return n;
  }
  bool HasSubscribers() const { return Count() > 0 || !persistentCalls.empty(); }

  // Calls the authored calls, then a snapshot of the handlers, in order.
  void Raise(Args... args) {
    if constexpr (sizeof...(Args) == 0) {
      for (auto& call : persistentCalls)
        if (call.bound) call.bound();
    }
    auto snapshot = _entries;
    bool pruned = false;
    for (auto& entry : snapshot) {
      if (entry->life && !entry->life->alive) {
        pruned = true;
        continue;
      }
      entry->call(args...);
    }
    if (pruned) Prune();
  }
  void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

  // Designer-authored calls (only meaningful for parameterless events); stored with templates.
  std::vector<PersistentCall> persistentCalls;

 private:
  using Key = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Entry {
    const void* owner = nullptr;
    Key method{};
    EventToken token = 0;
    std::shared_ptr<LifeToken> life;
    std::function<void(Args...)> call;
  };

  template <class M>
  static Key MethodKey(M method) {
    static_assert(sizeof(M) <= sizeof(Key), "member function pointer too large");
    Key key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }

  void Prune() {
    std::erase_if(_entries, [](const std::shared_ptr<Entry>& e) { return e->life && !e->life->alive; });
  }

  std::vector<std::shared_ptr<Entry>> _entries;
  EventToken _nextToken = 0;
};

}  // namespace engine
