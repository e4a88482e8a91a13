#pragma once
#include <string>
#include <string_view>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

/// Small pieces the front-end screens share: showing and binding their buttons, moving the focus
/// between them, and buying an unlock for gold.
namespace menu {

/// Shows or hides an object; nothing for null.
void SetShown(tw::GameObject* o, bool shown);

/// Calls `handler` when the Button on `o` is pressed; nothing when there is none.
template <class F>
void Bind(tw::GameObject* o, F handler) {
  if (auto* b = o != nullptr ? o->GetComponent<tw::Button>() : nullptr) b->onClick.AddListener(handler);
}

/// Sets the text in the first child of `button` (where a buy button keeps its price).
void SetFirstChildText(tw::GameObject* button, const std::string& text);

/// True when the shown UI focus (a keyboard or pad player's) is on the Button of `o`.
bool FocusIsOn(const tw::GameObject* o);
/// Moves the UI focus to the Button of `o`, shown (a key or pad press led here).
void FocusOn(tw::GameObject* o);

/// Buys the unlock flag unlockKind + code for `price` in one profile transaction. With too little
/// gold it flashes `toast` and changes nothing; a save that fails is logged and changes nothing.
/// True when the unlock was bought.
bool BuyUnlock(std::string_view unlockKind, const std::string& code, int price, tw::GameObject* toast);

/// Writes the unlock flag as exactly 1 (the one value every reader takes as unlocked) unless it
/// already is.
void KeepUnlocked(std::string_view unlockKind, const std::string& code);

}  // namespace menu
