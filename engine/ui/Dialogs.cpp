#include "engine/ui/Dialogs.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/core/Notices.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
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
    // Full alpha until `seconds`, then a linear fall over 0.35 s: with 2.5 s, an age of 2.675
    // gives 1 - 0.175 / 0.35 = 0.5. The max keeps a long frame from pushing the alpha below 0.
    const float a = age_ < seconds ? 1.0f : std::max(0.0f, 1 - (age_ - seconds) / fade);
    // Scaled by the 0.85 the background is created with, so the first Update does not change its
    // look.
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
  /// The corner the banners showing now stack in (chosen when the first of them came).
  int corner = 0;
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
  // An object marked for destruction can still be reached through its Ref, so both an empty Ref
  // and a dying object count as closed.
  std::erase_if(v, [](const Ref<T>& r) { return !r || r->destroying(); });
}

const Sprite* Named(const char* name) {
  const Sprite* s = Sprites::Find(name);
  // A sprite without a border cannot be 9-sliced, so it counts as not found; the alert's panel and
  // button then use a flat colour.
  return s != nullptr && s->HasBorder() ? s : nullptr;
}

int& ReviewRequests() {
  static int count = 0;
  return count;
}

void ShowBanner(const std::string& message);

// The corners a banner may stand in, in order of preference: top right, top left, bottom left,
// bottom right. Each stacks its banners away from its edge.
constexpr Vector2 kCorners[] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
constexpr float kBannerHeight = 64;

float BannerWidth(const std::string& message) {
  return std::clamp(60.0f + 14.0f * static_cast<float>(message.size()), 300.0f, 900.0f);
}

// The banner's centre relative to its corner (canvas units), `index` banners from the edge.
Vector2 BannerAt(int corner, size_t index, float width) {
  const Vector2 c = kCorners[corner];
  const float x = c.x > 0.5f ? -20 - width / 2 : 20 + width / 2;
  const float y = 40.0f + 74.0f * static_cast<float>(index);
  return {x, c.y > 0.5f ? -y : y};
}

float BannerY(size_t index) { return BannerAt(D().corner, index, 0).y; }

Rect Intersection(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// How much of what is on screen now (as last laid out) a stack of `count` banners `width` wide
// in `corner` would cover: the area over texts, and half the area over pictures; the dialogs'
// own parts and backdrops over the whole screen do not count.
float CoveredAt(int corner, float width, size_t count, const Transform* dialogs) {
  const Vector2 u = Screen::Units();
  const Canvas* canvas = dialogs->gameObject().GetComponent<Canvas>();
  const float k = canvas != nullptr ? canvas->UnitScale() : 1.0f;
  const Vector2 c = kCorners[corner];
  float covered = 0;
  for (size_t i = 0; i < count; ++i) {
    const Vector2 at = BannerAt(corner, i, width);
    const Rect r{c.x * u.x + (at.x - width / 2) * k, c.y * u.y + (at.y - kBannerHeight / 2) * k, width * k,
                 kBannerHeight * k};
    for (const UIElement& e : UISystem::Elements()) {
      if (e.graphic == nullptr || e.object == nullptr || e.graphic->DrawColor().a <= 0.05f) continue;
      if (e.canvas == canvas) continue;
      const Rect seen = Intersection(e.rect, e.clip);
      if (seen.w >= u.x - 1 && seen.h >= u.y - 1) continue;
      const Rect o = Intersection(seen, r);
      covered += o.w * o.h * (dynamic_cast<const Text*>(e.graphic) != nullptr ? 1.0f : 0.5f);
    }
  }
  return covered;
}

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
    // At most one banner enters per frame. The list was pruned above, so its size is also the
    // index of the free slot.
    if (d.waiting.empty() || d.banners.size() >= kBannersShown) return;
    std::string next = std::move(d.waiting.front());
    d.waiting.pop_front();
    ShowBanner(next);
  }
};

Transform* DialogCanvas() {
  Dialogs& d = D();
  // A canvas already being destroyed would take new widgets down with it, so it is replaced too.
  if (!d.canvas || d.canvas->destroying()) {
    GameObject* c = ui::MakeCanvas("EngineDialogs", kDialogOrder);
    c->AddComponent<BannerQueue>();
    World::Get().DontDestroyOnLoad(c);
    d.canvas.Reset(c);
  }
  return &d.canvas->transform();
}

// A small banner in a corner, beside the ones still showing; it never takes the pointer. The
// first of a stack takes the corner where it covers least of the screen (the top right unless
// that hides a count, a label or a button the others leave free).
void ShowBanner(const std::string& message) {
  Transform* root = DialogCanvas();
  Dialogs& d = D();
  const float width = BannerWidth(message);
  if (d.banners.empty()) {
    float least = 0;
    for (int corner = 0; corner < static_cast<int>(std::size(kCorners)); ++corner) {
      const float covered = CoveredAt(corner, width, kBannersShown, root);
      if (corner == 0 || covered < least) {
        least = covered;
        d.corner = corner;
      }
    }
  }
  const Vector2 corner = kCorners[d.corner];
  GameObject* banner =
      ui::Make("Banner", root, corner, BannerAt(d.corner, d.banners.size(), width), {width, kBannerHeight});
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
  // While anything waits, new messages queue behind it even if a slot is free, so banners appear
  // in the order they were asked for.
  if (d.banners.size() < kBannersShown && d.waiting.empty()) {
    ShowBanner(message);
  } else {
    d.waiting.push_back(message);
  }
}

void ClearNotifications() {
  Dialogs& d = D();
  d.waiting.clear();
  Prune(d.banners);
  for (const Ref<GameObject>& b : d.banners) World::Get().Destroy(b.Get());
  d.banners.clear();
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
  // Must come before the loop, which dereferences each Ref without a check.
  Prune(d.toasts);
  // Older toasts move up to make room.
  for (auto& old : d.toasts) {
    // One step is the toast's height of 80 plus a gap of 16.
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
