#pragma once
#include <string>

#include "app/AppBoot.h"
#include "app/desktop/DesktopSettings.h"

namespace app::desktop {

// The scene the desktop game starts with: build index 0, the start scene (health notice, agreement,
// sign-in, loading bar), which hands over to the game scene.
inline constexpr const char* START_SCENE = "0";
// The scene automatic demo runs start with (no one there to answer the start scene's panels).
inline constexpr const char* DEMO_SCENE = "SampleScene";

// Runs the game in a window until it is closed or the game quits: SDL events become engine input (the
// left mouse button and touches as pointer 0 with y up from the bottom, Escape as the back key), F11 and
// Alt+Enter toggle full screen, F12 saves a screenshot, F9 switches controller vibration, M switches all
// sound; losing focus pauses the game (and its sound) and flushes the store. Sound goes to the device SDL
// opens, with the volumes and mutes of the settings. The quality level is the highest that holds the
// frame rate, searched from the level the last session chose (kept in the settings), or fixedQuality when
// it is 0 or more. Returns the process exit code.
int RunWindow(Boot& boot, const std::string& scene, int fixedQuality = -1);

// Where F12 writes: <pictures>/tovrik-YYYYMMDD-HHMMSS.png (a suffix keeps names unique).
std::string ScreenshotFile(const std::string& picturesDir);

}  // namespace app::desktop
