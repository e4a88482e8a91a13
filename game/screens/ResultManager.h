#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Text.h"
#include "game/weapons/WeaponData.h"


/// The results screen of a finished run. On opening it adds the clear bonus, books the run into
/// the lifetime totals and tests the end-of-run achievements; the player then takes the gold as
/// earned or doubled by a rewarded advert, and goes back to the main menu.
///
/// It reads only what DataManager carried over from the run and its own scene's weapon catalogue,
/// never the run's objects, which are gone. The gold is paid exactly once: by one of the buttons,
/// or, when the game quits while the screen is up, as the normal button would.
class ResultManager : public tw::Component {
 public:
  tw::Ref<tw::GameObject> BGpanel;
  tw::Ref<tw::Text> mapName;
  tw::Ref<tw::Text> charName;
  tw::Ref<tw::Text> timeElased;
  tw::Ref<tw::Text> goldEarned;
  tw::Ref<tw::Text> levelReached;
  tw::Ref<tw::Text> enemyKilled;
  tw::Ref<tw::Text> normalGold;
  tw::Ref<tw::Text> adGold;
  tw::Ref<tw::GameObject> weaponResultPanel;
  /// One table row (carries a ResultWeapon).
  tw::TemplateRef weaponResult;
  /// One per PlayerKind.
  std::vector<tw::TemplateRef> characters;
  /// The buttons bound to GetGold and GetGoldAD.
  tw::Ref<tw::GameObject> normalButton;
  tw::Ref<tw::GameObject> adButton;
  /// This screen's weapon catalogue, for the weapons' names.
  tw::Ref<WeaponData> weaponData;
  /// Optional: the fireworks and sparkles of a cleared run, kept hidden after a death.
  tw::Ref<tw::GameObject> celebration;
  TW_SETTINGS(BGpanel, mapName, charName, timeElased, goldEarned, levelReached, enemyKilled, normalGold, adGold,
              weaponResultPanel, weaponResult, characters, normalButton, adButton, weaponData, celebration)

  static constexpr int kClearBonus = 600;

  void GetGold();
  void GetGoldAD();
  void EarnDouble();
  void MoveToMain();
  /// The end-of-run achievement checks, on what DataManager holds and the lifetime totals.
  void CheckAchievement();

  /// The gold the screen offers: goldEarned truncated.
  int Gold() const;
  /// The gold texts (earned, and the two take buttons) for `gold` earned; the screen shows
  /// Gold() when it starts, the layout check the widest amount.
  void ShowGold(int gold);
  bool paid() const { return paid_; }

  /// The run survived to the map's clear time.
  static bool Cleared();
  /// A cleared run gets the clear bonus added to its gold, once however often this is called.
  /// True when the run was cleared.
  static bool AddClearBonus();
  /// The run's gold before the clear bonus.
  static int GoldWithoutBonus();
  /// Books what of the finished run is not booked yet, in one profile update: the lifetime totals
  /// and the end-of-run achievements (their flags and rewards), and with `gold` the gold paid. A
  /// run is booked once (DataManager keeps how far), whatever opens the results screen. False,
  /// with nothing of it booked, when the profile could not take it.
  static bool Book(std::optional<int> gold);
  /// The end-of-run achievements for the run DataManager holds.
  static void CheckRunAchievements();
  /// What the screen books for a finished run, without the screen: the clear bonus, the lifetime
  /// totals, the end-of-run achievements and the gold as the normal button pays it, all in one
  /// profile update. The simulator books its runs this way. Returns the gold paid now (0 when
  /// the run's gold was paid already or the profile could not take it).
  static int BookRun();
  /// The screen up now, if any.
  static ResultManager* Current();
  /// Pays the gold of a screen still up, as the normal button would; called when the game quits.
  static void PayOnQuit();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void FillWeaponTable();
  /// Pays `gold` once; false when paid already.
  bool Pay(int gold);
  bool paid_ = false;
  bool advertShowing_ = false;
};
