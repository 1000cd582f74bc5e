// The one application object: start-up, the frame loop, suspend and resume,
// shutdown. The game derives from it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

struct Surface;

class Application {
 public:
  Application();
  virtual ~Application();

  // The eleven virtual operations, in their fixed order.
  virtual void quit();
  virtual void suspend();
  virtual void resume();
  virtual void onReady();
  virtual void onReadyLate();
  virtual void registerMotionScripts();
  virtual void registerFactories();
  virtual void registerFonts();
  virtual void registerFillStyles();
  virtual void registerMessages();
  virtual void start();

  // Start-up, the message loop and shutdown; -1 when another instance runs.
  int run();
  bool startup();
  void shutdown();
  // The window procedure: what one message does.
  void dispatch(const platform::Event& e);
  // One frame: the current scene's tick, presentation, the key code cleared.
  void frame();

  unsigned timerPeriod() const { return 1000u / frameRate; }

  bool window = false;  // the one window exists
  std::string name = "QNV";
  uint8_t frameRate = 35;

 private:
  Surface* display = nullptr;  // the back buffer startup made; renderTarget while the application lives
};

extern Application* theApplication;
