#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {
class Object;
}

namespace engine::platform {

// True on the Android build (JNI bridge); the desktop routes Java calls to registered in-process backends.
#if defined(__ANDROID__)
inline constexpr bool kRunningOnAndroid = true;
#else
inline constexpr bool kRunningOnAndroid = false;
#endif

// Whether the game runs as the Android build (kRunningOnAndroid unless changed for a test that plays
// through Android-only paths such as the back key leaving through the SDK).
bool RunningOnAndroid();
void SetRunningOnAndroid(bool android);

// The engine's Android player class; its static field "currentActivity" is the running activity.
inline constexpr const char* kPlayerClassName = "ru.tovrik.engine.player.TovrikPlayer";

// A failed Java call: the class or method does not exist, or the Java side threw.
class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Handle on a Java object returned by a call (an activity, a context, a toast). Empty when null.
class JavaObject {
 public:
  JavaObject() = default;
  JavaObject(std::string className, uint64_t id) : _className(std::move(className)), _id(id) {}
  const std::string& className() const { return _className; }
  uint64_t id() const { return _id; }
  explicit operator bool() const { return _id != 0; }

  // Instance method call by name; throws JavaException when it fails.
  template <class... A>
  void Call(const std::string& method, A&&... args) const;
  template <class R, class... A>
  R Call(const std::string& method, A&&... args) const;

 private:
  std::string _className;
  uint64_t _id = 0;
};

// A callback handed to Java where it expects a Runnable (runOnUiThread).
using JavaRunnable = std::function<void()>;

// What crosses the bridge: nothing (void / null), primitives, strings, objects and runnables.
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, JavaObject, JavaRunnable>;

// Desktop stand-in for a Java class: answers static calls, static fields and instance calls on objects it
// handed out. Answers nullopt for an unknown method or field (the bridge turns that into JavaException).
class JavaClassBackend {
 public:
  virtual ~JavaClassBackend() = default;
  virtual std::optional<JavaValue> CallStatic(const std::string& method, const std::vector<JavaValue>& args) = 0;
  virtual std::optional<JavaValue> GetStatic(const std::string& field) { return std::nullopt; }
  virtual std::optional<JavaValue> CallInstance(uint64_t objectId, const std::string& method,
                                                const std::vector<JavaValue>& args) {
    return std::nullopt;
  }
};

// Registry of desktop backends by fully qualified Java class name (process-wide; thread-safe).
class JavaBridge {
 public:
  static void RegisterClass(const std::string& className, std::shared_ptr<JavaClassBackend> backend);
  // Removes the backend only if it is still the one registered under that name.
  static void UnregisterClass(const std::string& className, const JavaClassBackend* backend);
  static std::shared_ptr<JavaClassBackend> FindClass(const std::string& className);

  // Native side -> game: queues `message` for the receiver registered under (objectName, method); any
  // thread may call it. Delivery happens on the main thread at the start of a frame's input phase.
  static void SendMessageToGame(const std::string& objectName, const std::string& method, const std::string& message);
  // Registers a receiver; it is dropped automatically when `owner` (if given) is destroyed. Returns an id
  // for RemoveReceiver. Creates the current engine's message pump on first use.
  static uint64_t AddReceiver(const std::string& objectName, const std::string& method,
                              std::function<void(const std::string&)> receiver, const Object* owner = nullptr);
  static void RemoveReceiver(uint64_t id);
  // Delivers every queued message (main thread). Messages without a receiver are logged and dropped.
  // Returns the number delivered.
  static size_t DeliverPending();
  // Drops queued messages (a fresh engine starts without stale ones).
  static void ClearPending();
};

// Handle on a Java class by name (like JNI FindClass). On the desktop it is valid when a backend is
// registered under that name at construction.
class JavaClass {
 public:
  explicit JavaClass(std::string className);
  const std::string& className() const { return _className; }
  bool IsValid() const { return static_cast<bool>(_backend); }

  // Static method call; throws JavaException when the class or method does not exist.
  template <class... A>
  void CallStatic(const std::string& method, A&&... args) const {
    Invoke(method, {JavaValue(std::forward<A>(args))...});
  }
  template <class R, class... A>
  R CallStatic(const std::string& method, A&&... args) const {
    return Convert<R>(Invoke(method, {JavaValue(std::forward<A>(args))...}), method);
  }
  template <class R>
  R GetStatic(const std::string& field) const {
    return Convert<R>(ReadStatic(field), field);
  }

  // Converts a returned value to R (std::string from null gives ""); throws JavaException on a mismatch.
  template <class R>
  static R Convert(const JavaValue& value, const std::string& what) {
    if constexpr (std::is_same_v<R, JavaValue>) {
      return value;
    } else if constexpr (std::is_same_v<R, std::string>) {
      if (std::holds_alternative<std::monostate>(value)) return std::string();
      if (auto* s = std::get_if<std::string>(&value)) return *s;
    } else if constexpr (std::is_same_v<R, JavaObject>) {
      if (std::holds_alternative<std::monostate>(value)) return JavaObject();
      if (auto* o = std::get_if<JavaObject>(&value)) return *o;
    } else if constexpr (std::is_same_v<R, bool>) {
      if (auto* b = std::get_if<bool>(&value)) return *b;
    } else if constexpr (std::is_integral_v<R>) {
      if (auto* i = std::get_if<int32_t>(&value)) return R(*i);
      if (auto* l = std::get_if<int64_t>(&value)) return R(*l);
    } else if constexpr (std::is_floating_point_v<R>) {
      if (auto* d = std::get_if<double>(&value)) return R(*d);
    }
    throw JavaException("Java: unexpected result type of " + what);
  }

  // Instance call on an object of this class's backend (used by JavaObject).
  static JavaValue InvokeOn(const JavaObject& object, const std::string& method, std::vector<JavaValue> args);

 private:
  JavaValue Invoke(const std::string& method, std::vector<JavaValue> args) const;
  JavaValue ReadStatic(const std::string& field) const;
  std::string _className;
  std::shared_ptr<JavaClassBackend> _backend;
};

template <class... A>
void JavaObject::Call(const std::string& method, A&&... args) const {
  JavaClass::InvokeOn(*this, method, {JavaValue(std::forward<A>(args))...});
}
template <class R, class... A>
R JavaObject::Call(const std::string& method, A&&... args) const {
  return JavaClass::Convert<R>(JavaClass::InvokeOn(*this, method, {JavaValue(std::forward<A>(args))...}), method);
}

}  // namespace engine::platform
