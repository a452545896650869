/*
 * Keeps boxes first come, first served: a refused label leaves the list unchanged, so the call
 * order decides which labels survive.
 */
#include "gui/views/label_places.h"

bool LabelPlaces::Take(int x, int y, int w, int h) {
  constexpr long long kGap = 2;
  for (const Box& b : boxes_)
    if (x < b.x + static_cast<long long>(b.w) + kGap && b.x < x + static_cast<long long>(w) + kGap &&
        y < b.y + static_cast<long long>(b.h) + kGap && b.y < y + static_cast<long long>(h) + kGap)
      return false;
  boxes_.push_back({x, y, w, h});
  return true;
}
