// Registration of the stages' own object kinds.
#pragma once

// Kind 18: the background layer.
void registerStageKinds();
