#pragma once
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "engine/ui/Text.h"
#include "game/profile/GameKinds.h"

class PanelRun;
class Player;
class Projectile;
class Weapon;
struct RunSheet;
class WeaponData;

/// The level-up choice panel. While it is open the run stands still (time scale 0). It offers up
/// to four choices made from the character's weapons and the catalogue: a level for a weapon held,
/// or a new weapon while fewer than four are held; with nothing left to offer, a handful of gold.
/// A choice button only marks; Select applies the marked choice, resumes the run and closes the
/// panel. Reroll draws a fresh offer and Skip closes without a choice, each within the run's
/// allowances.
///
/// A run makes its panel once, while it loads, and keeps it switched off between level-ups
/// (`keepForNextLevelUp`): its cards and every text they show are made with it, so that a
/// level-up allocates nothing. Made on its own, the panel opens when it starts and goes away
/// when it closes.
class InGameUpgradePanel : public tw::Component {
 public:
  /// One offered choice: a weapon at its current level (0: not held, a new weapon), or gold.
  struct CurrentWeapon {
    WeaponKind kind = WeaponKind::Nothing;
    int level = 0;
    bool isMoney = false;
    CurrentWeapon(WeaponKind k, int l) : kind(k), level(l) {}
    CurrentWeapon(WeaponKind k, int l, bool money) : kind(k), level(l), isMoney(money) {}
    bool operator==(const CurrentWeapon&) const = default;
  };

  /// Most weapons a character holds; new weapons are offered only below it.
  static constexpr int MaxWeaponOwn = 4;
  /// Most choices shown at once.
  static constexpr int kMaxChoices = 4;
  /// The gold the gold choice is worth before the run's gold factor.
  static constexpr int kGoldChoice = 10;

  /// The object the choice buttons are made under (a list that places them).
  tw::Ref<tw::GameObject> panelInside;
  /// The choice button: an InGameUpgradeButton and a Button.
  tw::TemplateRef upgradeButton;
  tw::Ref<tw::GameObject> rerollButton;
  tw::Ref<tw::Text> rerollButtonText;
  tw::Ref<tw::GameObject> skipButton;
  tw::Ref<tw::Text> skipButtonText;
  /// The button that applies the marked choice.
  tw::Ref<tw::GameObject> selectButton;
  tw::Ref<tw::Text> selectButtonText;
  tw::Ref<tw::Text> titleText;
  /// Says how many level-ups follow this one at once ("2 more level-ups follow"), so that a
  /// chain of them reads as one; empty when none does.
  tw::Ref<tw::Text> chainText;
  const tw::Sprite* goldSprite = nullptr;
  TW_SETTINGS(panelInside, upgradeButton, rerollButton, rerollButtonText, skipButton, skipButtonText, selectButton,
              selectButtonText, titleText, chainText, goldSprite)

  // --- State ---
  /// Kind of the marked choice; Nothing for gold.
  WeaponKind selectedKind = WeaponKind::Nothing;
  /// -1 while nothing is marked; else the marked choice's level (0: new weapon), or the gold.
  int selectedLevel = -1;
  /// The selection light of each choice button, in button order.
  std::vector<tw::Ref<tw::GameObject>> arrows;
  /// The choice buttons, in display order.
  std::vector<tw::Ref<tw::GameObject>> buttonObjs;
  /// The choices behind buttonObjs, in the same order.
  std::vector<CurrentWeapon> offer;
  WeaponData* data = nullptr;

  /// Every weapon choice the character could take now, in kind order, before the draw of four.
  static std::vector<CurrentWeapon> Candidates(const Player& player, const WeaponData& catalogue);
  /// The same into `out`, with `held` as room for the weapons held (both reused, so that a
  /// panel that keeps them allocates nothing).
  static void Candidates(const Player& player, const WeaponData& catalogue, std::vector<CurrentWeapon>& out,
                         std::vector<const Weapon*>& held);

  /// What a weapon newly taken does in numbers, from its template, its projectile's template and
  /// the run's sheet: "Damage 7–11 · every 1.0 s · area 1.4", with the count first when it fires
  /// more than one. Appended to `out`; `scratch` is room for the pieces (both kept by the caller,
  /// so that writing it allocates nothing).
  static void AppendNumbers(const Weapon& weapon, const Projectile* shot, const RunSheet& sheet, std::string& out,
                            std::string& scratch);

  /// Switched off when it closes instead of going away, for the run to open it again.
  bool keepForNextLevelUp = false;
  /// Stops the run and draws a fresh offer: the panel opening (at its start, or switched on
  /// again for the next level-up).
  void Open();
  /// Makes the cards and the texts now (the run does it while it loads); Open does it if not.
  void Build();

  /// Draws the offer and makes its buttons (dropping the old ones and any mark).
  void SetWeaponLists();
  void SetRerollButton();
  void SetSkipButton();
  /// Shows how many level-ups the character's experience fills after this one.
  void SetChainText();
  void RerollSelected();
  void SkipSelected();
  void SelectPressed();
  /// A click on a weapon choice: marks it. Confirmed with the keyboard or a controller (Enter,
  /// A) while it is marked already, it is also taken, as Select would.
  void WeaponSelected(tw::GameObject* obj, WeaponKind kind, int level);
  /// A click on the gold choice: marks it (and takes it when confirmed again, as above).
  void GoldSelected(tw::GameObject* obj, int gold);
  /// The panel has applied or skipped and is going away.
  bool closed() const { return closed_; }

 protected:
  void Start() override;

 private:
  static PanelRun* Run();
  /// Marks `obj`; true when it was marked already and the press came from a confirm key.
  bool Mark(tw::GameObject* obj);
  void Close();
  void PlaySound(const char* clip) const;
  void FocusFirstChoice() const;
  void CardPressed(size_t card);
  /// The texts the panel and its cards show, in the language of the moment.
  void BuildTexts();
  static constexpr int kKinds = static_cast<int>(WeaponKind::FairyExplosion) + 1;
  std::string textsLanguage_;
  const std::string& AllowanceText(const std::string& word, int rest);
  /// The reroll and skip buttons' words, as BuildTexts found them.
  std::string rerollWord_, skipWord_;
  bool closed_ = false;
  bool built_ = false;
  bool open_ = false;
  tw::Ref<tw::GameObject> marked_;
  /// The cards, made once; the offer shows the first of them.
  std::vector<tw::Ref<tw::GameObject>> cards_;
  /// A weapon's name and its description at each level, by kind, as the cards show them.
  struct WeaponTexts {
    std::string name;
    std::vector<std::string> levels;
  };
  std::vector<WeaponTexts> texts_;
  std::string goldName_, goldDescription_, allowance_, chain_;
  /// Each card's description of a new weapon (its numbers over its words), and room for the pieces.
  std::vector<std::string> newWeaponTexts_;
  std::string pieces_;
  std::vector<const Weapon*> held_;
};
