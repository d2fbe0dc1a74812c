/*
 * Sorts a frame's canvases, full-screen overlays and immediate-mode drawing into one back-to-front
 * list, finds what an opaque full-screen item hides, and draws the rest into the resolved
 * framebuffer. PlanUiLayers must run before DrawUiLayers with the same frame, because the plan
 * holds indices into that frame's canvases and overlays. Quads and glyphs collect in one shared
 * vertex batch, which has to be flushed before its texture or scissor, or the atlas pixels it
 * uses, change. Text takes its glyphs from atlases kept per font and raster size, filled as
 * characters are first needed.
 */
#include "engine/render/gl/GLBackend.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GLDrawStates.h"

namespace engine::gl {

namespace {

// Covers the whole target, untextured or with a texture without transparent texels, at full alpha.
bool CoversScreen(const glm::vec2 c[4], float width, float height) {
  // Comparing floats exactly works below because min and max return one of the corners' own
  // values.
  float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  // Axis-aligned: the corners sit on the box's edges (a rotated quad leaves its box's corners open).
  for (int i = 0; i < 4; ++i)
    if ((c[i].x != x0 && c[i].x != x1) || (c[i].y != y0 && c[i].y != y1)) return false;
  return x0 <= 0.0f && y0 <= 0.0f && x1 >= width && y1 >= height;
}

}  // namespace

// Builds _uiLayers, then walks it from the top down to set _uiCover, the layer and item where
// drawing can start.
void GLBackend::PlanUiLayers(const RenderSystem::Frame& frame) {
  _uiLayers.clear();
  const auto& canvases = frame.ui->canvases();
  for (size_t i = 0; i < canvases.size(); ++i) _uiLayers.push_back({canvases[i].sortingOrder, UiLayer::Kind::Canvas, i});
  for (size_t i = 0; i < frame.overlays.size(); ++i)
    _uiLayers.push_back({frame.overlays[i].sortingOrder, UiLayer::Kind::Overlay, i});
  _uiLayers.push_back({RenderSystem::IMMEDIATE_MODE_SORTING_ORDER, UiLayer::Kind::ImmediateMode, 0});
  // The stable sort keeps insertion order among equal sorting orders: canvases lie under overlays,
  // and both lie under immediate mode.
  std::stable_sort(_uiLayers.begin(), _uiLayers.end(), [](const UiLayer& a, const UiLayer& b) { return a.order < b.order; });

  // The topmost opaque full-screen quad or overlay hides the scene and every layer under it: a menu or a
  // fade over a level costs what is seen, not what is drawn.
  _uiCover = {};
  float w = float(_outWidth), h = float(_outHeight);
  // Stops at the first covering layer from the top, since nothing below it can show. Immediate
  // mode is never taken as a cover.
  for (size_t l = _uiLayers.size(); l-- > 0 && _uiCover.layer < 0;) {
    const UiLayer& layer = _uiLayers[l];
    if (layer.kind == UiLayer::Kind::Overlay) {
      if (frame.overlays[layer.index].color.a >= 1.0f) _uiCover = {int(l), 0};
    } else if (layer.kind == UiLayer::Kind::Canvas) {
      const auto& items = canvases[layer.index].items;
      int clipDepth = 0;  // clips open at each item, counted from the front
      for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item.kind == UiDrawList::Item::Kind::PushClip) ++clipDepth;
        if (item.kind == UiDrawList::Item::Kind::PopClip) clipDepth = std::max(0, clipDepth - 1);
        // A quad under an open clip may be cut smaller than the screen, so it cannot cover. This
        // also lets DrawCanvas start at the covering item with an empty clip stack: no earlier
        // PushClip is still open there.
        if (item.kind != UiDrawList::Item::Kind::Quad || clipDepth > 0 || item.quad.color.a < 1.0f) continue;
        if (!CoversScreen(item.quad.corners, w, h)) continue;
        bool opaque = false;
        TextureId(item.quad.texture.get(), &opaque);
        if (opaque) _uiCover = {int(l), i};  // the last one in the canvas wins
      }
    }
  }
}

void GLBackend::DrawUiLayers(const RenderSystem::Frame& frame) {
  const auto& canvases = frame.ui->canvases();
  if (!UiProgram()) return;
  gl::BindFramebuffer(GL_FRAMEBUFFER, _resolved.fbo);
  // The viewport is the target's size, while uScreen below is the output size: UI positions are in
  // output units and stretch to the target. UiScissor has to scale its boxes itself, because
  // scissoring works in target pixels.
  gl::Viewport(0, 0, _width, _height);
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  // Forgets the texture of the previous frame, so the first UiSetTexture with a real texture sees
  // a change.
  _uiTexture = 0;
  _uiVertices.clear();
  for (size_t l = 0; l < _uiLayers.size(); ++l) {
    const UiLayer& layer = _uiLayers[l];
    // Tested before the cover, so immediate mode is drawn even when its layer is below the
    // covering one.
    if (layer.kind == UiLayer::Kind::ImmediateMode) {
      DrawImmediateMode();
      continue;
    }
    if (int(l) < _uiCover.layer) continue;
    // Every UI batch blends, opaque ones too (the same pixels): one blend state means one compiled
    // variant of the UI program per kind of texture in the software rasteriser, instead of two.
    ApplyDrawPass(DrawPass::Ui);
    // Set again for each layer, so that none depends on what the layer before it left bound.
    gl::UseProgram(_ui.id);
    gl::Uniform2f(_ui["uScreen"], float(_outWidth), float(_outHeight));
    gl::Uniform1i(_ui["uTex"], 0);
    gl::BindVertexArray(_uiVao);
    if (layer.kind == UiLayer::Kind::Canvas) {
      DrawCanvas(canvases[layer.index], int(l) == _uiCover.layer ? _uiCover.item : 0);
    } else {
      // The corner order, (0,0), (0,h), (w,h), (w,0), is the one UiQuadVertices pairs with its
      // texture coordinates.
      glm::vec2 corners[4] = {{0, 0}, {0, float(_outHeight)}, {float(_outWidth), float(_outHeight)}, {float(_outWidth), 0}};
      const glm::vec4& color = frame.overlays[layer.index].color;
      UiSetTexture(_whiteTexture, false);
      UiQuadVertices(corners, {0, 0, 1, 1}, color);
      UiFlush();
    }
  }
  gl::Disable(GL_SCISSOR_TEST);
  gl::Disable(GL_BLEND);
  gl::BindVertexArray(0);
}

// Selects the texture for the quads that follow. An unchanged choice keeps the batch growing; a
// change first draws what is waiting, because UiFlush applies one texture and one alpha flag to
// the whole batch.
void GLBackend::UiSetTexture(GLuint texture, bool alphaTexture) {
  if (texture == _uiTexture && alphaTexture == _uiAlphaTexture) return;
  UiFlush();
  _uiTexture = texture;
  _uiAlphaTexture = alphaTexture;
}

void GLBackend::UiFlush() {
  if (_uiVertices.empty()) return;
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, _uiTexture ? _uiTexture : _whiteTexture);
  gl::Uniform1i(_ui["uAlphaTex"], _uiAlphaTexture ? 1 : 0);
  gl::BindBuffer(GL_ARRAY_BUFFER, _uiVbo);
  gl::BufferData(GL_ARRAY_BUFFER, _uiVertices.size() * sizeof(UiVertex), _uiVertices.data(), GL_STREAM_DRAW);
  gl::DrawArrays(GL_TRIANGLES, 0, GLsizei(_uiVertices.size()));
  _uiVertices.clear();
}

// Here uv is an origin and a size, not two corners: {0.25, 0.5, 0.5, 0.25} gives t0 = (0.25, 0.5)
// and t2 = (0.75, 0.75). The two triangles share the diagonal from c[0] to c[2].
void GLBackend::UiQuadVertices(const glm::vec2 c[4], const glm::vec4& uv, const glm::vec4& color) {
  glm::vec2 t0(uv.x, uv.y), t1(uv.x, uv.y + uv.w), t2(uv.x + uv.z, uv.y + uv.w), t3(uv.x + uv.z, uv.y);
  UiVertex a{c[0], t0, color}, b{c[1], t1, color}, cc{c[2], t2, color}, d{c[3], t3, color};
  _uiVertices.insert(_uiVertices.end(), {a, b, cc, a, cc, d});
}

void GLBackend::UiScissor(const std::vector<glm::vec4>& clips) {
  // The scissor acts when a batch is drawn, so quads gathered under the old clip must go out
  // first.
  UiFlush();
  if (clips.empty()) {
    gl::Disable(GL_SCISSOR_TEST);
    return;
  }
  // Intersects all open clips, each an origin and a size. (0, 0, 100, 50) with (60, 20, 80, 80)
  // leaves 60..100 by 20..50, a size of 40 by 30; at a target scale of 0.5 the box is 20 by 15 at
  // (30, 10).
  glm::vec2 mn(clips[0].x, clips[0].y), mx = mn + glm::vec2(clips[0].z, clips[0].w);
  for (auto& c : clips) {
    mn = glm::max(mn, glm::vec2(c.x, c.y));
    mx = glm::min(mx, glm::vec2(c.x + c.z, c.y + c.w));
  }
  // Clips that do not overlap give a negative size; zero instead hides everything, whereas
  // glScissor would reject a negative one with an error and keep the old box.
  glm::vec2 size = glm::max(mx - mn, glm::vec2(0.0f)) * _targetScale;
  mn *= _targetScale;
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(int(std::floor(mn.x)), int(std::floor(mn.y)), int(std::ceil(size.x)), int(std::ceil(size.y)));
}

void GLBackend::DrawCanvas(const UiDrawList::Canvas& canvas, size_t first) {
  std::vector<glm::vec4> clips;
  for (size_t i = first; i < canvas.items.size(); ++i) {
    const auto& item = canvas.items[i];
    switch (item.kind) {
      case UiDrawList::Item::Kind::Quad: {
        // Skipped before the texture is chosen, so an invisible quad does not split the batch.
        if (item.quad.color.a <= 0.0f) break;
        UiSetTexture(TextureId(item.quad.texture.get()), false);
        UiQuadVertices(item.quad.corners, item.quad.uvRect, item.quad.color);
        break;
      }
      case UiDrawList::Item::Kind::Text:
        UiText(item.text);
        break;
      case UiDrawList::Item::Kind::PushClip:
        clips.push_back(item.clip);
        UiScissor(clips);
        break;
      case UiDrawList::Item::Kind::PopClip:
        // A PopClip without a matching push is ignored, as in PlanUiLayers, where the depth stops
        // at zero.
        if (!clips.empty()) clips.pop_back();
        UiScissor(clips);
        break;
    }
  }
  // Must come before the scissor is turned off, or the last quads would escape a clip still open
  // at the canvas's end.
  UiFlush();
  gl::Disable(GL_SCISSOR_TEST);
}

GlyphAtlas& GLBackend::Atlas(const std::shared_ptr<Font>& font, int rasterSize) {
  auto key = std::make_pair(static_cast<const Font*>(font.get()), rasterSize);
  auto it = _atlases.find(key);
  // The key is a bare address, which a new font may reuse after the old one is gone. An expired
  // owner shows that the glyphs belong to the dead font, so its texture and entry are dropped and
  // built anew.
  if (it != _atlases.end() && it->second.font.expired()) {
    gl::DeleteTextures(1, &it->second.texture);
    _atlases.erase(it);
    it = _atlases.end();
  }
  if (it == _atlases.end()) {
    GlyphAtlas atlas;
    atlas.font = font;
    gl::GenTextures(1, &atlas.texture);
    ResetAtlas(atlas, GlyphAtlas::START_SIZE);
    it = _atlases.emplace(key, std::move(atlas)).first;
  }
  return it->second;
}

// Empties the atlas for refilling, reallocating its storage only when the size changes. The
// texture name stays the same, but every stored uv becomes void, so the glyph table is cleared
// too.
void GLBackend::ResetAtlas(GlyphAtlas& atlas, int size) {
  gl::BindTexture(GL_TEXTURE_2D, atlas.texture);
  if (size != atlas.size) {
    AllocateGlyphTexture(atlas.texture, size);
    atlas.size = size;
  }
  atlas.glyphs.clear();
  atlas.x = atlas.y = 1;
  atlas.rowHeight = 0;
  gl::BindTexture(GL_TEXTURE_2D, _uiTexture ? _uiTexture : _whiteTexture);
}

// Returns the glyph's place in the atlas, rasterising and uploading it on first use, or null if it
// does not fit even after the atlas is reset. Glyphs without pixels, such as a space, are stored
// with their zero size and take no room.
const GlyphAtlas::Glyph* GLBackend::AtlasGlyph(GlyphAtlas& atlas, const Font& font, uint32_t codepoint, int rasterSize) {
  auto it = atlas.glyphs.find(codepoint);
  if (it != atlas.glyphs.end()) return &it->second;
  Font::GlyphBitmap bitmap = font.Rasterize(codepoint, float(rasterSize));
  GlyphAtlas::Glyph glyph;
  glyph.size = {float(bitmap.width), float(bitmap.height)};
  glyph.offset = bitmap.offset;
  if (bitmap.width > 0 && bitmap.height > 0) {
    // Glyphs fill rows from left to right with one texel between them. In a 256 atlas with x at
    // 240, a glyph 20 wide needs 261, so a new row starts below the tallest glyph of this one.
    if (atlas.x + bitmap.width + 1 > atlas.size) {
      atlas.x = 1;
      atlas.y += atlas.rowHeight + 1;
      atlas.rowHeight = 0;
    }
    if (atlas.y + bitmap.height + 1 > atlas.size || bitmap.width + 2 > atlas.size) {
      // Full: twice the size, or start over at the largest (glyphs of this frame already batched are
      // drawn first, with the pixels they have now).
      UiFlush();
      // Doubles at least once, then until the glyph and its border fit or the limit is reached:
      // from 256, a glyph 300 wide needs 302 and gets 512 if the limit allows.
      int size = atlas.size;
      do size = std::min(size * 2, GlyphAtlas::MAX_SIZE);
      while (size < GlyphAtlas::MAX_SIZE && std::max(bitmap.width, bitmap.height) + 2 > size);
      ResetAtlas(atlas, size);
      if (bitmap.height + 2 > atlas.size || bitmap.width + 2 > atlas.size) return nullptr;
    }
    // Bitmap rows go top to bottom; store them flipped so that v grows upward like the screen.
    std::vector<uint8_t> flipped(bitmap.alpha.size());
    for (int y = 0; y < bitmap.height; ++y)
      std::memcpy(&flipped[size_t(y) * bitmap.width], &bitmap.alpha[size_t(bitmap.height - 1 - y) * bitmap.width],
                  size_t(bitmap.width));
    gl::BindTexture(GL_TEXTURE_2D, atlas.texture);
    // Rows are packed bytes; with GL's default alignment of 4, a glyph 5 wide would be read as if
    // its rows were 8 bytes apart.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, atlas.x, atlas.y, bitmap.width, bitmap.height, GL_RED, GL_UNSIGNED_BYTE, flipped.data());
    const float s = 1.0f / float(atlas.size);
    glyph.uv = {atlas.x * s, atlas.y * s, (atlas.x + bitmap.width) * s, (atlas.y + bitmap.height) * s};
    atlas.x += bitmap.width + 1;
    atlas.rowHeight = std::max(atlas.rowHeight, bitmap.height);
    gl::BindTexture(GL_TEXTURE_2D, _uiTexture ? _uiTexture : _whiteTexture);
  }
  return &atlas.glyphs.emplace(codepoint, glyph).first->second;
}

void GLBackend::UiText(const engine::UiText& text) {
  std::shared_ptr<Font> font = text.font ? text.font : Font::Default();
  if (!font || text.text.empty() || text.color.a <= 0.0f) return;
  // Rasterise at the size the text has on screen so that scaled labels stay sharp.
  float scale = std::sqrt(std::abs(glm::determinant(glm::mat2(text.toScreen))));
  // Text of 20 pixels under a transform that doubles lengths has determinant 4 and scale 2, so it
  // is rasterised at 40 and toLocal is 0.5: a bitmap 30 wide spans 15 local units and 30 on
  // screen. Beyond the clamp the bitmap is stretched instead: a size of 400 uses 256 with a
  // toLocal of 1.5625.
  int rasterSize = std::clamp(int(std::round(text.pixelSize * scale)), 4, 256);
  float toLocal = text.pixelSize / float(rasterSize);
  GlyphAtlas& atlas = Atlas(font, rasterSize);
  UiSetTexture(atlas.texture, true);
  for (const auto& placed : font->Layout(text)) {
    const GlyphAtlas::Glyph* g = AtlasGlyph(atlas, *font, placed.codepoint, rasterSize);
    // Advances come from the layout's pen positions, so skipping a glyph leaves the others in
    // place.
    if (!g || g->size.x <= 0) continue;
    UiSetTexture(atlas.texture, true);
    glm::vec2 p0 = placed.pen + g->offset * toLocal;
    glm::vec2 p1 = p0 + g->size * toLocal;
    glm::vec2 local[4] = {{p0.x, p0.y}, {p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}};
    glm::vec2 corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = glm::vec2(text.toScreen * glm::vec3(local[i], 1.0f));
    // Atlas uvs are two opposite corners, while UiQuadVertices takes an origin and a size.
    UiQuadVertices(corners, {g->uv.x, g->uv.y, g->uv.z - g->uv.x, g->uv.w - g->uv.y}, text.color);
  }
}

}  // namespace engine::gl
