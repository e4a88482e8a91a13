/*
 * Each frame looks for the row icon under the pointer and, when that icon changes, shows or hides
 * the box and rebuilds its text. Update finds the icon among the UI elements, and AppendTip
 * composes the text through the reused buffers pieces_ and tip_.
 */
#include "game/hud/RelicTooltip.h"

#include <vector>

#include "engine/core/Localization.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UISystem.h"
#include "game/relics/Relic.h"

namespace {
/// Room for a relic's name, level and effect.
constexpr size_t kTipRoom = 512;
}  // namespace

void RelicTooltip::Start() {
  tip_.reserve(kTipRoom);
  pieces_.reserve(kTipRoom);
  if (tw::Text* t = text.Get()) t->text.reserve(kTipRoom);
  if (tw::GameObject* b = box.Get()) b->SetActive(false);
}

void RelicTooltip::AppendTip(const Relic& icon, std::string& out) {
  int takes = 0;
  if (const tw::GameObject* r = row.Get()) {
    for (int c = 0; c < r->transform().childCount(); ++c) {
      const tw::GameObject& o = r->transform().GetChild(c)->gameObject();
      // Only active icons count, so a hidden one in the row adds no level.
      const Relic* other = o.activeSelf() ? o.GetComponent<Relic>() : nullptr;
      if (other != nullptr && other->kind == icon.kind) takes += 1;
    }
  }
  pieces_.clear();
  icon.AppendName(pieces_);
  const size_t name = pieces_.size();
  tw::Localization::AppendNumber(pieces_, takes > 0 ? takes : 1);
  const size_t level = pieces_.size();
  icon.AppendEffect(pieces_);
  // The views are taken after the last append, because growing pieces_ could move its characters.
  // For the same reason `out` must not be pieces_. A 6-byte name and a 1-byte number give name = 6
  // and level = 7, and the effect starts at byte 7.
  const std::string_view all(pieces_);
  tw::Localization::AppendFormatted(out, "HUD_RelicTip", {all.substr(0, name), all.substr(name, level - name)});
  out.push_back('\n');
  out.append(all.substr(level));
}

void RelicTooltip::Update() {
  const Relic* under = nullptr;
  const tw::GameObject* r = row.Get();
  if (r != nullptr && r->activeInHierarchy()) {
    // The icons let the pointer through (to the touch stick under them), so they are found by
    // their place; only while nothing that catches the pointer is drawn over them (a panel).
    const tw::Vector2 p = tw::Input::PointerPosition();
    const std::vector<tw::UIElement>& elements = tw::UISystem::Elements();
    const int top = tw::UISystem::RaycastIndex(p);
    for (size_t i = 0; i < elements.size(); ++i) {
      const tw::UIElement& e = elements[i];
      if (e.object == nullptr || e.object->transform().parent() != &r->transform() || !e.rect.Contains(p)) continue;
      // The icon counts unless the element catching the pointer comes later in the list: for an
      // icon at 12, a hit at 20 hides the tip, a hit at 5 does not.
      if (top < 0 || static_cast<size_t>(top) < i) under = e.object->GetComponent<Relic>();
      break;
    }
  }
  if (under == shown_) return;
  shown_ = under;
  if (tw::GameObject* b = box.Get()) b->SetActive(under != nullptr);
  if (under == nullptr) return;
  tip_.clear();
  AppendTip(*under, tip_);
  if (tw::Text* t = text.Get()) t->SetText(tip_);
}
