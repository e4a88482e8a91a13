#include "game/weapons/Register.h"

#include "engine/scene/Template.h"
#include "game/weapons/CircularAngleDifferProjectile.h"
#include "game/weapons/CircularProjectile.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/PositionProjectile.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/ReflectingProjectile.h"
#include "game/weapons/ReflectionEnemyProjectile.h"
#include "game/weapons/WeaponAudioClip.h"
#include "game/weapons/Whip.h"
#include "game/weapons/WhipProjectile.h"

void RegisterWeaponComponents() {
  tw::ComponentRegistry::Add<WeaponAudioClip>("WeaponAudioClip");
  tw::ComponentRegistry::Add<Whip>("Whip");
  tw::ComponentRegistry::Add<Projectile>("Projectile");
  tw::ComponentRegistry::Add<DirectionalProjectile>("DirectionalProjectile");
  tw::ComponentRegistry::Add<CircularProjectile>("CircularProjectile");
  tw::ComponentRegistry::Add<CircularAngleDifferProjectile>("CircularAngleDifferProjectile");
  tw::ComponentRegistry::Add<ReflectingProjectile>("ReflectingProjectile");
  tw::ComponentRegistry::Add<PositionProjectile>("PositionProjectile");
  tw::ComponentRegistry::Add<WhipProjectile>("WhipProjectile");
  tw::ComponentRegistry::Add<ReflectionEnemyProjectile>("ReflectionEnemyProjectile");
}
