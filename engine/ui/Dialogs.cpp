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
// Toasts shown at once; more wait their turn, so a burst of them never buries the screen.
constexpr size_t kShownToasts = 2;

void ShowNextToast();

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
    if (age_ >= seconds + fade && !gameObject().destroying()) {
      World::Get().Destroy(&gameObject());
      ShowNextToast();
    }
  }

 private:
  float age_ = 0;
};

struct Dialogs {
  Ref<GameObject> canvas;
  std::vector<Ref<GameObject>> alerts;
  std::vector<Ref<Button>> okButtons;
  std::vector<Ref<GameObject>> toasts;
  struct Waiting {
    std::string message;
    float seconds;
  };
  std::deque<Waiting> waitingToasts;
};

Dialogs& D() {
  static Dialogs d;
  return d;
}

Transform* DialogCanvas() {
  Dialogs& d = D();
  if (!d.canvas || d.canvas->destroying()) {
    GameObject* c = ui::MakeCanvas("EngineDialogs", kDialogOrder);
    World::Get().DontDestroyOnLoad(c);
    d.canvas.Reset(c);
  }
  return &d.canvas->transform();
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

}  // namespace

void ShowPendingNotices() {
  // The newest alert is drawn on top, so the oldest notice is opened last.
  std::vector<Notice> notices = Notices::Take();
  for (auto it = notices.rbegin(); it != notices.rend(); ++it) ShowAlert(Localization::Get("Notice_Title"), it->Text());
}

void RequestStoreReview() {
  ++ReviewRequests();
  ShowAlert("Enjoying the game?", "If you like it, a rating in your store helps us a lot. Thank you for playing!");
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
  ui::AddText(label, "OK", 40, TextAnchor::MiddleCenter, Color::White(), true);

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

namespace {

void PlaceToast(const std::string& message, float seconds) {
  Transform* root = DialogCanvas();
  Dialogs& d = D();
  // Near the top, where they keep clear of the buttons along the bottom and in the middle of
  // popups; older toasts move down to make room.
  for (auto& old : d.toasts) {
    if (auto* rt = old->GetComponent<RectTransform>()) rt->anchoredPosition.y -= 96;
  }
  const float width = std::clamp(80.0f + 19.0f * static_cast<float>(message.size()), 320.0f, 1600.0f);
  GameObject* toast = ui::Make("Toast", root, {0.5f, 1}, {0, -150}, {width, 80});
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

void ShowNextToast() {
  Dialogs& d = D();
  Prune(d.toasts);
  while (d.toasts.size() < kShownToasts && !d.waitingToasts.empty()) {
    const Dialogs::Waiting next = std::move(d.waitingToasts.front());
    d.waitingToasts.pop_front();
    PlaceToast(next.message, next.seconds);
  }
}

}  // namespace

void ShowToast(const std::string& message, float seconds) {
  Dialogs& d = D();
  Prune(d.toasts);
  // The shown ones went with a reset world: what waited for them goes too.
  if (d.toasts.empty()) d.waitingToasts.clear();
  d.waitingToasts.push_back({message, seconds});
  ShowNextToast();
}

int OpenAlertCount() {
  Prune(D().alerts);
  return static_cast<int>(D().alerts.size());
}

int ToastCount() {
  Prune(D().toasts);
  return static_cast<int>(D().toasts.size() + D().waitingToasts.size());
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
