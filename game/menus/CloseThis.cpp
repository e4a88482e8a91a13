#include "game/menus/CloseThis.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"

void CloseThis::Start() {
  if (tw::Button* b = closeButton ? closeButton->GetComponent<tw::Button>() : nullptr) {
    b->onClick.AddListener([this] { Close(); });
  }
}

// Each time the popup shows, a key or pad player starts on its close button; the button is
// focused on the popup's first frame, once it is enabled itself.
void CloseThis::OnEnable() { focusPending_ = true; }

void CloseThis::Update() {
  if (focusPending_) {
    focusPending_ = false;
    focusBefore_.Reset(tw::UISystem::Focused());
    if (tw::Button* b = closeButton ? closeButton->GetComponent<tw::Button>() : nullptr) b->Select();
  }
  if (tw::Input::BackPressed()) Close();
}

// The focus goes back to where it was when the popup showed (the button that opened it).
void CloseThis::Close() {
  gameObject().SetActive(false);
  if (tw::Selectable* s = focusBefore_.Get(); s != nullptr && s->IsInteractable()) s->Select();
  focusBefore_.Reset(nullptr);
}
