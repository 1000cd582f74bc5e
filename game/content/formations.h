// The formation programs: groups of one kind of enemy fired as a pattern, and
// the ring of gems that a group wiped out pays.
#pragma once

// Programs 70, 72-75 and 80-92 (formations) and 71 (their follow program).
void registerFormationPrograms();
