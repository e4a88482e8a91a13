#include "engine/render/Animator.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace tw {

void Animator::Awake() { renderer_ = gameObject().GetComponent<SpriteRenderer>(); }

void Animator::Start() {
  if (clip_ == nullptr && !state.empty()) Play(state);
}

void Animator::Play(std::string_view stateName, bool restart) {
  if (!restart && clip_ != nullptr && current_ == stateName) return;
  const std::string& prefix = controller.empty() ? gameObject().name() : controller;
  // Pooled projectiles replay their state on every hand-out: the name is built in a buffer the
  // animator keeps, so steady play allocates nothing here.
  lookup_.assign(prefix).append("/").append(stateName);
  const SpriteAnimation* anim = Sprites::FindAnimation(lookup_);
  if (anim == nullptr) anim = Sprites::FindAnimation(stateName);
  if (anim == nullptr) {
    if (current_ != stateName) LogError("Animator on " + gameObject().name() + ": no animation \"" + lookup_ + "\"");
    current_.assign(stateName);
    return;
  }
  clip_ = anim;
  current_.assign(stateName);
  time_ = 0;
  Apply();
}

float Animator::normalizedTime() const {
  const float len = GetCurrentClipLength();
  return len > 0 ? static_cast<float>(time_ / len) : 0.0f;
}

bool Animator::IsFinished() const { return clip_ != nullptr && !clip_->loop && time_ >= clip_->Length(); }

void Animator::Update() {
  if (clip_ == nullptr) return;
  time_ += static_cast<double>(unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * speed;
  // Keep the clock small on long loops so float frames never drift.
  const double len = clip_->Length();
  if (clip_->loop && len > 0 && time_ > len * 1024) time_ = std::fmod(time_, len);
  Apply();
}

void Animator::Apply() {
  if (renderer_ == nullptr) renderer_ = gameObject().GetComponent<SpriteRenderer>();
  if (renderer_ == nullptr || clip_ == nullptr) return;
  if (const Sprite* f = clip_->FrameAt(time_)) renderer_->sprite = f;
}

}  // namespace tw
