/*
 * Takes one firework from launch to removal. Start puts the settings in order, makes the shell and
 * draws its height; Update lifts the shell until Burst, which swaps it for the first burst and
 * starts FollowUps, whose last step destroys the whole object. The phase field ties these
 * together: once it leaves 0, Update does nothing and a second Burst has no effect. Movement and
 * waits use unscaled time.
 */
#include "game/decor/OneFire.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/audio/AudioClips.h"

namespace {

// Tells how long a burst object is left standing before RemoveAfter destroys it, taken from the
// first animator found on it or its children.
float ClipLength(tw::GameObject* o) {
  const tw::Animator* a = o != nullptr ? o->GetComponentInChildren<tw::Animator>() : nullptr;
  const float length = a != nullptr ? a->GetCurrentClipLength() : 0.0f;
  // Without an animation (a particle burst, say) the burst still shows for a moment.
  return length > 0 ? length : 1.0f;
}

}  // namespace

void OneFire::Start() {
  const std::string where = "OneFire on " + gameObject().name() + ": ";
  if (!(shootRangeMin <= shootRangeMax)) {
    tw::LogError(where + "shootRangeMin is above shootRangeMax; they are swapped");
    std::swap(shootRangeMin, shootRangeMax);
  }
  if (!(fireTermMin <= fireTermMax)) {
    tw::LogError(where + "fireTermMin is above fireTermMax; they are swapped");
    std::swap(fireTermMin, fireTermMax);
  }
  if (fireCountMin > fireCountMax) {
    tw::LogError(where + "fireCountMin is above fireCountMax; they are swapped");
    std::swap(fireCountMin, fireCountMax);
  }
  if (firstBurstPrefabs.empty()) tw::LogError(where + "no first-burst templates");
  if (secondBurstPrefabs.empty() && fireCountMax > 0) tw::LogError(where + "no follow-up-burst templates");

  shell.Reset(tw::Templates::Instantiate(shellPrefab, &transform()));
  if (tw::GameObject* s = shell.Get()) s->transform().SetLocalPosition({0, 0, 0});
  phase = 0;
  height = tw::Random::Range(shootRangeMin, shootRangeMax);
  // A speed of zero or less would hold or sink the shell until the rise limit, so it bursts at
  // once; NaN and infinity take the same way.
  if (!(shootSpeed > 0) || !std::isfinite(shootSpeed)) {
    tw::LogError(where + "shootSpeed must be above 0; the shell bursts where it starts");
    Burst(shell ? shell->transform().localPosition() : tw::Vector3{});
  }
}

void OneFire::Update() {
  if (phase != 0) return;
  tw::GameObject* s = shell.Get();
  if (s == nullptr) {
    // A shell that was never made or has gone bursts at the drawn height, so the firework still
    // runs to its end and removes itself.
    Burst({0, height, 0});
    return;
  }
  tw::Vector3 p = s->transform().localPosition();
  p.y += shootSpeed * tw::Time::unscaledDeltaTime;
  s->transform().SetLocalPosition(p);
  risen_ += tw::Time::unscaledDeltaTime;
  // With speed 1 and height 100 the rise would take 100 s; the time limit bursts the shell at
  // about y = 15.
  if (p.y > height || risen_ > kMaxRiseSeconds) Burst(p);
}

void OneFire::Burst(tw::Vector3 at) {
  if (phase != 0) return;
  phase = 1;
  static const char* const kBangs[] = {"firework1", "firework2", "firework3"};
  AudioClips::PlayOneShotCurrent(kBangs[tw::Random::Range(0, 3)]);
  firstBurst.Reset(MakeBurst(firstBurstPrefabs, at + explodeAdjust));
  if (tw::GameObject* s = shell.Get()) tw::Destroy(s);
  if (tw::GameObject* b = firstBurst.Get()) StartCoroutine(RemoveAfter(firstBurst, ClipLength(b)));
  StartCoroutine(FollowUps());
}

tw::GameObject* OneFire::MakeBurst(const std::vector<tw::TemplateRef>& from, tw::Vector3 at) {
  if (from.empty()) return nullptr;
  const int pick = tw::Random::Range(0, static_cast<int>(from.size()));
  tw::GameObject* b = tw::Templates::Instantiate(from[static_cast<size_t>(pick)], &transform());
  if (b != nullptr) b->transform().SetLocalPosition(at);
  return b;
}

tw::Routine OneFire::FollowUps() {
  // The integer draw leaves out its upper bound, hence the + 1: limits 2 and 5 give 2 to 5 bursts.
  // Negative limits count as 0.
  int n = tw::Random::Range(std::max(0, fireCountMin), std::max(0, fireCountMax) + 1);
  if (n > kMaxFollowUps) {
    tw::LogError("OneFire on " + gameObject().name() + ": " + std::to_string(n) + " follow-up bursts are too many; " +
                 std::to_string(kMaxFollowUps) + " are made");
    n = kMaxFollowUps;
  }
  // The absolute value keeps the bounds below in order, and a non-finite range becomes 0.
  const float range = std::isfinite(secondRange) ? std::fabs(secondRange) : 0.0f;
  for (int i = 0; i < n; ++i) {
    co_await tw::WaitForSecondsRealtime{std::clamp(tw::Random::Range(fireTermMin, fireTermMax), 0.0f, 10.0f)};
    const float x = tw::Random::Range(-range, range);
    const float y = tw::Random::Range(-range, range);
    if (tw::GameObject* b = MakeBurst(secondBurstPrefabs, {x, height + y, 0})) StartCoroutine(RemoveAfter(b, ClipLength(b)));
    ++followUps;
  }
  // Reached with no follow-ups as well, so each burst shell ends here.
  co_await tw::WaitForSecondsRealtime{2.0f};
  tw::Destroy(&gameObject());
}

// Takes a Ref because the object may be destroyed during the wait; the result of Get is tested
// afterwards.
tw::Routine OneFire::RemoveAfter(tw::Ref<tw::GameObject> object, float seconds) {
  co_await tw::WaitForSecondsRealtime{seconds};
  if (tw::GameObject* o = object.Get()) tw::Destroy(o);
}
