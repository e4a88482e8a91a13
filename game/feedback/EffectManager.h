#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/schedule/Routine.h"

/// The run's pooled hit effects: blood splashes where an enemy touches the character and flame
/// bursts on enemies hit by the fire boomerang. Both pools are made when the manager is first
/// updated; an effect asked for while its pool is empty is skipped.
class EffectManager : public tw::Component {
 public:
  static constexpr int kBloodCount = 10;
  static constexpr int kFireCount = 20;
  /// Seconds of game time a splash and a burst stay.
  static constexpr float kBloodTime = 0.6f;
  static constexpr float kFireTime = 1;

  /// An animated sprite with the state "Blood", and a particle effect.
  tw::TemplateRef bloodPrefab;
  tw::TemplateRef hitFirePrefab;
  TW_SETTINGS(bloodPrefab, hitFirePrefab)

  /// Free and showing splashes; free and burning bursts.
  std::vector<tw::Ref<tw::GameObject>> bloodPool;
  std::vector<tw::Ref<tw::GameObject>> blood;
  std::vector<tw::Ref<tw::GameObject>> hitPool;
  std::vector<tw::Ref<tw::GameObject>> hit;

  /// A blood splash at world point `p` for 0.6 s.
  void MakeBlood(tw::Vector2 p);
  /// A flame burst on `parent` (an enemy) for 1 s; it moves with the enemy.
  void MakeFireHit(tw::GameObject& parent);

 protected:
  void Start() override;

 private:
  void Fill(const tw::TemplateRef& prefab, int count, std::vector<tw::Ref<tw::GameObject>>& free);
  tw::Routine Bleed(tw::Ref<tw::GameObject> splash);
  tw::Routine Burn(tw::Ref<tw::GameObject> burst);
};
