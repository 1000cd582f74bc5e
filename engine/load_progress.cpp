/*
 * Adds loader steps by compare-and-swap, retrying from the refreshed value, so concurrent
 * additions are kept and 8 + 5 stores 10.
 */
#include "engine/load_progress.h"

std::atomic<int> loadProgress{0};
std::atomic<platform::ThreadId> loaderThreadId{0};

void reportLoadProgress(int n) {
  int cur = loadProgress.load(std::memory_order_relaxed);
  int next;
  do {
    next = cur + n > 10 ? 10 : cur + n;
  } while (!loadProgress.compare_exchange_weak(cur, next, std::memory_order_release, std::memory_order_relaxed));
}
