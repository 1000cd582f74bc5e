// Motion programs that no one class owns: the game-over texts, bullet speed
// curves and the wreck.
#pragma once

// Programs 13 and 14 (game-over text and echo), 18 (wreck), 28, 29 and 30
// (bullet speed curves).
void registerCommonPrograms();
