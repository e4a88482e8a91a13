/*
 * Runs the chest panel: it stops time, puts relics and, when one is due, a weapon evolution on
 * rolling reels, and hands the chosen entry to the game manager. Build collects the entries, puts
 * the evolution's placeholder in front, draws which entries are shown and creates a reel for each.
 * Pressing a reel marks it and hurries them all; SelectPressed then takes the marked entry,
 * restores time and destroys the panel. HasOffer relies on the same two lookups as Build, so it
 * can tell beforehand whether a chest has something to give.
 */
#include "game/ui/run/RelicPanel.h"

#include <string>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/ui/run/InGameRelicButton.h"
#include "game/weapons/RelicData.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"

namespace {
GameManager* Run() { return DataManager::Instance().gameManager.Get(); }

// Prefers the game manager's reference and otherwise searches the world by object name. The result
// can still be null.
RelicData* Relics() {
  if (GameManager* gm = Run(); gm != nullptr && gm->relicData) return gm->relicData.Get();
  tw::GameObject* o = tw::World::Get().Find("RelicData");
  return o != nullptr ? o->GetComponent<RelicData>() : nullptr;
}
}  // namespace

// Gives one entry per unlocked relic that can still be gained. A relic not owned is returned as it
// stands; an owned one is replaced by the owned instance, which carries the current level. Owned
// at level 2 of 3 it is listed, at 3 of 3 it is left out.
std::vector<Relic*> RelicPanel::GetRelicList(const std::vector<tw::Ref<Relic>>& data,
                                             const std::vector<tw::Ref<Relic>>& owned) {
  std::vector<Relic*> out;
  out.reserve(data.size());
  for (const tw::Ref<Relic>& t : data) {
    Relic* relic = t.Get();
    if (relic == nullptr) continue;
    Relic* first = nullptr;
    for (const tw::Ref<Relic>& o : owned) {
      if (o && o->kind == relic->kind) {
        first = o.Get();
        break;
      }
    }
    if (first == nullptr) {
      out.push_back(relic);
    } else if (first->level < first->maxLevel) {
      out.push_back(first);
    }
  }
  return out;
}

// Returns the first kind in enum order that can evolve, or Nothing. For a merged kind
// CanUpgradeToThis alone decides; any other kind needs a held weapon that is not yet evolved,
// stands exactly at MaxLevel and passes CanUpgradeWeapon.
WeaponKind RelicPanel::GetWeaponToEvolution(const GameManager& gm) {
  const WeaponData* catalogue = WeaponData::instance();
  const Player* player = gm.player.Get();
  if (catalogue == nullptr || player == nullptr) return WeaponKind::Nothing;
  for (int k = static_cast<int>(WeaponKind::Whip); k <= static_cast<int>(WeaponKind::FairyExplosion); ++k) {
    const auto kind = static_cast<WeaponKind>(k);
    if (catalogue->IsUlt(kind)) {
      if (gm.CanUpgradeToThis(kind)) return kind;
      continue;
    }
    const Weapon* found = nullptr;
    for (const tw::Ref<tw::GameObject>& o : player->weapons) {
      const Weapon* w = o ? o->GetComponent<Weapon>() : nullptr;
      if (w == nullptr) continue;
      if (catalogue->UltOf(kind, w->kind) || w->kind == kind) {
        found = w;
        break;
      }
    }
    // The search above also stops at a weapon that is the merged form of this kind. found then has
    // a different kind, and the kind is passed over just as if nothing had matched.
    if (found == nullptr || found->kind != kind) continue;
    if (!found->upgraded && found->level == found->MaxLevel && gm.CanUpgradeWeapon(kind)) return kind;
  }
  return WeaponKind::Nothing;
}

// Returns distinct indices into the entries, at most kMaxSlots of them. With five entries and
// evolutionFirst, slot 0 takes index 0 and leaves 1, 2, 3, 4; drawing position 2 next gives index
// 3 and leaves 1, 2, 4.
std::vector<int> RelicPanel::DrawSlots(int entryCount, bool evolutionFirst) {
  std::vector<int> picks;
  if (entryCount <= 0) return picks;
  // Drawn from the entries not yet shown, so the draw ends whatever the count.
  std::vector<int> left;
  left.reserve(static_cast<size_t>(entryCount));
  for (int i = 0; i < entryCount; ++i) left.push_back(i);
  const int slots = std::min(entryCount, kMaxSlots);
  picks.reserve(static_cast<size_t>(slots));
  for (int s = 0; s < slots; ++s) {
    // Only the first slot is forced, and to position 0, because that is where Build puts the
    // evolution.
    const int at = s == 0 && evolutionFirst ? 0 : tw::Random::Range(0, static_cast<int>(left.size()));
    picks.push_back(left[static_cast<size_t>(at)]);
    // Taking the drawn index out rules out repeats. There are never more slots than entries, so
    // left is not empty when a draw is made.
    left.erase(left.begin() + at);
  }
  return picks;
}

// An evolution alone is enough, even when each unlocked relic is already at its maximum level.
bool RelicPanel::HasOffer(const GameManager& gm) {
  if (GetWeaponToEvolution(gm) != WeaponKind::Nothing) return true;
  const RelicData* relics = gm.relicData ? gm.relicData.Get() : Relics();
  return relics != nullptr && !GetRelicList(relics->relicsUnlocked, gm.relicsOwned).empty();
}

void RelicPanel::Start() {
  tw::Time::timeScale = 0;
  if (tw::Text* t = titleText.Get()) t->SetTerm("Relic_Chest_Title");
  if (tw::Text* t = selectButtonText.Get()) t->SetTerm("Relic_Chest_Select");
  if (tw::Text* t = description.Get()) t->SetTerm("Relic_Chest_Hint");
  if (tw::Button* b = selectButton.Get()) b->onClick.AddListener([this] { SelectPressed(); });
  Build();
}

void RelicPanel::Build() {
  GameManager* gm = Run();
  if (RelicData* relics = Relics()) data = relics->relicsUnlocked;
  if (gm != nullptr) relicsOwned = gm->relicsOwned;
  entries = GetRelicList();
  toUpgrade = gm != nullptr ? GetWeaponToEvolution(*gm) : WeaponKind::Nothing;

  if (toUpgrade != WeaponKind::Nothing) {
    const RelicData* relics = Relics();
    tw::GameObject* o = relics != nullptr ? tw::Templates::Instantiate(relics->dummyRelicForEvolution) : nullptr;
    Relic* placeholder = o != nullptr ? o->GetComponent<Relic>() : nullptr;
    if (placeholder == nullptr) {
      tw::LogError("RelicPanel: no evolution placeholder; the evolution waits");
      if (o != nullptr) tw::Destroy(o);
      // Without a placeholder there is no evolution at the front, so toUpgrade is reset; otherwise
      // DrawSlots would force an ordinary relic into the first slot.
      toUpgrade = WeaponKind::Nothing;
    } else {
      const WeaponData* catalogue = WeaponData::instance();
      // The evolution travels through the reels as a Relic: it has no relic kind, and the weapon
      // to evolve is in weaponKind.
      placeholder->kind = RelicKind::Nothing;
      placeholder->weaponKind = toUpgrade;
      if (catalogue != nullptr) {
        placeholder->relicDescription = catalogue->GetNameCode(toUpgrade, true);
        placeholder->icon = catalogue->GetIcon(toUpgrade, true);
      }
      // Kept so that SelectPressed or OnDestroy can destroy the placeholder along with the panel.
      evolutionRelic = o;
      // This must come before the draw, because the picks are indices into entries and would be
      // off by one after a later insertion.
      entries.insert(entries.begin(), placeholder);
    }
  }

  const std::vector<int> picks = DrawSlots(static_cast<int>(entries.size()), toUpgrade != WeaponKind::Nothing);
  const int n = static_cast<int>(picks.size());
  tw::Transform* parent = relicIconParent ? &relicIconParent->transform() : &transform();
  for (int s = 0; s < n; ++s) {
    tw::GameObject* obj = tw::Templates::Instantiate(relicButtonPrefab, parent);
    if (obj == nullptr) {
      tw::LogError("RelicPanel: no reel template \"" + relicButtonPrefab.name + "\"");
      break;
    }
    // Centres the row on x = 0: three reels stand at -1, 0 and 1 times kSlotSpacing, two at -0.5
    // and 0.5 times.
    obj->transform().SetLocalPosition({kSlotSpacing * static_cast<float>(s) - kSlotSpacing * 0.5f * static_cast<float>(n - 1), kSlotY, 0});
    Relic* entry = entries[static_cast<size_t>(picks[static_cast<size_t>(s)])];
    if (tw::Button* b = obj->GetComponent<tw::Button>()) b->onClick.AddListener([this, entry, obj] { RelicPressed(entry, obj); });
    if (InGameRelicButton* reel = obj->GetComponent<InGameRelicButton>()) {
      reel->SetMarked(false);
      // The reel gets the same index that entry was read from, so the reel and its press listener
      // refer to the same relic.
      reel->StartRolling(entries, s, picks[static_cast<size_t>(s)]);
    }
    buttons.emplace_back(obj);
  }
  if (!buttons.empty()) {
    if (tw::Button* b = buttons.front()->GetComponent<tw::Button>()) b->Select();
  } else if (tw::Button* b = selectButton.Get()) {
    // With no reels the select button takes the focus, and pressing it closes the chest.
    b->Select();
  }
}

InGameRelicButton* RelicPanel::Slot(const tw::GameObject* obj) const {
  return obj != nullptr ? obj->GetComponent<InGameRelicButton>() : nullptr;
}

void RelicPanel::ScrollFaster() {
  for (const tw::Ref<tw::GameObject>& b : buttons) {
    if (InGameRelicButton* reel = Slot(b.Get())) reel->scrollTime = InGameRelicButton::kHurriedScrollTime;
  }
}

void RelicPanel::RelicPressed(Relic* r, tw::GameObject* obj) {
  if (closed_) return;
  // Confirming the entry that is already marked takes it, so a keyboard or controller player
  // can press twice on one reel without walking to the select button.
  if (obj != nullptr && marked_.Get() == obj && selectedRelic && tw::Input::SubmitPressed()) {
    SelectPressed();
    return;
  }
  if (GameManager* gm = Run()) gm->PlaySound("Click");
  ScrollFaster();
  for (const tw::Ref<tw::GameObject>& b : buttons) {
    if (InGameRelicButton* reel = Slot(b.Get())) reel->SetMarked(false);
  }
  InGameRelicButton* reel = Slot(obj);
  if (reel != nullptr) reel->SetMarked(true);
  // Stored only after the confirm test above, which compares this press with the one before.
  selectedRelic = r;
  marked_ = obj;
  if (tw::Text* t = description.Get(); t != nullptr && reel != nullptr) t->SetText(reel->description);
}

void RelicPanel::SelectPressed() {
  if (closed_) return;
  GameManager* gm = Run();
  if (gm != nullptr) gm->PlaySound("Click");
  // With nothing to take at all the chest simply closes.
  if (!selectedRelic && !buttons.empty()) {
    // While there are reels but none is marked, the select button only hurries them and the chest
    // stays open.
    ScrollFaster();
    return;
  }
  // Set before the relic is handed over, so another press before the panel is gone cannot give it
  // twice.
  closed_ = true;
  if (gm != nullptr) {
    if (const Relic* r = selectedRelic.Get()) gm->GetRelic(r);
    gm->ResumeMusic();
  }
  tw::Time::timeScale = 1;
  if (evolutionRelic) tw::Destroy(evolutionRelic.Get());
  tw::Destroy(&gameObject());
}

void RelicPanel::OnDestroy() {
  // A chest that goes with its scene leaves no placeholder behind.
  if (evolutionRelic) tw::Destroy(evolutionRelic.Get());
}
