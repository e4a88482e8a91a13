#pragma once
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/profile/CSVObject.h"
#include "game/profile/GameKinds.h"

class CharacterSelectButton;
class Player;

/// Character selection ("CharacterScene"): a scrolling list of every character, locked ones with a
/// lock and their price. Selecting a tile shows the description and either the start button (an
/// unlocked character) or the buy button with the price. Start carries the choice on to map
/// selection; buying spends the gold and unlocks the character in one profile transaction.
class CharacterSelect : public tw::Component {
 public:
  tw::Ref<tw::GameObject> scrollViewContent;
  /// The tile: a CharacterSelectButton whose first child carries the tile's Button.
  tw::TemplateRef tileTemplate;
  /// The characters (templates with a Player), in display order.
  std::vector<tw::TemplateRef> characterTemplates;
  tw::Ref<tw::Text> charTextLabel;
  /// The not-enough-gold message: an object with a Text.
  tw::Ref<tw::GameObject> toast;
  /// Its first child holds the price text.
  tw::Ref<tw::GameObject> buyButton;
  tw::Ref<tw::GameObject> selectButton;
  tw::Ref<tw::GameObject> backButton;
  /// The balance text; shown by the scene's gold display, never written here.
  tw::Ref<tw::Text> gold;
  /// Optional: the selected hero's starting weapon (its icon and "Starts with: Whip") and what its
  /// row of the table changes in a run, a line per column that is not zero.
  tw::Ref<tw::Image> startWeaponIcon;
  tw::Ref<tw::Text> startWeaponText;
  tw::Ref<tw::Text> statsText;
  TW_SETTINGS(scrollViewContent, tileTemplate, characterTemplates, charTextLabel, toast, buyButton, selectButton,
              backButton, gold, startWeaponIcon, startWeaponText, statsText)

  CSVObject characters;
  std::vector<tw::Ref<CharacterSelectButton>> tiles;
  tw::Ref<CharacterSelectButton> selectedButton;
  std::string selectedCharacter;
  PlayerKind selectedCharacterNumber = PlayerKind::Last;
  /// Unlocked tiles counted on this visit: those unlocked on arrival, then each purchase.
  int counter = 0;

  /// A tile was pressed: `obj` is the tile, `playerObj` its character copy, `dict` its table row.
  void CharacterSelected(CharacterSelectButton* obj, tw::GameObject* playerObj, const CSVRow& dict);
  void StartPressed();
  void BuyPressed();
  void BackPressed();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Unlock(CharacterSelectButton* tile);
  void CheckCountAchievements() const;
  void ShowToast();
  /// The starting weapon and the row's numbers of the selected hero (nothing shown for null).
  void ShowNumbers(const Player* player, const CSVRow* row);
  void LoadMapScene();
  void LoadMainMenu();
};
