#include "tests/support/teardown.h"

#include <gtest/gtest.h>

namespace testing_support {

namespace {

class ReleaseAfterEachSuite : public ::testing::EmptyTestEventListener {
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { releaseLoadedContent(); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { removeMachines(); }
};

// Installed before main runs, so every test binary that links the support
// files gets it, whatever its main.
const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseAfterEachSuite);
  return true;
}();

}  // namespace

}  // namespace testing_support
