/*
 * Opens the title scene over a prepared profile and checks what it then shows, plays and stores.
 * Gold, upgrades and counters are set first and the scene opened afterwards, because the tests
 * read the entry count, tutorial and red dot as results of an opening. When a test changes the
 * gold or an upgrade, it opens the scene again before looking. Notices and the settings popup are
 * also tested while the menu is already up.
 */
#include <gtest/gtest.h>

#include "engine/core/Localization.h"
#include "engine/core/Notices.h"
#include "engine/input/Input.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Dialogs.h"
#include "game/screens/MainMenu.h"
#include "game/settings/SettingPopup.h"
#include "game/audio/MusicManager.h"
#include "game/screens/UpgradeData.h"
#include "game/profile/ProfileKeys.h"
#include "tests/game/screens/ScreenFixture.h"
#include "tests/CaseName.h"

namespace frontend_test {
namespace {

using tw::PlayerPrefs;

class MenuTest : public FrontEndTest {
 protected:
  // The lookup is dereferenced without a check, so a scene with a MainMenu must be open. Call it
  // again after each Open rather than keep the reference.
  MainMenu& Menu() { return *Find<MainMenu>(); }
  // Reads the object's own active flag, not that of its parents. An unset reference counts as not
  // shown.
  bool Shown(const tw::Ref<tw::GameObject>& o) { return o && o->activeSelf(); }
};

TEST_F(MenuTest, FirstLaunchCountsTheEntryAndShowsNothingElse) {
  Open("MainMenuScene");
  // The default of -1 tells a key that was never written from a stored count.
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::reviewCounter, -1), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey(ProfileKeys::TipOrder));
  EXPECT_FALSE(Shown(Menu().redDot));
  EXPECT_FALSE(Shown(Menu().tutorialCanvas));
  EXPECT_EQ(tw::StoreReviewRequestCount(), 0);
}

TEST_F(MenuTest, StoreRatingIsAskedOnTheFiftiethEntryOnly) {
  // Taken as a baseline, so requests counted earlier do not matter.
  const int before = tw::StoreReviewRequestCount();
  // With 47 stored, the first opening in the loop is entry 48.
  PlayerPrefs::SetInt(ProfileKeys::reviewCounter, 47);
  for (int entry = 48; entry <= 51; ++entry) {
    Open("MainMenuScene");
    // Entries 48 and 49 expect no request and entry 50 expects one. Entry 51 still expects one,
    // which shows that the request is not repeated.
    EXPECT_EQ(tw::StoreReviewRequestCount() - before, entry >= 50 ? 1 : 0) << "entry " << entry;
    EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::reviewCounter, 0), entry);
  }
}

struct TutorialCase {
  int gold;
  bool shows;
};
class Tutorial : public MenuTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(Tutorial, ShowsOnceWhenTheGoldPassesTwenty) {
  DataManager::Instance().AddGold(GetParam().gold);
  Open("MainMenuScene");
  EXPECT_EQ(Shown(Menu().tutorialCanvas), GetParam().shows);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TutorialShowed, 0), GetParam().shows ? 1 : 0);
  // In the 21 gold case the gold is still there, so only the stored TutorialShowed flag can keep
  // the canvas hidden.
  Open("MainMenuScene");
  EXPECT_FALSE(Shown(Menu().tutorialCanvas)) << "never a second time";
}

// 20 and 21 are the two sides of the limit: exactly twenty is not enough.
INSTANTIATE_TEST_SUITE_P(Gold, Tutorial, ::testing::Values(TutorialCase{20, false}, TutorialCase{21, true}),
                         [](const auto& info) { return "Gold" + std::to_string(info.param.gold); });

TEST_F(MenuTest, RedDotWhenSomeUpgradeIsAffordableAndNotMaxed) {
  Open("MainMenuScene");
  const UpgradeData* data = Menu().upgradeManager->GetComponent<UpgradeData>();
  ASSERT_NE(data, nullptr);
  // Pins the bound of the loop below, which visits items 1 to 16 and leaves out item 0.
  ASSERT_EQ(data->items.size(), 17u);
  int64_t cheapest = int64_t{1} << 30;
  for (int i = 1; i < 17; ++i) cheapest = std::min(cheapest, data->GetPrice(i));
  // The start value caps the result at 2^30, so the cast to int cannot overflow. For a cheapest
  // price of 200 this adds 199, and the one gold added later makes exactly 200, so a price just
  // met counts as affordable.
  DataManager::Instance().AddGold(static_cast<int>(cheapest - 1));
  Open("MainMenuScene");
  EXPECT_FALSE(Shown(Menu().redDot)) << "one gold short";
  DataManager::Instance().AddGold(1);
  Open("MainMenuScene");
  EXPECT_TRUE(Shown(Menu().redDot));
}

TEST_F(MenuTest, NoRedDotWithEveryUpgradeMaxedWhateverTheGold) {
  Open("MainMenuScene");
  // A copy, because the scene is opened again below while items[1].max is still needed.
  const std::vector<UpgradeData::UpgradeItem> items = Menu().upgradeManager->GetComponent<UpgradeData>()->items;
  for (int i = 1; i < 17; ++i) DataManager::Instance().SetUpgrade(i, items[static_cast<size_t>(i)].max);
  // So much gold that a hidden dot must come from the maxed levels and not from a lack of money.
  DataManager::Instance().AddGold(1000000);
  Open("MainMenuScene");
  EXPECT_FALSE(Shown(Menu().redDot));
  // A level above the maximum (from a cloud save) can be bought no further, so it marks nothing.
  DataManager::Instance().SetUpgrade(1, items[1].max + 1);
  Open("MainMenuScene");
  EXPECT_FALSE(Shown(Menu().redDot));
}

TEST_F(MenuTest, TitleMusicRunsOnAcrossFrontEndScenesAndComesBackAfterARun) {
  PlayerPrefs::SetFloat(ProfileKeys::musicVolume, 0.25f);
  Open("MainMenuScene");
  // The pointer is kept across the scene changes, so the later checks are about this same source
  // and need it to survive them.
  tw::AudioSource* music = MusicManager::Instance().audioSource.Get();
  ASSERT_NE(music, nullptr);
  ASSERT_NE(music->clip, nullptr);
  EXPECT_EQ(music->clip->name, "titlescreen");
  EXPECT_FLOAT_EQ(music->volume, 0.25f);
  Frames(30);
  Open("UpgradeScene");
  Open("MainMenuScene");
  EXPECT_TRUE(music->isPlaying());
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  EXPECT_EQ(music->clip->name, "stage1");
  Open("MainMenuScene");
  EXPECT_EQ(music->clip->name, "titlescreen");
}

TEST_F(MenuTest, NoticesShowOnTheMenu) {
  MainMenu::PostNotice("The profile could not be read; a fresh one was started.");
  Open("MainMenuScene");
  ASSERT_TRUE(Menu().notice);
  EXPECT_TRUE(Menu().notice->gameObject().activeSelf());
  EXPECT_NE(Menu().notice->text.find("fresh one"), std::string::npos);
  // Showing the notice also uses it up, so a later opening does not find it again.
  EXPECT_TRUE(MainMenu::PendingNotice().empty());
}

// What went wrong with the profile store before any scene existed is told on the title screen.
TEST_F(MenuTest, ProfileNoticesFromBeforeTheMenuShowOnIt) {
  tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  // The notice carries a localization term and its arguments. The tables are loaded first so that
  // the term becomes a sentence with the path in it.
  tw::Notices::Add({"Notice_ProfileMovedAside", {"/home/wren/profile.db.corrupt-1"}});
  Open("MainMenuScene");
  ASSERT_TRUE(Menu().notice);
  EXPECT_TRUE(Menu().notice->gameObject().activeSelf());
  EXPECT_NE(Menu().notice->text.find("/home/wren/profile.db.corrupt-1"), std::string::npos) << Menu().notice->text;
  EXPECT_TRUE(tw::Notices::Pending().empty());
}

// A save that fails while the menu is up (the disk filled) is told at once; the menu goes on.
TEST_F(MenuTest, AProfileNoticeArrivingWhileTheMenuIsUpShowsAtOnce) {
  tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  Open("MainMenuScene");
  ASSERT_TRUE(Menu().notice);
  // With nothing to tell, the label exists but is inactive, so the check after the notice sees a
  // real change.
  EXPECT_FALSE(Menu().notice->gameObject().activeSelf());
  tw::Notices::Add({"Notice_ProfileSaveFailed", {"/home/wren/profile.db", "database or disk is full"}});
  Frames(1);
  EXPECT_TRUE(Menu().notice->gameObject().activeSelf());
  // Matching the whole phrase checks that both arguments land in their places: the path first, the
  // reason in brackets.
  EXPECT_NE(Menu().notice->text.find("could not be saved to /home/wren/profile.db (database or disk is full)"),
            std::string::npos)
      << Menu().notice->text;
  EXPECT_TRUE(tw::Notices::Pending().empty());
}

TEST_F(MenuTest, OptionsOpenTheSettingsPopupWhoseSlidersActOnTheMusicAndAreStored) {
  Open("MainMenuScene");
  Play("click Options\nwait 1");
  const SettingPopup* popup = tw::World::Get().FindObjectOfType<SettingPopup>();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->gameObject().activeInHierarchy());
  // Moving the slider is enough: the stored volume and the playing source both follow without a
  // confirming step.
  popup->musicSlider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(ProfileKeys::musicVolume, 0), 0.5f);
  EXPECT_FLOAT_EQ(MusicManager::Instance().audioSource->volume, 0.5f);
  Play("click CloseButton\nwait 1");
  // Reads through the pointer found earlier, so closing has to deactivate the popup and not
  // destroy it.
  EXPECT_FALSE(popup->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace frontend_test
