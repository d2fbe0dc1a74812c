/*
 * Tests the window manager: the stacking depths, the shield behind windows, the fades, windows
 * prepared in advance, and closing by code, by button or by the Escape key. Most tests open tiny
 * window classes whose prefabs are built here from JSON; the information windows use the project's
 * own templates. Opening puts a window on the stack and starts its fade, while closing takes it
 * off at once and lets its node live until the fade ends. Many checks therefore come in pairs, one
 * right after the call and one after some seconds have run.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/managers/GameManager.h"
#include "core/ui/BaseInfoWindow.h"
#include "core/ui/DialogWindow.h"
#include "core/ui/UiManager.h"
#include "core/ui/WarningWindow.h"
#include "core/utils/SceneObjectUtils.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/DesktopOverlay.h"
#include "engine/json/Json.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiTap.h"

using namespace ru::tovrik::core;
using ru::tovrik::core::UI::UiManager;
using ru::tovrik::core::UI::Windows::BaseInfoWindow;
using ru::tovrik::core::UI::Windows::BaseWindow;

namespace uitest {

// Small windows made in code: a "Canvas" with an alpha group and a close button.
std::shared_ptr<engine::Prefab> MakeTemplate(const std::string& type) {
  // The type serves as node name and as component type, so it must equal the name the class is
  // registered under below.
  auto prefab = std::make_shared<engine::Prefab>();
  prefab->root = engine::Json::parse(R"({"name": ")" + type + R"(", "components": [{"type": ")" + type + R"("}],
    "children": [{"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasGroup"}, {"type": "GraphicRaycaster"}],
      "children": [{"name": "CloseButton", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]},
                                                          {"type": "Image"}, {"type": "Button"}]}]}]})");
  return prefab;
}
// Defines a window class that wants the shield or not. #Name turns the class name into text, so
// WindowA looks for "uitest.WindowA". The prefab is a function-local static, built on first use
// and shared by later openings.
#define TEST_WINDOW(Name, Shield)                                                  \
  struct Name : BaseWindow {                                                       \
    bool GetNeedUpdateShield() override { return Shield; }                         \
    static std::shared_ptr<engine::Prefab> GetTemplate() {                         \
      static auto prefab = MakeTemplate("uitest." #Name);                                   \
      return prefab;                                                               \
    }                                                                              \
  };
TEST_WINDOW(WindowA, true)
TEST_WINDOW(WindowB, true)
TEST_WINDOW(WindowC, true)
TEST_WINDOW(WindowD, false)
ENGINE_REGISTER_COMPONENT(uitest::WindowA, "uitest.WindowA");
ENGINE_REGISTER_COMPONENT(uitest::WindowB, "uitest.WindowB");
ENGINE_REGISTER_COMPONENT(uitest::WindowC, "uitest.WindowC");
ENGINE_REGISTER_COMPONENT(uitest::WindowD, "uitest.WindowD");

// Counts its creation steps.
struct CountingWindow : BaseWindow {
  // Shared by every instance, so a test has to reset it before counting.
  static inline int inits = 0;
  void Init() override { ++inits; }
  static std::shared_ptr<engine::Prefab> GetTemplate() {
    static auto prefab = MakeTemplate("uitest.CountingWindow");
    return prefab;
  }
};
ENGINE_REGISTER_COMPONENT(uitest::CountingWindow, "uitest.CountingWindow");

}  // namespace uitest

namespace {

using uitest::WindowA;
using uitest::WindowB;
using uitest::WindowC;
using uitest::WindowD;

class UiManagerTest : public tests::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    root = engine::Node::Create("Root");
    gm = root->AddComponent<GameManager>();
    ui = gm->AddManager<UiManager>();
  }
  // Reads the sorting order of the "Canvas" node below the window. The shield has a node of that
  // name too, so it can be passed here as well.
  int Depth(engine::Node* window) {
    return Utils::SceneObjectUtils::FindDescendent(window, "Canvas")->GetComponent<engine::Canvas>()->sortingOrder;
  }
  float Alpha(engine::Node* window) {
    return Utils::SceneObjectUtils::FindDescendent(window, "Canvas")->GetComponent<engine::CanvasGroup>()->alpha;
  }
  engine::Node* root = nullptr;
  GameManager* gm = nullptr;
  UiManager* ui = nullptr;
};

TEST_F(UiManagerTest, DepthsAndShieldFollowTheStack) {
  ASSERT_NE(ui->shield(), nullptr);
  // The shield exists as soon as the manager does and stays inactive until a window wants it.
  EXPECT_FALSE(ui->shield()->activeSelf());
  auto* a = ui->OpenWindow<WindowA>();
  auto* b = ui->OpenWindow<WindowB>();
  auto* c = ui->OpenWindow<WindowC>();
  EXPECT_EQ(Depth(a), 500);
  EXPECT_EQ(Depth(b), 600);
  EXPECT_EQ(Depth(c), 700);
  // Windows stand at 500 plus 100 for each place in the stack, and the shield lies one below the
  // topmost window that wants it: 700 - 1 = 699.
  EXPECT_EQ(Depth(ui->shield()), 699);
  EXPECT_TRUE(log->Contains("UiManager: OpenWindow uitest.WindowC"));

  auto* d = ui->OpenWindow<WindowD>();
  EXPECT_EQ(Depth(d), 800);
  // D does not want the shield, so the shield stays under C although D is now on top.
  EXPECT_EQ(Depth(ui->shield()), 699);

  ui->CloseWindow<WindowC>();
  EXPECT_TRUE(log->Contains("UiManager: CloseWindow uitest.WindowC"));
  EXPECT_EQ(Depth(a), 500);
  EXPECT_EQ(Depth(b), 600);
  // Closing C closes the gap at once: D moves from 800 to 700, and the shield drops under B, to
  // 600 - 1 = 599.
  EXPECT_EQ(Depth(d), 700);
  EXPECT_EQ(Depth(ui->shield()), 599);
  Seconds(0.5);
  EXPECT_TRUE(ui->shield()->activeSelf());  // B still wants it
  EXPECT_FALSE(ui->HasWindow<WindowC>());
}

TEST_F(UiManagerTest, InsertAtIndexPushesLaterWindowsUp) {
  auto* a = ui->OpenWindow<WindowA>();
  auto* bNode = engine::Instantiate(*WindowB::GetTemplate(), root);
  ui->OpenWindow(bNode, 1);  // index == length: appended
  EXPECT_EQ(Depth(bNode), 600);
  auto* cNode = engine::Instantiate(*WindowC::GetTemplate(), root);
  // Index 1 now lies between A and B, so C takes 600 and B moves up to 700, although B was opened
  // first.
  ui->OpenWindow(cNode, 1);
  EXPECT_EQ(Depth(a), 500);
  EXPECT_EQ(Depth(cNode), 600);
  EXPECT_EQ(Depth(bNode), 700);
}

TEST_F(UiManagerTest, FadesRunOnRealTimeAndTheShieldOutlastsTheWindow) {
  // Stops scaled time completely, so a fade driven by it would stay at its first value; windows
  // have to work while the game is paused.
  engine::Time::SetTimeScale(0.0f);
  auto* a = ui->OpenWindow<WindowA>();
  EXPECT_FLOAT_EQ(Alpha(a), 0.0f);
  // Just past the shield's fade: the shield is full, while the window has had about 0.01 s of its
  // own.
  Seconds(0.16);
  EXPECT_NEAR(Alpha(ui->shield()), 1.0f, 1e-4f);
  EXPECT_LT(Alpha(a), 0.5f);  // the window starts after the shield's 0.15 s
  Seconds(0.16);
  EXPECT_NEAR(Alpha(a), 1.0f, 1e-4f);

  ui->CloseWindow<WindowA>();
  // Input is cut off in the closing call itself, not when the fade ends.
  EXPECT_FALSE(Utils::SceneObjectUtils::FindDescendent(a, "Canvas")->GetComponent<engine::CanvasGroup>()->interactable);
  // The reference turns empty when the node is destroyed, whereas the raw pointer would dangle and
  // could not be tested.
  engine::Ref<engine::Node> aRef(a);
  Seconds(0.2);
  EXPECT_FALSE(aRef);  // destroyed at the end of its fade
  // The fades run in turn: after 0.2 s the window is gone and the shield is still active, and
  // after 0.35 s in total the shield is off too.
  EXPECT_TRUE(ui->shield()->activeSelf());
  Seconds(0.15);
  EXPECT_FALSE(ui->shield()->activeSelf());
}

TEST_F(UiManagerTest, ReopeningWithinTheFadeKeepsTheShield) {
  ui->OpenWindow<WindowA>();
  Seconds(0.4);
  ui->CloseWindow<WindowA>();
  Seconds(0.2);  // the shield's fade-out has begun
  ui->OpenWindow<WindowB>();
  // Looks at each frame and not just the last, since a shield that went off for one frame would be
  // a visible flicker.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    ASSERT_TRUE(ui->shield()->activeSelf()) << "frame " << i;
  }
  EXPECT_NEAR(Alpha(ui->shield()), 1.0f, 1e-4f);
}

TEST_F(UiManagerTest, OpeningAnOpenClassIsRefusedBeforeBuildingAnything) {
  ui->OpenWindow<WindowA>();
  // Taken before the refused call, so a copy built before the check for duplicates would show up
  // as an extra child.
  size_t children = root->childCount();
  EXPECT_THROW(ui->OpenWindow<WindowA>(), std::logic_error);
  EXPECT_EQ(root->childCount(), children);
  EXPECT_EQ(ui->windows().size(), 1u);
}

// A window built ahead of time stays out of sight and unstarted until it is opened; opening it starts that
// very copy once, like a freshly built one; the next opening builds anew.
TEST_F(UiManagerTest, APreparedWindowStartsOnlyWhenOpened) {
  using uitest::CountingWindow;
  CountingWindow::inits = 0;
  ui->PrepareWindow<CountingWindow>();
  // A second request for a class already prepared is allowed. After one opening no prepared copy
  // remains, so the requests do not pile up.
  ui->PrepareWindow<CountingWindow>();
  EXPECT_TRUE(ui->HasPreparedWindow(typeid(CountingWindow)));
  EXPECT_EQ(CountingWindow::inits, 0);
  EXPECT_FALSE(ui->HasWindow<CountingWindow>());
  // Searches for the text without a class name, so any opening would be noticed.
  EXPECT_FALSE(log->Contains("UiManager: OpenWindow"));

  engine::Node* window = ui->OpenWindow<CountingWindow>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CountingWindow::inits, 1);
  EXPECT_EQ(window->parent(), root);
  EXPECT_TRUE(window->activeInHierarchy());
  EXPECT_EQ(Depth(window), 500);
  EXPECT_EQ(Alpha(window), 0.0f) << "fades in like any window";
  EXPECT_FALSE(ui->HasPreparedWindow(typeid(CountingWindow)));
  EXPECT_TRUE(log->Contains("UiManager: OpenWindow uitest.CountingWindow"));

  ui->CloseWindow<CountingWindow>();
  // Lets the first window finish its fade and go before the class is opened again.
  E().RunFor(0.5);
  engine::Node* again = ui->OpenWindow<CountingWindow>();
  ASSERT_NE(again, nullptr);
  // The prepared copy was used up by the first opening, so this one is a new build with an Init of
  // its own.
  EXPECT_EQ(CountingWindow::inits, 2);
  EXPECT_EQ(again->parent(), root);
}

TEST_F(UiManagerTest, ClosingAClassThatIsNotOpenDoesNothing) {
  ui->CloseWindow<WindowA>();
  EXPECT_FALSE(log->Contains("UiManager: CloseWindow"));
}

TEST_F(UiManagerTest, CloseButtonClosesAndRaisesOnClosedButOutsideCloseDoesNot) {
  auto* a = ui->OpenWindow<WindowA>();
  int closed = 0;
  a->GetComponent<BaseWindow>()->OnClosed.Add([&] { ++closed; });
  // Waits until the shield and then the window have faded in, so that the tap meets a window ready
  // for input.
  Seconds(0.4);
  EXPECT_TRUE(tests::TapNode(E(), Utils::SceneObjectUtils::FindDescendent(a, "CloseButton")));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ui->HasWindow<WindowA>());

  auto* b = ui->OpenWindow<WindowB>();
  int closedB = 0;
  b->GetComponent<BaseWindow>()->OnClosed.Add([&] { ++closedB; });
  ui->CloseWindow<WindowB>();
  // Closing from code does not raise OnClosed; code that calls CloseWindow must do its own
  // follow-up work.
  EXPECT_EQ(closedB, 0);
}

// Esc on the desktop: the overlay's panel first (once its countdown allows), then the topmost window with
// a close button, one a press; nothing when no window is open; on Android the key belongs to the SDK.
TEST_F(UiManagerTest, EscapeClosesTheTopmostClosableWindow) {
  // Presses and releases the key with a frame after each, so every call counts as one separate
  // press.
  auto escape = [&] {
    E().Service<engine::Input>().QueueKey(engine::KeyCode::Escape, true);
    Frames(1);
    E().Service<engine::Input>().QueueKey(engine::KeyCode::Escape, false);
    Frames(1);
  };
  ui->OpenWindow<WindowA>();
  ui->OpenWindow<WindowB>();
  Seconds(0.4);

  auto& overlay = E().Service<engine::DesktopOverlay>();
  engine::OverlayPanel panel;
  panel.countdownSeconds = 1.0;
  int panelClosed = 0;
  panel.onClose = [&] { ++panelClosed; };
  int id = overlay.ShowPanel(std::move(panel));
  escape();
  EXPECT_TRUE(overlay.PanelVisible(id)) << "the countdown holds the panel";
  EXPECT_TRUE(ui->HasWindow<WindowB>()) << "nothing under the panel answers";
  Seconds(1.1);
  escape();
  EXPECT_EQ(panelClosed, 1);
  // The press that closes the panel is used up by it, so the window below stays open.
  EXPECT_TRUE(ui->HasWindow<WindowB>());
  // The onClose callback here only counts, so the panel is closed by its id before Escape is tried
  // on the windows.
  overlay.ClosePanel(id);

  engine::platform::SetRunningOnAndroid(true);
  escape();
  // The platform flag is global; left on, it would make the presses below and in later tests do
  // nothing.
  engine::platform::SetRunningOnAndroid(false);
  EXPECT_TRUE(ui->HasWindow<WindowB>());

  escape();
  EXPECT_FALSE(ui->HasWindow<WindowB>());
  EXPECT_TRUE(ui->HasWindow<WindowA>());
  escape();
  EXPECT_FALSE(ui->HasWindow<WindowA>());
  // Back returns whether a window took the key, so the caller can tell when nothing was closed.
  EXPECT_FALSE(ui->Back()) << "no window: the level screen ignores the key";
}

TEST_F(UiManagerTest, FadingOutWindowTakesNoTaps) {
  auto* a = ui->OpenWindow<WindowA>();
  int closed = 0;
  a->GetComponent<BaseWindow>()->OnClosed.Add([&] { ++closed; });
  Seconds(0.4);
  ui->CloseWindow<WindowA>();
  // Taps the button's place on the screen with no time passed since the close, so the window is
  // still there and fading.
  tests::TapAt(E(), tests::ScreenCenterOf(Utils::SceneObjectUtils::FindDescendent(a, "CloseButton")));
  EXPECT_EQ(closed, 0);
}

TEST_F(UiManagerTest, InfoWindowsShowTheirTextsAndCallBack) {
  auto* w = ui->OpenWindow<UI::Windows::WarningWindow>();
  ASSERT_NE(w, nullptr);
  auto* info = w->GetComponent<BaseInfoWindow>();
  auto* title = Utils::SceneObjectUtils::FindDescendent(w, "Title")->GetComponent<engine::Text>();
  auto* description = Utils::SceneObjectUtils::FindDescendent(w, "Description")->GetComponent<engine::Text>();
  // The template's placeholder text stands until a caller sets a description.
  EXPECT_EQ(description->text, "...");
  info->SetDescriptionText("Chests are resting.");
  EXPECT_EQ(description->text, "Chests are resting.");
  EXPECT_NE(title->text, "...");  // the template's own title
  EXPECT_FALSE(title->text.empty());

  // Yes without a callback still closes.
  Seconds(0.4);
  // Neither button has a callback here, so an empty one must be skipped and the window closed all
  // the same.
  EXPECT_TRUE(tests::TapNode(E(), "WarningWindow.YesButton"));
  EXPECT_FALSE(ui->HasWindow<UI::Windows::WarningWindow>());

  auto* d = ui->OpenWindow<UI::Windows::DialogWindow>();
  std::string answer;
  d->GetComponent<BaseInfoWindow>()->SetNoCallback([&] { answer = "no"; });
  Seconds(0.4);
  EXPECT_TRUE(tests::TapNode(E(), "DialogWindow.NoButton"));
  EXPECT_EQ(answer, "no");
  EXPECT_FALSE(ui->HasWindow<UI::Windows::DialogWindow>());
}

TEST_F(UiManagerTest, InfoWindowWithoutDescriptionKeepsTheText) {
  auto* a = ui->OpenWindow<WindowA>();  // has no Title/Description; a bare info window on the same nodes
  // The component finds no Text nodes on this window, so setting a description must cope with that
  // and still keep the string for DescriptionText.
  auto* info = a->AddComponent<BaseInfoWindow>();
  info->SetDescriptionText("Nowhere to show");
  EXPECT_EQ(info->DescriptionText(), "Nowhere to show");
}

}  // namespace
