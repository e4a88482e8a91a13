#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "game/relics/Relic.h"

/// The relics of a run, on the scene object named "RelicData": every relic template, the ones the
/// chest may offer, and the evolution placeholder the chest fills in.
///
/// Each relic template is read once into an inactive object under this one, so the chest and
/// the run read a template's values (`relicsUnlocked`) without making anything during play.
class RelicData : public tw::Component {
 public:
  /// Every relic template; the order is the order the chest considers them in.
  std::vector<tw::TemplateRef> relics;
  /// The chest's stand-in for an evolution: a relic of kind Nothing.
  tw::TemplateRef dummyRelicForEvolution;
  TW_SETTINGS(relics, dummyRelicForEvolution)

  /// The relic values of `relics`, in the same order (templates that fail to load are left out).
  std::vector<tw::Ref<Relic>> relicsUnlocked;

  /// The first template in `relics` of this kind, or null.
  const tw::Template* GetPrefab(RelicKind kind) const;
  /// The values of that template, or null.
  const Relic* Describe(RelicKind kind) const;

  /// The relic settings of a relic template, read without making an object (for screens outside
  /// a run, such as the collection). False when the template has no Relic.
  static bool Read(const tw::Template* t, Relic& out);

 protected:
  void Awake() override;
};
