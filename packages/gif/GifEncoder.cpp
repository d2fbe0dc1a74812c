/*
 * Turns a list of equally sized frames into one animated GIF, using libimagequant for the colours
 * and giflib for the file. Both EncodeGif overloads check the frames and then pass Encode two
 * callbacks, one that supplies a frame and one that releases it. Encode goes over the frames
 * twice: a sampling pass builds the shared palette, then a second pass maps, releases and writes
 * each frame in turn. Output goes to a ".part" file that is renamed at the end. Library calls go
 * through the function pointers in Lib(), whose error has to be checked first.
 */
#include "packages/gif/GifEncoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <gif_lib.h>
#include <libimagequant.h>

#include "engine/platform/SharedLibrary.h"

namespace gif {
namespace {

// The palette and GIF libraries are opened at the first encode (most processes never write a GIF;
// linked, they and the OpenMP runtime cost every process their mapped pages).
#define TOVRIK_QUANT_FUNCTIONS(X) \
  X(liq_attr_create) X(liq_attr_destroy) X(liq_get_palette) X(liq_histogram_add_image) \
  X(liq_histogram_create) X(liq_histogram_destroy) X(liq_histogram_quantize) X(liq_image_create_rgba) \
  X(liq_image_destroy) X(liq_result_destroy) X(liq_set_dithering_level) X(liq_set_max_colors) \
  X(liq_set_quality) X(liq_set_speed) X(liq_write_remapped_image)
// Each name in these lists becomes a pointer in Libraries and a bind in Lib(), so a function
// called through Lib() has to be listed here.
#define TOVRIK_GIF_FUNCTIONS(X) \
  X(EGifCloseFile) X(EGifGCBToExtension) X(EGifOpenFileHandle) X(EGifPutExtension) X(EGifPutExtensionBlock) \
  X(EGifPutExtensionLeader) X(EGifPutExtensionTrailer) X(EGifPutImageDesc) X(EGifPutLine) \
  X(EGifPutScreenDesc) X(EGifSetGifVersion) X(GifErrorString) X(GifFreeMapObject) X(GifMakeMapObject)

struct Libraries {
// decltype takes the signature from the library's header without using the function itself, so no
// link to the library is needed.
#define TOVRIK_POINTER(name) decltype(&::name) name = nullptr;
  TOVRIK_QUANT_FUNCTIONS(TOVRIK_POINTER)
  TOVRIK_GIF_FUNCTIONS(TOVRIK_POINTER)
#undef TOVRIK_POINTER
  std::string error;  // why they are not available; "" when they are
};

const Libraries& Lib() {
  // Runs once, even with several threads calling. A failed load is remembered too, and later
  // encodes report the same error.
  static const Libraries libraries = [] {
    Libraries l;
    static engine::platform::SharedLibrary quant("libimagequant.so.0");
    static engine::platform::SharedLibrary giflib("libgif.so.7");
    bool quantOk = true, gifOk = true;
// Bind stands left of && so that it runs for every name, even after one has failed.
#define TOVRIK_BIND_QUANT(name) quantOk = quant.Bind(l.name, #name) && quantOk;
#define TOVRIK_BIND_GIF(name) gifOk = giflib.Bind(l.name, #name) && gifOk;
    TOVRIK_QUANT_FUNCTIONS(TOVRIK_BIND_QUANT)
    TOVRIK_GIF_FUNCTIONS(TOVRIK_BIND_GIF)
#undef TOVRIK_BIND_QUANT
#undef TOVRIK_BIND_GIF
    if (!quantOk) l.error = "no palette library (" + quant.error() + ")";
    else if (!gifOk) l.error = "no GIF library (" + giflib.error() + ")";
    return l;
  }();
  return libraries;
}

// The deleters call through Lib() and so need loaded libraries; Encode returns before creating any
// of these objects when loading failed.
struct AttrDeleter {
  void operator()(liq_attr* a) const { Lib().liq_attr_destroy(a); }
};
struct HistDeleter {
  void operator()(liq_histogram* h) const { Lib().liq_histogram_destroy(h); }
};
struct ImageDeleter {
  void operator()(liq_image* i) const { Lib().liq_image_destroy(i); }
};
struct ResultDeleter {
  void operator()(liq_result* r) const { Lib().liq_result_destroy(r); }
};
using ImagePtr = std::unique_ptr<liq_image, ImageDeleter>;

std::string GifError(int code) {
  const char* text = Lib().GifErrorString(code);
  return text ? text : "GIF write error";
}

// The encoder proper: `frameAt` gives frame i (valid, width x height) for as long as the caller holds it,
// `written` says frame i will not be asked for again.
bool Encode(size_t count, int width, int height, const std::function<GifFramePtr(size_t)>& frameAt,
            const std::function<void(size_t)>& written, const std::string& file, const GifEncodeOptions& options,
            std::string& error) {
  if (!Lib().error.empty()) {
    error = Lib().error;
    return false;
  }
  // One palette for the whole animation, built from a sample of the frames.
  std::unique_ptr<liq_attr, AttrDeleter> attr(Lib().liq_attr_create());
  Lib().liq_set_max_colors(attr.get(), 256);
  // The lower bound of 0 keeps the quantiser from refusing a palette as too poor. An option of 0
  // is raised to 1, and 150 is lowered to 100.
  Lib().liq_set_quality(attr.get(), 0, std::clamp(options.quality, 1, 100));
  // A replay is waited for behind a blocking window: favour speed over the last bit of palette quality.
  Lib().liq_set_speed(attr.get(), 8);
  std::unique_ptr<liq_histogram, HistDeleter> histogram(Lib().liq_histogram_create(attr.get()));
  // The image refers to the frame's pixels without copying them, so the frame must outlive it.
  // Callers declare the frame first, which destroys the image before it.
  auto image = [&](const GifFramePtr& frame) {
    return ImagePtr(frame ? Lib().liq_image_create_rgba(attr.get(), frame->rgba.data(), width, height, 0) : nullptr);
  };
  // With 30 frames and a step of 12, frames 0, 12 and 24 are sampled. Zero or a negative step
  // becomes 1, as the loop would otherwise not advance.
  int step = std::max(1, options.framesPerColorSample);
  for (size_t i = 0; i < count; i += size_t(step)) {
    GifFramePtr frame = frameAt(i);
    ImagePtr sample = image(frame);
    if (!sample || Lib().liq_histogram_add_image(histogram.get(), attr.get(), sample.get()) != LIQ_OK) {
      error = frame ? "cannot sample the frame colours" : "a buffered frame is damaged";
      return false;
    }
  }
  liq_result* rawResult = nullptr;
  if (Lib().liq_histogram_quantize(histogram.get(), attr.get(), &rawResult) != LIQ_OK || !rawResult) {
    error = "cannot build the palette";
    return false;
  }
  std::unique_ptr<liq_result, ResultDeleter> result(rawResult);
  Lib().liq_set_dithering_level(result.get(), 1.0f);
  histogram.reset();

  auto cancelled = [&] { return options.cancel && options.cancel->load(); };
  const liq_palette* palette = Lib().liq_get_palette(result.get());
  // Colours keep the palette's order because mapped pixels are indices into it. giflib wants a
  // power of two for the map size, so all 256 entries are passed and unused ones stay black.
  GifColorType colors[256] = {};
  for (unsigned i = 0; i < palette->count && i < 256; ++i)
    colors[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
  ColorMapObject* colorMap = Lib().GifMakeMapObject(256, colors);
  if (!colorMap) {
    error = "out of memory";
    return false;
  }

  std::filesystem::path target(file);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  // The temporary file sits beside the target, so the final rename stays within one folder.
  std::string temp = file + ".part";
  int code = 0;
  // Created like a screenshot (0666 less the umask): the player's pictures share one permission rule, and
  // the GIF library's own open would make the file owner-only.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // Once this succeeds the descriptor belongs to gifFile and EGifCloseFile closes it; after a
  // failure it is closed here.
  GifFileType* gifFile = fd < 0 ? nullptr : Lib().EGifOpenFileHandle(fd, &code);
  if (!gifFile) {
    if (fd >= 0) ::close(fd);
    Lib().GifFreeMapObject(colorMap);
    error = "cannot create " + temp + ": " + (fd < 0 ? std::string(std::strerror(errno)) : GifError(code));
    return false;
  }
  bool ok = true;
  // Keeps the first error only, as later failures would hide the cause.
  auto fail = [&](const std::string& what) {
    if (ok) error = what + ": " + GifError(gifFile->Error);
    ok = false;
  };
  // Selects GIF89a, the version that has the loop and frame control extensions.
  Lib().EGifSetGifVersion(gifFile, true);
  if (Lib().EGifPutScreenDesc(gifFile, width, height, 8, 0, colorMap) == GIF_ERROR) fail("screen");
  if (ok && options.repeat >= 0) {
    unsigned char app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // A sub-block id of 1, then the count in 16 bits with the low byte first: 300 becomes 44, 1.
    unsigned char loop[] = {1, uint8_t(options.repeat & 0xff), uint8_t((options.repeat >> 8) & 0xff)};
    if (Lib().EGifPutExtensionLeader(gifFile, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        Lib().EGifPutExtensionBlock(gifFile, sizeof app, app) == GIF_ERROR ||
        Lib().EGifPutExtensionBlock(gifFile, sizeof loop, loop) == GIF_ERROR || Lib().EGifPutExtensionTrailer(gifFile) == GIF_ERROR)
      fail("loop extension");
  }
  // Rounded to the nearest step: 12 frames per second give 8.33, so 8. The floor of 2 limits
  // playback to 50 frames per second, and a rate of 0 counts as 1.
  int delay = std::max(2, int(100.0 / std::max(1, options.framesPerSecond) + 0.5));  // hundredths of a second
  // Each frame is mapped to the palette just before it is written and let go after: only one frame's
  // indices and the quantiser's working buffers for it are held at a time.
  std::vector<unsigned char> indexed(size_t(width) * size_t(height));
  for (size_t i = 0; ok && i < count; ++i) {
    if (cancelled()) {
      ok = false;
      error = "stopped";
      break;
    }
    {
      // The inner block ends the life of both the image and the frame before written(i), so no
      // reference held here keeps the pixels in memory.
      GifFramePtr frame = frameAt(i);
      ImagePtr mapped = image(frame);
      if (!mapped || Lib().liq_write_remapped_image(result.get(), mapped.get(), indexed.data(), indexed.size()) != LIQ_OK) {
        ok = false;
        error = frame ? "cannot map a frame to the palette" : "a buffered frame is damaged";
        break;
      }
    }
    // The pixels are now in indexed as palette indices, so the frame can go before its rows are
    // written.
    written(i);
    GraphicsControlBlock gcb{};
    // Every frame covers the full canvas without transparency, so the previous picture can stay
    // until it is painted over.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    Lib().EGifGCBToExtension(&gcb, ext);
    // The control block applies to the image that follows it, so it has to be written before the
    // descriptor.
    if (Lib().EGifPutExtension(gifFile, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_ERROR) {
      fail("frame control");
      break;
    }
    if (Lib().EGifPutImageDesc(gifFile, 0, 0, width, height, false, nullptr) == GIF_ERROR) {
      fail("frame");
      break;
    }
    // The break leaves only the row loop; the outer loop then stops because fail has cleared ok.
    for (int y = 0; y < height; ++y) {
      if (Lib().EGifPutLine(gifFile, indexed.data() + size_t(y) * width, width) == GIF_ERROR) {
        fail("frame row");
        break;
      }
    }
  }
  // Closing also writes the end of the file, so it can fail by itself. It runs after earlier
  // errors too, to release gifFile, but then leaves their message alone.
  if (Lib().EGifCloseFile(gifFile, &code) == GIF_ERROR && ok) {
    ok = false;
    error = "closing: " + GifError(code);
  }
  Lib().GifFreeMapObject(colorMap);
  if (!ok) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  // The rename replaces an existing file in one step; until then an older GIF at that path is
  // untouched.
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    error = "cannot move the GIF into place";
    return false;
  }
  return true;
}

}  // namespace

bool EncodeGif(std::vector<GifFramePtr> frames, const std::string& file, const GifEncodeOptions& options,
               std::string& error) {
  if (frames.empty()) {
    error = "no frames to encode";
    return false;
  }
  // An empty first pointer gives size 0 here and is then rejected by the loop, before any file is
  // created.
  const int width = frames.front() ? frames.front()->width : 0;
  const int height = frames.front() ? frames.front()->height : 0;
  for (auto& f : frames) {
    if (!f || !f->Valid() || f->width != width || f->height != height) {
      error = "frames differ in size or are malformed";
      return false;
    }
  }
  return Encode(frames.size(), width, height, [&](size_t i) { return frames[i]; }, [&](size_t i) { frames[i].reset(); },
                file, options, error);
}

bool EncodeGif(std::vector<PackedFramePtr> frames, const std::string& file, const GifEncodeOptions& options,
               std::string& error) {
  if (frames.empty()) {
    error = "no frames to encode";
    return false;
  }
  const int width = frames.front() ? frames.front()->width() : 0;
  const int height = frames.front() ? frames.front()->height() : 0;
  // Only the sizes are checked at this point. Damaged contents show up when a frame is unpacked,
  // as the null that Encode reports.
  for (auto& f : frames) {
    if (!f || width <= 0 || height <= 0 || f->width() != width || f->height() != height) {
      error = "frames differ in size or are malformed";
      return false;
    }
  }
  // Unpacked one at a time, just before it is needed.
  auto unpack = [&](size_t i) -> GifFramePtr {
    // A sampled frame is unpacked twice, once for the palette and once for writing, since the
    // unpacked copy is not kept between the passes.
    auto frame = std::make_shared<GifFrame>(frames[i]->Unpack());
    return frame->Valid() ? frame : nullptr;
  };
  return Encode(frames.size(), width, height, unpack, [&](size_t i) { frames[i].reset(); }, file, options, error);
}

}  // namespace gif
