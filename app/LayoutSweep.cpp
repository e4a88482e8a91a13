#include "app/LayoutSweep.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/services/Adverts.h"
#include "engine/ui/Dialogs.h"
#include "game/Game.h"
#include "game/achievements/AchievementData.h"
#include "game/achievements/AchievementManager.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ModsSceneManager.h"

namespace app {
namespace {

struct ScreenSize {
  int width, height;
  const char* shape;
  bool shot;  ///< the shape's picture is taken at this size
};

// Every shape at its smallest common size (pictured) and up to 4K and beyond; the 1280 x 800
// handheld is the 16:10 one.
constexpr ScreenSize kSizes[] = {
    {1280, 720, "16x9", true},    {1920, 1080, "16x9", false}, {2560, 1440, "16x9", false},
    {3840, 2160, "16x9", false},  {1280, 800, "16x10", true},  {1920, 1200, "16x10", false},
    {2560, 1600, "16x10", false}, {1440, 1080, "4x3", true},   {1024, 768, "4x3", false},
    {2880, 2160, "4x3", false},   {2560, 1080, "21x9", true},  {3440, 1440, "21x9", false},
    {5120, 2160, "21x9", false},  {2340, 1080, "19.5x9", true}, {2532, 1170, "19.5x9", false},
};

// The UI scales beyond 100 %, at the smallest and the largest common screen of each shape.
struct ScaledSize {
  int width, height;
  float scale;
};
constexpr ScaledSize kScaled[] = {
    {1280, 720, 0.75f},  {1280, 720, 1.5f},  {3840, 2160, 0.75f}, {3840, 2160, 1.5f},
    {1280, 800, 1.5f},   {1440, 1080, 1.5f}, {2560, 1080, 1.5f},  {2340, 1080, 1.5f},
};

// One screen or panel: how to show it.
struct Target {
  const char* name;
  const char* scene;
  std::function<bool()> open;  ///< after the scene has settled; empty: the scene as it is
  bool afterRun = false;       ///< the scene shows a finished run
  int frames = 0;              ///< frames to settle (0: the usual)
  const char* map = nullptr;   ///< the run's map (null: the default)
  int settle = 0;              ///< frames after opening (0: the usual)
};

constexpr int kSettleFrames = 45;
// The widest balance every gold display must hold.
constexpr int kWidestGold = 9999999;
constexpr int kRunFrames = 4 * 60;

void Step(int frames) {
  for (int i = 0; i < frames && !tw::Engine::QuitRequested(); ++i) tw::Engine::Frame();
}

// Presses the button on the object of that name (or on its first child with one), as a click
// would; false when there is none.
bool Press(const std::string& name) {
  tw::GameObject* o = tw::World::Get().Find(name);
  tw::Button* b = o != nullptr ? o->GetComponentInChildren<tw::Button>() : nullptr;
  if (b == nullptr) return false;
  b->Press();
  return true;
}

// The banner of the achievement with the longest title in the language checked, as an unlock
// shows it, without unlocking anything.
bool ShowAchievementBanner() {
  const AchievementData& data = AchievementData::Instance();
  const AchievementData::AchievementContainer* longest = nullptr;
  size_t most = 0;
  for (const AchievementData::AchievementContainer& a : data.data) {
    if (const size_t n = tw::Localization::Get(a.text).size(); longest == nullptr || n > most) {
      longest = &a;
      most = n;
    }
  }
  if (longest == nullptr) return false;
  AchievementManager::Instance().queue.push_back(longest);
  return true;
}

// Three of the platform's notices at once, the longest the achievements give.
bool ShowNotices() {
  const std::string line = tw::Localization::Get("UI_AchievementUnlocked") + ": ";
  std::vector<std::string> titles;
  for (const AchievementData::AchievementContainer& a : AchievementData::Instance().data) {
    titles.push_back(tw::Localization::Get(a.text));
  }
  std::sort(titles.begin(), titles.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (size_t i = 0; i < titles.size() && i < 3; ++i) tw::ShowNotification(line + titles[i]);
  return !titles.empty();
}

// The Mods screen holding the long report, scrolled to `at` (1 the top, 0 the end), with the first
// mod's button pressed when `toggle`.
bool ShowLongMods(float at, bool toggle) {
  game::ShowLongModReport();
  tw::SceneManager::LoadScene("ModsScene");
  Step(2);
  auto* screen = tw::World::Get().FindObjectOfType<ModsSceneManager>();
  tw::ScrollRect* scroll = screen != nullptr ? screen->scrollView.Get() : nullptr;
  if (scroll == nullptr) return false;
  if (toggle && !Press("Toggle_" + std::string(60, 'x'))) return false;
  Step(2);
  scroll->SetVerticalNormalizedPosition(at);
  return true;
}

// The run history opened again once the widest runs are in it, on its records page if asked.
bool OpenRunHistory(bool records) {
  static bool filled = false;
  if (!filled) game::FillRunHistoryForLayout();
  filled = true;
  tw::SceneManager::LoadScene("RunsScene");
  Step(5);
  return !records || Press("TabRecords");
}

bool ShowMenuPopup(tw::Ref<tw::GameObject> MainMenu::*popup) {
  MainMenu* menu = tw::World::Get().FindObjectOfType<MainMenu>();
  tw::GameObject* o = menu != nullptr ? (menu->*popup).Get() : nullptr;
  if (o == nullptr) return false;
  o->SetActive(true);
  return true;
}

std::vector<Target> Targets() {
  auto panel = [](const char* name) { return [name] { return game::OpenRunPanel(name); }; };
  auto panelThen = [](const char* name, const char* button) {
    return [name, button] { return game::OpenRunPanel(name) && Press(button); };
  };
  return {
      // First: the run it shows also chooses the hero and map the loading screen needs.
      {"results", "ResultScene", {}, true},
      {"title", "MainMenuScene", {}},
      {"settings", "MainMenuScene", [] { return game::OpenSettings(1); }},
      {"settings-more", "MainMenuScene", [] { return game::OpenSettings(2); }},
      {"settings-controls", "MainMenuScene", [] { return game::OpenSettings(3); }},
      {"characters", "CharacterScene", {}},
      // A locked hero with four numbers and its starting weapon.
      {"characters-chosen", "CharacterScene", [] { return Press("Character_Archaeologist"); }},
      // The hero whose row changes the most numbers: the longest list under the weapon.
      {"characters-chosen-most", "CharacterScene", [] { return Press("Character_Grandma"); }},
      {"maps", "MapScene", {}},
      {"shop", "UpgradeScene", {}},
      // An upgrade chosen and Buy pressed until it refuses (too little gold, or the highest
      // level bought): the details and the reason.
      {"shop-refused", "UpgradeScene",
       [] {
         if (!Press("Upgrade_ProjectileDuration")) return false;
         for (int i = 0; i <= 6; ++i) Press("Buy");
         return true;
       }},
      {"achievements", "AchievementScene", {}},
      {"collection", "CollectionScene", {}},
      // A locked evolved weapon: how it is unlocked.
      {"collection-locked", "CollectionScene", [] { return Press("Collection_Weapon_WhipUlt"); }},
      // The run history with the widest runs there are: a run's page, then the records.
      {"runs", "RunsScene", [] { return OpenRunHistory(false); }},
      {"runs-records", "RunsScene", [] { return OpenRunHistory(true); }},
      {"gallery", "Gallery", {}},
      // Caught while it still loads: a few frames later the run has begun.
      {"loading", "LoadingScene", {}, false, 3},
      {"hud", "GameScene", {}},
      {"levelup", "GameScene", panel("levelup")},
      // A dozen level-ups due at once: the panel says how many follow.
      {"levelup-chain", "GameScene", [] { return game::OpenLevelUpChain(12); }},
      {"relic", "GameScene", panel("relic")},
      // A reel marked: the chest names its relic over what it does.
      {"relic-marked", "GameScene", panelThen("relic", "RelicReel")},
      {"pause", "GameScene", panel("pause")},
      // The pause menu of a run with four weapons and every relic, and its question on Quit.
      {"pause-build", "GameScene", [] { return game::FillRunBuild() && game::OpenRunPanel("pause"); }},
      {"pause-quit", "GameScene", panelThen("pause", "Quit")},
      // The HUD's tip of an owned relic under the pointer.
      {"hud-relic-tip", "GameScene", [] { return game::FillRunBuild() && game::PointAtFirstRelic(); }},
      {"gameover", "GameScene", panel("gameover")},
      {"revive", "GameScene", panel("revive")},
      {"clear", "GameScene", panel("clear")},
      // The popups and notices that open over the screens.
      {"help", "MainMenuScene", [] { return ShowMenuPopup(&MainMenu::infoCanvas); }},
      {"tutorial", "MainMenuScene", [] { return ShowMenuPopup(&MainMenu::tutorialCanvas); }},
      {"alert", "MainMenuScene",
       [] {
         tw::ShowAlert(tw::Localization::Get("UI_CloudSave"), tw::Localization::Get("UI_CloudWritten"));
         return true;
       }},
      {"toast", "MainMenuScene",
       [] {
         tw::ShowToast(tw::Localization::Get("RunEnd_SecondWindStopped"), 5);
         return true;
       }},
      {"advert-revive", "GameScene", panelThen("revive", "AD")},
      {"advert-gold", "ResultScene", [] { return Press("AdButton"); }, true},
      // A banner slides in for a second, then stays: it is checked where it stays.
      {"banner-hud", "GameScene", ShowAchievementBanner, false, 0, nullptr, 90},
      {"banner-results", "ResultScene", ShowAchievementBanner, true, 0, nullptr, 90},
      // The platform's own notices of unlocks, three at a time.
      {"notices-hud", "GameScene", ShowNotices},
      {"notices-results", "ResultScene", ShowNotices, true},
      // The floors of the other maps behind the run's numbers.
      {"hud-lava", "GameScene", {}, false, 0, "Lava"},
      {"hud-glacier", "GameScene", {}, false, 0, "Glacier"},
      // Players' mods: as found, then a long report (many mods, hostile texts, more refusals than
      // it lists) at its top, middle and end, and with a choice changed (a restart due).
      {"mods", "ModsScene", {}},
      {"mods-long", "ModsScene", [] { return ShowLongMods(1, false); }},
      {"mods-long-middle", "ModsScene", [] { return ShowLongMods(0.5f, false); }},
      {"mods-long-end", "ModsScene", [] { return ShowLongMods(0, false); }},
      {"mods-changed", "ModsScene", [] { return ShowLongMods(1, true); }},
  };
}

std::string Percent(float scale) { return std::to_string(static_cast<int>(scale * 100 + 0.5f)); }

}  // namespace

int CheckEveryLayout(const LayoutOptions& options, const std::function<bool()>& playRun, std::ostream& report) {
  if (!options.language.empty()) tw::Localization::SetLanguage(options.language);
  const std::filesystem::path out(options.out);
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  std::ofstream problemsFile(out / "problems.txt");
  int problems = 0, checked = 0;
  bool failedToShow = false;
  auto note = [&](const std::string& line) {
    report << line << "\n";
    problemsFile << line << "\n";
  };
  const std::string language = tw::Localization::Language();
  // The sweep plays runs, books them and shows gold no player has; it does so on a copy of the
  // profile, so that the player's own comes out as it went in.
  const game::ProfileCopy copy = game::UseCopyOfProfile();
  for (const Target& t : Targets()) {
    if (!options.only.empty() && options.only != t.name) continue;
    tw::HeadlessPlatform platform;
    // The notices of the target before outlive its scene, as they would for a player: they go
    // first, so each target is seen alone.
    while (tw::OpenAlertCount() > 0) tw::CloseTopAlert();
    tw::ClearNotifications();
    if (auto* ads = dynamic_cast<tw::LocalAdverts*>(&tw::Adverts::Get()); ads != nullptr && ads->showing()) ads->CloseEarly();
    // A panel of the target before stopped the clock; every check plays the same run.
    tw::Time::timeScale = 1;
    tw::Random::InitState(20240611);
    if (t.afterRun) {
      if (!playRun || !playRun()) {
        note(std::string(t.name) + ": the run before it could not be played");
        failedToShow = true;
        continue;
      }
    }
    tw::Engine::SetPlatform(&platform);
    if (!tw::SceneManager::Exists(t.scene)) {
      note(std::string(t.name) + ": no scene " + t.scene);
      failedToShow = true;
      continue;
    }
    if (std::string(t.scene) == "GameScene") {
      game::RunOptions run;
      run.intoRun = true;
      if (t.map != nullptr) run.map = t.map;
      if (!game::ConfigureRun(run)) {
        note(std::string(t.name) + ": the run cannot be set up");
        failedToShow = true;
        continue;
      }
    }
    tw::SceneManager::LoadScene(t.scene);
    Step(t.frames > 0 ? t.frames : t.open ? kRunFrames : kSettleFrames);
    if (t.open) {
      if (!t.open()) {
        note(std::string(t.name) + ": cannot be opened");
        failedToShow = true;
        continue;
      }
      Step(t.settle > 0 ? t.settle : kSettleFrames);
    }
    // Every gold display is seen holding the widest amount; the balance goes back afterwards, so
    // the next screen starts from what the player has.
    const int ownGold = game::ShowGoldEverywhere(kWidestGold);
    auto check = [&](int w, int h, float scale, const std::string& picture) {
      tw::Screen::SetUIScale(scale);
      auto found = tw::CheckFrameLayout(w, h, picture.empty() ? std::string() : (out / picture).string(), 960);
      // The colours do not change with the screen's size or shape: contrast is read once, at the
      // first picture.
      if (w == kSizes[0].width && h == kSizes[0].height && scale == 1) {
        const auto dim = tw::CheckFrameContrast(w, h);
        found.insert(found.end(), dim.begin(), dim.end());
      }
      ++checked;
      for (const tw::LayoutProblem& p : found) {
        ++problems;
        note(std::string(t.name) + " " + std::to_string(w) + "x" + std::to_string(h) + " at " + Percent(scale) +
             " %: " + p.where + " " + p.what);
      }
    };
    for (const ScreenSize& s : kSizes) {
      check(s.width, s.height, 1, s.shot ? std::string(t.name) + "-" + s.shape + ".png" : std::string());
    }
    for (const ScaledSize& s : kScaled) {
      const bool pictured = s.width == 1280 && s.height == 720;
      check(s.width, s.height, s.scale,
            pictured ? std::string(t.name) + "-16x9-ui" + Percent(s.scale) + ".png" : std::string());
    }
    tw::Screen::SetUIScale(1);
    game::ShowGoldEverywhere(ownGold);
    tw::Engine::SetPlatform(nullptr);
  }
  game::PutBackModReport();
  tw::Engine::Reset();
  game::LeaveCopyOfProfile(copy);
  report << checked << " layouts checked in " << (language.empty() ? "the default language" : language) << ", "
         << problems << " problems; pictures in " << out.string() << "\n";
  if (failedToShow) return 2;
  return problems == 0 ? 0 : 1;
}

}  // namespace app
