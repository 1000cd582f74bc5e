// The collision test's walk over a sprite's children (the update's walk is
// updateChildRing in sprite.h).
#pragma once

#include "engine/sprite.h"

// One collision test over holder's children: visit(child) returns true on a
// hit, which ends it. It ends after the child that was last when it started:
// a sweep turns bullets into gems at the front of a list, which may be the
// list being walked, and a walk that went on until firstChild came round
// again would lap it and sweep the same bullets for ever.
template <class Visit>
bool collideChildRing(Sprite& holder, Visit&& visit) {
  Sprite* const first = holder.firstChild;
  if (!first) return false;
  Sprite* const last = first->prev;
  for (Sprite* c = first;;) {
    Sprite* n = c->next;
    if (visit(c)) return true;
    if (c == last || n == first) return false;
    c = n;
  }
}
