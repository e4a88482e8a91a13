#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Text.h"

/// The title screen, the scene the game opens on. Every entry starts the platform services, counts
/// towards the store-rating prompt, starts the title music, recomputes the upgrades button's red
/// dot and may show the first-gold tutorial.
class MainMenu : public tw::Component {
 public:
  /// Carries the upgrade catalogue (UpgradeData) the red dot is worked out from.
  tw::Ref<tw::GameObject> upgradeManager;
  tw::Ref<tw::GameObject> redDot;
  tw::Ref<tw::GameObject> infoCanvas;
  tw::Ref<tw::GameObject> tutorialCanvas;
  /// The settings popup ("SettingsPopup"), hidden until the options button opens it.
  tw::Ref<tw::GameObject> settingCanvas;
  /// Buttons bound to the handlers below when the menu starts.
  tw::Ref<tw::GameObject> startButton;
  tw::Ref<tw::GameObject> upgradeButton;
  tw::Ref<tw::GameObject> achievementButton;
  tw::Ref<tw::GameObject> collectionButton;
  /// Leads to the players' mods ("ModsScene").
  tw::Ref<tw::GameObject> modsButton;
  tw::Ref<tw::GameObject> optionButton;
  /// Opens the run history ("RunsScene").
  tw::Ref<tw::GameObject> runsButton;
  tw::Ref<tw::GameObject> infoButton;
  /// Where the engine's and the game's notices for the player are shown (hidden when none).
  tw::Ref<tw::Text> notice;
  TW_SETTINGS(upgradeManager, redDot, infoCanvas, tutorialCanvas, settingCanvas, startButton, upgradeButton,
              achievementButton, collectionButton, modsButton, optionButton, runsButton, infoButton, notice)

  /// Seconds between a menu button and the scene it opens.
  static constexpr float kSceneDelay = 0.15f;

  void StartGame();
  void Upgrade();
  void Achievement();
  void Collection();
  void Mods();
  void Runs();
  void Option();
  void SeeInfoPressed();

  void CharacterScene();
  void UpgradeScene();
  void AchievementScene();
  void CollectionScene();
  void ModsScene();
  void RunsScene();

  /// Queues a line for the menu's notice text (a failed run load, a profile problem); shown on
  /// the next menu entry, or at once when the menu is up, and kept until the menu shows it.
  static void PostNotice(const std::string& text);
  /// The notices posted and not yet shown.
  static const std::string& PendingNotice();

  /// The red dot's rule: some upgrade from index 1 on is not at its maximum and costs at most
  /// the gold balance.
  bool AnyUpgradeAffordable() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Bind(const tw::Ref<tw::GameObject>& button, void (MainMenu::*handler)());
  void ShowNotices();
  void FocusTheWayBack();
};
