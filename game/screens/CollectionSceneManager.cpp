#include "game/achievements/AchievementConditions.h"
#include "game/screens/CollectionSceneManager.h"

#include <array>
#include <iterator>
#include <string>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/achievements/AchievementIds.h"
#include "game/achievements/AchievementManager.h"
#include "game/screens/CollectionTile.h"
#include "game/screens/TemplateLookup.h"
#include "game/audio/AudioClips.h"
#include "engine/core/Resources.h"
#include "game/profile/CSVReader.h"
#include "game/profile/DataManager.h"
#include "game/relics/Relic.h"

namespace {

using TemplateLookup::ComponentOf;
using TemplateLookup::IsType;
using TemplateLookup::SpriteOf;
using TemplateLookup::TextOf;

// Localised text with the tables' "<br>" as line breaks.
std::string Localised(std::string_view term) {
  std::string s = tw::Localization::Get(term);
  for (size_t at = s.find("<br>"); at != std::string::npos; at = s.find("<br>", at)) s.replace(at, 4, "\n");
  return s;
}

// The code of each relic's terms, by relic kind; the picture is named after the kind.
constexpr const char* kRelicCodes[] = {"Mushroom", "Cloak", "Hat",  "Shoes",   "Glove",    "Liquor", "RedCrown",
                                       "Scissors", "Book",  "Armor", "Bandage", "Necklace", "Ribbon"};
static_assert(std::size(kRelicCodes) == Relic::kKindCount, "one term code per relic kind");

}  // namespace

std::vector<CollectionRelic> CollectionRelics(const std::vector<tw::TemplateRef>& relicPrefabs) {
  std::vector<CollectionRelic> out;
  for (const tw::TemplateRef& ref : relicPrefabs) {
    const tw::Json* c = ComponentOf(ref, [](const tw::Json& j) { return IsType(j, "Relic"); });
    if (c == nullptr) {
      tw::LogError("CollectionScene: relic template " + ref.name + " has no Relic");
      continue;
    }
    out.push_back({SpriteOf(*c, "icon"), TextOf(*c, "relicName"), TextOf(*c, "relicDescription"),
                   TextOf(*c, "relicCollectionDescription")});
  }
  if (!out.empty()) return out;
  for (int k = 0; k < Relic::kKindCount; ++k) {
    const std::string term = std::string("Relic_") + kRelicCodes[k];
    out.push_back({tw::Sprites::Find(std::string("Icon/Relic/") + RelicKindName(static_cast<RelicKind>(k))),
                   term + "_Name", term + "_Description", term + "_Collection"});
  }
  return out;
}

CollectionTile* CollectionSceneManager::MakeTile(const std::string& name) {
  tw::GameObject* made = tw::Templates::Instantiate(tilePrefab, scrollViewCanvas ? &scrollViewCanvas->transform() : nullptr);
  CollectionTile* tile = made != nullptr ? made->GetComponent<CollectionTile>() : nullptr;
  if (tile == nullptr) {
    tw::LogError("CollectionScene: the tile template has no CollectionTile");
    if (made != nullptr) tw::Destroy(made);
    return nullptr;
  }
  made->SetName("Collection_" + name);
  tiles.emplace_back(tile);
  tile->manager.Reset(this);
  return tile;
}

void CollectionSceneManager::Start() {
  tiles.clear();
  counter = 0;
  weaponsUnlocked = 0;
  DataManager& dm = DataManager::Instance();
  // A locked hero says what it costs on the hero screen.
  const CSVObject characterTable = CSVReader::Read(tw::Resources::LoadText("Characters").value_or(""));

  for (const tw::TemplateRef& ref : characterPrefabs) {
    const tw::Json* player = ComponentOf(ref, [](const tw::Json& j) { return IsType(j, "Player"); });
    const tw::Json* look = ComponentOf(ref, [](const tw::Json& j) { return IsType(j, "SpriteRenderer"); });
    if (player == nullptr) {
      tw::LogError("CollectionScene: character template " + ref.name + " has no Player");
      continue;
    }
    const std::string code = TextOf(*player, "charName");
    CollectionTile* tile = MakeTile("Character_" + code);
    if (tile == nullptr) continue;
    tile->SetImage(look != nullptr ? SpriteOf(*look, "sprite") : nullptr);
    const bool unlocked = dm.IsUnlock(DataManager::CHAR_UNLOCK, code);
    tile->Lock(!unlocked);
    if (unlocked) ++counter;
    const auto name = dm.GetCharacterNameByCode(code);
    tile->description = (name ? Localised(*name) + "\n" : std::string()) + Localised(TextOf(*player, "charDescription"));
    const CSVRow* row = characterTable.GetDictByCode("Code", code);
    const int price = row != nullptr ? CSVObject::Int(*row, "Price").value_or(0) : 0;
    tile->unlockHint = tw::Localization::Format(
        "Unlock_Character", {name ? Localised(*name) : code, tw::Localization::Number(price)});
    tile->Unselect();
  }

  for (const tw::TemplateRef& ref : weaponPrefabs) {
    const std::optional<TemplateLookup::WeaponCard> w = TemplateLookup::WeaponOf(ref);
    if (!w) {
      tw::LogError("CollectionScene: weapon template " + ref.name + " has no weapon");
      continue;
    }
    const std::string& code = w->weaponName;
    const std::string weaponTitle = Localised("Weapon_" + code + "_Name");
    if (CollectionTile* tile = MakeTile("Weapon_" + code)) {
      tile->SetImage(w->weaponIcon);
      const bool unlocked = dm.IsUnlock(DataManager::WEAPON_UNLOCK, code);
      tile->Lock(!unlocked);
      if (unlocked) {
        ++counter;
        ++weaponsUnlocked;
      }
      tile->description = weaponTitle + "\n" + Localised("Weapon_" + code + "_Description");
      tile->unlockHint = tw::Localization::Format("Unlock_Weapon", {weaponTitle});
      tile->Unselect();
    }
    if (const tw::Sprite* evolved = w->weaponIconUpgraded) {
      if (CollectionTile* tile = MakeTile("Weapon_" + code + "Ult")) {
        tile->SetImage(evolved);
        const bool unlocked = dm.IsUnlock(DataManager::WEAPON_UNLOCK, code + "Ult");
        tile->Lock(!unlocked);
        // Evolved forms count toward the fifty entries (there are not fifty without them), not
        // toward the thirteen weapons.
        if (unlocked) ++counter;
        tile->description = Localised("Weapon_" + code + "Ult_Name") + "\n" + Localised("Weapon_" + code + "Ult_Description");
        tile->unlockHint = tw::Localization::Format("Unlock_WeaponUlt", {weaponTitle});
        tile->Unselect();
      }
    }
  }

  for (const CollectionRelic& r : CollectionRelics(relicPrefabs)) {
    CollectionTile* tile = MakeTile(r.relicName);
    if (tile == nullptr) continue;
    tile->SetImage(r.icon);
    const bool unlocked = dm.IsUnlock(DataManager::RELIC_UNLOCK, r.relicName);
    if (unlocked) ++counter;
    tile->Lock(!unlocked);
    tile->description = Localised(r.relicName) + "\n" + Localised(r.relicDescription) + "\n" +
                        Localised(r.relicCollectionDescription) + "\n";
    tile->unlockHint = tw::Localization::Format("Unlock_Relic", {Localised(r.relicName)});
    tile->Unselect();
  }
  AchievementConditions::Unlock(AchievementConditions::Collection(counter, weaponsUnlocked));

  if (tw::Text* t = counterText.Get()) t->SetText(std::to_string(counter) + "/" + std::to_string(tiles.size()));
  if (tw::Text* t = descriptionText.Get()) {
    t->SetText(tw::Localization::Get(counter > 0 ? "UI_CollectionHint" : "UI_CollectionEmpty"));
  }
  if (tw::Button* b = backButton.Get()) b->onClick.AddListener([this] { BackPressed(); });
  // The first unlocked tile is chosen (quietly) and takes the focus, so the keyboard and the pad
  // start in the grid and the details are never empty.
  for (const auto& t : tiles) {
    if (CollectionTile* tile = t.Get(); tile != nullptr && !tile->locked) {
      if (auto* b = tile->gameObject().GetComponent<tw::Button>()) b->Select();
      Show(tile);
      break;
    }
  }
}

void CollectionSceneManager::Select(CollectionTile* tile) {
  AudioClips::PlayCurrent("Click");
  Show(tile);
}

void CollectionSceneManager::Show(CollectionTile* tile) {
  for (const auto& t : tiles) {
    if (CollectionTile* other = t.Get()) other->Unselect();
  }
  tile->Select();
  tw::Text* text = descriptionText.Get();
  if (text == nullptr) return;
  // The first line is the name: shown as a heading above the rest. A locked tile keeps its
  // description to itself and says how it is unlocked.
  const std::string d = tile->locked ? tw::Localization::Get("UI_Locked") + "\n" + tile->unlockHint : tile->description;
  const size_t br = d.find('\n');
  text->SetText("<size=48><b><color=#ffe08a>" + d.substr(0, br) + "</color></b></size>" +
                (br == std::string::npos ? std::string() : "\n\n" + d.substr(br + 1)));
}

void CollectionSceneManager::Update() {
  if (tw::Input::BackPressed()) {
    BackPressed();
    return;
  }
  KeepFocusInView();
}

void CollectionSceneManager::KeepFocusInView() {
  tw::ScrollRect* view = scrollView.Get();
  tw::Selectable* focused = tw::UISystem::Focused();
  if (view == nullptr || focused == nullptr || !tw::UISystem::FocusVisible()) return;
  const tw::RectTransform* viewRect = view->gameObject().GetComponent<tw::RectTransform>();
  const tw::RectTransform* r = focused->rectTransform();
  if (viewRect == nullptr || r == nullptr || !focused->transform().IsChildOf(&view->transform())) return;
  // Keep one more row than the focused tile in view, so the next row can take the focus.
  const tw::Rect& v = viewRect->screenRect();
  const tw::Rect& f = r->screenRect();
  const float margin = f.h * 0.6f;
  if (f.y - margin < v.y) view->MoveContent({0, v.y - (f.y - margin)});
  if (f.y + f.h + margin > v.y + v.h) view->MoveContent({0, (v.y + v.h) - (f.y + f.h + margin)});
}

void CollectionSceneManager::BackPressed() {
  if (leaving_) return;
  leaving_ = true;
  AudioClips::PlayCurrent("Click");
  tw::SceneManager::LoadScene("MainMenuScene");
}
