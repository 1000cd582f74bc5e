// Object kinds and motion programs of the heavy craft and ground targets.
#pragma once

// Kinds 24 (TurretCarrier), 36 (GlowTank), 38 (GroundFortress),
// 45 (Gunship or Warship) and 52 (LaserCarrier).
void registerHeavyKinds();
// The heavy craft run programs without ids (their entries, the warship's
// course and the exhaust glow are given by pointer), so nothing is registered;
// kept so every family registers the same way.
void registerHeavyPrograms();
