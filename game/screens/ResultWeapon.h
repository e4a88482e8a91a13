#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

/// One row of the results screen's weapon table: name, damage and damage per second. The title
/// row keeps the template's own texts as column headings.
class ResultWeapon : public tw::Component {
 public:
  tw::Ref<tw::Text> weaponName;
  tw::Ref<tw::Text> damage;
  tw::Ref<tw::Text> DPS;
  TW_SETTINGS(weaponName, damage, DPS)

  /// The colour of a data row's texts.
  static constexpr tw::Color kRowColor{0.6156863f, 0.3529412f, 0.13333334f, 1.0f};

  /// Bold texts for the heading row; normal style in the row colour for a data row.
  void SetIsTitle(bool isTitle);
  void SetWeapon(const std::string& name, int damageDealt, int dps);
};
