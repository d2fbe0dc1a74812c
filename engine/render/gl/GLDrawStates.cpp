/*
 * Turns the backend's kinds of draw into OpenGL state, textures, framebuffers and shader text, and
 * lists the kinds that the first frames of a tier use. Most functions here act on whatever is
 * bound in the current context and leave their own bindings in place, so the order of calls around
 * them matters. The lit program's filter index ties the last part together: LitFilter derives it
 * from the tier, FirstFrameDraws stores it in each lit draw, and LitFragmentSource turns it into a
 * tap count.
 */
#include "engine/render/gl/GLDrawStates.h"

#include <cstddef>

#include "engine/render/gl/GLBackend.h"
#include "engine/render/gl/GLShaders.h"

namespace engine::gl {

// Depth, blending, culling and polygon offset are set both ways for each pass, so none of them
// carries over from the pass before. Scissor and colour mask are touched by ScreenCopy alone; the
// other passes draw with whatever was left there.
void ApplyDrawPass(DrawPass pass) {
  // With the depth test off GL writes no depth whatever the mask says. The true in those rows only
  // keeps the mask open, which a later depth clear needs. The rows are indexed by the enum's
  // value, so a pass added or moved there must be added or moved here.
  struct State {
    bool depthTest, depthWrite, blend, cull;
  };
  // In DrawPass's order.
  static constexpr State kStates[] = {
      {false, true, false, false},  // Background
      {true, true, false, true},    // Opaque
      {true, false, true, true},    // Blended
      {true, false, true, false},   // Particles
      {false, true, true, false},   // Ui
      {false, true, false, false},  // ScreenCopy
      {true, true, false, false},   // ShadowCasters
  };
  const State& state = kStates[int(pass)];
  if (state.depthTest) {
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
  } else {
    gl::Disable(GL_DEPTH_TEST);
  }
  gl::DepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
  if (state.blend) {
    gl::Enable(GL_BLEND);
    // Alpha has its own source factor so that the target's coverage stays right: 0.5 drawn over 1
    // gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    gl::Disable(GL_BLEND);
  }
  if (state.cull) {
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
  } else {
    gl::Disable(GL_CULL_FACE);
  }
  if (pass == DrawPass::ShadowCasters) {
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes casters away from the light by 1.5 times their depth slope plus 2 depth units, so
    // that a lit surface does not shadow itself.
    gl::PolygonOffset(1.5f, 2.0f);
  } else {
    gl::Disable(GL_POLYGON_OFFSET_FILL);
  }
  if (pass == DrawPass::ScreenCopy) {
    // A scissor rectangle or colour mask left by earlier draws would cut the copy short or drop
    // channels.
    gl::Disable(GL_SCISSOR_TEST);
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
}

void SetVertexLayout(VertexLayout layout) {
  struct Attribute {
    GLint size;
    size_t offset;
  };
  // Locations count up from 0 in list order, so the order of the attributes is part of the
  // contract with the shaders. The offsets are bytes into the bound buffer: for Mesh 0, 12, 24 and
  // 32, with a stride of 48.
  auto set = [](std::initializer_list<Attribute> attributes, GLsizei stride) {
    GLuint location = 0;
    for (const Attribute& a : attributes) {
      gl::EnableVertexAttribArray(location);
      gl::VertexAttribPointer(location++, a.size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(a.offset));
    }
  };
  switch (layout) {
    case VertexLayout::Mesh:  // position, normal, uv, colour: 12 floats
      set({{3, 0}, {3, 3 * sizeof(float)}, {2, 6 * sizeof(float)}, {4, 8 * sizeof(float)}}, 12 * sizeof(float));
      break;
    case VertexLayout::Color:
      set({{3, offsetof(ColorVertex, pos)}, {2, offsetof(ColorVertex, uv)}, {4, offsetof(ColorVertex, color)}},
          sizeof(ColorVertex));
      break;
    case VertexLayout::Ui:
      set({{2, offsetof(UiVertex, pos)}, {2, offsetof(UiVertex, uv)}, {4, offsetof(UiVertex, color)}}, sizeof(UiVertex));
      break;
    case VertexLayout::None:
      break;
  }
}

void SetPictureSampling(bool point, bool repeat) {
  // The mipmapped filter needs the full chain of levels; without it the texture is incomplete and
  // does not sample as the picture.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// GL's default minifying filter expects mipmaps, so a texture with a single level needs this
// before it can be sampled. Clamping keeps linear filtering at an edge from mixing in the opposite
// edge.
void SetTargetSampling() {
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The texture is left bound and belongs to the caller. Wrapping stays at GL's default, since with
// one texel any coordinate reads the same value.
GLuint MakeWhiteTexel() {
  const uint8_t white[4] = {255, 255, 255, 255};
  GLuint texture = 0;
  gl::GenTextures(1, &texture);
  gl::BindTexture(GL_TEXTURE_2D, texture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

void AllocateGlyphTexture(GLuint texture, int size) {
  gl::BindTexture(GL_TEXTURE_2D, texture);
  std::vector<uint8_t> zero(size_t(size) * size, 0);
  // Rows are one byte per texel; at GL's default alignment of 4, a row of 5 bytes would be read as
  // 8. The setting stays at 1 after the return.
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  SetTargetSampling();
}

void AllocateShadowMap(int size) {
  // 16 bits resolve depth in steps far finer than the shadow bias, at half the memory of 24 (stored as 32).
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  SetTargetSampling();
  // A lookup through a shadow sampler now yields the result of reference <= stored depth, 1 for
  // lit, instead of the depth itself.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

GLuint MakeShadowMapFramebuffer(int size, GLuint& map) {
  gl::GenTextures(1, &map);
  gl::BindTexture(GL_TEXTURE_2D, map);
  AllocateShadowMap(size);
  GLuint fbo = 0;
  gl::GenFramebuffers(1, &fbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map, 0);
  // There is no colour attachment, so drawing and reading colour are turned off; these settings
  // belong to the framebuffer bound above.
  gl::DrawBuffer(GL_NONE);
  gl::ReadBuffer(GL_NONE);
  return fbo;
}

// Both buffer names are overwritten, so earlier ones must be deleted first. With samples above 0
// colorTexture is not attached, and the picture reaches it only through a later resolve.
GLuint MakeSceneFramebuffer(int width, int height, int samples, GLuint colorTexture, GLuint& colorBuffer,
                            GLuint& depthBuffer) {
  gl::GenRenderbuffers(1, &depthBuffer);
  gl::BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
  gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  GLuint fbo = 0;
  gl::GenFramebuffers(1, &fbo);
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
  // 0 tells the caller that there is no colour renderbuffer to resolve from or delete.
  colorBuffer = 0;
  if (samples > 0) {
    gl::GenRenderbuffers(1, &colorBuffer);
    gl::BindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
  } else {
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
  }
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
  return fbo;
}

std::string LitVertexSource(bool separable) {
  if (!separable) return std::string(gl::kLitLinkedPrelude) + gl::kLitVertexBody;
  // A separable vertex stage has to redeclare the built-in output block it writes gl_Position
  // through.
  return std::string(gl::kLitSeparablePrelude) + "out gl_PerVertex { vec4 gl_Position; };\n" + gl::kLitVertexBody;
}

// The defines go ahead of the body so that its preprocessor sees them: filter 2 with a texture
// gives SHADOW_TAPS 4 and TEXTURED 1. The filter indexes kTaps and must be 0 to 3.
std::string LitFragmentSource(int filter, bool textured, bool separable) {
  static constexpr int kTaps[] = {0, 1, 4, 9};
  return std::string(separable ? gl::kLitSeparablePrelude : gl::kLitLinkedPrelude) + "#define SHADOW_TAPS " +
         std::to_string(kTaps[filter]) + "\n#define TEXTURED " + (textured ? "1" : "0") + "\n" + gl::kLitFragmentBody;
}

int LitFilter(const RenderTier& tier) {
  if (tier.shadowMapSize <= 0) return 0;
  // Tap counts in between round down to a filter that exists: 6 taps give filter 2, which takes 4.
  return tier.shadowTaps >= 9 ? 3 : tier.shadowTaps >= 4 ? 2 : tier.shadowTaps >= 1 ? 1 : 0;
}

// The name tables follow the order of their enums. A textured lit draw reads "lit (filter 2,
// textured), opaque into the scene (4 samples), sampling picture".
std::string DrawState::Describe() const {
  static const char* const kPrograms[] = {"ui", "lit", "lit vertex stage", "color", "blit", "depth"};
  static const char* const kPasses[] = {"background", "opaque", "blended", "particles", "ui", "screen copy", "shadow casters"};
  static const char* const kTargets[] = {"scene", "picture", "window", "shadow map"};
  static const char* const kSampled[] = {"nothing", "white texel", "picture", "glyphs", "frame"};
  std::string text = kPrograms[int(program)];
  if (program == Program::Lit) text += " (filter " + std::to_string(litFilter) + (litTextured ? ", textured)" : ")");
  text += std::string(", ") + kPasses[int(pass)] + " into the " + kTargets[int(target)];
  if (target == Target::Scene && samples > 0) text += " (" + std::to_string(samples) + " samples)";
  return text + ", sampling " + kSampled[int(sampled)];
}

// With shadows and a shown window this makes 15 draws: the background, 8 lit, particles, shadow
// casters, 3 for the UI and the copy. Without shadows it makes 10.
std::vector<DrawState> FirstFrameDraws(const RenderTier& tier, bool toWindow) {
  using P = DrawState::Program;
  using T = DrawState::Target;
  using S = DrawState::Sampled;
  std::vector<DrawState> draws;
  int samples = tier.msaaSamples;
  draws.push_back({P::Ui, DrawPass::Background, T::Scene, S::WhiteTexel, 0, false, samples});
  // Shadowed meshes use the tier's filter; unlit ones and those that receive no shadows use none.
  int shadowed = LitFilter(tier);
  for (int filter : {0, shadowed}) {
    for (DrawPass pass : {DrawPass::Opaque, DrawPass::Blended})
      for (bool textured : {false, true})
        draws.push_back({P::Lit, pass, T::Scene, textured ? S::Picture : S::None, filter, textured, samples});
    // Without shadows both filters are 0, and a second round would only repeat the same four
    // draws.
    if (shadowed == 0) break;
  }
  draws.push_back({P::Color, DrawPass::Particles, T::Scene, S::WhiteTexel, 0, false, samples});
  if (tier.shadowMapSize > 0) draws.push_back({P::Depth, DrawPass::ShadowCasters, T::ShadowMap, S::None});
  for (S sampled : {S::WhiteTexel, S::Glyphs, S::Picture}) draws.push_back({P::Ui, DrawPass::Ui, T::Picture, sampled});
  if (toWindow) draws.push_back({P::Blit, DrawPass::ScreenCopy, T::Window, S::Frame});
  return draws;
}

}  // namespace engine::gl
