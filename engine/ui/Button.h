#pragma once
#include "engine/render/Sprite.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace tw {

/// A button: a click (pointer released over it after pressing it) or a submit while focused
/// raises `onClick` when it is interactable. While held it shows `pressedColor` and, if set,
/// `pressedSprite` on its target image.
class Button : public Selectable {
 public:
  const Sprite* pressedSprite = nullptr;
  TW_SETTINGS_WITH_BASE(Selectable, pressedSprite)

  UIEvent<> onClick;

  /// Raises onClick as a click would (when interactable).
  void Press();
  /// Every press that would raise onClick asks `filter` first, which may note it (a replay's
  /// recorder) or drop it by returning false (a replay playing, which ignores the watcher's
  /// presses on the run). Null: every press goes through.
  using PressFilter = bool (*)(Button& button);
  static void SetPressFilter(PressFilter filter);
  void OnPointerClick(const PointerEvent&) override { Press(); }
  void OnSubmit() override;
  void ApplyLook() override;

 protected:
  void OnDisable() override;
};

}  // namespace tw
