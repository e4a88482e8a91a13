#pragma once

namespace tw {

/// Registers the scene "Demo": a review page for the engine without the game's art. Sprites with
/// each material effect (glow flash, dissolve, outline), flips and tints, sorting orders,
/// frame animations at two speeds, a looping particle burst and a tile map in the world; buttons
/// (an alert, a toast, a beep, a disabled one), a slider, image fills of every kind, rich text
/// and a scroll view with a grid of tiles on the canvas; and an on-screen joystick in the lower
/// left. Everything is drawn from a small atlas made in code. Registers the engine components.
/// "DemoDialogs" is the same page with an alert and a toast already open.
void RegisterDemoScene();

}  // namespace tw
