// The loader thread's progress, 0-10, read by the loading screen. Each step is
// published after the data it covers, so a reader that sees 10 sees everything.
#pragma once

#include <atomic>

#include "platform/platform.h"

extern std::atomic<int> loadProgress;

// The loader thread, published by the loader once it has lowered its own
// priority, so that the loading screen can raise it back; 0 until then.
extern std::atomic<platform::ThreadId> loaderThreadId;

// Adds n (capped at 10) with release ordering.
void reportLoadProgress(int n);
