/*
 * Draws a frame's scene with OpenGL: a depth map seen from the light, then for a camera its
 * background, opaque meshes, blended objects and image effects. ShadowPass has to run before
 * DrawCamera, because it leaves the light matrix, the map and the flag that the lit programs use.
 * DrawCamera sorts the renderers; meshes go through DrawMesh, which gets its program from UseLit,
 * while lines and particles become triangles for DrawColorGeometry. The members _boundLit,
 * _boundTexture and _mirroredFaces mirror GL state, so code that changes that state behind them
 * must reset them.
 */
#include "engine/render/gl/GLBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLDrawStates.h"
#include "engine/render/gl/GLShaders.h"

namespace engine::gl {

// Renders the depth map in the order fit, compare, draw: the casters' box is gathered first, a key
// over the inputs decides whether the old map can stay, and only then is GL touched. Without a
// mesh that casts shadows it returns before setting _shadowsOn.
void GLBackend::ShadowPass(const RenderSystem::Frame& frame, int size) {
  if (!DepthProgram()) return;  // drawn without shadows
  // Fit the light's box around every shadow caster (capped by the shadow distance).
  bool any = false;
  Bounds casters;
  for (Renderer* r : frame.renderers) {
    if (!r->castShadows || (!dynamic_cast<MeshRenderer*>(r) && !dynamic_cast<SkinnedMeshRenderer*>(r))) continue;
    Bounds b = r->bounds();
    // The first caster replaces the default box instead of growing it, so whatever the default
    // Bounds covers never stretches the fit.
    if (!any) casters = b;
    else casters.Encapsulate(b);
    any = true;
  }
  if (!any) return;
  // The map of the last frame still holds when no node moved and the casters, their meshes and the light
  // are the same (a menu or a result window animating over a settled level).
  uint64_t key = 14695981039346656037ull;
  // Xor followed by a multiply makes the key depend on the order of the values, so the same
  // casters listed in another order also cause a redraw.
  auto mix = [&key](uint64_t v) { key = (key ^ v) * 1099511628211ull; };
  mix(Node::changeEpoch());
  mix(uint64_t(size));
  for (float f : {_lightDir.x, _lightDir.y, _lightDir.z, frame.settings.shadowDistance}) {
    // The raw bits are hashed because a conversion to an integer would drop fractions: 0.3 and 0.7
    // would both become 0.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    mix(bits);
  }
  for (Renderer* r : frame.renderers) {
    if (!r->castShadows) continue;
    mix(reinterpret_cast<uintptr_t>(r));
    // Transparent casters are skipped when drawing, so a material that switches between the two
    // must change the key.
    mix(r->DrawMaterial().transparent());
    std::shared_ptr<Mesh> mesh;
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) mesh = mr->sharedMesh();
    else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) mesh = sr->sharedMesh();
    mix(reinterpret_cast<uintptr_t>(mesh.get()));
    // The pointer alone misses a mesh edited in place; the version covers that. A renderer without
    // a mesh adds two zeros.
    mix(mesh ? mesh->version() : 0);
  }
  // Reuse also keeps _lightViewProj from the frame that drew the map, and the two must stay a
  // pair. The size is compared here as well because the framebuffer is only rebuilt further down.
  if (_shadowFbo && _shadowSize == size && key == _shadowKey) {
    _shadowsOn = true;
    return;
  }
  _shadowKey = key;
  // The cap applies to the half size on each axis, around an unchanged centre. With a shadow
  // distance of 50, extents of (80, 5, 20) become (50, 5, 20).
  casters.extents = glm::min(casters.extents, glm::vec3(frame.settings.shadowDistance));
  // The half diagonal is the radius of a sphere around the box, so the box fits whatever the
  // light's direction. Extents of (3, 4, 0) give 5. The floor of 0.5 keeps the projection from
  // collapsing for a tiny or flat caster.
  float radius = std::max(0.5f, glm::length(casters.extents));
  if (!_shadowFbo || _shadowSize != size) {
    // Both old objects are released before new ones take over their members; otherwise each change
    // of size would leak a framebuffer and a texture.
    if (_shadowFbo) gl::DeleteFramebuffers(1, &_shadowFbo);
    if (_shadowMap) gl::DeleteTextures(1, &_shadowMap);
    _shadowSize = size;
    _shadowFbo = MakeShadowMapFramebuffer(size, _shadowMap);
  }
  // lookAt needs an up vector that is not parallel to the view direction, so a light that is
  // nearly vertical switches from the Y axis to the Z axis.
  glm::vec3 up = std::abs(_lightDir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The eye sits two radii back against the light. For a radius of 5 it is 10 units from the
  // centre, the sphere spans depths 5 to 15, and the far plane at 20 leaves room behind it.
  glm::mat4 view = glm::lookAt(casters.center - _lightDir * radius * 2.0f, casters.center, up);
  glm::mat4 projection = glm::ortho(-radius, radius, -radius, radius, 0.01f, radius * 4.0f);
  _lightViewProj = projection * view;

  gl::BindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
  gl::Viewport(0, 0, size, size);
  // The pass state is set ahead of the clear because glClear obeys the depth mask.
  ApplyDrawPass(DrawPass::ShadowCasters);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::UseProgram(_depth.id);
  gl::UniformMatrix4fv(_depth["uViewProj"], 1, GL_FALSE, glm::value_ptr(_lightViewProj));
  glm::mat4 identity(1.0f);
  for (Renderer* r : frame.renderers) {
    if (!r->castShadows || r->DrawMaterial().transparent()) continue;
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      auto mesh = mr->sharedMesh();
      if (!mesh) continue;
      GpuMesh& g = Upload(*mesh);
      gl::UniformMatrix4fv(_depth["uModel"], 1, GL_FALSE, glm::value_ptr(mr->node()->localToWorldMatrix()));
      gl::BindVertexArray(g.vao);
      gl::DrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      // The skinned vertices are already in world space, so the model matrix has to be the
      // identity; the node's matrix would move them twice.
      const Mesh& world = sr->SkinnedWorldMesh();
      GpuMesh& g = Upload(world);
      gl::UniformMatrix4fv(_depth["uModel"], 1, GL_FALSE, glm::value_ptr(identity));
      gl::BindVertexArray(g.vao);
      gl::DrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
    }
  }
  // Polygon offset is global state and would shift the depths of whatever filled triangles are
  // drawn next.
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  gl::BindVertexArray(0);
  _shadowsOn = true;
}

// Draws a vertical gradient as two triangles, bottom colour on the lower corners and top colour on
// the upper ones, using the UI program and its vertex buffer. It changes the bound program and
// texture without touching the lit caches, which is fine only because DrawCamera resets those
// afterwards.
void GLBackend::DrawBackground(Camera* camera, const glm::vec4& r) {
  glm::vec4 bottom = camera->backgroundColor;
  glm::vec4 top = camera->backgroundTopColor.a > 0 ? camera->backgroundTopColor : bottom;
  // Alpha only served to tell whether a top colour is set; the background itself is written
  // opaque.
  bottom.a = top.a = 1.0f;
  UiVertex v[6] = {{{r.x, r.y}, {0, 0}, bottom},         {{r.x, r.y + r.w}, {0, 1}, top},
                   {{r.x + r.z, r.y + r.w}, {1, 1}, top}, {{r.x, r.y}, {0, 0}, bottom},
                   {{r.x + r.z, r.y + r.w}, {1, 1}, top}, {{r.x + r.z, r.y}, {1, 0}, bottom}};
  if (!UiProgram()) return;
  ApplyDrawPass(DrawPass::Background);
  gl::UseProgram(_ui.id);
  gl::Uniform2f(_ui["uScreen"], float(_width), float(_height));
  gl::Uniform1i(_ui["uAlphaTex"], 0);
  gl::Uniform1i(_ui["uTex"], 0);
  gl::ActiveTexture(GL_TEXTURE0);
  // The UI shader multiplies the vertex colour by a texture sample, so a white texture leaves the
  // gradient as it is.
  gl::BindTexture(GL_TEXTURE_2D, _whiteTexture);
  gl::BindVertexArray(_uiVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, _uiVbo);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, 6);
}

// Returns the lit program for this material, built on first use, bound and holding the current
// camera's uniforms, or nullptr when it cannot be built. Callers still set the uniforms that
// differ per object. Binding and camera uniforms are skipped when _boundLit and the stamp show
// they are current.
LitProgram* GLBackend::UseLit(bool receiveShadows, const Material& material) {
  bool unlit = material.shader == "Unlit";
  // Unlit materials and objects that receive no shadows share the filter 0 programs, which contain
  // no shadow lookup.
  int filter = _shadowsOn && receiveShadows && !unlit ? LitFilter(_tier) : 0;
  // Untextured materials sample nothing (the white texture would only multiply by one).
  bool textured = material.texture && material.texture->width() > 0 && material.texture->height() > 0;
  // Each filter owns two neighbouring slots, untextured then textured: filter 2 uses slot 4
  // without a texture and slot 5 with one.
  LitProgram& p = _litPrograms[filter * 2 + (textured ? 1 : 0)];
  // The failed flag stops a broken variant from being compiled and logged again on every draw.
  if (!p.id && !p.failed) {
    std::string error;
    // One vertex stage serves all separable variants, so it is linked once. If that fails,
    // _separateStages goes false and this same call carries on to link a whole program.
    if (_separateStages && !_litVertexStage) {
      _litVertexStage = LinkStage(GL_VERTEX_SHADER, LitVertexSource(true), error, &_programs);
      if (!_litVertexStage) {
        Log::Warning("RenderSystem: the lit programs are linked whole (no separate vertex stage): " + error);
        _separateStages = false;
      }
    }
    if (_separateStages) {
      p.id = LinkStage(GL_FRAGMENT_SHADER, LitFragmentSource(filter, textured, true), error, &_programs);
      if (p.id) {
        gl::GenProgramPipelines(1, &p.pipeline);
        gl::UseProgramStages(p.pipeline, GL_VERTEX_SHADER_BIT, _litVertexStage);
        gl::UseProgramStages(p.pipeline, GL_FRAGMENT_SHADER_BIT, p.id);
      }
    } else {
      p.id = Link(LitVertexSource(false), LitFragmentSource(filter, textured, false), error, &_programs);
    }
    if (!p.id) {
      p.failed = true;
      Log::Error("RenderSystem: the lit shader does not compile: " + error);
      return nullptr;
    }
    // With a pipeline, the matrices live in the shared vertex stage and everything else in the
    // fragment stage; a whole program holds both. A uniform the variant does not use gets location
    // -1, which glUniform calls silently ignore.
    GLuint vertexStage = p.pipeline ? _litVertexStage : p.id;
    for (auto [location, name] : {std::pair{&p.model, "uModel"}, {&p.normalMat, "uNormalMat"}, {&p.uvST, "uUvST"},
                                  {&p.viewProj, "uViewProj"}, {&p.lightViewProj, "uLightViewProj"}})
      *location = gl::GetUniformLocation(vertexStage, name);
    for (auto [location, name] : {std::pair{&p.color, "uColor"}, {&p.emission, "uEmission"},
                                  {&p.lightDir, "uLightDir"}, {&p.lightColor, "uLightColor"}, {&p.ambient, "uAmbient"},
                                  {&p.shadowStrength, "uShadowStrength"}, {&p.shadowTexel, "uShadowTexel"},
                                  {&p.tex, "uTex"}, {&p.shadowMap, "uShadowMap"}})
      *location = gl::GetUniformLocation(p.id, name);
  }
  if (!p.id) return nullptr;
  if (_boundLit != &p) {
    if (p.pipeline) {
      gl::UseProgram(0);  // a bound program would hide the pipeline
      gl::BindProgramPipeline(p.pipeline);
    } else {
      gl::UseProgram(p.id);
    }
    _boundLit = &p;
  }
  // Each program keeps its own uniform values, so the camera and light values are sent once per
  // program and camera: DrawCamera raises _cameraStamp, and the first use afterwards finds a
  // different stamp.
  if (p.cameraStamp != _cameraStamp) {
    p.cameraStamp = _cameraStamp;
    AimUniformsAtVertexStage(p);
    gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(_viewProj));
    gl::UniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(_lightViewProj));
    AimUniformsAtFragmentStage(p);
    gl::Uniform3f(p.lightDir, _lightDir.x, _lightDir.y, _lightDir.z);
    gl::Uniform3f(p.lightColor, _lightColor.x, _lightColor.y, _lightColor.z);
    gl::Uniform3f(p.ambient, _ambient.x, _ambient.y, _ambient.z);
    gl::Uniform1f(p.shadowStrength, _shadowStrength);
    // One texel in texture coordinates: a map of 1024 gives 1/1024. The lower limit of 1 avoids
    // dividing by zero before a map exists.
    gl::Uniform2f(p.shadowTexel, 1.0f / std::max(1, _shadowSize), 1.0f / std::max(1, _shadowSize));
    gl::Uniform1i(p.tex, LIT_PICTURE_UNIT);
    gl::Uniform1i(p.shadowMap, LIT_SHADOW_MAP_UNIT);
  }
  return &p;
}

// When no program is bound, glUniform calls go to the pipeline's active program, so this must
// precede any vertex uniform. For a whole program it does nothing, as the bound program already
// takes them.
void GLBackend::AimUniformsAtVertexStage(const LitProgram& program) const {
  if (program.pipeline) gl::ActiveShaderProgram(program.pipeline, _litVertexStage);
}

void GLBackend::AimUniformsAtFragmentStage(const LitProgram& program) const {
  if (program.pipeline) gl::ActiveShaderProgram(program.pipeline, program.id);
}

// Draws one indexed mesh with the lit program. It relies on the pass state its caller has set and
// on DrawCamera having reset the binding caches. An empty mesh, or a program that failed to build,
// draws nothing.
void GLBackend::DrawMesh(const Mesh& mesh, const glm::mat4& model, const Material& material, bool receiveShadows) {
  GpuMesh& g = Upload(mesh);
  if (g.count == 0) return;
  LitProgram* p = UseLit(receiveShadows, material);
  if (!p) return;
  // Meshes wind their outside faces counter-clockwise; the view's z flip (and a mirroring scale) turns
  // that around on screen.
  bool mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
  if (mirrored != _mirroredFaces) {
    gl::FrontFace(mirrored ? GL_CCW : GL_CW);
    _mirroredFaces = mirrored;
  }
  // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1)
  // multiplies them by (0.5, 1, 1). The shader normalises the length afterwards.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
  AimUniformsAtVertexStage(*p);
  gl::UniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(model));
  gl::UniformMatrix3fv(p->normalMat, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  gl::Uniform4f(p->uvST, material.textureScale.x, material.textureScale.y, material.textureOffset.x,
                material.textureOffset.y);
  AimUniformsAtFragmentStage(*p);
  gl::Uniform4fv(p->color, 1, glm::value_ptr(material.finalColor()));
  bool unlit = material.shader == "Unlit";
  // An emission of 1 makes the shader output the plain base colour, which is how Unlit works
  // without a program of its own.
  gl::Uniform1f(p->emission, unlit ? 1.0f : std::clamp(material.emission, 0.0f, 1.0f));
  GLuint texture = TextureId(material.texture.get());
  if (texture != _boundTexture) {
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, texture);
    _boundTexture = texture;
  }
  gl::BindVertexArray(g.vao);
  gl::DrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
}

// Draws world-space triangles with the colour program: shape 0 multiplies by the texture, shape 1
// cuts a soft round disc out of each quad and ignores the texture.
void GLBackend::DrawColorGeometry(const std::vector<ColorVertex>& vertices, int shape, const Texture* texture) {
  if (vertices.empty() || !ColorProgram()) return;
  ApplyDrawPass(DrawPass::Particles);
  gl::UseProgram(_color.id);
  // This call replaces the program and the texture on unit 0, so both caches are cleared to make
  // the next DrawMesh bind its own again.
  _boundLit = nullptr;
  _boundTexture = 0;
  gl::UniformMatrix4fv(_color["uViewProj"], 1, GL_FALSE, glm::value_ptr(_viewProj));
  gl::Uniform1i(_color["uShape"], shape);
  gl::Uniform1i(_color["uTex"], 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, TextureId(texture));
  gl::BindVertexArray(_dynVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, _dynVbo);
  gl::BufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(ColorVertex), vertices.data(), GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
}

// Turns a line into a ribbon facing the camera, one quad of two triangles per segment, appended to
// out. Width and colour follow the distance along the line rather than the point index, so uneven
// spacing does not distort the gradients.
void GLBackend::AppendLine(const LineRenderer& line, const glm::vec3& eye, bool ortho, const glm::vec3& viewDir,
                           std::vector<ColorVertex>& out) {
  auto points = line.WorldPositions();
  // Closing the loop repeats the first point at the end; two points are left open, since closing
  // them would only retrace the segment.
  if (line.loop && points.size() > 2) points.push_back(points.front());
  if (points.size() < 2) return;
  glm::vec4 tint = line.material ? line.material->finalColor() : glm::vec4(1.0f);
  // Cumulative length for the width and colour gradients.
  std::vector<float> along(points.size(), 0.0f);
  for (size_t i = 1; i < points.size(); ++i) along[i] = along[i - 1] + glm::length(points[i] - points[i - 1]);
  // The floor avoids dividing by zero when all points coincide.
  float total = std::max(1e-6f, along.back());
  // Gives the unit direction across the ribbon at a point. Inner points use the chord between both
  // neighbours, so the two segments meeting there share the same edge and leave no gap. When the
  // line points straight at the eye the cross product vanishes and a fixed axis stands in.
  auto sideAt = [&](size_t i) {
    glm::vec3 tangent = i + 1 < points.size() ? points[i + 1] - points[i] : points[i] - points[i - 1];
    if (i > 0 && i + 1 < points.size()) tangent = points[i + 1] - points[i - 1];
    glm::vec3 toEye = ortho ? -viewDir : eye - points[i];
    glm::vec3 side = glm::cross(tangent, toEye);
    float len = glm::length(side);
    return len > 1e-6f ? side / len : glm::vec3(0, 1, 0);
  };
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    float t0 = along[i] / total, t1 = along[i + 1] / total;
    // Half widths, because each edge is offset from the centre line. With lengths 0, 1 and 4 and
    // widths 0.2 to 0.4, the middle point has t = 0.25, width 0.25 and offset 0.125.
    float w0 = glm::mix(line.startWidth, line.endWidth, t0) * 0.5f, w1 = glm::mix(line.startWidth, line.endWidth, t1) * 0.5f;
    glm::vec4 c0 = glm::mix(line.startColor, line.endColor, t0) * tint, c1 = glm::mix(line.startColor, line.endColor, t1) * tint;
    glm::vec3 s0 = sideAt(i) * w0, s1 = sideAt(i + 1) * w1;
    ColorVertex a{points[i] - s0, {t0, 0}, c0}, b{points[i] + s0, {t0, 1}, c0};
    ColorVertex c{points[i + 1] + s1, {t1, 1}, c1}, d{points[i + 1] - s1, {t1, 0}, c1};
    out.insert(out.end(), {a, b, c, a, c, d});
  }
}

// Appends one quad per particle, spanned by the camera's right and up vectors so that it faces the
// screen. The corner coordinates run from 0 to 1, from which the shader measures the distance to
// the centre for the round shape.
void GLBackend::AppendParticles(const ParticleSystem& ps, const glm::vec3& right, const glm::vec3& up,
                                std::vector<ColorVertex>& out) {
  for (const auto& p : ps.particles()) {
    float h = ps.SizeOf(p) * 0.5f;
    glm::vec4 c = ps.ColorOf(p);
    glm::vec3 r = right * h, u = up * h;
    ColorVertex a{p.position - r - u, {0, 0}, c}, b{p.position - r + u, {0, 1}, c};
    ColorVertex cc{p.position + r + u, {1, 1}, c}, d{p.position + r - u, {1, 0}, c};
    out.insert(out.end(), {a, b, cc, a, cc, d});
  }
}

// Renders one camera into the shared multisampled framebuffer. The order matters: clear, opaque
// meshes that fill the depth buffer, blended objects tested against it, then image effects on the
// finished picture.
void GLBackend::DrawCamera(const RenderSystem::Frame& frame, Camera* camera) {
  glm::vec4 rect = camera->pixelRect() * glm::vec4(_targetScale, _targetScale);
  // The camera's rectangle is scaled to the render target and rounded to whole pixels: 1280 wide
  // at a scale of 0.5 gives 640. Width and height stay at least 1.
  glm::ivec4 viewport(int(std::round(rect.x)), int(std::round(rect.y)), std::max(1, int(std::round(rect.z))),
                      std::max(1, int(std::round(rect.w))));
  gl::BindFramebuffer(GL_FRAMEBUFFER, _msFbo);
  gl::Viewport(viewport.x, viewport.y, viewport.z, viewport.w);
  // glClear ignores the viewport but respects the scissor, so this confines the clears to the
  // camera's own area.
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(viewport.x, viewport.y, viewport.z, viewport.w);
  // A depth clear has no effect while depth writes are off, so they are switched on first.
  gl::DepthMask(GL_TRUE);
  switch (camera->clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
      if (camera->backgroundTopColor.a > 0 && camera->backgroundTopColor != camera->backgroundColor) {
        gl::Clear(GL_DEPTH_BUFFER_BIT);
        DrawBackground(camera, glm::vec4(viewport));
      } else {
        // One colour: a clear, not a shaded quad over every pixel.
        const glm::vec4& c = camera->backgroundColor;
        gl::ClearColor(c.r, c.g, c.b, 1.0f);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      }
      break;
    case CameraClearFlags::Depth:
      gl::Clear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  gl::Viewport(viewport.x, viewport.y, viewport.z, viewport.w);
  _viewProj = camera->viewProjection();
  glm::vec3 eye = camera->node()->position();
  glm::vec3 forward = camera->node()->forward();

  std::vector<Renderer*> transparent;
  ApplyDrawPass(DrawPass::Opaque);
  gl::ActiveTexture(GL_TEXTURE0 + LIT_SHADOW_MAP_UNIT);
  gl::BindTexture(GL_TEXTURE_2D, _shadowMap ? _shadowMap : 0);
  gl::ActiveTexture(GL_TEXTURE0);
  // These resets make the first DrawMesh of this camera send its uniforms and bind its program and
  // texture again, whatever earlier passes left bound. The front face is set to match
  // _mirroredFaces.
  ++_cameraStamp;
  _boundLit = nullptr;
  _boundTexture = 0;
  gl::FrontFace(GL_CW);
  _mirroredFaces = false;
  // Opaque meshes grouped by program, each group front to back: pixels behind what is already drawn fail
  // the depth test before they are shaded.
  _opaqueDraws.clear();
  glm::mat4 identity(1.0f);
  for (Renderer* r : frame.renderers) {
    // The mask holds one bit per layer: layer 3 is drawn when the bit of value 8 is set.
    if (!(camera->cullingMask & (1 << r->node()->layer()))) continue;
    const Mesh* mesh = nullptr;
    glm::mat4 model(1.0f);
    glm::vec3 center;
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      if (r->DrawMaterial().transparent()) {
        transparent.push_back(r);
        continue;
      }
      mesh = mr->sharedMesh().get();
      model = mr->node()->localToWorldMatrix();
      center = glm::vec3(model[3]);
    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      if (r->DrawMaterial().transparent()) {
        transparent.push_back(r);
        continue;
      }
      mesh = &sr->SkinnedWorldMesh();
      center = sr->bounds().center;
    } else {
      // Anything that is not a mesh, such as a line or particle system, is treated as blended
      // whatever its material says.
      transparent.push_back(r);
      continue;
    }
    if (!mesh) continue;
    // This repeats the test UseLit makes for its filter, so that sorting on it keeps draws with
    // and without shadow lookups apart.
    bool shadowed = _shadowsOn && r->receiveShadows && r->DrawMaterial().shader != "Unlit";
    _opaqueDraws.push_back({mesh, model, r, shadowed, glm::dot(center - eye, forward), _opaqueDraws.size()});
  }
  std::sort(_opaqueDraws.begin(), _opaqueDraws.end(), [](const OpaqueDraw& a, const OpaqueDraw& b) {
    if (a.shadowed != b.shadowed) return a.shadowed < b.shadowed;
    if (a.depth != b.depth) return a.depth < b.depth;
    // std::sort may reorder equals, so the insertion index settles ties and the order stays the
    // same from frame to frame at equal depth.
    return a.order < b.order;
  });
  for (const OpaqueDraw& d : _opaqueDraws) DrawMesh(*d.mesh, d.model, d.renderer->DrawMaterial(), d.renderer->receiveShadows);

  // Blended objects back to front (then by sorting order).
  std::vector<std::pair<float, Renderer*>> sorted;
  for (Renderer* r : transparent) sorted.push_back({glm::dot(r->bounds().center - eye, forward), r});
  std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) {
    // Sorting order takes precedence and distance only ranks equals: order 0 at depth 2 is drawn
    // before order 1 at depth 50. Remaining ties keep the frame's order because the sort is
    // stable.
    if (a.second->sortingOrder != b.second->sortingOrder) return a.second->sortingOrder < b.second->sortingOrder;
    return a.first > b.first;
  });
  ApplyDrawPass(DrawPass::Blended);
  glm::vec3 camRight = camera->node()->right(), camUp = camera->node()->up();
  std::vector<ColorVertex> scratch;
  for (auto& [_, r] : sorted) {
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) {
      // Culling is set for each mesh because a line or particle system drawn just before has
      // applied the Particles pass state.
      gl::Enable(GL_CULL_FACE);
      if (auto mesh = mr->sharedMesh()) DrawMesh(*mesh, mr->node()->localToWorldMatrix(), mr->DrawMaterial(), mr->receiveShadows);
    } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      gl::Enable(GL_CULL_FACE);
      DrawMesh(sr->SkinnedWorldMesh(), identity, sr->DrawMaterial(), sr->receiveShadows);
    } else if (auto* line = dynamic_cast<LineRenderer*>(r)) {
      scratch.clear();
      AppendLine(*line, eye, camera->orthographic, forward, scratch);
      DrawColorGeometry(scratch, 0, line->DrawMaterial().texture.get());
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(r)) {
      scratch.clear();
      AppendParticles(*ps, camRight, camUp, scratch);
      DrawColorGeometry(scratch, 1, nullptr);
    }
  }
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_BLEND);
  gl::Disable(GL_CULL_FACE);
  gl::BindVertexArray(0);

  std::vector<ImageEffect*> effects;
  // Effects run in the order of the components on the camera's node, and inactive ones are left
  // out.
  for (Component* c : camera->node()->components())
    if (auto* e = dynamic_cast<ImageEffect*>(c); e && e->ImageEffectActive()) effects.push_back(e);
  if (!effects.empty()) RunImageEffects(camera, effects, viewport);
  gl::Disable(GL_SCISSOR_TEST);
}

// Runs the effects as a chain over the camera's picture, swapping two textures. With three effects
// the path is A to B, B to A, then A to the camera's target. On return the multisampled
// framebuffer is bound and depth testing is on again.
void GLBackend::RunImageEffects(Camera* camera, const std::vector<ImageEffect*>& effects, const glm::ivec4& viewport) {
  // The scissor also limits framebuffer blits, so it must be off for the whole picture to be
  // copied below.
  gl::Disable(GL_SCISSOR_TEST);
  gl::Disable(GL_DEPTH_TEST);
  if (!_effectA.fbo) MakeColorTarget(_effectA, _width, _height);
  // A single effect reads A and writes straight to the camera's target, so B is only created for
  // two or more.
  if (effects.size() > 1 && !_effectB.fbo) MakeColorTarget(_effectB, _width, _height);
  // The camera's picture, resolved: the first source.
  gl::BindFramebuffer(GL_READ_FRAMEBUFFER, _msFbo);
  gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, _effectA.fbo);
  // Resolving multisampled pixels requires source and destination rectangles of equal size.
  gl::BlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  _cameraTarget.viewport = viewport;
  GLRenderTexture* source = &_effectA;
  GLRenderTexture* spare = &_effectB;
  for (size_t i = 0; i < effects.size(); ++i) {
    bool last = i + 1 == effects.size();
    GLRenderTexture* destination = last ? &_cameraTarget : spare;
    try {
      effects[i]->OnRenderImage(source, destination);
    } catch (const std::exception& e) {
      Log::Error(std::string("RenderSystem: image effect failed: ") + e.what());
      // A plain copy stands in for the failed effect, so the next one, or the screen, still
      // receives the picture.
      Blit(source, destination, nullptr);
    }
    if (!last) std::swap(source, spare);
  }
  gl::BindFramebuffer(GL_FRAMEBUFFER, _msFbo);
  gl::Enable(GL_DEPTH_TEST);
}

// Draws source into destination through the material's custom shader, or as a plain copy when
// there is none or its program is unavailable. Nothing happens for foreign texture types, null, or
// source equal to destination, since sampling a texture while drawing into it is undefined.
void GLBackend::Blit(RenderTexture* source, RenderTexture* destination, const Material* material) {
  auto* src = dynamic_cast<GLRenderTexture*>(source);
  auto* dst = dynamic_cast<GLRenderTexture*>(destination);
  if (!src || !dst || src == dst) return;
  Program* program = BlitProgram();
  if (!program) return;
  if (material && material->customShader && !material->customShader->builtin())
    if (Program* custom = EffectProgram(material->customShader->FragmentSource())) program = custom;
  BeginScreenPass(*program, src->texture, dst->fbo, dst->viewport);
  if (material) {
    for (auto& [name, value] : material->floats) gl::Uniform1f((*program)[name], value);
    for (auto& [name, value] : material->vectors) gl::Uniform4fv((*program)[name], 1, glm::value_ptr(value));
    // Set after the vectors, so the material's colour wins over an entry that is also named
    // _Color.
    gl::Uniform4fv((*program)["_Color"], 1, glm::value_ptr(material->color));
  }
  DrawScreenTriangle();
}

// Binds the target, pass state, program and source texture, and leaves the program bound so the
// caller can set more uniforms before DrawScreenTriangle. The lit caches are not updated here;
// DrawCamera resets them before its next mesh.
void GLBackend::BeginScreenPass(Program& program, GLuint texture, GLuint fbo, glm::ivec4 viewport) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl::Viewport(viewport.x, viewport.y, viewport.z, viewport.w);
  ApplyDrawPass(DrawPass::ScreenCopy);
  gl::UseProgram(program.id);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  gl::Uniform1i(program["_MainTex"], 0);
}

// The vertex shader derives the corners from the vertex index: (-1, -1), (3, -1) and (-1, 3), one
// triangle that covers the whole viewport. The core profile still needs a vertex array bound,
// hence the empty one.
void GLBackend::DrawScreenTriangle() {
  gl::BindVertexArray(_emptyVao);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  gl::BindVertexArray(0);
}

}  // namespace engine::gl
