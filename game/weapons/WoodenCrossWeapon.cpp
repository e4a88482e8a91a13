/*
 * Applies one fixed set of bonuses at each level from 2 to 7, in all damage 30, penetration 3 and
 * projectile number 2; later levels only raise the counter.
 */
#include "game/weapons/WoodenCrossWeapon.h"

int WoodenCrossWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      DamageUpdate(5);
      ActivateCoolTimeUpdate(-0.05f);
      break;
    case 3:
      DamageUpdate(5);
      PenetrationUpdate(1);
      break;
    case 4:
      ProjectileNumberUpdate(1);
      break;
    case 5:
      DamageUpdate(10);
      AreaUpdate(0.2f);
      break;
    case 6:
      PenetrationUpdate(2);
      ActivateCoolTimeUpdate(-0.05f);
      break;
    case 7:
      ProjectileNumberUpdate(1);
      DamageUpdate(10);
      break;
    default:
      break;
  }
  return level;
}
