// Registration of the player's shots and their programs.
#pragma once

// Object kinds 19, 33, 40 and 43.
void registerWeaponKinds();
