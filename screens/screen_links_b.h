// The screens that the result, game-over, ending and name-entry screens hand
// over to but that live elsewhere, and the plain background they share. Each
// is set once at start-up; while one is null that way out stays closed (the
// screen waits where it is) and the background falls back to a plain fill.
#pragma once

class Scene;
class Sprite;

namespace screenLinks {

inline Scene* (*titleScreen)() = nullptr;       // the main menu
inline Scene* (*highScoreScreen)() = nullptr;   // the TOP-10 tables
inline Scene* (*replayListScreen)() = nullptr;  // the list of recorded games
// A new near-black full-screen background, placed first in a screen's tree.
inline Sprite* (*backgroundFill)() = nullptr;

}  // namespace screenLinks

// The background of the hook, or a sprite that clears the render target to the
// same near-black.
Sprite* newScreenBackground();
