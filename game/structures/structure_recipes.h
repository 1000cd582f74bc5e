// The ground structures of the stages: each factory assembles a root
// ElevatedStructure with its walls, roofs, storeys and what stands on them.
#pragma once

#include <cstdint>

#include "engine/sprites/tile_block.h"

class Sprite;

// A roof's tile rows and the image set they take their tiles from.
struct TileTable {
  const TileRow* rows;
  uint16_t rowCount;
  uint16_t imageSetId;
};

namespace tile_tables {
extern const TileTable roof4x4, cap2x2, roof6x4, roof6x6, roof6x6Left, roof6x6Right, roof8x4, pad4x4, walkLower,
    walkUpper, groundBlock;
}

// Object factories; each returns the root (a TileBlock for kind 26), or null
// when the root cannot be made.
Sprite* createStructure8(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure9(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure10(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure11(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure12(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure13(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure14(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure15(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure26(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure27(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure32(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure34(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure35(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure37(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure50(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure54(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure55(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure56(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure57(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
Sprite* createStructure58(int x, int y, int p1, uint16_t p2, uint16_t p3, uint16_t p4, uint16_t p5);
