/*
 * Walks the elements UISystem last laid out and reports those that leave the screen and texts that
 * do not fit their boxes. Each element is first reduced to the part its clip leaves visible, and
 * hidden or empty ones are skipped. Text is then laid out by the caller's `measure`, whose result
 * is read from the text's `layout`. One element can yield two problems, one for its place and one
 * for its text.
 */
#include "engine/ui/LayoutCheck.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace tw {
namespace {

// Rounding of a layout and of glyph advances: a unit or two is not an overflow.
constexpr float kSlack = 2;

std::string Box(const Rect& r) {
  char b[96];
  std::snprintf(b, sizeof b, "(%.0f, %.0f) %.0f x %.0f", r.x, r.y, r.w, r.h);
  return b;
}

Rect Overlap(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that do not meet would give negative sizes; these become 0, which CheckLayout takes
  // as nothing visible.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Covers(const Rect& r, const Rect& screen) {
  return r.x <= screen.x + kSlack && r.y <= screen.y + kSlack && r.x + r.w >= screen.x + screen.w - kSlack &&
         r.y + r.h >= screen.y + screen.h - kSlack;
}

}  // namespace

std::string UIPath(const GameObject& o) {
  std::string path = o.name();
  for (const Transform* p = o.transform().parent(); p != nullptr; p = p->parent()) {
    // Walks up from the object and prepends each parent, so the root's name comes first.
    path = p->gameObject().name() + "/" + path;
  }
  return path;
}

std::vector<LayoutProblem> CheckLayout(const TextMeasure& measure) {
  std::vector<LayoutProblem> problems;
  const Vector2 u = Screen::Units();
  const Rect screen{0, 0, u.x, u.y};
  for (const UIElement& e : UISystem::Elements()) {
    if (e.graphic == nullptr || e.object == nullptr) continue;
    if (e.canvas != nullptr && !e.canvas->checkLayout) continue;
    if (e.graphic->DrawColor().a <= 0.01f) continue;
    // Only scroll views clip: the whole screen as the clip is none at all.
    const Rect seen = Covers(e.clip, screen) ? e.rect : Overlap(e.rect, e.clip);
    if (seen.w <= 0 || seen.h <= 0) continue;
    const auto* text = dynamic_cast<const Text*>(e.graphic);
    if (text != nullptr && text->text.empty()) continue;
    // Anything that covers the whole screen is exempt, so a backdrop may reach past the edges.
    if (!Covers(seen, screen)) {
      const bool inside = seen.x >= -kSlack && seen.y >= -kSlack && seen.x + seen.w <= u.x + kSlack &&
                          seen.y + seen.h <= u.y + kSlack;
      if (!inside) problems.push_back({UIPath(*e.object), "lies outside the screen: " + Box(seen) + " on " + Box(screen)});
    }
    // An empty `measure` turns the text checks off and leaves the screen check working. The full
    // rectangle is passed, not the visible part, so scrolling text half out of view does not make
    // it count as too large. This call must precede the reads of `layout` below.
    if (text == nullptr || !measure || !measure(*text, e.rect, e.unit)) continue;
    const TextLayout& L = text->layout;
    // A line's height includes the font's gaps above and below the letters; a fifth of the size
    // over the box is still readable.
    const float heightSlack = kSlack + 0.2f * text->fontSize;
    std::string why;
    // Only the first failing test is reported, so a text both too wide and too tall is listed as
    // too wide.
    if (L.usedWidth > L.width + kSlack) {
      why = "is wider than its box";
    } else if (L.usedHeight > L.height + heightSlack) {
      why = "is taller than its box";
    } else if (L.brokeWord) {
      why = "breaks a word for want of width";
    }
    if (!why.empty()) {
      char b[96];
      std::snprintf(b, sizeof b, " (%.0f x %.0f in %.0f x %.0f)", L.usedWidth, L.usedHeight, L.width, L.height);
      problems.push_back({UIPath(*e.object), "text \"" + text->text + "\" " + why + b});
    }
  }
  return problems;
}

}  // namespace tw
