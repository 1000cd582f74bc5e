// The game's own sounds mixed as a flown stage plays them, at the default
// volumes: the sum of music and every effect must leave headroom, since the
// mixer only clamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/game_app.h"
#include "engine/settings.h"
#include "engine/sound.h"
#include "platform/headless/headless_audio.h"
#include "tests/support/flight.h"
#include "tests/support/harness.h"

namespace {

using testing_support::FlightOptions;
using testing_support::GameFlight;

struct MixReading {
  long samples = 0;
  long clipped = 0;  // at either end of the 16-bit range
  int peak = 0;
};

void read(const std::vector<int16_t>& capture, std::size_t from, MixReading& m) {
  for (std::size_t i = from; i < capture.size(); ++i) {
    const int v = capture[i];
    ++m.samples;
    if (v >= 32767 || v <= -32768) ++m.clipped;
    m.peak = std::max(m.peak, std::abs(v));
  }
}

// One mixer buffer is 736 samples at 22050 Hz, a frame 1/36 s: the device
// is drained and the mixer run as often as real time would.
class DeviceClock {
 public:
  void frame() {
    owed_ += 22050;
    while (owed_ >= 36 * 736) {
      owed_ -= 36 * 736;
      platform::headless::audioPlayed(4);
      mixerPass();
    }
  }

 private:
  long owed_ = 0;
};

// HARD's two busiest stages, from the start-up: stage 1 (the pilot loses
// ships there, so the explosion plays over the music) and stage 2, whose
// Warship and boss fill the screen with bullets, bombs and gems.
TEST(SoundMix, AFlownStageAtTheDefaultVolumesNeverClips) {
  testing_support::freshMachine("sound-mix");
  GameApp app;
  GameFlight flight(app);
  ASSERT_TRUE(flight.startUp());
  ASSERT_EQ(musicVolume, 4);
  ASSERT_EQ(effectsVolume, 4);
  ASSERT_TRUE(platform::headless::audioIsOpen());
  ASSERT_TRUE(flight.newGame(2, 0));
  DeviceClock clock;
  for (int stage = 0; stage < 2; ++stage) {
    const std::size_t from = platform::headless::audioCapture().size();
    FlightOptions o;
    o.seed = 5;
    o.frameLimit = 14000;
    o.everyFrame = [&](int, int) { clock.frame(); };
    flight.flyStage(o);
    MixReading m;
    read(platform::headless::audioCapture(), from, m);
    std::printf("[mix] stage %d: %ld samples, %ld clipped, peak %d\n", stage + 1, m.samples, m.clipped, m.peak);
    EXPECT_GT(m.samples, 22050L * 60) << "stage " << stage + 1 << " played less than a minute of sound";
    EXPECT_GT(m.peak, 4000) << "stage " << stage + 1 << " is nearly silent";
    EXPECT_EQ(m.clipped, 0) << "stage " << stage + 1 << ": samples at full scale (peak " << m.peak << ")";
    if (stage == 0) {
      ASSERT_TRUE(flight.nextStage());
    }
  }
  flight.shutDown();
}

}  // namespace
