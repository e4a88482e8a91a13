#include "engine/ui/UISystem.h"

#include <algorithm>
#include <limits>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace tw {
namespace {

// Presses further than this from where they began stop being clicks (canvas units).
constexpr float kDragThreshold = 14;

struct State {
  std::vector<Canvas*> canvases;
  std::vector<Canvas*> roots;
  std::vector<Selectable*> selectables;
  std::vector<UIElement> elements;
  Ref<Component> pressed;
  PointerHandler* pressedHandler = nullptr;
  bool dragging = false;   // the press belongs to a dragging handler
  bool cancelled = false;  // handed over: no click at release
  Vector2 pressPos, lastPos;
  Ref<Selectable> focus;
  bool focusVisible = false;
  uint64_t lastInputFrame = std::numeric_limits<uint64_t>::max();
  NavDirection repeatDirection = NavDirection::None;  // held since its press
  float repeatIn = 0;  // seconds (real time) to its next repeat
  float unit = 1;  // screen units per canvas unit of the canvas being laid out
  const Canvas* canvas = nullptr;
};

// Room for every element (and the buttons and canvases) of the screens and panels a scene shows,
// so that opening one in play does not grow the lists.
constexpr size_t kElements = 4096;

State& S() {
  static State s = [] {
    State fresh;
    fresh.elements.reserve(kElements);
    fresh.selectables.reserve(kElements / 8);
    fresh.canvases.reserve(kElements / 64);
    fresh.roots.reserve(kElements / 64);
    return fresh;
  }();
  return s;
}

// Canvas point = offset + scale * local point.
struct Xform {
  Vector2 offset{0, 0};
  Vector2 scale{1, 1};
  Vector2 Apply(Vector2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
};

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

template <class T>
T* Enabled(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (auto* t = ComponentCast<T>(c.get()); t != nullptr && c->enabled()) return t;
  }
  return nullptr;
}

void Visit(GameObject& o, const Rect& parentLocal, const Xform& parentX, const Rect& clipIn, bool root) {
  if (!o.activeInHierarchy() || o.destroying()) return;
  RectTransform* rt = o.GetComponent<RectTransform>();
  Rect local = parentLocal;
  Xform x = parentX;
  if (rt != nullptr && !root) {
    local = rt->ComputeRect(parentLocal);
    if (auto* layout = Enabled<LayoutGroup>(o); layout != nullptr && layout->fitContent) {
      const float need = layout->ContentSize(local);
      if (layout->Horizontal()) {
        rt->sizeDelta.x += need - local.w;
      } else {
        rt->sizeDelta.y += need - local.h;
      }
      local = rt->ComputeRect(parentLocal);
    }
    const Vector3 s = o.transform().localScale();
    if (s.x != 1 || s.y != 1) {
      const Vector2 c{local.x + local.w * rt->pivot.x, local.y + local.h * rt->pivot.y};
      // parent(c + s * (p - c)) = parent((c - s*c) + s*p)
      const Vector2 off{c.x - s.x * c.x, c.y - s.y * c.y};
      x.offset = parentX.Apply(off);
      x.scale = {parentX.scale.x * s.x, parentX.scale.y * s.y};
    }
  }
  const Vector2 a = x.Apply({local.x, local.y}), b = x.Apply({local.x + local.w, local.y + local.h});
  const Rect screen{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  if (rt != nullptr) {
    rt->SetScreenRect(screen, x.scale);
  }
  // A canvas inside another one lays its widgets out at its own UI scale (a panel in the HUD's
  // canvas grows only as far as the panel still fits).
  const Canvas* nested = root ? nullptr : Enabled<Canvas>(o);
  const float outerUnit = S().unit;
  const Canvas* outerCanvas = S().canvas;
  if (nested != nullptr) {
    // Scales of its own transform (a tween) stay; the outer canvas's unit gives way to its own.
    const float k = nested->UnitScale();
    const Vector2 scale{x.scale.x / outerUnit * k, x.scale.y / outerUnit * k};
    local = {0, 0, screen.w / std::abs(scale.x), screen.h / std::abs(scale.y)};
    x.offset = {screen.x, screen.y};
    x.scale = {std::abs(scale.x), std::abs(scale.y)};
    S().unit = k;
    S().canvas = nested;
  }
  if (auto* layout = Enabled<LayoutGroup>(o)) layout->Arrange(local);
  if (auto* g = Enabled<Graphic>(o)) {
    // A text that follows the language is made again after a change, before it is laid out.
    if (auto* t = dynamic_cast<Text*>(g)) t->Relocalize();
    S().elements.push_back({&o, g, screen, clipIn, S().unit, S().canvas});
  }
  Rect clip = clipIn;
  if (Enabled<ScrollRect>(o) != nullptr) clip = Intersect(clipIn, screen);
  for (Transform* child : o.transform().children()) Visit(child->gameObject(), local, x, clip, false);
  S().unit = outerUnit;
  S().canvas = outerCanvas;
}

bool InsideAnotherCanvas(const Canvas* c) {
  for (Transform* p = c->transform().parent(); p != nullptr; p = p->parent()) {
    if (Enabled<Canvas>(p->gameObject()) != nullptr) return true;
  }
  return false;
}

// The nearest pointer handler on `o` or above it; with `dragOnly` only those that drag.
Component* FindHandler(GameObject* o, bool dragOnly, PointerHandler** handler) {
  for (; o != nullptr; o = o->transform().parent() != nullptr ? &o->transform().parent()->gameObject() : nullptr) {
    for (const auto& c : o->components()) {
      if (!c->isActiveAndEnabled()) continue;
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h == nullptr || (dragOnly && !h->WantsDrag())) continue;
      *handler = h;
      return c.get();
    }
  }
  *handler = nullptr;
  return nullptr;
}

Vector2 Centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// The nearest scroll view above `s`, whose viewport clips it.
ScrollRect* EnclosingScrollView(const Selectable* s) {
  for (Transform* p = s->transform().parent(); p != nullptr; p = p->parent()) {
    if (auto* sr = Enabled<ScrollRect>(p->gameObject()); sr != nullptr && sr->isActiveAndEnabled()) return sr;
  }
  return nullptr;
}

// Some shown canvas wants the arrow keys for its focus.
bool ArrowKeysNavigate() {
  for (const Canvas* c : S().canvases) {
    if (c->keyNavigation && c->isActiveAndEnabled()) return true;
  }
  return false;
}

Vector2 DirectionVector(NavDirection d) {
  switch (d) {
    case NavDirection::Left: return {-1, 0};
    case NavDirection::Right: return {1, 0};
    case NavDirection::Up: return {0, 1};
    case NavDirection::Down: return {0, -1};
    default: return {};
  }
}

Selectable* FirstReachable() {
  Selectable* best = nullptr;
  Vector2 bestC;
  for (Selectable* s : S().selectables) {
    if (!UISystem::Reachable(s)) continue;
    const Vector2 c = Centre(s->rectTransform()->screenRect());
    // Top-most row first, then left-most; rows within a few units count as one.
    if (best == nullptr || c.y > bestC.y + 4 || (std::abs(c.y - bestC.y) <= 4 && c.x < bestC.x)) {
      best = s;
      bestC = c;
    }
  }
  return best;
}

// Whether `d` is still held: its arrow key, or the stick or d-pad pushed that way.
bool DirectionHeld(NavDirection d) {
  constexpr float kPush = 0.5f;
  const Vector2 pad = Input::PadAxes();
  switch (d) {
    case NavDirection::Left: return Input::GetKey(Key::Left) || pad.x < -kPush;
    case NavDirection::Right: return Input::GetKey(Key::Right) || pad.x > kPush;
    case NavDirection::Up: return Input::GetKey(Key::Up) || pad.y > kPush;
    case NavDirection::Down: return Input::GetKey(Key::Down) || pad.y < -kPush;
    default: return false;
  }
}

// A direction pressed and held moves the focus again after a short wait, then steadily, as a
// text field's key repeat does. Only a press seen here starts it: a stick still held from play
// when a panel opens does not run through the panel.
NavDirection RepeatHeld(NavDirection pressed) {
  constexpr float kDelay = 0.4f, kInterval = 0.08f;
  State& st = S();
  if (pressed != NavDirection::None) {
    st.repeatDirection = pressed;
    st.repeatIn = kDelay;
    return pressed;
  }
  if (st.repeatDirection == NavDirection::None) return NavDirection::None;
  if (!DirectionHeld(st.repeatDirection)) {
    st.repeatDirection = NavDirection::None;
    return NavDirection::None;
  }
  st.repeatIn -= Time::unscaledDeltaTime;
  if (st.repeatIn > 0) return NavDirection::None;
  st.repeatIn += kInterval;
  return st.repeatDirection;
}

// How far two spans overlap (negative: the gap between them).
float Overlap(float a0, float a1, float b0, float b1) { return std::min(a1, b1) - std::max(a0, b0); }

Selectable* Nearest(const Selectable* from, NavDirection d) {
  const Vector2 dir = DirectionVector(d);
  const Rect fromRect = from->rectTransform()->screenRect();
  const Vector2 origin = Centre(fromRect);
  const bool sideways = dir.x != 0;
  Selectable* best = nullptr;
  float bestCost = 0;
  bool bestInLine = false;
  for (Selectable* s : S().selectables) {
    if (s == from || !UISystem::Reachable(s)) continue;
    const Rect r = s->rectTransform()->screenRect();
    const Vector2 v = Centre(r) - origin;
    const float along = Vector2::Dot(dir, v);
    if (along <= 0.5f) continue;
    // Left and right keep to the row first: a widget level with this one (their heights
    // overlap) comes before one below that is nearer, so a title row's buttons reach each other.
    const bool inLine = sideways && Overlap(fromRect.y, fromRect.y + fromRect.h, r.y, r.y + r.h) > 0;
    // Close and straight ahead beats far or off to the side; a step sideways counts double, so
    // the next row of a staggered menu comes before a row further on that lines up better.
    const float aside = std::abs(dir.x * v.y - dir.y * v.x);
    const float cost = along + 2 * aside;
    if (best == nullptr || (inLine && !bestInLine) || (inLine == bestInLine && cost < bestCost)) {
      bestCost = cost;
      best = s;
      bestInLine = inLine;
    }
  }
  return best;
}

// The reachable widgets in reading order: rows from the top, each from the left. A scroll view's
// widgets stand together where the view stands, in their own reading order, so Tab goes through
// a list before what lies below it, even for the rows scrolled out of sight.
void ReadingOrder(std::vector<Selectable*>& out) {
  struct Entry {
    Selectable* s;
    const ScrollRect* group;
    Rect place;  // the view's rectangle for a widget in a scroll view, else its own
    Rect own;
  };
  std::vector<Entry> entries;
  for (Selectable* s : S().selectables) {
    if (!UISystem::Reachable(s)) continue;
    const ScrollRect* view = EnclosingScrollView(s);
    const RectTransform* viewRt = view != nullptr ? view->gameObject().GetComponent<RectTransform>() : nullptr;
    const Rect own = s->rectTransform()->screenRect();
    entries.push_back({s, viewRt != nullptr ? view : nullptr, viewRt != nullptr ? viewRt->screenRect() : own, own});
  }
  // Row by row: sorted by the top edge, a widget whose middle lies within the height of the row's
  // first one joins that row.
  auto rowMajor = [](std::vector<Entry>& list, Rect Entry::*rect) {
    std::stable_sort(list.begin(), list.end(), [rect](const Entry& a, const Entry& b) {
      return (a.*rect).y + (a.*rect).h > (b.*rect).y + (b.*rect).h;
    });
    std::vector<int> row(list.size());
    int current = -1;
    float rowBottom = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const Rect& r = list[i].*rect;
      if (current < 0 || Centre(r).y < rowBottom) {
        ++current;
        rowBottom = r.y;
      }
      row[i] = current;
    }
    std::vector<size_t> index(list.size());
    for (size_t i = 0; i < index.size(); ++i) index[i] = i;
    std::stable_sort(index.begin(), index.end(), [&](size_t a, size_t b) {
      if (row[a] != row[b]) return row[a] < row[b];
      return (list[a].*rect).x < (list[b].*rect).x;
    });
    std::vector<Entry> sorted;
    sorted.reserve(list.size());
    for (size_t i : index) sorted.push_back(list[i]);
    list = std::move(sorted);
  };
  rowMajor(entries, &Entry::place);
  out.clear();
  for (size_t i = 0; i < entries.size();) {
    size_t end = i + 1;
    if (entries[i].group != nullptr) {
      while (end < entries.size() && entries[end].group == entries[i].group) ++end;
    }
    std::vector<Entry> block(entries.begin() + static_cast<std::ptrdiff_t>(i), entries.begin() + static_cast<std::ptrdiff_t>(end));
    if (entries[i].group != nullptr) rowMajor(block, &Entry::own);
    for (const Entry& e : block) out.push_back(e.s);
    i = end;
  }
}

// The widget after `from` in reading order (before it with `back`), round the ends.
Selectable* NextInOrder(const Selectable* from, bool back) {
  static std::vector<Selectable*> order;
  ReadingOrder(order);
  if (order.empty()) return nullptr;
  const auto it = std::find(order.begin(), order.end(), from);
  if (it == order.end()) return back ? order.back() : order.front();
  const size_t i = static_cast<size_t>(it - order.begin());
  const size_t n = order.size();
  return order[back ? (i + n - 1) % n : (i + 1) % n];
}

}  // namespace

void UISystem::AddCanvas(Canvas* c) {
  auto& v = S().canvases;
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}
void UISystem::RemoveCanvas(Canvas* c) { std::erase(S().canvases, c); }
void UISystem::AddSelectable(Selectable* s) {
  auto& v = S().selectables;
  if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}
void UISystem::RemoveSelectable(Selectable* s) {
  std::erase(S().selectables, s);
  if (S().focus == s) S().focus.Reset();
}

const std::vector<Selectable*>& UISystem::Selectables() { return S().selectables; }
const std::vector<UIElement>& UISystem::Elements() { return S().elements; }

void UISystem::Rebuild() {
  State& st = S();
  st.elements.clear();
  st.roots.clear();
  for (Canvas* c : st.canvases) {
    if (c->isActiveAndEnabled() && !InsideAnotherCanvas(c)) st.roots.push_back(c);
  }
  std::sort(st.roots.begin(), st.roots.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationOrder() < b->creationOrder();
  });
  // Elements and screen rectangles are in screen units; each canvas lays out in its own units.
  const Vector2 screen = Screen::Units();
  const Rect clip{0, 0, screen.x, screen.y};
  for (Canvas* c : st.roots) {
    const float k = c->UnitScale();
    const Vector2 size = c->Size();
    Xform x;
    x.scale = {k, k};
    st.unit = k;
    st.canvas = c;
    Visit(c->gameObject(), {0, 0, size.x, size.y}, x, clip, true);
  }
  for (Selectable* s : st.selectables) s->ApplyLook();
}

int UISystem::RaycastIndex(Vector2 p) {
  const auto& e = S().elements;
  for (size_t i = e.size(); i-- > 0;) {
    if (!e[i].graphic->raycastTarget) continue;
    if (e[i].rect.Contains(p) && e[i].clip.Contains(p)) return static_cast<int>(i);
  }
  return -1;
}

Graphic* UISystem::Raycast(Vector2 p) {
  const int i = RaycastIndex(p);
  return i < 0 ? nullptr : S().elements[static_cast<size_t>(i)].graphic;
}

bool UISystem::Reachable(const Selectable* s) {
  if (s == nullptr || !s->IsInteractable()) return false;
  const RectTransform* rt = s->rectTransform();
  if (rt == nullptr || rt->screenRect().w <= 0 || rt->screenRect().h <= 0) return false;
  const Vector2 c = Centre(rt->screenRect());
  const int i = RaycastIndex(c);
  if (i >= 0) {
    const GameObject* hit = S().elements[static_cast<size_t>(i)].object;
    if (hit == &s->gameObject() || hit->transform().IsChildOf(&s->transform())) return true;
  }
  // Scrolled out of its list: still reachable, the list scrolls to it when it takes the focus.
  if (const ScrollRect* sr = EnclosingScrollView(s)) {
    const RectTransform* view = sr->gameObject().GetComponent<RectTransform>();
    return view != nullptr && !view->screenRect().Contains(c);
  }
  return false;
}

Selectable* UISystem::Focused() { return S().focus.Get(); }

void UISystem::SetFocus(Selectable* s) {
  S().focus.Reset(s);
  S().focusVisible = s != nullptr;
  if (s == nullptr) return;
  if (ScrollRect* sr = EnclosingScrollView(s)) {
    if (const RectTransform* rt = s->rectTransform()) sr->ScrollIntoView(rt->screenRect());
  }
}

void UISystem::SetDefaultFocus(Selectable* s) {
  S().focus.Reset(s);
  S().focusVisible = false;
}

bool UISystem::FocusVisible() { return S().focusVisible && S().focus; }

bool UISystem::FocusRect(Rect& out) {
  Selectable* f = Focused();
  if (f == nullptr || !S().focusVisible || !f->isActiveAndEnabled()) return false;
  const RectTransform* rt = f->rectTransform();
  if (rt == nullptr) return false;
  out = rt->screenRect();
  return true;
}

namespace {
void (*afterInput)() = nullptr;
}  // namespace

void UISystem::SetAfterInput(void (*fn)()) { afterInput = fn; }

void UISystem::ProcessInputOnce() {
  State& st = S();
  if (st.lastInputFrame == Time::frameCount) return;
  st.lastInputFrame = Time::frameCount;
  ProcessInput();
}

void UISystem::ProcessInput() {
  State& st = S();
  Rebuild();
  for (Selectable* s : st.selectables) {
    if (s->flashFrames_ > 0) --s->flashFrames_;
  }
  const Vector2 p = Input::PointerPosition();

  // A press whose handler went away is dropped.
  if (st.pressedHandler != nullptr && !st.pressed) {
    st.pressedHandler = nullptr;
    st.dragging = false;
  }

  if (Input::PointerDown()) {
    st.pressedHandler = nullptr;
    st.pressed.Reset();
    st.dragging = st.cancelled = false;
    st.pressPos = st.lastPos = p;
    const int i = RaycastIndex(p);
    if (i >= 0) {
      PointerHandler* h = nullptr;
      Component* c = FindHandler(st.elements[static_cast<size_t>(i)].object, false, &h);
      if (c != nullptr) {
        st.pressed.Reset(c);
        st.pressedHandler = h;
        st.dragging = h->WantsDrag();
        PointerEvent e{p, {}, p};
        h->OnPointerDown(e);
        auto* sel = dynamic_cast<Selectable*>(c);
        st.focus.Reset(sel);
      } else {
        st.focus.Reset();
      }
    } else {
      st.focus.Reset();
    }
    st.focusVisible = false;
  }

  if (st.pressedHandler != nullptr && st.pressed && (Input::PointerHeld() || Input::PointerUp())) {
    const Vector2 delta = p - st.lastPos;
    if (!st.dragging && (p - st.pressPos).Magnitude() > kDragThreshold) {
      // A button inside a scroll view: the scroll view takes the press over.
      PointerHandler* h = nullptr;
      GameObject& from = st.pressed->gameObject();
      Component* parent = from.transform().parent() != nullptr
                              ? FindHandler(&from.transform().parent()->gameObject(), true, &h)
                              : nullptr;
      if (parent != nullptr) {
        st.pressedHandler->OnPointerCancel();
        st.pressed.Reset(parent);
        st.pressedHandler = h;
        st.dragging = true;
        st.cancelled = true;
        PointerEvent e{p, p - st.pressPos, st.pressPos};
        h->OnDrag(e);
        st.lastPos = p;
      }
    } else if (st.dragging && (delta.x != 0 || delta.y != 0)) {
      PointerEvent e{p, delta, st.pressPos};
      st.pressedHandler->OnDrag(e);
    }
    st.lastPos = p;
  }

  if (Input::PointerUp() && st.pressedHandler != nullptr && st.pressed) {
    PointerHandler* h = st.pressedHandler;
    Component* c = st.pressed.Get();
    st.pressedHandler = nullptr;
    st.pressed.Reset();
    PointerEvent e{p, {}, st.pressPos};
    h->OnPointerUp(e);
    if (!st.cancelled) {
      const int i = RaycastIndex(p);
      PointerHandler* over = nullptr;
      Component* overC = i >= 0 ? FindHandler(st.elements[static_cast<size_t>(i)].object, false, &over) : nullptr;
      if (overC == c) h->OnPointerClick(e);
    }
  }

  if (const float wheel = Input::ScrollDelta(); wheel != 0) {
    const int i = RaycastIndex(p);
    for (GameObject* o = i >= 0 ? st.elements[static_cast<size_t>(i)].object : nullptr; o != nullptr;
         o = o->transform().parent() != nullptr ? &o->transform().parent()->gameObject() : nullptr) {
      auto* sr = Enabled<ScrollRect>(*o);
      if (sr != nullptr && sr->isActiveAndEnabled() && sr->OnScroll(wheel)) break;
    }
  }

  NavDirection nav = Input::Navigation();
  const bool keysNavigate = (st.focus && st.focusVisible) || ArrowKeysNavigate();
  if (nav == NavDirection::None && keysNavigate) {
    if (Input::GetKeyDown(Key::Left)) nav = NavDirection::Left;
    if (Input::GetKeyDown(Key::Right)) nav = NavDirection::Right;
    if (Input::GetKeyDown(Key::Up)) nav = NavDirection::Up;
    if (Input::GetKeyDown(Key::Down)) nav = NavDirection::Down;
  }
  if (keysNavigate) {
    nav = RepeatHeld(nav);
  } else {
    st.repeatDirection = NavDirection::None;
  }
  if (nav == NavDirection::None && keysNavigate && Input::GetKeyDown(Key::Tab)) {
    const bool back = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
    Selectable* f = st.focus.Get();
    if (Selectable* next = NextInOrder(f != nullptr && Reachable(f) ? f : nullptr, back)) SetFocus(next);
  }
  if (nav != NavDirection::None) {
    Selectable* f = st.focus.Get();
    if (f == nullptr || !Reachable(f)) {
      SetFocus(FirstReachable());
    } else if (!st.focusVisible) {
      st.focusVisible = true;  // the first direction after pointer use only shows the focus
    } else if (!f->OnNavigate(nav)) {
      if (Selectable* next = Nearest(f, nav)) SetFocus(next);
    }
  }

  if (Input::SubmitPressed()) {
    Selectable* f = st.focus.Get();
    if (f != nullptr && Reachable(f)) {
      st.focusVisible = true;
      f->OnSubmit();
    }
  }
  if (afterInput != nullptr) afterInput();
  for (Selectable* s : st.selectables) s->ApplyLook();
}

void UISystem::Clear() {
  State& st = S();
  st.elements.clear();
  st.pressed.Reset();
  st.pressedHandler = nullptr;
  st.focus.Reset();
  st.focusVisible = false;
  st.repeatDirection = NavDirection::None;
  st.lastInputFrame = std::numeric_limits<uint64_t>::max();
}

}  // namespace tw
