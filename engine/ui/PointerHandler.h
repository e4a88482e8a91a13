#pragma once
#include "engine/core/Math.h"

namespace tw {

/// A pointer (mouse or finger) as the UI sees it, in canvas units.
struct PointerEvent {
  Vector2 position;
  Vector2 delta;          ///< movement since the last event of this press
  Vector2 pressPosition;  ///< where the press began
};

/// Implemented by UI components that react to the pointer. The UI finds the topmost graphic under
/// a press and gives the press to the nearest handler on that object or its ancestors; that
/// handler then gets the drag and release of the press, wherever the pointer goes.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// Handlers that follow the pointer from the first movement (sliders, joysticks, scroll views).
  /// A press on a handler that does not drag is handed over to the nearest dragging ancestor once
  /// the pointer has moved a little (a button in a scroll view scrolls instead of clicking).
  virtual bool WantsDrag() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  /// Released over the same handler it was pressed on, without the press being handed over.
  virtual void OnPointerClick(const PointerEvent&) {}
  /// The press was handed to another handler.
  virtual void OnPointerCancel() {}
  /// Mouse wheel over it (positive: away from the user). True when used.
  virtual bool OnScroll(float) { return false; }
};

}  // namespace tw
