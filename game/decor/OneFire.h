#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"

/// One firework shell: it rises on real time to a random height, bursts with a bang, sends a few
/// follow-up bursts around the burst point and removes itself 2 s after the last. Values that
/// could keep a shell alive for ever (no rise, endless follow-ups) are logged and bounded.
class OneFire : public tw::Component {
 public:
  tw::TemplateRef shellPrefab;
  std::vector<tw::TemplateRef> firstBurstPrefabs;
  std::vector<tw::TemplateRef> secondBurstPrefabs;
  tw::Vector3 explodeAdjust;
  /// Half-width of the square around the burst point where follow-up bursts appear.
  float secondRange = 0;
  /// Rise speed, units a real second.
  float shootSpeed = 1;
  float shootRangeMin = 100;
  float shootRangeMax = 300;
  float fireTermMin = 0.2f;
  float fireTermMax = 1;
  int fireCountMin = 2;
  int fireCountMax = 5;
  TW_SETTINGS(shellPrefab, firstBurstPrefabs, secondBurstPrefabs, explodeAdjust, secondRange, shootSpeed, shootRangeMin,
              shootRangeMax, fireTermMin, fireTermMax, fireCountMin, fireCountMax)

  /// More follow-up bursts than this are not made, whatever the template says.
  static constexpr int kMaxFollowUps = 40;
  /// A shell still rising after this many real seconds bursts where it is.
  static constexpr float kMaxRiseSeconds = 15;

  tw::Ref<tw::GameObject> shell;
  tw::Ref<tw::GameObject> firstBurst;
  /// 0 rising, 1 burst.
  int phase = 0;
  float height = 0;
  /// Follow-up bursts made so far.
  int followUps = 0;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Burst(tw::Vector3 at);
  tw::GameObject* MakeBurst(const std::vector<tw::TemplateRef>& from, tw::Vector3 at);
  tw::Routine FollowUps();
  tw::Routine RemoveAfter(tw::Ref<tw::GameObject> object, float seconds);
  float risen_ = 0;
};
