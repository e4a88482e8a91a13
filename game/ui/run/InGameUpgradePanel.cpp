/*
 * Offers weapon choices while game time is stopped, or gold when no weapon qualifies, and applies
 * the one the player confirms. Start wires the buttons and builds the cards; pressing a card
 * stores its kind and level, and SelectPressed turns that pair into a new weapon, a level-up or
 * gold. Rerolling spends a charge and rebuilds the cards, while skipping spends one and closes the
 * panel. Once Close has set closed_, the button handlers return without acting.
 */
#include "game/ui/run/InGameUpgradePanel.h"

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
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/ui/run/InGameUpgradeButton.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"

namespace {

/// Descriptions break lines with "<br>"; the text widget breaks at "\n".
std::string LineBreaks(std::string s) {
  // The search resumes one past the newline just written, so two tags in a row are both found:
  // with tags at 1 and 5, the first replacement moves the second to 2, where the next search
  // begins.
  for (size_t at = s.find("<br>"); at != std::string::npos; at = s.find("<br>", at + 1)) s.replace(at, 4, "\n");
  return s;
}

tw::Button* ButtonOf(const tw::Ref<tw::GameObject>& o) { return o ? o->GetComponent<tw::Button>() : nullptr; }

// A button's word over what is left of it: "Reroll (2 left)".
std::function<std::string()> AllowanceText(const char* term, int rest) {
  // The function keeps term as a bare pointer, so the string must outlive it, as the literals
  // passed in this code do. rest is copied, so a changed allowance needs a new function.
  return [term, rest] {
    return "<size=56>" + tw::Localization::Get(term) + "</size>\n" +
           tw::Localization::Format("LevelUp_Left", {tw::Localization::Number(rest)});
  };
}

}  // namespace

// The result may be null, so callers test it before use.
GameManager* InGameUpgradePanel::Run() { return DataManager::Instance().gameManager.Get(); }

void InGameUpgradePanel::Start() {
  tw::Time::timeScale = 0;
  if (tw::Text* t = titleText.Get()) t->SetTerm("LevelUp_Title");
  if (tw::Text* t = selectButtonText.Get()) t->SetTerm("LevelUp_Select");
  if (tw::Button* b = ButtonOf(rerollButton)) b->onClick.AddListener([this] { RerollSelected(); });
  if (tw::Button* b = ButtonOf(skipButton)) b->onClick.AddListener([this] { SkipSelected(); });
  if (tw::Button* b = ButtonOf(selectButton)) b->onClick.AddListener([this] { SelectPressed(); });
  SetWeaponLists();
  SetRerollButton();
  SetSkipButton();
}

// Walks the kinds from Whip to FairyExplosion by their enum values, so a weapon kind placed
// outside that range would not be offered. A returned level is the current level of a held weapon,
// or 0 for one not held.
std::vector<InGameUpgradePanel::CurrentWeapon> InGameUpgradePanel::Candidates(const Player& player,
                                                                              const WeaponData& catalogue) {
  std::vector<const Weapon*> held;
  for (const tw::Ref<tw::GameObject>& o : player.weapons) {
    const tw::GameObject* obj = o.Get();
    // An object already on its way out must not use up one of the MaxWeaponOwn places.
    if (obj == nullptr || obj->destroying()) continue;
    held.push_back(obj->GetComponent<Weapon>());  // null for a lent weapon without one; still counts
  }
  std::vector<CurrentWeapon> out;
  for (int k = static_cast<int>(WeaponKind::Whip); k <= static_cast<int>(WeaponKind::FairyExplosion); ++k) {
    const auto kind = static_cast<WeaponKind>(k);
    // A merged kind only comes from its two weapons.
    if (catalogue.IsUlt(kind)) continue;
    const Weapon* found = nullptr;
    bool consumed = false;
    for (const Weapon* w : held) {
      if (w == nullptr) continue;
      // A held weapon that UltOf ties to this kind as its merged form takes the kind out of the
      // offer.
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
      // An evolved weapon, or one at its maximum level, has no further level to offer.
      if (found->upgraded || found->level >= found->MaxLevel) continue;
      out.emplace_back(kind, found->level);
    } else if (static_cast<int>(held.size()) < MaxWeaponOwn) {
      // New kinds appear only while fewer than MaxWeaponOwn weapons are held; after that the offer
      // consists of level-ups alone.
      out.emplace_back(kind, 0);
    }
  }
  return out;
}

// Builds the cards from nothing, at the start and again on each reroll. The old selection is
// cleared as well, so a card marked before a reroll cannot be taken after it.
void InGameUpgradePanel::SetWeaponLists() {
  for (auto it = buttonObjs.rbegin(); it != buttonObjs.rend(); ++it) {
    if (tw::GameObject* o = it->Get()) {
      o->SetActive(false);  // out of the list at once; gone at the end of the frame
      tw::Destroy(o);
    }
  }
  buttonObjs.clear();
  arrows.clear();
  offer.clear();
  // -1 means that nothing is marked, and SelectPressed ignores it. 0 could not serve for this,
  // because it stands for a new weapon.
  selectedLevel = -1;
  selectedKind = WeaponKind::Nothing;
  marked_ = nullptr;
  data = WeaponData::instance();

  GameManager* gm = Run();
  const Player* player = gm != nullptr ? gm->player.Get() : nullptr;
  if (player != nullptr && data != nullptr) offer = Candidates(*player, *data);
  // Surplus entries are dropped at random rather than from the end: Candidates returns them in
  // enum order, so cutting the tail would favour the low kinds every time.
  while (static_cast<int>(offer.size()) > kMaxChoices)
    offer.erase(offer.begin() + tw::Random::Range(0, static_cast<int>(offer.size())));
  // Gold is the fallback, also when the player or the catalogue is missing, so there is at least
  // one entry to build a card from.
  if (offer.empty()) offer.emplace_back(WeaponKind::Nothing, 0, true);
  const int count = static_cast<int>(offer.size());
  // The entries left are still in enum order, so they are shuffled to vary their places on the
  // panel.
  for (int i = 0; i < count; ++i) std::swap(offer[static_cast<size_t>(i)], offer[static_cast<size_t>(tw::Random::Range(0, count))]);

  tw::Transform* parent = panelInside ? &panelInside->transform() : nullptr;
  for (const CurrentWeapon& choice : offer) {
    tw::GameObject* obj = tw::Templates::Instantiate(upgradeButton, parent);
    if (obj == nullptr) {
      tw::LogError("InGameUpgradePanel: no choice button template");
      break;
    }
    buttonObjs.emplace_back(obj);
    InGameUpgradeButton* b = obj->GetComponent<InGameUpgradeButton>();
    tw::Button* button = obj->GetComponent<tw::Button>();
    if (choice.isMoney) {
      // The factor affects only the number shown, which is cut to a whole number: 37.5 reads 37.
      // What SelectPressed hands to GetGold is the plain kGoldChoice.
      const float factor = gm != nullptr ? gm->goldAdjust : 1.0f;
      if (b != nullptr)
        b->setData(std::to_string(static_cast<int>(factor * kGoldChoice)) + " Gold",
                   LineBreaks(tw::Localization::Get("Get Gold")), goldSprite, 0);
      if (button != nullptr) button->onClick.AddListener([this, obj] { GoldSelected(obj, kGoldChoice); });
    } else {
      const Weapon* t = data != nullptr ? data->Describe(data->GetPrefab(choice.kind)) : nullptr;
      if (b != nullptr && t != nullptr) {
        std::string desc;
        // Descriptions are indexed by the current level: entry 0 goes with a weapon not held yet,
        // entry 3 with one now at level 3. The bounds test keeps a short table from being read
        // past its end; the card then appears with an empty description.
        if (choice.level >= 0 && choice.level < static_cast<int>(t->upgradeDescription.size()))
          desc = LineBreaks(tw::Localization::Get(t->upgradeDescription[static_cast<size_t>(choice.level)]));
        else
          tw::LogError("InGameUpgradePanel: " + t->weaponName + " has no description for level " +
                       std::to_string(choice.level));
        b->setData(tw::Localization::Get("Weapon_" + t->weaponName + "_Name"), desc, t->weaponIcon, choice.level);
      }
      // The listener captures copies, because choice refers into offer, which the next rebuild
      // clears.
      const WeaponKind kind = choice.kind;
      const int level = choice.level;
      if (button != nullptr) button->onClick.AddListener([this, obj, kind, level] { WeaponSelected(obj, kind, level); });
    }
    // One entry is added per card, null where there is no arrow, so arrows and buttonObjs keep
    // matching indices.
    arrows.emplace_back(b != nullptr ? b->selectedArrow.Get() : nullptr);
    if (b != nullptr) b->SetMarked(false);
  }
  FocusFirstChoice();
}

// Gives keyboard and controller players a starting point. It runs after each rebuild because the
// card that had the focus before is gone.
void InGameUpgradePanel::FocusFirstChoice() const {
  if (!buttonObjs.empty()) {
    if (tw::Button* b = ButtonOf(buttonObjs.front())) b->Select();
  }
}

void InGameUpgradePanel::SetRerollButton() {
  const GameManager* gm = Run();
  const int rest = gm != nullptr ? gm->rerollRest : 0;
  // With no rerolls left the button is hidden, and its text is left alone since nobody sees it.
  if (tw::GameObject* o = rerollButton.Get()) o->SetActive(rest > 0);
  if (rest > 0) {
    if (tw::Text* t = rerollButtonText.Get()) t->SetLocalized(AllowanceText("LevelUp_Reroll", rest));
  }
}

void InGameUpgradePanel::SetSkipButton() {
  const GameManager* gm = Run();
  const int rest = gm != nullptr ? gm->skipRest : 0;
  if (tw::GameObject* o = skipButton.Get()) o->SetActive(rest > 0);
  if (rest > 0) {
    if (tw::Text* t = skipButtonText.Get()) t->SetLocalized(AllowanceText("LevelUp_Skip", rest));
  }
}

// Moves the highlight to obj and returns true when this press confirms the card already marked. It
// reads selectedLevel and marked_ as the previous press left them, so callers must store the new
// selection only after this call.
bool InGameUpgradePanel::Mark(tw::GameObject* obj) {
  // Enter, Enter (or A, A) on one card takes it, without walking to the Select button; a pointer
  // press only ever marks, so a double click cannot take a card by surprise.
  const bool confirmAgain = obj != nullptr && marked_ == obj && selectedLevel != -1 && tw::Input::SubmitPressed() &&
                            !tw::Input::PointerUp() && !tw::Input::PointerDown();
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
  // A confirming press skips the click, since SelectPressed follows and plays its own sound.
  if (!confirmAgain) PlaySound("Click");
  return confirmAgain;
}

void InGameUpgradePanel::WeaponSelected(tw::GameObject* obj, WeaponKind kind, int level) {
  if (closed_) return;
  const bool take = Mark(obj);
  selectedKind = kind;
  selectedLevel = level;
  if (take) SelectPressed();
}

void InGameUpgradePanel::GoldSelected(tw::GameObject* obj, int gold) {
  if (closed_) return;
  const bool take = Mark(obj);
  selectedKind = WeaponKind::Nothing;
  // The amount takes the place of a level here. SelectPressed only needs it to be neither -1
  // (nothing marked) nor 0 (new weapon), so gold must be some other value.
  selectedLevel = gold;
  if (take) SelectPressed();
}

void InGameUpgradePanel::SelectPressed() {
  // A second press before the panel is gone at the end of the frame must not apply twice.
  if (closed_ || selectedLevel == -1) return;
  GameManager* gm = Run();
  Player* player = gm != nullptr ? gm->player.Get() : nullptr;
  // Level and kind together pick the outcome: level 0 adds the weapon, any other level with kind
  // Nothing pays gold, and level 3 with Whip, for example, levels up the Whip. Gold is told from a
  // new weapon only by its nonzero level.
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

void InGameUpgradePanel::RerollSelected() {
  GameManager* gm = Run();
  // The allowance is tested here as well as in SetRerollButton, so the count cannot drop below
  // zero even if the handler runs while the button should be hidden.
  if (closed_ || gm == nullptr || gm->rerollRest <= 0) return;
  gm->rerollRest -= 1;
  PlaySound("Click");
  SetRerollButton();
  SetWeaponLists();
}

void InGameUpgradePanel::SkipSelected() {
  GameManager* gm = Run();
  if (closed_ || gm == nullptr || gm->skipRest <= 0) return;
  gm->skipRest -= 1;
  PlaySound("Click");
  Close();
}

// Selecting and skipping both end here, so game time runs again whichever way the panel is left.
void InGameUpgradePanel::Close() {
  closed_ = true;
  tw::Time::timeScale = 1;
  tw::Destroy(&gameObject());
}

void InGameUpgradePanel::PlaySound(const char* clip) const {
  if (GameManager* gm = Run()) gm->PlaySound(clip);
}
