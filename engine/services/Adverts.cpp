#include "engine/services/Adverts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/LoopRequests.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/UISystem.h"

namespace tw {
namespace {

constexpr int kAdvertOrder = 31000;  // above the game, below the platform's dialogs

std::unique_ptr<Adverts>& Slot() {
  static std::unique_ptr<Adverts> s;
  return s;
}

// Counts the advert down on real time and reports once, watched or closed.
class AdvertLife : public Component {
 public:
  std::function<void(bool)> done;
  Image* bar = nullptr;

  // The countdown and the button can both get here, so the first caller wins and later ones return
  // at the flag. The completion is moved into a local before it runs, so the call does not depend
  // on the component's field.
  void Finish(bool watched) {
    if (finished_) return;
    finished_ = true;
    World::Get().Destroy(&gameObject());
    if (auto fn = std::move(done)) fn(watched);
  }

 protected:
  void Update() override {
    left_ -= Time::unscaledDeltaTime;
    // With 1.5 of the 3 seconds left the bar stands at 1 - 1.5 / 3 = 0.5. The last step usually
    // takes left_ below zero, and the clamp then holds the bar at 1.
    if (bar != nullptr) bar->fillAmount = std::clamp(1 - left_ / LocalAdverts::kSeconds, 0.0f, 1.0f);
    if (left_ <= 0) Finish(true);
  }

 private:
  float left_ = LocalAdverts::kSeconds;
  bool finished_ = false;
};

// The art's frames when it has them, else plain rectangles.
const Sprite* Framed(const char* name) {
  // A sprite without a border is turned down too; callers test for null to choose between a white
  // tint and a plain colour.
  const Sprite* s = Sprites::Find(name);
  return s != nullptr && s->HasBorder() ? s : nullptr;
}

Ref<GameObject>& Showing() {
  static Ref<GameObject> s;
  return s;
}

}  // namespace

Adverts& Adverts::Get() {
  // An empty slot is filled on demand, so after Install(nullptr) the next Get makes a fresh
  // LocalAdverts.
  if (!Slot()) Slot() = std::make_unique<LocalAdverts>();
  return *Slot();
}

void Adverts::Install(std::unique_ptr<Adverts> service) { Slot() = std::move(service); }

// A canvas already marked for destruction counts as gone, even while the reference still finds it.
bool LocalAdverts::showing() const { return Showing() && !Showing()->destroying(); }

void LocalAdverts::ShowRewarded(const Reward& words, std::function<void(bool)> done) {
  if (!IsRewardedReady()) {
    // The refusal is posted, so the caller is not called back from inside its own ShowRewarded.
    LoopRequests::Post([done = std::move(done)] {
      if (done) done(false);
    });
    return;
  }
  GameObject* canvas = ui::MakeCanvas("Advert", kAdvertOrder);
  World::Get().DontDestroyOnLoad(canvas);
  // The paused game stays in sight behind a dimmed veil that takes every touch.
  GameObject* back = ui::Stretch("Back", &canvas->transform());
  ui::AddImage(back, nullptr, {0.02f, 0.02f, 0.05f, 0.55f});
  GameObject* card = ui::Make("Card", &back->transform(), {0.5f, 0.5f}, {0, 0}, {900, 420});
  const Sprite* frame = Framed("UI/AlertFrame");
  ui::AddImage(card, frame, frame != nullptr ? Color::White() : Color{0.12f, 0.13f, 0.19f, 0.97f});
  GameObject* title = ui::Make("Title", &card->transform(), {0.5f, 1}, {0, -80}, {820, 100});
  ui::AddText(title, words.title, 72, TextAnchor::MiddleCenter, {1, 0.85f, 0.4f, 1}, true)->outline = 3;
  // Room for two lines: what the reward is for is said in a sentence.
  GameObject* line = ui::Make("Line", &card->transform(), {0.5f, 1}, {0, -172}, {820, 84});
  ui::AddText(line, words.line, 34, TextAnchor::MiddleCenter)->outline = 2;

  GameObject* track = ui::Make("Track", &card->transform(), {0.5f, 0.5f}, {0, -30}, {700, 36});
  ui::AddImage(track, nullptr, {0.08f, 0.06f, 0.1f, 0.9f});
  // The fill is 8 units smaller than the track both ways, which leaves a rim of 4 on every side.
  GameObject* fill = ui::Make("Fill", &track->transform(), {0.5f, 0.5f}, {0, 0}, {692, 28});
  Image* bar = ui::AddImage(fill, nullptr, {0.55f, 0.9f, 0.45f, 1});
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0;

  GameObject* close = ui::Make("Close", &card->transform(), {0.5f, 0}, {0, 80}, {320, 90});
  const Sprite* buttonSprite = Framed("UI/Button");
  ui::AddImage(close, buttonSprite, buttonSprite != nullptr ? Color::White() : Color{0.28f, 0.47f, 0.86f, 1});
  auto* button = close->AddComponent<Button>();
  button->pressedSprite = Framed("UI/ButtonPressed");
  GameObject* x = ui::Stretch("Label", &close->transform());
  Text* cancel = ui::AddText(x, words.cancel, 36, TextAnchor::MiddleCenter, buttonSprite != nullptr ? ui::kButtonInk : Color::White(), true);
  if (buttonSprite == nullptr) cancel->outline = 2;

  auto* life = canvas->AddComponent<AdvertLife>();
  life->done = std::move(done);
  life->bar = bar;
  // The listener holds a Ref and tests it, so a press after the component has gone does nothing.
  Ref<AdvertLife> self(life);
  button->onClick.AddListener([self] {
    if (self) self->Finish(false);
  });
  Showing().Reset(canvas);
  UISystem::SetFocus(button);
}

void LocalAdverts::CloseEarly() {
  if (!showing()) return;
  // Ends the advert directly, not through the button's event; done(false) has run by the time this
  // returns.
  if (auto* life = Showing()->GetComponent<AdvertLife>()) life->Finish(false);
}

}  // namespace tw
