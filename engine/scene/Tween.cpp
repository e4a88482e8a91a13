/*
 * Runs timed animations of transforms, colours and plain values from one shared pool of slots. The
 * factory functions fill a slot and return a handle holding its index and serial, through which
 * the tween can be adjusted or killed. Update advances the used slots once per call, reads start
 * values when a tween begins, applies the eased value and frees the slot on completion. Callbacks
 * may start or kill tweens, so slots are looked up again by serial after user code has run.
 */
#include "engine/scene/Tween.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Colored.h"
#include "engine/scene/GameObject.h"

namespace tw {

namespace {

enum class Kind : uint8_t { Move, MoveLocal, Scale, Color, Value };

// State of one tween. The kind decides which fields matter: the vectors for transform tweens, the
// colours for colour tweens, and the floats with apply for value tweens.
struct Slot {
  bool used = false;
  uint32_t serial = 0;
  Kind kind = Kind::Move;
  Ease ease = Ease::Linear;
  bool unscaled = false;
  bool started = false;
  Ref<GameObject> object;     // transform tweens
  Ref<Component> component;   // colour and value tweens
  Vector3 fromV, toV;
  Color fromC, toC;
  float fromF = 0, toF = 0;
  bool alphaOnly = false;
  float duration = 0, delay = 0, elapsed = 0;
  std::function<void(float)> apply;
  std::function<void()> onComplete;
};

// Serials keep counting up across reuse of a slot, so a handle to a finished tween does not match
// the one that follows it there.
struct Pool {
  std::vector<Slot> slots = std::vector<Slot>(200);
  uint32_t serial = 1;
  size_t active = 0;
  size_t top = 0;  ///< no slot from here on is used: the frame's walk stops here
};
Pool& P() {
  static Pool p;
  return p;
}

// Maps progress from 0 to 1 onto the curve. InOutQuad gives 0.125 at 0.25 and 0.875 at 0.75;
// OutBack passes 1 before settling, reaching about 1.088 at 0.5.
float Eased(Ease e, float t) {
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return 1 + c3 * (t - 1) * (t - 1) * (t - 1) + c1 * (t - 1) * (t - 1);
    }
  }
  return t;
}

// Takes the lowest free slot, doubling the pool when there is none. Growth moves the slots, so
// Slot pointers and references held across this call may dangle.
TweenHandle Make(Slot init) {
  Pool& p = P();
  size_t i = 0;
  while (i < p.slots.size() && p.slots[i].used) ++i;
  if (i == p.slots.size()) {
    p.slots.resize(p.slots.size() * 2);
    LogDebug("tween capacity raised to " + std::to_string(p.slots.size()));
  }
  init.used = true;
  init.serial = p.serial++;
  p.slots[i] = std::move(init);
  ++p.active;
  p.top = std::max(p.top, i + 1);
  return Tweens::MakeHandle(static_cast<uint32_t>(i), p.slots[i].serial);
}

// Returns null for a handle whose tween has ended, which turns the handle's setters and Kill into
// no-ops. Use the pointer only until the pool can next grow.
Slot* Find(uint32_t slot, uint32_t serial) {
  Pool& p = P();
  if (slot >= p.slots.size()) return nullptr;
  Slot& s = p.slots[slot];
  return s.used && s.serial == serial ? &s : nullptr;
}

// Resetting the slot also drops its callbacks, so a tween freed early never reports completion.
// The top is left alone here and lowered at the end of Update.
void Free(Slot& s) {
  s = Slot{};
  --P().active;
}
}  // namespace

TweenHandle Tweens::MakeHandle(uint32_t slot, uint32_t serial) { return TweenHandle(slot, serial); }

TweenHandle& TweenHandle::SetEase(Ease e) {
  if (Slot* s = Find(slot_, serial_)) s->ease = e;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (Slot* s = Find(slot_, serial_)) s->delay = seconds;
  return *this;
}
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  if (Slot* s = Find(slot_, serial_)) s->unscaled = unscaled;
  return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (Slot* s = Find(slot_, serial_)) s->onComplete = std::move(fn);
  return *this;
}
void TweenHandle::Kill() {
  if (Slot* s = Find(slot_, serial_)) Free(*s);
}
bool TweenHandle::IsActive() const { return Find(slot_, serial_) != nullptr; }

// Only the goal is stored; the start is read in Update, so moving the target during a delay
// changes where the tween begins.
TweenHandle Tweens::Move(Transform& target, Vector3 to, float duration, bool local) {
  Slot s;
  s.kind = local ? Kind::MoveLocal : Kind::Move;
  s.object.Reset(&target.gameObject());
  s.toV = to;
  s.duration = duration;
  return Make(std::move(s));
}

TweenHandle Tweens::Scale(Transform& target, Vector3 to, float duration) {
  Slot s;
  s.kind = Kind::Scale;
  s.object.Reset(&target.gameObject());
  s.toV = to;
  s.duration = duration;
  return Make(std::move(s));
}

// Checking for Colored here lets Update use its casts unchecked. A null target fails the same cast
// and yields a default handle.
TweenHandle Tweens::Fade(Component* target, float toAlpha, float duration) {
  if (dynamic_cast<Colored*>(target) == nullptr) {
    LogError("fade tween on a component without a colour");
    return {};
  }
  Slot s;
  s.kind = Kind::Color;
  s.alphaOnly = true;
  s.component.Reset(target);
  // Only the alpha is used, because alphaOnly keeps the other channels at their starting values.
  s.toC = {0, 0, 0, toAlpha};
  s.duration = duration;
  return Make(std::move(s));
}

TweenHandle Tweens::ColorTo(Component* target, Color to, float duration) {
  if (dynamic_cast<Colored*>(target) == nullptr) {
    LogError("colour tween on a component without a colour");
    return {};
  }
  Slot s;
  s.kind = Kind::Color;
  s.component.Reset(target);
  s.toC = to;
  s.duration = duration;
  return Make(std::move(s));
}

// The start value is given rather than read from the target. The owner only ties the tween to a
// component's lifetime, as Update frees the slot once that reference is null.
TweenHandle Tweens::Value(Component* owner, float from, float to, float duration,
                          std::function<void(float)> apply) {
  Slot s;
  s.kind = Kind::Value;
  s.component.Reset(owner);
  s.fromF = from;
  s.toF = to;
  s.duration = duration;
  s.apply = std::move(apply);
  return Make(std::move(s));
}

// Matches transform tweens by object and the others by their component's object; completion
// callbacks do not run.
void Tweens::KillAll(const GameObject* target) {
  for (Slot& s : P().slots) {
    if (!s.used) continue;
    const GameObject* o = s.object.Get();
    const Component* c = s.component.Get();
    if (o == target || (c != nullptr && &c->gameObject() == target)) Free(s);
  }
}

// Grows the pool ahead of time so that Make need not; a smaller value is ignored.
void Tweens::SetCapacity(size_t capacity) {
  Pool& p = P();
  if (capacity > p.slots.size()) p.slots.resize(capacity);
}
size_t Tweens::Capacity() { return P().slots.size(); }
size_t Tweens::ActiveCount() { return P().active; }

void Tweens::Update() {
  Pool& p = P();
  if (p.active == 0) {
    p.top = 0;
    return;
  }
  // Tweens made on the way (a callback starting one) raise the top and run in this pass.
  for (size_t i = 0; i < p.top; ++i) {
    Slot& s = p.slots[i];
    if (!s.used) continue;
    GameObject* o = s.object.Get();
    Component* c = s.component.Get();
    const bool transformKind = s.kind == Kind::Move || s.kind == Kind::MoveLocal || s.kind == Kind::Scale;
    // The target is gone, so the tween ends without its completion callback.
    if ((transformKind && o == nullptr) || (!transformKind && c == nullptr)) {
      Free(s);
      continue;
    }
    float dt = s.unscaled ? Time::unscaledDeltaTime : Time::deltaTime;
    if (s.delay > 0) {
      s.delay -= dt;
      if (s.delay > 0) continue;
      // Time left over after the delay goes to the tween: a delay of 0.1 with a step of 0.25
      // starts it 0.15 in.
      dt = -s.delay;
      s.delay = 0;
    }
    if (!s.started) {
      // The start value is read when the tween begins, after any delay, as it then stands.
      s.started = true;
      switch (s.kind) {
        case Kind::Move: s.fromV = o->transform().position(); break;
        case Kind::MoveLocal: s.fromV = o->transform().localPosition(); break;
        case Kind::Scale: s.fromV = o->transform().localScale(); break;
        case Kind::Color: s.fromC = dynamic_cast<Colored*>(c)->GetColor(); break;
        case Kind::Value: break;
      }
    }
    s.elapsed += dt;
    // A duration of zero or less completes on its first step, which also avoids the division.
    const float t = s.duration > 0 ? Clamp01(s.elapsed / s.duration) : 1.0f;
    const float e = Eased(s.ease, t);
    // Copied out because s may refer to moved or reused storage after a callback.
    const uint32_t serial = s.serial;
    switch (s.kind) {
      case Kind::Move: o->transform().SetPosition(Lerp(s.fromV, s.toV, e)); break;
      case Kind::MoveLocal: o->transform().SetLocalPosition(Lerp(s.fromV, s.toV, e)); break;
      case Kind::Scale: o->transform().SetLocalScale(Lerp(s.fromV, s.toV, e)); break;
      case Kind::Color: {
        auto* col = dynamic_cast<Colored*>(c);
        Color now = s.fromC;
        if (s.alphaOnly) {
          now.a = Lerp(s.fromC.a, s.toC.a, e);
        } else {
          now = Color::Lerp(s.fromC, s.toC, e);
        }
        col->SetColor(now);
        break;
      }
      case Kind::Value:
        if (s.apply) {
          // Held outside the slot while it runs: a tween it starts may move the slots.
          std::function<void(float)> apply = std::move(s.apply);
          apply(Lerp(s.fromF, s.toF, e));
          // If the tween was killed inside its own callback, the lookup fails and the function is
          // dropped.
          if (Slot* again = Find(static_cast<uint32_t>(i), serial)) again->apply = std::move(apply);
        }
        break;
    }
    // The callbacks above may start tweens, which can grow the pool and move every slot, or
    // kill this one: look it up again.
    Slot* live = Find(static_cast<uint32_t>(i), serial);
    if (live == nullptr) continue;
    if (t >= 1.0f) {
      // Taken out before Free clears it. Freeing first means the handle is already inactive inside
      // the callback; a tween placed in this slot or a lower one waits for the next Update.
      std::function<void()> done = std::move(live->onComplete);
      Free(*live);
      if (done) done();  // may start new tweens, possibly in this very slot
    }
  }
  while (p.top > 0 && !p.slots[p.top - 1].used) --p.top;
}

// Drops the tweens without running callbacks. The serial counter is kept, so old handles do not
// match tweens made afterwards.
void Tweens::Clear() {
  Pool& p = P();
  for (Slot& s : p.slots) s = Slot{};
  p.active = 0;
  p.top = 0;
}

}  // namespace tw
