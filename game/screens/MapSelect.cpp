/*
 * Fills the scroll view with one tile for each map that can be played, then turns clicks into a
 * selection, a purchase or a run. Start reads the "Maps" table, adds the mods' thumbnails and
 * schedules to the lookups and leaves out rows that Playable rejects. CharacterSelected stores the
 * chosen code and tile, which Launch and BuyPressed read afterwards. Launch hands the map and
 * difficulty to the run through the DataManager singleton, so it fills that in before it loads the
 * scene.
 */
#include "game/screens/MapSelect.h"

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "game/screens/MapSelectButton.h"
#include "game/menus/MenuWidgets.h"
#include "game/mods/Mods.h"
#include "game/profile/CSVReader.h"
#include "game/profile/DataManager.h"
#include "game/run/DailyRun.h"
#include "game/audio/AudioClips.h"

namespace {

// Builds a localization key: code "X" with part "Name" gives "Map_X_Name".
std::string Term(const std::string& code, const char* part) { return "Map_" + code + "_" + part; }

using menu::Bind;
using menu::SetShown;

}  // namespace

// A map needs both a non-null thumbnail and a schedule that loads; the schedule's text is read
// only to see that it is there. Start relies on the thumbnail check when it sets the tile's image.
bool MapSelect::Playable(const std::string& code) const {
  const auto thumb = mapThumpnails.find(code);
  if (thumb == mapThumpnails.end() || thumb->second == nullptr) {
    tw::LogError("MapSelect: map \"" + code + "\" has no thumbnail; it is not offered");
    return false;
  }
  const auto schedule = stageSchedules.find(code);
  if (schedule == stageSchedules.end() || !tw::Resources::LoadText(schedule->second)) {
    tw::LogError("MapSelect: map \"" + code + "\" has no stage schedule; it is not offered");
    return false;
  }
  return true;
}

void MapSelect::Start() {
  DataManager::Instance();  // made on first use, which also applies the default unlocks
  // A missing table is read as empty text, so the screen still opens, with an error in the log and
  // no tiles.
  maps = CSVReader::Read(tw::Resources::LoadText("Maps").value_or(""));
  // The maps of players' mods bring their own thumbnail and schedule.
  for (const mods::ModMap& m : mods::Mods::Maps()) {
    // This has to come before the row loop, where Playable looks the codes up. A code that is
    // already present gets its thumbnail and schedule replaced.
    mapThumpnails[m.code] = tw::Sprites::Find(m.thumbnail);
    stageSchedules[m.code] = m.schedule;
  }
  if (maps.dict.empty()) tw::LogError("MapSelect: the Maps table is missing or empty");
  buttons.clear();
  tw::Transform* content = scrollViewContent ? &scrollViewContent->transform() : nullptr;
  for (const CSVRow& row : maps.dict) {
    const auto code = CSVObject::Text(row, "Code");
    const auto price = CSVObject::Int(row, "Price");
    // A price of 0 is accepted; a missing or negative one is not. The order matters, since each
    // value is dereferenced only after it is known to be present.
    if (!code || code->empty() || !price || *price < 0) {
      tw::LogError("MapSelect: a \"Maps\" row without a code or a price is skipped");
      continue;
    }
    if (!Playable(*code)) continue;
    tw::GameObject* tileObj = tw::Templates::Instantiate(tileTemplate, content);
    auto* tile = tileObj != nullptr ? tileObj->GetComponent<MapSelectButton>() : nullptr;
    if (tile == nullptr) {
      tw::LogError("MapSelect: the tile template has no MapSelectButton");
      if (tileObj != nullptr) tw::Destroy(tileObj);
      // Every row uses the same template, so the remaining rows would fail in the same way.
      break;
    }
    tileObj->SetName("Map_" + *code);
    tile->code = *code;
    // The lookup cannot miss here, because Playable has already found this code.
    if (tw::Image* image = tile->mapImage.Get()) image->sprite = mapThumpnails.find(*code)->second;
    if (tw::Text* t = tile->mapTitle.Get()) t->SetText(tw::Localization::Get(Term(*code, "Name")));
    tile->price = *price;
    if (tw::Text* t = tile->mapDesc.Get()) t->SetText(tw::Localization::Get(Term(*code, "Description")));
    // The click handler holds a Ref and tests it, so a click does nothing once the tile is gone.
    // The code is captured by value, because the local one ends with this pass of the loop.
    tw::Ref<MapSelectButton> ref(tile);
    Bind(tileObj, [this, ref, c = *code] {
      if (ref) CharacterSelected(ref.Get(), c);
    });
    tile->Unselect();
    if (DataManager::IsUnlock(DataManager::MAP_UNLOCK, *code)) {
      Unlock(tile);
    } else {
      tile->SetLocked(true);
    }
    buttons.emplace_back(tile);
  }
  // Nothing is selected yet; CharacterSelected later shows either the two start buttons or the buy
  // button.
  SetShown(hardButton.Get(), false);
  SetShown(normalButton.Get(), false);
  SetShown(buyButton.Get(), false);
  SetShown(toast.Get(), false);
  // A keyboard or pad player starts on the first map.
  if (!buttons.empty() && buttons.front())
    tw::UISystem::SetDefaultFocus(buttons.front()->gameObject().GetComponent<tw::Button>());
  Bind(normalButton.Get(), [this] { NormalPressed(); });
  Bind(hardButton.Get(), [this] { HardPressed(); });
  Bind(buyButton.Get(), [this] { BuyPressed(); });
  Bind(backButton.Get(), [this] { BackPressed(); });
  Bind(dailyButton.Get(), [this] { DailyPressed(); });
  if (tw::Transform* note = dailyButton ? dailyButton->transform().Find("Note") : nullptr) {
    if (auto* t = note->gameObject().GetComponent<tw::Text>()) {
      // The pick and the attempt state are worked out once and captured by value, so the note
      // keeps describing the day the screen opened on; only the localized strings are looked up
      // when the text is made.
      const std::string today = DailyRun::Today();
      const std::optional<DailyRun::Pick> pick = DailyRun::PickFor(today);
      const bool counts = DailyRun::AttemptCounts(today);
      t->SetLocalized([pick, counts] {
        if (!counts) return tw::Localization::Get("Daily_Practice");
        if (!pick) return std::string();
        const DataManager& dm = DataManager::Instance();
        // A character without a name entry falls back to its code.
        return tw::Localization::Format(
            "Daily_Today", {tw::Localization::Get(dm.GetCharacterNameByCode(pick->character).value_or(pick->character)),
                            tw::Localization::Get(Term(pick->map, "Name"))});
      });
    }
  }
}

void MapSelect::Update() {
  if (tw::Input::BackPressed()) BackPressed();
}

// Shared by Start, for maps unlocked earlier, and by BuyPressed once the purchase has gone
// through; it takes no payment itself.
void MapSelect::Unlock(MapSelectButton* tile) {
  tile->SetLocked(false);
  menu::KeepUnlocked(DataManager::MAP_UNLOCK, tile->code);
}

// Clears every tile before selecting one, so only one stays highlighted. BuyPressed calls it again
// for the same tile to swap the buy button for the start buttons, and passes selectedMap itself as
// the code, which makes the assignment below a harmless self-assignment.
void MapSelect::CharacterSelected(MapSelectButton* button, const std::string& code) {
  if (button == nullptr) return;
  for (auto& b : buttons) {
    if (MapSelectButton* tile = b.Get()) tile->Unselect();
  }
  button->Select();
  selectedMap = code;
  selectedButton.Reset(button);
  SetShown(hardButton.Get(), button->isUnlocked);
  SetShown(normalButton.Get(), button->isUnlocked);
  SetShown(buyButton.Get(), !button->isUnlocked);
  menu::SetFirstChildText(buyButton.Get(), tw::Localization::Number(button->price));
  if (tw::Text* label = mapTextLabel.Get()) label->SetText(tw::Localization::Get(Term(code, "Flavor")));
}

// Does nothing without an unlocked, selected tile.
void MapSelect::Launch(bool hard) {
  const MapSelectButton* tile = selectedButton.Get();
  if (tile == nullptr || !tile->isUnlocked || selectedMap.empty()) return;
  DataManager& dm = DataManager::Instance();
  if (const CSVRow* row = maps.GetDictByCode("Code", selectedMap)) {
    dm.selectedMapAdjust = *row;
  } else {
    // A map without a row must not keep the row of a map launched earlier.
    dm.selectedMapAdjust.reset();
  }
  dm.selectedMap = selectedMap;
  dm.mapIsHard = hard;
  // The DataManager outlives the scene, so the marks of an earlier daily run are wiped here;
  // otherwise this run would carry them.
  dm.dailyDate.clear();
  dm.dailyCounts = false;
  const std::string scene = tw::SceneManager::Exists(startScene) ? startScene : "GameScene";
  tw::SceneManager::LoadScene(scene);
}

void MapSelect::DailyPressed() {
  const std::string today = DailyRun::Today();
  // Read before the attempt is taken, and the same value goes to Select, so the run that uses up
  // the attempt is still the one that counts.
  const bool counts = DailyRun::AttemptCounts(today);
  // The attempt is taken as it starts: a run left from the pause menu, or a game closed in the
  // middle of it, has used the day's attempt all the same.
  if (counts && !DailyRun::TakeAttempt(today)) tw::LogError("MapSelect: today's daily attempt could not be saved");
  if (!DailyRun::Select(today, counts)) return;
  AudioClips::PlayCurrent("Click");
  tw::SceneManager::LoadScene(tw::SceneManager::Exists(startScene) ? startScene : "GameScene");
}

void MapSelect::NormalPressed() { Launch(false); }
void MapSelect::HardPressed() { Launch(true); }

void MapSelect::BuyPressed() {
  MapSelectButton* tile = selectedButton.Get();
  if (tile == nullptr || tile->isUnlocked) return;
  if (!menu::BuyUnlock(DataManager::MAP_UNLOCK, tile->code, tile->price, toast.Get())) return;
  // Unlock comes first because CharacterSelected chooses the buttons by isUnlocked.
  Unlock(tile);
  // Asked before the buy button is hidden by the call below, while the focus can still be on it.
  const bool buyHadFocus = menu::FocusIsOn(buyButton.Get());
  CharacterSelected(tile, selectedMap);
  // The normal start takes the place of the buy button, and of its focus.
  if (buyHadFocus) menu::FocusOn(normalButton.Get());
}

void MapSelect::BackPressed() { tw::SceneManager::LoadScene("CharacterScene"); }
