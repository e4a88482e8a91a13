/*
 * Binds the close button once and focuses it at Start, then hides its object on a click or the
 * back key.
 */
#include "game/frontend/CloseThis.h"

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

void CloseThis::Start() {
  if (tw::Button* b = closeButton ? closeButton->GetComponent<tw::Button>() : nullptr) {
    b->onClick.AddListener([this] { Close(); });
    b->Select();
  }
}

void CloseThis::Update() {
  if (tw::Input::BackPressed()) Close();
}

void CloseThis::Close() { gameObject().SetActive(false); }
