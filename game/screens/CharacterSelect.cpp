/*
 * Runs the hero selection screen. Start makes a tile for each hero that has a usable table row,
 * puts a copy of the hero under it and unlocks or locks it from the saved state. Clicking a tile
 * calls CharacterSelected, which remembers the choice, shows its numbers and offers either Start
 * or Buy. BuyPressed turns a locked choice into an unlocked one, and StartPressed hands the choice
 * to DataManager before loading the map scene. Both rely on `selectedButton`, so they do nothing
 * until a tile has been picked.
 */
#include "game/achievements/AchievementConditions.h"
#include "game/screens/CharacterSelect.h"

#include <string>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "game/achievements/AchievementIds.h"
#include "game/achievements/AchievementManager.h"
#include "game/player/Player.h"
#include "game/screens/CharacterSelectButton.h"
#include "game/screens/CharacterStats.h"
#include "game/screens/TemplateLookup.h"
#include "game/menus/MenuWidgets.h"
#include "game/audio/AudioClips.h"
#include "game/mods/Mods.h"
#include "game/profile/CSVReader.h"
#include "game/profile/DataManager.h"

namespace {

// Wait given to Invoke between a press and the scene load, shared by StartPressed and BackPressed.
constexpr float kSceneDelay = 0.15f;

// Replaces every "<br>" of a description with a line break.
std::string LineBreaks(std::string text) {
  // The search resumes one past the line break just written. In "a<br><br>b" the first tag is
  // found at 1, the text becomes "a\n<br>b", and the search from 2 finds the second tag at once.
  for (size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at + 1)) text.replace(at, 4, "\n");
  return text;
}

// The copy only lends its animated sprite to the tile: it is not drawn in the world, and its
// colliders and health bar stay off.
void Quieten(tw::GameObject* copy) {
  // Only the renderer is disabled and only the children are deactivated. The copy itself stays
  // active, as Start plays its animator next and its Player component is read again on each click.
  if (auto* r = copy->GetComponent<tw::SpriteRenderer>()) r->SetEnabled(false);
  for (tw::Transform* child : copy->transform().children()) child->gameObject().SetActive(false);
}

}  // namespace

void CharacterSelect::Start() {
  DataManager::Instance();  // made on first use, which also applies the default unlocks
  // Unlock adds to this count for each unlocked tile below, so it has to begin at zero whenever
  // the tiles are rebuilt.
  counter = 0;
  tiles.clear();
  characters = CSVReader::Read(tw::Resources::LoadText("Characters").value_or(""));
  if (characters.dict.empty()) tw::LogError("CharacterSelect: the Characters table is missing or empty");
  tw::Transform* content = scrollViewContent ? &scrollViewContent->transform() : nullptr;
  // Our heroes, then those the players' mods added.
  std::vector<tw::TemplateRef> heroes = characterTemplates;
  // Added at the end, so the tiles of modded heroes follow the game's own.
  for (const std::string& hero : mods::Mods::Heroes()) heroes.push_back(tw::TemplateRef{hero});
  for (const tw::TemplateRef& ref : heroes) {
    const tw::Template* t = ref.Get();
    if (t == nullptr) {
      tw::LogError("CharacterSelect: no character template \"" + ref.name + "\"");
      continue;
    }
    tw::GameObject* tileObj = tw::Templates::Instantiate(tileTemplate, content);
    auto* tile = tileObj != nullptr ? tileObj->GetComponent<CharacterSelectButton>() : nullptr;
    if (tile == nullptr) {
      tw::LogError("CharacterSelect: the tile template has no CharacterSelectButton");
      if (tileObj != nullptr) tw::Destroy(tileObj);
      // Every hero uses the same tile template, so the next one would fail in the same way. A hero
      // with a problem of its own is skipped with `continue` instead.
      break;
    }
    tw::GameObject* copy = tw::Templates::Instantiate(t, &tileObj->transform());
    const Player* player = copy != nullptr ? copy->GetComponent<Player>() : nullptr;
    // The hero's `charName` is the key into the table's "Code" column; the name shown on the tile
    // comes from the "Name" column.
    const CSVRow* row = player != nullptr ? characters.GetDictByCode("Code", player->charName) : nullptr;
    const auto price = row != nullptr ? CSVObject::Int(*row, "Price") : std::nullopt;
    // A price of 0 is accepted; a missing, unreadable or negative one drops the hero.
    if (row == nullptr || !price || *price < 0) {
      // A character the table cannot price cannot be shown honestly; leave it out.
      tw::LogError("CharacterSelect: no usable \"Characters\" row for \"" + ref.name + "\"");
      tw::Destroy(tileObj);
      continue;
    }
    tileObj->SetName("Character_" + player->charName);
    Quieten(copy);
    if (auto* animator = copy->GetComponent<tw::Animator>()) animator->Play("Sign");
    tile->SetCharObj(copy);
    tile->charName = CSVObject::Text(*row, "Name").value_or(player->charName);
    tile->price = *price;
    tile->code = CSVObject::Text(*row, "Code").value_or(player->charName);
    tile->ShowLabels();
    // The click handler outlives this pass of the loop and `row` only points into the table, so
    // the handler keeps its own copy.
    const CSVRow rowCopy = *row;
    // The button is looked for on the tile's first child. The hero copy sits under the same tile,
    // so the tile template needs its button child in front.
    tw::Transform* first = tileObj->transform().children().empty() ? nullptr : tileObj->transform().children().front();
    if (auto* button = first != nullptr ? first->gameObject().GetComponent<tw::Button>() : nullptr) {
      // The handler holds references it can test, not bare pointers, and does nothing once the
      // tile is gone.
      tw::Ref<CharacterSelectButton> tileRef(tile);
      tw::Ref<tw::GameObject> copyRef(copy);
      button->onClick.AddListener([this, tileRef, copyRef, rowCopy] {
        if (tileRef) CharacterSelected(tileRef.Get(), copyRef.Get(), rowCopy);
      });
    }
    // Needs `code` set above, since that is the key of the saved unlock. Heroes already owned go
    // through the same Unlock as a purchase, so with three of them the count achievements are
    // checked at 1, 2 and 3.
    if (DataManager::IsUnlock(DataManager::CHAR_UNLOCK, tile->code)) {
      Unlock(tile);
    } else {
      tile->Lock(true);
    }
    tiles.emplace_back(tile);
  }
  // A keyboard or pad player starts on the first tile.
  if (!tiles.empty() && tiles.front()) {
    tw::GameObject& first = tiles.front()->gameObject();
    tw::UISystem::SetDefaultFocus(first.GetComponentInChildren<tw::Button>());
  }
  // Nothing is offered until a character is picked.
  menu::SetShown(buyButton.Get(), false);
  menu::SetShown(selectButton.Get(), false);
  menu::SetShown(toast.Get(), false);
  // With no hero and no row this empties the weapon and stats area until the first pick.
  ShowNumbers(nullptr, nullptr);
  menu::Bind(buyButton.Get(), [this] { BuyPressed(); });
  menu::Bind(selectButton.Get(), [this] { StartPressed(); });
  menu::Bind(backButton.Get(), [this] { BackPressed(); });
}

void CharacterSelect::Update() {
  if (tw::Input::BackPressed()) BackPressed();
}

// Shared by Start and BuyPressed. The count must rise before the achievement check, which reads
// it, and the call must be made once per tile or the count would be too high.
void CharacterSelect::Unlock(CharacterSelectButton* tile) {
  ++counter;
  tile->Lock(false);
  menu::KeepUnlocked(DataManager::CHAR_UNLOCK, tile->code);
  CheckCountAchievements();
}

void CharacterSelect::CheckCountAchievements() const {
  AchievementConditions::Unlock(AchievementConditions::CharactersUnlocked(counter));
}

// Makes a tile the current choice, locked or not, so that a locked hero can be looked at before
// buying. The hero's name and kind stay in this class until StartPressed.
void CharacterSelect::CharacterSelected(CharacterSelectButton* obj, tw::GameObject* playerObj, const CSVRow& dict) {
  if (obj == nullptr) return;
  // Clearing all tiles first leaves only the new one marked, without having to know which was
  // marked before.
  for (auto& t : tiles) {
    if (CharacterSelectButton* tile = t.Get()) tile->Unselect();
  }
  obj->Select();
  selectedButton.Reset(obj);
  const Player* player = playerObj != nullptr ? playerObj->GetComponent<Player>() : nullptr;
  if (player != nullptr) {
    selectedCharacter = player->charName;
    selectedCharacterNumber = player->playerKind;
  }
  // The two buttons exclude each other: an unlocked hero can be started, a locked one can be
  // bought.
  menu::SetShown(selectButton.Get(), obj->isUnlocked);
  menu::SetShown(buyButton.Get(), !obj->isUnlocked);
  menu::SetFirstChildText(buyButton.Get(), tw::Localization::Number(obj->price));
  // Unlike the name and kind, the table row goes to DataManager at once, so it changes with each
  // pick, even of a locked hero.
  DataManager::Instance().selectedCharacterAdjust = dict;
  if (tw::Text* label = charTextLabel.Get()) {
    label->SetText(player != nullptr ? LineBreaks(tw::Localization::Get(player->charDescription)) : std::string());
  }
  ShowNumbers(player, &dict);
}

// Either argument may be null: no player means no weapon, and no row means no stats lines.
// Whatever has nothing to show is hidden, so nothing is left over from the hero picked before.
void CharacterSelect::ShowNumbers(const Player* player, const CSVRow* row) {
  const std::optional<TemplateLookup::WeaponCard> weapon =
      player != nullptr ? TemplateLookup::WeaponOf(player->startWeapon) : std::nullopt;
  if (tw::Image* icon = startWeaponIcon.Get()) {
    icon->sprite = weapon ? weapon->weaponIcon : nullptr;
    icon->gameObject().SetActive(icon->sprite != nullptr);
  }
  if (tw::Text* t = startWeaponText.Get()) {
    t->gameObject().SetActive(weapon.has_value());
    if (weapon) {
      t->SetText(tw::Localization::Format("Hero_StartWeapon", {tw::Localization::Get("Weapon_" + weapon->weaponName + "_Name")}));
    }
  }
  if (tw::Text* t = statsText.Get()) {
    std::string lines;
    for (const std::string& line : row != nullptr ? CharacterStats::Lines(*row) : std::vector<std::string>{}) {
      // The line break goes in front of each line but the first, so "A" and "B" give "A\nB" with
      // no empty line at the end.
      lines += (lines.empty() ? "" : "\n") + line;
    }
    t->gameObject().SetActive(!lines.empty());
    t->SetText(lines);
  }
}

void CharacterSelect::StartPressed() {
  // Only an unlocked character that was picked can start; anything else is a stray press.
  const CharacterSelectButton* tile = selectedButton.Get();
  if (tile == nullptr || !tile->isUnlocked || selectedCharacter.empty()) return;
  DataManager& dm = DataManager::Instance();
  // Stored before the delayed load, so the choice is in place when the next scene starts.
  dm.selectedCharacter = selectedCharacter;
  dm.selectedCharacterKind = selectedCharacterNumber;
  // CharacterFigure::Of tries this template name first and uses the kind stored above when it is
  // empty or unknown.
  dm.selectedCharacterTemplate = mods::Mods::HeroTemplate(selectedCharacter);
  Invoke(&CharacterSelect::LoadMapScene, kSceneDelay);
}

void CharacterSelect::BuyPressed() {
  CharacterSelectButton* tile = selectedButton.Get();
  if (tile == nullptr || tile->isUnlocked) return;
  // When the purchase does not go through, the tile stays locked and the buttons stay as they are.
  if (!menu::BuyUnlock(DataManager::CHAR_UNLOCK, tile->code, tile->price, toast.Get())) return;
  Unlock(tile);
  // Read while the buy button is still shown, because hiding it could take the focus away and the
  // answer would be lost.
  const bool buyHadFocus = menu::FocusIsOn(buyButton.Get());
  menu::SetShown(selectButton.Get(), true);
  menu::SetShown(buyButton.Get(), false);
  // Start takes the place of the buy button, and of its focus.
  if (buyHadFocus) menu::FocusOn(selectButton.Get());
  tile->Select();
}

void CharacterSelect::BackPressed() {
  AudioClips::PlayCurrent("Click");
  Invoke(&CharacterSelect::LoadMainMenu, kSceneDelay);
}

void CharacterSelect::LoadMapScene() { tw::SceneManager::LoadScene("MapScene"); }
void CharacterSelect::LoadMainMenu() { tw::SceneManager::LoadScene("MainMenuScene"); }
