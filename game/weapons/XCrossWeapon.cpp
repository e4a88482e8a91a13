/*
 * Maps each newly reached level from 2 to 7 to its bonuses, which sum to damage 30, penetration 3,
 * area 0.2 and projectile number 2; beyond 7 only the counter moves.
 */
#include "game/weapons/XCrossWeapon.h"

int XCrossWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      DamageUpdate(5);
      PenetrationUpdate(1);
      break;
    case 3:
      ProjectileNumberUpdate(1);
      break;
    case 4:
      DamageUpdate(10);
      AreaUpdate(0.2f);
      break;
    case 5:
      ProjectileNumberUpdate(1);
      DamageUpdate(5);
      break;
    case 6:
      DamageUpdate(10);
      ActivateCoolTimeUpdate(-0.05f);
      break;
    case 7:
      PenetrationUpdate(2);
      ActivateCoolTimeUpdate(-0.05f);
      break;
    default:
      break;
  }
  return level;
}
