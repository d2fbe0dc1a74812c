#pragma once
// Internal to engine/render/gl: the OpenGL 3.3 core backend on SDL2, shared by the files that implement it
// (GLBackend.cpp: window, context and the frame; GLResources.cpp: shaders, meshes, textures and targets;
// GLScenePass.cpp: cameras, shadows, lines, particles and image effects; GLUiPass.cpp: canvas batching and
// glyph atlases; GLImmediateMode.cpp: the immediate-mode pass). Nothing outside engine/render/gl includes it.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/render/ImageEffect.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTier.h"
#include "engine/render/gl/GLFunctions.h"
#include "engine/render/gl/GLProgramCache.h"
#include "engine/render/gl/GLWarmUp.h"

struct ImGuiContext;
struct ImDrawData;

namespace engine {
class Font;
class LineRenderer;
class Mesh;
class ParticleSystem;
class Renderer;
}  // namespace engine

namespace engine::gl {

// A colour target: an RGBA8 texture (sampled linearly, clamped) of width x height and its framebuffer.
struct GLRenderTexture;
void MakeColorTarget(GLRenderTexture& target, int width, int height);

// Compiles and links a program; 0 and the driver's log in error when either fails. With a cache, a program
// linked before comes from it instead, and one compiled here is kept in it.
GLuint Link(const std::string& vertex, const std::string& fragment, std::string& error,
            const ProgramCache* cache = nullptr);
// Compiles and links a separable program of one stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) for program
// pipelines (needs gl::LoadSeparateStages); 0 and the driver's log in error when it fails. The cache as for
// Link.
GLuint LinkStage(GLenum stage, const std::string& source, std::string& error, const ProgramCache* cache = nullptr);
// How many shaders Link and LinkStage compiled from source on the calling thread so far (a program from the
// cache compiles none).
int ShadersCompiled();

// A program with its uniform locations looked up once.
struct Program {
  GLuint id = 0;
  bool failed = false;  // did not link: not tried again
  std::unordered_map<std::string, GLint> locations;
  GLint operator[](const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint loc = gl::GetUniformLocation(id, name.c_str());
    locations[name] = loc;
    return loc;
  }
};

// The lit program for one shadow filter, with the locations of its uniforms looked up once. With separate
// stages `id` is its fragment stage and `pipeline` joins it to the shared vertex stage.
struct LitProgram {
  GLuint id = 0;
  GLuint pipeline = 0;
  bool failed = false;  // did not compile: not tried again
  GLint model = -1, normalMat = -1, color = -1, uvST = -1, emission = -1;
  GLint viewProj = -1, lightViewProj = -1, lightDir = -1, lightColor = -1, ambient = -1;
  GLint shadowStrength = -1, shadowTexel = -1, tex = -1, shadowMap = -1;
  uint64_t cameraStamp = 0;  // the camera pass whose view and light uniforms it holds
};

// One opaque mesh of a camera pass, kept until the pass sorts and draws them.
struct OpaqueDraw {
  const Mesh* mesh;
  glm::mat4 model;
  const Renderer* renderer;
  bool shadowed;  // looks up the shadow map
  float depth;    // along the view direction
  size_t order;   // in the scene (keeps ties as they were)
};

// --- GPU copies of meshes and textures

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  uint64_t version = 0;
  std::shared_ptr<LifeToken> life;
  uint64_t lastUsed = 0;
};

struct GpuTexture {
  GLuint id = 0;
  bool opaque = false;  // no texel below full alpha
  uint64_t version = 0;
  std::shared_ptr<LifeToken> life;
  uint64_t lastUsed = 0;
};

// A glyph cache texture for one font at one raster size (8-bit coverage, shelf packing). It starts small
// and doubles when a frame's glyphs do not fit, up to MAX_SIZE, past which it starts over: most sizes
// draw a few dozen glyphs, and each atlas is driver memory.
struct GlyphAtlas {
  static constexpr int START_SIZE = 256;
  static constexpr int MAX_SIZE = 1024;
  int size = 0;
  GLuint texture = 0;
  int x = 1, y = 1, rowHeight = 0;
  struct Glyph {
    glm::vec4 uv{0.0f};  // x0, y0, x1, y1 (y0 at the bitmap's bottom)
    glm::vec2 size{0.0f}, offset{0.0f};
  };
  std::unordered_map<uint32_t, Glyph> glyphs;
  std::weak_ptr<Font> font;
};

struct GLRenderTexture final : RenderTexture {
  GLuint fbo = 0, texture = 0;
  int w = 0, h = 0;
  glm::ivec4 viewport{0};  // where a draw into it lands (the camera's rectangle for the camera target)
  int width() const override { return w; }
  int height() const override { return h; }
};

struct UiVertex {
  glm::vec2 pos, uv;
  glm::vec4 color;
};

struct ColorVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

class GLBackend final : public RenderBackend {
 public:
  ~GLBackend() override;
  bool Init(const WindowOptions& options, std::string& error);

  std::string name() const override { return _name; }
  std::string tierDescription() const override { return _tier.Describe(); }
  bool gpu() const override { return true; }
  bool softwareRasteriser() const override { return _software; }
  void Render(const RenderSystem::Frame& frame) override;
  bool drewLastFrame() const override { return _drewLast; }
  bool ReadPixelRows(int firstRow, int rows, std::vector<uint8_t>& rgba, int& width, int& height) override;
  bool ReadPixelsScaled(std::vector<uint8_t>& rgba, int width, int height) override;
  void Resize(int width, int height) override;
  void SetFullScreen(bool fullscreen) override;
  void SetVSync(bool on) override { _vsync = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 && on; }
  double presentSeconds() const override { return _presentSeconds; }
  double gpuSeconds() const override { return _gpuSeconds; }
  void* nativeWindow() const override { return _window; }
  void ProcessEvent(const void* sdlEvent) override;
  void ApplyCursor(const std::shared_ptr<const Texture>& texture, glm::vec2 hotspot) override;
  void Blit(RenderTexture* source, RenderTexture* destination, const Material* material) override;
  bool SupportsShader(const std::string& fragmentSource) override { return EffectProgram(fragmentSource) != nullptr; }

 private:
  void EnsureTargets(int width, int height);
  void DestroyTargets();
  // The shader warm-up for the first frames (WindowOptions::qualityLevel) on a software rasteriser; the
  // first frame waits for it (the driver's cache then holds the code of every draw it makes).
  void StartWarmUp(const WindowOptions& options);
  void AwaitWarmUp();
  // The built-in programs, each linked when first drawn with: a tier or a window that never draws one never
  // compiles it, and the first frame links them after the warm-up, whose helpers keep them in the program
  // cache (compiling a source makes a context build the driver's GLSL library as well). Null when one does
  // not link (logged once; its draws are skipped).
  Program* BuiltIn(Program& program, const char* vertex, const char* fragment);
  Program* DepthProgram();
  Program* ColorProgram();
  Program* UiProgram();
  Program* BlitProgram();  // the plain copy: an image effect program like the others
  void DestroyReadbackTarget();
  GpuMesh& Upload(const Mesh& mesh);
  // The GPU copy of a texture (uploaded when new or changed; white for none); opaque, when given, tells
  // whether every texel has full alpha.
  GLuint TextureId(const Texture* texture, bool* opaque = nullptr);
  Program* EffectProgram(const std::string& fragmentBody);
  // A screen-covering triangle from `texture` into `fbo` (0: the window) over `viewport`, depth, blending,
  // scissor and culling off: Begin binds the program (set further uniforms after it), Draw draws.
  void BeginScreenPass(Program& program, GLuint texture, GLuint fbo, glm::ivec4 viewport);
  void DrawScreenTriangle();
  void CollectGarbage();
  // GPU timing of drawn frames while vsync is in effect: a query is begun when a frame starts drawing and
  // ended before it goes to the window; finished ones are read without waiting.
  void BeginGpuTimer();
  void EndGpuTimer();

  void ShadowPass(const RenderSystem::Frame& frame, int size);
  void DrawCamera(const RenderSystem::Frame& frame, Camera* camera);
  void DrawBackground(Camera* camera, const glm::vec4& pixelRect);
  void DrawMesh(const Mesh& mesh, const glm::mat4& model, const Material& material, bool receiveShadows);
  // The lit program with the filter a mesh is drawn with (no shadow lookups when it receives none), bound
  // and holding this camera pass's uniforms; null when it does not compile.
  LitProgram* UseLit(bool receiveShadows, const Material& material);
  // Which stage of a bound lit program the next glUniform calls set (both are one program without
  // separate stages).
  void AimUniformsAtVertexStage(const LitProgram& program) const;
  void AimUniformsAtFragmentStage(const LitProgram& program) const;
  void DrawColorGeometry(const std::vector<ColorVertex>& vertices, int shape, const Texture* texture);
  void AppendLine(const LineRenderer& line, const glm::vec3& eye, bool ortho, const glm::vec3& viewDir,
                  std::vector<ColorVertex>& out);
  void AppendParticles(const ParticleSystem& ps, const glm::vec3& camRight, const glm::vec3& camUp,
                       std::vector<ColorVertex>& out);
  void RunImageEffects(Camera* camera, const std::vector<ImageEffect*>& effects, const glm::ivec4& viewport);

  void DrawUiLayers(const RenderSystem::Frame& frame);
  // Orders the UI layers of a frame and finds what covers the whole screen (before the scene is drawn).
  void PlanUiLayers(const RenderSystem::Frame& frame);
  // True when an opaque layer hides the 3D scene this frame (after PlanUiLayers).
  bool uiCoversScene() const { return _uiCover.layer >= 0; }
  void DrawCanvas(const UiDrawList::Canvas& canvas, size_t first);
  void InitImmediateMode();
  void ShutdownImmediateMode();
  // Runs OnGUI of every behaviour into the immediate-mode pass's draw data (every frame, drawn or not);
  // a digest of what it would draw.
  uint64_t BuildImmediateMode(const RenderSystem::Frame& frame);
  // The pass's GL program and font texture, made when a frame first draws something (`data`: that frame).
  void MakeImmediateModeDevice(ImDrawData* data);
  // Waits for the hidden frame before this one to be drawn (a window's swap does it for shown frames).
  void KeepOneFrameInFlight();
  void DrawImmediateMode();
  void UiQuadVertices(const glm::vec2 corners[4], const glm::vec4& uv, const glm::vec4& color);
  void UiText(const engine::UiText& text);
  void UiSetTexture(GLuint texture, bool alphaTexture);
  void UiFlush();
  void UiScissor(const std::vector<glm::vec4>& clips);
  GlyphAtlas& Atlas(const std::shared_ptr<Font>& font, int rasterSize);
  // Gives the atlas an empty texture of size x size (its glyphs are rasterised again when next drawn).
  void ResetAtlas(GlyphAtlas& atlas, int size);
  const GlyphAtlas::Glyph* AtlasGlyph(GlyphAtlas& atlas, const Font& font, uint32_t codepoint, int rasterSize);

  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
  bool _visible = false;
  bool _imgui = false;
  bool _imguiDevice = false;  // the pass's GL program and font texture exist
  ImGuiContext* _imguiContext = nullptr;
  ImDrawData* _imguiData = nullptr;  // of this frame's immediate-mode pass (null: nothing to draw)
  uint64_t _lastDigest = 0;                 // of the frame the targets hold
  bool _redraw = true;                      // the window lost its picture (or none was drawn yet)
  bool _drewLast = false;                   // the last Render drew (false: kept the picture)
  bool _vsync = false;                      // the swap waits for the display (the driver took the interval)
  double _presentSeconds = 0.0;             // with vsync: the last drawn frame's copy to the window and swap
  double _gpuSeconds = 0.0;                 // with vsync: the GPU time of the latest frame measured
  GLuint _gpuTimers[3] = {};                // a few frames in flight
  bool _gpuTimerBusy[3] = {};
  int _gpuTimerNext = 0;
  bool _gpuTimerOpen = false;
  std::string _name;
  bool _software = false;  // the driver draws on the CPU
  int _msaaCap = 0;  // the window's setting within the driver's maximum
  int _samples = 0;  // of the current scene target (the tier's)
  RenderTier _tier;
  int _tierLevel = -1;
  int _width = 0, _height = 0;        // of the scene target (the window's size times the tier's scale)
  int _outWidth = 0, _outHeight = 0;  // the window's: what UI coordinates and camera rectangles are in
  glm::vec2 _targetScale{1.0f};       // target pixels per window pixel
  uint64_t _frame = 0;

  GLuint _msFbo = 0, _msColor = 0, _msDepth = 0;
  GLRenderTexture _resolved;   // single-sample copy: read back, shown, source of effects
  GLRenderTexture _effectA, _effectB;
  GLRenderTexture _cameraTarget;  // wraps _msFbo for the last effect of a chain
  GLRenderTexture _readbackTarget;  // the scaled read-back, at the size last asked for
  GLuint _shadowFbo = 0, _shadowMap = 0;
  int _shadowSize = 0;
  uint64_t _shadowKey = 0;  // of what the shadow map holds (casters, their meshes, the light, every transform)
  glm::mat4 _lightViewProj{1.0f};

  // Untextured and textured for no shadows, 1, 4 and 9 taps; each compiled when first drawn with.
  LitProgram _litPrograms[8];
  ProgramCache _programs;        // every program of ours is linked through it
  bool _separateStages = false;  // the lit programs are pipelines sharing _litVertexStage
  GLuint _litVertexStage = 0;    // made with the first lit program
  Program _depth, _color, _ui;
  int _shadersCompiled = 0;  // ShadersCompiled() when the shader compiler was last let go
  std::map<std::string, Program> _effects;  // by fragment source; id 0 = failed to compile
  GLuint _emptyVao = 0;
  GLuint _dynVao = 0, _dynVbo = 0;     // lines and particles
  GLuint _uiVao = 0, _uiVbo = 0;
  GLuint _whiteTexture = 0;
  GLsync _frameFence = nullptr;  // the last hidden frame's end (KeepOneFrameInFlight)

  std::unique_ptr<GLWarmUp> _warmUp;     // until the first frame
  std::string _warmUpMark;               // its mark in the driver's cache ("": none)
  std::string _driver;                   // the renderer and its version, as a mark names them
  bool _warmUpAwaited = false;

  std::vector<OpaqueDraw> _opaqueDraws;  // reused by every camera pass
  std::unordered_map<const Mesh*, GpuMesh> _meshes;
  std::unordered_map<const Texture*, GpuTexture> _textures;
  std::map<std::pair<const Font*, int>, GlyphAtlas> _atlases;

  // Per frame: light and camera.
  glm::mat4 _viewProj{1.0f};
  glm::vec3 _lightDir{0, -1, 0};
  glm::vec3 _lightColor{1.0f};
  glm::vec3 _ambient{0.5f};
  bool _shadowsOn = false;
  float _shadowStrength = 0.35f;
  uint64_t _cameraStamp = 0;           // counts camera passes
  LitProgram* _boundLit = nullptr;     // what the scene pass last bound (null after another program)
  GLuint _boundTexture = 0;            // unit 0, by the scene pass
  bool _mirroredFaces = false;         // the winding last set for culling

  // UI layers of the frame in drawing order, and the topmost opaque full-screen item (none: layer -1).
  struct UiLayer {
    int order;
    enum class Kind { Canvas, Overlay, ImmediateMode } kind;
    size_t index;
  };
  std::vector<UiLayer> _uiLayers;
  struct {
    int layer = -1;
    size_t item = 0;
  } _uiCover;

  // UI batching state.
  std::vector<UiVertex> _uiVertices;
  GLuint _uiTexture = 0;
  bool _uiAlphaTexture = false;
  SDL_Cursor* _cursor = nullptr;
};

}  // namespace engine::gl
