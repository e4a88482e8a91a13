/*
 * Reads and moves the UI focus by object rather than by widget; null never has the focus, and
 * focusing it changes nothing.
 */
#include "game/frontend/MenuFocus.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"

bool FocusIsOn(const tw::GameObject* o) {
  const tw::Selectable* f = tw::UISystem::Focused();
  return o != nullptr && f != nullptr && tw::UISystem::FocusVisible() && &f->gameObject() == o;
}

void FocusOn(tw::GameObject* o) {
  if (auto* b = o != nullptr ? o->GetComponent<tw::Button>() : nullptr) tw::UISystem::SetFocus(b);
}
