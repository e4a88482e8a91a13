/*
 * Plays out one chest: gathers what can still be taken, draws some of it onto reels, and hands the
 * marked entry to the run. Prepare makes the reels and the evolution placeholder once; Open clears
 * the last choice and calls Build, which fills `entries` through GetRelicList and
 * GetWeaponToEvolution and lets DrawSlots pick. A press on a reel goes through ReelPressed to
 * RelicPressed, which marks it; SelectPressed grants the marked entry, restarts time and closes.
 * reels_, reelEntries_ and picks_ share the slot as their index. HasOffer applies the same rules
 * without building the list.
 */
#include "game/profile/RunTape.h"
#include "game/panels/RelicPanel.h"

#include <algorithm>
#include <string>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UISystem.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/panels/InGameRelicButton.h"
#include "game/panels/PanelRun.h"
#include "game/relics/RelicData.h"
#include "game/settings/ChoiceDelay.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"

namespace {
PanelRun* Run() { return PanelRun::Current(); }

RelicData* Relics() {
  if (PanelRun* run = Run(); run != nullptr && run->RelicDataOfRun() != nullptr) return run->RelicDataOfRun();
  tw::GameObject* o = tw::World::Get().Find("RelicData");
  return o != nullptr ? o->GetComponent<RelicData>() : nullptr;
}
}  // namespace

std::vector<Relic*> RelicPanel::GetRelicList(const std::vector<tw::Ref<Relic>>& data,
                                             const std::vector<tw::Ref<Relic>>& owned) {
  std::vector<Relic*> out;
  out.reserve(data.size());
  GetRelicList(data, owned, out);
  return out;
}

// Walks the catalogue in its order. A relic not owned is offered as the catalogue's object; one
// owned below its top level as the run's own object, which carries the level reached; one at the
// top is left out. Owned at level 2 of 5 gives the run's object, at 5 of 5 nothing.
void RelicPanel::GetRelicList(const std::vector<tw::Ref<Relic>>& data, const std::vector<tw::Ref<Relic>>& owned,
                              std::vector<Relic*>& out) {
  out.clear();
  for (const tw::Ref<Relic>& t : data) {
    Relic* relic = t.Get();
    if (relic == nullptr) continue;
    Relic* first = nullptr;
    for (const tw::Ref<Relic>& o : owned) {
      // The first object of a kind is the one whose level counts the takes; later takes are
      // objects of their own and are not looked at.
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
}

WeaponKind RelicPanel::GetWeaponToEvolution(const PanelRun& gm) {
  const WeaponData* catalogue = WeaponData::instance();
  const Player* player = gm.PlayerOfRun();
  if (catalogue == nullptr || player == nullptr) return WeaponKind::Nothing;
  // The first kind due, in the order of the kinds, wins; another one due at the same time waits
  // for a later call.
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
      // Stops at the first held weapon that is the kind itself or is tied to it by UltOf. When
      // that one is of another kind, the test after the loop passes this kind over.
      if (catalogue->UltOf(kind, w->kind) || w->kind == kind) {
        found = w;
        break;
      }
    }
    if (found == nullptr || found->kind != kind) continue;
    if (!found->upgraded && found->level == found->MaxLevel && gm.CanUpgradeWeapon(kind)) return kind;
  }
  return WeaponKind::Nothing;
}

std::vector<int> RelicPanel::DrawSlots(int entryCount, bool evolutionFirst) {
  std::vector<int> picks;
  std::vector<int> left;
  DrawSlots(entryCount, evolutionFirst, picks, left);
  return picks;
}

// Draws without putting back: each pick leaves `left`, so no entry shows twice. From 5 entries
// with an evolution, slot 0 takes entry 0 and leaves 1, 2, 3, 4; position 2 of those is entry 3,
// and 1, 2, 4 remain.
void RelicPanel::DrawSlots(int entryCount, bool evolutionFirst, std::vector<int>& picks, std::vector<int>& left) {
  picks.clear();
  left.clear();
  if (entryCount <= 0) return;
  // Drawn from the entries not yet shown, so the draw ends whatever the count.
  left.reserve(static_cast<size_t>(entryCount));
  for (int i = 0; i < entryCount; ++i) left.push_back(i);
  const int slots = std::min(entryCount, kMaxSlots);
  picks.reserve(static_cast<size_t>(slots));
  for (int s = 0; s < slots; ++s) {
    // Slot 0 is fixed when an evolution is due, which relies on Build having put it at the front
    // of the entries.
    const int at = s == 0 && evolutionFirst ? 0 : tw::Random::Range(0, static_cast<int>(left.size()));
    picks.push_back(left[static_cast<size_t>(at)]);
    left.erase(left.begin() + at);
  }
}

bool RelicPanel::HasOffer(const PanelRun& gm) {
  if (GetWeaponToEvolution(gm) != WeaponKind::Nothing) return true;
  const RelicData* relics = gm.RelicDataOfRun() != nullptr ? gm.RelicDataOfRun() : Relics();
  if (relics == nullptr) return false;
  // Asked at every box touched: the same test as GetRelicList's, without making the list.
  for (const tw::Ref<Relic>& t : relics->relicsUnlocked) {
    const Relic* relic = t.Get();
    if (relic == nullptr) continue;
    const Relic* first = nullptr;
    for (const tw::Ref<Relic>& o : gm.OwnedRelics()) {
      if (o && o->kind == relic->kind) {
        first = o.Get();
        break;
      }
    }
    // A change to GetRelicList's rule belongs here too, or this answer and the reels would
    // disagree.
    if (first == nullptr || first->level < first->maxLevel) return true;
  }
  return false;
}

namespace {
constexpr const char* kHint = "Relic_Chest_Hint";
/// Room for a description (and the hint) in the chest's text.
constexpr size_t kDescriptionRoom = 512;
/// Room for the entries on offer and the relics owned: more than a run ever holds.
constexpr size_t kEntryRoom = 128;
constexpr int kKinds = static_cast<int>(WeaponKind::FairyExplosion) + 1;
}  // namespace

void RelicPanel::Start() {
  Prepare();
  // A kept chest has been opened by the run as it was switched on.
  if (!open_) Open();
}

void RelicPanel::Prepare() {
  // A second pass would add the listeners again and make a second set of reels.
  if (prepared_) return;
  prepared_ = true;
  if (tw::Text* t = titleText.Get()) t->SetTerm("Relic_Chest_Title");
  if (tw::Text* t = selectButtonText.Get()) t->SetTerm("Relic_Chest_Select");
  if (tw::Text* t = description.Get()) {
    t->SetTerm(kHint);
    t->text.reserve(kDescriptionRoom);
    t->term.reserve(32);
  }
  if (tw::Button* b = selectButton.Get()) b->onClick.AddListener([this] { SelectPressed(); });
  // A press while the choice delay holds the buttons takes nothing but still hurries the reels.
  if (auto* delay = gameObject().GetComponent<ChoiceDelay>()) delay->onEarlyPress.AddListener([this] { ScrollFaster(); });

  const RelicData* relics = Relics();
  // One more than the catalogue, for the evolution that can join it: 40 relics give 128, 200 give
  // 201.
  const size_t room = std::max(kEntryRoom, (relics != nullptr ? relics->relicsUnlocked.size() : 0) + 1);
  data.reserve(room);
  relicsOwned.reserve(room);
  entries.reserve(room);
  picks_.reserve(kMaxSlots);
  left_.reserve(room);
  buttons.reserve(kMaxSlots);
  reels_.reserve(kMaxSlots);
  reelEntries_.assign(kMaxSlots, nullptr);

  if (const WeaponData* catalogue = WeaponData::instance()) {
    // Stored for each kind from 0 up, so that Build finds them by the kind's number; with no
    // catalogue both lists stay empty and Build does not read them.
    evolutionNames_.reserve(kKinds);
    evolutionEffects_.reserve(kKinds);
    for (int k = 0; k < kKinds; ++k) {
      evolutionNames_.push_back(catalogue->GetNameCode(static_cast<WeaponKind>(k), true));
      evolutionEffects_.push_back(catalogue->GetUltDescription(static_cast<WeaponKind>(k)));
    }
  }
  if (relics != nullptr) {
    if (tw::GameObject* o = tw::Templates::Instantiate(relics->dummyRelicForEvolution)) {
      // Without a Relic on it the object cannot stand as an entry; evolutionRelic then stays
      // empty, and Build drops the evolution.
      if (Relic* placeholder = o->GetComponent<Relic>()) {
        placeholder->relicDescription.reserve(64);
        placeholder->relicCollectionDescription.reserve(64);
        o->SetActive(false);
        evolutionRelic = o;
      } else {
        tw::Destroy(o);
      }
    }
  }

  tw::Transform* parent = relicIconParent ? &relicIconParent->transform() : &transform();
  for (size_t s = 0; s < static_cast<size_t>(kMaxSlots); ++s) {
    tw::GameObject* obj = tw::Templates::Instantiate(relicButtonPrefab, parent);
    if (obj == nullptr) {
      tw::LogError("RelicPanel: no reel template \"" + relicButtonPrefab.name + "\"");
      // Stopping, not skipping, keeps each reel's index in reels_ equal to the `s` its listener
      // holds. Build copes with fewer reels by taking the smaller count.
      break;
    }
    obj->SetActive(false);
    // Binds the slot, not a relic: what lies behind the reel changes with each Build, and
    // ReelPressed looks it up at the press.
    if (tw::Button* b = obj->GetComponent<tw::Button>()) b->onClick.AddListener([this, s] { ReelPressed(s); });
    if (InGameRelicButton* reel = obj->GetComponent<InGameRelicButton>()) {
      reel->Prepare(room);
      // A roll of no steps now: the room for the reels' routines is taken while the run loads.
      reel->StartRolling(0);
    }
    reels_.emplace_back(obj);
  }
}

void RelicPanel::Open() {
  Prepare();
  open_ = true;
  closed_ = false;
  tw::Time::timeScale = 0;
  // Left in place, the last chest's choice could be granted by Select before anything is marked in
  // this one.
  selectedRelic.Reset();
  marked_.Reset();
  // The hint again in place of the last chest's description, in the room the text keeps.
  if (tw::Text* t = description.Get(); t != nullptr && t->term.empty()) {
    t->term.assign(kHint);
    t->text.clear();
    tw::Localization::AppendText(t->text, kHint);
  }
  Build();
  // The reel the chest gives the focus to shows the hint still; a move of the keys shows reels.
  shownFocus_ = tw::UISystem::Focused();
  shownFocusVisible_ = tw::UISystem::FocusVisible();
}

void RelicPanel::ReelPressed(size_t reel) {
  if (reel >= reels_.size() || reel >= reelEntries_.size()) return;
  RelicPressed(reelEntries_[reel], reels_[reel].Get());
}

void RelicPanel::Build() {
  PanelRun* gm = Run();
  if (RelicData* relics = Relics()) data = relics->relicsUnlocked;
  if (gm != nullptr) relicsOwned = gm->OwnedRelics();
  GetRelicList(data, relicsOwned, entries);
  toUpgrade = gm != nullptr ? GetWeaponToEvolution(*gm) : WeaponKind::Nothing;

  if (toUpgrade != WeaponKind::Nothing) {
    tw::GameObject* o = evolutionRelic.Get();
    Relic* placeholder = o != nullptr ? o->GetComponent<Relic>() : nullptr;
    if (placeholder == nullptr) {
      tw::LogError("RelicPanel: no evolution placeholder; the evolution waits");
      // Taken back so that DrawSlots below does not fix slot 0 on an ordinary relic.
      toUpgrade = WeaponKind::Nothing;
    } else {
      const WeaponData* catalogue = WeaponData::instance();
      o->SetActive(true);
      // Kind Nothing keeps the placeholder from passing for a real relic; weaponKind carries what
      // is to evolve.
      placeholder->kind = RelicKind::Nothing;
      placeholder->weaponKind = toUpgrade;
      const auto k = static_cast<size_t>(toUpgrade);
      if (k < evolutionNames_.size() && k < evolutionEffects_.size()) {
        placeholder->relicDescription.assign(evolutionNames_[k]);
        placeholder->relicCollectionDescription.assign(evolutionEffects_[k]);
      } else if (catalogue != nullptr) {
        placeholder->relicDescription = catalogue->GetNameCode(toUpgrade, true);
        placeholder->relicCollectionDescription = catalogue->GetUltDescription(toUpgrade);
      }
      if (catalogue != nullptr) placeholder->icon = catalogue->GetIcon(toUpgrade, true);
      entries.insert(entries.begin(), placeholder);
    }
  }

  DrawSlots(static_cast<int>(entries.size()), toUpgrade != WeaponKind::Nothing, picks_, left_);
  // reels_ may be short if the template was missing, and picks_ if few entries are left; the reels
  // past the smaller count are switched off.
  const int n = static_cast<int>(std::min(picks_.size(), reels_.size()));
  buttons.clear();
  for (size_t s = 0; s < reels_.size(); ++s) {
    tw::GameObject* obj = reels_[s].Get();
    if (obj == nullptr) continue;
    if (static_cast<int>(s) >= n) {
      obj->SetActive(false);
      continue;
    }
    obj->SetActive(true);
    const float at = static_cast<float>(s);
    // Centres the row on x = 0: three reels stand at -1, 0 and 1 times the spacing, two at -0.5
    // and 0.5.
    obj->transform().SetLocalPosition({kSlotSpacing * at - kSlotSpacing * 0.5f * static_cast<float>(n - 1), kSlotY, 0});
    reelEntries_[s] = entries[static_cast<size_t>(picks_[s])];
    if (InGameRelicButton* reel = obj->GetComponent<InGameRelicButton>()) {
      reel->SetMarked(false);
      reel->StartRolling(entries, static_cast<int>(s), picks_[s]);
    }
    buttons.emplace_back(obj);
  }
  if (!buttons.empty()) {
    if (tw::Button* b = buttons.front()->GetComponent<tw::Button>()) b->Select();
  } else if (tw::Button* b = selectButton.Get()) {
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

// The tape is asked about the confirm key last, so only a press on the reel already marked, with
// its relic still there, consults it. Any other press moves the mark.
void RelicPanel::RelicPressed(Relic* r, tw::GameObject* obj) {
  if (closed_) return;
  // Confirming the entry that is already marked takes it, so a keyboard or controller player
  // can press twice on one reel without walking to the select button.
  if (obj != nullptr && marked_.Get() == obj && selectedRelic &&
      RunTape::Get().Flag(RunTape::Kind::ConfirmAgain, tw::Input::SubmitPressed())) {
    SelectPressed();
    return;
  }
  if (PanelRun* gm = Run()) gm->PlaySound("Click");
  ScrollFaster();
  for (const tw::Ref<tw::GameObject>& b : buttons) {
    if (InGameRelicButton* reel = Slot(b.Get())) reel->SetMarked(false);
  }
  InGameRelicButton* reel = Slot(obj);
  if (reel != nullptr) reel->SetMarked(true);
  selectedRelic = r;
  marked_ = obj;
  if (tw::Text* t = description.Get(); t != nullptr && reel != nullptr) t->SetText(reel->description);
}

void RelicPanel::Update() {
  const tw::Selectable* focus = tw::UISystem::Focused();
  const bool visible = tw::UISystem::FocusVisible();
  // Acts when the focus or its visibility changes, so a description put up by a press is not
  // written over on every frame.
  if (focus == shownFocus_ && visible == shownFocusVisible_) return;
  shownFocus_ = focus;
  shownFocusVisible_ = visible;
  ShowDescription();
}

// In order: the reel under a visible focus, then the marked reel, then the hint. With a reel
// marked and the focus moved on to the select button, the marked one's text comes back.
void RelicPanel::ShowDescription() {
  tw::Text* t = description.Get();
  if (t == nullptr) return;
  // A reel the keys walk to tells what it holds before it is marked; the pointer marks to read.
  const InGameRelicButton* shown = nullptr;
  if (shownFocusVisible_) {
    for (const tw::Ref<tw::GameObject>& b : buttons) {
      if (b && b->GetComponent<tw::Button>() == shownFocus_) shown = Slot(b.Get());
    }
  }
  if (shown == nullptr) shown = Slot(marked_.Get());
  if (shown != nullptr) {
    t->SetText(shown->description);
  } else if (t->term != kHint) {
    t->term.assign(kHint);
    t->text.clear();
    tw::Localization::AppendText(t->text, kHint);
  }
}

void RelicPanel::SelectPressed() {
  if (closed_) return;
  PanelRun* gm = Run();
  if (gm != nullptr) gm->PlaySound("Click");
  // With nothing to take at all the chest simply closes.
  if (!selectedRelic && !buttons.empty()) {
    ScrollFaster();
    return;
  }
  closed_ = true;
  if (gm != nullptr) {
    // Granted before Close, which switches off or destroys the placeholder this may point to.
    if (const Relic* r = selectedRelic.Get()) gm->GetRelic(r);
    gm->ResumeMusic();
  }
  tw::Time::timeScale = 1;
  Close();
}

void RelicPanel::Close() {
  open_ = false;
  if (!keepForNextChest) {
    // The placeholder was made without a parent, so it does not go with the panel and is ended
    // here by itself.
    if (evolutionRelic) tw::Destroy(evolutionRelic.Get());
    tw::Destroy(&gameObject());
    return;
  }
  // The run lets go of it after its next check, as of a chest gone at the end of the frame.
  if (tw::GameObject* o = evolutionRelic.Get()) o->SetActive(false);
  // Mark, entries and description stay as they are while the chest is off; the next Open clears or
  // replaces them.
  gameObject().SetActive(false);
}

void RelicPanel::OnDestroy() {
  // A chest that goes with its scene leaves no placeholder behind.
  if (evolutionRelic) tw::Destroy(evolutionRelic.Get());
}
