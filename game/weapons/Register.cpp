/*
 * Ties component classes to names, one Add call for each pair. The class is the template argument
 * and the name a separate string, so the compiler can't notice when the two disagree. In each pair
 * here they are spelled alike, and renaming a class means deciding about its string as well. A new
 * component needs its header included above and its own Add call below.
 */
#include "game/weapons/Register.h"

#include "engine/scene/Template.h"
#include "game/weapons/Aura.h"
#include "game/weapons/BombWeapon.h"
#include "game/weapons/CircleLightning.h"
#include "game/weapons/CircularAngleDifferProjectile.h"
#include "game/weapons/CircularProjectile.h"
#include "game/weapons/DaggerWeapon.h"
#include "game/weapons/GoldenStarWeapon.h"
#include "game/weapons/LightningWeapon.h"
#include "game/weapons/XCrossWeapon.h"
#include "game/weapons/WoodenCrossWeapon.h"
#include "game/weapons/MusicNoteWeapon.h"
#include "game/weapons/ShotgunWeapon.h"
#include "game/weapons/FireBoomerangWeapon.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/EyesWeapon.h"
#include "game/weapons/FairyExplosionWeapon.h"
#include "game/weapons/PositionProjectile.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/ReflectingProjectile.h"
#include "game/weapons/ReflectingSpearWeapon.h"
#include "game/weapons/ReflectionEnemy.h"
#include "game/weapons/ReflectionEnemyProjectile.h"
#include "game/weapons/SickleWeapon.h"
#include "game/weapons/TornadoWeapon.h"
#include "game/relics/Relic.h"
#include "game/relics/RelicData.h"
#include "game/weapons/WeaponAudioClip.h"
#include "game/weapons/WeaponData.h"
#include "game/weapons/Whip.h"
#include "game/weapons/Whip2.h"
#include "game/weapons/WhipProjectile.h"

void RegisterWeaponComponents() {
  // Sound and data components come first, along with the relic classes, which live in another
  // folder but are registered here too.
  tw::ComponentRegistry::Add<WeaponAudioClip>("WeaponAudioClip");
  tw::ComponentRegistry::Add<WeaponData>("WeaponData");
  tw::ComponentRegistry::Add<Relic>("Relic");
  tw::ComponentRegistry::Add<RelicData>("RelicData");
  // From here on come the weapons. Each concrete class has its own entry; the shared base Weapon
  // has none.
  tw::ComponentRegistry::Add<Whip>("Whip");
  tw::ComponentRegistry::Add<Whip2>("Whip2");
  tw::ComponentRegistry::Add<CircleLightning>("CircleLightning");
  tw::ComponentRegistry::Add<Aura>("Aura");
  tw::ComponentRegistry::Add<SickleWeapon>("SickleWeapon");
  tw::ComponentRegistry::Add<EyesWeapon>("EyesWeapon");
  tw::ComponentRegistry::Add<DaggerWeapon>("DaggerWeapon");
  tw::ComponentRegistry::Add<GoldenStarWeapon>("GoldenStarWeapon");
  tw::ComponentRegistry::Add<XCrossWeapon>("XCrossWeapon");
  tw::ComponentRegistry::Add<WoodenCrossWeapon>("WoodenCrossWeapon");
  tw::ComponentRegistry::Add<MusicNoteWeapon>("MusicNoteWeapon");
  tw::ComponentRegistry::Add<ShotgunWeapon>("ShotgunWeapon");
  tw::ComponentRegistry::Add<FireBoomerangWeapon>("FireBoomerangWeapon");
  tw::ComponentRegistry::Add<BombWeapon>("BombWeapon");
  tw::ComponentRegistry::Add<LightningWeapon>("LightningWeapon");
  tw::ComponentRegistry::Add<TornadoWeapon>("TornadoWeapon");
  tw::ComponentRegistry::Add<FairyExplosionWeapon>("FairyExplosionWeapon");
  tw::ComponentRegistry::Add<ReflectingSpearWeapon>("ReflectingSpearWeapon");
  tw::ComponentRegistry::Add<ReflectionEnemy>("ReflectionEnemy");
  // The projectiles follow. Unlike Weapon, the base Projectile is registered itself, because a
  // template may use the plain class for something that stays where its weapon puts it. Classes
  // derived from it still need entries of their own, since an entry names exactly one type.
  tw::ComponentRegistry::Add<Projectile>("Projectile");
  tw::ComponentRegistry::Add<DirectionalProjectile>("DirectionalProjectile");
  tw::ComponentRegistry::Add<CircularProjectile>("CircularProjectile");
  tw::ComponentRegistry::Add<CircularAngleDifferProjectile>("CircularAngleDifferProjectile");
  tw::ComponentRegistry::Add<ReflectingProjectile>("ReflectingProjectile");
  tw::ComponentRegistry::Add<PositionProjectile>("PositionProjectile");
  tw::ComponentRegistry::Add<WhipProjectile>("WhipProjectile");
  tw::ComponentRegistry::Add<ReflectionEnemyProjectile>("ReflectionEnemyProjectile");
}
