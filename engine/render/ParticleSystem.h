#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace tw {

/// Simple bursts: particles leave the object's position with a random speed and direction, live
/// a random time, and blend their colour and size from start to end over their life. A cycle
/// lasts `duration`: `burst` particles at its start, then `rate` a second; with `loop` it starts
/// over. Particles live in world space (they stay where they were emitted when the object moves).
/// Time is game time.
class ParticleSystem : public Renderer {
 public:
  // Pooled effects are made switched off and first play deep in a run: the room for a default
  // system's particles is taken when it is made, so that a first burst allocates nothing.
  ParticleSystem() { particles_.reserve(static_cast<size_t>(maxParticles)); }
  float duration = 1;
  bool loop = false;
  bool playOnAwake = true;
  int burst = 20;
  float rate = 0;
  Vector2 lifetime{0.4f, 0.8f};  ///< [min, max] seconds
  Vector2 speed{2, 5};           ///< [min, max] world units a second
  float angle = 90;              ///< centre of the emission cone, degrees from +x
  float spread = 360;            ///< width of the cone, degrees
  float startSize = 0.4f;
  float endSize = 0;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float gravity = 0;  ///< world units a second squared, downwards
  float drag = 0;     ///< fraction of speed lost per second
  float radius = 0;   ///< particles start anywhere within this distance of the centre
  int maxParticles = 256;
  const Sprite* sprite = nullptr;  ///< defaults to a soft dot
  /// Runs on real time, so it goes on while the game's time scale is 0 (front-end decoration).
  bool unscaledTime = false;
  TW_SETTINGS_WITH_BASE(Renderer, duration, loop, playOnAwake, burst, rate, lifetime, speed, angle, spread,
                        startSize, endSize, startColor, endColor, gravity, drag, radius, maxParticles, sprite,
                        unscaledTime)

  /// Starts a cycle (restarting one already running); particles alive keep flying.
  void Play();
  /// Ends emission; with `clear` the living particles vanish too.
  void Stop(bool clear = false);
  /// Emits `count` particles now, whether playing or not.
  void Emit(int count);
  void Clear() { particles_.clear(); }
  /// Emitting, or particles still alive.
  bool isPlaying() const { return emitting_ || !particles_.empty(); }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds into the current cycle.
  float time() const { return cycleTime_; }

  bool GetBounds(Rect& out) const override;
  void CollectQuads(std::vector<DrawQuad>& out) const override;

  /// Advances by `dt` seconds (what Update does with the frame's game time).
  void Simulate(float dt);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  struct Particle {
    Vector2 position, velocity;
    float age, life;
  };
  float Next01();
  std::vector<Particle> particles_;
  bool emitting_ = false;
  bool played_ = false;
  float cycleTime_ = 0;
  float rateCarry_ = 0;
  uint64_t rng_ = 0;
};

}  // namespace tw
