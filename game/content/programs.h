// Motion programs that no one class owns: the game-over texts, bullet speed
// curves, the crater's smoke and wreck, and the paths of air and ground craft.
#pragma once

// Programs 13 and 14 (game-over text and echo), 17 and 18 (crater smoke and
// wreck), 28, 29 and 30 (bullet speed curves), 43 (a weaving air enemy) and
// 51-54 (ground craft entries).
void registerCommonPrograms();
