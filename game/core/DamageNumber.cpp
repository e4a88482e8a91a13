/*
 * Shows a number that rises, shrinks and fades over a fixed world point. PlaceAt sets the point,
 * Show starts the tweens and the timer, and LateUpdate projects the point anew until EndThis gives
 * the object to the pool.
 */
#include "game/core/DamageNumber.h"

#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/DamagePool.h"

void DamageNumber::Awake() {
  text_ = gameObject().GetComponent<tw::Text>();
  rect_ = gameObject().GetComponent<tw::RectTransform>();
}

void DamageNumber::PlaceAt(tw::Vector3 world) {
  world_ = world;
  rise_ = 0;
  Follow();
}

void DamageNumber::Show(int n) {
  // A reused object still has the half scale and half opacity its last tweens ended on, so both go
  // back to full first.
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
  rect_->anchoredPosition = cam->WorldToCanvas({world_.x, world_.y + rise_});
}

void DamageNumber::OnDestroy() {
  // The rise tween's callback captures this, so it must not outlive the component.
  CancelInvoke();
  tw::Tweens::KillAll(&gameObject());
}
