// What the game keeps for the whole run, handed back between tests.
//
// A listener in teardown.cpp calls releaseLoadedContent() after every test
// suite (after its TearDownTestSuite), so each suite loads what it reads and
// the leak checker sees only what a test or the game itself lost. New tests
// need nothing for it; a test that loads again within its suite calls it
// first, as starting the game again does not free the sets the last start
// loaded. (The display surface and config.dat's SaveFile belong to the
// application object and go with it.)
#pragma once

#include "tests/support/harness.h"  // releaseLoadedContent
