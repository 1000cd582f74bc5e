// The loader thread: builds every image set from the picture resources and
// loads the sounds into their slots, reporting ten progress steps.
#pragma once

#include <thread>

// The thread procedure; returns 0.
int loadAssets();

// Starts loadAssets on its own thread at below-normal priority. The handle is
// kept so shutdown (or a test) can join it.
void startLoader();
// Waits for the loader thread when one was started.
void joinLoader();
extern std::thread loaderThread;
