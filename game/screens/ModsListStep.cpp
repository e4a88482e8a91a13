#include "game/screens/ModsListStep.h"

#include "engine/ui/UISystem.h"

bool ModsListStep::OnNavigate(tw::NavDirection d) {
  // The ends of the list let the focus leave it as usual (up to the back button).
  tw::Selectable* to = d == tw::NavDirection::Up ? previous.Get() : d == tw::NavDirection::Down ? next.Get() : nullptr;
  if (to == nullptr || !to->IsInteractable()) return false;
  tw::UISystem::SetFocus(to);
  return true;
}
