#pragma once
#include <string>

#include "engine/assets/Asset.h"

namespace audio {

// A sound file loaded by resource path ("Audio/Sounds/ButtonClick" for Resources/Audio/Sounds/ButtonClick.wav).
// The clip knows its file and length; the samples are decoded by the back-end that plays it, so a silent
// run never holds them in memory. A malformed file fails to load with an error that names it.
class AudioClip final : public engine::Asset {
 public:
  std::string file;     // full file name on disk
  int sampleRate = 0;   // frames per second
  int channels = 0;
  double length = 0.0;  // seconds

  // Reads the header of a RIFF/WAVE file; false with `error` set when it is not a playable one.
  static bool ReadInfo(const std::string& file, AudioClip& clip, std::string& error);
};

}  // namespace audio
