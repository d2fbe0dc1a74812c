// A picture loaded from a file keeps only the file's bytes until its pixels are read, and can let them
// go again; pixels written in code are never let go.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/TemporaryFolder.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// A 40x30 gradient written as a PNG in a private folder (removed with it).
struct PictureFile {
  std::filesystem::path dir = platform::MakeTemporaryFolder("tovrik-texture");
  std::string file = (dir / "gradient.png").string();
  std::vector<uint8_t> rgba = std::vector<uint8_t>(40 * 30 * 4);
  PictureFile() {
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i % 4 == 3 ? 255 : (i / 4) % 40 * 6 + i % 4);
    EXPECT_TRUE(WritePng(file, 40, 30, rgba));
  }
  ~PictureFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

TEST(Texture, LoadedPixelsAreDecodedWhenReadAndLetGoAgain) {
  PictureFile picture;
  std::string error;
  for (bool sprite : {false, true}) {
    std::shared_ptr<Texture> texture;
    if (sprite) texture = Sprite::FromFile(picture.file, error);
    else texture = Texture::FromFile(picture.file, error);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->width(), 40);
    EXPECT_FALSE(texture->pixelsHeld()) << "sprite " << sprite;
    EXPECT_TRUE(texture->pixels() == picture.rgba);
    EXPECT_TRUE(texture->pixelsHeld());
    uint64_t version = texture->version();
    texture->ReleasePixels();
    EXPECT_FALSE(texture->pixelsHeld());
    EXPECT_EQ(texture->GetPixel(7, 0), glm::u8vec4(42, 43, 44, 255));
    EXPECT_TRUE(texture->pixels() == picture.rgba);
    EXPECT_EQ(texture->version(), version);  // the same picture: nothing to upload again
  }
}

TEST(Texture, PixelsWrittenInCodeAreKept) {
  PictureFile picture;
  std::string error;
  auto edited = Texture::FromFile(picture.file, error);
  ASSERT_TRUE(edited) << error;
  edited->SetPixel(1, 2, {9, 8, 7, 6});
  edited->ReleasePixels();
  EXPECT_EQ(edited->GetPixel(1, 2), glm::u8vec4(9, 8, 7, 6));

  auto written = Texture::FromFile(picture.file, error);
  ASSERT_TRUE(written) << error;
  written->mutablePixels()[0] = 1;
  written->ReleasePixels();
  EXPECT_EQ(written->pixels()[0], 1);

  Texture made(3, 2, {5, 6, 7, 8});
  made.ReleasePixels();
  EXPECT_TRUE(made.pixelsHeld());
  EXPECT_EQ(made.GetPixel(2, 1), glm::u8vec4(5, 6, 7, 8));
}

}  // namespace
}  // namespace engine
