#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace tw {

class Transform;
class Component;
class GameObject;

enum class Ease : uint8_t { Linear, InQuad, OutQuad, InOutQuad, OutBack, OutCubic };

/// A handle to a running tween; setters chain. It reads as dead once the tween has finished,
/// been killed, or lost its target.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle& SetEase(Ease e);
  TweenHandle& SetDelay(float seconds);
  /// Run on real time instead of game time (keeps going while the game is paused).
  TweenHandle& SetUnscaled(bool unscaled = true);
  TweenHandle& OnComplete(std::function<void()> fn);
  void Kill();
  bool IsActive() const;

 private:
  friend class Tweens;
  TweenHandle(uint32_t slot, uint32_t serial) : slot_(slot), serial_(serial) {}
  uint32_t slot_ = 0;
  uint32_t serial_ = 0;
};

/// Move, scale, fade and colour over a duration, on game time unless asked otherwise. A tween
/// whose target object or component is destroyed is dropped silently. Slots are preallocated to
/// a settable capacity; past it the pool grows and says so in the debug log.
class Tweens {
 public:
  static TweenHandle Move(Transform& target, Vector3 to, float duration, bool local = false);
  static TweenHandle Scale(Transform& target, Vector3 to, float duration);
  /// Fades the alpha of a component that is Colored (sprite, image, text).
  static TweenHandle Fade(Component* target, float toAlpha, float duration);
  static TweenHandle ColorTo(Component* target, Color to, float duration);
  /// Drives any value owned by `owner` from `from` to `to`.
  static TweenHandle Value(Component* owner, float from, float to, float duration,
                           std::function<void(float)> apply);

  /// Kills every tween on this object's transform or its components.
  static void KillAll(const GameObject* target);
  static void SetCapacity(size_t capacity);
  static size_t Capacity();
  static size_t ActiveCount();
  /// Advances every tween; called by the engine once a frame after the updates.
  static void Update();
  static void Clear();

  static TweenHandle MakeHandle(uint32_t slot, uint32_t serial);  ///< internal
};

}  // namespace tw
