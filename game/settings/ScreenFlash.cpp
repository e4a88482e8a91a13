/*
 * Keeps one full-screen image that is tinted and faded by hand. Show drops a request when flashes
 * are off or the kind's gap has not passed, builds the canvas if there is none, then hands colour
 * and length to Flash, and Update lowers the alpha each frame. Timing uses unscaled time, so a
 * flash still fades while the game is frozen.
 */
#include "game/settings/ScreenFlash.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UIBuild.h"
#include "game/settings/GameSettings.h"

namespace {

struct Look {
  tw::Color color;
  float seconds;
  double gap;  ///< least real time between two flashes of the kind
};
// A bomb: a pale gold burst. A hit: a thin red wash, kept faint because it comes often.
constexpr Look kLooks[] = {
    {{1.0f, 0.93f, 0.7f, 0.55f}, 0.35f, 0.2},
    {{0.85f, 0.08f, 0.1f, 0.28f}, 0.2f, 0.7},
};
// Above the HUD and the panels.
constexpr int kSortingOrder = 900;

tw::Ref<ScreenFlash>& Live() {
  static tw::Ref<ScreenFlash> live;
  return live;
}

}  // namespace

void ScreenFlash::Prepare() {
  if (Live().Get() != nullptr) return;
  tw::GameObject* canvas = tw::ui::MakeCanvas("ScreenFlash", kSortingOrder);
  tw::GameObject* cover = tw::ui::Stretch("Cover", &canvas->transform());
  tw::Image* image = tw::ui::AddImage(cover, nullptr, {1, 1, 1, 0});
  image->raycastTarget = false;
  image->SetEnabled(false);
  auto* flash = canvas->AddComponent<ScreenFlash>();
  flash->image_.Reset(image);
  Live().Reset(flash);
}

void ScreenFlash::Show(Kind kind) {
  if (!GameSettings::Current().screenFlashes) return;
  Prepare();
  ScreenFlash* f = Live().Get();
  // The kind's number picks both its look and its own timer, so kLooks and lastShown_ must keep
  // the order of Kind.
  const auto k = static_cast<size_t>(kind);
  const Look& look = kLooks[k];
  double& last = f->lastShown_[k];
  if (tw::Time::unscaledTime - last < look.gap) return;
  // Stamped just for flashes that are shown: steady hits still flash about every 0.7 s instead of
  // pushing the next one back.
  last = tw::Time::unscaledTime;
  f->Flash(look.color, look.seconds);
}

float ScreenFlash::Opacity() {
  const ScreenFlash* f = Live().Get();
  if (f == nullptr || f->left_ <= 0 || f->seconds_ <= 0) return 0;
  // A bomb with 0.175 s of its 0.35 s left gives 0.55 * 0.5 = 0.275.
  return f->color_.a * (f->left_ / f->seconds_);
}

void ScreenFlash::Flash(tw::Color c, float seconds) {
  color_ = c;
  seconds_ = left_ = seconds;
  if (tw::Image* i = image_.Get()) {
    i->color = c;
    i->SetEnabled(true);
  }
}

void ScreenFlash::Update() {
  if (left_ <= 0) return;
  left_ = std::max(0.0f, left_ - tw::Time::unscaledDeltaTime);
  tw::Image* i = image_.Get();
  if (i == nullptr) return;
  // Turning flashes off in the settings also ends one already running.
  if (left_ <= 0 || !GameSettings::Current().screenFlashes) {
    left_ = 0;
    i->SetEnabled(false);
    return;
  }
  tw::Color c = color_;
  c.a *= left_ / seconds_;
  i->color = c;
}
