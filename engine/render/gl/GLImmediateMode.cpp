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
  // The glyphs are baked now (a frame needs them to lay out text) and the font file's copy is let go;
  // the pass's GL program and font texture wait for the first frame that draws something.
  if (_imgui) {
    io.Fonts->Build();
    io.Fonts->ClearInputData();
  }
  if (previous) ImGui::SetCurrentContext(previous);
}

void GLBackend::MakeImmediateModeDevice(ImDrawData* data) {
  ImGui_ImplOpenGL3_NewFrame();  // compiles the pass's program and uploads the font texture
  ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
  // This frame's commands were recorded before the atlas had a texture: theirs is the atlas's.
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer)
      if (!cmd.TextureId) cmd.TextureId = fonts.TexID;
  fonts.ClearTexData();  // the GPU holds the pixels now
  _imguiDevice = true;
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
  auto* event = static_cast<const SDL_Event*>(sdlEvent);
  // The window shows the last frame until the next one is drawn: after these it must be drawn again.
  if (event->type == SDL_WINDOWEVENT &&
      (event->window.event == SDL_WINDOWEVENT_EXPOSED || event->window.event == SDL_WINDOWEVENT_SHOWN ||
       event->window.event == SDL_WINDOWEVENT_RESTORED || event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
       event->window.event == SDL_WINDOWEVENT_MAXIMIZED))
    _redraw = true;
  if (!_imgui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(_imguiContext);
  ImGui_ImplSDL2_ProcessEvent(event);
  ImGui::SetCurrentContext(previous);
}

uint64_t GLBackend::BuildImmediateMode(const RenderSystem::Frame& frame) {
  _imguiData = nullptr;
  if (frame.guiBehaviours.empty()) return 0;
  // Only debug displays draw this way: the context and its font wait for the first of them.
  if (!_imguiContext) InitImmediateMode();
  if (!_imgui) return 0;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(_imguiContext);
  if (_imguiDevice) ImGui_ImplOpenGL3_NewFrame();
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
  // FNV-1a over what the pass would draw: vertices, indices and commands.
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](const void* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<const uint8_t*>(bytes)[i]) * 1099511628211ull;
  };
  if (data && data->CmdListsCount > 0) {
    if (!_imguiDevice) MakeImmediateModeDevice(data);
    _imguiData = data;
    for (int i = 0; i < data->CmdListsCount; ++i) {
      const ImDrawList* list = data->CmdLists[i];
      add(list->VtxBuffer.Data, size_t(list->VtxBuffer.Size) * sizeof(ImDrawVert));
      add(list->IdxBuffer.Data, size_t(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        add(&cmd.ClipRect, sizeof cmd.ClipRect);
        add(&cmd.TextureId, sizeof cmd.TextureId);
        add(&cmd.ElemCount, sizeof cmd.ElemCount);
      }
    }
  }
  ImGui::SetCurrentContext(previous ? previous : _imguiContext);
  return h;
}

void GLBackend::DrawImmediateMode() {
  if (!_imguiData) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(_imguiContext);
  gl::BindFramebuffer(GL_FRAMEBUFFER, _resolved.fbo);
  ImGui_ImplOpenGL3_RenderDrawData(_imguiData);
  ImGui::SetCurrentContext(previous ? previous : _imguiContext);
  // ImGui's renderer leaves its own program bound; the next layer binds what it needs.
  _uiTexture = 0;
}

}  // namespace engine::gl
