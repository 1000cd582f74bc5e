// The object kinds the engine provides itself.
#pragma once

// Kinds 0-7: Bullet, BlinkBullet, SpinBullet, Beam, Burst, Emitter, Formation, TextSprite.
void registerEngineObjectKinds();
