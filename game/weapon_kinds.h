// Registration of the player's shots and the links that let other families
// make the player's missiles, drop items and place item carriers.
#pragma once

// Object kinds 19, 33, 40 and 43.
void registerWeaponKinds();
// The weapon programs are reached through weaponProgram; this builds them.
void registerWeaponPrograms();
// Points the seams of the enemies and structures at the weapons and items.
void connectPlayerWeapons();
