/*
 * Keeps a linked list, newest first, that constructors join, destructors leave and
 * resetCarryOver() walks to restart each value.
 */
#include "engine/carry_over.h"

CarryOverValue::CarryOverValue() : next_(first_) { first_ = this; }

CarryOverValue::~CarryOverValue() {
  for (CarryOverValue** at = &first_; *at; at = &(*at)->next_)
    if (*at == this) {
      *at = next_;
      return;
    }
}

void resetCarryOver() {
  for (CarryOverValue* v = CarryOverValue::first_; v; v = v->next_) v->restart();
}
