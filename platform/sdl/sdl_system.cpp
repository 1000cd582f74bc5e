// Clock, files and threads for the SDL backend.
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"
#include "platform/sdl/sdl_internal.h"

namespace platform {

uint32_t tickCount() { return SDL_GetTicks(); }
void sleepMs(unsigned ms) { SDL_Delay(ms); }

LocalTime localTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::filesystem::path dataDirectory() {
  static std::filesystem::path dir = [] {
    std::filesystem::path p;
    if (const char* home = std::getenv("SKYLANCE_HOME"); home && *home) {
      p = home;
    } else if (char* pref = SDL_GetPrefPath("", "skylance")) {
      p = pref;
      SDL_free(pref);
    } else {
      p = std::filesystem::current_path();
    }
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
  }();
  return dir;
}

void setCurrentThreadPriority(ThreadPriority p) {
  SDL_SetThreadPriority(p == ThreadPriority::TimeCritical ? SDL_THREAD_PRIORITY_TIME_CRITICAL
                        : p == ThreadPriority::BelowNormal ? SDL_THREAD_PRIORITY_LOW
                                                           : SDL_THREAD_PRIORITY_NORMAL);
}

}  // namespace platform
