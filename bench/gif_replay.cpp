// Replay GIF cost: encoding the recorder's full buffer (5 s at 12 fps) at the default 400 x 400, and the
// per-capture scaling of a drawn frame to that size.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "packages/gif/GifEncoder.h"

namespace {

gif::GifFrame Synthetic(int width, int height, int seed) {
  gif::GifFrame f;
  f.width = width;
  f.height = height;
  f.rgba.resize(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &f.rgba[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(x + seed * 3);
      p[1] = uint8_t(y * 2);
      p[2] = uint8_t((x ^ y) + seed);
      p[3] = 255;
    }
  return f;
}

void BM_EncodeFullBuffer(benchmark::State& state) {
  std::vector<gif::GifFramePtr> frames;
  for (int i = 0; i < 60; ++i) frames.push_back(std::make_shared<gif::GifFrame>(Synthetic(400, 400, i)));
  std::string file = (std::filesystem::temp_directory_path() / "tovrik-bench-replay.gif").string();
  for (auto _ : state) {
    std::string error;
    if (!gif::EncodeGif(frames, file, {}, error)) state.SkipWithError(error.c_str());
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_EncodeFullBuffer)->Unit(benchmark::kMillisecond);

void BM_ScaleCapture(benchmark::State& state) {
  gif::GifFrame drawn = Synthetic(720, 1280, 1);
  for (auto _ : state) benchmark::DoNotOptimize(gif::ScaleFrame(drawn, 400, 711));
}
BENCHMARK(BM_ScaleCapture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
