/*
 * Draws a fixed scene with raw OpenGL calls, split into work done once and work done per frame.
 * Init loads the function pointers, links the shaders and uploads the geometry, textures and
 * targets; Render then replays the passes, and Read copies the finished picture out. BareScene is
 * held by pointer, not copied, so it must outlive the rendering and its vectors must keep the
 * sizes they had in Init. The same GL context must be current in all these calls and in the
 * destructor.
 */
#pragma once
// The anchor of bench/render_frame: the same frame drawn by a bare OpenGL program with none of the
// engine's machinery. It takes the scene as plain lists (meshes with their matrices and colours, the
// blended lines and particles as triangles, UI quads and glyph quads) and draws them the plainest way with
// the settings of one quality tier: a depth-only shadow pass over the casters, a (multisampled) target
// cleared and filled with a gradient, the meshes with a lit shader doing the engine's lighting and shadow
// filter, the blended triangles, the resolve, then the UI on the resolved picture. Its own function
// pointers and shaders; it shares only the GL context (and so the driver) with the engine it is measured
// against.
#include <cstdio>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace bench {

// One list expanded twice: BARE_MEMBER declares a pointer per entry and BARE_LOAD fills it in, so
// a new GL function needs only an entry here. The order matters to Release, which takes a loaded
// DeleteProgram as the sign that the entries before it are loaded too.
#define BARE_GL_FUNCTIONS(X)                                                                                   \
  X(decltype(&::glClear), Clear) X(decltype(&::glClearColor), ClearColor) X(decltype(&::glViewport), Viewport) \
  X(decltype(&::glEnable), Enable) X(decltype(&::glDisable), Disable) X(decltype(&::glDepthFunc), DepthFunc)   \
  X(decltype(&::glDepthMask), DepthMask) X(decltype(&::glCullFace), CullFace)                                   \
  X(decltype(&::glFrontFace), FrontFace) X(decltype(&::glPolygonOffset), PolygonOffset)                         \
  X(decltype(&::glFinish), Finish) X(decltype(&::glGenTextures), GenTextures)                                   \
  X(decltype(&::glDeleteTextures), DeleteTextures) X(decltype(&::glBindTexture), BindTexture)                   \
  X(decltype(&::glTexImage2D), TexImage2D) X(decltype(&::glTexParameteri), TexParameteri)                       \
  X(decltype(&::glDrawArrays), DrawArrays) X(decltype(&::glDrawElements), DrawElements)                         \
  X(decltype(&::glDrawBuffer), DrawBuffer) X(decltype(&::glReadBuffer), ReadBuffer)                             \
  X(decltype(&::glReadPixels), ReadPixels) X(decltype(&::glPixelStorei), PixelStorei)                           \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate) X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                      \
  X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLDELETEBUFFERSPROC, DeleteBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer) \
  X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                               \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)               \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                  \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer) X(PFNGLCREATESHADERPROC, CreateShader)                   \
  X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                               \
  X(PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                           \
  X(PFNGLDELETESHADERPROC, DeleteShader) X(PFNGLCREATEPROGRAMPROC, CreateProgram)                               \
  X(PFNGLATTACHSHADERPROC, AttachShader) X(PFNGLLINKPROGRAMPROC, LinkProgram)                                   \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv) X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                               \
  X(PFNGLUSEPROGRAMPROC, UseProgram) X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                         \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv) X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                 \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv) X(PFNGLUNIFORM3FPROC, Uniform3f) X(PFNGLUNIFORM2FPROC, Uniform2f)           \
  X(PFNGLUNIFORM1FPROC, Uniform1f) X(PFNGLUNIFORM1IPROC, Uniform1i) X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers) \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)               \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                        \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)   \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers) X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)           \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                                    \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

// What the bare program draws: the scene as plain data.
struct BareScene {
  struct MeshData {
    std::vector<float> vertices;  // position, normal, uv, colour: 12 floats each
    // Must be 32-bit: the upload counts 4 bytes each and the draws read GL_UNSIGNED_INT.
    std::vector<uint32_t> indices;
  };
  struct MeshDraw {
    // Also the index into the uploaded meshes, which are stored in the same order; it must be
    // below meshes.size().
    int mesh;  // into meshes
    glm::mat4 model;
    glm::vec4 color;
    // The first decides whether the mesh is drawn in the depth pass, the second sets a uniform for
    // its lit draw.
    bool castShadows, receiveShadows;
  };
  // StreamVao finds the fields of this type and of UiVertex by the names pos, uv and color, so
  // both must keep them.
  struct ColorVertex {
    glm::vec3 pos;
    glm::vec2 uv;
    glm::vec4 color;
  };
  struct UiVertex {
    glm::vec2 pos, uv;
    glm::vec4 color;
  };
  std::vector<MeshData> meshes;
  std::vector<MeshDraw> draws;
  // A particle's uv must run from 0 to 1 across its square, since the shader cuts the circle
  // around uv (0.5, 0.5).
  std::vector<ColorVertex> lines, particles;  // triangles, blended; particles are round
  std::vector<UiVertex> quads, glyphs;        // triangles in window pixels; glyphs sample a coverage atlas
  glm::mat4 viewProj{1.0f};
  glm::vec4 backgroundBottom{0.0f}, backgroundTop{0.0f};
  // The light direction points the way the light travels, so the default shines straight down. It
  // must have unit length, because the shader uses it without normalizing.
  glm::vec3 lightDir{0, -1, 0}, lightColor{1.0f}, ambient{0.5f};
  // The share of direct light a full shadow takes away: 0.35 leaves 65 percent. Ambient light is
  // not affected.
  float shadowStrength = 0.35f;
  glm::mat4 lightViewProj{1.0f};
};

// The settings of one tier, as the engine draws it.
struct BareSettings {
  int width = 720, height = 1280;  // of the window
  // Applied to both sides of the window: 720 x 1280 at 0.75 gives a target of 540 x 960. The UI is
  // drawn into this target as well.
  float scale = 1.0f;              // of the scene target
  // 0 draws straight into the resolved texture, with no separate colour buffer and no resolve
  // blit.
  int samples = 0;
  int shadowMapSize = 0;  // 0: no shadow pass
  // Rounded down to a supported filter: 9 or more is a 3 x 3 grid, 4 to 8 is 2 x 2, and 1 to 3 is
  // a single lookup.
  int shadowTaps = 1;
};

// Owns its GL objects from Init until destruction. Init is meant to be called once per object, as
// it appends to the mesh list and overwrites the other names.
class BareGLFrame {
 public:
  // Makes GL calls once Init has loaded them, so destroy this object before the context.
  ~BareGLFrame() { Release(); }

  // Loads the entry points (the context must be current) and uploads the scene; false with a message.
  bool Init(const BareScene& scene, const BareSettings& settings, std::string& error) {
// The name is pasted into both the member and the string, so the entry Clear looks up "glClear".
// The first missing function ends Init, before any GL object has been made.
#define BARE_LOAD(type, name)                                                      \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                \
  if (!name) {                                                                     \
    error = "gl" #name " missing";                                                 \
    return false;                                                                  \
  }
    BARE_GL_FUNCTIONS(BARE_LOAD)
#undef BARE_LOAD
    _scene = &scene;
    // The settings are copied, unlike the scene, so the caller may change or drop its own
    // afterwards.
    _s = settings;
    // Adding 0.5 rounds to the nearest pixel: 720 * 0.33 = 237.6 becomes 238. The lower bound of 1
    // keeps a tiny scale from asking for an empty target.
    _w = std::max(1, int(settings.width * settings.scale + 0.5f));
    _h = std::max(1, int(settings.height * settings.scale + 0.5f));
    // The tap count is compiled into the shader rather than passed as a uniform. Without a shadow
    // map it is 0, which removes the lookup altogether.
    std::string taps = "#define TAPS " + std::to_string(settings.shadowMapSize > 0 ? settings.shadowTaps : 0) + "\n";
    // GLSL wants #version ahead of everything but blanks and comments, so the define goes after it
    // and kLitFragment carries no #version of its own. A failure here or below returns at once;
    // the programs linked so far are deleted by Release.
    if (!(_lit = Link(kLitVertex, std::string("#version 330 core\n") + taps + kLitFragment, error))) return false;
    if (!(_depth = Link(kDepthVertex, kDepthFragment, error))) return false;
    if (!(_color = Link(kColorVertex, kColorFragment, error))) return false;
    if (!(_ui = Link(kUiVertex, kUiFragment, error))) return false;
    if (!(_gradient = Link(kGradientVertex, kGradientFragment, error))) return false;

    for (const auto& m : scene.meshes) {
      GpuMesh g;
      GenVertexArrays(1, &g.vao);
      GenBuffers(1, &g.vbo);
      GenBuffers(1, &g.ibo);
      // The vertex array has to be bound before the index buffer, because it records that binding.
      // Render can then bind the vertex array alone.
      BindVertexArray(g.vao);
      BindBuffer(GL_ARRAY_BUFFER, g.vbo);
      BufferData(GL_ARRAY_BUFFER, m.vertices.size() * sizeof(float), m.vertices.data(), GL_STATIC_DRAW);
      BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      BufferData(GL_ELEMENT_ARRAY_BUFFER, m.indices.size() * 4, m.indices.data(), GL_STATIC_DRAW);
      const GLsizei stride = 12 * sizeof(float);
      // Walks the four attributes with a running offset in floats: 0, 3, 6 and 8, or bytes 0, 12,
      // 24 and 32 of the 48-byte vertex. The offset must grow before a does, since it adds the
      // size of the attribute just set up.
      for (GLuint a = 0, offset = 0, sizes[] = {3, 3, 2, 4}; a < 4; offset += sizes[a], ++a) {
        EnableVertexAttribArray(a);
        VertexAttribPointer(a, GLint(sizes[a]), GL_FLOAT, GL_FALSE, stride, (void*)(offset * sizeof(float)));
      }
      g.count = GLsizei(m.indices.size());
      _meshes.push_back(g);
    }
    // The third argument is the number of position components: 3 for points in the world, 2 for
    // window pixels.
    _linesVao = StreamVao<BareScene::ColorVertex>(_linesVbo, 3, scene.lines);
    _particlesVao = StreamVao<BareScene::ColorVertex>(_particlesVbo, 3, scene.particles);
    _quadsVao = StreamVao<BareScene::UiVertex>(_quadsVbo, 2, scene.quads);
    _glyphsVao = StreamVao<BareScene::UiVertex>(_glyphsVbo, 2, scene.glyphs);
    // The gradient has no vertex data, but a core profile still refuses to draw without a vertex
    // array bound.
    GenVertexArrays(1, &_emptyVao);

    const uint8_t white[4] = {255, 255, 255, 255};
    // Sampling white multiplies by 1, so untextured meshes, lines and quads go through the
    // textured shaders with their colours unchanged.
    _white = Texture(GL_RGBA8, 1, 1, GL_RGBA, white, GL_NEAREST);
    std::vector<uint8_t> coverage(1024 * 1024);
    // Fills the atlas with a repeatable scatter of coverage by keeping bits 24 to 31 of the
    // product: texel 0 gets 0, texel 1 gets 158, texel 2 gets 60. The glyph quads therefore show
    // noise and not letters.
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = uint8_t((i * 2654435761u) >> 24);
    _atlas = Texture(GL_R8, 1024, 1024, GL_RED, coverage.data(), GL_LINEAR);

    // With no shadow map, _shadowFbo stays 0, and Render reads that as the sign to skip the pass.
    if (_s.shadowMapSize > 0) {
      GenTextures(1, &_shadowMap);
      BindTexture(GL_TEXTURE_2D, _shadowMap);
      TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _s.shadowMapSize, _s.shadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
      // Together with the compare mode below, linear filtering lets one lookup blend the results
      // of neighbouring texels instead of giving a hard 0 or 1.
      TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      // The shader reads this map through a sampler2DShadow, whose results are undefined without a
      // compare mode. With LEQUAL a lookup gives 1 where the point is no farther from the light
      // than the stored depth.
      TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      GenFramebuffers(1, &_shadowFbo);
      BindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
      FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowMap, 0);
      // This framebuffer has depth only, so it is told to expect no colour buffer for drawing or
      // reading.
      DrawBuffer(GL_NONE);
      ReadBuffer(GL_NONE);
    }
    // The finished picture ends up here whatever the sample count: scene, then UI, then what Read
    // returns.
    _resolvedTexture = Texture(GL_RGBA8, _w, _h, GL_RGBA, nullptr, GL_LINEAR);
    GenFramebuffers(1, &_resolvedFbo);
    BindFramebuffer(GL_FRAMEBUFFER, _resolvedFbo);
    FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _resolvedTexture, 0);
    GenRenderbuffers(1, &_depthRb);
    BindRenderbuffer(GL_RENDERBUFFER, _depthRb);
    // The depth buffer must have the same sample count as the colour attachment. A count of 0
    // gives ordinary storage, which fits the plain texture used in that case.
    RenderbufferStorageMultisample(GL_RENDERBUFFER, _s.samples, GL_DEPTH24_STENCIL8, _w, _h);
    GenFramebuffers(1, &_sceneFbo);
    BindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
    if (_s.samples > 0) {
      GenRenderbuffers(1, &_colorRb);
      BindRenderbuffer(GL_RENDERBUFFER, _colorRb);
      RenderbufferStorageMultisample(GL_RENDERBUFFER, _s.samples, GL_RGBA8, _w, _h);
      FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorRb);
    } else {
      // The scene and the resolved framebuffer now share one texture, so the picture is already in
      // place when the UI starts.
      FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _resolvedTexture, 0);
    }
    FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRb);
    // Init has left its own framebuffer and texture unit state behind; this hands the context back
    // before the first frame.
    Restore();
    return true;
  }

  // One frame, finished (the driver has drawn every pixel when it returns).
  void Render() {
    // Matrices, colours and light are read from the scene on every call, so changes to them show
    // in the next frame. Vertices and indices were uploaded in Init, and later edits to them do
    // not.
    const BareScene& sc = *_scene;
    Disable(GL_BLEND);
    Enable(GL_DEPTH_TEST);
    // glClear obeys the depth mask, so it must be on before the two depth clears below.
    DepthMask(GL_TRUE);
    DepthFunc(GL_LEQUAL);
    Enable(GL_CULL_FACE);
    CullFace(GL_BACK);
    // The meshes' front faces are wound clockwise on screen, the opposite of GL's default.
    FrontFace(GL_CW);
    if (_shadowFbo) {
      BindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
      Viewport(0, 0, _s.shadowMapSize, _s.shadowMapSize);
      Clear(GL_DEPTH_BUFFER_BIT);
      // Both sides of a caster write depth, so open or thin meshes cast a shadow whichever way
      // they face.
      Disable(GL_CULL_FACE);
      Enable(GL_POLYGON_OFFSET_FILL);
      // Pushes the stored depth away from the light, more so on steep slopes, so that a surface
      // does not shadow itself. The bias in the lit shader adds to this.
      PolygonOffset(1.5f, 2.0f);
      UseProgram(_depth);
      UniformMatrix4fv(Loc(_depth, "uViewProj"), 1, GL_FALSE, glm::value_ptr(sc.lightViewProj));
      GLint model = Loc(_depth, "uModel");
      for (const auto& d : sc.draws) {
        if (!d.castShadows) continue;
        UniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(d.model));
        BindVertexArray(_meshes[d.mesh].vao);
        DrawElements(GL_TRIANGLES, _meshes[d.mesh].count, GL_UNSIGNED_INT, nullptr);
      }
      Disable(GL_POLYGON_OFFSET_FILL);
      Enable(GL_CULL_FACE);
    }
    BindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
    Viewport(0, 0, _w, _h);
    // Only depth is cleared, because the gradient covers every pixel of the colour buffer.
    Clear(GL_DEPTH_BUFFER_BIT);
    // With the depth test off GL writes no depth either, so the background leaves the cleared
    // buffer as it is for the meshes.
    Disable(GL_DEPTH_TEST);
    Disable(GL_CULL_FACE);
    UseProgram(_gradient);
    Uniform4fv(Loc(_gradient, "uBottom"), 1, glm::value_ptr(sc.backgroundBottom));
    Uniform4fv(Loc(_gradient, "uTop"), 1, glm::value_ptr(sc.backgroundTop));
    BindVertexArray(_emptyVao);
    DrawArrays(GL_TRIANGLES, 0, 3);
    Enable(GL_DEPTH_TEST);
    Enable(GL_CULL_FACE);

    UseProgram(_lit);
    UniformMatrix4fv(Loc(_lit, "uViewProj"), 1, GL_FALSE, glm::value_ptr(sc.viewProj));
    UniformMatrix4fv(Loc(_lit, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(sc.lightViewProj));
    Uniform3f(Loc(_lit, "uLightDir"), sc.lightDir.x, sc.lightDir.y, sc.lightDir.z);
    Uniform3f(Loc(_lit, "uLightColor"), sc.lightColor.x, sc.lightColor.y, sc.lightColor.z);
    Uniform3f(Loc(_lit, "uAmbient"), sc.ambient.x, sc.ambient.y, sc.ambient.z);
    Uniform1f(Loc(_lit, "uShadowStrength"), sc.shadowStrength);
    // The distance between neighbouring shadow taps, one texel in map coordinates. The lower bound
    // avoids dividing by zero when there is no map.
    float texel = 1.0f / float(std::max(1, _s.shadowMapSize));
    Uniform2f(Loc(_lit, "uShadowTexel"), texel, texel);
    Uniform1i(Loc(_lit, "uTex"), 0);
    Uniform1i(Loc(_lit, "uShadowMap"), 1);
    // The shadow map goes on unit 1 first so that unit 0 is left active: the atlas is later bound
    // with no further ActiveTexture call.
    ActiveTexture(GL_TEXTURE1);
    BindTexture(GL_TEXTURE_2D, _shadowMap);
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, _white);
    GLint model = Loc(_lit, "uModel"), normalMat = Loc(_lit, "uNormalMat"), color = Loc(_lit, "uColor");
    GLint shadowOn = Loc(_lit, "uShadowOn");
    for (const auto& d : sc.draws) {
      // The inverse transpose keeps normals at right angles to surfaces under uneven scale:
      // stretching x by 2 halves the normal's x before the shader normalizes it. The model matrix
      // must be invertible, so no axis may have a scale of 0.
      glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(d.model)));
      UniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(d.model));
      UniformMatrix3fv(normalMat, 1, GL_FALSE, glm::value_ptr(n));
      Uniform4fv(color, 1, glm::value_ptr(d.color));
      Uniform1f(shadowOn, d.receiveShadows && _shadowFbo ? 1.0f : 0.0f);
      BindVertexArray(_meshes[d.mesh].vao);
      DrawElements(GL_TRIANGLES, _meshes[d.mesh].count, GL_UNSIGNED_INT, nullptr);
    }
    // Lines and particles are flat, so they are drawn from both sides. They are tested against the
    // meshes' depth but write none, so they do not hide one another and blend in list order, lines
    // first.
    Disable(GL_CULL_FACE);
    Enable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would give 0.75.
    BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DepthMask(GL_FALSE);
    UseProgram(_color);
    UniformMatrix4fv(Loc(_color, "uViewProj"), 1, GL_FALSE, glm::value_ptr(sc.viewProj));
    // Unit 0 still holds the white texture from the mesh pass.
    Uniform1i(Loc(_color, "uTex"), 0);
    Uniform1i(Loc(_color, "uShape"), 0);
    BindVertexArray(_linesVao);
    DrawArrays(GL_TRIANGLES, 0, GLsizei(sc.lines.size()));
    Uniform1i(Loc(_color, "uShape"), 1);
    BindVertexArray(_particlesVao);
    DrawArrays(GL_TRIANGLES, 0, GLsizei(sc.particles.size()));
    // Restore does not touch the depth mask, so it has to be turned back on here.
    DepthMask(GL_TRUE);
    Disable(GL_DEPTH_TEST);

    if (_s.samples > 0) {
      BindFramebuffer(GL_READ_FRAMEBUFFER, _sceneFbo);
      BindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolvedFbo);
      // A multisampled source requires equal rectangles, so this resolves the samples without
      // scaling.
      BlitFramebuffer(0, 0, _w, _h, 0, 0, _w, _h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    BindFramebuffer(GL_FRAMEBUFFER, _resolvedFbo);
    UseProgram(_ui);
    // The viewport is still the scaled target while positions are divided by the window size, so
    // the UI scales with the scene. Blending also stays on from the previous pass.
    Uniform2f(Loc(_ui, "uScreen"), float(_s.width), float(_s.height));
    Uniform1i(Loc(_ui, "uTex"), 0);
    Uniform1i(Loc(_ui, "uAlphaTex"), 0);
    BindVertexArray(_quadsVao);
    DrawArrays(GL_TRIANGLES, 0, GLsizei(sc.quads.size()));
    Uniform1i(Loc(_ui, "uAlphaTex"), 1);
    // The white texture served the plain quads until now; the glyphs swap in the coverage atlas on
    // the same unit.
    BindTexture(GL_TEXTURE_2D, _atlas);
    BindVertexArray(_glyphsVao);
    DrawArrays(GL_TRIANGLES, 0, GLsizei(sc.glyphs.size()));
    Finish();
    Restore();
  }

  // The last frame (RGBA rows bottom up), to look at beside the engine's.
  void Read(std::vector<uint8_t>& rgba, int& width, int& height) {
    // The size reported is that of the scaled target, which differs from the window's unless the
    // scale is 1.
    width = _w;
    height = _h;
    // The cast makes the whole product a size_t, so a large target cannot overflow int.
    rgba.resize(size_t(_w) * _h * 4);
    BindFramebuffer(GL_READ_FRAMEBUFFER, _resolvedFbo);
    PixelStorei(GL_PACK_ALIGNMENT, 1);
    ReadPixels(0, 0, _w, _h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  }

 private:
  // The GPU side of one MeshData. The count is kept because drawing needs it and the index buffer
  // alone does not tell.
  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
  };

  // Leaves the context as a fresh one for the engine's next frame.
  void Restore() {
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    BindVertexArray(0);
    UseProgram(0);
    ActiveTexture(GL_TEXTURE0);
    Disable(GL_BLEND);
    Disable(GL_DEPTH_TEST);
    Disable(GL_CULL_FACE);
  }

  void Release() {
    // A null pointer means Init never ran or stopped while loading, so there is nothing to free.
    // Otherwise the vertex array and buffer deletes come earlier in the list and are loaded as
    // well, and the calls for later entries are guarded by names that exist only after a full
    // load.
    if (!DeleteProgram) return;
    for (auto& m : _meshes) {
      DeleteVertexArrays(1, &m.vao);
      DeleteBuffers(1, &m.vbo);
      DeleteBuffers(1, &m.ibo);
    }
    for (GLuint p : {_lit, _depth, _color, _ui, _gradient})
      if (p) DeleteProgram(p);
    // Names still 0 after an Init that failed early are ignored by these deletes.
    for (GLuint vao : {_linesVao, _particlesVao, _quadsVao, _glyphsVao, _emptyVao}) DeleteVertexArrays(1, &vao);
    for (GLuint vbo : {_linesVbo, _particlesVbo, _quadsVbo, _glyphsVbo}) DeleteBuffers(1, &vbo);
    for (GLuint t : {_white, _atlas, _shadowMap, _resolvedTexture})
      if (t) DeleteTextures(1, &t);
    for (GLuint f : {_shadowFbo, _sceneFbo, _resolvedFbo})
      if (f) DeleteFramebuffers(1, &f);
    for (GLuint r : {_depthRb, _colorRb})
      if (r) DeleteRenderbuffers(1, &r);
  }

  // Uploads one list of blended or UI triangles and returns its vertex array, handing the buffer
  // back through vbo. The locations are 0 for pos, 1 for uv and 2 for color, as both shaders
  // declare them, and posSize must match the type of pos. An empty list is fine: Render then draws
  // 0 vertices.
  template <class V>
  GLuint StreamVao(GLuint& vbo, int posSize, const std::vector<V>& data) {
    GLuint vao = 0;
    GenVertexArrays(1, &vao);
    GenBuffers(1, &vbo);
    BindVertexArray(vao);
    BindBuffer(GL_ARRAY_BUFFER, vbo);
    BufferData(GL_ARRAY_BUFFER, data.size() * sizeof(V), data.data(), GL_STATIC_DRAW);
    EnableVertexAttribArray(0);
    VertexAttribPointer(0, posSize, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, pos));
    EnableVertexAttribArray(1);
    VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, uv));
    EnableVertexAttribArray(2);
    VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), (void*)offsetof(V, color));
    BindVertexArray(0);
    return vao;
  }

  // Pixels are tightly packed bytes; null only reserves the storage. The new texture stays bound
  // to the active unit. No mipmaps are made, so the filter must be one that needs none, such as
  // GL_NEAREST or GL_LINEAR.
  GLuint Texture(GLint internal, int w, int h, GLenum format, const void* pixels, GLint filter) {
    GLuint t = 0;
    GenTextures(1, &t);
    BindTexture(GL_TEXTURE_2D, t);
    PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    TexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
  }

  // A uniform the linker dropped as unused gives -1, and the glUniform calls ignore that location.
  // This is what lets Render set the shadow uniforms even when TAPS is 0.
  GLint Loc(GLuint program, const char* name) { return GetUniformLocation(program, name); }

  // Returns 0 on failure and puts the compiler's log in error, cut to 1023 characters.
  GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint s = CreateShader(type);
    const char* text = source.c_str();
    ShaderSource(s, 1, &text, nullptr);
    CompileShader(s);
    GLint ok = 0;
    GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      GetShaderInfoLog(s, sizeof log, nullptr, log);
      error = log;
      DeleteShader(s);
      return 0;
    }
    return s;
  }

  GLuint Link(const std::string& vs, const std::string& fs, std::string& error) {
    // The fragment shader is compiled only after the vertex shader succeeds, so error holds the
    // log of the first failure.
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error), f = v ? Compile(GL_FRAGMENT_SHADER, fs, error) : 0;
    if (!v || !f) return 0;
    GLuint p = CreateProgram();
    AttachShader(p, v);
    AttachShader(p, f);
    LinkProgram(p);
    // Attached shaders are only marked for deletion and go away with the program, so deleting the
    // program later frees all three.
    DeleteShader(v);
    DeleteShader(f);
    GLint ok = 0;
    GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) error = "link failed";
    return ok ? p : 0;
  }

// The pointers start as null, which Release relies on to tell whether they were loaded.
#define BARE_MEMBER(type, name) type name = nullptr;
  BARE_GL_FUNCTIONS(BARE_MEMBER)
#undef BARE_MEMBER

  const BareScene* _scene = nullptr;
  BareSettings _s;
  // Size of the scene target in pixels after scaling; the window's own size stays in _s.
  int _w = 0, _h = 0;
  GLuint _lit = 0, _depth = 0, _color = 0, _ui = 0, _gradient = 0;
  std::vector<GpuMesh> _meshes;
  GLuint _linesVao = 0, _linesVbo = 0, _particlesVao = 0, _particlesVbo = 0, _quadsVao = 0, _quadsVbo = 0;
  GLuint _glyphsVao = 0, _glyphsVbo = 0, _emptyVao = 0;
  GLuint _white = 0, _atlas = 0, _shadowMap = 0, _shadowFbo = 0;
  GLuint _sceneFbo = 0, _resolvedFbo = 0, _resolvedTexture = 0, _depthRb = 0, _colorRb = 0;

  // The engine's lighting: Lambert, hemispheric ambient, soft knee, percentage-closer shadows with the
  // tier's taps (a uniform switches them off for meshes that receive none, as plain programs do).
  static constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel, uViewProj, uLightViewProj;
uniform mat3 uNormalMat;
out vec3 vNormal; out vec2 vUv; out vec4 vColor; out vec4 vLightPos;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vNormal = uNormalMat * aNormal; vUv = aUv; vColor = aColor;
  vLightPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
})";
  // Points outside the shadow map count as lit. The bias shrinks from 0.004 at grazing light to
  // 0.0015 face on. With 3 of 9 taps lit and strength 0.35, direct light is scaled by 0.65 + 0.35
  // / 3, about 0.77. Ambient runs from 0.7 for normals facing down to 1 facing up. Light above
  // 0.85 is compressed to 30 percent of the excess: 1.45 becomes 0.85 + 0.6 * 0.3 = 1.03, while
  // 0.5 stays 0.5.
  static constexpr const char* kLitFragment = R"(
in vec3 vNormal; in vec2 vUv; in vec4 vColor; in vec4 vLightPos;
uniform vec4 uColor; uniform sampler2D uTex; uniform sampler2DShadow uShadowMap;
uniform vec3 uLightDir, uLightColor, uAmbient; uniform float uShadowStrength, uShadowOn; uniform vec2 uShadowTexel;
out vec4 fragColor;
float Shadow(float ndotl) {
#if TAPS == 0
  return 1.0;
#else
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float bias = mix(0.004, 0.0015, ndotl), lit = 0.0;
#if TAPS >= 9
  for (int x = -1; x <= 1; ++x) for (int y = -1; y <= 1; ++y)
    lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
  lit /= 9.0;
#elif TAPS >= 4
  for (int x = 0; x < 2; ++x) for (int y = 0; y < 2; ++y)
    lit += texture(uShadowMap, vec3(p.xy + (vec2(x, y) - 0.5) * uShadowTexel, p.z - bias));
  lit /= 4.0;
#else
  lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
#endif
  return mix(1.0, mix(1.0 - uShadowStrength, 1.0, lit), uShadowOn);
#endif
}
void main() {
  vec4 base = texture(uTex, vUv) * uColor * vColor;
  vec3 n = normalize(vNormal);
  float ndotl = max(dot(n, -uLightDir), 0.0);
  vec3 light = uAmbient * (0.85 + 0.15 * n.y) + uLightColor * ndotl * Shadow(ndotl);
  light = min(light, vec3(0.85) + (light - vec3(0.85)) * 0.3);
  fragColor = vec4(base.rgb * light, base.a);
})";
  // Reads the position alone from the same vertex arrays as the lit pass. Its uViewProj receives
  // the light's matrix, which must match uLightViewProj in the lit shader for the lookups to line
  // up.
  static constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel, uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); })";
  // Empty because depth is written without any help from the fragment shader.
  static constexpr const char* kDepthFragment = "#version 330 core\nvoid main() {}\n";
  static constexpr const char* kColorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos; layout(location = 1) in vec2 aUv; layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj; out vec2 vUv; out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); })";
  // Shape 1 maps uv to -1..1 and drops what lies outside the unit circle: the corner (0, 0) is at
  // distance 1.41 and is discarded. Shape 0 multiplies by the texture instead.
  static constexpr const char* kColorFragment = R"(#version 330 core
in vec2 vUv; in vec4 vColor; uniform int uShape; uniform sampler2D uTex; out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uShape == 1) { float d = length(vUv * 2.0 - 1.0); if (d > 1.0) discard; c.a *= smoothstep(1.0, 0.8, d); }
  else c *= texture(uTex, vUv);
  fragColor = c;
})";
  // Window pixels count from the bottom left with y up: in a 720 x 1280 window, (360, 1280) lands
  // at (0, 1), the middle of the top edge.
  static constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos; layout(location = 1) in vec2 aUv; layout(location = 2) in vec4 aColor;
uniform vec2 uScreen; out vec2 vUv; out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0); })";
  // For glyphs the red channel scales only the alpha, as the atlas has a single channel; sampling
  // it as a colour would tint the text red.
  static constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv; in vec4 vColor; uniform sampler2D uTex; uniform int uAlphaTex; out vec4 fragColor;
void main() { vec4 t = texture(uTex, vUv); fragColor = uAlphaTex == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t; })";
  // Builds one triangle from the vertex number alone: vertices 0, 1 and 2 land at (-1, -1), (3,
  // -1) and (-1, 3), which covers the whole screen. vY is 0 at the bottom edge of the screen and 1
  // at the top.
  static constexpr const char* kGradientVertex = R"(#version 330 core
out float vY;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vY = p.y;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";
  static constexpr const char* kGradientFragment = R"(#version 330 core
in float vY; uniform vec4 uBottom, uTop; out vec4 fragColor;
void main() { fragColor = mix(uBottom, uTop, clamp(vY, 0.0, 1.0)); })";
};

#undef BARE_GL_FUNCTIONS

}  // namespace bench
