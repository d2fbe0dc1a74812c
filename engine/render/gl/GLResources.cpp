/*
 * Makes the GL objects the renderer draws with and decides how long they live: shader programs,
 * render targets, and the GPU copies of meshes and textures. Upload and TextureId keep their
 * copies in maps keyed by the object's address, remake them when its life or version differs, and
 * stamp them with _frame; CollectGarbage later uses that stamp to drop the idle ones. Programs are
 * built on first use, through Link, which asks the ProgramCache before it compiles anything. All
 * of it needs a current context on a thread whose gl functions are loaded.
 */
#include "engine/render/gl/GLBackend.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MipChain.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLDrawStates.h"
#include "engine/render/gl/GLShaders.h"

namespace engine::gl {

namespace {

// Counts attempts, failed ones included, and separately on each thread. A program handed back by
// the cache never reaches Compile, so a start served wholly from the cache leaves this at 0.
thread_local int shadersCompiled = 0;

// Returns a shader the caller must delete, or 0 with the driver's log in error. On success error
// is left untouched, so it means something only next to a 0.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
  ++shadersCompiled;
  GLuint shader = gl::CreateShader(type);
  const char* text = source.c_str();
  // With no lengths given, GL reads the text up to its first zero byte.
  gl::ShaderSource(shader, 1, &text, nullptr);
  gl::CompileShader(shader);
  GLint ok = 0;
  gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // The driver cuts a longer log to fit, ending zero included, so at most 2047 characters reach
    // error.
    char log[2048] = {};
    gl::GetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = log;
    gl::DeleteShader(shader);
    return 0;
  }
  return shader;
}

// The program once linked; 0 (deleted) and the driver's log in error when linking failed.
GLuint Linked(GLuint program, std::string& error) {
  GLint ok = 0;
  gl::GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(program, sizeof log, nullptr, log);
    error = log;
    gl::DeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace

// The count of the calling thread alone: compiles done by another thread do not show here.
int ShadersCompiled() { return shadersCompiled; }

// The cache may be null or turned off; key then stays empty, and that emptiness is what skips the
// cache steps further down. A returned program belongs to the caller.
GLuint Link(const std::string& vertex, const std::string& fragment, std::string& error, const ProgramCache* cache) {
  std::string key;
  if (cache && cache->enabled()) {
    // The zero byte marks where one source ends: without it "ab" + "c" and "a" + "bc" would share
    // a key. It also keeps the key from being empty even if both sources are.
    key = vertex + '\0' + fragment;
    if (GLuint program = cache->Load(key, false)) return program;
  }
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    gl::DeleteShader(vs);
    return 0;
  }
  GLuint program = gl::CreateProgram();
  gl::AttachShader(program, vs);
  gl::AttachShader(program, fs);
  // The hint takes effect at the next link, so it has to come before LinkProgram.
  if (!key.empty()) cache->PrepareToLink(program);
  gl::LinkProgram(program);
  // The shaders are still attached, so GL only marks them here and frees them along with the
  // program. This runs before the link result is known, which covers the failing path too.
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  program = Linked(program, error);
  // After a failed link program is 0, which Store ignores.
  if (!key.empty()) cache->Store(key, program);
  return program;
}

// The same steps as Link for one stage on its own. ProgramParameteri must have been loaded, which
// the required function list does not ensure.
GLuint LinkStage(GLenum stage, const std::string& source, std::string& error, const ProgramCache* cache) {
  std::string key;
  if (cache && cache->enabled()) {
    // The stage is part of the key because the source alone does not tell which stage it was
    // compiled for. Whatever is not the vertex stage gets the fragment prefix.
    key = (stage == GL_VERTEX_SHADER ? "vertex stage\n" : "fragment stage\n") + source;
    if (GLuint program = cache->Load(key, true)) return program;
  }
  GLuint shader = Compile(stage, source, error);
  if (!shader) return 0;
  GLuint program = gl::CreateProgram();
  // Separability is fixed at link time, so it is set before LinkProgram; the cached path sets it
  // likewise before handing over the binary.
  gl::ProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
  gl::AttachShader(program, shader);
  if (!key.empty()) cache->PrepareToLink(program);
  gl::LinkProgram(program);
  gl::DeleteShader(shader);
  program = Linked(program, error);
  if (!key.empty()) cache->Store(key, program);
  return program;
}

// --- targets

void MakeColorTarget(GLRenderTexture& target, int width, int height) {
  // The names in target are overwritten, not freed, so earlier objects must be deleted first. The
  // new texture and framebuffer are left bound, and the pixels are undefined until something
  // clears or draws them.
  target.w = width;
  target.h = height;
  target.viewport = {0, 0, width, height};
  gl::GenTextures(1, &target.texture);
  gl::BindTexture(GL_TEXTURE_2D, target.texture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  SetTargetSampling();
  gl::GenFramebuffers(1, &target.fbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
}

// The names go back to 0 so that a second call deletes nothing and EnsureTargets sees that there
// are no targets.
void GLBackend::DestroyTargets() {
  for (GLRenderTexture* t : {&_resolved, &_effectA, &_effectB}) {
    if (t->fbo) gl::DeleteFramebuffers(1, &t->fbo);
    if (t->texture) gl::DeleteTextures(1, &t->texture);
    t->fbo = t->texture = 0;
  }
  if (_msFbo) gl::DeleteFramebuffers(1, &_msFbo);
  if (_msColor) gl::DeleteRenderbuffers(1, &_msColor);
  if (_msDepth) gl::DeleteRenderbuffers(1, &_msDepth);
  _msFbo = _msColor = _msDepth = 0;
}

void GLBackend::EnsureTargets(int width, int height) {
  // A non-zero _msFbo stands for the targets being there, so calling this with an unchanged size
  // costs nothing.
  if (width == _width && height == _height && _msFbo) return;
  DestroyTargets();
  _width = width;
  _height = height;
  MakeColorTarget(_resolved, width, height);
  // The image effects' targets are made when a camera first runs effects (most frames have none).
  // Without multisampling the scene draws straight into the resolved copy: no copy between them.
  _msFbo = MakeSceneFramebuffer(width, height, _samples, _resolved.texture, _msColor, _msDepth);
  // The status asked for is that of the framebuffer bound now, so MakeSceneFramebuffer has to
  // leave its own bound. An incomplete target is logged and the setup carries on.
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("RenderSystem: the scene target is incomplete");
  // A copy of the name, not a second owner: DestroyTargets does not reset it, so it must be
  // renewed whenever the targets are remade.
  _cameraTarget.fbo = _msFbo;
  _cameraTarget.w = width;
  _cameraTarget.h = height;
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// --- meshes, textures and effect programs

GpuMesh& GLBackend::Upload(const Mesh& mesh) {
  // Creates an empty entry for a mesh seen for the first time. The reference returned is good only
  // while the entry stays in the map, and CollectGarbage may erase it.
  GpuMesh& g = _meshes[&mesh];
  g.lastUsed = _frame;
  // A new mesh may get the address of a destroyed one; its life then differs, and the old geometry
  // is not taken for its own. The version catches changes to the same mesh.
  if (g.vao && g.life == mesh.Life() && g.version == mesh.version()) return g;
  if (!g.vao) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
  }
  g.life = mesh.Life();
  g.version = mesh.version();
  size_t n = mesh.vertices.size();
  std::vector<float> data;
  // Twelve floats a vertex: position 3, normal 3, uv 2, colour 4, or 48 bytes. The order must
  // match VertexLayout::Mesh.
  data.reserve(n * 12);
  for (size_t i = 0; i < n; ++i) {
    glm::vec3 p = mesh.vertices[i];
    // Attribute arrays may be shorter than the vertices. With 4 vertices and 2 normals, vertices 2
    // and 3 get the upward normal; absent uvs become zero and absent colours white.
    glm::vec3 nr = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
    glm::vec2 t = i < mesh.uv.size() ? mesh.uv[i] : glm::vec2(0.0f);
    glm::vec4 c = i < mesh.colors.size() ? mesh.colors[i] : glm::vec4(1.0f);
    data.insert(data.end(), {p.x, p.y, p.z, nr.x, nr.y, nr.z, t.x, t.y, c.r, c.g, c.b, c.a});
  }
  std::vector<uint32_t> indices;
  indices.reserve(mesh.indices.size());
  for (uint32_t i : mesh.indices)
    if (i < n) indices.push_back(i);
  // Integer division drops an unfinished triangle: 8 indices become 8 / 3 * 3 = 6.
  indices.resize(indices.size() / 3 * 3);
  // The vertex array comes first because it records the index buffer binding and, in
  // SetVertexLayout, the buffer the attributes read from. It is unbound at the end so that later
  // index buffer bindings do not alter it.
  gl::BindVertexArray(g.vao);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_DYNAMIC_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 4, indices.data(), GL_DYNAMIC_DRAW);
  SetVertexLayout(VertexLayout::Mesh);
  gl::BindVertexArray(0);
  g.count = GLsizei(indices.size());
  return g;
}

// Gives the GL name to bind, uploading the picture if the copy is absent or out of date. A null or
// empty texture yields the white one, so callers always have something to sample. The upload path
// leaves the texture bound, while an early return binds nothing. opaque may be null.
GLuint GLBackend::TextureId(const Texture* texture, bool* opaque) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) {
    if (opaque) *opaque = true;
    return _whiteTexture;
  }
  GpuTexture& g = _textures[texture];
  g.lastUsed = _frame;
  if (g.id && g.life == texture->Life() && g.version == texture->version()) {
    if (opaque) *opaque = g.opaque;
    return g.id;
  }
  if (!g.id) gl::GenTextures(1, &g.id);
  g.life = texture->Life();
  g.version = texture->version();
  const auto& pixels = texture->pixels();
  // Opaque means that the pixels cover the whole picture and every fourth byte, starting with byte
  // 3, is 255; the scan stops at the first that is not. The answer is kept in the entry because
  // the pixels are released after the upload.
  g.opaque = pixels.size() >= size_t(texture->width()) * texture->height() * 4;
  for (size_t i = 3; g.opaque && i < pixels.size(); i += 4) g.opaque = pixels[i] == 255;
  if (opaque) *opaque = g.opaque;
  gl::BindTexture(GL_TEXTURE_2D, g.id);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->pixels().data());
  bool point = texture->filterMode == FilterMode::Point;
  // The smaller levels are made here: the software rasteriser's own generation compiles and runs a blit
  // program, which cost most of the first frame. Point-filtered pictures never read them.
  std::vector<uint8_t> above;  // the level last uploaded, below the texture's own pixels
  int w = texture->width(), h = texture->height();
  // Level 1 is halved from the texture's own pixels, and each later one from the level before it,
  // until Halve reports a width of 0. That is why the buffer and its size move on only after the
  // upload.
  for (int i = 1; !point; ++i) {
    MipChain::Level level = MipChain::Halve(i == 1 ? pixels.data() : above.data(), w, h);
    if (level.width == 0) break;
    gl::TexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   level.rgba.data());
    above = std::move(level.rgba);
    w = level.width;
    h = level.height;
  }
  texture->ReleasePixels();  // the GPU holds the picture now; a loaded one decodes again if asked
  SetPictureSampling(point, texture->wrapMode == TextureWrapMode::Repeat);
  return g.id;
}

// GPU copies of meshes and textures that were not drawn for a while (their objects may be gone).
void GLBackend::CollectGarbage() {
  // Looks once in 120 frames. A mesh last drawn in frame 1000 survives the pass at 1560 (560
  // frames idle) and goes at 1680 (680 idle). One drawn again later is simply uploaded anew.
  if (_frame % 120 != 0) return;
  for (auto it = _meshes.begin(); it != _meshes.end();) {
    // The life record is read instead of the mesh, since the key may point to an object already
    // destroyed.
    if (!it->second.life->alive || _frame - it->second.lastUsed > 600) {
      gl::DeleteVertexArrays(1, &it->second.vao);
      gl::DeleteBuffers(1, &it->second.vbo);
      gl::DeleteBuffers(1, &it->second.ibo);
      it = _meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _textures.begin(); it != _textures.end();) {
    if (!it->second.life->alive || _frame - it->second.lastUsed > 600) {
      gl::DeleteTextures(1, &it->second.id);
      it = _textures.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = _atlases.begin(); it != _atlases.end();) {
    // An atlas goes by its font alone: it stays however long it is unused, until the font is gone.
    if (it->second.font.expired()) {
      gl::DeleteTextures(1, &it->second.texture);
      it = _atlases.erase(it);
    } else {
      ++it;
    }
  }
}

// Links on first use and remembers a failure, so a broken shader is logged once and not compiled
// again for every draw. Null tells the caller that there is no program to draw with.
Program* GLBackend::BuiltIn(Program& program, const char* vertex, const char* fragment) {
  if (!program.id && !program.failed) {
    std::string error;
    program.id = Link(vertex, fragment, error, &_programs);
    program.failed = !program.id;
    if (program.failed) Log::Error("RenderSystem: a built-in shader does not compile: " + error);
  }
  return program.id ? &program : nullptr;
}

Program* GLBackend::DepthProgram() { return BuiltIn(_depth, gl::kDepthVertex, gl::kDepthFragment); }
Program* GLBackend::ColorProgram() { return BuiltIn(_color, gl::kColorVertex, gl::kColorFragment); }
Program* GLBackend::UiProgram() { return BuiltIn(_ui, gl::kUiVertex, gl::kUiFragment); }
// Goes through the effects map, so a plain copy shares the effects' vertex shader and prelude, and
// a failure is logged as an image effect's.
Program* GLBackend::BlitProgram() { return EffectProgram(gl::kBlitFragmentBody); }

// The map's key is the body alone, since the vertex shader and prelude are the same for all. A
// failed program is stored too, with id 0, so later calls find it and return null without
// compiling or logging again.
Program* GLBackend::EffectProgram(const std::string& fragmentBody) {
  auto it = _effects.find(fragmentBody);
  if (it == _effects.end()) {
    std::string error;
    Program p;
    p.id = Link(gl::kBlitVertex, std::string(gl::kEffectPrelude) + fragmentBody, error, &_programs);
    if (!p.id) Log::Error("RenderSystem: image effect shader does not compile: " + error);
    it = _effects.emplace(fragmentBody, std::move(p)).first;
  }
  return it->second.id ? &it->second : nullptr;
}

}  // namespace engine::gl
