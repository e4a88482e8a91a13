#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace tw {

class Canvas;
class GameObject;
class Graphic;
class Selectable;

/// One drawn UI part, in drawing order: its rectangle and the clip rectangle of the scroll views
/// around it, both in screen units (see Screen), and the screen units per canvas unit of its
/// canvas (the UI scale at work: text is drawn that much larger).
struct UIElement {
  GameObject* object = nullptr;
  Graphic* graphic = nullptr;
  Rect rect;
  Rect clip;
  float unit = 1;
  const Canvas* canvas = nullptr;  ///< the root canvas it is drawn in
};

/// The UI pass shared by every canvas: layout, drawing order, pointer dispatch, focus and
/// navigation.
///
/// Pointer: a press goes to the topmost raycast target under it (drawing order, last drawn
/// first, inside its clip), and from there to the nearest PointerHandler up its hierarchy.
/// Focus: d-pad directions (and the arrow keys once something is focused) move the focus to the
/// nearest reachable interactable widget in that direction; with nothing focused the first
/// direction focuses the top-left one. Left and right keep to the widget's row while the row
/// has more. A direction held down repeats after a short wait. Tab (Shift+Tab backwards) goes
/// round every reachable widget in reading order, a scroll view's widgets together. A widget
/// hidden under another UI part is not reachable.
/// Submit (a controller's A, Enter, Space) presses the focused widget.
class UISystem {
 public:
  /// Lays out every canvas and lists what it draws. Backends call it before drawing; the input
  /// pass calls it before dispatching.
  static void Rebuild();
  static const std::vector<UIElement>& Elements();
  /// Index in Elements() of the topmost raycast target at `p`, or -1.
  static int RaycastIndex(Vector2 p);
  static Graphic* Raycast(Vector2 p);

  /// Runs the input pass once a frame (canvases call it from their Update).
  static void ProcessInputOnce();
  static void ProcessInput();
  /// Runs at the end of every input pass, where the pass itself presses buttons: a replay playing
  /// presses what the run's player pressed there. Null for none.
  static void SetAfterInput(void (*fn)());

  static Selectable* Focused();
  static void SetFocus(Selectable* s);
  /// Gives `s` the focus without showing it: a screen's natural first widget. The first direction
  /// shows it, a submit presses it; a pointer press takes the focus elsewhere as usual.
  static void SetDefaultFocus(Selectable* s);
  /// Whether the focus look is shown: after navigation, not after pointer use.
  static bool FocusVisible();
  /// The focused widget's rectangle when its focus look is shown (for the backend's frame).
  static bool FocusRect(Rect& out);
  /// Every enabled widget on an active object.
  static const std::vector<Selectable*>& Selectables();
  /// True when `s` can take the focus now: interactable and not hidden under other UI.
  static bool Reachable(const Selectable* s);

  /// Forgets the press, the focus and the element list (between scenes in tests).
  static void Clear();

  // Registration by the components themselves.
  static void AddCanvas(Canvas* c);
  static void RemoveCanvas(Canvas* c);
  static void AddSelectable(Selectable* s);
  static void RemoveSelectable(Selectable* s);
};

}  // namespace tw
