#pragma once
#include <memory>

namespace haptics {

// Notification feedback kinds of the haptics plug-in.
enum class NotificationFeedback { Success, Warning, Error };
// Impact feedback weights of the haptics plug-in.
enum class ImpactFeedback { Light, Medium, Heavy };

// The haptics plug-in's contract as a vibration back-end uses it: a support test and three families of
// fire-and-forget feedback. Implementations never throw and never block.
class IHapticsService {
 public:
  virtual ~IHapticsService() = default;
  // Does this device (or a connected controller) produce haptic feedback now?
  virtual bool IsSupported() = 0;
  // Notification feedback of the given kind.
  virtual void Notification(NotificationFeedback kind) = 0;
  // Impact feedback of the given weight.
  virtual void Impact(ImpactFeedback weight) = 0;
  // Selection-change feedback (a light tick).
  virtual void SelectionChanged() = 0;
};

// Access to the haptics service of the running engine. The desktop default is the gamepad rumble service; a
// platform build or a test installs its own with SetService (it lasts as long as the current engine).
class Haptics {
 public:
  // The installed service, or the desktop default made on first use.
  static std::shared_ptr<IHapticsService> Service();
  // Installs a service (null restores the default on the next Service() call).
  static void SetService(std::shared_ptr<IHapticsService> service);
};

}  // namespace haptics
