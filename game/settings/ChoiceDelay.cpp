/*
 * Holds back the buttons under its object for a set time. The first Update after enabling takes
 * the start time and the delay; each frame until that has passed calls Hold with a rising opacity,
 * and Finish then restores what Hold recorded in held_.
 */
#include "game/settings/ChoiceDelay.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "game/profile/RunTape.h"
#include "game/settings/GameSettings.h"

namespace {
// How faint the buttons start.
constexpr float kFaintest = 0.2f;
}  // namespace

void ChoiceDelay::Update() {
  if (done_) return;
  if (!started_) {
    started_ = true;
    start_ = tw::Time::unscaledTime;
    seconds_ = GameSettings::Current().choiceDelay;
  }
  const float elapsed = static_cast<float>(tw::Time::unscaledTime - start_);
  if (seconds_ <= 0 || elapsed >= seconds_) {
    Finish();
    return;
  }
  // Halfway through a 0.3 second delay this is 0.2 + 0.8 * 0.5 = 0.6.
  Hold(kFaintest + (1 - kFaintest) * std::clamp(elapsed / seconds_, 0.0f, 1.0f));
  if (RunTape::Get().Flag(RunTape::Kind::EarlyPress, tw::Input::SubmitPressed() || tw::Input::PointerDown())) {
    onEarlyPress.Invoke();
  }
}

void ChoiceDelay::Hold(float shown) {
  // Buttons made since the last frame (a panel builds its cards when it starts) are held too.
  found_.clear();
  gameObject().GetComponentsInChildren<tw::Button>(found_);
  for (tw::Button* b : found_) {
    // A button is recorded once, before it is first changed; recorded again, its held state would
    // pass for its own and Finish would leave it uninteractable.
    const bool known = std::any_of(held_.begin(), held_.end(), [b](const Held& h) { return h.button.Get() == b; });
    if (!known) held_.push_back({tw::Ref<tw::Button>(b), b->interactable, b->disabledColor});
  }
  for (Held& h : held_) {
    if (tw::Button* b = h.button.Get()) {
      b->interactable = false;
      b->disabledColor = {1, 1, 1, shown};
    }
  }
}

void ChoiceDelay::Finish() {
  if (done_) return;
  done_ = true;
  for (Held& h : held_) {
    if (tw::Button* b = h.button.Get()) {
      b->interactable = h.interactable;
      b->disabledColor = h.disabled;
    }
  }
  held_.clear();
}
