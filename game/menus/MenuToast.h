#pragma once

namespace tw {
class GameObject;
}

/// The selection screens' not-enough-gold message: the toast object (with a Text somewhere in it)
/// appears below the middle of the screen in dark red, drifts up by 100 units while fading to half
/// opacity over 2 s, and hides 2 s after it appeared. Flashing it again restarts it.
namespace MenuToast {

void Flash(tw::GameObject* toast);

}  // namespace MenuToast
