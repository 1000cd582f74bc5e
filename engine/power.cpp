/*
 * Saves the platform's power time-outs and switches them between replay and saved values.
 * savePowerTimeouts must run before applyPowerTimeouts: a value not read successfully is skipped,
 * and saving during a replay would record the replay values as the ones to restore.
 */
#include "engine/power.h"

#include "platform/power_store.h"

namespace {

using platform::PowerValue;

constexpr PowerValue powerKeyValues[] = {PowerValue::SuspendTimeout, PowerValue::UserIdle,
                                         PowerValue::SystemIdle, PowerValue::Suspend};

struct Saved {
  uint32_t value = 0;
  bool read = false;  // a value never read is left alone, never "restored"
};
Saved saved[platform::powerValueCount];

Saved& savedOf(PowerValue v) { return saved[static_cast<int>(v)]; }

void readInto(PowerValue v) {
  Saved& s = savedOf(v);
  s.read = platform::readPowerValue(v, s.value);
  if (!s.read) s.value = 0;
}

void writeBack(PowerValue v, bool replaying, uint32_t replayValue) {
  const Saved& s = savedOf(v);
  if (s.read) platform::writePowerValue(v, replaying ? replayValue : s.value);
}

}  // namespace

void savePowerTimeouts() {
  // Forgets earlier results, so a group that is absent now leaves its values marked as unread.
  for (Saved& s : saved) s = Saved{};
  if (platform::powerGroupPresent(platform::PowerGroup::Backlight))
    readInto(PowerValue::BacklightTimeout);
  if (!platform::powerGroupPresent(platform::PowerGroup::Power)) return;
  for (PowerValue v : powerKeyValues) readInto(v);
}

void applyPowerTimeouts(bool replaying) {
  if (platform::powerGroupPresent(platform::PowerGroup::Backlight)) {
    writeBack(PowerValue::BacklightTimeout, replaying, replayBacklightTimeout);
    // Signalled after the write, so that a listener reloading on the event finds the new value.
    platform::signalPowerEvent(platform::PowerEvent::BacklightChanged);
  }
  if (!platform::powerGroupPresent(platform::PowerGroup::Power)) return;
  // The 0 is the replay value and is ignored when restoring.
  for (PowerValue v : powerKeyValues) writeBack(v, replaying, 0);
  platform::signalPowerEvent(platform::PowerEvent::ReloadActivityTimeouts);
}

void restorePowerTimeouts() { applyPowerTimeouts(false); }
