#pragma once
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"

/// A widget of the Mods screen's list (a mod's on/off button, a line of its report). Up and Down
/// go to the widget before and after it in the list's own order, not to the nearest one that way:
/// from a button at a card's right edge that would be the next card's button, past the lines
/// between. Left and Right, confirm and the pointer work as for any button; a line has nothing
/// listening to its presses.
class ModsListStep : public tw::Button {
 public:
  tw::Ref<tw::Selectable> previous;
  tw::Ref<tw::Selectable> next;

  bool OnNavigate(tw::NavDirection d) override;
};
