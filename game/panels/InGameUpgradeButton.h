#pragma once
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

/// One choice of the level-up panel: the weapon's name, what taking it does, its picture and its
/// level, plus the selection light shown while it is the marked choice.
class InGameUpgradeButton : public tw::Component {
 public:
  tw::Ref<tw::Text> itemName;
  tw::Ref<tw::Text> description;
  tw::Ref<tw::Image> thumb;
  tw::Ref<tw::Text> level;
  /// The selection light: an object with an image, shown by enabling that image.
  tw::Ref<tw::GameObject> selectedArrow;
  TW_SETTINGS(itemName, description, thumb, level, selectedArrow)

  /// The level of a choice that is no weapon (the gold): no level shown.
  static constexpr int kNoLevel = -1;
  /// Fills the choice. `level` is the weapon's level now; the card shows what taking it makes of
  /// it: "New" for 0 (not held yet), "Level 3" for 2; nothing for kNoLevel.
  void setData(const std::string& name, const std::string& desc, const tw::Sprite* thumbNail, int level);
  /// Shows or hides the selection light (cyan corner brackets and a pointer beside the card) and
  /// cools the card's colour, so the marked card never looks like the focused one (a yellow box,
  /// a warm tint).
  void SetMarked(bool on);
  static constexpr tw::Color kMarkedTint{0.74f, 0.92f, 1.0f, 1};
  /// Looks up the card's words in the language of the moment (the panel does it as it is made and
  /// after a change of language, so showing a card allocates nothing).
  void PrepareWords();

 private:
  /// "New" or "Level 3" (the level reached) in the language of the moment.
  const std::string& LevelText(int lv);
  std::string wordsLanguage_, newItem_, levelText_;
};
