/*
 * Joins the game to the engine and offers the program around it a small set of plain functions.
 * Register() installs the services, components, scenes and settings, and expects the profile store
 * to be open already; ConfigureRun() then applies the run options. The other functions mostly look
 * into or arrange a live scene for pictures and checks: they open panels, fill a build or a run
 * history, show a gold amount and count objects. Those that need a run reach it through
 * DataManager's gameManager and report failure when there is none. UseCopyOfProfile() and
 * LeaveCopyOfProfile() bracket work that must not touch the real profile.
 */
#include "game/replays/Replays.h"
#include "game/Game.h"

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/LoopRequests.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/services/GameServices.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/UISystem.h"
#include "engine/input/Input.h"
#include "game/achievements/AchievementManager.h"
#include "game/achievements/Register.h"
#include "game/relics/RelicData.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/run/Register.h"
#include "game/run/RunCommandLine.h"
#include "game/run/DailyRun.h"
#include "game/profile/RunHistory.h"
#include "engine/storage/DurableFile.h"
#include "game/screens/Gallery.h"
#include "game/screens/Register.h"
#include "game/audio/AudioClips.h"
#include "game/audio/MusicManager.h"
#include "game/screens/RegisterScreens.h"
#include "game/settings/SettingPopup.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/Register.h"
#include "game/settings/GameSettings.h"
#include "game/settings/SettingsPage.h"
#include "game/panels/ClearPanel.h"
#include "game/panels/GameoverPanel.h"
#include "game/panels/InGameUpgradePanel.h"
#include "game/panels/PauseMenu.h"
#include "game/panels/RelicPanel.h"
#include "game/menus/ShowGold.h"
#include "game/screens/ResultManager.h"
#include "engine/core/Log.h"

namespace game {

namespace {

// The game-services stand-in keeps its records next to the profile, and its notices are the
// engine's toasts, as a platform's own banner would be.
void InstallLocalGameServices() {
  // Without an open store there is no folder to put the records in, so whatever services are
  // installed stay.
  if (!tw::PlayerPrefs::IsOpen()) return;
  const std::filesystem::path profile = tw::PlayerPrefs::Store().Path().parent_path();
  auto services = std::make_unique<tw::LocalGameServices>(profile / "services");
  services->SetNotifier([](const std::string& title) {
    // The title is a text key, looked up when the notice appears, so it follows the language in
    // use at that moment.
    tw::ShowNotification(tw::Localization::Get("UI_AchievementUnlocked") + ": " + tw::Localization::Get(title));
  });
  const std::string saves = tw::PlayerPrefs::GetString(ProfileKeys::savedGamesFolder, "");
  if (!saves.empty()) services->SetSavesFolder(saves);
  tw::GameServices::Install(std::move(services));
}

}  // namespace

// An empty folder means the default place. The folder is made and tested before anything is
// stored, so a refusal leaves both the preference and the running services as they were.
bool SetSavedGamesFolder(const std::string& folder) {
  std::error_code ec;
  // Stored as an absolute path, because a later start may have another working directory and would
  // resolve a relative one elsewhere.
  std::filesystem::path dir = folder.empty() ? std::filesystem::path() : std::filesystem::absolute(folder, ec);
  if (!dir.empty() && !ec) std::filesystem::create_directories(dir, ec);
  if (ec || (!dir.empty() && !std::filesystem::is_directory(dir, ec))) {
    tw::LogError("the saved games cannot live in " + folder + ": it is not a folder that can be made or used");
    return false;
  }
  tw::PlayerPrefs::SetString(ProfileKeys::savedGamesFolder, dir.string());
  tw::PlayerPrefs::Save();
  // Only the local services take a folder; with others installed the choice is just stored.
  if (auto* local = dynamic_cast<tw::LocalGameServices*>(&tw::GameServices::Get())) {
    const std::filesystem::path profile = tw::PlayerPrefs::Store().Path().parent_path();
    // The running services may still use an earlier choice, so going back to the default has to
    // name its folder.
    local->SetSavesFolder(dir.empty() ? profile / "services" / "saves" : dir);
  }
  return true;
}

void Register() {
  InstallLocalGameServices();
  // Checked once at start: without good cipher settings the cloud buttons stay off.
  DataManager::ConfigureCloudSaveFromDeployment();
  RegisterProfileComponents();
  RegisterGalleryScene();
  RegisterCoreComponents();
  RegisterAchievementComponents();
  RegisterFrontEndComponents();
  RegisterFrontEndScenes();
  Replays::Register();
  // The run reports its achievements (four weapons, weapon levels, evolutions) to the scene's
  // achievement manager, made on first use.
  Player::SetAchievementUnlocker(
      [](const std::string& identifier) { AchievementManager::Instance().UnlockAchievement(identifier); });
  Player::SetAchievementPreparer([] { AchievementManager::Instance().PrepareForRun(); });
  RegisterGameScene();
  RegisterScreens();
  GameSettings::Load();
  GameSettings::Register();
  // The settings popup's sliders act at once on the music and on the scene's effect player.
  SettingPopup::SetVolumeListeners(
      [](float v) {
        // Existing() may give null, as before any music has been started; the slider then has
        // nothing to act on here.
        if (MusicManager* music = MusicManager::Existing()) music->SetVolume(v);
      },
      [](float v) {
        if (AudioClips* effects = AudioClips::Instance()) effects->SetVolume(v);
      });
}

// Falls back to "Demo" when no main menu scene is registered, so call it after Register().
std::string StartScene() {
  return tw::SceneManager::Exists("MainMenuScene") ? "MainMenuScene" : "Demo";
}

// Stops at the first refusal: the daily date is looked at only once the other options are
// accepted, and an empty date means no daily run and counts as success.
bool ConfigureRun(const RunOptions& options) {
  SetDeveloperModeFromCommandLine(options.debug);
  if (!ConfigureRunFromCommandLine(options.character, options.map, options.hard, options.invincible, options.bot,
                                   options.intoRun)) {
    return false;
  }
  return options.daily.empty() || DailyRun::Select(options.daily, false);
}

bool ValidDailyDate(const std::string& date) { return DailyRun::ValidDate(date); }

uint64_t DailySeed(const std::string& date) { return DailyRun::Seed(date); }

void WriteSummary(nlohmann::json& out) { WriteRunSummary(out); }

// The first match wins, so the order of the tests ranks the panels: an open level-up panel is
// named even if the pause menu is active behind it. The result is empty when none is open.
std::string FrozenPanel() {
  tw::World& w = tw::World::Get();
  auto open = [](const auto* panel) { return panel != nullptr && panel->gameObject().activeInHierarchy() && !panel->closed(); };
  if (open(w.FindObjectOfType<InGameUpgradePanel>())) return "levelup";
  if (open(w.FindObjectOfType<RelicPanel>())) return "relic";
  if (const GameoverPanel* over = w.FindObjectOfType<GameoverPanel>(); open(over)) {
    // The same panel serves both cases; revives left make it an offer to go on.
    return over->revive > 0 ? "revive" : "gameover";
  }
  if (open(w.FindObjectOfType<ClearPanel>())) return "clear";
  if (const PauseMenu* pause = w.FindObjectOfType<PauseMenu>(); pause != nullptr && pause->gameObject().activeInHierarchy()) {
    return "pause";
  }
  return {};
}

bool OpenRunPanel(const std::string& panel) {
  // Existing() is asked first so that a mere query does not create a data manager.
  GameManager* gm = DataManager::Existing() != nullptr ? DataManager::Existing()->gameManager.Get() : nullptr;
  if (gm == nullptr) {
    tw::LogError("no run to open \"" + panel + "\" in");
    return false;
  }
  // The picture is of the panel as it opens, not of the bot answering it.
  if (tw::GameObject* bot = tw::World::Get().Find("SimBot")) tw::Destroy(bot);
  if (!gm->OpenPanelNamed(panel)) {
    tw::LogError("no panel \"" + panel + "\" (levelup, relic, pause, gameover, revive, clear)");
    return false;
  }
  return true;
}
// Gives the player enough experience for the present level-up and `follow` more, then opens the
// panel. At level 5 with follow 2 the loop runs for 5, 6 and 7 and adds three amounts: the current
// MaxEXP and the two that NextMaxEXP() derives from it in turn.
bool OpenLevelUpChain(int follow) {
  GameManager* gm = DataManager::Existing() != nullptr ? DataManager::Existing()->gameManager.Get() : nullptr;
  Player* p = gm != nullptr ? gm->player.Get() : nullptr;
  if (p == nullptr) return false;
  float exp = 0;
  float asked = p->MaxEXP;
  for (int at = p->level; at <= p->level + follow; ++at) {
    exp += asked;
    asked = Player::NextMaxEXP(at + 1, asked);
  }
  // Replaces the experience already gathered, so the sum is exact whatever the player had.
  p->EXP = exp;
  return OpenRunPanel("levelup");
}

bool FillRunBuild() {
  GameManager* gm = DataManager::Existing() != nullptr ? DataManager::Existing()->gameManager.Get() : nullptr;
  Player* p = gm != nullptr ? gm->player.Get() : nullptr;
  if (p == nullptr) return false;
  for (const WeaponKind k : {WeaponKind::ReflectingSpear, WeaponKind::FireBoomerang, WeaponKind::MusicNote}) {
    // The size is checked before each weapon, so the build stops at four: a player with one weapon
    // gets all three, a player with three gets only the spear.
    if (p->weapons.size() < 4) p->AddWeapon(k);
  }
  for (int i = 0; i < 3; ++i) p->WeaponLevelUp(WeaponKind::FireBoomerang);
  if (const RelicData* relics = gm->relicData.Get()) {
    for (const tw::Ref<Relic>& r : relics->relicsUnlocked) {
      // Taken once per level, so a relic with maxLevel 5 is given five times; empty references are
      // skipped.
      for (int i = 0; r && i < r->maxLevel; ++i) gm->GetRelic(r.Get());
    }
  }
  // The relic achievements this earns, and the platform's notices of them, are not what the
  // picture is of.
  AchievementManager::Instance().queue.clear();
  // Work already posted runs now, before the notices are cleared, since it could raise further
  // ones that would show up in the picture.
  tw::LoopRequests::RunPosted();
  tw::ClearNotifications();
  return true;
}

// Moves the pointer to the middle of the first relic icon, as a player hovering over it would.
// Returns false without a run, without relics, or when the icon is not among the drawn elements.
bool PointAtFirstRelic() {
  GameManager* gm = DataManager::Existing() != nullptr ? DataManager::Existing()->gameManager.Get() : nullptr;
  const tw::GameObject* row = gm != nullptr ? gm->relicParent.Get() : nullptr;
  if (row == nullptr || row->transform().childCount() == 0) return false;
  const tw::GameObject* icon = &row->transform().GetChild(0)->gameObject();
  // Lays the canvases out first, since an icon added this frame would not be in the element list
  // yet.
  tw::UISystem::Rebuild();
  for (const tw::UIElement& e : tw::UISystem::Elements()) {
    if (e.object != icon) continue;
    // The centre in screen units: an icon at x 100 with width 40 is pointed at in x 120.
    tw::Input::State().PointerMove({e.rect.x + e.rect.w / 2, e.rect.y + e.rect.h / 2});
    return true;
  }
  return false;
}

// Pages build on each other: below 2 only the popup is shown, 2 also opens the settings page on
// the same object, and 3 or more presses its "Controls" row as well. A step that fails returns
// false and leaves the earlier ones open.
bool OpenSettings(int page) {
  for (const auto& o : tw::World::Get().objects()) {
    auto* popup = o->GetComponent<SettingPopup>();
    if (popup == nullptr || o->destroying()) continue;
    popup->Show();
    if (page >= 2) {
      auto* more = o->GetComponent<SettingsPage>();
      if (more == nullptr) return false;
      more->Open();
      if (page >= 3 && !more->PressRow("Controls")) return false;
    }
    return true;
  }
  tw::LogError("no settings popup in this scene");
  return false;
}

int BookRun() { return ResultManager::BookRun(); }

// Adds two runs with long names and large numbers to the history, to show whether the screens have
// room for them. They go into the history of the open profile, and each call adds two more. Names
// are measured in the current language, so choose that first.
void FillRunHistoryForLayout() {
  auto longest = [](const std::vector<std::string>& codes, const std::function<std::string(const std::string&)>& name) {
    std::string best;
    for (const std::string& c : codes) {
      // The comparison is strict, so the first of several equally long names is kept; an empty
      // list gives an empty code.
      if (best.empty() || name(c).size() > name(best).size()) best = c;
    }
    return best;
  };
  const std::string character = longest(CharacterCodes(), [](const std::string& c) {
    return tw::Localization::Get(DataManager::Instance().GetCharacterNameByCode(c).value_or(c));
  });
  const std::string map = longest(MapCodes(), [](const std::string& c) { return tw::Localization::Get("Map_" + c + "_Name"); });
  constexpr int kMinutes = 21;
  for (int variant = 0; variant < 2; ++variant) {
    RunRecord r;
    r.date = "2027-12-28T23:59:59Z";
    r.character = character;
    r.map = map;
    r.hard = true;
    // One run on each side of twenty minutes: the cleared one lasts just over 20:00, the lost one
    // ends at 19:59. The longer one reaches into a 21st minute, hence kMinutes.
    r.seconds = variant == 0 ? 1200.5f : 1199;
    r.level = 999;
    r.kills = 9999999;
    r.gold = 9999999;
    r.goldWithBonus = 9999999;
    r.cleared = variant == 0;
    r.dead = variant == 1;
    r.killedBy = "Jungle212";
    r.daily = "2027-12-28";
    r.dailyCounts = variant == 1;
    r.mods = "Fenlands-Extended 10.20.300, Mossy-Bog-Overhaul 2.1.0-rc1, Marsh-Of-Many-Mires 1.0.0-beta, Deep-Fen 4.4, Reeds 1";
    r.modSet = "0123456789abcdef0123456789abcdef01234567";
    // The newest one's replay is there (a file of that name: the screen only looks for it).
    if (variant == 1 && !Replays::Folder().empty()) {
      r.replay = "layout-check.twr";
      std::error_code ec;
      std::filesystem::create_directories(Replays::Folder(), ec);
      std::string error;
      tw::WriteFileDurably(Replays::Folder() / r.replay, "", error);
    }
    for (int k = 0; k < 7; ++k) r.weapons.push_back({k * 2, k % 2 == 0, 8, 9999999});
    for (int k = 0; k < 13; ++k) r.relics.push_back({k, 5});
    // Gives 100 entries from 0 to 1188, all within the length of the shorter run.
    for (int k = 0; k < 999; k += 10) r.levelUps.push_back(static_cast<float>(k) * 1.2f);
    for (int m = 0; m < kMinutes; ++m) r.killsPerMinute.push_back(400000 + m * 1000);
    for (int k = 0; k < 9; ++k) {
      RunRecord::Damage d{k * 2 + 1, k % 2 == 1, {}};
      // Each source gets a rising curve above the one before it; the last value of the ninth is
      // 900000 + 20 * 5000 = 1000000, a seven-digit figure.
      for (int m = 0; m < kMinutes; ++m) d.perMinute.push_back(static_cast<float>(100000 * (k + 1) + m * 5000));
      r.damage.push_back(std::move(d));
    }
    // The second variant is added last, which makes it the newest.
    RunHistory::Add(r);
  }
}

// Returns the gold held before, so the caller can put it back with a second call.
int ShowGoldEverywhere(int gold) {
  DataManager& dm = DataManager::Instance();
  const int before = dm.GetGold();
  // AddGold() takes a difference: going from 300 to 1000 adds 700, going back adds -700.
  dm.AddGold(gold - before);
  for (const auto& o : tw::World::Get().objects()) {
    if (ShowGold* box = o->activeInHierarchy() ? o->GetComponent<ShowGold>() : nullptr) box->Refresh();
  }
  // The run's counter and the result screen are given the amount directly, as they do not read it
  // from the profile here.
  if (GameManager* gm = dm.gameManager.Get()) gm->ShowGoldGot(static_cast<float>(gold));
  if (ResultManager* results = ResultManager::Current()) results->ShowGold(gold);
  return before;
}

// Switches the open store and the services to a temporary copy. The result must go to
// LeaveCopyOfProfile() afterwards; its copy path is empty when no switch took place.
ProfileCopy UseCopyOfProfile() {
  namespace fs = std::filesystem;
  if (!tw::PlayerPrefs::IsOpen()) return {};
  // Writes pending changes out first, since the copy is made from the file on disk.
  tw::PlayerPrefs::Save();
  const fs::path db = tw::PlayerPrefs::Store().Path();
  ProfileCopy out{db.parent_path(), {}};
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "tarnwick-profile-XXXXXX").string();
  // mkdtemp() replaces the six X characters in place with a unique ending and creates the folder,
  // so the pattern holds the real path afterwards.
  if (ec || mkdtemp(pattern.data()) == nullptr) {
    tw::LogError("no temporary folder for a copy of the profile; the check goes on with the profile itself");
    return {};
  }
  out.copy = pattern;
  // What cannot be copied is missing from the copy, never changed in the original.
  if (std::error_code none; fs::exists(db, none)) fs::copy_file(db, out.copy / db.filename(), ec);
  if (ec) tw::LogError("the profile " + db.string() + " could not be copied (" + ec.message() + "); the check starts from a new one");
  const fs::path services = out.original / "services";
  if (std::error_code none; fs::is_directory(services, none)) {
    fs::copy(services, out.copy / "services", fs::copy_options::recursive, ec);
    if (ec) tw::LogError("the game-services data in " + services.string() + " could not be copied (" + ec.message() + ")");
  }
  tw::PlayerPrefs::Open(out.copy);
  // The services take their folder from the open store's path, so they are installed again after
  // each switch.
  InstallLocalGameServices();
  return out;
}

// Goes back to the original before deleting, so neither the store nor the services still point
// into the folder as it goes. Whatever was changed in the copy is lost with it.
void LeaveCopyOfProfile(const ProfileCopy& copy) {
  if (copy.copy.empty()) return;
  tw::PlayerPrefs::Open(copy.original);
  InstallLocalGameServices();
  std::error_code ec;
  std::filesystem::remove_all(copy.copy, ec);
}

std::string CodeList() { return ListCodes(); }

LiveCounts CountLive() {
  // Counted by the trigger tags the run's objects carry, so the count needs nothing from the
  // pools themselves: enemies "Enemy", gems and other pickups "Item", projectiles "Weapon".
  LiveCounts counts;
  // Outside a run all counts stay zero, even if the scene holds objects with these tags.
  if (DataManager::Existing() == nullptr || !DataManager::Existing()->gameManager) return counts;
  for (const auto& o : tw::World::Get().objects()) {
    // Inactive objects, such as those resting in a pool, and objects about to be destroyed are not
    // live.
    if (!o->activeInHierarchy() || o->destroying()) continue;
    const std::string& tag = o->tag();
    if (tag == "Enemy") {
      ++counts.enemies;
    } else if (tag == "Item") {
      ++counts.gems;
    } else if (tag == "Weapon") {
      ++counts.projectiles;
    }
  }
  return counts;
}

}  // namespace game
