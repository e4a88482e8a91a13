/*
 * Runs the level-up choice while game time stands still: it draws an offer of weapons, or gold
 * when no weapon qualifies, shows it on reusable cards and applies the one taken. Build makes the
 * cards once, BuildTexts refreshes the words per language, and SetWeaponLists deals a new offer at
 * each opening and reroll. A card press goes through CardPressed to Mark, and SelectPressed
 * applies the marked choice before Close lets time run again. The lists offer, buttonObjs and
 * arrows share one index per card, so they must be filled together and in the same order.
 */
#include "game/profile/RunTape.h"
#include "game/panels/InGameUpgradePanel.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "engine/input/Input.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/panels/InGameUpgradeButton.h"
#include "game/panels/PanelRun.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"

namespace {

/// Descriptions break lines with "<br>"; the text widget breaks at "\n".
std::string LineBreaks(std::string s) {
  // The search goes on one past the replaced spot because four characters shrank to one; two
  // breaks in a row are both found, the second now sitting directly after the first newline.
  for (size_t at = s.find("<br>"); at != std::string::npos; at = s.find("<br>", at + 1)) s.replace(at, 4, "\n");
  return s;
}

// Null for an unset reference as well as for an object without a button, so callers need a single
// test.
tw::Button* ButtonOf(const tw::Ref<tw::GameObject>& o) { return o ? o->GetComponent<tw::Button>() : nullptr; }

// Room for the longest text a card shows, so that showing another allocates nothing.
constexpr size_t kCardText = 512;

void ReserveText(const tw::Ref<tw::Text>& t) {
  if (tw::Text* text = t.Get()) text->text.reserve(kCardText);
}

}  // namespace

// A button's word over what is left of it: "Reroll (2 left)", from the words kept in the language of
// the moment (made into the room the panel keeps, so showing it allocates nothing).
const std::string& InGameUpgradePanel::AllowanceText(const std::string& word, int rest) {
  // The result is the panel's one shared buffer: the next call, for either button, overwrites it,
  // so hand it to a text before asking again.
  allowance_.assign("<size=56>").append(word).append("</size>\n");
  tw::Localization::AppendFormatted(allowance_, "LevelUp_Left", rest);
  return allowance_;
}

PanelRun* InGameUpgradePanel::Run() { return PanelRun::Current(); }

// Writes damage, cooldown, area and count back to back into `scratch`, remembers where each ends,
// and passes the four slices to the localised sentence appended to `out`. `scratch` is cleared
// here, `out` is not.
void InGameUpgradePanel::AppendNumbers(const Weapon& weapon, const Projectile* shot, const RunSheet& sheet,
                                       std::string& out, std::string& scratch) {
  // As a hit deals it: a roll from damageMin up to but not including damageMax, plus the weapon's
  // own bonus, times the run's damage factor; shown as the damage numbers show it, truncated.
  const int rollMin = shot != nullptr ? shot->damageMin : 0;
  // The max covers a shot whose two bounds are equal: 10 and 10 would otherwise give a top roll of
  // 9, below the lowest.
  const int rollMax = shot != nullptr ? std::max(shot->damageMin, shot->damageMax - 1) : 0;
  // With damageMin 10, damageMax 21, a bonus of 2 and a factor of 1.5, the rolls 10 to 20 become
  // 18 and 33, shown as a range.
  const auto low = static_cast<long long>((static_cast<float>(rollMin) + weapon.damageAdjust) * sheet.damageAdjust);
  const auto high = static_cast<long long>((static_cast<float>(rollMax) + weapon.damageAdjust) * sheet.damageAdjust);
  scratch.clear();
  tw::Localization::AppendNumber(scratch, low);
  // Both ends can truncate to the same number, which is then shown once instead of as a range.
  if (high != low) {
    scratch.append("\u2013");
    tw::Localization::AppendNumber(scratch, high);
  }
  const size_t damage = scratch.size();
  tw::Localization::AppendDecimal(scratch, weapon.originCool * sheet.coolAdjust, 1);
  const size_t cool = scratch.size();
  tw::Localization::AppendDecimal(scratch, weapon.area * sheet.projectileSize, 1);
  const size_t area = scratch.size();
  const int count = weapon.originProjectileNumber + sheet.projectileNumber;
  tw::Localization::AppendNumber(scratch, count);
  // The views are cut only after the last append, since growing the string could move its
  // characters and leave earlier views dangling.
  const std::string_view all(scratch);
  tw::Localization::AppendFormatted(out, count > 1 ? "LevelUp_NumbersMany" : "LevelUp_Numbers",
                                    {all.substr(0, damage), all.substr(damage, cool - damage),
                                     all.substr(cool, area - cool), all.substr(area)});
}

// Opening again here would draw a second random offer over the one already shown, hence the test
// of open_.
void InGameUpgradePanel::Start() {
  Build();
  // A kept panel has been opened by the run as it was switched on.
  if (!open_) Open();
}

// Build comes first because the offer needs the cards, and the texts must be current before
// SetWeaponLists copies them onto those cards. Clearing closed_ lets presses through again on a
// panel that was closed before.
void InGameUpgradePanel::Open() {
  Build();
  // Made again when the catalogue came late or the language has changed since.
  if (data == nullptr || textsLanguage_ != tw::Localization::Language()) BuildTexts();
  open_ = true;
  closed_ = false;
  tw::Time::timeScale = 0;
  SetWeaponLists();
  SetRerollButton();
  SetSkipButton();
  SetChainText();
}

// Start, Open and SetWeaponLists all call this, so whichever runs first does the work. A second
// pass would bind each listener twice and add another set of cards.
void InGameUpgradePanel::Build() {
  if (built_) return;
  built_ = true;
  if (tw::Button* b = ButtonOf(rerollButton)) b->onClick.AddListener([this] { RerollSelected(); });
  if (tw::Button* b = ButtonOf(skipButton)) b->onClick.AddListener([this] { SkipSelected(); });
  if (tw::Button* b = ButtonOf(selectButton)) b->onClick.AddListener([this] { SelectPressed(); });
  ReserveText(rerollButtonText);
  ReserveText(skipButtonText);
  ReserveText(chainText);
  // The size markup and line break take 17 of these 64 characters, leaving 47 for the word and the
  // count.
  allowance_.reserve(64);
  chain_.reserve(kCardText);
  // No card exists yet, so this call prepares none of their words; the loop below does that for
  // each card it makes.
  BuildTexts();
  // Candidates can list far more kinds than there are cards before the offer is cut down, so room
  // is kept per kind and not per card.
  offer.reserve(kKinds);
  held_.reserve(kKinds);
  newWeaponTexts_.assign(kMaxChoices, {});
  for (std::string& text : newWeaponTexts_) text.reserve(kCardText);
  pieces_.reserve(64);
  buttonObjs.reserve(kMaxChoices);
  arrows.reserve(kMaxChoices);

  tw::Transform* parent = panelInside ? &panelInside->transform() : nullptr;
  for (size_t i = 0; i < static_cast<size_t>(kMaxChoices); ++i) {
    tw::GameObject* obj = tw::Templates::Instantiate(upgradeButton, parent);
    if (obj == nullptr) {
      tw::LogError("InGameUpgradePanel: no choice button template");
      break;
    }
    obj->SetActive(false);
    cards_.emplace_back(obj);
    // The listener keeps the card's index, not its choice: it is bound once and looks the choice
    // up in the current offer when pressed.
    if (tw::Button* button = obj->GetComponent<tw::Button>()) button->onClick.AddListener([this, i] { CardPressed(i); });
    if (InGameUpgradeButton* b = obj->GetComponent<InGameUpgradeButton>()) {
      ReserveText(b->itemName);
      ReserveText(b->description);
      ReserveText(b->level);
      b->PrepareWords();
    }
  }
}

// Safe to repeat: it rebuilds the word caches from nothing. While the catalogue is missing, data
// stays null and the weapon texts stay empty, which makes the next Open or SetWeaponLists try
// again.
void InGameUpgradePanel::BuildTexts() {
  data = WeaponData::instance();
  textsLanguage_ = tw::Localization::Language();
  if (tw::Text* t = titleText.Get()) t->SetText(tw::Localization::Get("LevelUp_Title"));
  if (tw::Text* t = selectButtonText.Get()) t->SetText(tw::Localization::Get("LevelUp_Select"));
  // One entry per kind, indexed by the kind's number; a kind the catalogue cannot describe keeps
  // an empty entry so that the others stay in place.
  texts_.assign(kKinds, {});
  for (int k = static_cast<int>(WeaponKind::Whip); k < kKinds && data != nullptr; ++k) {
    const Weapon* t = data->Describe(data->GetPrefab(static_cast<WeaponKind>(k)));
    if (t == nullptr) continue;
    // Read now, so that a card showing the weapon's numbers later reads without allocating.
    data->DescribeShot(*t, false);
    WeaponTexts& texts = texts_[static_cast<size_t>(k)];
    texts.name = tw::Localization::Get("Weapon_" + t->weaponName + "_Name");
    // The position in `levels` is the weapon's level before the choice: entry 0 is for taking it
    // new, entry 2 for going from level 2 to the next.
    for (const std::string& term : t->upgradeDescription) texts.levels.push_back(LineBreaks(tw::Localization::Get(term)));
  }
  goldDescription_ = LineBreaks(tw::Localization::Get("Get Gold"));
  // Cards made earlier hold words of the previous language, so they are refreshed along with the
  // panel's own.
  for (const tw::Ref<tw::GameObject>& card : cards_) {
    if (InGameUpgradeButton* b = card ? card->GetComponent<InGameUpgradeButton>() : nullptr) b->PrepareWords();
  }
  rerollWord_ = tw::Localization::Get("LevelUp_Reroll");
  skipWord_ = tw::Localization::Get("LevelUp_Skip");
}

// Both sizes are tested because the offer can be longer than the list of cards shown when fewer
// cards could be made.
void InGameUpgradePanel::CardPressed(size_t card) {
  if (card >= offer.size() || card >= buttonObjs.size()) return;
  const CurrentWeapon& choice = offer[card];
  if (choice.isMoney) {
    GoldSelected(buttonObjs[card].Get(), kGoldChoice);
  } else {
    WeaponSelected(buttonObjs[card].Get(), choice.kind, choice.level);
  }
}

std::vector<InGameUpgradePanel::CurrentWeapon> InGameUpgradePanel::Candidates(const Player& player,
                                                                              const WeaponData& catalogue) {
  std::vector<CurrentWeapon> out;
  std::vector<const Weapon*> held;
  Candidates(player, catalogue, out, held);
  return out;
}

// Lists what the player could take, at most one entry per kind and in kind order, replacing the
// contents of both vectors. A held weapon is offered with its present level while it can still
// grow; a kind not held is offered at level 0 only while a weapon slot is free. With all slots
// taken, only upgrades remain.
void InGameUpgradePanel::Candidates(const Player& player, const WeaponData& catalogue, std::vector<CurrentWeapon>& out,
                                    std::vector<const Weapon*>& held) {
  held.clear();
  out.clear();
  for (const tw::Ref<tw::GameObject>& o : player.weapons) {
    const tw::GameObject* obj = o.Get();
    // A weapon on its way out no longer fills a slot, nor does it count as held.
    if (obj == nullptr || obj->destroying()) continue;
    held.push_back(obj->GetComponent<Weapon>());  // null for a lent weapon without one; still counts
  }
  for (int k = static_cast<int>(WeaponKind::Whip); k <= static_cast<int>(WeaponKind::FairyExplosion); ++k) {
    const auto kind = static_cast<WeaponKind>(k);
    // A merged kind only comes from its two weapons.
    if (catalogue.IsUlt(kind)) continue;
    const Weapon* found = nullptr;
    bool consumed = false;
    for (const Weapon* w : held) {
      if (w == nullptr) continue;
      // A kind that the catalogue ties to a held merged weapon is left out altogether, neither
      // offered as new nor as an upgrade.
      if (catalogue.UltOf(kind, w->kind)) {
        consumed = true;
        break;
      }
      if (w->kind == kind) {
        found = w;
        break;
      }
    }
    if (consumed) continue;
    if (found != nullptr) {
      if (found->upgraded || found->level >= found->MaxLevel) continue;
      out.emplace_back(kind, found->level);
    } else if (static_cast<int>(held.size()) < MaxWeaponOwn) {
      // Level 0 is how SelectPressed later tells a new weapon from an upgrade.
      out.emplace_back(kind, 0);
    }
  }
}

// Deals a fresh offer: collects the candidates, drops random ones until they fit, shuffles the
// rest and fills the cards. It forgets the earlier selection, so nothing can be taken until a card
// is pressed.
void InGameUpgradePanel::SetWeaponLists() {
  Build();
  if (data == nullptr) BuildTexts();
  // The cards of the old offer go out of the list at once; the new offer takes the first ones.
  for (const tw::Ref<tw::GameObject>& card : cards_) {
    if (tw::GameObject* o = card.Get()) o->SetActive(false);
  }
  buttonObjs.clear();
  arrows.clear();
  offer.clear();
  // -1 stands for no selection; SelectPressed ignores presses while it is set.
  selectedLevel = -1;
  selectedKind = WeaponKind::Nothing;
  // The same card objects serve the next offer, so a remembered mark would turn the first press on
  // a new choice into a confirmation.
  marked_ = nullptr;

  PanelRun* gm = Run();
  const Player* player = gm != nullptr ? gm->PlayerOfRun() : nullptr;
  if (player != nullptr && data != nullptr) Candidates(*player, *data, offer, held_);
  // Random removal leaves the survivors in kind order, which is why a shuffle follows.
  while (static_cast<int>(offer.size()) > kMaxChoices)
    offer.erase(offer.begin() + tw::Random::Range(0, static_cast<int>(offer.size())));
  // Gold stands in when nothing can be taken, and also when there is no player or catalogue, so
  // the offer is never empty.
  if (offer.empty()) offer.emplace_back(WeaponKind::Nothing, 0, true);
  const int count = static_cast<int>(offer.size());
  for (int i = 0; i < count; ++i) std::swap(offer[static_cast<size_t>(i)], offer[static_cast<size_t>(tw::Random::Range(0, count))]);

  for (size_t i = 0; i < offer.size() && i < cards_.size(); ++i) {
    tw::GameObject* obj = cards_[i].Get();
    // Stopping, instead of skipping the card, keeps buttonObjs and arrows in step with the offer.
    if (obj == nullptr) break;
    const CurrentWeapon& choice = offer[i];
    obj->SetActive(true);
    buttonObjs.emplace_back(obj);
    InGameUpgradeButton* b = obj->GetComponent<InGameUpgradeButton>();
    if (choice.isMoney) {
      // The factor only affects the amount shown; SelectPressed passes the plain kGoldChoice to
      // GetGold.
      const float factor = gm != nullptr ? gm->GoldFactor() : 1.0f;
      char digits[16];
      // An int needs at most 11 characters, so 16 are enough. to_chars writes no terminator, hence
      // the text is taken up to the returned end.
      const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int>(factor * kGoldChoice)).ptr;
      goldName_.assign(digits, end).append(" Gold");
      if (b != nullptr) b->setData(goldName_, goldDescription_, goldSprite, InGameUpgradeButton::kNoLevel);
    } else {
      const auto k = static_cast<size_t>(choice.kind);
      const Weapon* t = data != nullptr ? data->Describe(data->GetPrefab(choice.kind)) : nullptr;
      if (b != nullptr && t != nullptr && k < texts_.size()) {
        const WeaponTexts& texts = texts_[k];
        static const std::string kNone;
        const bool described = choice.level >= 0 && choice.level < static_cast<int>(texts.levels.size());
        if (!described)
          tw::LogError("InGameUpgradePanel: " + t->weaponName + " has no description for level " +
                       std::to_string(choice.level));
        // Both sides are existing strings, so this binds a reference without copying; a missing
        // description shows as empty words.
        const std::string& words = described ? texts.levels[static_cast<size_t>(choice.level)] : kNone;
        if (choice.level == 0 && i < newWeaponTexts_.size()) {
          // A new weapon says what it does in numbers over what it does in words.
          std::string& text = newWeaponTexts_[i];
          // AppendNumbers adds to what is there, so the text of the card's previous offer must go
          // first.
          text.clear();
          AppendNumbers(*t, data->DescribeShot(*t, false), PanelRun::Sheet(), text, pieces_);
          text.append("\n").append(words);
          b->setData(texts.name, text, t->weaponIcon, choice.level);
        } else {
          b->setData(texts.name, words, t->weaponIcon, choice.level);
        }
      }
    }
    // An entry is added even when it is null, to keep the index shared with buttonObjs.
    arrows.emplace_back(b != nullptr ? b->selectedArrow.Get() : nullptr);
    // A reused card may still carry the light and tint from the last offer.
    if (b != nullptr) b->SetMarked(false);
  }
  FocusFirstChoice();
}

// Focus only gives navigation a starting point; the card is not marked by it, and Select still
// does nothing until one is pressed.
void InGameUpgradePanel::FocusFirstChoice() const {
  if (!buttonObjs.empty()) {
    if (tw::Button* b = ButtonOf(buttonObjs.front())) b->Select();
  }
}

// Without a run the allowance counts as 0 and the button is hidden; its text is written only when
// it will be seen.
void InGameUpgradePanel::SetRerollButton() {
  const PanelRun* gm = Run();
  const int rest = gm != nullptr ? gm->RestOf(PanelRun::Allowance::Reroll) : 0;
  if (tw::GameObject* o = rerollButton.Get()) o->SetActive(rest > 0);
  if (rest > 0) {
    if (tw::Text* t = rerollButtonText.Get()) t->SetText(AllowanceText(rerollWord_, rest));
  }
}

void InGameUpgradePanel::SetSkipButton() {
  const PanelRun* gm = Run();
  const int rest = gm != nullptr ? gm->RestOf(PanelRun::Allowance::Skip) : 0;
  if (tw::GameObject* o = skipButton.Get()) o->SetActive(rest > 0);
  if (rest > 0) {
    if (tw::Text* t = skipButtonText.Get()) t->SetText(AllowanceText(skipWord_, rest));
  }
}

// With no further level-ups waiting the text is set to empty, which also wipes what a kept panel
// showed last time.
void InGameUpgradePanel::SetChainText() {
  const PanelRun* gm = Run();
  const Player* player = gm != nullptr ? gm->PlayerOfRun() : nullptr;
  const int follow = player != nullptr ? player->LevelUpsWaiting() : 0;
  chain_.clear();
  if (follow > 0) tw::Localization::AppendFormatted(chain_, follow == 1 ? "LevelUp_ChainOne" : "LevelUp_ChainMany", follow);
  if (tw::Text* t = chainText.Get()) t->SetText(chain_);
}

// Moves the mark to `obj` and returns true when this press confirms the card already marked. The
// check has to come before marked_ is overwritten, and RunTape is consulted only if the tests
// ahead of it hold, so their order decides when the tape is asked.
bool InGameUpgradePanel::Mark(tw::GameObject* obj) {
  // Enter, Enter (or A, A) on one card takes it, without walking to the Select button; a pointer
  // press only ever marks, so a double click cannot take a card by surprise.
  const bool confirmAgain =
      obj != nullptr && marked_ == obj && selectedLevel != -1 &&
      RunTape::Get().Flag(RunTape::Kind::ConfirmAgain,
                          tw::Input::SubmitPressed() && !tw::Input::PointerUp() && !tw::Input::PointerDown());
  for (const tw::Ref<tw::GameObject>& b : buttonObjs) {
    if (tw::GameObject* o = b.Get()) {
      if (InGameUpgradeButton* c = o->GetComponent<InGameUpgradeButton>()) c->SetMarked(false);
    }
  }
  for (const tw::Ref<tw::GameObject>& a : arrows) {
    if (tw::GameObject* o = a.Get()) {
      if (tw::Image* i = o->GetComponent<tw::Image>()) i->SetEnabled(false);
    }
  }
  if (obj != nullptr) {
    if (InGameUpgradeButton* b = obj->GetComponent<InGameUpgradeButton>()) b->SetMarked(true);
  }
  marked_ = obj;
  // A confirming press stays silent here because SelectPressed plays its own sound.
  if (!confirmAgain) PlaySound("Click");
  return confirmAgain;
}

// Mark must run before the selection is stored, as it reads the old selectedLevel, and
// SelectPressed after, as it applies the new one.
void InGameUpgradePanel::WeaponSelected(tw::GameObject* obj, WeaponKind kind, int level) {
  if (closed_) return;
  const bool take = Mark(obj);
  selectedKind = kind;
  selectedLevel = level;
  if (take) SelectPressed();
}

// The amount is stored as the level merely to show that something is selected, so it must be
// neither 0, which means a new weapon, nor -1, which means none.
void InGameUpgradePanel::GoldSelected(tw::GameObject* obj, int gold) {
  if (closed_) return;
  const bool take = Mark(obj);
  selectedKind = WeaponKind::Nothing;
  selectedLevel = gold;
  if (take) SelectPressed();
}

// The selection decides the effect: level 0 adds the weapon, the kind Nothing pays gold, and any
// other pair, such as a weapon at level 2, raises that weapon.
void InGameUpgradePanel::SelectPressed() {
  // A second press before the panel is gone at the end of the frame must not apply twice.
  if (closed_ || selectedLevel == -1) return;
  PanelRun* gm = Run();
  Player* player = gm != nullptr ? gm->PlayerOfRun() : nullptr;
  if (selectedLevel == 0) {
    if (player != nullptr) player->AddWeapon(selectedKind);
  } else if (selectedKind == WeaponKind::Nothing) {
    if (gm != nullptr) gm->GetGold(kGoldChoice);
  } else if (player != nullptr) {
    player->WeaponLevelUp(selectedKind);
  }
  PlaySound("upgradebutton");
  if (gm != nullptr) gm->ResumeMusic();
  Close();
}

// Spends one reroll and draws again from the same rules; nothing excludes the previous choices, so
// they can come back. The button is updated first, since it disappears with the last reroll, and
// focus then lands on the first card.
void InGameUpgradePanel::RerollSelected() {
  PanelRun* gm = Run();
  if (closed_ || gm == nullptr || gm->RestOf(PanelRun::Allowance::Reroll) <= 0) return;
  gm->UseOne(PanelRun::Allowance::Reroll);
  PlaySound("Click");
  SetRerollButton();
  SetWeaponLists();
}

// Spends one skip and closes without giving a weapon or gold.
void InGameUpgradePanel::SkipSelected() {
  PanelRun* gm = Run();
  if (closed_ || gm == nullptr || gm->RestOf(PanelRun::Allowance::Skip) <= 0) return;
  gm->UseOne(PanelRun::Allowance::Skip);
  PlaySound("Click");
  Close();
}

// Sets the flags before the object goes, so that further presses in the same frame are ignored.
// Time returns to a scale of 1, whatever it was before opening. A kept panel retains its cards and
// texts for the next Open.
void InGameUpgradePanel::Close() {
  closed_ = true;
  open_ = false;
  tw::Time::timeScale = 1;
  if (!keepForNextLevelUp) {
    tw::Destroy(&gameObject());
    return;
  }
  // The run lets go of it after its next level-up check, as of a panel gone at the end of the frame.
  gameObject().SetActive(false);
}

// Does nothing when there is no current run.
void InGameUpgradePanel::PlaySound(const char* clip) const {
  if (PanelRun* gm = Run()) gm->PlaySound(clip);
}
