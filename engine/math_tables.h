// Headings in whole degrees (0 right, 90 down) and half-pixel speeds, all from
// tables built once at start-up: no floating point after that.
#pragma once

#include <cstdint>

extern uint8_t* atanTable;      // [|dy|][|dx|], 128 x 128
extern uint8_t* distanceTable;  // [i][j], 128 x 128
extern int16_t polarStepTable[46][64][2];

void initMathTables();

// Direction of (dx, dy), 0-360 (360 only for a negative dy whose table angle is 0).
uint16_t angleOf(int16_t dx, int16_t dy);
// One frame's whole-pixel move at `speed` half pixels along `angle`, carrying
// the sub-step in `phase`. Speeds above 63 count as 63, angles fold into 0-359.
void polarStep(int16_t& phase, int angle, int speed, int16_t& dx, int16_t& dy);
void polarOffset(int angle, int radius, int16_t& dx, int16_t& dy);
