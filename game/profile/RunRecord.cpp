/*
 * Level-ups are scanned in ascending order, one exactly at the asked time counting; damage is
 * summed on request.
 */
#include "game/profile/RunRecord.h"

int RunRecord::LevelAt(float at) const {
  int reached = 1;
  for (float t : levelUps) {
    if (t > at) break;
    ++reached;
  }
  return reached;
}

float RunRecord::TotalDamage() const {
  float total = 0;
  for (const Damage& d : damage) {
    for (float v : d.perMinute) total += v;
  }
  return total;
}
