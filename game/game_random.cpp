/*
 * Defines the shared gameplay sequence; seed 1 holds until seedGameRand replaces it.
 */
#include "game/game_random.h"

Random gameRandom{1};
