/*
 * Checks that the power timeouts are overridden while a replay plays and put back afterwards,
 * using the headless platform's simulated settings. The fixture loads known values, and a test
 * then saves them, applies the replay values and restores. The save has to come first, since a
 * restore can write back only what the save managed to read. Counts of writes and change signals
 * are checked beside the values, so a missing or extra write shows even when the final values are
 * right.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/power.h"
#include "platform/headless/headless_audio.h"

namespace {

namespace hl = platform::headless;
using platform::PowerEvent;
using platform::PowerGroup;
using platform::PowerValue;

// This order is the index order of every Values array below: element 0 is the backlight timeout
// and element 4 is Suspend. Reordering it means reordering startUp, replay and the literal
// expectations too.
constexpr PowerValue all[] = {PowerValue::BacklightTimeout, PowerValue::SuspendTimeout,
                              PowerValue::UserIdle, PowerValue::SystemIdle, PowerValue::Suspend};
using Values = std::array<uint32_t, 5>;

Values current() {
  Values v{};
  for (int i = 0; i < 5; ++i) v[i] = hl::powerValue(all[i]);
  return v;
}
// Values planted this way do not count as writes: powerWrites is expected to report only what the
// engine wrote.
void setAll(const Values& v) {
  for (int i = 0; i < 5; ++i) hl::setPowerValue(all[i], v[i]);
}

constexpr Values startUp = {30, 600, 120, 240, 900};
constexpr Values replay = {0xEFFF, 0, 0, 0, 0};

class Power : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::resetDevices();
    setAll(startUp);
  }
};

TEST_F(Power, ReplayValuesWhilePlayingAndStartUpValuesAfter) {
  savePowerTimeouts();
  EXPECT_EQ(current(), startUp);  // reading changes nothing
  applyPowerTimeouts(true);
  EXPECT_EQ(current(), replay);
  EXPECT_EQ(hl::powerSignals(PowerEvent::BacklightChanged), 1);
  EXPECT_EQ(hl::powerSignals(PowerEvent::ReloadActivityTimeouts), 1);

  // Back to the list, then quit: written back twice, as at start-up.
  restorePowerTimeouts();
  EXPECT_EQ(current(), startUp);
  restorePowerTimeouts();
  EXPECT_EQ(current(), startUp);
  EXPECT_EQ(hl::powerSignals(PowerEvent::BacklightChanged), 3);
  EXPECT_EQ(hl::powerSignals(PowerEvent::ReloadActivityTimeouts), 3);
  // One apply and two restores make three writes for each value.
  for (PowerValue v : all) EXPECT_EQ(hl::powerWrites(v), 3);
}

TEST_F(Power, QuitDuringAReplayRestoresTheStartUpValues) {
  savePowerTimeouts();
  applyPowerTimeouts(true);
  // The second apply must not take the replay values for the ones to restore.
  applyPowerTimeouts(true);  // a second replay straight after the first
  restorePowerTimeouts();    // shutdown
  EXPECT_EQ(current(), startUp);
}

TEST_F(Power, WithoutThePowerGroupOnlyTheBacklightIsTouched) {
  hl::setPowerGroupPresent(PowerGroup::Power, false);
  savePowerTimeouts();
  applyPowerTimeouts(true);
  Values expect = startUp;
  expect[0] = 0xEFFF;
  EXPECT_EQ(current(), expect);
  restorePowerTimeouts();
  EXPECT_EQ(current(), startUp);
  EXPECT_EQ(hl::powerSignals(PowerEvent::BacklightChanged), 2);
  EXPECT_EQ(hl::powerSignals(PowerEvent::ReloadActivityTimeouts), 0);
  for (PowerValue v : all)
    EXPECT_EQ(hl::powerWrites(v), v == PowerValue::BacklightTimeout ? 2 : 0);
}

TEST_F(Power, ValuesThatCouldNotBeReadAreNeverOverwritten) {
  // Neither switched off for the replay (nothing could restore them) nor
  // "restored" as 0 at exit.
  hl::setPowerValueReadable(PowerValue::UserIdle, false);
  hl::setPowerGroupPresent(PowerGroup::Backlight, false);
  savePowerTimeouts();
  hl::setPowerGroupPresent(PowerGroup::Backlight, true);  // appears later: still unknown
  applyPowerTimeouts(true);
  // Elements 0 and 2 were unreadable at the save, so they keep 30 and 120 while the other three go
  // to 0.
  EXPECT_EQ(current(), (Values{30, 0, 120, 0, 0}));
  restorePowerTimeouts();
  EXPECT_EQ(current(), startUp);
  EXPECT_EQ(hl::powerWrites(PowerValue::UserIdle), 0);
  EXPECT_EQ(hl::powerWrites(PowerValue::BacklightTimeout), 0);
  // The signals go out once for the apply and once for the restore, even though the backlight
  // value itself is never written.
  EXPECT_EQ(hl::powerSignals(PowerEvent::BacklightChanged), 2);
  EXPECT_EQ(hl::powerSignals(PowerEvent::ReloadActivityTimeouts), 2);
}

TEST_F(Power, RestoreWithoutSaveWritesNothing) {
  hl::setPowerValue(PowerValue::Suspend, 77);
  // With every value unreadable, the save that follows records nothing, so the restore has nothing
  // to write and the 77 stays.
  for (int i = 0; i < 5; ++i) hl::setPowerValueReadable(all[i], false);
  savePowerTimeouts();
  restorePowerTimeouts();
  for (PowerValue v : all) EXPECT_EQ(hl::powerWrites(v), 0);
  EXPECT_EQ(hl::powerValue(PowerValue::Suspend), 77u);
}

}  // namespace
