#pragma once

namespace tw {
class GameObject;
}

/// True when the shown UI focus (a keyboard or pad player's) is on the Button of `o`.
bool FocusIsOn(const tw::GameObject* o);
/// Moves the UI focus to the Button of `o`, shown (a key or pad press led here).
void FocusOn(tw::GameObject* o);
