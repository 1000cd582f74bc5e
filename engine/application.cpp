/*
 * Brings the engine up, feeds platform events to it one at a time and takes it down again. run()
 * calls startup(), then passes each event to dispatch(), where timer ticks become frames and input
 * is stored in globals that the scene can read during its tick. Suspend and resume stop and
 * restart that timer around giving up the display. The empty virtual hooks let a derived
 * application add its own content at fixed points of start-up.
 */
#include "engine/application.h"

#include "engine/font.h"
#include "engine/input.h"
#include "engine/math_tables.h"
#include "engine/power.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "engine/sprites/engine_kinds.h"
#include "engine/surface.h"
#include "engine/vibration.h"

Application* theApplication = nullptr;

Application::Application() { theApplication = this; }

// Clears the globals only where they still point at this object or its back buffer, so a newer
// application's values survive.
Application::~Application() {
  if (renderTarget == display) renderTarget = nullptr;
  delete display;
  if (theApplication == this) theApplication = nullptr;
}

// Only posts the request: the loop in run() ends, and shutdown() follows, once the Quit event is
// taken from the queue.
void Application::quit() {
  platform::stopTimer();
  platform::postQuit(0);
}

void Application::suspend() {
  platform::stopTimer();
  platform::suspendDisplay();
  if (displayMode == 0 && frameBufferFromDrawApi) platform::endDraw();
  platform::setShellVisible(true);
}

void Application::resume() {
  platform::resumeDisplay();
  // The address is fetched again before the timer restarts, so no tick presents through the one
  // given up in suspend().
  if (displayMode == 0 && frameBufferFromDrawApi) frameBuffer = platform::beginDraw();
  platform::startTimer(timerPeriod());
  platform::setShellVisible(false);
}

void Application::onReady() {}
void Application::onReadyLate() {}
void Application::registerMotionScripts() {}
void Application::registerFactories() { registerEngineObjectKinds(); }
void Application::registerFonts() {
  FontDescriptor* fonts = engineFonts();
  for (uint16_t i = 0; i < 3; ++i) registerFont(i, &fonts[i]);
}
void Application::registerFillStyles() {}
void Application::registerMessages() { registerEngineMessages(); }
void Application::start() {}

bool Application::startup() {
  // Must come first: on false nothing has been created yet, and run() returns -1 without calling
  // shutdown().
  if (!platform::acquireInstance(name)) return false;
  platform::createWindow(name);
  window = true;
  platform::openDisplay();
  delete display;
  display = Surface::createDisplay();
  renderTarget = display;
  soundInit();
  reserveImageSets();
  registerMotionScripts();
  registerFactories();
  registerFonts();
  registerMessages();
  registerFillStyles();
  // The period is whole milliseconds: at the default rate of 35, 1000 / 35 gives 28.
  platform::startTimer(timerPeriod());
  savePowerTimeouts();
  initMathTables();
  start();
  // Loaded after start(), so a configFile set there is read too, and before onReady(), which sees
  // the loaded settings.
  if (configFile) configFile->load();
  onReady();
  onReadyLate();
  return true;
}

void Application::shutdown() {
  if (configFile) configFile->save();
  if (frameBufferFromDrawApi) platform::endDraw();
  platform::closeDisplay();
  restorePowerTimeouts();
  vibrate(0, 250, 20);
  // The request above is ignored while vibration is off: stop the thread itself.
  shutdownVibration();
  stopMixer();
}

void Application::frame() {
  if (currentScene) currentScene->tick();
  presentDisplay(renderTarget);
  // Cleared only after the tick, so a key press lasts for one frame; of several between two ticks,
  // the last wins.
  lastKeyCode = 0;
  lastTypedLetter = 0;
}

void Application::dispatch(const platform::Event& e) {
  using platform::EventType;
  switch (e.type) {
    case EventType::Close:
      quit();
      break;
    case EventType::Activate:
      resume();
      break;
    case EventType::Deactivate:
      suspend();
      break;
    case EventType::KeyDown:
      lastKeyCode = e.key;
      break;
    case EventType::Letter:
      if (e.key >= 'a' && e.key <= 'z') lastTypedLetter = static_cast<char>(e.key);
      break;
    case EventType::Tick:
      frame();
      break;
    case EventType::StylusDown:
      mapStylus(e.x, e.y, stylusDownX, stylusDownY);
      break;
    case EventType::DoubleTap:
      doubleTapFlag = 1;
      break;
    // Nothing to do, since run() catches this event before dispatching.
    case EventType::Quit:
      break;
  }
}

int Application::run() {
  if (!startup()) return -1;
  int code = 0;
  platform::Event e;
  // The headless backend ends its event source when a test has nothing more to run.
  while (platform::waitEvent(e)) {
    if (e.type == platform::EventType::Quit) {
      code = e.code;
      break;
    }
    dispatch(e);
  }
  shutdown();
  return code;
}
