#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace tw {
class RectTransform;
class Text;
}  // namespace tw

/// One floating damage number of the DamagePool. Over 1 s it rises half a world unit above the
/// point it was placed at, shrinks to half its size and fades to half its opacity; after 1.1 s it
/// goes back to the pool. It is drawn as canvas text kept over its world point every frame.
class DamageNumber : public tw::Component {
 public:
  static constexpr float kRise = 0.5f;
  static constexpr float kTweenTime = 1;
  static constexpr float kShowTime = 1.1f;
  /// Two numbers closer than this (world units, across and up) would overlap on screen.
  static constexpr float kSpreadWidth = 0.8f;
  static constexpr float kSpreadHeight = 0.42f;

  /// Places the number over a world point (an enemy's position), moved to the first nearby place
  /// no other number on show covers.
  void PlaceAt(tw::Vector3 world);
  /// Shows `n` in decimal and starts the rise, shrink and fade.
  void Show(int n);
  /// Back to the pool.
  void EndThis();

  tw::Vector3 worldPosition() const { return world_; }
  /// How far it has risen so far.
  float rise() const { return rise_; }
  tw::Text* text() const { return text_; }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Follow();
  tw::Vector3 SpreadFrom(tw::Vector3 world) const;

  tw::Text* text_ = nullptr;
  tw::RectTransform* rect_ = nullptr;
  tw::Vector3 world_;
  float rise_ = 0;
};
