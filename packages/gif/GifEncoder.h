#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "packages/gif/GifFrame.h"

namespace gif {

struct GifEncodeOptions {
  int framesPerSecond = 12;
  // Loop count written into the file: 0 loops forever, n > 0 plays n + 1 times, negative plays once.
  int repeat = 0;
  // 1 to 100: the colour quality asked of the palette builder (100 = best).
  int quality = 100;
  // Every n-th frame feeds the shared palette (1 = all frames).
  int framesPerColorSample = 12;
  // When set and it turns true (a stop signal), encoding gives up between frames with the error
  // "stopped" and leaves no file behind.
  const std::atomic<bool>* cancel = nullptr;
};

// Encodes the frames (all of the same size) as one animated GIF with a shared 256-colour palette and
// writes it to `file` through a temporary file, so a failed save never leaves a half-written GIF.
// False with `error` set on failure. Each frame is let go once written: a caller that hands its frames
// over (std::move) frees them as the encoding goes.
bool EncodeGif(std::vector<GifFramePtr> frames, const std::string& file, const GifEncodeOptions& options,
               std::string& error);
// The same for frames kept packed; each is unpacked only while it is sampled or written.
bool EncodeGif(std::vector<PackedFramePtr> frames, const std::string& file, const GifEncodeOptions& options,
               std::string& error);

}  // namespace gif
