/*
 * Shows Android toasts through the Java bridge and reads the system clock as local-time
 * milliseconds.
 */
#include "publisher/GameTools.h"

#include <chrono>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/platform/JavaBridge.h"

namespace ru::tovrik::publisher {

using engine::platform::JavaClass;
using engine::platform::JavaObject;

void GameTools::AndroidToast(const std::string& text) {
  try {
    JavaClass player(engine::platform::kPlayerClassName);
    JavaObject activity = player.GetStatic<JavaObject>("currentActivity");
    JavaObject context = activity.Call<JavaObject>("getApplicationContext");
    // The runnable may run after this call has returned, so it captures context and text by value.
    // It also needs its own try block, because the outer one covers only the calls made here.
    activity.Call("runOnUiThread", engine::platform::JavaRunnable([context, text] {
                    try {
                      JavaClass toastClass("android.widget.Toast");
                      JavaObject toast = toastClass.CallStatic<JavaObject>("makeText", context, text,
                                                                           toastClass.GetStatic<int32_t>("LENGTH_LONG"));
                      toast.Call("show");
                    } catch (const engine::platform::JavaException& e) {
                      engine::Log::Warning(std::string("GameTools: toast failed: ") + e.what());
                    }
                  }));
  } catch (const engine::platform::JavaException& e) {
    engine::Log::Warning(std::string("GameTools: toast failed: ") + e.what());
  }
}

int64_t GameTools::timeInMillis() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  int64_t utcMs = duration_cast<milliseconds>(now.time_since_epoch()).count();
  // tm_gmtoff is the zone's offset in seconds east of UTC at that instant, daylight saving
  // included. At UTC+3 it is 10800, so 10,800,000 ms are added; west of Greenwich it is negative.
  return utcMs + int64_t(local.tm_gmtoff) * 1000;
}

}  // namespace ru::tovrik::publisher
