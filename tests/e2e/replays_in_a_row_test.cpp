// Replays watched from the list one after another in one run of the game,
// another stage between and the same stage again, each play frame for frame
// as it does watched first: what a stage leaves to the next (the counters that
// pick explosion and pylon frames, the sound guards, the looks-only
// generators) is put back at PLAY.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/golden.h"

namespace {

const std::filesystem::path fixtures = std::filesystem::path(SKYLANCE_SOURCE_DIR) / "tests/fixtures/golden";

TEST(ReplaysInARow, EachPlaysAsWatchedFirst) {
  // Into stage 2's pylons (from frame 5298), stage 1 between; both explode,
  // charge and bomb early on.
  const std::vector<golden::Watch> watches = {{1, 1, 5400}, {0, 0, 1000}, {1, 1, 5400}};
  const std::vector<golden::Outcome> outcomes = golden::checkInARow(fixtures, watches);
  ASSERT_EQ(outcomes.size(), watches.size()) << (outcomes.empty() ? "" : outcomes.back().failure);
  for (std::size_t k = 0; k < watches.size(); ++k) {
    SCOPED_TRACE("watch " + std::to_string(k + 1));
    EXPECT_EQ(outcomes[k].failure, "");
    EXPECT_EQ(outcomes[k].framesCompared, watches[k].frames);
  }
}

}  // namespace
