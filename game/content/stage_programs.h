// Programs of the stages' scenery: ground and side maps, background layers,
// the stage title and the WARNING banner.
#pragma once

void registerStagePrograms();
