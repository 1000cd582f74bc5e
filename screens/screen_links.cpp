/*
 * Creates a fresh BackgroundFill sprite for a screen at each call.
 */
#include "screens/screen_links.h"

#include "screens/title_scene.h"

Sprite* newScreenBackground() { return new BackgroundFill; }
