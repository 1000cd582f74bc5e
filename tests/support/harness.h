// Helpers for running the real application on the headless backend.
#pragma once

#include <filesystem>
#include <string>

#include "engine/application.h"
#include "platform/headless/headless.h"

namespace testing_support {

// A fresh headless machine with its own data folder, under a folder of this
// process's in the temporary directory.
std::filesystem::path freshMachine(const std::string& name);
// Removes this process's machines (the test binaries do when they end).
void removeMachines();

// Delivers queued events and n frame ticks to the application.
void runFrames(Application& app, int n);
// Delivers queued events only (no frame ticks).
void pumpEvents(Application& app);

// Where a test may write pictures for a person to look at.
std::filesystem::path outputDir();

// The screens as a run of the program first shows them, for a test that
// starts the game itself: other tests in this process may have shown the
// menus or played a stage.
void screensAsAtProgramStart();

// Waits for the loader thread, frees the game scene's ship waiting for a next
// stage, deletes every image set in the registry (the registry owns what is
// left in it) and frees the loaded sounds. teardown.cpp runs it after every
// test suite.
void releaseLoadedContent();

// A whole file as bytes in a string (empty when it cannot be read), and back.
std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);

}  // namespace testing_support
