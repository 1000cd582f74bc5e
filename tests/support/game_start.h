// The game as the program starts it, on the headless machine: GameApp's
// registration (programs, object kinds, fonts, fill styles, messages) and its
// start (settings file, the layers' connections, every picture and sound
// loaded). Tests build their scenes on top of that, never on stand-ins.
#pragma once

#include "app/game_app.h"

namespace testing_support {

// Runs the start-up once per test process, and again after a test has handed
// the pictures back; leaves no scene current and no settings file of its own.
GameApp& startedGame();

// What start-up also gives the frame loop: the window, the display surface as
// the render target, the sound output and the frame timer; closeGameWindow
// takes them down again as shutdown does. For tests that run screens frame by
// frame through the application's own dispatch.
void openGameWindow(const GameApp& app);
void closeGameWindow();

}  // namespace testing_support
