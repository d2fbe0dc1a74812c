/*
 * Reads a WAV header for rate, channels and length without loading the samples, and registers that
 * reader for .wav resources. ReadInfo walks the chunks up to the sample data, checks the format,
 * and only then fills the clip, so a failure leaves the clip's fields untouched.
 */
#include "packages/audio/AudioClip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

#include "engine/assets/Resources.h"

namespace audio {

namespace {

// Put together byte by byte, so neither the host's byte order nor the pointer's alignment matters.
uint32_t ReadLe32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadLe16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Registered at load time: .wav files under Resources load as clips.
const bool registered = [] {
  engine::Resources::RegisterLoader(".wav", [](const std::string& file, const std::string&, std::string& error)
                                                -> std::shared_ptr<engine::Asset> {
    auto clip = std::make_shared<AudioClip>();
    if (!AudioClip::ReadInfo(file, *clip, error)) return nullptr;
    return clip;
  });
  // The value only gives the constant something to hold; running the registration is the point.
  return true;
}();

}  // namespace

bool AudioClip::ReadInfo(const std::string& fileName, AudioClip& clip, std::string& error) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    error = "cannot open " + fileName;
    return false;
  }
  unsigned char header[12];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header, "RIFF", 4) != 0 ||
      std::memcmp(header + 8, "WAVE", 4) != 0) {
    error = fileName + " is not a RIFF/WAVE file";
    return false;
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  uint64_t dataBytes = 0;
  bool haveFormat = false, haveData = false;
  unsigned char chunk[8];
  // Walk the chunks; sizes come from the file, so every step is bounded by what can be read.
  while (!haveData && in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
    uint32_t size = ReadLe32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      // A format chunk that is too short ends the walk and is reported below as missing.
      if (size < sizeof fmt || !in.read(reinterpret_cast<char*>(fmt), sizeof fmt)) break;
      format = ReadLe16(fmt);
      channels = ReadLe16(fmt + 2);
      rate = int(ReadLe32(fmt + 4));
      bits = ReadLe16(fmt + 14);
      haveFormat = true;
      // Skips any format extension and the pad byte that RIFF adds after an odd size: 18 bytes
      // leave 2 to skip.
      in.seekg(std::streamoff(size - sizeof fmt + (size & 1)), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A cut-off file plays what it holds: the length comes from the bytes there, not the header.
      std::streamoff here = in.tellg();
      in.seekg(0, std::ios::end);
      std::streamoff rest = in.tellg() - here;
      // A header that claims 1000 bytes with 600 left gives 600; the inner max keeps a negative
      // rest from turning into a huge unsigned number.
      dataBytes = std::min<uint64_t>(size, uint64_t(std::max<std::streamoff>(rest, 0)));
      haveData = true;
    } else {
      in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
    }
  }
  // Sample data placed before the format chunk is refused here too, as the walk stops at the data.
  if (!haveFormat || !haveData) {
    error = fileName + " has no " + std::string(haveFormat ? "data" : "format") + " chunk";
    return false;
  }
  // These limits also keep the divisors of the length below above zero.
  if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate < 8000 || rate > 192000) {
    error = fileName + ": only 8- or 16-bit PCM, mono or stereo, 8-192 kHz is supported";
    return false;
  }
  clip.file = fileName;
  clip.sampleRate = rate;
  clip.channels = channels;
  // Bytes to frames to seconds: 176400 bytes of 16-bit stereo at 44100 Hz are 44100 frames, or 1
  // second.
  clip.length = double(dataBytes) / double(channels * (bits / 8)) / double(rate);
  return true;
}

}  // namespace audio
