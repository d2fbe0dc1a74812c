#include "engine/render/gl/GLBackend.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"

namespace engine::gl {

void GLBackend::InitImmediateMode() {
  IMGUI_CHECKVERSION();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  _imguiContext = ImGui::CreateContext();
  ImGui::SetCurrentContext(_imguiContext);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (SDL_RWops* probe = SDL_RWFromFile(fontFile, "rb")) {
    SDL_RWclose(probe);
    io.Fonts->AddFontFromFileTTF(fontFile, 18.0f);
  }
  ImGui::StyleColorsDark();
  _imgui = ImGui_ImplSDL2_InitForOpenGL(_window, _context) && ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!_imgui) Log::Warning("RenderSystem: immediate-mode pass unavailable");
  if (previous) ImGui::SetCurrentContext(previous);
}

void GLBackend::ShutdownImmediateMode() {
  if (_imguiContext) {
    ImGui::SetCurrentContext(_imguiContext);
    if (_imgui) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(_imguiContext);
  }
}

void GLBackend::ProcessEvent(const void* sdlEvent) {
  if (!_imgui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(_imguiContext);
  ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
  ImGui::SetCurrentContext(previous);
}

void GLBackend::DrawImmediateMode(const RenderSystem::Frame& frame) {
  if (!_imgui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(_imguiContext);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(_outWidth), float(_outHeight));
  io.DisplayFramebufferScale = ImVec2(_targetScale.x, _targetScale.y);
  ImGui::NewFrame();
  for (Behaviour* b : frame.guiBehaviours) {
    if (!b->IsAlive() || !b->isActiveAndEnabled()) continue;
    try {
      b->OnGUI();
    } catch (const std::exception& e) {
      Log::Error(std::string("OnGUI failed: ") + e.what());
    }
  }
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  if (data && data->CmdListsCount > 0) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, _resolved.fbo);
    ImGui_ImplOpenGL3_RenderDrawData(data);
  }
  ImGui::SetCurrentContext(previous ? previous : _imguiContext);
  // ImGui's renderer leaves its own program bound; the next layer binds what it needs.
  _uiTexture = 0;
}

}  // namespace engine::gl
