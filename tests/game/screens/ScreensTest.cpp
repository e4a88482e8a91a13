/*
 * Tests the settings popup, the achievement and collection screens and the decorative effects on
 * the real engine, stepped one frame at a time. The fixture attaches a scripted platform, opens a
 * fresh profile folder and registers the components and scenes. A test writes its preference flags
 * first, then loads a scene or instantiates a template, feeds input through Frame and reads the
 * components' public fields. Engine, preferences, services and log settings are shared by the
 * whole process, so a test that changes them relies on the teardown or puts them back itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/runtime/Register.h"
#include "tests/TestFolders.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/services/GameServices.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "game/achievements/AchievementData.h"
#include "game/achievements/AchievementIds.h"
#include "game/screens/AchievementPanel.h"
#include "game/screens/AchievementSceneManager.h"
#include "game/screens/CollectionSceneManager.h"
#include "game/screens/CollectionTile.h"
#include "game/achievements/Register.h"
#include "game/decor/FireWork.h"
#include "game/decor/NeonLights.h"
#include "game/decor/OneFire.h"
#include "game/screens/RegisterScreens.h"
#include "game/settings/SettingPopup.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/Register.h"
#include "tests/engine/render/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using tw::PlayerPrefs;

using twtest::ScriptedPlatform;

// The profile and the services keep their files below dir_, so tests don't see each other's data.
// The engine holds a plain pointer to platform_, which has to be cleared before the fixture is
// destroyed.
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Objects and UI left from an earlier test go first, before the new platform is attached.
    tw::Engine::Reset();
    tw::UISystem::Clear();
    tw::Engine::SetPlatform(&platform_);
    dir_ = tw::test::FreshTestFolder("tw-screens");
    PlayerPrefs::Open(dir_ / "profile");
    tw::test::UseShippedAssets();
    // Several tests build their expected text from the same localisation entries the screens use,
    // so the tables must be loaded.
    tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
    tw::RegisterEngineComponents();
    RegisterProfileComponents();
    RegisterAchievementComponents();
    RegisterScreens();
    // An empty builder will do for the menu: the tests only check that the scene becomes active.
    tw::SceneManager::Register("MainMenuScene", [] {});
    auto services = std::make_unique<tw::LocalGameServices>(dir_ / "services");
    // Taken before the move below, which hands the ownership over; services_ must not be used once
    // the teardown has installed null.
    services_ = services.get();
    tw::GameServices::Install(std::move(services));
    // With these values the popup's cloud buttons are enabled; one test below swaps them to see
    // the buttons go off.
    DataManager::ConfigureCloudSave("Pw10charsX", "SaltSaltSaltSalt", "VectorVector1234");
  }

  void TearDown() override {
    while (tw::OpenAlertCount() > 0) tw::CloseTopAlert();
    // The engine is reset while its platform, services and preferences are still in place; those
    // are taken away afterwards.
    tw::Engine::Reset();
    tw::UISystem::Clear();
    tw::Engine::SetPlatform(nullptr);
    tw::GameServices::Install(nullptr);
    // The popup test installs listeners that capture its local vectors by reference, so they must
    // not outlive it.
    SettingPopup::SetVolumeListeners(nullptr, nullptr);
    // The effect tests stop game time by setting this to 0, which would carry over into the next
    // test.
    tw::Time::timeScale = 1;
    // Taking the cloud settings away may log an error that is no failure here, so stderr is muted
    // for that one call.
    tw::SetErrorLogToStderr(false);
    DataManager::ConfigureCloudSave(std::nullopt, std::nullopt, std::nullopt);
    tw::SetErrorLogToStderr(true);
    // The store is closed before the folder holding its files is deleted.
    PlayerPrefs::Close();
    fs::remove_all(dir_);
  }


  // Sets the input for one frame and runs that frame. The next call overwrites it, so a key that
  // is to stay down is sent again in each frame, as the achievements test does.
  void Frame(std::function<void(tw::InputState&)> input = {}) {
    platform_.next = std::move(input);
    tw::Engine::Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Nav(tw::NavDirection d) {
    Frame([d](tw::InputState& in) { in.Navigate(d); });
  }
  // The frames after the load give the new screen time to build before a test looks for its parts.
  void Load(const char* scene) {
    tw::SceneManager::LoadScene(scene);
    Frames(3);
  }

  template <class T>
  static std::vector<T*> All() {
    // Returns the components in the world's object order, which the achievements test uses as the
    // order of the rows. It takes at most one component from an object.
    std::vector<T*> out;
    for (const auto& o : tw::World::Get().objects()) {
      // An object marked for destruction can still be listed. Without this, a second Load could
      // find the old screen's manager.
      if (o->destroying()) continue;
      if (T* t = o->GetComponent<T>()) out.push_back(t);
    }
    return out;
  }

  ScriptedPlatform platform_;
  tw::LocalGameServices* services_ = nullptr;
  fs::path dir_;
};

// --- Settings popup ---

struct PopupSetup {
  // Plays the part of the button that opened the popup and must get the focus back.
  tw::Button* options = nullptr;
  // Null when the template could not be instantiated, so tests assert it before use.
  SettingPopup* popup = nullptr;
};

// Builds the least the popup needs: a canvas, a focused button and the popup from its shipped
// template.
PopupSetup OpenPopup() {
  PopupSetup s;
  tw::GameObject* canvas = tw::ui::MakeCanvas("Canvas", 0);
  tw::GameObject* b = tw::ui::Make("Options", &canvas->transform(), {0.5f, 0.5f}, {0, -400}, {300, 100});
  tw::ui::AddImage(b, nullptr);
  s.options = b->AddComponent<tw::Button>();
  // Focused before the popup exists, so that there is a focus to return to when it closes.
  s.options->Select();
  tw::GameObject* p = tw::Templates::Instantiate("SettingsPopup", &canvas->transform());
  s.popup = p != nullptr ? p->GetComponent<SettingPopup>() : nullptr;
  return s;
}

TEST_F(ScreensTest, PopupShowsTheStoredVolumesWithoutWritingAndKeysMoveThemAtOnce) {
  PlayerPrefs::SetFloat(ProfileKeys::musicVolume, 0.25f);
  // Saved now, so that a pending change found later can only come from the popup.
  PlayerPrefs::Save();
  std::vector<float> music, sound;
  // Installed before the popup opens, so that a call made while it sets its sliders would be
  // caught.
  SettingPopup::SetVolumeListeners([&](float v) { music.push_back(v); }, [&](float v) { sound.push_back(v); });
  PopupSetup s = OpenPopup();
  ASSERT_NE(s.popup, nullptr);
  Frames(2);
  EXPECT_FLOAT_EQ(s.popup->musicSlider->value, 0.25f);
  EXPECT_FLOAT_EQ(s.popup->soundSlider->value, 1.0f);
  EXPECT_FALSE(PlayerPrefs::HasKey(ProfileKeys::soundVolume)) << "showing the default writes nothing";
  EXPECT_FALSE(PlayerPrefs::Store().HasPendingChanges());
  EXPECT_TRUE(music.empty());
  EXPECT_EQ(s.popup->musicValueText->text, "25%");

  ASSERT_EQ(tw::UISystem::Focused(), s.popup->musicSlider.Get()) << "the music slider takes the focus";
  Nav(tw::NavDirection::Right);
  // One step is a tenth: 0.25 + 0.1 = 0.35. The two steps to the left below take the sound from
  // 1.0 to 0.8. Repeated float steps aren't exact, hence the tolerance.
  EXPECT_NEAR(PlayerPrefs::GetFloat(ProfileKeys::musicVolume), 0.35f, 1e-5);
  ASSERT_EQ(music.size(), 1u);
  EXPECT_NEAR(music[0], 0.35f, 1e-5);
  Nav(tw::NavDirection::Down);
  EXPECT_EQ(tw::UISystem::Focused(), s.popup->soundSlider.Get());
  Nav(tw::NavDirection::Left);
  Nav(tw::NavDirection::Left);
  EXPECT_NEAR(PlayerPrefs::GetFloat(ProfileKeys::soundVolume), 0.8f, 1e-5);
  EXPECT_EQ(sound.size(), 2u);
  EXPECT_FALSE(PlayerPrefs::Store().HasPendingChanges()) << "each change is saved at once";

  // The back key hides the popup and gives the focus back to the button that opened it.
  Frame([](tw::InputState& in) { in.Back(); });
  EXPECT_FALSE(s.popup->gameObject().activeSelf());
  EXPECT_EQ(tw::UISystem::Focused(), s.options);

  // Closing and reopening the same folder means the values have to come from disk, not from
  // memory.
  PlayerPrefs::Close();
  PlayerPrefs::Open(dir_ / "profile");
  EXPECT_NEAR(PlayerPrefs::GetFloat(ProfileKeys::musicVolume), 0.35f, 1e-5) << "kept after a relaunch";
  EXPECT_NEAR(PlayerPrefs::GetFloat(ProfileKeys::soundVolume), 0.8f, 1e-5);
}

TEST_F(ScreensTest, PopupButtonsPressWithTheKeyboardAndCloseButtonHides) {
  PopupSetup s = OpenPopup();
  ASSERT_NE(s.popup, nullptr);
  Frames(2);
  // Down twice from the music slider reaches the cloud buttons; submit presses one.
  Nav(tw::NavDirection::Down);
  Nav(tw::NavDirection::Down);
  tw::Selectable* f = tw::UISystem::Focused();
  // Which of the two is reached depends on the layout, so either one is accepted.
  EXPECT_TRUE(f == s.popup->saveButton.Get() || f == s.popup->loadButton.Get());
  Frame([](tw::InputState& in) { in.Submit(); });
  Frames(3);
  EXPECT_EQ(tw::OpenAlertCount(), 0) << "with the services not ready nothing visible happens";
  // Press runs the button's action directly, so the popup is hidden without another frame.
  s.popup->closeButton->Press();
  EXPECT_FALSE(s.popup->gameObject().activeSelf());
}

TEST_F(ScreensTest, PopupTurnsTheCloudButtonsOffWithoutCipherSettings) {
  // The rejected setting is expected to log an error, so stderr is muted around it.
  tw::SetErrorLogToStderr(false);
  DataManager::ConfigureCloudSave("short", std::nullopt, std::nullopt);
  tw::SetErrorLogToStderr(true);
  PopupSetup s = OpenPopup();
  Frames(2);
  EXPECT_FALSE(s.popup->saveButton->interactable);
  EXPECT_FALSE(s.popup->loadButton->interactable);
  EXPECT_NE(s.popup->cloudStatusText->text.find("Cloud save is off"), std::string::npos) << s.popup->cloudStatusText->text;

  DataManager::ConfigureCloudSave("Pw10charsX", "SaltSaltSaltSalt", "VectorVector1234");
  // The popup stays open here: a single frame is enough for it to notice the new settings and turn
  // the buttons on again.
  Frames(1);
  EXPECT_TRUE(s.popup->saveButton->interactable);
  EXPECT_NE(s.popup->cloudStatusText->text.find("Saved games folder"), std::string::npos);
}

// --- Achievements screen ---

TEST_F(ScreensTest, AchievementsShowHiddenOnesLockedAndCountUnlockedRows) {
  const AchievementData& data = AchievementData::Instance();
  const AchievementData::AchievementContainer* visible = nullptr;
  const AchievementData::AchievementContainer* hidden = nullptr;
  const AchievementData::AchievementContainer* hiddenUnlocked = nullptr;
  // Takes the first visible row and the first two hidden ones. The else chain keeps one row from
  // filling two places: visible, hidden, visible, hidden gives rows 0, 1 and 3.
  for (const auto& c : data.data) {
    if (!c.hidden && visible == nullptr) visible = &c;
    else if (c.hidden && hidden == nullptr) hidden = &c;
    else if (c.hidden && hiddenUnlocked == nullptr) hiddenUnlocked = &c;
  }
  ASSERT_TRUE(visible && hidden && hiddenUnlocked) << "the table has visible and hidden achievements";
  // Written before the scene loads, so that the screen is built with exactly one achievement
  // unlocked.
  PlayerPrefs::SetInt("Achievement_" + hiddenUnlocked->key, 1);
  PlayerPrefs::Save();
  Load("AchievementScene");

  auto* manager = All<AchievementSceneManager>().at(0);
  EXPECT_EQ(manager->achieved, 1);
  EXPECT_EQ(manager->achievementCounterText->text, "1/" + std::to_string(manager->achievementCSV.dict.size()));
  // Finds a panel by its key, or null, which the assertion below catches before the fields are
  // read.
  auto panelOf = [&](const std::string& key) -> AchievementPanel* {
    for (AchievementPanel* p : All<AchievementPanel>())
      if (p->androidKey == key) return p;
    return nullptr;
  };
  AchievementPanel* v = panelOf(visible->key);
  AchievementPanel* h = panelOf(hidden->key);
  AchievementPanel* u = panelOf(hiddenUnlocked->key);
  ASSERT_TRUE(v && h && u);
  EXPECT_FALSE(v->unlocked);
  EXPECT_EQ(v->title->text, visible->text);
  EXPECT_EQ(v->icon->sprite, visible->icon);
  EXPECT_FLOAT_EQ(v->icon->color.r, 0.5f) << "a visible locked achievement shows its own picture in grey";
  // A hidden achievement that is still locked gives nothing away: title, description and picture
  // are all replaced.
  EXPECT_TRUE(h->hidden);
  EXPECT_EQ(h->title->text, "Locked");
  EXPECT_EQ(h->description->text, "Locked");
  EXPECT_EQ(h->icon->sprite, h->lockSprite);
  EXPECT_TRUE(u->unlocked);
  // The table row is still marked hidden; unlocking clears the flag on the panel, so the real
  // title and the full colour appear.
  EXPECT_FALSE(u->hidden);
  EXPECT_EQ(u->title->text, hiddenUnlocked->text);
  EXPECT_FLOAT_EQ(u->icon->color.r, 1.0f);

  // Each press of Down moves the focus a row down the list, held down it goes on row after row,
  // and the list keeps the focused row in sight; the back key leaves after the click.
  auto focusedPanel = [] {
    // Null as well when the focus is on something other than a row, such as the back button.
    const tw::Selectable* f = tw::UISystem::Focused();
    return f != nullptr ? f->gameObject().GetComponent<AchievementPanel>() : nullptr;
  };
  // Sets the key's state instead of sending a navigation step, because holding it is tested too.
  // Down and up take a frame each, so that the next tap counts as a new press.
  auto tapDown = [this] {
    Frame([](tw::InputState& in) { in.SetKey(tw::Key::Down, true); });
    Frame([](tw::InputState& in) { in.SetKey(tw::Key::Down, false); });
  };
  const std::vector<AchievementPanel*> panels = All<AchievementPanel>();
  // The value falls as the list scrolls down, so it must be lower after the long hold.
  const float top = manager->scrollView->verticalNormalizedPosition();
  tapDown();
  ASSERT_EQ(focusedPanel(), panels.at(0)) << "from the back button down to the first row";
  tapDown();
  // The panels are listed row by row in two columns, so index 2 is directly below index 0.
  ASSERT_EQ(focusedPanel(), panels.at(2)) << "a row per press, in the same column";
  // At 60 frames a second, 90 frames are the second and a half named below.
  for (int i = 0; i < 90; ++i) Frame([](tw::InputState& in) { in.SetKey(tw::Key::Down, true); });
  Frame([](tw::InputState& in) { in.SetKey(tw::Key::Down, false); });
  AchievementPanel* reached = focusedPanel();
  ASSERT_NE(reached, nullptr);
  const auto at = std::find(panels.begin(), panels.end(), reached) - panels.begin();
  // The hold starts at index 2. With two panels to a row, ten rows further on is 2 + 2 * 10 = 22.
  EXPECT_GE(at, 2 + 2 * 10) << "held for a second and a half it walks on at least ten rows";
  EXPECT_LT(manager->scrollView->verticalNormalizedPosition(), top);
  // Gives the last focus move a frame to reach the layout before the rectangles are measured.
  Frames(1);
  const tw::Rect view = manager->scrollView->gameObject().GetComponent<tw::RectTransform>()->screenRect();
  const tw::Rect row = reached->gameObject().GetComponent<tw::RectTransform>()->screenRect();
  // One unit of slack at either edge allows for rounding.
  EXPECT_GE(row.y, view.y - 1) << "the focused row is in sight";
  EXPECT_LE(row.y + row.h, view.y + view.h + 1);
  Frame([](tw::InputState& in) { in.Back(); });
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "AchievementScene");
  // The change of scene is delayed, so the old one is still active just after the key. Twelve
  // frames are 0.2 s, long enough for it to happen.
  Frames(12);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
}

// --- Collection screen ---

TEST_F(ScreensTest, AWeaponMetOnlyInItsEvolvedFormUnlocksOnlyItsEvolvedTile) {
  // Sets only the flag with the Ult suffix; the plain dagger's own flag stays unset.
  PlayerPrefs::SetInt("WEAPON_UNLOCKDaggerUlt", 1);
  PlayerPrefs::Save();
  Load("CollectionScene");
  auto* manager = All<CollectionSceneManager>().at(0);
  CollectionTile* normal = nullptr;
  CollectionTile* evolved = nullptr;
  for (const auto& t : manager->tiles) {
    // rfind from position 0 tests whether the description begins with the name. The line break
    // belongs to the match, so that a longer name with the same beginning doesn't count.
    if (t->description.rfind(tw::Localization::Get("Weapon_Dagger_Name") + "\n", 0) == 0) normal = t.Get();
    if (t->description.rfind(tw::Localization::Get("Weapon_DaggerUlt_Name") + "\n", 0) == 0) evolved = t.Get();
  }
  ASSERT_TRUE(normal && evolved);
  EXPECT_TRUE(normal->locked);
  EXPECT_FALSE(evolved->locked);
  // The evolved form adds to the overall counter but not to the number of weapons: 3 characters +
  // 1 evolved dagger = 4.
  EXPECT_EQ(manager->weaponsUnlocked, 0);
  // The three default characters and the evolved dagger.
  EXPECT_EQ(manager->counter, 4);
  EXPECT_TRUE(normal->lockicon->activeSelf());
  EXPECT_FALSE(normal->icon->activeSelf());

  const std::string before = manager->descriptionText->text;
  EXPECT_NE(before.find("Puabi"), std::string::npos) << "the first unlocked tile is shown at once: " << before;
  normal->SelectButton();
  const std::string hint = manager->descriptionText->text;
  EXPECT_NE(hint.find(tw::Localization::Format("Unlock_Weapon", {tw::Localization::Get("Weapon_Dagger_Name")})),
            std::string::npos)
      << "a locked tile says how it is unlocked: " << hint;
  // Compares only the text after the first line break, since the name on the first line is allowed
  // to appear in the hint.
  EXPECT_EQ(hint.find(normal->description.substr(normal->description.find('\n') + 1)), std::string::npos)
      << "and keeps its description to itself";
  evolved->SelectButton();
  const std::string shown = manager->descriptionText->text;
  EXPECT_NE(shown.find(tw::Localization::Get("Weapon_DaggerUlt_Name")), std::string::npos) << shown;
  EXPECT_NE(shown.find(evolved->description.substr(evolved->description.find('\n') + 1)), std::string::npos) << shown;
  // The normal tile was selected just before, so this also checks that the light moves on instead
  // of staying on both.
  EXPECT_TRUE(evolved->selectedLight->GetComponent<tw::Image>()->enabled());
  EXPECT_FALSE(normal->selectedLight->GetComponent<tw::Image>()->enabled());
}

TEST_F(ScreensTest, EveryLockedCollectionTileSaysHowItIsUnlocked) {
  Load("CollectionScene");
  auto* manager = All<CollectionSceneManager>().at(0);
  // A missing or unlocked tile gives a readable text instead of a null access, so the failed
  // comparison says which tile was wrong.
  auto hintOf = [](const std::string& name) {
    tw::GameObject* o = tw::World::Get().Find("Collection_" + name);
    CollectionTile* tile = o != nullptr ? o->GetComponent<CollectionTile>() : nullptr;
    return tile != nullptr && tile->locked ? tile->unlockHint : std::string("(no locked tile " + name + ")");
  };
  // A hero names the hero screen and its price from the table; a weapon, its evolved form and a
  // relic name what to do in a run.
  EXPECT_EQ(hintOf("Character_Genie"), "Buy Djinn on the hero screen for 1,500 gold.");
  EXPECT_EQ(hintOf("Weapon_Bomb"),
            tw::Localization::Format("Unlock_Weapon", {tw::Localization::Get("Weapon_Bomb_Name")}));
  // The hint for an evolved form is built from the base weapon's name, here the whip, not from its
  // own.
  EXPECT_EQ(hintOf("Weapon_WhipUlt"),
            tw::Localization::Format("Unlock_WeaponUlt", {tw::Localization::Get("Weapon_Whip_Name")}));
  EXPECT_EQ(hintOf("Relic_Hat_Name"),
            tw::Localization::Format("Unlock_Relic", {tw::Localization::Get("Relic_Hat_Name")}));
  // The hints above are samples; this catches any other locked tile that was left without one.
  for (const auto& t : manager->tiles) {
    if (t->locked) {
      EXPECT_FALSE(t->unlockHint.empty()) << t->gameObject().name();
    }
  }
}

TEST_F(ScreensTest, CollectionAchievementsUnlockWhenTheScreenOpens) {
  // The preference flag is stored under the achievement's id, so the readable name is translated
  // first.
  const std::string weapons = *AchievementIds::Find("achievement_unlock_13_weapons");
  const std::string fifty = *AchievementIds::Find("achievement_fill_50_entries_in_the_collection");
  for (const std::string& w : DataManager::WeaponUnlockNames()) {
    // Both forms are set for each weapon, yet the expected count is the number of names: the
    // evolved flags must not be counted as further weapons.
    PlayerPrefs::SetInt("WEAPON_UNLOCK" + w, 1);
    PlayerPrefs::SetInt("WEAPON_UNLOCK" + w + "Ult", 1);
  }
  PlayerPrefs::Save();
  Load("CollectionScene");
  auto* manager = All<CollectionSceneManager>().at(0);
  EXPECT_EQ(manager->weaponsUnlocked, static_cast<int>(DataManager::WeaponUnlockNames().size()))
      << "every weapon flag set counts once";
  EXPECT_EQ(PlayerPrefs::GetInt("Achievement_" + weapons), 1);
  // Makes the second half meaningful: the weapons alone must stay below 50, or the later unlock
  // would prove nothing.
  EXPECT_LT(manager->counter, 50);
  EXPECT_EQ(PlayerPrefs::GetInt("Achievement_" + fifty), 0);

  // Relics and characters are added on top of the weapon flags, which stay set, to carry the
  // counter to 50 or more.
  for (const std::string& r : DataManager::RelicUnlockKeys()) PlayerPrefs::SetInt("RELIC_UNLOCK" + r, 1);
  for (const char* c : {"Bard", "Cyclops", "Dancer", "DwarfSmith", "Farmer", "Genie", "Paladin", "Rogue", "Archaeologist"})
    PlayerPrefs::SetInt(std::string("CHAR_UNLOCK") + c, 1);
  PlayerPrefs::Save();
  Load("CollectionScene");
  // The reload built a new screen, so the earlier manager pointer is no longer valid and is
  // fetched again.
  manager = All<CollectionSceneManager>().at(0);
  EXPECT_GE(manager->counter, 50);
  EXPECT_EQ(PlayerPrefs::GetInt("Achievement_" + fifty), 1);
  EXPECT_EQ(manager->counterText->text, std::to_string(manager->counter) + "/" + std::to_string(manager->tiles.size()));
}

TEST_F(ScreensTest, RelicsComeFromTemplatesOrFromTheKinds) {
  // With no templates given, the list comes from the built-in kinds.
  const auto kinds = CollectionRelics({});
  ASSERT_EQ(kinds.size(), 13u);
  EXPECT_EQ(kinds[2].relicName, "Relic_Hat_Name");
  // Gathers the names so that each unlock key can be looked up; a key without a relic would be a
  // flag that no entry in the list answers to.
  std::vector<std::string> names;
  for (const auto& r : kinds) names.push_back(r.relicName);
  for (const std::string& term : DataManager::RelicUnlockKeys())
    EXPECT_NE(std::find(names.begin(), names.end(), term), names.end()) << term;
  tw::Templates::AddText("TestRelic", R"({"components":[{"type":"Relic","relicName":"Relic_Hat_Name","kind":"ProjectileNumber"}]})");
  // One template replaces the built-in list instead of adding to it, so the size is 1, not 14.
  const auto fromTemplate = CollectionRelics({tw::TemplateRef{"TestRelic"}});
  ASSERT_EQ(fromTemplate.size(), 1u);
  EXPECT_EQ(fromTemplate[0].relicName, "Relic_Hat_Name");
}

// --- Decorative effects ---

void AddFireworkTemplates(const std::string& extra) {
  // The burst runs on unscaled time because the shell is also tested with the game's time stopped.
  tw::Templates::AddText("TestBurst", R"({"components":[{"type":"Animator","controller":"Firework/BurstGold","state":"Play","unscaledTime":true},{"type":"SpriteRenderer"}]})");
  // The text in extra is pasted behind the last field, so it must be empty or begin with a comma.
  // It may name a field again, such as shootSpeed, and the bad-value cases count on the later
  // value being used. Equal minimum and maximum values take the chance out of height and delay.
  tw::Templates::AddText("TestShell", R"({"components":[{"type":"OneFire","shellPrefab":"FireworkRocket","firstBurstPrefabs":["TestBurst"],)"
                                      R"("secondBurstPrefabs":["TestBurst"],"shootSpeed":600,"shootRangeMin":100,"shootRangeMax":100,)"
                                      R"("fireTermMin":0.5,"fireTermMax":0.5)" +
                                          extra + "}]}");
}

TEST_F(ScreensTest, AShellRisesAndBurstsOnRealTimeAndGoesTwoSecondsAfterItsLastBurst) {
  AddFireworkTemplates(R"(,"fireCountMin":2,"fireCountMax":2)");
  tw::Time::timeScale = 0;
  tw::GameObject* shell = tw::Templates::Instantiate("TestShell");
  auto* fire = shell->GetComponent<OneFire>();
  // Turns false once the object is destroyed, while the plain pointers shell and fire would
  // dangle; after that only ref may be asked.
  tw::Ref<tw::GameObject> ref(shell);
  // At 60 frames a second the first burst comes at about frame 10, the follow-ups near 40 and 70
  // and the end near 190. The checks fall at frames 2, 17, 78, 188 and 203, on either side of
  // those moments.
  Frames(2);
  EXPECT_EQ(fire->phase, 0);
  Frames(15);  // 100 units at 600 a second: a sixth of a second
  EXPECT_EQ(fire->phase, 1) << "it rose and burst while the game stood still";
  Frames(61);  // 0.5 s to each follow-up
  EXPECT_EQ(fire->followUps, 2);
  Frames(110);
  EXPECT_TRUE(ref) << "still there just under 2 s after the second burst";
  Frames(15);
  EXPECT_FALSE(ref) << "gone 2 s after the second burst";
}

TEST_F(ScreensTest, BadShellValuesAreLoggedAndTheShellStillEnds) {
  struct Case {
    // Fields that override the template's good values.
    const char* extra;
    // A part of the error that must be logged for them.
    const char* logged;
  };
  const Case cases[] = {
      {R"(,"shootSpeed":0)", "shootSpeed must be above 0"},
      {R"(,"shootSpeed":-5)", "shootSpeed must be above 0"},
      {R"(,"firstBurstPrefabs":[],"secondBurstPrefabs":[])", "no first-burst templates"},
      {R"(,"fireCountMin":100000,"fireCountMax":100000,"fireTermMin":0,"fireTermMax":0)", "too many"},
      {R"(,"fireCountMin":5,"fireCountMax":1)", "swapped"},
  };
  tw::SetErrorLogToStderr(false);
  for (const Case& c : cases) {
    AddFireworkTemplates(c.extra);
    // A new capture for each case, made before the shell, so that errors raised on creation count
    // and those of an earlier case don't.
    tw::LogCapture log;
    tw::Ref<tw::GameObject> ref(tw::Templates::Instantiate("TestShell"));
    // Allows up to 1800 frames, or 30 s, and stops as soon as the shell is gone. A shell that
    // never ended would fail the check below instead of hanging the test.
    for (int i = 0; i < 60 * 30 && ref; ++i) Frame();
    EXPECT_TRUE(log.HasError(c.logged)) << c.extra << ": " << log.Errors();
    EXPECT_FALSE(ref) << c.extra << ": the shell ended";
  }
  tw::SetErrorLogToStderr(true);
}

TEST_F(ScreensTest, TheLauncherKeepsShellsAwayFromTheMiddle) {
  // The two bands fit a push of 200 away from the middle: -700 gives -900, -1 gives -201, 0 gives
  // 200 and 699 gives 899.
  for (int a = -700; a < 700; ++a) {
    const float x = FireWork::ShellX(a);
    EXPECT_GE(std::abs(x), 200.0f) << a;
    EXPECT_TRUE((x >= -900 && x <= -201) || (x >= 200 && x <= 899)) << a;
  }
  tw::Templates::AddText("TestShow", R"({"components":[{"type":"FireWork","shellPrefabs":["FireworkShellGold"]}]})");
  tw::GameObject* show = tw::Templates::Instantiate("TestShow");
  tw::Time::timeScale = 0;
  Frames(120);
  // Checked first, because the loop below would pass without testing anything if no shell had gone
  // up.
  EXPECT_GT(show->transform().children().size(), 0u) << "shells go up while the game stands still";
  for (tw::Transform* t : show->transform().children()) EXPECT_GE(std::abs(t->localPosition().x), 200.0f);
  tw::SetErrorLogToStderr(false);
  // Capturing starts before the empty show is created, so an error logged at creation or in the
  // two frames after it is found.
  tw::LogCapture log;
  tw::Templates::AddText("EmptyShow", R"({"components":[{"type":"FireWork","shellPrefabs":[]}]})");
  tw::Templates::Instantiate("EmptyShow");
  Frames(2);
  tw::SetErrorLogToStderr(true);
  EXPECT_TRUE(log.HasError("no shell templates"));
}

TEST_F(ScreensTest, NeonLightsTakeSuccessiveStates) {
  struct Case {
    int direction;
    // The expected state number of each of the nine lights, in order.
    std::vector<int> digits;
  };
  // Light i shows state i * direction, wrapped into 0 to 7. With -1, light 1 shows 7; with -20,
  // light 1 shows 4, since -20 + 24 = 4, and light 2 is back at 0. The ninth light shows the wrap
  // for a step of 1.
  const Case cases[] = {{1, {0, 1, 2, 3, 4, 5, 6, 7, 0}}, {-1, {0, 7, 6, 5, 4, 3, 2, 1, 0}}, {-20, {0, 4, 0, 4, 0, 4, 0, 4, 0}}};
  tw::SetErrorLogToStderr(false);
  for (const Case& c : cases) {
    std::string lights, children;
    // Builds two JSON lists side by side, the light names and the child objects bearing them; the
    // comma is left out before the first entry.
    for (int i = 0; i < 9; ++i) {
      lights += (i ? ",\"L" : "\"L") + std::to_string(i) + "\"";
      children += (i ? "," : "") + std::string(R"({"name":"L)") + std::to_string(i) +
                  R"(","components":[{"type":"SpriteRenderer"},{"type":"Animator","controller":"Neon/Gold"}]})";
    }
    tw::Templates::AddText("TestNeon", R"({"components":[{"type":"NeonLights","animDirection":)" + std::to_string(c.direction) +
                                           R"(,"lights":[)" + lights + R"(]}],"children":[)" + children + "]}");
    tw::LogCapture log;
    tw::GameObject* row = tw::Templates::Instantiate("TestNeon");
    Frames(1);
    for (int i = 0; i < 9; ++i) {
      auto* a = row->transform().Find("L" + std::to_string(i))->gameObject().GetComponent<tw::Animator>();
      EXPECT_EQ(a->CurrentState(), "light" + std::to_string(c.digits[static_cast<size_t>(i)])) << c.direction << " light " << i;
    }
    // The large step still gives usable states but must be reported, while 1 and -1 must log
    // nothing about it.
    EXPECT_EQ(log.HasError("animDirection"), c.direction == -20);
    // The frame after this lets the row go before the next case registers its template under the
    // same name.
    tw::Destroy(row);
    Frames(1);
  }
  tw::SetErrorLogToStderr(true);
}

}  // namespace
