// The shell on the headless backend: start-up, frames, scene switching, suspend
// and resume, shutdown.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/surface.h"
#include "tests/support/harness.h"

namespace {

// Shared by all ProbeScenes and kept from test to test, so a test that compares it has to clear it
// first.
std::vector<std::string> events;

class ProbeScene : public Scene {
 public:
  explicit ProbeScene(std::string n) : name(std::move(n)) {}
  // The "(current)" mark records whether currentScene already pointed here when enter() ran, so
  // the tests also pin down that order.
  void enter() override { events.push_back("enter " + name + (currentScene == this ? " (current)" : "")); }
  void leave() override {
    events.push_back("leave " + name);
    Scene::leave();
  }
  bool handleInput() override {
    // Adds one entry for each frame that sees a key; a key that lingered into a second frame would
    // show up twice.
    if (lastKeyCode) keys.push_back(lastKeyCode);
    return false;
  }
  std::string name;
  std::vector<uint16_t> keys;
};

// Each start-up hook logs its name in order, so a test can compare the whole sequence at once.
class ProbeApp : public Application {
 public:
  ProbeApp() {
    name = "7133";
    frameRate = 36;
  }
  void registerMotionScripts() override { order.push_back("scripts"); }
  void registerFactories() override { order.push_back("factories"); }
  void registerFonts() override { order.push_back("fonts"); }
  // Unlike the other hooks here, this one also runs the base version.
  void registerMessages() override {
    order.push_back("messages");
    Application::registerMessages();
  }
  void registerFillStyles() override { order.push_back("fills"); }
  void start() override {
    order.push_back("start");
    setScene(&scene);
    configFile = &save;
  }
  // The body runs while save still exists, and a configFile that has since been pointed elsewhere
  // is left alone.
  ~ProbeApp() override {
    if (configFile == &save) configFile = nullptr;  // no pointer to it outlives the test
  }
  void onReady() override { order.push_back("ready"); }
  void onReadyLate() override { order.push_back("late"); }
  std::vector<std::string> order;
  ProbeScene scene{"first"};
  SaveFile save{0, "config.dat"};
};

}  // namespace

TEST(Application, TimerPeriodRoundsDown) {
  testing_support::freshMachine("period");
  Application a;
  EXPECT_EQ(a.timerPeriod(), 28u);
  // 1000 / 36 is 27.7..., so rounding to nearest would give 28 and fail.
  a.frameRate = 36;
  EXPECT_EQ(a.timerPeriod(), 27u);
}

TEST(Application, StartsUpInOrderAndRunsFramesAtTheTimerPeriod) {
  testing_support::freshMachine("startup");
  events.clear();
  ProbeApp app;
  ASSERT_TRUE(app.startup());
  EXPECT_EQ(app.order, (std::vector<std::string>{"scripts", "factories", "fonts", "messages", "fills", "start",
                                                 "ready", "late"}));
  EXPECT_EQ(platform::headless::windowTitle(), "7133");
  EXPECT_EQ(currentScene, &app.scene);
  uint32_t t0 = platform::headless::now();
  testing_support::runFrames(app, 10);
  EXPECT_EQ(app.scene.time, 10);
  // Ten frames of 27 ms each on the headless clock, so the check is exact and doesn't depend on
  // the machine's speed.
  EXPECT_EQ(platform::headless::now() - t0, 270u);
  EXPECT_EQ(platform::headless::presentCount(), 10);
}

TEST(Application, KeyIsSeenByTheNextFrameOnlyAndTheLastPressWins) {
  testing_support::freshMachine("keys");
  ProbeApp app;
  ASSERT_TRUE(app.startup());
  platform::headless::keyDown(platform::keys::Left);
  platform::headless::keyDown(platform::keys::Up);
  testing_support::runFrames(app, 3);
  // Both presses come before the first frame and Up replaces Left. The single entry from three
  // frames shows that the later two saw no key.
  EXPECT_EQ(app.scene.keys, (std::vector<uint16_t>{platform::keys::Up}));
}

TEST(Application, DeactivationStopsFramesAndActivationResumesThem) {
  testing_support::freshMachine("suspend");
  ProbeApp app;
  ASSERT_TRUE(app.startup());
  testing_support::runFrames(app, 2);
  platform::headless::activate(false);
  testing_support::runFrames(app, 5);
  EXPECT_EQ(app.scene.time, 2);
  EXPECT_TRUE(platform::headless::shellVisible());
  platform::headless::activate(true);
  testing_support::runFrames(app, 5);
  // The five frames asked for while inactive are not made up afterwards: 2 + 5 = 7.
  EXPECT_EQ(app.scene.time, 7);
  EXPECT_FALSE(platform::headless::shellVisible());
}

TEST(Application, SecondInstanceReturnsMinusOneWithoutAWindow) {
  testing_support::freshMachine("instance");
  platform::headless::setOtherInstanceRunning(true);
  ProbeApp app;
  EXPECT_EQ(app.run(), -1);
  // No title and no logged hook show that run() gave up before it made a window or registered
  // anything.
  EXPECT_EQ(platform::headless::windowTitle(), "");
  EXPECT_TRUE(app.order.empty());
}

TEST(Application, CloseEndsTheLoopAndSavesTheSettings) {
  auto dir = testing_support::freshMachine("close");
  ProbeApp app;
  musicVolume = 6;
  platform::headless::addFrames(3);
  platform::headless::close();
  // run() delivers the close first, then stops at the quit it posts.
  EXPECT_EQ(app.run(), 0);
  // Three frames were queued ahead of the close, yet none of them reached the scene.
  EXPECT_EQ(app.scene.time, 0);
  std::ifstream f(dir / "config.dat", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  ASSERT_EQ(bytes.size(), 14u);
  // Byte 4 of the file holds musicVolume, so the 6 set above shows that the live value was
  // written.
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 6);
}

// setScene() leaves the old scene before it enters the new one, enterScene() only enters and
// replaceScene() only leaves. That is why the expected list has no "leave b" and just one "enter
// a".
TEST(SceneSwitching, SetEnterAndReplaceEnterAndLeaveInOrder) {
  testing_support::freshMachine("switching");
  events.clear();
  ProbeScene a("a"), b("b"), c("c");
  setScene(&a);
  setScene(&b);
  enterScene(&c);  // b is not left
  replaceScene(&a);  // c is left, a is not entered again
  EXPECT_EQ(events, (std::vector<std::string>{"enter a (current)", "leave a", "enter b (current)",
                                              "enter c (current)", "leave c"}));
  EXPECT_EQ(currentScene, &a);
}
