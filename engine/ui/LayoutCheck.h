#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace tw {

class Text;

/// What is wrong with one widget on screen: the object's path in its hierarchy and why.
struct LayoutProblem {
  std::string where;
  std::string what;
};

/// Lays `text` out as it would be drawn in `rect` (screen units; `unit` screen units per canvas
/// unit) and fills its `layout`; false when it cannot be measured (no font).
using TextMeasure = std::function<bool(const Text& text, const Rect& rect, float unit)>;

/// Checks the UI as the last UISystem::Rebuild left it: every visible part (its rectangle inside
/// the scroll views that clip it) lies on the screen, and every text fits its box as the font
/// really lays it out (no line wider than the box, no more lines than its height holds, no word
/// broken for want of width). Parts that cover the whole screen (backdrops) may reach past it;
/// canvases that follow the world (Canvas::checkLayout false) are passed over.
std::vector<LayoutProblem> CheckLayout(const TextMeasure& measure);

/// The object's names from its canvas down ("HUD/Gold/Text").
std::string UIPath(const class GameObject& o);

}  // namespace tw
