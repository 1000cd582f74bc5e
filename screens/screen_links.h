// The menus' common backdrop.
#pragma once

class Sprite;

// A new near-black full-screen background, placed first in a screen's tree.
Sprite* newScreenBackground();
