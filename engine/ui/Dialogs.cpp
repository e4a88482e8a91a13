#include "engine/ui/Dialogs.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/core/Notices.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/UISystem.h"

namespace tw {
namespace {

constexpr int kDialogOrder = 32000;

// Fades a toast out on real time and removes it.
class ToastLife : public Component {
 public:
  float seconds = 2.5f;
  Image* back = nullptr;
  Text* text = nullptr;

 protected:
  void Update() override {
    age_ += Time::unscaledDeltaTime;
    const float fade = 0.35f;
    const float a = age_ < seconds ? 1.0f : std::max(0.0f, 1 - (age_ - seconds) / fade);
    if (back != nullptr) back->color.a = 0.85f * a;
    if (text != nullptr) text->color.a = a;
    if (age_ >= seconds + fade) World::Get().Destroy(&gameObject());
  }

 private:
  float age_ = 0;
};

struct Dialogs {
  Ref<GameObject> canvas;
  std::vector<Ref<GameObject>> alerts;
  std::vector<Ref<Button>> okButtons;
  std::vector<Ref<GameObject>> toasts;
  std::vector<Ref<GameObject>> banners;
  /// Banners waiting for room, oldest first.
  std::deque<std::string> waiting;
};

// A platform banner shows this long; at most this many are on screen at once, newest lowest.
constexpr float kBannerSeconds = 2.2f;
constexpr size_t kBannersShown = 3;

Dialogs& D() {
  static Dialogs d;
  return d;
}

template <class T>
void Prune(std::vector<Ref<T>>& v) {
  std::erase_if(v, [](const Ref<T>& r) { return !r || r->destroying(); });
}

const Sprite* Named(const char* name) {
  const Sprite* s = Sprites::Find(name);
  return s != nullptr && s->HasBorder() ? s : nullptr;
}

int& ReviewRequests() {
  static int count = 0;
  return count;
}

void ShowBanner(const std::string& message);

float BannerY(size_t index) { return -40.0f - 74.0f * static_cast<float>(index); }

// Lets the next waiting banner in whenever one has gone.
class BannerQueue : public Component {
 protected:
  void Update() override {
    Dialogs& d = D();
    Prune(d.banners);
    // The ones left move up into the room of those gone.
    for (size_t i = 0; i < d.banners.size(); ++i) {
      if (auto* rt = d.banners[i]->GetComponent<RectTransform>()) rt->anchoredPosition.y = BannerY(i);
    }
    if (d.waiting.empty() || d.banners.size() >= kBannersShown) return;
    std::string next = std::move(d.waiting.front());
    d.waiting.pop_front();
    ShowBanner(next);
  }
};

Transform* DialogCanvas() {
  Dialogs& d = D();
  if (!d.canvas || d.canvas->destroying()) {
    GameObject* c = ui::MakeCanvas("EngineDialogs", kDialogOrder);
    c->AddComponent<BannerQueue>();
    World::Get().DontDestroyOnLoad(c);
    d.canvas.Reset(c);
  }
  return &d.canvas->transform();
}

// A small banner at the top right, under the ones still showing; it never takes the pointer.
void ShowBanner(const std::string& message) {
  Transform* root = DialogCanvas();
  Dialogs& d = D();
  const float width = std::clamp(60.0f + 14.0f * static_cast<float>(message.size()), 300.0f, 900.0f);
  const float y = BannerY(d.banners.size());
  GameObject* banner = ui::Make("Banner", root, {1, 1}, {-20 - width / 2, y}, {width, 64});
  Image* back = ui::AddImage(banner, nullptr, {0.08f, 0.08f, 0.1f, 0.85f});
  back->raycastTarget = false;
  GameObject* label = ui::Stretch("Label", &banner->transform(), 8);
  Text* text = ui::AddText(label, message, 26, TextAnchor::MiddleCenter);
  auto* life = banner->AddComponent<ToastLife>();
  life->seconds = kBannerSeconds;
  life->back = back;
  life->text = text;
  d.banners.emplace_back(banner);
}

}  // namespace

void ShowNotification(const std::string& message) {
  Dialogs& d = D();
  Prune(d.banners);
  if (d.banners.size() < kBannersShown && d.waiting.empty()) {
    ShowBanner(message);
  } else {
    d.waiting.push_back(message);
  }
}

int NotificationCount() {
  Prune(D().banners);
  return static_cast<int>(D().banners.size() + D().waiting.size());
}

void ShowPendingNotices() {
  // The newest alert is drawn on top, so the oldest notice is opened last.
  std::vector<Notice> notices = Notices::Take();
  for (auto it = notices.rbegin(); it != notices.rend(); ++it) ShowAlert(Localization::Get("Notice_Title"), it->Text());
}

void RequestStoreReview() {
  ++ReviewRequests();
  ShowAlert(Localization::Get("UI_RateTitle"), Localization::Get("UI_RateText"));
}

int StoreReviewRequestCount() { return ReviewRequests(); }

void ShowAlert(const std::string& title, const std::string& message, std::function<void()> onClose) {
  Transform* root = DialogCanvas();
  GameObject* alert = ui::Stretch("Alert", root);
  ui::AddImage(alert, nullptr, {0, 0, 0, 0.55f});  // dims and blocks what is under it

  const Sprite* frame = Named("UI/AlertFrame");
  GameObject* panel = ui::Make("Panel", &alert->transform(), {0.5f, 0.5f}, {0, 0}, {960, 480});
  ui::AddImage(panel, frame, frame != nullptr ? Color::White() : Color{0.12f, 0.13f, 0.19f, 0.97f});

  GameObject* t = ui::Make("Title", &panel->transform(), {0.5f, 1}, {0, -70}, {860, 70});
  ui::AddText(t, title, 46, TextAnchor::MiddleCenter, {1, 0.93f, 0.7f, 1}, true);
  GameObject* m = ui::Make("Message", &panel->transform(), {0.5f, 0.5f}, {0, 10}, {860, 200});
  ui::AddText(m, message, 34, TextAnchor::MiddleCenter);

  const Sprite* buttonSprite = Named("UI/Button");
  GameObject* ok = ui::Make("OK", &panel->transform(), {0.5f, 0}, {0, 80}, {300, 96});
  ui::AddImage(ok, buttonSprite, buttonSprite != nullptr ? Color::White() : Color{0.28f, 0.47f, 0.86f, 1});
  auto* button = ok->AddComponent<Button>();
  button->pressedSprite = Named("UI/ButtonPressed");
  GameObject* label = ui::Stretch("Label", &ok->transform());
  ui::AddText(label, "OK", 40, TextAnchor::MiddleCenter, buttonSprite != nullptr ? ui::kButtonInk : Color::White(), true);

  Ref<GameObject> self(alert);
  button->onClick.AddListener([self, onClose] {
    if (!self || self->destroying()) return;
    World::Get().Destroy(self.Get());
    if (onClose) onClose();
  });
  D().alerts.emplace_back(alert);
  D().okButtons.emplace_back(button);
  UISystem::SetFocus(button);
}

void ShowToast(const std::string& message, float seconds) {
  Transform* root = DialogCanvas();
  Dialogs& d = D();
  Prune(d.toasts);
  // Older toasts move up to make room.
  for (auto& old : d.toasts) {
    if (auto* rt = old->GetComponent<RectTransform>()) rt->anchoredPosition.y += 96;
  }
  const float width = std::clamp(80.0f + 19.0f * static_cast<float>(message.size()), 320.0f, 1600.0f);
  GameObject* toast = ui::Make("Toast", root, {0.5f, 0}, {0, 150}, {width, 80});
  Image* back = ui::AddImage(toast, nullptr, {0.08f, 0.08f, 0.1f, 0.85f});
  back->raycastTarget = false;
  GameObject* label = ui::Stretch("Label", &toast->transform(), 10);
  Text* text = ui::AddText(label, message, 34, TextAnchor::MiddleCenter);
  auto* life = toast->AddComponent<ToastLife>();
  life->seconds = seconds;
  life->back = back;
  life->text = text;
  d.toasts.emplace_back(toast);
}

int OpenAlertCount() {
  Prune(D().alerts);
  return static_cast<int>(D().alerts.size());
}

int ToastCount() {
  Prune(D().toasts);
  return static_cast<int>(D().toasts.size());
}

void CloseTopAlert() {
  auto& b = D().okButtons;
  std::erase_if(b, [](const Ref<Button>& r) { return !r || r->gameObject().destroying(); });
  if (!b.empty()) {
    b.back()->Press();
    b.pop_back();
  }
}

}  // namespace tw
