#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "engine/physics/TriggerPass.h"

namespace tw {

/// A synthetic peak-load crowd for measuring and checking the trigger pass, shared by its tests
/// and its benchmark. The player wanders near the origin with a contact and a pickup collider.
/// 600 enemies stream in from the rim of a 48 x 30 field round the player, each settling on its
/// own place of the ellipse inside it and circling there, a tenth of them swarming close in. 200
/// piercing projectiles fly outward from the player, and 500 gems lie scattered, bobbing, some
/// drawn in by the pickup field. Everything moves every frame; an enemy felled by the player's
/// weapons, a projectile out of range and a gem picked up come back elsewhere as new colliders
/// with fresh ids. About a thousand pairs overlap in a frame. The enemies are on their own layer,
/// `kEnemyLayer`, so that a pass may be told they never need to meet each other; everything else
/// is on layer 0.
///
/// `scale` multiplies every crowd (enemies, projectiles, gems) and the field's area with them, so
/// the crowd keeps its density: the scene at scale 10 is ten of today's peaks side by side, for
/// measuring how the pass grows.
///
/// Deterministic for a seed: it draws from std::mt19937 through its own uniform mapping (the
/// standard distributions differ between libraries) and uses only arithmetic and square roots.
class PeakTriggerScene {
 public:
  static constexpr int kEnemyCount = 600;
  static constexpr int kProjectileCount = 200;
  static constexpr int kGemCount = 500;
  static constexpr int kPlayerContact = 0;
  static constexpr int kPlayerPickup = 1;
  static constexpr int kFirstEnemy = 2;
  static constexpr int kFirstProjectile = kFirstEnemy + kEnemyCount;
  static constexpr int kFirstGem = kFirstProjectile + kProjectileCount;
  static constexpr int kColliderCount = kFirstGem + kGemCount;

  static constexpr float kFrameSeconds = 1.0f / 60.0f;
  static constexpr float kHalfWidth = 24.0f;
  static constexpr float kHalfHeight = 15.0f;
  static constexpr float kContactRadius = 0.5f;
  static constexpr float kPickupRadius = 2.5f;
  static constexpr float kGemRadius = 0.2f;
  static constexpr uint32_t kEnemyLayer = 1;

  explicit PeakTriggerScene(uint32_t seed = 1302u, int scale = 1)
      : rng_(seed),
        scale_(std::max(scale, 1)),
        spread_(std::sqrt(static_cast<float>(scale_))),
        firstProjectile_(kFirstEnemy + kEnemyCount * scale_),
        firstGem_(firstProjectile_ + kProjectileCount * scale_),
        colliderCount_(firstGem_ + kGemCount * scale_),
        halfWidth_(kHalfWidth * spread_),
        halfHeight_(kHalfHeight * spread_),
        projectileRange_(kProjectileRange * spread_) {
    proxies_.resize(static_cast<size_t>(colliderCount_));
    motion_.resize(static_cast<size_t>(colliderCount_));
    proxies_[kPlayerContact] = {NextId(), 0.0f, 0.0f, kContactRadius};
    proxies_[kPlayerPickup] = {NextId(), 0.0f, 0.0f, kPickupRadius};
    PickWaypoint();
    for (int i = kFirstEnemy; i < firstProjectile_; ++i) {
      proxies_[i].layer = kEnemyLayer;
      proxies_[i].radius = Uniform(0.3f, 0.6f);
      SpawnEnemy(i);
    }
    for (int i = firstProjectile_; i < firstGem_; ++i) {
      // Mostly small shots with a few big ones.
      const float u = Uniform(0.0f, 1.0f);
      proxies_[i].radius = 0.2f + 0.8f * u * u;
      SpawnProjectile(i, Uniform(0.0f, projectileRange_));
    }
    for (int i = firstGem_; i < colliderCount_; ++i) {
      proxies_[i].radius = kGemRadius;
      SpawnGem(i);
    }
    // Enemies all start on the rim; let the crowd settle before anyone measures.
    for (int f = 0; f < kWarmUpFrames; ++f) Advance();
  }

  /// This frame's colliders; slot k is always the same kind of collider with the same radius,
  /// though its id changes whenever it comes back as a new one.
  std::span<const TriggerProxy> Proxies() const { return proxies_; }
  /// The crowds' multiple (1 for today's peak).
  int Scale() const { return scale_; }

  /// Moves everything by one 1/60 s frame.
  void Advance() {
    MovePlayer();
    const float px = proxies_[kPlayerContact].x;
    const float py = proxies_[kPlayerContact].y;
    const float dt = kFrameSeconds;

    for (int i = kFirstEnemy; i < firstProjectile_; ++i) {
      TriggerProxy& e = proxies_[i];
      const Motion& m = motion_[i];
      // The player's weapons thin the crowd at a steady rate; the fallen come back on the rim.
      if (Uniform(0.0f, 1.0f) < kEnemyDeathChance) {
        SpawnEnemy(i);
        continue;
      }
      const float dx = px - e.x;
      const float dy = py - e.y;
      const float d = std::max(std::sqrt(dx * dx + dy * dy), 1e-3f);
      const float ux = dx / d;
      const float uy = dy / d;
      // Each enemy closes in to its own place on an ellipse round the player, the field's shape,
      // and then circles there, so the crowd covers the field but thickens near the player.
      const float ex = dx * (1.0f / halfWidth_);
      const float ey = dy * (1.0f / halfHeight_);
      const float e2 = std::max(ex * ex + ey * ey, 1e-6f);
      const float hold = m.hold * d / std::sqrt(e2);  // the ellipse's radius this way round
      const float closing = d > hold ? m.speed : (d - hold) * kEnemyRingStiffness;
      const float circling = m.speed * m.drift;
      e.x += (ux * closing - uy * circling) * dt;
      e.y += (uy * closing + ux * circling) * dt;
    }

    for (int i = firstProjectile_; i < firstGem_; ++i) {
      TriggerProxy& p = proxies_[i];
      p.x += motion_[i].vx * dt;
      p.y += motion_[i].vy * dt;
      const float dx = p.x - px;
      const float dy = p.y - py;
      if (dx * dx + dy * dy > projectileRange_ * projectileRange_) SpawnProjectile(i, 0.0f);
    }

    for (int i = firstGem_; i < colliderCount_; ++i) {
      TriggerProxy& g = proxies_[i];
      Motion& m = motion_[i];
      const float dx = px - g.x;
      const float dy = py - g.y;
      const float d2 = dx * dx + dy * dy;
      if (d2 < kGemCollected * kGemCollected) {
        SpawnGem(i);
        continue;
      }
      const float field = kPickupRadius + kGemRadius;
      if (d2 < field * field) {
        const float d = std::sqrt(d2);
        g.x += dx / d * kGemPullSpeed * dt;
        g.y += dy / d * kGemPullSpeed * dt;
      } else {
        // A slow bob: the drift velocity turns a little each frame.
        const float vx = m.vx * kBobCos - m.vy * kBobSin;
        const float vy = m.vx * kBobSin + m.vy * kBobCos;
        m.vx = vx;
        m.vy = vy;
        g.x += vx * dt;
        g.y += vy * dt;
      }
    }
  }

 private:
  struct Motion {
    float vx = 0.0f, vy = 0.0f;                     // projectiles and gems
    float speed = 0.0f, drift = 0.0f, hold = 0.0f;  // enemies
  };

  static constexpr int kWarmUpFrames = 600;
  static constexpr float kPlayerSpeed = 3.0f;
  static constexpr float kWanderHalfSize = 5.0f;
  static constexpr float kEnemyDeathChance = 0.002f;
  static constexpr float kEnemySwarmShare = 0.1f;
  static constexpr float kEnemySwarmMin = 0.04f;
  static constexpr float kEnemySwarmMax = 0.15f;
  static constexpr float kEnemyRingStiffness = 2.0f;
  static constexpr float kProjectileRange = 20.0f;
  static constexpr float kGemCollected = 0.4f;
  static constexpr float kGemPullSpeed = 8.0f;
  static constexpr float kGemHalfWidth = 24.0f;
  static constexpr float kGemHalfHeight = 15.0f;
  static constexpr float kProjectileMinSpeed = 8.0f;
  static constexpr float kProjectileMaxSpeed = 14.0f;
  static constexpr float kBobCos = 0.99802673f;  // a turn of 2 pi / 100 per frame
  static constexpr float kBobSin = 0.06279052f;

  // Uniform in [lo, hi) from the top 24 bits.
  float Uniform(float lo, float hi) {
    const float u = static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f);
    return lo + (hi - lo) * u;
  }

  // Ids look like a game's: stable, unique, far from dense. Multiplying by an odd constant is a
  // bijection on 32 bits, so consecutive serials never collide.
  uint32_t NextId() { return (serial_++ + 1u) * 2654435761u; }

  void UnitDirection(float& x, float& y) {
    float d2;
    do {
      x = Uniform(-1.0f, 1.0f);
      y = Uniform(-1.0f, 1.0f);
      d2 = x * x + y * y;
    } while (d2 > 1.0f || d2 < 1e-4f);
    const float d = std::sqrt(d2);
    x /= d;
    y /= d;
  }

  void PickWaypoint() {
    waypointX_ = Uniform(-kWanderHalfSize, kWanderHalfSize);
    waypointY_ = Uniform(-kWanderHalfSize, kWanderHalfSize);
  }

  void MovePlayer() {
    TriggerProxy& c = proxies_[kPlayerContact];
    const float dx = waypointX_ - c.x;
    const float dy = waypointY_ - c.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float step = kPlayerSpeed * kFrameSeconds;
    if (d <= step) {
      c.x = waypointX_;
      c.y = waypointY_;
      PickWaypoint();
    } else {
      c.x += dx / d * step;
      c.y += dy / d * step;
    }
    proxies_[kPlayerPickup].x = c.x;
    proxies_[kPlayerPickup].y = c.y;
  }

  // On a random point of the field's rim, around the player.
  void SpawnEnemy(int i) {
    TriggerProxy& e = proxies_[i];
    e.id = NextId();
    const float px = proxies_[kPlayerContact].x;
    const float py = proxies_[kPlayerContact].y;
    const float t = Uniform(0.0f, 2.0f * (halfWidth_ + halfHeight_));
    const float side = Uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
    if (t < 2.0f * halfWidth_) {
      e.x = px - halfWidth_ + t;
      e.y = py + side * halfHeight_;
    } else {
      e.x = px + side * halfWidth_;
      e.y = py - halfHeight_ + (t - 2.0f * halfWidth_);
    }
    Motion& m = motion_[i];
    m.speed = Uniform(1.5f, 3.0f);
    m.drift = Uniform(-0.6f, 0.6f);
    // Most of the crowd spreads evenly over the ellipse (that is what the square root does); a
    // few swarm in close round the player.
    if (Uniform(0.0f, 1.0f) < kEnemySwarmShare) {
      m.hold = Uniform(kEnemySwarmMin, kEnemySwarmMax);
    } else {
      m.hold = std::sqrt(Uniform(kEnemySwarmMax * kEnemySwarmMax, 1.0f));
    }
  }

  void SpawnProjectile(int i, float travelled) {
    TriggerProxy& p = proxies_[i];
    p.id = NextId();
    float ux, uy;
    UnitDirection(ux, uy);
    const float speed = Uniform(kProjectileMinSpeed, kProjectileMaxSpeed);
    p.x = proxies_[kPlayerContact].x + ux * travelled;
    p.y = proxies_[kPlayerContact].y + uy * travelled;
    motion_[i].vx = ux * speed;
    motion_[i].vy = uy * speed;
  }

  void SpawnGem(int i) {
    TriggerProxy& g = proxies_[i];
    g.id = NextId();
    g.x = Uniform(-kGemHalfWidth * spread_, kGemHalfWidth * spread_);
    g.y = Uniform(-kGemHalfHeight * spread_, kGemHalfHeight * spread_);
    float ux, uy;
    UnitDirection(ux, uy);
    const float speed = Uniform(0.05f, 0.2f);
    motion_[i].vx = ux * speed;
    motion_[i].vy = uy * speed;
  }

  std::mt19937 rng_;
  int scale_;
  float spread_;  // the field's edge multiple, the square root of the scale
  int firstProjectile_, firstGem_, colliderCount_;
  float halfWidth_, halfHeight_, projectileRange_;
  uint32_t serial_ = 0;
  float waypointX_ = 0.0f, waypointY_ = 0.0f;
  std::vector<TriggerProxy> proxies_;
  std::vector<Motion> motion_;
};

}  // namespace tw
