// The game's entries in the content registries: fonts 3 and 5-15 and fill
// styles 0-6 (object kinds and motion programs come with their classes).
#pragma once

void registerGameFonts();
void registerGameFillStyles();
