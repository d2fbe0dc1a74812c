/*
 * Draws the state of the emulated SDK with Dear ImGui on each GUI pass: a nearly opaque window
 * over the whole display while an advertisement runs, and a small centred window for the current
 * toast. It keeps no state of its own, reading the advertisement and toast from sdk each time and
 * passing a close click back through CloseAd.
 */
#include "packages/native_sdk/AdOverlayView.h"

#include <cmath>
#include <string>

#include <imgui.h>

#include "packages/native_sdk/DesktopNativeSdk.h"

namespace native_sdk {
namespace {

const char* KindTitle(const std::string& kind) {
  if (kind == "reward") return "Rewarded video";
  if (kind == "full") return "Full-screen video";
  if (kind == "interstitial") return "Interstitial";
  return "Banner";
}

}  // namespace

void AdOverlayView::OnGUI() {
  if (!sdk || !ImGui::GetCurrentContext()) return;
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 screen = io.DisplaySize;
  if (auto ad = sdk->adOnScreen(); ad && ad->kind != "banner") {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(screen);
    ImGui::SetNextWindowBgAlpha(0.92f);
    ImGui::Begin("##sdk_ad", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(2.0f);
    ImGui::SetCursorPos(ImVec2(screen.x * 0.5f - 140.0f, screen.y * 0.4f));
    ImGui::TextUnformatted(KindTitle(ad->kind));
    ImGui::SetCursorPos(ImVec2(screen.x * 0.5f - 140.0f, screen.y * 0.4f + 50.0f));
    // Rounding up shows 5 for 4.2 seconds left, and 0 only once the time is over.
    ImGui::Text("Advertisement ends in %d s", int(std::ceil(ad->secondsLeft)));
    if (ad->closable) {
      ImGui::SetCursorPos(ImVec2(screen.x - 150.0f, 20.0f));
      // CloseAd may end the advertisement here; ad is a copy, and End must still run to match
      // Begin.
      if (ImGui::Button("Close", ImVec2(120, 50))) sdk->CloseAd();
    }
    ImGui::End();
  }
  std::string toast = sdk->toastOnScreen();
  if (!toast.empty()) {
    // The 0.5 pivot centres the window on this point whatever size the text gives it.
    ImGui::SetNextWindowPos(ImVec2(screen.x * 0.5f, screen.y * 0.85f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::Begin("##sdk_toast", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetWindowFontScale(1.5f);
    ImGui::TextUnformatted(toast.c_str());
    ImGui::End();
  }
}

}  // namespace native_sdk
