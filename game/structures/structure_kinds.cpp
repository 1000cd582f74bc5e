/*
 * Connects object kind numbers to the functions that build ground structures and scenery, so the
 * registry can create an object from its number. The factories share one signature, a position and
 * five parameters, and leave the parameters they do not use unnamed.
 */
#include "game/structures/structure_kinds.h"

#include "engine/registry.h"
#include "game/structures/bridge.h"
#include "game/structures/columns.h"
#include "game/structures/pylon.h"
#include "game/structures/structure_recipes.h"
#include "game/structures/tiled_strip.h"

// Kind 18 is taken by the background layer, which is registered separately, so a number added here
// must not clash with it.
void registerStructureKinds() {
  registerObjectKind(8, createStructure8);
  registerObjectKind(9, createStructure9);
  registerObjectKind(10, createStructure10);
  registerObjectKind(11, createStructure11);
  registerObjectKind(12, createStructure12);
  registerObjectKind(13, createStructure13);
  registerObjectKind(14, createStructure14);
  registerObjectKind(15, createStructure15);
  registerObjectKind(16, createBridge);
  registerObjectKind(26, createStructure26);
  registerObjectKind(27, createStructure27);
  registerObjectKind(30, createPylon);
  registerObjectKind(31, createTiledStrip);
  registerObjectKind(32, createStructure32);
  registerObjectKind(34, createStructure34);
  registerObjectKind(35, createStructure35);
  registerObjectKind(37, createStructure37);
  registerObjectKind(48, createColumnWave);
  registerObjectKind(50, createStructure50);
  registerObjectKind(54, createStructure54);
  registerObjectKind(55, createStructure55);
  registerObjectKind(56, createStructure56);
  registerObjectKind(57, createStructure57);
  registerObjectKind(58, createStructure58);
}
