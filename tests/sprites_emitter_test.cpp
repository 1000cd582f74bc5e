// Emitters and formations.
#include <gtest/gtest.h>

#include <vector>

#include "engine/sprites/emitter.h"
#include "engine/sprites/engine_kinds.h"
#include "engine/ways_up.h"
#include "tests/sprites_fixture.h"

using sprites_test::Prog;

namespace {

// What the recording kind was asked to make.
struct Shot {
  // In the order a factory receives them. An emitter passes its shot speed as p1 and the heading
  // as p2.
  int x, y, p1, p2, p3, p4, p5;
  bool operator==(const Shot&) const = default;
};
// Outside the fixture because recordShot is a free function. SetUp clears it, so no test sees
// another's shots.
std::vector<Shot> shots;
bool refuse = false;

Sprite* recordShot(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5) {
  // Recorded before the refusal, so a refused request still counts as asked for.
  shots.push_back({x, y, p1, p2, p3, p4, p5});
  if (refuse) return nullptr;
  // The heading goes into the sprite but p1 does not; the shot speed can be checked only in the
  // record.
  auto* s = new Sprite(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, p2, 0, 0);
  s->collisionLayer = CollisionLayer::Air;
  return s;
}

constexpr int Rec = 50;  // the recording kind

// A layer that keeps the flag shots are added with.
class Container : public Sprite {
 public:
  Container() : Sprite(0, 0, 0, 0, 0, 0) {}
  void addChild(Sprite* child, int flag) override {
    flags.push_back(flag);
    // Children go to the back whatever the flag says, so the flag shows in the list alone.
    addChildBack(child);
  }
  std::vector<int> flags;
};

// Emitters run short word programs whose shots are made by recordShot, so a test can check both
// what was requested and where the sprites ended up.
class Emitters : public sprites_test::SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    registerEngineObjectKinds();
    // Through useKind, so that TearDown puts back whatever kind 50 was before.
    useKind(Rec, recordShot);
    shots.clear();
    refuse = false;
  }
  Emitter* emitter(const Prog& p, uint16_t target = Emitter::ownChildren) {
    auto* e = new Emitter(100, 100, 0, 0, 0, 0, target);
    // The emitter keeps a pointer to the view inside p, so the program must outlive the frames the
    // emitter runs. The scene's root takes the emitter.
    e->setScript(&p.view);
    scene.root->addChildBack(e);
    return e;
  }
  static std::vector<int> headings() {
    std::vector<int> h;
    for (const Shot& s : shots) h.push_back(s.p2);
    return h;
  }
  static int childCount(Sprite* s) {
    int n = 0;
    for (Sprite* c = s->firstChild; c; c = c->next == s->firstChild ? nullptr : c->next) ++n;
    return n;
  }
};

}  // namespace

// 105 takes a count, a step and an offset from the aim. At aim 5, 3 10 350 starts at 5 + 350 =
// 355; then 365 folds to 5, and the last is 15.
TEST_F(Emitters, FanHeadingsFoldIntoADay) {
  struct Case {
    const char* what;
    Prog prog;
    int r0;
    std::vector<int> headings;
  } cases[] = {
      {"3 10 350 at aim 5", {100, Rec, 0, 0, 0, 108, 5, 105, 3, 10, 350, 5, 9}, 0, {355, 5, 15}},
      {"negative offset and step", {100, Rec, 0, 0, 0, 108, 10, 105, 3, -10, -15, 5, 9}, 0, {355, 345, 335}},
      {"none when n is 0", {100, Rec, 0, 0, 0, 105, 0, 10, 0, 5, 9}, 0, {}},
      {"none when n is negative", {100, Rec, 0, 0, 0, 105, -2, 10, 0, 5, 9}, 0, {}},
      {"count from register 0", {100, Rec, 0, 0, 0, 108, 90, 105, 10000, 20, 10000, 5, 9}, 3, {93, 113, 133}},
  };
  for (const Case& c : cases) {
    shots.clear();
    Emitter* e = emitter(c.prog);
    // An operand of 10000 reads this register. With 3 in it, the last case fires three shots, the
    // first at 90 + 3 = 93 and the others 20 apart.
    e->r[0] = static_cast<int16_t>(c.r0);
    frame();
    EXPECT_EQ(headings(), c.headings) << c.what;
    // The programs end with the two-word wait 5 9, so a pc at size - 2 shows that everything
    // before the wait ran in this frame.
    EXPECT_EQ(e->pc, static_cast<int>(c.prog.words.size()) - 2) << c.what << ": the words run in one step";
    EXPECT_EQ(childCount(e), static_cast<int>(c.headings.size())) << c.what;
    scene.reset();
  }
}

TEST_F(Emitters, ShotsGetTheirArgumentsCBeforeB) {
  // 103 sets the shot speed to 6 and 104 adds -2, giving 4. 106 fires from the emitter's place;
  // 110 5 -7 fires from that offset, 100 + 5 and 100 - 7.
  Prog p{100, Rec, 11, 22, 33, 103, 6, 104, -2, 108, 400, 106, 110, 5, -7, 5, 9};
  emitter(p);
  frame();
  ASSERT_EQ(shots.size(), 2u);
  // (kind, x, y, shot speed, aim, A, C, B); aim values above 359 stay as set.
  EXPECT_EQ(shots[0], (Shot{100, 100, 4, 400, 11, 33, 22}));
  EXPECT_EQ(shots[1], (Shot{105, 93, 4, 400, 11, 33, 22}));
}

TEST_F(Emitters, AimAtTheSubjectOrStraightDown) {
  // As an operand of 108, 10004 stands for the direction to the scene's subject. From (100, 100)
  // to (110, 110) both differences are 10, hence 45; y grows downward, so 90 is straight down.
  Prog p{108, 10004, 5, 9};
  Emitter* e = emitter(p);
  frame();
  EXPECT_EQ(e->aim, 90);  // no subject
  Sprite subject(110, 110, 0, 0, 0, 0);
  scene.subject = &subject;
  // The program is standing at its wait; moving pc back makes the next frame read the aim again.
  e->pc = 0;
  frame();
  EXPECT_EQ(e->aim, 45);
  // The subject is a local, so the scene must let go of it before more frames run.
  scene.subject = nullptr;

  // 109 adds to the aim and folds the sum: 20 + 350 = 370 becomes 10.
  Prog add{108, 20, 109, 350, 5, 9};
  Emitter* f = emitter(add);
  frame();
  EXPECT_EQ(f->aim, 10);
}

// 112 takes a register and a target. It counts the register down, then jumps while the result is
// not zero: 5 becomes 4 and goes to word 14, 1 becomes 0 and falls through to word 3.
TEST_F(Emitters, LoopCountsARegisterDown) {
  struct Case {
    int r0, pc, r0After;
  } cases[] = {{1, 3, 0}, {5, 14, 4}};
  for (const Case& c : cases) {
    // The words after the loop end the step so pc can be read.
    Prog p{112, 0, 14, 5, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 9};
    Emitter* e = emitter(p);
    e->r[0] = static_cast<int16_t>(c.r0);
    frame();
    EXPECT_EQ(e->pc, c.pc) << c.r0;
    EXPECT_EQ(e->r[0], c.r0After) << c.r0;
    scene.reset();
  }
}

TEST_F(Emitters, ShotsGoToTheTargetLayerWithTheAddFlag) {
  auto* layer = new Container;
  scene.setLayer(layer, 3);
  // 111 sets the add flag and 107 changes the target layer between shots. 255 names the emitter
  // itself, so the fourth shot becomes its child.
  Prog p{100, Rec, 0, 0, 0, 111, 7, 106, 111, 0, 106, 107, 9, 106, 107, 255, 106, 5, 9};
  Emitter* e = emitter(p, 3);
  frame();
  EXPECT_EQ(shots.size(), 4u);                        // all four made
  EXPECT_EQ(layer->flags, (std::vector<int>{1, 0}));  // 111 7 passes 1
  EXPECT_EQ(childCount(layer), 2);
  EXPECT_EQ(childCount(e), 1);  // layer 9 does not exist: dropped; then its own children
  EXPECT_EQ(e->pc, 17);
}

TEST_F(Emitters, RefusedShotsAreDroppedAndTheProgramGoesOn) {
  refuse = true;
  // The fan asks the refusing kind three times. The shot after it uses kind 200, which has no
  // factory, so it adds nothing to the record. Setting register 0 to 7 proves the program got past
  // both.
  Prog p{100, Rec, 0, 0, 0, 105, 3, 10, 0, 100, 200, 0, 0, 0, 106, 6, 0, 7, 5, 9};
  Emitter* e = emitter(p);
  frame();
  EXPECT_EQ(shots.size(), 3u);
  EXPECT_EQ(e->firstChild, nullptr);
  EXPECT_EQ(e->r[0], 7);
}

TEST_F(Emitters, StillFiresInItsLastFrame) {
  Prog p{100, Rec, 0, 0, 0, 106, 5, 9};
  Emitter* e = emitter(p);
  // Marked before its first frame, the emitter still runs its program once and is then taken out;
  // only the record can be looked at afterwards.
  e->state = SpriteState::Remove;
  frame();
  EXPECT_EQ(shots.size(), 1u);
  EXPECT_EQ(scene.root->firstChild, nullptr);
}

namespace {

// Formations count kills among their children and pay into a score counter reached through the
// engine's connections, which here lead to the fixture's own score.
class Formations : public Emitters {
 protected:
  void SetUp() override {
    Emitters::SetUp();
    gameWaysUp = engineWaysUp();
    setEngineWaysUp({&score, &stage});
    useScript(71, follow);
  }
  void TearDown() override {
    // The connections point at members of this fixture, so they must be put back before it goes.
    restoreEngineWaysUp(gameWaysUp);
    Emitters::TearDown();
  }
  // Counts 3, spawns three children, waits for them to go, then destroys itself.
  Formation* formation() {
    Sprite* s = spawnObject(6, 50, 60, 4, 90, 0, 0, 71);
    auto* f = dynamic_cast<Formation*>(s);
    // The factory's last number, 71, is the program to follow a full kill. The group's own program
    // has to be set by hand.
    f->setScript(&group.view);
    scene.root->addChildBack(f);
    return f;
  }
  std::vector<Sprite*> children(Sprite* f) {
    std::vector<Sprite*> v;
    // A copy of the list, so tests can change or remove children without disturbing the walk.
    for (Sprite* c = f->firstChild; c; c = c->next == f->firstChild ? nullptr : c->next) v.push_back(c);
    return v;
  }
  EngineWaysUp gameWaysUp;
  uint16_t score = 100;
  uint8_t stage = 0;
  // 200 3 sets the count, the fan fires at aim - 10, aim and aim + 10, 201 at word 11 waits for
  // the children to go, and 1 destroys the formation.
  Prog group{200, 3, 100, Rec, 0, 0, 0, 105, 3, 10, -10, 201, 1};
  Prog follow{5, 1000, 1};
};

}  // namespace

TEST_F(Formations, ConstructionTakesSpeedAndDirectionForItsShots) {
  Formation* f = formation();
  EXPECT_EQ(f->target, Emitter::ownChildren);
  EXPECT_EQ(f->aim, 90);
  EXPECT_EQ(f->shotSpeed, 4);
  EXPECT_EQ(f->followScript, 71);
  frame();
  EXPECT_EQ(f->remaining, 3);
  EXPECT_EQ(headings(), (std::vector<int>{80, 90, 100}));
  EXPECT_EQ(f->pc, 11);  // waiting while it has children
}

TEST_F(Formations, TheLastKillPaysOnceAtItsPlace) {
  Formation* f = formation();
  frame();
  std::vector<Sprite*> kids = children(f);
  ASSERT_EQ(kids.size(), 3u);
  // A place unlike the formation's own (50, 60), so the move to the last child killed can be seen.
  kids[2]->x = 33;
  kids[2]->y = 44;
  f->onEvent(kids[0], SpriteEvent::OutOfHitPoints);  // not a kill
  f->onEvent(kids[0], SpriteEvent::Destroyed);
  f->onEvent(kids[1], SpriteEvent::Destroyed);
  EXPECT_EQ(score, 100);
  EXPECT_EQ(f->script, &group.view);
  f->onEvent(kids[2], SpriteEvent::Destroyed);
  EXPECT_EQ(score, 105);
  EXPECT_EQ(f->x, 33);
  EXPECT_EQ(f->y, 44);
  EXPECT_EQ(f->script, &follow.view);
  EXPECT_EQ(f->pc, 0);
  f->onEvent(kids[2], SpriteEvent::Destroyed);  // a later child's kill
  EXPECT_EQ(score, 105);
  // The count is an unsigned 16-bit value: one kill past zero wraps to 65535. The bonus belongs to
  // the step from 1 to 0, so it is not paid again.
  EXPECT_EQ(f->remaining, 65535);
}

TEST_F(Formations, ChildrenLostWithoutKillsNeverPay) {
  Formation* f = formation();
  frame();
  for (Sprite* c : children(f)) c->state = SpriteState::Remove;
  for (int n = 0; n < 5 && scene.root->firstChild; ++n) frame();
  // WaitClear passed, then Destroy: the follow program (a long wait) never started.
  EXPECT_EQ(scene.root->firstChild, nullptr);
  EXPECT_EQ(score, 100);
}

TEST_F(Formations, AKillAtZeroWrapsAndNeverPays) {
  Formation* f = formation();
  Sprite child(1, 2, 0, 0, 0, 0);
  // No frame has run, so 200 has not set the count yet and the kill takes it from 0 straight to
  // 65535.
  f->onEvent(&child, SpriteEvent::Destroyed);
  EXPECT_EQ(f->remaining, 65535);
  EXPECT_EQ(score, 100);
  EXPECT_EQ(f->script, &group.view);
}

TEST_F(Formations, WaitClearWithoutChildrenCostsNoFrame) {
  // The second 200 replaces the count instead of adding to it. With no children 201 lets the
  // program run on, up to the wait at word 8, all in one frame.
  Prog p{200, 2, 200, 4, 201, 6, 0, 7, 5, 9};
  Formation* f = formation();
  f->setScript(&p.view);
  frame();
  EXPECT_EQ(f->remaining, 4);
  EXPECT_EQ(f->r[0], 7);
  EXPECT_EQ(f->pc, 8);
}

// A bonus with nowhere to go stops the program, naming what is missing,
// rather than being lost.
using FormationsDeathTest = Formations;
TEST_F(FormationsDeathTest, ABonusWithNoScoreCounterConnectedStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Formation* f = formation();
  frame();
  std::vector<Sprite*> kids = children(f);
  ASSERT_EQ(kids.size(), 3u);
  f->onEvent(kids[0], SpriteEvent::Destroyed);
  f->onEvent(kids[1], SpriteEvent::Destroyed);
  EXPECT_EQ(score, 100);
  // Disconnected just before the third kill, the one that pays. The first two have already shown
  // that counting alone leaves the score untouched.
  restoreEngineWaysUp({});
  // The stop happens in a child process, so this one carries on and TearDown still restores the
  // connections.
  EXPECT_DEATH(f->onEvent(kids[2], SpriteEvent::Destroyed), "score counter was never connected");
}
