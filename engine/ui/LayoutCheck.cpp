#include "engine/ui/LayoutCheck.h"

#include <algorithm>
#include <cmath>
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

bool IsWithin(const GameObject& o, const GameObject& root) {
  for (const Transform* t = &o.transform(); t != nullptr; t = t->parent()) {
    if (&t->gameObject() == &root) return true;
  }
  return false;
}

// Seen enough to hide what lies under it: an image or text of some strength.
bool Opaque(const UIElement& e) { return e.graphic != nullptr && e.graphic->DrawColor().a > 0.35f; }

// A glyph counts as covered when a part drawn over it hides this much of its box.
constexpr float kCoveredShare = 0.4f;

// The first part drawn over the letters of the text at `index`, or null; `boxes` are its glyphs.
const UIElement* CoveringPart(size_t index, const std::vector<Rect>& boxes) {
  const std::vector<UIElement>& all = UISystem::Elements();
  const UIElement& t = all[index];
  for (size_t j = index + 1; j < all.size(); ++j) {
    const UIElement& e = all[j];
    if (e.object == nullptr || !Opaque(e) || IsWithin(*e.object, *t.object)) continue;
    if (e.canvas != nullptr && !e.canvas->checkLayout) continue;
    if (const auto* other = dynamic_cast<const Text*>(e.graphic); other != nullptr && other->text.empty()) continue;
    const Rect seen = Overlap(e.rect, e.clip);
    for (const Rect& g : boxes) {
      const Rect o = Overlap(g, seen);
      if (o.w * o.h >= kCoveredShare * g.w * g.h && g.w * g.h > 0) return &e;
    }
  }
  return nullptr;
}

}  // namespace

std::vector<Rect> GlyphBoxes(const Text& text, const Rect& rect, float unit) {
  std::vector<Rect> boxes;
  boxes.reserve(text.layout.glyphs.size());
  for (const TextLayout::Glyph& g : text.layout.glyphs) {
    const float x0 = rect.x + g.x0 * unit, x1 = rect.x + g.x1 * unit;
    const float top = rect.y + rect.h - g.y0 * unit, bottom = rect.y + rect.h - g.y1 * unit;
    boxes.push_back({std::min(x0, x1), std::min(top, bottom), std::abs(x1 - x0), std::abs(top - bottom)});
  }
  return boxes;
}

int BackdropAbove(size_t index) {
  const std::vector<UIElement>& all = UISystem::Elements();
  const Vector2 u = Screen::Units();
  const Rect screen{0, 0, u.x, u.y};
  for (size_t j = index + 1; j < all.size(); ++j) {
    const UIElement& e = all[j];
    if (!Opaque(e) || dynamic_cast<const Text*>(e.graphic) != nullptr) continue;
    if (Covers(Overlap(e.rect, e.clip), screen)) return static_cast<int>(j);
  }
  return -1;
}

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
  const std::vector<UIElement>& all = UISystem::Elements();
  for (size_t i = 0; i < all.size(); ++i) {
    const UIElement& e = all[i];
    if (e.graphic == nullptr || e.object == nullptr) continue;
    if (e.canvas != nullptr && !e.canvas->checkLayout) continue;
    if (e.graphic->DrawColor().a <= 0.01f) continue;
    // Only scroll views clip: the whole screen as the clip is none at all.
    const Rect seen = Covers(e.clip, screen) ? e.rect : Overlap(e.rect, e.clip);
    if (seen.w <= 0 || seen.h <= 0) continue;
    const auto* text = dynamic_cast<const Text*>(e.graphic);
    if (text != nullptr && text->text.empty()) continue;
    if (!Covers(seen, screen)) {
      const bool inside = seen.x >= -kSlack && seen.y >= -kSlack && seen.x + seen.w <= u.x + kSlack &&
                          seen.y + seen.h <= u.y + kSlack;
      if (!inside) problems.push_back({UIPath(*e.object), "lies outside the screen: " + Box(seen) + " on " + Box(screen)});
    }
    if (text == nullptr || !measure || !measure(*text, e.rect, e.unit)) continue;
    const TextLayout& L = text->layout;
    // A line's height includes the font's gaps above and below the letters; a fifth of the size
    // over the box is still readable.
    const float heightSlack = kSlack + 0.2f * text->fontSize;
    std::string why;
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
    if (text->DrawColor().a < 0.5f || BackdropAbove(i) >= 0) continue;
    if (const UIElement* over = CoveringPart(i, GlyphBoxes(*text, e.rect, e.unit))) {
      problems.push_back({UIPath(*e.object), "text \"" + text->text + "\" is covered by " + UIPath(*over->object)});
    }
  }
  return problems;
}

}  // namespace tw
