#pragma once
// Internal to engine/render/gl: the kinds of draw the GL backend's passes make, described by what a
// driver compiles a program's code for at the first draw that uses it (a software rasteriser does it
// there, not when the program is linked): the program, the pass's fixed-function state, the formats of
// the target and the kind of picture it samples. The passes set their state and make their targets and
// textures through the functions here, and the shader warm-up (GLWarmUp) draws every kind that the
// first frames of a tier use from this same description.
#include <string>
#include <vector>

#include "engine/render/RenderTier.h"
#include "engine/render/gl/GLFunctions.h"

namespace engine::gl {

// The fixed-function state of each pass (blending, depth test and writes, culling).
enum class DrawPass {
  Background,     // a camera's gradient behind the scene: no depth, no blending
  Opaque,         // opaque meshes: depth tested and written, back faces culled
  Blended,        // transparent meshes: depth tested, not written, alpha blended, back faces culled
  Particles,      // lines and particles: as Blended, without culling
  Ui,             // canvases and overlays on the picture: alpha blended, no depth
  ScreenCopy,     // a screen-covering copy (the window, image effects, the scaled read-back)
  ShadowCasters,  // depth only into the shadow map, with a slope bias
};
void ApplyDrawPass(DrawPass pass);

// Vertex formats of the backend's buffers (attribute locations as the programs declare them), set on
// the bound vertex array for the bound buffer.
enum class VertexLayout { Mesh, Color, Ui, None };
void SetVertexLayout(VertexLayout layout);

// Sampling of a picture the game loaded: point pictures read their top level only, the others are
// mipmapped (the caller uploads the levels).
void SetPictureSampling(bool point, bool repeat);
// Sampling of a colour target read as a texture (no smaller levels).
void SetTargetSampling();
// A one-texel white picture (what untextured things sample).
GLuint MakeWhiteTexel();
// (Re)allocates a glyph atlas texture of size x size, cleared, with its sampling.
void AllocateGlyphTexture(GLuint texture, int size);
// Allocates a shadow map of size x size (16-bit depth, compared on lookup) on the bound texture.
void AllocateShadowMap(int size);
// A new shadow map of size x size in `map` and its depth-only framebuffer, returned and left bound.
GLuint MakeShadowMapFramebuffer(int size, GLuint& map);
// The scene's framebuffer: colour into `colorTexture` without multisampling, else into a new multisampled
// renderbuffer (colorBuffer); depth and stencil in a renderbuffer (depthBuffer) with the same samples.
GLuint MakeSceneFramebuffer(int width, int height, int samples, GLuint colorTexture, GLuint& colorBuffer,
                            GLuint& depthBuffer);

// The texture units lit programs read their picture and the shadow map from (their samplers are set to
// these: the driver's code depends on what each sampler reads).
constexpr int LIT_PICTURE_UNIT = 0;
constexpr int LIT_SHADOW_MAP_UNIT = 1;

// A lit program's stage sources (the shadow filter is 0 for none, else 1, 2, 3 for 1, 4, 9 taps).
std::string LitVertexSource(bool separable);
std::string LitFragmentSource(int filter, bool textured, bool separable);
// The lit filter a tier's shadowed meshes use (0 without shadows).
int LitFilter(const RenderTier& tier);

// One kind of draw.
struct DrawState {
  // LitVertexStage: the lit programs' shared vertex stage where stages are separate programs.
  enum class Program { Ui, Lit, LitVertexStage, Color, Blit, Depth } program;
  DrawPass pass;
  enum class Target { Scene, Picture, Window, ShadowMap } target;
  enum class Sampled { None, WhiteTexel, Picture, Glyphs, Frame } sampled;
  int litFilter = 0;          // Lit only
  bool litTextured = false;   // Lit only
  int samples = 0;            // Scene only: the tier's multisampling
  std::string Describe() const;  // for logs and test messages
};

// Every kind of draw the first frames at a tier make (with `toWindow`, the copy to a shown window too):
// the sky, lit meshes opaque and blended (textured or not, with the tier's shadow filter and without),
// particles, the shadow casters, the UI over plain quads, text and pictures, and the window copy.
// Pictures here are the content's usual ones: power-of-two sizes, mipmapped, clamped at the edges.
std::vector<DrawState> FirstFrameDraws(const RenderTier& tier, bool toWindow);

}  // namespace engine::gl
