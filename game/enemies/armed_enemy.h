// The ground and air craft whose guns, hit points and crater follow from the
// picture they carry (image sets 16, 17, 31, 39, 40 and 41).
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class ArmedEnemy : public Sprite {
 public:
  ArmedEnemy(int16_t x, int16_t y, int16_t speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId);
  bool update() override;
  void onEvent(Sprite* sender, int code) override;  // any call is a death

  uint16_t imageId = 0;  // the construction image: it picks guns, volleys and crater
  uint16_t age = 0;
};

// Object kind 21; the fifth value is ignored.
Sprite* createArmedEnemy(int x, int y, int speed, uint16_t direction, uint16_t scriptId, uint16_t imageSetId,
                         uint16_t);

// The crater pair with a crater stretched by (growW, growH): smoke Emitter
// (program 17) into smokeList, crater picture into craterList.
void addStretchedCrater(int16_t x, int16_t y, int growW, int growH, int smokeList, int craterList);

namespace armed_programs {
extern const MotionScript heavyBurstGun;   // image 39 across the path: three aimed blink shots
extern const MotionScript heavyCourse;     // image 39: speeds up, stops, silences its guns
extern const MotionScript tankPincerGun;   // image 40: closing pairs of spin bullets
extern const MotionScript tankSpiralGun;   // image 40: a turning stream of blink bullets
extern const MotionScript tankCourse;      // image 40: slow and fast, then stops and silences
}  // namespace armed_programs
