/*
 * Runs a firing pattern described by template data. Activate plays the sound, starts a volley and
 * schedules the next activation. Volley calls FireOne for each shot, which turns the pattern into
 * an angle and perhaps a target point, and Place then applies these according to the movement
 * component it finds. Angles are radians in FireOne and Place, while the settings angle, turn and
 * spread are degrees.
 */
#include "game/weapons/StandInWeapon.h"

#include <cmath>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameManager.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/PositionProjectile.h"
#include "game/weapons/ReflectingProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
}

void StandInWeapon::Start() {
  InitializeSpawnPool(poolSize);
  Invoke(&Weapon::Activate, startDelay);
}

void StandInWeapon::Activate() {
  if (WeaponAudioClip* audio = audioClip()) {
    if (playNotes) {
      audio->PlayNote();
    } else {
      audio->PlayCoolTimeClip(upgraded);
    }
  }
  StartCoroutine(Volley());
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void from_json(const nlohmann::json& j, StandInWeapon::LevelRow& row) {
  // A key left out of a row becomes zero, which LevelUp takes as no change.
  row.damage = j.value("damage", 0.0f);
  row.area = j.value("area", 0.0f);
  row.cool = j.value("cool", 0.0f);
  row.number = j.value("number", 0);
  row.pierce = j.value("pierce", 0);
  row.duration = j.value("duration", 0.0f);
  row.speed = j.value("speed", 0.0f);
}

int StandInWeapon::LevelUp() {
  const int reached = Weapon::LevelUp();
  const size_t row = static_cast<size_t>(reached - 2);
  // Level 2 uses row 0, so five rows cover levels 2 to 6. Below level 2 the subtraction wraps to a
  // huge index, which the first test rejects.
  if (reached < 2 || row >= levels.size()) return reached;
  const LevelRow& r = levels[row];
  if (r.damage != 0) DamageUpdate(r.damage);
  if (r.area != 0) AreaUpdate(r.area);
  if (r.cool != 0) ActivateCoolTimeUpdate(r.cool);
  if (r.number != 0) ProjectileNumberUpdate(r.number);
  if (r.pierce != 0) PenetrationUpdate(r.pierce);
  if (r.duration != 0) ProjectileDurationAdjust(r.duration);
  if (r.speed != 0) ProjectileSpeedUpdate(r.speed);
  return reached;
}

void StandInWeapon::Deactivate() {
  CancelInvoke(&Weapon::Activate);
  // This also cuts off a volley under way, so its remaining shots and its turn of the ring are
  // dropped.
  StopAllCoroutines();
}

tw::Routine StandInWeapon::Volley() {
  // The first hand-out refreshes projectileNumber from the stat sheet; later shots read it afresh.
  for (int i = 0; i == 0 || i < projectileNumber; ++i) {
    // The first shot is fired even if the number is still zero, since its hand-out is what
    // refreshes it. FireOne can therefore receive n = 0.
    FireOne(i, projectileNumber);
    // There is no wait after the last shot, so the turn below follows at once.
    if (interval > 0 && i + 1 < projectileNumber) co_await tw::WaitForSeconds{interval};
  }
  angle += turn;
}

tw::Vector2 StandInWeapon::Facing() const {
  const GameManager* gm = Run();
  const Player* p = gm != nullptr ? gm->player.Get() : nullptr;
  tw::Vector2 d = p != nullptr ? tw::Vector2{p->lastDirection.x, p->lastDirection.y} : tw::Vector2{1, 0};
  // A zero vector has no usable direction, so facing falls back to the right.
  if (d.x * d.x + d.y * d.y < 1e-10f) d = {1, 0};
  return d;
}

void StandInWeapon::FireOne(int i, int n) {
  const GameManager* gm = Run();
  const tw::Vector3 player = transform().position();
  const tw::Vector2 facing = Facing();
  float a = std::atan2(facing.y, facing.x);
  bool hasPoint = false;
  tw::Vector2 point;
  if (pattern == "Ring") {
    // Four shots from angle 0 leave at 0, 90, 180 and 270 degrees. The test on n avoids dividing
    // by zero on a first shot.
    a = (angle + 360.0f * static_cast<float>(i) / static_cast<float>(n > 0 ? n : 1)) * kDegToRad;
  } else if (pattern == "Scatter") {
    a = tw::Random::Range(0.0f, 2 * std::numbers::pi_v<float>);
    // Each axis is drawn on its own, so the points fill a square, not a circle.
    point = {player.x + tw::Random::Range(-range, range), player.y + tw::Random::Range(-range, range)};
    hasPoint = true;
  } else if (pattern == "Nearest") {
    // A closestPoint of exactly (0, 0) counts as no enemy; the shot then keeps the facing
    // direction and has no point.
    if (gm != nullptr && (gm->closestPoint.x != 0 || gm->closestPoint.y != 0)) {
      point = gm->closestPoint;
      a = std::atan2(point.y - player.y, point.x - player.x);
      hasPoint = true;
    }
  } else {
    // Fanned about the facing direction: 0, +1, -1, +2, -2 ... steps of `spread`.
    const int step = (i + 1) / 2 * (i % 2 == 1 ? 1 : -1);
    // With spread 15, shot 3 has step 2 and leaves 30 degrees to the positive side.
    a += static_cast<float>(step) * spread * kDegToRad;
  }
  const int c = copies > 1 ? copies : 1;
  for (int k = 0; k < c; ++k) {
    tw::GameObject* o = ActivateProjectile(duration, this);
    // An empty hand-out ends this shot's remaining copies, but later shots of the volley still
    // try.
    if (o == nullptr) return;
    // With two copies the second gets half a turn more, which puts it back to back with the first.
    Place(*o, a + 2 * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(c), hasPoint, point);
  }
}

void StandInWeapon::Place(tw::GameObject& o, float a, bool hasPoint, tw::Vector2 point) {
  const tw::Vector3 player = transform().position();
  // A point chosen by the pattern is kept, so copies of such a shot share it and differ only in
  // angle.
  if (!hasPoint) point = {player.x + range * std::cos(a), player.y + range * std::sin(a)};
  if (auto* d = o.GetComponent<DirectionalProjectile>()) {
    d->SetDirection(a);
    if (turnSprite) o.transform().SetLocalRotation(a / kDegToRad);
  } else if (auto* bomb = o.GetComponent<PositionProjectile>()) {
    // Without a point and with range 0 the target would be the weapon's own position, so no
    // destination is set.
    if (hasPoint || range > 0) bomb->SetDestination(point);
  } else if (o.GetComponent<ReflectingProjectile>() == nullptr) {
    // Reached by projectiles that neither fly, hop nor bounce: they are set down on the point at
    // the weapon's depth.
    o.transform().SetPosition({point.x, point.y, player.z});
    if (WeaponAudioClip* audio = audioClip()) audio->PlayProjectileClip(upgraded);
  }
}
