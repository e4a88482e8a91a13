#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Image.h"

/// A short flash over the whole screen (a bomb going off, a hit taken), faded out in real time,
/// over the HUD and under nothing. Off when the player has turned screen flashes off. Flashes of
/// one kind come no closer than their gap, so a crowd's contact damage never strobes.
class ScreenFlash : public tw::Component {
 public:
  enum class Kind { Bomb, Hit };
  /// Makes the flash's canvas in the current scene ahead of the first flash.
  static void Prepare();
  /// Starts a flash of `kind` unless flashes are off or the last one of the kind was too recent.
  static void Show(Kind kind);
  /// The flash's opacity now (0 when none is showing).
  static float Opacity();

 protected:
  void Update() override;

 private:
  void Flash(tw::Color c, float seconds);
  tw::Ref<tw::Image> image_;
  tw::Color color_;
  float left_ = 0, seconds_ = 0;
  double lastShown_[2] = {-1e9, -1e9};
};
