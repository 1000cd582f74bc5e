/*
 * Binds the engine's factories to fixed kind numbers; SetShot operands and burst programs name
 * kinds by number, so renumbering one changes what existing programs spawn.
 */
#include "engine/sprites/engine_kinds.h"

#include "engine/registry.h"
#include "engine/sprites/bullet.h"
#include "engine/sprites/emitter.h"
#include "engine/sprites/text_sprite.h"

void registerEngineObjectKinds() {
  registerObjectKind(0, createBullet);
  registerObjectKind(1, createBlinkBullet);
  registerObjectKind(2, createSpinBullet);
  registerObjectKind(3, createBeam);
  registerObjectKind(4, createBurst);
  registerObjectKind(5, createEmitter);
  registerObjectKind(6, createFormation);
  registerObjectKind(7, createTextSprite);
}
