// Replay sharing in the running framework: the analytics events, the blocking window and the ready event
// around a real background save; and the frame arithmetic of GifImage.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/GameManager.h"
#include "core/managers/GifImage.h"
#include "core/managers/GifManager.h"
#include "core/ui/BlockWindow.h"
#include "core/ui/UiManager.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "packages/gif/GifRecorder.h"
#include "tests/core/managers/Analytics/RecordingAnalytics.h"
#include "tests/support/FrameworkTest.h"

namespace {

using ru::tovrik::core::GameManager;
using ru::tovrik::core::GifImage;
using ru::tovrik::core::GifManager;
using ru::tovrik::core::Managers::Analytics::AnalyticsManager;
using ru::tovrik::core::UI::UiManager;
using ru::tovrik::core::UI::Windows::BlockWindow;

// Each test gets a running framework, a recording analytics back-end that writes into events, and
// a GifManager fed with artificial frames, so no real picture is needed.
class GifManagerTest : public tests::FrameworkTest {
 protected:
  void SetUp() override {
    tests::FrameworkTest::SetUp();
    // The base SetUp must have run by now, since the managers are reached through
    // GameManager::instance.
    analytics = GameManager::instance->GetManager<AnalyticsManager>()->AddManager<tovrik_test::RecordingAnalytics>();
    analytics->log = &events;
    // Like the root object it usually sits on, it survives the level's scene reloads.
    engine::Node* node = engine::Node::Create("Replay");
    node->DontDestroyOnLoad();
    manager = node->AddComponent<GifManager>();
    // The recorder appears only with the first frame, so asking for frames earlier must give an
    // empty list instead of failing.
    EXPECT_TRUE(manager->LastGifFrames().empty()) << "no recorder before the first frame";
    Frames(1);
    ASSERT_TRUE(manager->recorder());
    // Every source frame is 80 x 60 with four bytes per pixel, 19200 bytes of value 200. The size
    // differs from those the tests set on the manager, so a result of 100 x 50 must come from
    // scaling.
    manager->recorder()->SetFrameSource([](gif::GifFrame& f) {
      f.width = 80;
      f.height = 60;
      f.rgba.assign(size_t(80) * 60 * 4, 200);
      return true;
    });
  }
  bool BlockOpen() { return GameManager::instance->GetManager<UiManager>()->HasWindow<BlockWindow>(); }

  std::vector<std::string> events;
  tovrik_test::RecordingAnalytics* analytics = nullptr;
  GifManager* manager = nullptr;
};

// Seven seconds at 12 frames per second give 84 frames, of which only the newest 5 x 12 = 60 are
// kept.
TEST_F(GifManagerTest, RecordsTheLastFiveSecondsAtTheSetSize) {
  manager->GifWidth = 100;
  manager->GifHeight = 50;
  manager->StartGif();
  Seconds(7.0);
  manager->StopGif();
  auto frames = manager->LastGifFrames();
  EXPECT_EQ(frames.size(), 60u) << "12 frames per second, 5 s";
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames[0]->width(), 100);
  EXPECT_EQ(frames[0]->height(), 50);
  Seconds(1.0);
  EXPECT_EQ(manager->LastGifFrames().size(), 60u) << "stopped: the frames stay";
}

TEST_F(GifManagerTest, ShareStartsAtOnceAndCompletesATenthOfASecondAfterTheFile) {
  manager->GifWidth = manager->GifHeight = 120;
  manager->StartGif();
  Seconds(1.0);
  bool blockOpenWhenShared = false;
  int shared = 0;
  // The window state is taken inside the handler, because the window closes right after the event
  // and a later check could not tell the order.
  manager->OnGifSavedAndShared.Add([&] {
    ++shared;
    blockOpenWhenShared = BlockOpen();
  });
  // Entries from the set-up are dropped so that the exact comparison below sees only what the
  // share sends.
  events.clear();
  manager->SaveAndShareGif();
  EXPECT_EQ(events, std::vector<std::string>{"?:Event share:replay:started"});
  EXPECT_TRUE(BlockOpen());

  // Waiting for the save is not enough by itself: the finished file is reported in the next frame,
  // and the tenth of a second counts from there.
  manager->recorder()->WaitForSaves();
  Frames(1);  // the file is reported on the main thread
  ASSERT_FALSE(manager->lastSavedGifName().empty());
  EXPECT_TRUE(std::filesystem::exists(manager->lastSavedGifName()));
  double reportedAt = engine::Time::timeAsDouble();
  ASSERT_TRUE(E().RunUntil([&] { return shared > 0; }, 1.0));
  // The clock moves in whole frames, so the delay may be off by one frame of 1/60 s; the tiny
  // extra term absorbs rounding.
  EXPECT_NEAR(engine::Time::timeAsDouble() - reportedAt, 0.1, 1.0 / 60 + 1e-6);
  EXPECT_TRUE(blockOpenWhenShared) << "raised just before the blocking window closes";
  EXPECT_EQ(events.back(), "?:Event share:replay:completed");
  Seconds(1.0);
  EXPECT_FALSE(BlockOpen());

  // A second save completes once (one subscription for all saves).
  events.clear();
  // The handler added above is still attached, so shared goes from 1 to 2. A subscription made
  // anew for each save would show up here as a second completed event.
  manager->SaveAndShareGif();
  manager->recorder()->WaitForSaves();
  Seconds(0.5);
  EXPECT_EQ(shared, 2);
  EXPECT_EQ(events, (std::vector<std::string>{"?:Event share:replay:started", "?:Event share:replay:completed"}));
}

// A second share while the first is saving (a double tap) is ignored quietly: before, it opened a second
// blocking window, which throws.
TEST_F(GifManagerTest, ASecondShareWhileSavingIsIgnored) {
  manager->GifWidth = manager->GifHeight = 120;
  manager->StartGif();
  Seconds(1.0);
  int shared = 0;
  manager->OnGifSavedAndShared.Add([&] { ++shared; });
  events.clear();
  manager->SaveAndShareGif();
  // The second call comes before any frame has run, so the first save cannot have been reported
  // yet. One started and one completed event prove that the ignored call sent nothing.
  EXPECT_NO_THROW(manager->SaveAndShareGif());
  manager->recorder()->WaitForSaves();
  Seconds(0.5);
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"?:Event share:replay:started", "?:Event share:replay:completed"}));
  EXPECT_FALSE(BlockOpen());
}

TEST_F(GifManagerTest, AFailedSaveClosesTheBlockingWindow) {
  events.clear();
  // StartGif was never called, so the save has no frames. The started event is still sent, but no
  // completed event follows and the window must not stay open.
  manager->SaveAndShareGif();  // nothing recorded
  Seconds(0.5);
  EXPECT_FALSE(BlockOpen());
  EXPECT_EQ(events, std::vector<std::string>{"?:Event share:replay:started"});
}

// The index is the time multiplied by 30 frames per second, wrapped by the number of frames: 2.1 s
// gives 63, and with 10 frames that is index 3. Without frames the result is -1, which keeps the
// wrap from dividing by zero.
TEST(GifImage, FollowsTheGameClock) {
  engine::Engine engine;
  auto* image = engine::Node::Create("Gif")->AddComponent<GifImage>();
  EXPECT_EQ(image->FrameIndexAt(2.1), -1);
  for (int i = 0; i < 10; ++i) image->Frames.push_back(std::make_shared<engine::Texture>(2, 2));
  EXPECT_EQ(image->FrameIndexAt(2.1), 3) << "63 modulo 10";
  engine.RunFor(1.0);
  // The test adds only GifImage, so the RawImage on the node has to come with it; its texture must
  // match the index for the current game time.
  auto* raw = image->node()->GetComponent<engine::RawImage>();
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->texture, image->Frames[size_t(image->FrameIndexAt(engine::Time::timeAsDouble()))]);
}

}  // namespace
