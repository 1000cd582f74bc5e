// Item drops.
#pragma once

// Forgets when each item type was last dropped (at every stage start).
void resetItemDrops();
