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
/// the scroll views that clip it) lies on the screen, every text fits its box as the font
/// really lays it out (no line wider than the box, no more lines than its height holds, no word
/// broken for want of width), and no part drawn after a text covers its letters (a button over
/// the last line, a banner over a label). Text behind a layer that covers the whole screen (a
/// popup's backdrop) is not meant to be read then and is passed over for covering. Parts that
/// cover the whole screen (backdrops) may reach past it; canvases that follow the world
/// (Canvas::checkLayout false) are passed over.
std::vector<LayoutProblem> CheckLayout(const TextMeasure& measure);

/// Where the letters of a laid-out text lie on the screen (screen units, y up), one rectangle a
/// glyph; `rect` and `unit` as the text was laid out with.
std::vector<Rect> GlyphBoxes(const Text& text, const Rect& rect, float unit);

/// Index of the first element after `index` in UISystem::Elements() that is drawn over the whole
/// screen (a popup's backdrop), or -1: what lies under it is not on show.
int BackdropAbove(size_t index);

/// The object's names from its canvas down ("HUD/Gold/Text").
std::string UIPath(const class GameObject& o);

}  // namespace tw
