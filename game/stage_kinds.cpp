/*
 * Binds kind 18 to its factory, then prepares the background layers.
 */
#include "game/stage_kinds.h"

#include "engine/registry.h"
#include "game/background_layer.h"

void registerStageKinds() {
  registerObjectKind(18, createBackgroundLayer);
  prepareBackgroundLayers();
}
