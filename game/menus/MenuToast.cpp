/*
 * Shows a toast that rises and fades for two seconds, then hides it. Flash may be called again
 * while the toast is still showing; each call restarts the animation and the countdown.
 */
#include "game/menus/MenuToast.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Tween.h"
#include "engine/ui/Text.h"

namespace {

constexpr float kSeconds = 2.0f;

// Hides the toast when its time is up; one per toast object, made on its first flash.
class ToastTimer : public tw::Component {
 public:
  void Restart() {
    CancelInvoke(&ToastTimer::Hide);
    Invoke(&ToastTimer::Hide, kSeconds);
  }

 private:
  void Hide() { gameObject().SetActive(false); }
};

}  // namespace

namespace MenuToast {

void Flash(tw::GameObject* toast) {
  if (toast == nullptr) return;
  // Tweens left from an earlier flash would otherwise keep changing the position and colour reset
  // below.
  tw::Tweens::KillAll(toast);
  toast->SetActive(true);
  toast->transform().SetLocalPosition({0, -250, 0});
  if (tw::Text* text = toast->GetComponentInChildren<tw::Text>()) {
    text->color = tw::Color{113 / 255.0f, 22 / 255.0f, 18 / 255.0f, 1.0f};
    tw::Tweens::Fade(text, 0.5f, kSeconds);
  }
  tw::Tweens::Move(toast->transform(), {0, -150, 0}, kSeconds, true);
  auto* timer = toast->GetComponent<ToastTimer>();
  if (timer == nullptr) timer = toast->AddComponent<ToastTimer>();
  // Without the cancel inside, a second flash at 1.5 s would be hidden at 2 s instead of 3.5 s.
  timer->Restart();
}

}  // namespace MenuToast
