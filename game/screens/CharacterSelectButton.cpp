#include "game/screens/CharacterSelectButton.h"

#include "engine/core/Localization.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioClips.h"

namespace {

// Canvas units per art pixel of a tile's character: three quarters of a close-up at 10 units a
// pixel, so the figures read at a glance and still fit their tiles.
constexpr float kIconPixel = 0.75f * 10.0f;
// Art pixels per world unit.
constexpr float kPixelsPerUnit = 20.0f;

void ShowLight(tw::GameObject* light, bool on) {
  if (light == nullptr) return;
  if (auto* image = light->GetComponent<tw::Image>()) image->SetEnabled(on);
  light->transform().SetLocalPosition({0, on ? 15.0f : 0.0f, 0});
}

const tw::Sprite* CurrentSprite(const tw::GameObject* obj) {
  if (obj == nullptr) return nullptr;
  const auto* r = obj->GetComponent<tw::SpriteRenderer>();
  return r != nullptr ? r->sprite : nullptr;
}

}  // namespace

void CharacterSelectButton::Start() { Unselect(); }

void CharacterSelectButton::Update() {
  if (!selected || !isUnlocked) return;
  if (tw::Image* i = icon.Get()) {
    if (const tw::Sprite* s = CurrentSprite(charObj_.Get())) i->sprite = s;
  }
}

void CharacterSelectButton::Lock(bool locked) {
  isUnlocked = !locked;
  if (tw::GameObject* l = lockicon.Get()) l->SetActive(locked);
  if (tw::Image* i = icon.Get()) i->gameObject().SetActive(!locked);
  if (tw::GameObject* tag = priceTag.Get()) tag->SetActive(locked);
  selected = false;
}

void CharacterSelectButton::Select() {
  AudioClips::PlayCurrent("Click");
  ShowLight(selectedLight.Get(), true);
  selected = true;
}

void CharacterSelectButton::Unselect() {
  ShowLight(selectedLight.Get(), false);
  selected = false;
}

void CharacterSelectButton::SetCharObj(tw::GameObject* obj) {
  charObj_.Reset(obj);
  tw::Image* i = icon.Get();
  const tw::Sprite* s = CurrentSprite(obj);
  if (i == nullptr || s == nullptr) return;
  const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
  if (auto* rt = i->gameObject().GetComponent<tw::RectTransform>()) {
    rt->sizeDelta = {w * kIconPixel, h * kIconPixel};
    // A tall figure (more than three world units) stands higher on its tile.
    if (h / kPixelsPerUnit > 3.0f) i->gameObject().transform().SetLocalPosition({0, 180, 0});
  }
  i->sprite = s;
}

void CharacterSelectButton::ShowLabels() {
  if (tw::Text* t = nameText.Get()) t->SetText(tw::Localization::Get(charName));
  if (tw::Text* t = priceText.Get()) t->SetText(tw::Localization::Number(price));
}
