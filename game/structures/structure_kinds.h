// Registration of the ground structures' and scenery's object kinds.
#pragma once

// Kinds 8-16, 26, 27, 30-32, 34, 35, 37, 48, 50, 54-58.
void registerStructureKinds();
