// The loader thread's progress, 0-10, read by the loading screen. Each step is
// published after the data it covers, so a reader that sees 10 sees everything.
#pragma once

#include <atomic>

extern std::atomic<int> loadProgress;

// Adds n (capped at 10) with release ordering.
void reportLoadProgress(int n);
