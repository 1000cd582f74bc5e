// The 36 programs of the ship's weapon Emitter. Each sets its target list,
// then repeats its volleys; for the strength-carrying shots the aim is the
// strength, for the rest the heading.
#include "game/weapons.h"

#include <array>

#include "engine/sprites/emitter.h"

namespace {

constexpr int16_t shotSpeed = 26;
// A program must fit, jump included, since put() drops whatever comes after. The longest now is
// type0Kind1 at power 5, with 93 words.
constexpr int maxWords = 160;

struct Shot {
  // dx and dy are the offsets handed to FireAt; aim goes out separately, through SetAim.
  int16_t aim, dx, dy;
};

// A kind of shot with its program, extra value and image set.
struct Ammo {
  // Kind alone does not tell the shots apart: the three missiles share kind 39 and differ in
  // extra, as do the two power shots of kind 33.
  int16_t kind, extra, imageSet;
};
constexpr Ammo playerShot{19, 0, 14};
constexpr Ammo powerShot{33, 0, 55};
constexpr Ammo mirroredPowerShot{33, 1, 55};
constexpr Ammo flashShot{40, 0, 61};
constexpr Ammo gradeShot{43, 0, 66};
constexpr Ammo sideMissile{39, 0, 60};
constexpr Ammo seekerMissile{39, 2, 60};
constexpr Ammo homingMissile{39, 1, 93};

// Writes a program into w while remembering the shot, speed and aim last set, so that a setting is
// written only when it changes. This memory follows the order of writing, not the jump back: what
// a volley relies on at the loop start must also hold at the loop's end, or be set again inside.
class Builder {
 public:
  explicit Builder(std::array<int16_t, maxWords>& w) : w_(w) { put({EmitterOp::SetTarget, 11}); }

  void ammo(const Ammo& a) {
    if (haveAmmo_ && a.kind == ammo_.kind && a.extra == ammo_.extra && a.imageSet == ammo_.imageSet) return;
    put({EmitterOp::SetShot, a.kind, 0, a.extra, a.imageSet});
    ammo_ = a;
    haveAmmo_ = true;
  }
  void speed(int16_t s) {
    if (s == speed_) return;
    put({EmitterOp::SetShotSpeed, s});
    speed_ = s;
  }
  void aim(int16_t a) {
    if (a == aim_) return;
    put({EmitterOp::SetAim, a});
    aim_ = a;
  }
  // The settings must come before FireAt, which carries nothing but the offset.
  void fire(const Ammo& a, Shot s) {
    ammo(a);
    aim(s.aim);
    put({EmitterOp::FireAt, s.dx, s.dy});
  }
  void fire(const Ammo& a, std::initializer_list<Shot> shots) {
    for (Shot s : shots) fire(a, s);
  }
  // A pair of missiles heading left-up and right-up at one speed.
  void missiles(const Ammo& a, int16_t left, int16_t right, int16_t missileSpeed) {
    speed(missileSpeed);
    fire(a, {{left, 0, 0}, {right, 0, 0}});
    // Puts the normal speed back for the shots that follow, and for the next pass, since the
    // programs set it only once before their loop.
    speed(shotSpeed);
  }
  void wait(int16_t n) { put({5, n}); }
  // Where the volleys begin; the state at this point is what the jump returns to.
  void loop() { loop_ = n_; }
  const MotionScript* finish(MotionScript& out) {
    // The jump's operand is a word index from the start of the program. In type0Kind1 it is 4: two
    // words for the target and two for the speed.
    put({11, static_cast<int16_t>(loop_)});
    out = MotionScript{w_.data(), static_cast<std::size_t>(n_)};
    return &out;
  }
  // Volleys whose first shot has a different aim than the last must set it
  // inside the loop: forget the aim at the loop start.
  void aimInsideLoop() { aim_ = -32768; }

 private:
  void put(std::initializer_list<int> words) {
    for (int v : words)
      if (n_ < maxWords) w_[n_++] = static_cast<int16_t>(v);
  }
  std::array<int16_t, maxWords>& w_;
  int n_ = 0, loop_ = 0;
  Ammo ammo_{};
  // A zeroed ammo_ is no proof that a shot was set, hence the flag. Speed and aim start at a value
  // that no program uses, so that even the aim 0 of a grade shot is written the first time.
  bool haveAmmo_ = false;
  int16_t speed_ = -32768, aim_ = -32768;
};

struct Table {
  std::array<std::array<int16_t, maxWords>, 36> words{};
  std::array<MotionScript, 36> programs{};
  const MotionScript* at[3][2][6] = {};
};

// Straight shots at one aim, set before the loop when all volleys share it.
void straight(Builder& b, const Ammo& a, std::initializer_list<Shot> volley, int16_t every) {
  b.ammo(a);
  b.speed(shotSpeed);
  // With one shared aim the loop holds just the shots and the wait. With 270, 265, 275 the jump
  // arrives with 275 in force, so 270 has to be set inside the loop.
  bool sameAim = true;
  for (Shot s : volley) sameAim = sameAim && s.aim == volley.begin()->aim;
  if (sameAim) b.aim(volley.begin()->aim);
  b.loop();
  if (!sameAim) b.aimInsideLoop();
  b.fire(a, volley);
  b.wait(every);
}

// More power adds shots faster than it lengthens the wait: 2 shots every 6 at power 0, 9 every 10
// at power 5. Shots with equal aim stand together to save SetAim words.
void type0Kind0(Builder& b, int power) {
  switch (power) {
    case 0:
      straight(b, playerShot, {{270, -5, -2}, {270, 5, -2}}, 6);
      break;
    case 1:
      straight(b, playerShot, {{270, 0, -2}, {265, -5, -2}, {275, 5, -2}}, 6);
      break;
    case 2:
      straight(b, playerShot, {{270, -5, -2}, {270, 5, -2}, {260, -5, -2}, {280, 5, -2}}, 6);
      break;
    case 3:
      straight(b, playerShot, {{270, -6, -2}, {270, 0, -2}, {270, 6, -2}, {260, -5, -2}, {280, 5, -2}}, 7);
      break;
    case 4:
      straight(b, playerShot,
               {{270, -6, -2}, {270, 0, -2}, {270, 6, -2}, {260, -5, -1}, {260, 5, -2}, {280, -5, -2},
                {280, 5, -1}},
               8);
      break;
    default:
      straight(b, playerShot,
               {{270, -6, -2}, {270, 0, -2}, {270, 6, -2}, {260, -5, -1}, {260, 5, -2}, {280, -5, -2},
                {280, 5, -1}, {255, -5, 4}, {285, 5, 4}},
               10);
      break;
  }
}

// Power shots in pairs (the right one mirrored), side missiles between them.
void type0Kind1(Builder& b, int power) {
  struct Row {
    // first and second are the strengths of the two pairs, dx their distance either side of the
    // ship's centre line, and every the wait after each pair.
    int16_t first, second, dx, every;
    std::initializer_list<int16_t> missileSpeeds;
  };
  static const Row rows[6] = {{1, 1, 3, 5, {2}},    {2, 2, 4, 6, {2}},       {2, 2, 4, 6, {2, 4}},
                              {3, 2, 5, 6, {2, 4}}, {3, 2, 5, 6, {2, 4, 6}}, {3, 3, 6, 8, {2, 4, 6}}};
  const Row& r = rows[power];
  b.speed(shotSpeed);
  b.loop();
  b.aimInsideLoop();
  auto pair = [&](int16_t strength) {
    b.fire(powerShot, {strength, static_cast<int16_t>(-r.dx), -2});
    b.fire(mirroredPowerShot, {strength, r.dx, -2});
  };
  pair(r.first);
  b.wait(r.every);
  for (int16_t s : r.missileSpeeds) b.missiles(sideMissile, 135, 45, s);
  // No wait separates the missiles from this pair. They leave the aim at 45, so fire() sets the
  // strength again even where second equals first.
  pair(r.second);
  b.wait(r.every);
}

void type1Kind0(Builder& b, int power) {
  // Power 5 keeps the strength of power 4 and gains by its shorter wait, 6 instead of 7.
  static constexpr int16_t strength[6] = {1, 2, 3, 4, 5, 5}, every[6] = {6, 7, 8, 8, 7, 6};
  b.speed(shotSpeed);
  b.aim(strength[power]);
  b.ammo(flashShot);
  b.loop();
  b.fire(flashShot, {strength[power], 0, -2});
  b.wait(every[power]);
}

// Three volleys: a shot, a shot with missile pairs, a shot. Wider powers fire
// two shots and more pairs.
struct MissileRow {
  int16_t waits[3];
  // twinMiddle doubles the second volley; twinAll doubles the first and third, not the second.
  bool twinMiddle, twinAll;
  std::initializer_list<int16_t> speeds;          // seeker pairs at 135/45
  std::initializer_list<Shot> homingPairs;        // homing pairs: (left, right, unused)
};

// The braces choose the overload of fire(): three plain numbers make one Shot, nested braces a
// list.
void shotVolley(Builder& b, bool twin) {
  if (twin)
    b.fire(playerShot, {{270, -5, -2}, {270, 5, -2}});
  else
    b.fire(playerShot, {270, 0, -2});
}

// Missile pairs share their start and headings, so their different speeds are what spread them.
// Powers 4 and 5 differ only in their waits, 21 against 20 a pass.
void seekerProgram(Builder& b, int power) {
  static const MissileRow rows[6] = {
      {{5, 5, 5}, false, false, {2}, {}},       {{5, 5, 5}, false, false, {2}, {}},
      {{6, 6, 6}, true, false, {2, 4}, {}},     {{6, 6, 6}, true, false, {2, 4}, {}},
      {{7, 7, 7}, true, true, {1, 3, 5}, {}},   {{6, 6, 8}, true, true, {1, 3, 5}, {}}};
  const MissileRow& r = rows[power];
  b.speed(shotSpeed);
  b.loop();
  b.aimInsideLoop();
  shotVolley(b, r.twinAll);
  b.wait(r.waits[0]);
  shotVolley(b, r.twinMiddle);
  for (int16_t s : r.speeds) b.missiles(seekerMissile, 135, 45, s);
  b.wait(r.waits[1]);
  shotVolley(b, r.twinAll);
  b.wait(r.waits[2]);
}

// Here the aim is 0 or 1. Powers 2 and 4 mix both, so straight() sets it inside the loop; the
// others set it once before.
void type2Kind0(Builder& b, int power) {
  switch (power) {
    case 0:
      straight(b, gradeShot, {{0, -5, -2}, {0, 5, -2}}, 6);
      break;
    case 1:
      straight(b, gradeShot, {{1, -5, -2}, {1, 5, -2}}, 6);
      break;
    case 2:
      straight(b, gradeShot, {{0, -9, -2}, {0, 9, -2}, {1, 0, -2}}, 7);
      break;
    case 3:
      straight(b, gradeShot, {{1, -9, -2}, {1, 9, -2}, {1, 0, -2}}, 8);
      break;
    case 4:
      straight(b, gradeShot, {{1, -5, -2}, {1, 5, -2}, {0, -11, -2}, {0, 11, -2}}, 8);
      break;
    default:
      straight(b, gradeShot, {{1, -5, -2}, {1, 5, -2}, {1, -11, -2}, {1, 11, -2}}, 8);
      break;
  }
}

void homingProgram(Builder& b, int power) {
  static const MissileRow rows[6] = {
      {{5, 5, 5}, false, false, {}, {{135, 45, 0}}},
      {{5, 5, 5}, false, false, {}, {{135, 45, 0}}},
      {{6, 6, 6}, true, false, {}, {{145, 35, 0}, {135, 45, 0}}},
      {{6, 6, 6}, true, false, {}, {{145, 35, 0}, {135, 45, 0}}},
      {{7, 7, 7}, true, true, {}, {{155, 25, 0}, {145, 35, 0}, {135, 45, 0}}},
      {{6, 6, 6}, true, true, {}, {{155, 25, 0}, {145, 35, 0}, {135, 45, 0}}}};
  const MissileRow& r = rows[power];
  b.speed(shotSpeed);
  b.loop();
  b.aimInsideLoop();
  shotVolley(b, r.twinAll);
  b.wait(r.waits[0]);
  shotVolley(b, r.twinMiddle);
  // The pair borrows Shot's fields: aim is the left heading, dx the right. They add up to 180, as
  // in 155 and 25, which mirrors them. These missiles keep shotSpeed and are spread by heading.
  for (Shot p : r.homingPairs) b.fire(homingMissile, {{p.aim, 0, 0}, {p.dx, 0, 0}});
  b.wait(r.waits[1]);
  shotVolley(b, r.twinAll);
  b.wait(r.waits[2]);
}

Table buildTable() {
  Table t;
  int n = 0;
  // n runs along with the three indices as type * 12 + kind * 6 + power, so type 1, kind 1, power
  // 2 is program 20.
  for (int type = 0; type < 3; ++type)
    for (int kind = 0; kind < 2; ++kind)
      for (int power = 0; power < 6; ++power, ++n) {
        Builder b(t.words[n]);
        if (type == 0) kind == 0 ? type0Kind0(b, power) : type0Kind1(b, power);
        if (type == 1) kind == 0 ? type1Kind0(b, power) : seekerProgram(b, power);
        if (type == 2) kind == 0 ? type2Kind0(b, power) : homingProgram(b, power);
        t.at[type][kind][power] = b.finish(t.programs[n]);
      }
  return t;
}

const Table& table() {
  // Built on the first call; later calls only look it up.
  static const Table t = buildTable();
  return t;
}

}  // namespace

const MotionScript* weaponProgram(unsigned shipType, unsigned weaponKind, unsigned power) {
  // Being unsigned, a negative value passed in becomes a huge one and is refused here too, before
  // it can index the table.
  if (shipType > 2 || weaponKind > 1 || power > 5) return nullptr;
  return table().at[shipType][weaponKind][power];
}
