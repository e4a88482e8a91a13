#include "game/panels/InGameRelicButton.h"

#include <algorithm>
#include <utility>

#include "engine/core/Localization.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

namespace {
/// Half the window's height and the picture's size, in reel units.
constexpr float kWindowHalf = 200;
constexpr float kPictureHalf = 180;
}  // namespace

const tw::Sprite* InGameRelicButton::Item(int index) const {
  if (items.empty()) return nullptr;
  const int n = static_cast<int>(items.size());
  return items[static_cast<size_t>(((index % n) + n) % n)];
}

void InGameRelicButton::StartRolling(const std::vector<Relic*>& data, int thisIndex, int selected) {
  if (data.empty() || selected < 0 || selected >= static_cast<int>(data.size())) return;
  selectedRelic = data[static_cast<size_t>(selected)];
  const int n = static_cast<int>(data.size());
  if (startScrollTime_ >= 0) scrollTime = startScrollTime_;

  // A shuffled copy: every entry gets a random key and the copy is sorted by it.
  std::vector<std::pair<int, Relic*>>& keyed = keyed_;
  keyed.clear();
  keyed.reserve(data.size());
  for (Relic* r : data) keyed.emplace_back(tw::Random::Range(0, 10000), r);
  // Sorted in place, equal keys keeping their order (a stable sort would ask for a buffer).
  for (size_t i = 1; i < keyed.size(); ++i) {
    const std::pair<int, Relic*> item = keyed[i];
    size_t j = i;
    for (; j > 0 && item.first < keyed[j - 1].first; --j) keyed[j] = keyed[j - 1];
    keyed[j] = item;
  }

  // The entry goes where the reel will stop.
  const int p = 10 * thisIndex + 20;
  final_ = p % n;
  const Relic* mine = selectedRelic.Get();
  for (size_t i = 0; i < keyed.size(); ++i) {
    const Relic* r = keyed[i].second;
    if (r == mine || (r != nullptr && mine != nullptr && r->kind == mine->kind && mine->kind != RelicKind::Nothing)) {
      std::swap(keyed[i], keyed[static_cast<size_t>(final_)]);
      break;
    }
  }
  items.clear();
  items.reserve(keyed.size());
  for (const auto& [key, r] : keyed) items.push_back(r != nullptr ? r->icon : nullptr);
  StartRolling(8 * p);
}

void InGameRelicButton::StartRolling(int steps) {
  stopTime = steps;
  steps_ = 0;
  next_ = 2;
  y1_ = 0;
  y2_ = kSpacing;
  picture1_ = Item(0);
  picture2_ = Item(1);
  Place(sprite1.Get(), y1_, picture1_);
  Place(sprite2.Get(), y2_, picture2_);
  if (routine_) StopCoroutine(routine_);
  routine_ = StartCoroutine(StopRolling());
}

void InGameRelicButton::Step() {
  y1_ -= kStep;
  y2_ -= kStep;
  if (y1_ < -kSpacing) {
    picture1_ = picture2_;
    picture2_ = Item(next_);
    y1_ += kSpacing;
    y2_ += kSpacing;
    next_ = (next_ + 1) % std::max(1, static_cast<int>(items.size()));
  }
  steps_ += 1;
  Place(sprite1.Get(), y1_, picture1_);
  Place(sprite2.Get(), y2_, picture2_);
}

tw::Routine InGameRelicButton::StopRolling() {
  if (tw::Button* b = gameObject().GetComponent<tw::Button>()) b->interactable = true;
  if (const Relic* r = selectedRelic.Get()) {
    description.clear();
    AppendDescription(*r, description);
  }
  // Steps are paid for out of the real time that passed, so a hurried reel (a step shorter
  // than a frame) takes several steps a frame and still stops after exactly stopTime.
  float due = scrollTime;
  while (steps_ < stopTime) {
    while (due >= scrollTime && steps_ < stopTime) {
      Step();
      due -= scrollTime;
    }
    if (steps_ >= stopTime) break;
    co_await tw::NextFrame{};
    due += tw::Time::unscaledDeltaTime;
  }
}

void InGameRelicButton::AppendDescription(const Relic& r, std::string& out) {
  out.append("<color=#ffe08a>");
  r.AppendName(out);
  out.append("</color>\n");
  r.AppendEffect(out);
}

void InGameRelicButton::Prepare(size_t entries) {
  keyed_.reserve(entries);
  items.reserve(entries);
  description.reserve(512);
  startScrollTime_ = scrollTime;
}

void InGameRelicButton::SetMarked(bool on) {
  if (tw::GameObject* a = arrow.Get()) a->SetActive(on);
}

void InGameRelicButton::Place(tw::Image* image, int y, const tw::Sprite* picture) {
  if (image == nullptr) return;
  image->sprite = picture;
  const float d = static_cast<float>(y);
  image->transform().SetLocalPosition({0, d, 0});
  // The window has no mask of its own: a picture sticking out of it is cut at its edge.
  const float visible = std::clamp((kWindowHalf + kPictureHalf - std::abs(d)) / (2 * kPictureHalf), 0.0f, 1.0f);
  image->type = tw::Image::Type::Filled;
  image->fillMethod = tw::Image::FillMethod::Vertical;
  image->fillOrigin = d > 0 ? 0 : 1;
  image->fillAmount = visible;
  image->SetEnabled(visible > 0 && picture != nullptr);
}
