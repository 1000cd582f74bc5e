// The six stage builders: each makes display lists 0-11 of its stage.
#pragma once

class GameScene;

using StageBuilder = void (*)(GameScene* scene);

extern const StageBuilder stageBuilders[6];
