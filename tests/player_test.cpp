// The player's ship in a real stage: its words, charge and super shot, bombs,
// Scouts, damage and losses, the fly-in, and its state for replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <compare>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/color.h"
#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/sprites/emitter.h"
#include "game/bomb_objects.h"
#include "game/player_shots.h"
#include "game/scouts.h"
#include "tests/game_fixture.h"

using game_test::StageTest;
using game_test::soundStarted;
using game_test::silenceVoices;

namespace {

class PlayerShipTest : public StageTest {
 protected:
  PlayerShip* ship = nullptr;
  void SetUp() override {
    StageTest::SetUp();
    ship = enterStage();
    ASSERT_NE(ship, nullptr);
    finishFlyIn();
    ASSERT_EQ(ship->state, 0);
    put({3, 0});  // the fly-in leaves the ship gliding
    step();
  }
  // An enemy bullet of the real picture, still, on the ship.
  Sprite* bulletOnShip(uint16_t hp) {
    auto* b = new Sprite(ship->x, ship->y, 0, 0, 0, 25);
    b->collisionLayer = CollisionLayer::EnemyShot;
    b->hitPoints = hp;
    scene->layers.get(11)->addChildFront(b);
    return b;
  }
  // The charge word has to be in the input of each frame, since a frame without it counts as
  // letting go. The 3, 0 behind it keeps the ship's speed at 0.
  void holdCharge(int frames) {
    for (int i = 0; i < frames; ++i) {
      put({201, 3, 0});
      step();
    }
  }
};

}  // namespace

TEST_F(StageTest, FlyInIsWrittenIntoTheInputAndTakesSixtyFrames) {
  PlayerShip* ship = enterStage();
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->script, &scene->inputProgram);
  EXPECT_EQ(ship->state, 1);
  EXPECT_EQ(ship->collisionLayer, 0);
  EXPECT_EQ(ship->growW, 30);
  // Each step is eight words: speed, heading, one pixel less growth, and a wait of 2 frames. The
  // speed falls from 10 to 10 - (233 >> 5) = 3, the heading turns from 270 through 0 at k = 15 to
  // 84, and 30 steps use up the growth of 30 in 60 frames.
  for (int k = 0; k < 30; ++k) {
    const int16_t* w = scene->inputScript + 8 * k;
    const int16_t expected[8] = {3, static_cast<int16_t>(10 - ((8 * k + 1) >> 5)), 101,
                                 static_cast<int16_t>((270 + 6 * k) % 360), 12, -1, 5, 2};
    ASSERT_EQ(std::memcmp(w, expected, sizeof expected), 0) << "step " << k;
  }
  EXPECT_EQ(scene->inputScript[240], 17);
  EXPECT_EQ(scene->inputScript[241], 0);
  EXPECT_EQ(scene->inputScript[242], 2);
  EXPECT_EQ(scene->inputScript[3], 270);
  EXPECT_EQ(scene->inputScript[8 * 29 + 1], 3);

  for (int i = 0; i < 60; ++i) step();
  // The growth is used up by now, but the word that sets the state back to 0 is word 240, which is
  // first reached in the 61st frame. With its operand and the yield, pc then stands at 243.
  EXPECT_EQ(ship->state, 1);
  EXPECT_EQ(ship->growW, 0);
  step();
  EXPECT_EQ(ship->state, 0);
  EXPECT_EQ(ship->pc, 243);
  EXPECT_EQ(ship->collisionLayer, 0) << "still under the warp aura";
}

TEST_F(StageTest, ShipBecomesVulnerableExactlyWhenTheAuraEnds) {
  PlayerShip* ship = enterStage();
  // The layer stays 0 for 255 frames and changes in the 256th, long after the fly-in itself has
  // ended.
  for (int i = 0; i < 255; ++i) step();
  EXPECT_EQ(ship->collisionLayer, 0);
  step();
  EXPECT_EQ(ship->collisionLayer, CollisionLayer::Player);
  // The respawn's aura, first child, left the ring: the walk ends there for this
  // frame, so the constructor's aura ends one frame later.
  step();
  int children = 0;
  Sprite* c = ship->firstChild;
  do {
    ++children;
    c = c->next;
  } while (c != ship->firstChild);
  EXPECT_EQ(children, 3);
}

TEST_F(PlayerShipTest, HoldingSuperFireChargesStopsFiringAndReleasesAtFullCharge) {
  silenceVoices();
  // One frame short of the full charge of 39: the weapon has already lost its program, but neither
  // the flag nor the sound may come yet.
  holdCharge(38);
  EXPECT_EQ(ship->charge(), 38);
  EXPECT_EQ(ship->charged, 0);
  EXPECT_EQ(ship->weapon->script, nullptr);
  EXPECT_FALSE(soundStarted(24));
  holdCharge(1);
  EXPECT_EQ(ship->charged, 1);
  EXPECT_TRUE(soundStarted(24));
  holdCharge(5);
  // Let go on a frame of the red tint (scene time & 2 set).
  while (((scene->time + 1) & 2) == 0) holdCharge(1);
  // Six or more frames at full charge have not raised the counter past 39.
  EXPECT_EQ(ship->charge(), 39);
  silenceVoices();
  put({3, 0});
  step();
  EXPECT_EQ(ship->charged, 0);
  EXPECT_EQ(ship->charge(), 0);
  EXPECT_TRUE(soundStarted(21));
  // The red tint is worked out before the release: the frame of the shot
  // still shows it, the next has none.
  EXPECT_EQ(ship->blitParam, static_cast<int16_t>(0xF800));
  step();
  EXPECT_EQ(ship->blitParam, 0);
}

TEST_F(PlayerShipTest, LettingGoEarlyFiresNothing) {
  // 20 frames are well short of the 39 that arm the shot, so letting go just clears the counter.
  holdCharge(20);
  silenceVoices();
  put({3, 0});
  step();
  EXPECT_EQ(ship->charge(), 0);
  EXPECT_EQ(ship->charged, 0);
  EXPECT_FALSE(soundStarted(21));
}

TEST_F(PlayerShipTest, LettingGoAFullChargeFiresTheShardsOfItsPower) {
  // Headings by power; the big shards (20 hit points, grown by -2) in brackets
  // of the table are marked, the small ones have 16 and -8.
  struct Shard {
    uint16_t direction;
    bool big;
    // The default comparison orders by heading first, so the sorted shots can be compared with a
    // table row whatever order they were created in.
    auto operator<=>(const Shard&) const = default;
  };
  // Each pair of powers adds a shard on either side, 30 degrees apart and centred on 270, straight
  // up. The odd power of a pair swaps small shards for big ones: the middle one at 1 and 3, the
  // inner three at 5.
  const std::vector<Shard> byPower[6] = {
      {{270, false}},
      {{270, true}},
      {{240, false}, {270, false}, {300, false}},
      {{240, false}, {270, true}, {300, false}},
      {{210, false}, {240, false}, {270, true}, {300, false}, {330, false}},
      {{210, false}, {240, true}, {270, true}, {300, true}, {330, false}},
  };
  Sprite* effects = scene->layers.get(11);
  for (uint16_t power = 0; power < 6; ++power) {
    SCOPED_TRACE(testing::Message() << "power " << power);
    ship->power = power;
    ship->updateWeapon();
    holdCharge(39);
    ASSERT_EQ(ship->charged, 1);
    // The weapon's earlier shots share this list. They are marked here, and one that is still
    // waiting for its deletion is skipped when the shards are collected.
    for (Sprite* s : game_test::allIn<Sprite>(effects)) s->state = SpriteState::Remove;
    put({3, 0});
    step();
    std::vector<Shard> fired;
    for (BombShard* s : game_test::allIn<BombShard>(effects)) {
      if (s->state == SpriteState::Remove) continue;
      const bool big = s->hitPoints == 20;
      EXPECT_EQ(s->hitPoints, big ? 20 : 16);
      EXPECT_EQ(s->growW, big ? -2 : -8);
      EXPECT_EQ(s->speed, 12);
      EXPECT_EQ(s->imageSet, getImageSet(51));
      EXPECT_EQ(s->script, nullptr);
      // The shards were made in this very step, so even at speed 12 they have not yet moved off
      // the ship.
      EXPECT_EQ(s->x, ship->x);
      EXPECT_EQ(s->y, ship->y);
      fired.push_back({s->direction, big});
    }
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, byPower[power]);
    for (Sprite* s : game_test::allIn<Sprite>(effects)) s->state = SpriteState::Remove;
    // One more frame without the charge word, so that this power's shards are gone and the next
    // round starts from an empty charge.
    put({3, 0});
    step();
  }
}

TEST_F(PlayerShipTest, TheMaximumPowerBonusIsARingOfShotsOrABlast) {
  Sprite* effects = scene->layers.get(11);
  for (uint16_t kind : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "weapon kind " << kind);
    ship->setWeaponKind(kind);
    ship->power = 5;
    put({3, 0});
    step();
    // What the weapon fired in that frame goes, so that only the bonus is new.
    for (Sprite* s : game_test::allIn<Sprite>(effects)) s->state = SpriteState::Remove;
    // The power is already at its maximum of 5, so the extra point turns into the bonus. It is
    // created inside this call, which is why the list is read without another step.
    ship->addPower(1);
    std::vector<uint16_t> ring;
    int blasts = 0;
    for (Sprite* s : game_test::allIn<Sprite>(effects)) {
      if (s->state == SpriteState::Remove) continue;
      if (auto* b = dynamic_cast<BombBlast*>(s)) {
        ++blasts;
        EXPECT_EQ(b->x, ship->x);
        EXPECT_EQ(b->y, ship->y);
      }
      if (auto* shot = dynamic_cast<PlayerShot*>(s)) {
        ring.push_back(shot->direction);
        EXPECT_EQ(shot->speed, 12);
        EXPECT_EQ(shot->script, getMotionScript(28));
        EXPECT_EQ(shot->imageSet, getImageSet(14));
        EXPECT_EQ(shot->x, ship->x);
        EXPECT_EQ(shot->y, ship->y);
      }
    }
    std::sort(ring.begin(), ring.end());
    // Kind 0 expects 24 headings, 0 to 345. For kind 1 the vector stays empty, which also requires
    // that the blast comes without a ring.
    std::vector<uint16_t> every15;
    if (kind == 0)
      for (uint16_t d = 0; d < 360; d += 15) every15.push_back(d);
    EXPECT_EQ(ring, every15);
    EXPECT_EQ(blasts, kind == 1 ? 1 : 0);
  }
}

TEST_F(PlayerShipTest, BeingHitWhileChargingCancelsTheChargeAndCountsTheHit) {
  holdCharge(39);
  ASSERT_EQ(ship->charged, 1);
  // The ship cannot be hit under its aura, so the charge is held until the layer changes. The
  // bound keeps a ship that never becomes vulnerable from hanging the test.
  for (int i = 0; i < 256 && ship->collisionLayer != CollisionLayer::Player; ++i) holdCharge(1);
  ASSERT_EQ(ship->collisionLayer, CollisionLayer::Player);
  silenceVoices();
  Sprite* b = bulletOnShip(5);
  holdCharge(1);
  EXPECT_EQ(ship->charge(), 0);
  EXPECT_EQ(ship->charged, 0);
  EXPECT_EQ(hitsTaken, 1);
  // The shield loses the bullet's hit points: 40 - 5 = 35.
  EXPECT_EQ(ship->hitPoints, 35);
  EXPECT_FALSE(soundStarted(21)) << "a lost charge fires no shot";
  b->state = SpriteState::Remove;
}

TEST_F(PlayerShipTest, BombsAreRationedButTheWordIsAlwaysConsumed) {
  silenceVoices();
  put({202, 3, 0});
  step();
  EXPECT_EQ(ship->bombs, 1);
  EXPECT_EQ(ship->lastBombTime, scene->time);
  EXPECT_TRUE(soundStarted(21));
  const uint16_t first = scene->time;
  // The steps in this loop run at first + 1 to first + 30, and each of them refuses the bomb. The
  // next one, at first + 31, lets it go.
  while (scene->time < first + 30) {
    const int32_t pc = ship->pc;
    put({202});
    step();
    ASSERT_EQ(ship->bombs, 1) << "time " << scene->time;
    // The refused word and the yield after it are still passed. If the word were left in place,
    // the ship would fall behind its input.
    ASSERT_EQ(ship->pc, pc + 2);
  }
  put({202});
  step();
  EXPECT_EQ(ship->bombs, 0);
  // The 40 frames outlast the pause between bombs, so the last refusal can come from the empty
  // stock alone.
  for (int i = 0; i < 40; ++i) step();
  put({202});
  step();
  EXPECT_EQ(ship->bombs, 0);
}

TEST_F(PlayerShipTest, ScoutsTurnWithinTheirArcsAndMirror) {
  auto expectAt = [&](Scout* s, int a) {
    int16_t dx, dy;
    // polarOffset gives about half the length asked for, as 7 for a length of 20 at 45 degrees
    // shows, so the offset is doubled to place the scout at its radius.
    polarOffset(a, Scout::radius, dx, dy);
    EXPECT_EQ(s->direction, a);
    EXPECT_EQ(s->x, ship->x + 2 * dx);
    EXPECT_EQ(s->y, ship->y + 2 * dy);
  };
  expectAt(ship->leftScout, 255);
  expectAt(ship->rightScout, 285);
  put({203, 3, 3, 0});
  step();
  // 255 is the end of the left scout's arc, so turning by +3 does not take it to 258.
  expectAt(ship->leftScout, 255);
  put({203, -3, 3, 0});
  step();
  expectAt(ship->leftScout, 252);
  expectAt(ship->rightScout, 288);
  for (int i = 0; i < 60; ++i) {
    put({203, -3, 3, 0});
    step();
  }
  // Sixty more turns of 3 would bring the left scout to 72, but its arc ends at 95: it goes from
  // 252 to 96 and is then held. The right one mirrors it, so the two headings add up to 180 here,
  // as they add up to 540 at the other end.
  expectAt(ship->leftScout, 95);
  expectAt(ship->rightScout, 85);
  put({203, 3, 3, 0});
  step();
  expectAt(ship->rightScout, 82);
}

TEST_F(PlayerShipTest, PowerUpsAndTheMaximumPowerBonus) {
  struct Case {
    uint16_t from, n, power;
    bool bonusSound, powerSound;
  };
  // The power is capped at 5, so 4 + 2 gives 5. The bonus needs a ship that was already at 5, and
  // the power sound comes here just for a single point that raises the power, not for a gain of 2
  // or 3.
  const Case cases[] = {{5, 1, 5, true, false}, {4, 2, 5, false, false}, {2, 1, 3, false, true},
                        {4, 1, 5, false, true}, {0, 3, 3, false, false}};
  for (const Case& c : cases) {
    ship->power = c.from;
    silenceVoices();
    ship->addPower(c.n);
    EXPECT_EQ(ship->power, c.power) << c.from << "+" << c.n;
    EXPECT_EQ(soundStarted(6), c.bonusSound) << c.from << "+" << c.n;
    EXPECT_EQ(soundStarted(25), c.powerSound) << c.from << "+" << c.n;
  }
}

TEST_F(PlayerShipTest, ItemScoreFillsTheBombGauge) {
  struct Case {
    uint8_t difficulty;
    uint16_t bombs, gauge, n;
    uint16_t score, bombsAfter, gaugeAfter;
  };
  // Difficulty 0 adds twice the score to the gauge, so 90 + 2 * 5 = 100 makes a bomb. Difficulty 1
  // also needs 100, while difficulty 2 needs 200: 195 is not enough. With 5 bombs the gauge stands
  // still and the score counts double, 30 giving 60. A new bomb sets the gauge back to 0.
  const Case cases[] = {
      {1, 2, 0, 30, 30, 2, 30},   {0, 2, 0, 30, 30, 2, 60},  {1, 2, 90, 10, 10, 3, 0},
      {2, 2, 190, 5, 5, 2, 195},  {2, 2, 190, 10, 10, 3, 0}, {1, 5, 40, 30, 60, 5, 40},
      {0, 4, 90, 5, 5, 5, 0},
  };
  for (const Case& c : cases) {
    difficulty = c.difficulty;
    scoreCounter = 0;
    ship->bombs = c.bombs;
    ship->bombGauge = c.gauge;
    ship->addItemScore(c.n);
    EXPECT_EQ(scoreCounter, c.score);
    EXPECT_EQ(ship->bombs, c.bombsAfter);
    EXPECT_EQ(ship->bombGauge, c.gaugeAfter);
  }
}

TEST_F(PlayerShipTest, OnEasyAHeldFullChargeRegainsShieldEvery32Frames) {
  difficulty = 0;
  ship->hitPoints = 30;
  holdCharge(39);
  // Read after the charge is full, so that a point gained on the way there is not counted.
  const uint16_t before = ship->hitPoints;
  int expected = before;
  for (int i = 0; i < 96; ++i) {
    holdCharge(1);
    if (scene->time % 32 == 0) ++expected;
  }
  EXPECT_EQ(ship->hitPoints, expected);
  // 96 frames in a row hold exactly three times that are multiples of 32, wherever they begin.
  EXPECT_EQ(expected - before, 3);
  ship->hitPoints = 40;
  // These 64 frames pass two such times, and a full shield of 40 must not grow at either.
  holdCharge(64);
  EXPECT_EQ(ship->hitPoints, 40);
}

TEST_F(PlayerShipTest, LosingTheShieldCostsALifeAndFliesInAgain) {
  ship->hitPoints = 10;
  ship->bombs = 0;
  ship->bombGauge = 77;
  ship->lives = 2;
  chainGauge = 40;
  // The new fly-in is written over the input from the word the ship has reached, so the checks
  // below read from here.
  const int32_t at = ship->pc;
  ship->damage = 50;
  step();
  EXPECT_EQ(ship->lives, 1);
  EXPECT_EQ(ship->hitPoints, 40);
  // A new life starts with 2 bombs and an empty gauge, whatever was left of the old one.
  EXPECT_EQ(ship->bombs, 2);
  EXPECT_EQ(ship->bombGauge, 0);
  EXPECT_EQ(ship->state, 1);
  EXPECT_EQ(ship->collisionLayer, 0);
  EXPECT_EQ(chainGauge, 0);
  EXPECT_EQ(hitsTaken, 1);
  EXPECT_EQ(pendingScene, nullptr);
  EXPECT_EQ(scene->tint->colour, 0xF800) << "the stage flashes red";
  EXPECT_EQ(scene->inputScript[at], 3);
  EXPECT_EQ(scene->inputScript[at + 2], 101);
  EXPECT_EQ(scene->inputScript[at + 3], 270);
  EXPECT_EQ(scene->inputScript[at + flyInWords - 2], 17);
  // 60 frames of flight and one for the word that sets the state back to 0, as at the start of the
  // stage.
  for (int i = 0; i < 61; ++i) step();
  EXPECT_EQ(ship->state, 0);
}

TEST_F(PlayerShipTest, TheLastLossMovesTheShipAwayAndEndsTheGame) {
  ship->lives = 0;
  const int16_t y = ship->y, scoutY = ship->leftScout->y;
  ship->damage = 50;
  step();
  EXPECT_EQ(currentScene, GameOverScene::instance());
  EXPECT_EQ(pendingScene, nullptr);
  // The scouts have to make the same jump of 640 as the ship, and the weapon is gone, so nothing
  // of the ship stays behind in view.
  EXPECT_EQ(ship->y, y + 640);
  EXPECT_EQ(ship->leftScout->y, scoutY + 640);
  EXPECT_EQ(ship->weapon, nullptr);
  EXPECT_EQ(ship->collisionLayer, 0);
  // The stage goes on under the game over screen: the ship must stay sound.
  for (int i = 0; i < 300; ++i) {
    // The ship has no life left to lose, so damage this late must neither ask for another scene
    // nor remove the ship.
    if (i == 100) ship->damage = 50;
    step();
  }
  EXPECT_EQ(pendingScene, nullptr) << "a lost ship cannot end the game twice";
  EXPECT_EQ(scene->ship(), ship);
}

TEST_F(PlayerShipTest, ALossTooCloseToTheEndOfTheInputStopsTheShip) {
  // A fly-in takes more than 240 words and just 100 are left. The ship then has to stop with no
  // program and speed 0, and the words up to the end keep their filling of 2.
  ship->pc = static_cast<int32_t>(inputScriptWords) - 100;
  ship->damage = 50;
  step();
  EXPECT_EQ(ship->script, nullptr);
  EXPECT_EQ(ship->speed, 0);
  EXPECT_EQ(scene->inputProgram.words, scene->inputScript) << "nothing was written past the buffer";
  EXPECT_EQ(scene->inputProgram.length, inputScriptWords);
  for (std::size_t i = inputScriptWords - 100; i < inputScriptWords; ++i) ASSERT_EQ(scene->inputScript[i], 2);
}

TEST_F(PlayerShipTest, WordsNoRecordingHoldsStopTheShipInsteadOfHarmingIt) {
  const std::vector<std::vector<int>> hostile = {
      {1},            // destroy
      {11, 0},        // jump
      {6, 8, 9999},   // shield register
      {23, -1000},    // remove below a line
      {17, 3},        // remove state
      {19, 9},        // another program
      {20, 1},        // programs for the children
      {4, 2, 10, 0, 0},  // a position, after a legal word
  };
  for (const auto& words : hostile) {
    // The case before left the ship without a program, so it gets the input program again before
    // pc is put on the words to be tried.
    ship->setScript(&scene->inputProgram);
    ship->pc = 5000;
    ship->state = 0;
    ship->hitPoints = 40;
    std::vector<int16_t> w(words.begin(), words.end());
    std::copy(w.begin(), w.end(), scene->inputScript + 5000);
    // A yield follows the words, so a word that did pass would end its step there and not run on
    // into the input behind it.
    scene->inputScript[5000 + w.size()] = 2;
    step();
    step();
    ASSERT_EQ(scene->ship(), ship);
    EXPECT_EQ(scene->layers.get(12), ship);
    // The ship answers such a word by dropping its program and standing still. In the last case
    // the legal word 4 has already raised the speed by 2, so the speed must be cleared as well.
    EXPECT_EQ(ship->script, nullptr) << "first word " << words[0];
    EXPECT_EQ(ship->speed, 0);
    EXPECT_EQ(ship->hitPoints, 40);
    EXPECT_NE(ship->state, SpriteState::Remove);
  }
}

TEST_F(PlayerShipTest, ScoutWeaponsUpgradeOnceAndSwitchKeepingTheUpgrade) {
  Scout* s = ship->leftScout;
  struct Step {
    uint16_t k, kind, upgraded;
  };
  // Getting the kind a scout already has upgrades it, and doing so again changes nothing. A
  // different kind replaces the weapon and keeps the upgrade.
  const Step steps[] = {{0, 0, 1}, {0, 0, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 1}};
  for (const Step& st : steps) {
    ship->setScoutWeapon(st.k);
    EXPECT_EQ(s->weaponKind, st.kind);
    EXPECT_EQ(s->upgraded, st.upgraded);
    EXPECT_EQ(ship->rightScout->weaponKind, st.kind);
  }
}

TEST_F(PlayerShipTest, SparkScoutsFireOnTheirBeat) {
  Sprite* effects = scene->layers.get(11);
  // The ship's own volleys share the list; only the scouts' shots count.
  auto count = [&] { return static_cast<int>(game_test::allIn<ScoutShot>(effects).size()); };
  for (uint16_t upgraded : {0, 1}) {
    for (Scout* s : {ship->leftScout, ship->rightScout}) s->weaponKind = 2;  // fires nothing
    // Kind 2 silences the scouts meanwhile, so the count taken later starts without old sparks
    // that could vanish during the measurement.
    for (int i = 0; i < 30; ++i) step();  // earlier sparks burn out
    while (scene->time % 4 != 2) step();
    for (Scout* s : {ship->leftScout, ship->rightScout}) {
      s->weaponKind = 1;
      s->upgraded = upgraded;
    }
    const int before = count();
    for (int i = 0; i < 8; ++i) step();
    // Two scouts in 8 frames: 4 shots mean one from each scout every 4 frames, 8 mean one every 2
    // frames.
    EXPECT_EQ(count() - before, upgraded ? 8 : 4) << "upgraded " << upgraded;
  }
}

TEST_F(PlayerShipTest, ChargedScoutsSweepSmallBulletsOnly) {
  holdCharge(39);
  ASSERT_EQ(ship->charged, 1);
  struct Case {
    int16_t grow;  // on a 14 px bullet
    uint16_t hp;
    int16_t dx;
    bool absorbed;
  };
  // The bullet is 14 pixels plus its growth: 16 and 24 are swept up, 26 is too large. Up to 2 hit
  // points and a distance of 5 to either side are within reach; 3 hit points or a distance of 6
  // are not.
  const Case cases[] = {{2, 1, 5, true}, {12, 1, 5, false}, {2, 3, 5, false}, {2, 1, 6, false}, {10, 2, -5, true}};
  for (const Case& c : cases) {
    Scout* s = ship->leftScout;
    auto* b = new Sprite(static_cast<int16_t>(s->x + c.dx), s->y, 0, 0, 0, 25);
    b->collisionLayer = CollisionLayer::EnemyShot;
    b->hitPoints = c.hp;
    b->growW = b->growH = c.grow;
    scene->layers.get(11)->addChildFront(b);
    holdCharge(1);
    EXPECT_EQ(b->state == SpriteState::Remove, c.absorbed) << "grow " << c.grow << " hp " << c.hp << " dx " << c.dx;
    b->state = SpriteState::Remove;
    // A bullet that was not absorbed is marked above and leaves in this frame, before the next
    // case places its own.
    holdCharge(1);
  }
}

TEST(PlayerStateRecord, TwentyLittleEndianBytes) {
  PlayerState s;
  s.shield = 0x0102;
  s.lives = 0x0304;
  s.power = 5;
  s.weaponKind = 1;
  s.scoutUpgraded = 1;
  s.scoutWeaponKind = 0x0A0B;
  s.bombs = 4;
  s.bombGauge = 0xBEEF;
  s.score = 0xCAFE;
  s.shipType = 2;
  // The last byte is expected to be 0 all the same, so the value of this field does not reach the
  // record.
  s.reserved = 9;
  std::array<uint8_t, PlayerState::size> bytes{};
  s.write(bytes.data());
  // Nine 16-bit values, low byte first, and two single bytes make up the 20. The order is fixed
  // here because a stored record is read back by position.
  const std::array<uint8_t, 20> expected = {0x02, 0x01, 0x04, 0x03, 5,    0, 1, 0, 1, 0,
                                            0x0B, 0x0A, 4,    0,    0xEF, 0xBE, 0xFE, 0xCA, 2, 0};
  EXPECT_EQ(bytes, expected);
  const PlayerState back = PlayerState::read(bytes.data());
  std::array<uint8_t, PlayerState::size> again{};
  back.write(again.data());
  EXPECT_EQ(again, bytes);
  EXPECT_EQ(back.bombGauge, 0xBEEF);
}

TEST_F(PlayerShipTest, RecordingsCarryTheShipLikeReplaysRestoreIt) {
  ship->setShipType(2);
  ship->hitPoints = 23;
  ship->lives = 1;
  ship->power = 3;
  ship->setWeaponKind(1);
  ship->setScoutWeapon(1);
  // The first call switches the scouts to kind 1; the second finds them with that kind already and
  // upgrades them.
  ship->setScoutWeapon(1);
  ship->bombs = 4;
  ship->bombGauge = 55;
  scoreCounter = 4321;

  // Recording carries the ship with cloneFor; playback makes a new one and loads the saved state.
  PlayerState saved;
  ship->saveState(&saved);
  std::unique_ptr<PlayerShip> clone(PlayerShip::cloneFor(ship));
  auto restored = std::make_unique<PlayerShip>(shipStartX, shipStartY, 0, shipImageSet);
  // Cleared so that loadState has to bring the 4321 back. The two records below are taken after
  // that, when the counter is right again for both ships.
  scoreCounter = 0;
  restored->loadState(&saved);
  EXPECT_EQ(scoreCounter, 4321);

  std::array<uint8_t, 20> a{}, b{}, c{};
  saved.write(a.data());
  PlayerState s1, s2;
  clone->saveState(&s1);
  restored->saveState(&s2);
  s1.write(b.data());
  s2.write(c.data());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  for (PlayerShip* p : {clone.get(), restored.get()}) {
    EXPECT_EQ(p->blitMode, ship->blitMode);
    EXPECT_EQ(p->rightScout->weaponKind, 1);
    EXPECT_EQ(p->rightScout->upgraded, 1);
    // The charge and the time of the last bomb have no place in the record, so both ships must
    // start with them at 0.
    EXPECT_EQ(p->charge(), 0);
    EXPECT_EQ(p->lastBombTime, 0);
  }
}

TEST_F(PlayerShipTest, StatesNoGameMakesAreBroughtIntoRange) {
  PlayerState s;
  s.shield = 999;
  s.lives = 3;
  s.power = 40;
  s.weaponKind = 7;
  s.scoutUpgraded = 5;
  s.scoutWeaponKind = 300;
  s.bombs = 60;
  s.shipType = 200;
  ship->loadState(&s);
  // Each value is cut to the largest the ship can have: 999 becomes 40, power 40 becomes 5, 60
  // bombs become 5, and weapon kinds 7 and 300 become 1.
  EXPECT_EQ(ship->hitPoints, 40);
  EXPECT_EQ(ship->power, 5);
  EXPECT_EQ(ship->weaponKind, 1);
  EXPECT_EQ(ship->leftScout->weaponKind, 1);
  EXPECT_EQ(ship->leftScout->upgraded, 1);
  EXPECT_EQ(ship->bombs, 5);
  EXPECT_LT(ship->shipType, 3);
  // The charge is full after 39 frames, so 40 frames run and draw the ship through charging and
  // fully charged with the values just loaded.
  for (int i = 0; i < 40; ++i) {
    put({201, 3, 0});
    step();
    scene->draw();
  }
}

TEST(WarpAuraRings, ColoursByShipTypeAndTheTurningBands) {
  const uint16_t firstRing[3] = {0xF800, 0x07E0, 0x001F};
  const uint16_t lastRing[3] = {rgb565(255, 247, 247), rgb565(247, 255, 247), rgb565(247, 247, 255)};
  for (uint8_t t = 0; t < 3; ++t) {
    WarpAura a(0, 0, t);
    EXPECT_EQ(a.colours[0], firstRing[t]);
    EXPECT_EQ(a.colours[15], firstRing[t]);
    EXPECT_EQ(a.colours[16], t == 0 ? rgb565(255, 7, 7) : t == 1 ? rgb565(7, 255, 7) : rgb565(7, 7, 255));
    EXPECT_EQ(a.colours[31], lastRing[t]);
    EXPECT_EQ(a.alphas[31], 6 * 31 + 5);
  }
  WarpAura a(0, 0, 0);
  for (int i = 0; i < 32; ++i) a.alphas[i] = static_cast<uint8_t>(i * 4);  // a value tells its ring
  uint8_t out[32];
  uint16_t colours[32];
  a.age = 0;
  a.ringsForFrame(out, colours);
  // At age 0 the first half is mirrored: band 0 shows ring 31 and band 15 shows ring 16, which
  // band 16 then shows once more in its own place.
  for (int j = 0; j <= 15; ++j) EXPECT_EQ(out[j], a.alphas[31 - j]) << j;
  for (int j = 16; j <= 28; ++j) EXPECT_EQ(out[j], a.alphas[j]) << j;
  // The last three bands fade out from band 28, each with half the alpha of the one before: 112
  // gives 56 and, at band 31, 14.
  EXPECT_EQ(out[29], out[28] >> 1);
  EXPECT_EQ(out[31], out[28] >> 3);
  // 95 is age 31 in a second round of 64, where the first 29 bands show their rings in plain
  // order.
  a.age = 31 + 64;
  a.ringsForFrame(out, colours);
  for (int j = 0; j <= 28; ++j) EXPECT_EQ(out[j], a.alphas[j]) << j;
  for (uint16_t age = 0; age < 64; ++age) {  // every band comes from a stored ring
    a.age = age;
    a.ringsForFrame(out, colours);
    // The stored alphas are multiples of 4, so a value mixed from two neighbouring rings, such as
    // 4 and 8 giving 6, would fail here.
    for (int j = 0; j < 29; ++j) ASSERT_EQ(out[j] % 4, 0) << "age " << age << " ring " << j;
  }
}
