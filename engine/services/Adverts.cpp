#include "engine/services/Adverts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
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
  Text* countdown = nullptr;

  void Finish(bool watched) {
    if (finished_) return;
    finished_ = true;
    World::Get().Destroy(&gameObject());
    if (auto fn = std::move(done)) fn(watched);
  }

 protected:
  void Update() override {
    left_ -= Time::unscaledDeltaTime;
    if (countdown != nullptr) countdown->SetText(std::to_string(static_cast<int>(std::ceil(std::max(0.0f, left_)))));
    if (left_ <= 0) Finish(true);
  }

 private:
  float left_ = LocalAdverts::kSeconds;
  bool finished_ = false;
};

Ref<GameObject>& Showing() {
  static Ref<GameObject> s;
  return s;
}

}  // namespace

Adverts& Adverts::Get() {
  if (!Slot()) Slot() = std::make_unique<LocalAdverts>();
  return *Slot();
}

void Adverts::Install(std::unique_ptr<Adverts> service) { Slot() = std::move(service); }

bool LocalAdverts::showing() const { return Showing() && !Showing()->destroying(); }

void LocalAdverts::ShowRewarded(std::function<void(bool)> done) {
  if (!IsRewardedReady()) {
    Engine::Post([done = std::move(done)] {
      if (done) done(false);
    });
    return;
  }
  GameObject* canvas = ui::MakeCanvas("Advert", kAdvertOrder);
  World::Get().DontDestroyOnLoad(canvas);
  GameObject* back = ui::Stretch("Back", &canvas->transform());
  ui::AddImage(back, nullptr, {0.05f, 0.07f, 0.16f, 1});  // full screen, takes every touch
  GameObject* title = ui::Make("Title", &back->transform(), {0.5f, 0.5f}, {0, 80}, {1400, 140});
  ui::AddText(title, "Advertisement", 96, TextAnchor::MiddleCenter, {1, 0.85f, 0.4f, 1}, true);
  GameObject* count = ui::Make("Countdown", &back->transform(), {0.5f, 0.5f}, {0, -90}, {400, 140});
  Text* countText = ui::AddText(count, "", 110, TextAnchor::MiddleCenter);

  GameObject* close = ui::Make("Close", &back->transform(), {1, 1}, {-90, -90}, {120, 120});
  ui::AddImage(close, nullptr, {0.2f, 0.2f, 0.25f, 0.9f});
  auto* button = close->AddComponent<Button>();
  GameObject* x = ui::Stretch("Label", &close->transform());
  ui::AddText(x, "X", 64, TextAnchor::MiddleCenter, Color::White(), true);

  auto* life = canvas->AddComponent<AdvertLife>();
  life->done = std::move(done);
  life->countdown = countText;
  countText->SetText(std::to_string(static_cast<int>(kSeconds)));
  Ref<AdvertLife> self(life);
  button->onClick.AddListener([self] {
    if (self) self->Finish(false);
  });
  Showing().Reset(canvas);
  UISystem::SetFocus(button);
}

void LocalAdverts::CloseEarly() {
  if (!showing()) return;
  if (auto* life = Showing()->GetComponent<AdvertLife>()) life->Finish(false);
}

}  // namespace tw
