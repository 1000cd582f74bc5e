// The motion-script interpreter and the sprite update around it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/math_tables.h"
#include "engine/registry.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprites/elevated.h"
#include "tests/support/harness.h"

namespace {

// A program owned by the test.
struct Prog {
  std::vector<int16_t> words;
  MotionScript view;
  // The view holds a pointer into words, so it is good for as long as this Prog lives. A copied
  // Prog would still view the words of the one it was copied from.
  Prog(std::initializer_list<int> w) {
    for (int x : w) words.push_back(static_cast<int16_t>(x));
    view = {words.data(), words.size()};
  }
};

class EventSprite : public Sprite {
 public:
  using Sprite::Sprite;
  // The sign tells whether there was a sender: without one the code is kept as it is, with one it
  // becomes -1 - code, so that even code 0 stays distinct (0 against -1).
  void onEvent(Sprite* sender, int code) override { events.push_back(sender ? -1 - code : code); }
  ~EventSprite() override { ++destroyed; }
  std::vector<int> events;
  // One counter for the whole test program, so a test that expects an absolute number sets it to 0
  // first.
  static int destroyed;
};
int EventSprite::destroyed = 0;

class Interpreter : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::freshMachine("script");
    initMathTables();
    currentScene = &scene;
  }
  // The scene is a member of the fixture and dies with it, so the global pointer must not outlast
  // the test.
  void TearDown() override { currentScene = nullptr; }
  // The sprite keeps the address of the program's view, not a copy, so p has to live for as long
  // as the sprite is updated.
  EventSprite* make(const Prog& p) {
    auto* s = new EventSprite(100, 100, 0, 0, 0, 0);
    s->setScript(&p.view);
    scene.root->addChildBack(s);
    return s;
  }
  // The time moves on before the update, so a test that wants its step to run at time T sets the
  // scene to T - 1. The cast lets 65535 go on to 0.
  void frame() {
    scene.time = static_cast<uint16_t>(scene.time + 1);
    scene.update();
  }
  Scene scene;
};

}  // namespace

TEST_F(Interpreter, WaitHoldsForItsCountThenTheNextOperationRuns) {
  // Words 0 and 1 are the wait and its count, word 2 is the yield. pc is a word index and stays on
  // the wait's opcode while it counts, so the count itself is kept outside pc.
  Prog p{5, 3, 2};
  Sprite* s = make(p);
  int pcs[4];
  for (int& pc : pcs) {
    frame();
    pc = s->pc;
  }
  EXPECT_EQ(pcs[0], 0);
  EXPECT_EQ(pcs[1], 0);
  EXPECT_EQ(pcs[2], 2);  // the third frame moves past the wait
  EXPECT_EQ(pcs[3], 3);  // the yield runs in the fourth
}

TEST_F(Interpreter, OperationsOfOneStep) {
  struct Case {
    const char* what;
    Prog prog;
    void (*prepare)(Sprite&);
    void (*check)(Sprite&);
  } cases[] = {
      {"loop with a negative target jumps back from the opcode",
       Prog{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 22, 22, 22, 22, 22, 22, 8, 0, -6},
       [](Sprite& s) {
         s.pc = 26;
         s.r[0] = 3;
       },
       [](Sprite& s) {
         // A negative target is counted from the loop's own opcode: 26 - 6 = 20, not from the word
         // after its operands. A positive one is a plain word index, like the 3 in the case of
         // five rounds further down. The 22 at word 20 ends the step and leaves pc on itself.
         EXPECT_EQ(s.pc, 20);
         EXPECT_EQ(s.r[0], 2);
       }},
      {"set frame from a register", Prog{6, 0, 7, 16, 10000, 22}, nullptr, [](Sprite& s) { EXPECT_EQ(s.frame, 7); }},
      {"set frame plain", Prog{16, 9999, 22}, nullptr, [](Sprite& s) { EXPECT_EQ(s.frame, 9999); }},
      {"add direction wraps once", Prog{101, 20, 102, 350, 22}, nullptr,
       [](Sprite& s) { EXPECT_EQ(s.direction, 10); }},
      {"add direction 359 on 359", Prog{101, 359, 102, 359, 22}, nullptr,
       [](Sprite& s) { EXPECT_EQ(s.direction, 358); }},
      {"add spin wraps once", Prog{26, 350, 27, 30, 22}, nullptr, [](Sprite& s) { EXPECT_EQ(s.spinAngle, 20); }},
      {"spin mode copies the direction", Prog{101, 77, 25, 5, 22}, nullptr,
       [](Sprite& s) {
         // The flag becomes 1 although the operand is 5, so it records that the mode is on and not
         // the operand.
         EXPECT_EQ(s.spinFlag, 1);
         EXPECT_EQ(s.spinAngle, 77);
       }},
      {"registers, speed and abs", Prog{6, 1, -5, 9, 1, 7, 1, 2, 3, 7, 4, 2, 6, 8, 40, 22}, nullptr,
       [](Sprite& s) {
         // Register 1 goes from -5 to 5 by the abs word 9, then to 7 by adding 2. The speed is set
         // to 7 and raised by 2, and register 8 turns out to be the hit points.
         EXPECT_EQ(s.r[1], 7);
         EXPECT_EQ(s.speed, 9);
         EXPECT_EQ(s.hitPoints, 40);
       }},
      {"grow, position, state and layer", Prog{12, 4, 13, -1, 14, 2, 10, 50, 60, 17, 0x104, 18, 4, 22}, nullptr,
       [](Sprite& s) {
         // Word 12 changes both sizes by 4, then 13 takes 1 from the width and 14 adds 2 to the
         // height: 4 - 1 = 3 and 4 + 2 = 6.
         EXPECT_EQ(s.growW, 3);
         EXPECT_EQ(s.growH, 6);
         EXPECT_EQ(s.x, 50);
         EXPECT_EQ(s.y, 60);
         // Just the low byte of the operand reaches the state: 0x104 gives 4.
         EXPECT_EQ(s.state, 4);
         EXPECT_EQ(s.collisionLayer, 4);
       }},
      {"a loop without a step end runs all rounds in one frame", Prog{6, 0, 5, 7, 1, 1, 8, 0, 3, 22}, nullptr,
       [](Sprite& s) { EXPECT_EQ(s.r[1], 5); }},
      {"unknown words end the step without moving pc", Prog{3, 2, 57, 3, 9}, nullptr,
       [](Sprite& s) {
         // pc stays on word 2, the unknown 57, so the speed word behind it is not reached and the
         // speed keeps the 2 set before.
         EXPECT_EQ(s.pc, 2);
         EXPECT_EQ(s.speed, 2);
       }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The view is pointed at the words where they lie now, which keeps it right even if the case
    // was copied into the table.
    c.prog.view = {c.prog.words.data(), c.prog.words.size()};
    Sprite* s = make(c.prog);
    if (c.prepare) c.prepare(*s);
    frame();
    c.check(*s);
    // The mark is acted on in the next update; the extra frame clears the sprite away so that it
    // does not run beside the next case.
    s->state = SpriteState::Remove;
    frame();
  }
}

TEST_F(Interpreter, RemoveBelowMarksTheSpriteForTheNextUpdate) {
  // Both programs are loops: test the line, yield, jump back to word 0. The line at 1000 is out of
  // reach for y 319, while y 331 has just passed the one at 330.
  Prog never{23, 1000, 2, 11, 0};
  Prog below{23, 330, 2, 11, 0};
  EventSprite::destroyed = 0;
  Sprite* a = make(never);
  a->y = 319;
  Sprite* b = make(below);
  b->y = 331;
  frame();
  EXPECT_EQ(a->state, 0);
  EXPECT_EQ(b->state, SpriteState::Remove);
  // The word sets the state and leaves the deletion to the next walk over the children, so the
  // sprite still exists at the end of this frame.
  EXPECT_EQ(EventSprite::destroyed, 0);
  frame();
  EXPECT_EQ(EventSprite::destroyed, 1);
  EXPECT_EQ(scene.root->firstChild, a);
  // With one child left, the ring has to close on that child itself.
  EXPECT_EQ(a->next, a);
}

TEST_F(Interpreter, WaitTimePassesInTheFrameButEndsTheStep) {
  Prog p{24, 50, 3, 5, 22};
  scene.time = 59;
  Sprite* s = make(p);
  frame();  // time 60
  // Time 60 is past 50, so pc moves on to word 2, but the speed word there has to wait for the
  // next frame.
  EXPECT_EQ(s->pc, 2);
  EXPECT_EQ(s->speed, 0);
  frame();
  EXPECT_EQ(s->speed, 5);
}

TEST_F(Interpreter, WaitTimeTakesItsOperandSigned) {
  struct Case {
    int operand;
    uint16_t time;  // the scene time in the frame the step runs
    bool passes;
  };
  // The operand is signed and the time is not. Read as unsigned, -1 would be 65535 and would still
  // hold at time 1; a signed time would turn 40000 into -25536 and hold against 32767.
  const Case cases[] = {
      {-1, 1, true},         {-32768, 0, true},    {-1, 65535, true}, {32767, 32766, false},
      {32767, 32767, true},  {32767, 40000, true}, {0, 0, true},      {50, 49, false},
  };
  for (const Case& c : cases) {
    Prog p{24, c.operand, 22};
    // For time 0 this stores 65535, and the frame's own step wraps it to 0.
    scene.time = static_cast<uint16_t>(c.time - 1);
    Sprite* s = make(p);
    frame();
    EXPECT_EQ(s->pc, c.passes ? 2 : 0) << "WaitTime " << c.operand << " at time " << c.time;
    // The program is a local of this round and the sprite points to its view, so the sprite has to
    // be gone before the round ends.
    s->state = SpriteState::Remove;
    frame();
  }
}

TEST_F(Interpreter, SetScriptRunsTheNewProgramInTheSameFrame) {
  // Ids no game program uses; the test puts them back afterwards.
  Prog target{3, 4, 2};
  registerMotionScript(900, &target.view);
  registerMotionScript(901, nullptr);
  Prog p{19, 900};
  Sprite* s = make(p);
  frame();
  EXPECT_EQ(s->script, &target.view);
  EXPECT_EQ(s->speed, 4);
  // Set speed, 4 and the yield are three words, so pc 3 shows that the new program ran from its
  // start to its yield within the frame of the switch.
  EXPECT_EQ(s->pc, 3);
  Prog missing{19, 901, 3, 9};
  s->setScript(&missing.view);
  frame();
  EXPECT_EQ(s->script, nullptr);
  // Id 901 holds no program, so the sprite is left without one, and the speed word after the
  // switch in the old program no longer runs.
  EXPECT_EQ(s->speed, 4);
  // The registry holds a pointer to target's view, which dies at the end of this test.
  registerMotionScript(900, nullptr);
}

TEST_F(Interpreter, ChildSpeedAndChildScriptSkipInertChildren) {
  Prog child{22};
  registerMotionScript(902, &child.view);
  Prog p{21, 6, 20, 902, 22};
  Sprite* s = make(p);
  auto* inert = new Sprite(0, 0, 0, 0, 0, 0);
  auto* armed = new Sprite(0, 0, 0, 0, 0, 0);
  // The collision layer is the one difference between the two children, so it decides which of
  // them takes the speed and the program.
  armed->collisionLayer = 4;
  s->addChildBack(inert);
  s->addChildBack(armed);
  frame();
  EXPECT_EQ(inert->speed, 0);
  EXPECT_EQ(inert->script, nullptr);
  EXPECT_EQ(armed->speed, 6);
  EXPECT_EQ(armed->script, &child.view);
  registerMotionScript(902, nullptr);
}

TEST_F(Interpreter, HostileWordsStayInsideTheSprite) {
  // Register numbers outside the file, jumps outside the program, speeds and
  // directions beyond their tables, a jump to itself, sound slots beyond 31.
  Prog p{6,  500, 1234, 7, -3, 1,  9,  12,  8,   600, 5,  3,   500, 101, 30000, 16, 65535 - 65536,
         28, 99,  1,    28, -5, 1,   29, 999, 30,  999, 11, 30000};
  Sprite* s = make(p);
  for (int i = 0; i < 5; ++i) frame();
  // The speed is stored as given, so it is the step along the heading that has to bound it. The
  // word also stands behind the loop on register 600: had that loop been taken, it would have
  // landed on word 5, a 1, which destroys the sprite.
  EXPECT_EQ(s->speed, 500);
  Prog self{11, 0};
  Sprite* t = make(self);
  frame();  // bounded: ends the step instead of hanging
  EXPECT_EQ(t->pc, 0);
  Prog back{8, 0, -30000};
  Sprite* u = make(back);
  u->r[0] = 5;
  frame();
  // The first frame jumps to 0 - 30000. The second starts with pc already there and must not read
  // a word from it.
  frame();
  EXPECT_LT(u->pc, 0);  // outside the program: acts as Halt
}

TEST(SpriteTree, DamageEqualToHitPointsEndsThemAndTheScriptStillRuns) {
  testing_support::freshMachine("damage");
  initMathTables();
  Scene scene;
  currentScene = &scene;
  Prog p{3, 7, 22};
  auto* s = new EventSprite(10, 10, 0, 0, 0, 0);
  s->setScript(&p.view);
  scene.root->addChildBack(s);
  s->hitPoints = 5;
  s->damage = 5;
  scene.update();
  EXPECT_EQ(s->hitPoints, 0);
  EXPECT_EQ(s->events, (std::vector<int>{SpriteEvent::OutOfHitPoints}));
  EXPECT_EQ(s->speed, 7);
  EXPECT_EQ(s->hitFlash, 1);
  s->damage = 1;  // 0 hit points and a new hit: the event again
  scene.update();
  EXPECT_EQ(s->events.size(), 2u);
  scene.update();
  // No damage was set before this update, so the flash goes out: an update uses up the damage it
  // finds.
  EXPECT_EQ(s->hitFlash, 0);
  s->hitPoints = 10;
  s->damage = 3;
  scene.update();
  EXPECT_EQ(s->hitPoints, 7);
  currentScene = nullptr;
}

TEST(SpriteTree, ChildrenRemovalAndDestroyRepairTheRing) {
  testing_support::freshMachine("ring");
  initMathTables();
  Scene scene;
  currentScene = &scene;
  Prog destroy{1};
  Prog idle{2, 11, 0};
  EventSprite::destroyed = 0;
  Sprite* parent = new Sprite(0, 0, 0, 0, 0, 0);
  scene.root->addChildBack(parent);
  auto* a = new EventSprite(0, 0, 0, 0, 0, 0);
  auto* b = new EventSprite(0, 0, 0, 0, 0, 0);
  auto* c = new EventSprite(0, 0, 0, 0, 0, 0);
  parent->addChildBack(a);
  parent->addChildBack(b);
  parent->addChildBack(c);
  a->setScript(&idle.view);
  b->setScript(&destroy.view);  // gone in this frame
  c->state = SpriteState::Remove;  // gone at this update
  // Two ways of leaving meet in one walk: b deletes itself in its own update, while c was marked
  // beforehand and is deleted by the walk. The ring has to be mended for both, leaving a linked to
  // itself.
  scene.update();
  EXPECT_EQ(EventSprite::destroyed, 2);
  EXPECT_EQ(parent->firstChild, a);
  EXPECT_EQ(a->next, a);
  EXPECT_EQ(a->prev, a);
  // An only child that destroys itself leaves no dangling first child.
  a->setScript(&destroy.view);
  scene.update();
  EXPECT_EQ(EventSprite::destroyed, 3);
  EXPECT_EQ(parent->firstChild, nullptr);
  // The first child destroying itself moves firstChild to its old next.
  auto* d = new EventSprite(0, 0, 0, 0, 0, 0);
  auto* e = new EventSprite(0, 0, 0, 0, 0, 0);
  parent->addChildBack(d);
  parent->addChildBack(e);
  d->setScript(&destroy.view);
  scene.update();
  EXPECT_EQ(parent->firstChild, e);
  // Destroying a parent destroys its subtree.
  auto* f = new EventSprite(0, 0, 0, 0, 0, 0);
  auto* g = new EventSprite(0, 0, 0, 0, 0, 0);
  e->addChildBack(f);
  f->addChildBack(g);
  int before = EventSprite::destroyed;
  scene.reset();
  // The three are e, f and g. The parent goes as well, but it is a plain Sprite and is not
  // counted.
  EXPECT_EQ(EventSprite::destroyed, before + 3);
  EXPECT_EQ(scene.root->firstChild, nullptr);
  currentScene = nullptr;
}

namespace {

// A child that does one thing to the ring in its first update and logs each
// update by its name.
enum class Act { Stay, Go, FrontThenGo, AfterSelf, AfterSelfThenGo };

class WalkChild : public Sprite {
 public:
  WalkChild(char name_, Act act_, std::string& log_) : Sprite(0, 0, 0, 0, 0, 0), name(name_), act(act_), log(log_) {}
  bool update() override {
    log += name;
    Act a = act;
    // The act is cleared before it is carried out, so it happens in one update, and no member
    // needs to be written after the sprite has deleted itself.
    act = Act::Stay;
    switch (a) {
      case Act::Stay:
        break;
      case Act::Go:
        delete this;
        // False tells the walk that this sprite no longer exists, so the walk must not read its
        // links.
        return false;
      case Act::FrontThenGo:
        // Adding 32 gives the lower-case letter, so the child made by A shows up as a in the log
        // and in the ring.
        parent->addChildFront(new WalkChild(static_cast<char>(name + 32), Act::Stay, log));
        delete this;
        return false;
      case Act::AfterSelf:
        insertAfter(new WalkChild(static_cast<char>(name + 32), Act::Stay, log));
        break;
      case Act::AfterSelfThenGo:
        insertAfter(new WalkChild(static_cast<char>(name + 32), Act::Stay, log));
        delete this;
        return false;
    }
    return Sprite::update();
  }
  char name;
  Act act;
  std::string& log;
};

std::string ringNames(const Sprite& holder) {
  std::string out;
  // The ring has no null end, so the loop runs until it is back at the first child; a holder
  // without children has a null firstChild and gives an empty string.
  if (Sprite* c = holder.firstChild) {
    do {
      out += static_cast<WalkChild*>(c)->name;
      c = c->next;
    } while (c != holder.firstChild);
  }
  return out;
}

}  // namespace

// Each survivor of the ring is updated once a frame whichever child goes, by
// the sprite's own walk and by the walk of raised groups (which lends its
// children an offset for the update).
TEST(SpriteTree, ChildWalkVisitsEverySurvivorOnce) {
  struct Case {
    const char* what;
    std::vector<Act> acts;
    const char* firstFrame;  // updates in order
    const char* ringAfter;   // from firstChild
    const char* secondFrame;
  };
  // After a child that stays, the walk follows its present next, so a newly linked sibling runs in
  // the same frame (AaBC). After a child that goes, it continues with the sibling that stood
  // behind it before, so the new a waits for the second frame (AB, then aB). A child added at the
  // front is already behind the walk and waits too.
  const Case cases[] = {
      {"first goes", {Act::Go, Act::Stay, Act::Stay}, "ABC", "BC", "BC"},
      {"first adds at the front and goes", {Act::FrontThenGo, Act::Stay, Act::Stay}, "ABC", "aBC", "aBC"},
      {"middle goes", {Act::Stay, Act::Go, Act::Stay}, "ABC", "AC", "AC"},
      {"last goes", {Act::Stay, Act::Stay, Act::Go}, "ABC", "AB", "AB"},
      {"all go", {Act::Go, Act::Go, Act::Go}, "ABC", "", ""},
      {"only child goes", {Act::Go}, "A", "", ""},
      {"first links a sibling after itself", {Act::AfterSelf, Act::Stay, Act::Stay}, "AaBC", "AaBC", "AaBC"},
      {"last links a sibling after itself", {Act::Stay, Act::Stay, Act::AfterSelf}, "ABCc", "ABCc", "ABCc"},
      {"only child links a sibling after itself", {Act::AfterSelf}, "Aa", "Aa", "Aa"},
      {"first links a sibling after itself and goes", {Act::AfterSelfThenGo, Act::Stay}, "AB", "aB", "aB"},
  };
  testing_support::freshMachine("ring-walk");
  for (bool raised : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (raised ? " (raised group)" : ""));
      std::string log;
      Sprite holder(0, 0, 0, 0, 0, 0);
      char name = 'A';
      for (Act a : c.acts) holder.addChildBack(new WalkChild(name++, a, log));
      auto frame = [&] {
        log.clear();
        if (raised)
          updateChildrenAt(holder, 5, 7);
        else
          holder.update();
        return log;
      };
      EXPECT_EQ(frame(), c.firstFrame);
      EXPECT_EQ(ringNames(holder), c.ringAfter);
      EXPECT_EQ(frame(), c.secondFrame);
      if (Sprite* f = holder.firstChild) {
        EXPECT_EQ(f->x, 0);  // a raised group's offset is given back
        EXPECT_EQ(f->parent, &holder);
      }
    }
  }
}

TEST(SpriteTree, ChildrenTravelWithTheirParentAndInsertOrder) {
  testing_support::freshMachine("travel");
  initMathTables();
  Scene scene;
  currentScene = &scene;
  Sprite* parent = new Sprite(100, 100, 2, 90, 0, 0);
  scene.root->addChildBack(parent);
  Sprite* child = new Sprite(50, 50, 0, 0, 0, 0);
  parent->addChildBack(child);
  Sprite* front = new Sprite(0, 0, 0, 0, 0, 0);
  parent->addChildFront(front);
  EXPECT_EQ(parent->firstChild, front);
  EXPECT_EQ(front->next, child);
  // Speed 2 at heading 90 is 1 pixel down a frame, so four frames take the parent from 100 to 104
  // and carry the child from 50 to 54.
  for (int i = 0; i < 4; ++i) scene.update();
  EXPECT_EQ(parent->y, 104);
  EXPECT_EQ(child->y, 54);
  EXPECT_EQ(child->x, 50);
  parent->moveBy(-10, 0);
  EXPECT_EQ(child->x, 40);
  currentScene = nullptr;
}

TEST(SpriteTree, FocusSkipsHiddenSiblings) {
  Sprite menu(0, 0, 0, 0, 0, 0);
  Sprite* items[3];
  for (Sprite*& s : items) {
    s = new Sprite(0, 0, 0, 0, 0, 0);
    menu.addChildBack(s);
  }
  // State 1 is the item that has the focus, 0 one that could take it and 4 a hidden one.
  items[0]->state = 1;
  items[1]->state = 4;
  items[2]->state = 0;
  items[0]->moveFocus(false, false);  // Up walks toward next
  EXPECT_EQ(items[0]->state, 0);
  EXPECT_EQ(items[1]->state, 4);
  EXPECT_EQ(items[2]->state, 1);
  items[2]->moveFocus(false, true);  // Down walks toward prev, skipping the hidden one
  EXPECT_EQ(items[0]->state, 1);
}

TEST(SpriteTree, BoundsUseTheGrownBoxWithSixteenBitWrap) {
  Sprite s(100, 50, 0, 0, 0, 0);
  s.width = 9;
  s.height = 4;
  Rect r;
  EXPECT_EQ(s.bounds(r, nullptr), 0);
  // Half of 9 is 4 in whole pixels and is used on both sides, so the box runs from 96 to 104 and
  // is 8 wide.
  EXPECT_EQ(r.left, 96);
  EXPECT_EQ(r.right, 104);
  EXPECT_FALSE(r.empty);
  s.growW = -20;  // a negative grown size is a huge unsigned one: halves wrap
  s.bounds(r, nullptr);
  // 9 - 9 leaves no width, and a box without width has to be reported as empty.
  s.growW = -9;
  s.bounds(r, nullptr);
  EXPECT_TRUE(r.empty);
}
