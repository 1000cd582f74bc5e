// What each turret and each bursting projectile fires over a window of frames,
// against tables of the volleys they are meant to fire: the frame, the list
// and, shot by shot, class, speed, heading, program, image and size.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/registry.h"
#include "engine/sprites/bullet.h"
#include "game/enemies/boss_projectiles.h"
#include "game/enemies/explosions.h"
#include "game/enemies/projectiles.h"
#include "game/enemies/turrets.h"
#include "tests/enemies_fixture.h"

using namespace enemies_test;

namespace {

// Recognised on the wanted side alone: matches() reads it as a free field, and an observed shot
// carrying the same number gets no special treatment.
constexpr int any = -1;  // a value the table does not fix (a random heading, a class's own look)

// One type serves for both the wanted shot from the table and the shot seen in play. A seen shot
// has spread 0 and its real values; a wanted one may leave fields open with the wildcard.
struct Shot {
  // A type_index has no default constructor, so a Shot has to be written with its class given;
  // comparing two of them compares exact types, not base classes.
  std::type_index cls;
  int speed, dir;
  int spread;  // the heading may lie in dir .. dir + spread
  int script, image, grow, blit;
};

// The whole shot list is expected on each of the frames named. Equal entries count separately: two
// identical shots in the list ask for two such shots in that frame.
struct Volley {
  std::vector<int> frames;
  int list;
  std::vector<Shot> shots;
};

// One run of the test. The object is made by a function rather than stored, because the table is
// built before a fixture, a scene or the display lists exist.
struct Case {
  std::string name;
  // How many frames are run. Volleys must lie within 1 to this number, since a later one would be
  // looked for but not yet fired.
  int frames;
  uint8_t difficulty;
  // Makes the object and puts it where it fires from.
  std::function<void(EnemyTest&, Sprite* carrier, Sprite* lists[])> make;
  // An empty table is a real expectation: as leftover shots fail the test, the gun must then stay
  // silent for the whole run, as with the laser turret set to 30.
  std::vector<Volley> volleys;
};

// Used for failure messages alone. A class missing from the table still gets a name, the one the
// compiler supplies, which may be hard to read.
std::string className(std::type_index t) {
  const std::pair<std::type_index, const char*> names[] = {
      {typeid(BlinkBullet), "BlinkBullet"}, {typeid(SpinBullet), "SpinBullet"},   {typeid(Bullet), "Bullet"},
      {typeid(Laser), "Laser"},             {typeid(DiagonalLaser), "DiagonalLaser"}, {typeid(FlamePuff), "FlamePuff"},
      {typeid(EnemyMissile), "EnemyMissile"}, {typeid(TimedBullet), "TimedBullet"}};
  for (const auto& [k, n] : names)
    if (k == t) return n;
  return t.name();
}

// Wildcards are printed as the bare -1. A range shows as its base and width, so heading 90 with
// spread 8 reads "90+0..8".
std::string describe(const Shot& s) {
  std::ostringstream o;
  o << className(s.cls) << " speed " << s.speed << " heading " << s.dir;
  if (s.spread) o << "+0.." << s.spread;
  o << " program " << s.script << " image " << s.image << " size change " << s.grow << " blit mode " << s.blit;
  return o.str();
}

// The order of arguments matters, as wildcards and spread are taken from the first one. Class and
// speed must agree exactly. The flame puff asks for 90 with spread 8: a swing of 90 or 91 plus a
// flicker of 0 to 7 gives 90 to 98, both ends included.
bool matches(const Shot& want, const Shot& got) {
  auto same = [](int w, int g) { return w == any || w == g; };
  // The range is not wrapped at 360, so a wanted heading plus its spread has to stay below 360;
  // 358 with spread 5 would not accept a shot at 1.
  const bool heading = want.dir == any || (got.dir >= want.dir && got.dir <= want.dir + want.spread);
  return want.cls == got.cls && want.speed == got.speed && heading && same(want.script, got.script) &&
         same(want.image, got.image) && same(want.grow, got.grow) && same(want.blit, got.blit);
}

// Turns a pointer back into its number by asking the registry for one number after another and
// comparing addresses. The lowest matching number wins, and a null pointer gives 0, which is how
// the table writes a shot without an image.
int imageId(const ImageSet* set) {
  if (!set) return 0;
  for (int id = 1; id < 128; ++id)
    if (getImageSet(static_cast<uint16_t>(id)) == set) return id;
  // Differs from 0 and from the wildcard, so a set outside the searched numbers fails against a
  // fixed table value and stands out in the message.
  return -2;
}
// The same search by address for motion programs, over numbers 1 to 99. Here, too, 0 means that
// the shot has no program and -2 that its program was not found.
int programId(const MotionScript* p) {
  if (!p) return 0;
  for (int id = 1; id < 100; ++id)
    if (getMotionScript(static_cast<uint16_t>(id)) == p) return id;
  return -2;
}

// Shorthands for the table.
Shot blink(int speed, int dir, int script, int grow = 0, int blit = 0) {
  // Spread is fixed at 0 and the image at 4, so cases that need a range of headings write the Shot
  // out in full.
  return {typeid(BlinkBullet), speed, dir, 0, script, 4, grow, blit};
}
// Headings start at first and go on by step: fan(5, 240, 12) gives 240, 252, 264, 276 and 288.
// With step 0 it yields n equal shots, which is how the table counts shots whose headings are
// random.
std::vector<Shot> fan(int n, int first, int step, std::function<Shot(int dir)> one) {
  std::vector<Shot> v;
  // Adding 360 before the remainder keeps a heading from -360 upward within 0 to 359; 330 + 60
  // becomes 30.
  for (int i = 0; i < n; ++i) v.push_back(one((first + step * i + 360) % 360));
  return v;
}
// The second argument is a count, not the last speed: speeds(6, 4, ...) gives 6, 7, 8 and 9.
std::vector<Shot> speeds(int first, int n, std::function<Shot(int speed)> one) {
  std::vector<Shot> v;
  for (int i = 0; i < n; ++i) v.push_back(one(first + i));
  return v;
}
// Duplicates are kept on purpose. The NORMAL volley of gun 28 joins the same four speeds twice and
// so asks for eight shots, two at each speed.
std::vector<Shot> join(std::vector<std::vector<Shot>> parts) {
  std::vector<Shot> v;
  for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
// The last frame is included when the step lands on it: range(100, 190, 30) gives 100, 130, 160
// and 190. The step must be positive, or the loop would not end.
std::vector<int> range(int first, int last, int step) {
  std::vector<int> v;
  for (int f = first; f <= last; f += step) v.push_back(f);
  return v;
}

// Joins separate bursts into one frame list, so that range(72, 96, 4) and range(172, 196, 4) can
// share one shot list: seven frames in each burst, fourteen in all.
std::vector<int> frames(std::vector<std::vector<int>> parts) {
  std::vector<int> v;
  for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// The ship stands straight below every gun: aim 90.
constexpr int16_t gunX = 120, gunY = 100;

// Wraps a constructor call for a gun that rides on the carrier. The inner function is copied into
// the result, because it runs long after the helper has returned, and the gun is created when its
// case starts.
template <class T>
std::function<void(EnemyTest&, Sprite*, Sprite*[])> mounted(std::function<T*()> make) {
  return [make](EnemyTest&, Sprite* carrier, Sprite*[]) { carrier->addChildBack(make()); };
}
// Type and pattern are captured by value; a reference would point at parameters that are gone by
// the time the case runs.
std::function<void(EnemyTest&, Sprite*, Sprite*[])> gun(uint16_t type, uint16_t pattern) {
  return mounted<GunTurret>([=] { return new GunTurret(gunX, gunY, type, pattern); });
}
std::function<void(EnemyTest&, Sprite*, Sprite*[])> laserGun(uint16_t angle) {
  return mounted<LaserTurret>([=] { return new LaserTurret(gunX, gunY, 58, angle); });
}
std::function<void(EnemyTest&, Sprite*, Sprite*[])> roofGun(uint16_t pattern) {
  return mounted<RoofTurret>([=] { return new RoofTurret(gunX, gunY, pattern); });
}
// A projectile flies in list 9, which is not watched.
std::function<void(EnemyTest&, Sprite*, Sprite*[])> flying(std::function<Sprite*(Scene*)> make) {
  // The current scene is read when the case starts, not when the table is built. The projectile
  // itself stays out of the collected shots because list 9 is not searched, yet it has to be
  // deleted at the end of the case.
  return [make](EnemyTest&, Sprite*, Sprite* lists[]) { lists[9]->addChild(make(currentScene), 1); };
}
// The bullet does not move by itself, having speed 0, and heads 90.
std::function<Sprite*(Scene*)> timed(uint16_t pattern) {
  return [pattern](Scene* scene) {
    auto* b = new TimedBullet(gunX, gunY, 0, 90, pattern, 25, 10);
    // Set relative to the scene time at creation, so the time must be reset before the case makes
    // its object: 1000 + 15 is 1015, which the table expects as frame 15.
    b->burstTime = static_cast<uint16_t>(scene->time + 15);
    return static_cast<Sprite*>(b);
  };
}

// Image, size change and blit mode are left open; what these cases pin down is which class is
// fired for which angle, at speed 20.
Shot laser(std::type_index cls, int dir) { return {cls, 20, dir, 0, 0, any, any, any}; }
Shot missile() { return {typeid(EnemyMissile), 2, 90, 0, 0, 60, any, any}; }

// The scene time starts at 1000, so frame f is time 1000 + f: time & 63 is 0
// at frames 24, 88, 152, 10 at 34, 98, 162 and 20 at 44, 108, 172.
const std::vector<Case> cases = {
    {"GunTurret 26 pattern 0", 200, 1, gun(26, 0), {{{100, 200}, 4, {blink(6, 90, 0, -4, 4)}}}},
    {"GunTurret 27 pattern 0", 200, 1, gun(27, 0), {{{100, 200}, 4, {blink(6, 90, 0), blink(7, 90, 0), blink(8, 90, 0)}}}},
    {"GunTurret 28 pattern 0 NORMAL", 200, 1, gun(28, 0),
     {{{100, 200}, 4,
       join({speeds(6, 4, [](int v) { return blink(v, 90, 0); }), speeds(6, 4, [](int v) { return blink(v, 90, 0); })})}}},
    {"GunTurret 28 pattern 0 HARD", 200, 2, gun(28, 0),
     {{{100, 200}, 4,
       join({{blink(6, 90, 0), blink(7, 90, 0), blink(8, 90, 0), blink(9, 90, 0)},
             {blink(6, 90, 0), blink(7, 90, 0), blink(8, 90, 0), blink(9, 90, 0)},
             {blink(6, 60, 0), blink(7, 60, 0), blink(8, 60, 0), blink(9, 60, 0)},
             {blink(6, 120, 0), blink(7, 120, 0), blink(8, 120, 0), blink(9, 120, 0)}})}}},
    {"GunTurret 26 pattern 1", 200, 1, gun(26, 1),
     {{frames({range(72, 96, 4), range(172, 196, 4)}), 10, {blink(10, 90, 29)}}}},
    {"GunTurret 27 pattern 2", 200, 1, gun(27, 2), {{range(100, 200, 20), 4, {blink(6, 90, 0, -4, 4)}}}},
    {"GunTurret 29 pattern 0", 200, 1, gun(29, 0),
     {{{100, 160}, 4, fan(12, 15, 30, [](int d) { return Shot{typeid(SpinBullet), 8, d, 0, 0, 3, 0, 0}; })},
      {{130, 190}, 4, fan(12, 0, 30, [](int d) { return Shot{typeid(SpinBullet), 8, d, 0, 0, 3, 0, 0}; })}}},
    {"GunTurret 29 pattern 1", 200, 1, gun(29, 1), {{{100, 180}, 4, fan(5, 82, 4, [](int d) { return blink(10, d, 29); })}}},
    {"GunTurret 29 pattern 2", 200, 1, gun(29, 2),
     {{range(100, 190, 30), 4, fan(5, 74, 8, [](int d) { return blink(8, d, 29, -2, 4); })}}},
    // Times 1120-1128 and 1184-1192 have bit 32 set (start 0), 1152-1160 clear (start 15).
    {"GunTurret 29 pattern 3", 200, 1, gun(29, 3),
     {{frames({range(120, 128, 2), range(184, 192, 2)}), 4,
       fan(12, 0, 30, [](int d) { return Shot{typeid(SpinBullet), 8, d, 0, 29, 3, 0, 0}; })},
      {range(152, 160, 2), 4, fan(12, 15, 30, [](int d) { return Shot{typeid(SpinBullet), 8, d, 0, 29, 3, 0, 0}; })}}},
    {"LaserTurret 0", 200, 1, laserGun(0), {{{100, 150, 200}, 4, {laser(typeid(Laser), 0)}}}},
    {"LaserTurret 45", 200, 1, laserGun(45), {{{100, 150, 200}, 4, {laser(typeid(DiagonalLaser), 45)}}}},
    {"LaserTurret 90", 200, 1, laserGun(90), {{{100, 150, 200}, 4, {laser(typeid(Laser), 90)}}}},
    {"LaserTurret 135", 200, 1, laserGun(135), {{{100, 150, 200}, 4, {laser(typeid(DiagonalLaser), 135)}}}},
    {"LaserTurret 180", 200, 1, laserGun(180), {{{100, 150, 200}, 4, {laser(typeid(Laser), 180)}}}},
    {"LaserTurret 30", 200, 1, laserGun(30), {}},
    // The flame swings about the ship (90, 91, 90, ...) with 0-7 degrees of flicker on
    // top; made at speed 26, a puff has slowed by one in its own first update.
    {"RoofTurret pattern 0", 200, 1, roofGun(0),
     {{range(1, 200, 1), 4, {{typeid(FlamePuff), 25, 90, 8, 0, 23, any, any}}}}},
    {"RoofTurret pattern 1", 200, 1, roofGun(1),
     {{{24, 88, 152}, 4, fan(5, 30, 30, [](int d) { return blink(10, d, 29, -2, 4); })}}},
    {"RoofTurret pattern 2", 200, 1, roofGun(2), {{{44, 108, 172}, 4, {missile()}}}},
    {"RoofTurret pattern 3", 200, 1, roofGun(3),
     {{{24, 88, 152}, 10, fan(5, 30, 30, [](int d) { return Shot{typeid(Bullet), 10, d, 0, 29, 25, 2, 4}; })}}},
    {"RoofTurret pattern 4", 200, 1, roofGun(4), {{{34, 98, 162}, 4, {missile()}}}},

    // Bursting bullets, fired heading 90 from (120, 100).
    {"SplitBullet pattern 0", 30, 1, flying([](Scene*) { return new SplitBullet(gunX, gunY, 3, 90, 0, 25); }),
     {{{25}, 4,
       join({fan(8, 0, 0, [](int) { return blink(8, any, 29, -2, 4); }),
             fan(6, 0, 0, [](int) { return blink(9, any, 29, -3, 4); }),
             fan(5, 0, 0, [](int) { return blink(10, any, 29, -4, 4); })})}}},
    {"SplitBullet pattern 1", 30, 1, flying([](Scene*) { return new SplitBullet(gunX, gunY, 3, 90, 1, 25); }),
     {{{25}, 4,
       join({fan(2, 0, 0, [](int) { return Shot{typeid(BlinkBullet), 2, 86, 7, 28, 4, -1, 0}; }),
             fan(2, 0, 0, [](int) { return Shot{typeid(BlinkBullet), 4, 86, 7, 28, 4, -2, 0}; }),
             fan(2, 0, 0, [](int) { return Shot{typeid(BlinkBullet), 6, 86, 7, 28, 4, -3, 0}; }),
             fan(2, 0, 0, [](int) { return Shot{typeid(BlinkBullet), 8, 86, 7, 28, 4, -4, 0}; }),
             fan(2, 0, 0, [](int) { return Shot{typeid(BlinkBullet), 10, 86, 7, 28, 4, -4, 0}; })})}}},
    {"SplitBullet pattern 2", 30, 1, flying([](Scene*) { return new SplitBullet(gunX, gunY, 3, 90, 2, 25); }),
     {{{25}, 4, speeds(4, 8, [](int v) { return Shot{typeid(BlinkBullet), v, 180, 0, 0, 4, -3, 0}; })}}},
    {"SplitBullet pattern 3", 30, 1, flying([](Scene*) { return new SplitBullet(gunX, gunY, 3, 90, 3, 25); }),
     {{{25}, 4, speeds(4, 8, [](int v) { return Shot{typeid(BlinkBullet), v, 0, 0, 0, 4, -3, 1}; })}}},
    {"EmitterBullet type 3", 30, 1, flying([](Scene*) { return new EmitterBullet(gunX, gunY, 4, 90, 3, 25); }),
     {{{1, 9, 17, 25}, 4, fan(5, 240, 12, [](int d) { return blink(8, d, 28, -3, 4); })}}},
    {"EmitterBullet type 4", 30, 1, flying([](Scene*) { return new EmitterBullet(gunX, gunY, 4, 90, 4, 25); }),
     {{{1, 9, 17, 25}, 10, fan(8, 222, 12, [](int d) { return blink(8, d, 29, -3, 4); })}}},
    {"TimedBullet pattern 0", 20, 1, flying(timed(0)),
     {{{15}, 10, {blink(12, 180, 29, -3, 1), blink(9, 180, 29, -3, 1), blink(12, 0, 29, -3, 1), blink(9, 0, 29, -3, 1)}}}},
    {"TimedBullet pattern 1", 20, 1, flying(timed(1)),
     {{{15}, 10, {blink(12, 90, 29, -3, 1), blink(9, 90, 29, -3, 1), blink(12, 90, 29, -3, 1), blink(9, 90, 29, -3, 1)}}}},
    {"TimedBullet pattern 2", 20, 1, flying(timed(2)), {{{15}, 10, fan(12, 0, 30, [](int d) { return blink(12, d, 29, -3, 3); })}}},
    // Scene time 1015 at the burst: 1015 & 31 is 23.
    {"TimedBullet pattern 3", 20, 1, flying(timed(3)),
     {{{15}, 10,
       join({fan(6, 23, 60, [](int d) { return blink(6, d, 28, -3, 4); }),
             fan(6, 23, 60, [](int d) { return blink(7, d, 28, -3, 4); }),
             fan(6, 23, 60, [](int d) { return blink(8, d, 28, -3, 4); })})}}},
    // Made at speed 0: speeds 0-5 toward the point halfway to the ship, straight below.
    {"TimedBullet pattern 4", 20, 1, flying(timed(4)),
     {{{15}, 10,
       {blink(0, 90, 28, -3, 4), blink(1, 90, 28, -3, 4), blink(2, 90, 28, -3, 4), blink(3, 90, 28, -3, 4),
        blink(4, 90, 28, -3, 4), blink(5, 90, 28, -3, 4)}}}},
    // The final boss's mines.
    {"CrossMine 0", 180, 1, flying([](Scene*) { return new CrossMine(gunX, gunY, 0); }),
     {{{4, 8, 12, 32, 36, 40, 44, 64, 68, 72, 76, 96, 100, 104, 108, 128, 132, 136, 140, 160, 164, 168, 172}, 10,
       fan(4, 0, 90, [](int d) { return Shot{typeid(Bullet), 6, d, 0, 0, 25, -6, 5}; })},
      {{180}, 10, fan(12, 0, 0, [](int) { return Shot{typeid(Bullet), 8, any, 0, 29, 25, -3, 4}; })}}},
    {"CrossMine 45", 40, 1, flying([](Scene*) { return new CrossMine(gunX, gunY, 45); }),
     {{{4, 8, 12, 32, 36, 40}, 10, fan(4, 45, 90, [](int d) { return Shot{typeid(Bullet), 6, d, 0, 0, 25, -6, 0}; })}}},
    {"BurstMine timing out", 130, 1, flying([](Scene*) { return new BurstMine(gunX, gunY, 90, 0); }),
     {{{120}, 10, fan(24, 0, 0, [](int) { return Shot{typeid(Bullet), 8, any, 0, 29, 25, -6, 0}; })}}},
};

class FirePatterns : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    renderTarget = nullptr;  // no screen for a shot to leave
  }
  // Notes every shot that came into lists 4 and 10 this frame and takes it away.
  void collect(int f, std::vector<std::pair<int, std::pair<int, Shot>>>& out) {
    // Runs after the frame has been played, so the values noted are those after a new shot's first
    // update. That is why a puff made at speed 26 is recorded with 25.
    for (int list : {4, 10}) {
      for (Sprite* s : children(lists[list])) {
        // Sparks are not volleys and go unrecorded, but they are deleted below like the rest.
        if (!dynamic_cast<HitSpark*>(s))
          out.push_back({f, {list, Shot{typeid(*s), s->speed, s->direction, 0, programId(s->script),
                                        imageId(s->imageSet), s->growW, s->blitMode}}});
        // Without this the shot would still be in the list next frame and be counted again as a
        // new one.
        delete s;
      }
    }
  }
};

}  // namespace

// Each case is checked both ways: every shot in the table must have been seen, and every shot seen
// must be in the table. Cases share one scene, so each sets its own starting state and clears up
// after itself.
TEST_F(FirePatterns, EachGunAndProjectileFiresItsVolleysOnTheirFrames) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the object is made and kept through the run, since the same gun may fire more on
    // a higher setting: gun 28 fires 8 shots at 1 and 16 at 2.
    difficulty = c.difficulty;
    scene->time = 1000;
    // A plain sprite in list 3 that the turrets hang on. Cases with a flying projectile get one
    // too and leave it unused.
    Sprite* carrier = place(new Sprite(0, 0, 0, 0, 0, 0), 3);
    c.make(*this, carrier, lists);
    // Each entry is the frame, then the list and the shot.
    std::vector<std::pair<int, std::pair<int, Shot>>> seen;
    for (int f = 1; f <= c.frames; ++f) {
      frame();
      collect(f, seen);
    }
    // Runs parallel to the shots seen. A shot can answer for one table entry alone, so missing
    // duplicates are noticed.
    std::vector<bool> used(seen.size(), false);
    for (const Volley& v : c.volleys)
      for (int f : v.frames)
        for (const Shot& want : v.shots) {
          // Takes the first free shot that fits and does not go back on the choice. Open entries
          // sharing a frame and list should therefore not overlap with stricter ones; the random
          // bursts of the split bullet are kept apart by their speeds 8, 9 and 10.
          bool found = false;
          for (std::size_t i = 0; i < seen.size() && !found; ++i)
            if (!used[i] && seen[i].first == f && seen[i].second.first == v.list && matches(want, seen[i].second.second))
              used[i] = found = true;
          EXPECT_TRUE(found) << c.name << ": frame " << f << " lacks, in list " << v.list << ", a " << describe(want);
        }
    // Whatever no table entry claimed is a shot too many, on a wrong frame or in a wrong list.
    for (std::size_t i = 0; i < seen.size(); ++i)
      EXPECT_TRUE(used[i]) << c.name << ": frame " << seen[i].first << " fires, into list " << seen[i].second.first
                           << ", an unlooked-for " << describe(seen[i].second.second);
    // Carrier, projectile and leftover shots go before the next case, or they would fire into its
    // count.
    delete carrier;
    for (int list : {9, 10, 4})
      for (Sprite* s : children(lists[list])) delete s;
  }
  // The setting is global, so it is put back to 1 for tests that follow in the same process.
  difficulty = 1;
}
