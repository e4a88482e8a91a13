/*
 * Simulates short-lived particles on the CPU and turns them into quads. Enabling may start a cycle
 * through Play, which emits the burst; each Update then runs Simulate, which ages, moves and
 * removes particles before emitting new ones. Drawing only reads the particle list that Simulate
 * leaves behind.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace tw {
namespace {
// Particles are decoration: they draw from their own stream, so that whether a burst plays never
// changes the game's random draws (a seed reproduces a run with or without effects).
uint64_t nextSeed = 0x9E3779B97F4A7C15ull;
}  // namespace

float ParticleSystem::Next01() {
  // The state is seeded on first use from a shared counter, so systems get different streams. The
  // low bit is forced on because an xorshift state of zero would stay zero for good.
  if (rng_ == 0) rng_ = (nextSeed += 0x9E3779B97F4A7C15ull) | 1;
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 7;
  rng_ ^= rng_ << 17;
  // The shift leaves the top 24 bits, which a float holds exactly, so the result is at least 0 and
  // strictly below 1.
  return static_cast<float>(rng_ >> 40) / static_cast<float>(1 << 24);
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  // Pooled effects replay each time they are switched on, as a fresh burst would.
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  played_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  rateCarry_ = 0;
  Emit(burst);
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
  const Vector2 origin = transform().position();
  // Particles beyond maxParticles are dropped, not postponed, and a negative count emits nothing.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // With angle 90 and spread 60 the direction falls between 60 and 120 degrees.
    const float a = (angle + (Next01() - 0.5f) * spread) * kDeg2Rad;
    const float v = speed.x + (speed.y - speed.x) * Next01();
    Particle p;
    p.position = origin;
    if (radius > 0) {
      // The square root spreads the points evenly over the disc; a plain random radius would crowd
      // them at the centre.
      const float ra = Next01() * 2 * kPi, rr = radius * std::sqrt(Next01());
      p.position += Vector2{std::cos(ra), std::sin(ra)} * rr;
    }
    p.velocity = {std::cos(a) * v, std::sin(a) * v};
    p.age = 0;
    // The lower limit keeps life above zero, since CollectQuads divides by it.
    p.life = std::max(0.01f, lifetime.x + (lifetime.y - lifetime.x) * Next01());
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() { Simulate(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Clamping stops a long step from reversing the motion: drag 5 with dt 0.3 would otherwise give
  // a factor of -0.5.
  const float keep = std::max(0.0f, 1 - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
  }
  // Dead particles go before emission so that their places count as free under maxParticles.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (!emitting_) return;
  cycleTime_ += dt;
  if (rate > 0) {
    // Only the part of the step inside the cycle counts: with duration 1, a step of 0.1 starting
    // at 0.95 adds 0.05 seconds' worth. The fraction left over waits in rateCarry_, so at rate 10
    // and dt 0.016 the first particle appears on the seventh step.
    rateCarry_ += rate * std::min(dt, std::max(0.0f, duration - (cycleTime_ - dt)));
    const int n = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(n);
    Emit(n);
  }
  if (cycleTime_ >= duration) {
    if (loop) {
      cycleTime_ = 0;
      Emit(burst);
    } else {
      emitting_ = false;
    }
  }
}

bool ParticleSystem::GetBounds(Rect& out) const {
  if (particles_.empty()) return false;
  float minX = particles_[0].position.x, maxX = minX, minY = particles_[0].position.y, maxY = minY;
  for (const Particle& p : particles_) {
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
    minY = std::min(minY, p.position.y);
    maxY = std::max(maxY, p.position.y);
  }
  // A particle's size lies between the two settings, so half of the larger one covers it at any
  // age.
  const float h = std::max(startSize, endSize) * 0.5f;
  out = {minX - h, minY - h, maxX - minX + 2 * h, maxY - minY + 2 * h};
  return true;
}

void ParticleSystem::CollectQuads(std::vector<DrawQuad>& out) const {
  const Sprite* s = sprite != nullptr ? sprite : Sprites::Dot();
  for (const Particle& p : particles_) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    const float h = Lerp(startSize, endSize, t) * 0.5f;
    if (h <= 0) continue;
    DrawQuad& q = out.emplace_back();
    q.texture = s->texture;
    q.u0 = static_cast<float>(s->x);
    q.v0 = static_cast<float>(s->y);
    q.u1 = static_cast<float>(s->x + s->w);
    q.v1 = static_cast<float>(s->y + s->h);
    q.corner[0] = {p.position.x - h, p.position.y - h};
    q.corner[1] = {p.position.x + h, p.position.y - h};
    q.corner[2] = {p.position.x + h, p.position.y + h};
    q.corner[3] = {p.position.x - h, p.position.y + h};
    q.color = Color::Lerp(startColor, endColor, t);
    // A dot 0.4 units wide showing 32 texture pixels gives 0.0125 units per pixel.
    q.pixel = {2 * h / static_cast<float>(s->w), 0};
    q.pixelUp = {0, 2 * h / static_cast<float>(s->h)};
  }
}

}  // namespace tw
