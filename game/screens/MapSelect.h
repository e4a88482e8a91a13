#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Text.h"
#include "game/profile/CSVObject.h"

class MapSelectButton;

/// Map selection ("MapScene"): a tile for every playable map of the "Maps" table. Selecting an
/// unlocked map offers a normal and a hard start, either of which stores the map and the
/// difficulty and goes to the loading screen; a locked map offers the buy button, which spends
/// the gold and unlocks the map in one profile transaction. The daily button starts the day's
/// daily run whatever is chosen.
///
/// A table row is playable when it has a thumbnail in `mapThumpnails` and a stage schedule in
/// `stageSchedules` whose table loads; other rows are left out with an error line.
class MapSelect : public tw::Component {
 public:
  using Thumbnails = std::map<std::string, const tw::Sprite*, std::less<>>;
  using Schedules = std::map<std::string, std::string, std::less<>>;

  tw::Ref<tw::GameObject> scrollViewContent;
  tw::TemplateRef tileTemplate;
  tw::Ref<tw::Text> mapTextLabel;
  tw::Ref<tw::GameObject> toast;
  /// Its first child holds the price text.
  tw::Ref<tw::GameObject> buyButton;
  tw::Ref<tw::GameObject> hardButton;
  tw::Ref<tw::GameObject> normalButton;
  /// Today's daily run (DailyRun); its child "Note" says what the day plays, or that today's
  /// attempt has counted already.
  tw::Ref<tw::GameObject> dailyButton;
  tw::Ref<tw::GameObject> backButton;
  tw::Ref<tw::Text> gold;
  /// Map code to thumbnail sprite.
  Thumbnails mapThumpnails;
  /// Map code to the resource name of the stage schedule its run plays ("Stage1").
  Schedules stageSchedules;
  /// The scene a start goes to ("LoadingScene"; "GameScene" straight when there is no loading
  /// screen).
  std::string startScene = "LoadingScene";
  TW_SETTINGS(scrollViewContent, tileTemplate, mapTextLabel, toast, buyButton, hardButton, normalButton, dailyButton,
              backButton, gold, mapThumpnails, stageSchedules, startScene)

  CSVObject maps;
  std::vector<tw::Ref<MapSelectButton>> buttons;
  std::string selectedMap;
  tw::Ref<MapSelectButton> selectedButton;

  /// A tile was pressed (the name is the selection handler's, shared with character selection).
  void CharacterSelected(MapSelectButton* button, const std::string& code);
  void NormalPressed();
  void HardPressed();
  /// Starts today's daily run: the day's character and map, whether bought or not; the day's
  /// first attempt counts, later ones are practice.
  void DailyPressed();
  void BuyPressed();
  void BackPressed();

 protected:
  void Start() override;
  void Update() override;

 private:
  bool Playable(const std::string& code) const;
  void Unlock(MapSelectButton* tile);
  void Launch(bool hard);
};
