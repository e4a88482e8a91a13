#pragma once
#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/schedule/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

/// The loading screen between the map selection and a run: the chosen character walks, a tip
/// shows (the nine in turn across visits) and the gauge follows "GameScene" loading in the
/// background, one step a frame.
class LoadingManager : public tw::Component {
 public:
  tw::Ref<tw::Image> gauge;
  /// The object the character is shown on.
  tw::Ref<tw::GameObject> BG;
  /// One character template per PlayerKind.
  std::vector<tw::TemplateRef> characters;
  tw::Ref<tw::Text> tip;
  TW_SETTINGS(gauge, BG, characters, tip)

  static constexpr int kTipCount = 9;
  /// The scene the screen loads.
  static constexpr const char* kScene = "GameScene";
  /// Seconds of game time the load runs unheld before the gauge takes over.
  static constexpr float kFreeSeconds = 0.4f;

  /// The tip term for a visit counter value: "Tip" + ((order mod 9) + 1).
  static std::string TipTerm(int order);
  /// One frame of the gauge: moves `fill` towards the load progress `progress` (towards 1 once
  /// the load waits at 0.9) by the timer clamped to 0..1. Resets `timer` when the fill catches up
  /// with a progress below 0.9. True when the gauge is full and the scene may activate.
  static bool StepGauge(float progress, float& fill, float& timer);

 protected:
  void Start() override;

 private:
  tw::Routine Load();
  std::shared_ptr<tw::AsyncOperation> op_;
};
