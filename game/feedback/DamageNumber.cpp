#include "game/feedback/DamageNumber.h"

#include <cmath>
#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/feedback/DamagePool.h"

void DamageNumber::Awake() {
  text_ = gameObject().GetComponent<tw::Text>();
  rect_ = gameObject().GetComponent<tw::RectTransform>();
}

void DamageNumber::PlaceAt(tw::Vector3 world) {
  world_ = SpreadFrom(world);
  rise_ = 0;
  Follow();
}

tw::Vector3 DamageNumber::SpreadFrom(tw::Vector3 world) const {
  const DamagePool* pool = DamagePool::Instance.Get();
  if (pool == nullptr) return world;
  // In a crowd many hits land on one spot in the same moment; the numbers would print over each
  // other into an unreadable blot. Each new one takes the first free place of a fixed pattern
  // around the hit (no random draw, so a seeded run plays out the same).
  static constexpr tw::Vector2 kSteps[] = {{0, 0},       {0.85f, 0.2f},   {-0.85f, 0.2f}, {0, 0.45f},
                                           {0.85f, -0.3f}, {-0.85f, -0.3f}, {0, -0.45f},    {0.85f, 0.65f},
                                           {-0.85f, 0.65f}, {1.7f, 0},     {-1.7f, 0},     {0, 0.9f}};
  for (const tw::Vector2 step : kSteps) {
    const tw::Vector3 at{world.x + step.x, world.y + step.y, world.z};
    bool free = true;
    for (const tw::Ref<tw::GameObject>& r : pool->usingObj) {
      const tw::GameObject* o = r.Get();
      if (o == nullptr || o == &gameObject()) continue;
      const DamageNumber* n = o->GetComponent<DamageNumber>();
      if (n == nullptr) continue;
      const tw::Vector3 w = n->world_;
      if (std::abs(w.x - at.x) < kSpreadWidth && std::abs(w.y + n->rise_ - at.y) < kSpreadHeight) {
        free = false;
        break;
      }
    }
    if (free) return at;
  }
  return world;
}

void DamageNumber::Show(int n) {
  transform().SetLocalScale({1, 1, 1});
  if (text_ != nullptr) {
    text_->color = {1, 1, 1, 1};
    text_->SetText(std::to_string(n));
    tw::Tweens::Fade(text_, 0.5f, kTweenTime);
  }
  rise_ = 0;
  tw::Tweens::Value(this, 0, kRise, kTweenTime, [this](float v) { rise_ = v; });
  tw::Tweens::Scale(transform(), {0.5f, 0.5f, 0.5f}, kTweenTime);
  Invoke(&DamageNumber::EndThis, kShowTime);
}

void DamageNumber::EndThis() {
  if (DamagePool* p = DamagePool::Instance.Get()) {
    p->EndUsing(&gameObject());
  } else {
    gameObject().SetActive(false);
  }
}

void DamageNumber::LateUpdate() { Follow(); }

void DamageNumber::Follow() {
  // The camera moves in the frame's updates, so keeping up after them puts the number over its
  // point in the picture of this frame.
  const tw::Camera* cam = tw::Camera::main();
  if (cam == nullptr || rect_ == nullptr) return;
  // The camera answers in screen units; the number's canvas may be drawn at another UI scale.
  tw::Vector2 at = cam->WorldToCanvas({world_.x, world_.y + rise_});
  if (const tw::Transform* parent = transform().parent()) {
    if (const auto* box = parent->gameObject().GetComponent<tw::RectTransform>()) {
      const tw::Vector2 k = box->screenScale();
      if (k.x > 0 && k.y > 0) at = {at.x / k.x, at.y / k.y};
    }
  }
  rect_->anchoredPosition = at;
}

void DamageNumber::OnDestroy() {
  CancelInvoke();
  tw::Tweens::KillAll(&gameObject());
}
