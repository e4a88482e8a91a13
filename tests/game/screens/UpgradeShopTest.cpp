/*
 * Checks the upgrade shop from its price arithmetic, through tiles, texts and the buy button, down
 * to the stored profile and the stats of the next run. Shop() opens the scene when needed,
 * Choose() presses a tile, and PurchaseUpgrade() then buys one level of the chosen upgrade with
 * gold and levels kept by DataManager. Tests that change the language or a stored level mostly
 * reopen the scene explicitly, because Shop() leaves an active scene as it is. Durability is
 * tested by closing and reopening PlayerPrefs, so that values come from disk. Language is global
 * and is set back to English after use.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <limits>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PreferenceStore.h"
#include "game/achievements/AchievementIds.h"
#include "game/screens/UpgradeButton.h"
#include "game/screens/UpgradeData.h"
#include "game/screens/UpgradeManager.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

using Upgrade = DataManager::UpgradeName;
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

TEST(UpgradePrices, DoubleWithEveryLevelAndSaturate) {
  // Here level is the number of levels already owned, price is what the next one costs and owned
  // is what those levels cost together.
  struct Case {
    int64_t money;
    int level;
    int64_t price, owned;
  };
  // The next level costs money * 2^level, and the owned ones money * (2^level - 1): at 100 and
  // level 3 that is 800 and 700. The row {1, 63} sits on the edge: 2^63 is one past the int64_t
  // maximum and saturates, while the sum 2^63 - 1 is exactly that maximum.
  const Case cases[] = {
      {100, 0, 100, 0},      {100, 1, 200, 100},   {100, 2, 400, 300},   {100, 3, 800, 700},
      {100, -4, 100, 0},     // a negative level from outside data counts as none
      {0, 5, 0, 0},          {-50, 2, 0, 0},       // no price ever pays the buyer
      {100, 40, 100LL << 40, 100 * ((1LL << 40) - 1)},
      {100, 62, kMax64, kMax64},  {1, 63, kMax64, kMax64}, {100, 1000, kMax64, kMax64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpgradeData::PriceOfLevel(c.money, c.level), c.price) << c.money << " at " << c.level;
    EXPECT_EQ(UpgradeData::CostOfLevels(c.money, c.level), c.owned) << c.money << " at " << c.level;
  }
}

class UpgradeShopTest : public HandDrivenTest {
 protected:
  // Leaves an already open shop alone, so the chosen tile survives between calls. For the same
  // reason a test that needs tiles built from new data has to call Open itself.
  UpgradeManager& Shop() {
    if (tw::SceneManager::ActiveScene() != "UpgradeScene") Open("UpgradeScene");
    UpgradeManager* m = FindComponent<UpgradeManager>();
    if (m == nullptr) throw std::runtime_error("no shop");
    return *m;
  }
  // Reads the level as the game counts it, which can be lower than the stored number when that
  // lies above the maximum.
  static int Level(Upgrade u) { return DataManager::Instance().GetUpgrade(u); }
  // Dereferences the lookup unchecked, so the upgrade must have an entry in the shop's data. It
  // also opens the scene if it is not active.
  const UpgradeData::UpgradeItem& Item(Upgrade u) { return *Shop().data->Item(static_cast<int>(u)); }
  // Calls the tile's handler directly, without going through the input path. A failed ASSERT ends
  // this helper but not the calling test.
  void Choose(Upgrade u) {
    UpgradeButton* tile = Shop().Tile(static_cast<int>(u));
    ASSERT_NE(tile, nullptr);
    tile->ButtonPressed();
  }
};

TEST_F(UpgradeShopTest, TilesAreHeldByTheirUpgradeIndex) {
  UpgradeManager& shop = Shop();
  ASSERT_EQ(shop.tiles.size(), 16u);
  // Upgrades are numbered from 1 to 16, so slot 0 stays empty and must give null.
  EXPECT_EQ(shop.Tile(0), nullptr);
  for (int i = 1; i <= 16; ++i) {
    const UpgradeButton* tile = shop.Tile(i);
    ASSERT_NE(tile, nullptr) << i;
    EXPECT_EQ(tile->index, i);
    // The full name, such as "Upgrade_Luck", is also the key under which the level is stored, so
    // renaming a tile's upgrade would lose touch with saved levels.
    EXPECT_EQ("Upgrade_" + tile->upgradeName, DataManager::GetUpgradeName(i));
    const UpgradeData::UpgradeItem* item = shop.data->Item(i);
    EXPECT_GE(item->max, 1);
    EXPECT_LE(item->max, 6);
    EXPECT_GT(item->money, 0);
    EXPECT_NE(item->icon, nullptr) << item->name;
  }
  EXPECT_EQ(shop.Tile(16)->upgradeName, "Luck");
  EXPECT_FALSE(Shown("Buy")) << "nothing to buy before a tile is chosen";
}

TEST_F(UpgradeShopTest, ADescriptionSaysWhatALevelAddsInTheChosenLanguage) {
  struct Case {
    const char* language;
    Upgrade upgrade;
    const char* says;
  };
  const Case cases[] = {
      {"English", Upgrade::Deal, "Every weapon deals 5% more damage per level."},
      {"English", Upgrade::Regeneration, "Regain 0.1 health every second per level."},
      {"English", Upgrade::CoolDown, "Weapons are ready 2% sooner per level."},
      {"English", Upgrade::ItemArea, "from 30% further away per level."},
      {"English", Upgrade::Reroll, "Each level gives 1 reroll per run"},
      {"German", Upgrade::Deal, "pro Stufe 5 % mehr Schaden"},
      {"German", Upgrade::Regeneration, "jede Sekunde 0,1 Leben zurück"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + DataManager::GetUpgradeName(static_cast<int>(c.upgrade)));
    tw::Localization::SetLanguage(c.language);
    // The scene is already open from the second case on, and Shop() would keep it, so it is
    // reopened explicitly to build the texts in the new language.
    Open("UpgradeScene");
    Choose(c.upgrade);
    // A substring search, because the description holds more than this sentence, among it the line
    // on what the owned levels add.
    EXPECT_NE(Shop().descriptionText->text.find(c.says), std::string::npos) << Shop().descriptionText->text;
  }
  tw::Localization::SetLanguage("English");
}

TEST_F(UpgradeShopTest, TheDetailsSayWhatTheOwnedLevelsAddNow) {
  struct Case {
    const char* language;
    Upgrade upgrade;
    int level;
    const char* now;
  };
  // The value is the gain per level times the level: two levels of Deal at 5% give +10%, and three
  // of CoolDown at 2% give -6%. Level 0 still prints a line, with +0%.
  const Case cases[] = {
      {"English", Upgrade::Deal, 2, "Now: +10%"},         {"English", Upgrade::Deal, 0, "Now: +0%"},
      {"English", Upgrade::CoolDown, 3, "Now: -6%"},      {"English", Upgrade::Armor, 2, "Now: +2"},
      {"English", Upgrade::Regeneration, 3, "Now: +0.3"}, {"German", Upgrade::ItemArea, 1, "Jetzt: +30 %"},
      {"German", Upgrade::Regeneration, 3, "Jetzt: +0,3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + DataManager::GetUpgradeName(static_cast<int>(c.upgrade)));
    tw::Localization::SetLanguage(c.language);
    // Set before the scene is opened, so that the tile and its details start from this level.
    DataManager::Instance().SetUpgrade(static_cast<int>(c.upgrade), c.level);
    Open("UpgradeScene");
    Choose(c.upgrade);
    EXPECT_NE(Shop().descriptionText->text.find(c.now), std::string::npos) << Shop().descriptionText->text;
  }
  tw::Localization::SetLanguage("English");
  // A purchase brings the line up to date.
  SetGold(static_cast<int>(Item(Upgrade::Armor).money));
  // The loop left Armor at level 2. Back at 0, the gold set above covers exactly the first level,
  // and the line has to move to +1.
  DataManager::Instance().SetUpgrade(static_cast<int>(Upgrade::Armor), 0);
  Open("UpgradeScene");
  Choose(Upgrade::Armor);
  ASSERT_TRUE(Press("Buy"));
  EXPECT_NE(Shop().descriptionText->text.find("Now: +1"), std::string::npos) << Shop().descriptionText->text;
}

TEST_F(UpgradeShopTest, TheDetailsFollowTheKeyboardFocusOverTheTiles) {
  Shop();
  EXPECT_FALSE(Shown("Buy")) << "the quiet first focus chooses nothing";
  // Kept as a copy so that the later comparison can show the text really changed when a tile took
  // the focus.
  const std::string hint = Shop().descriptionText->text;
  Tap(tw::Key::Right);  // shows the focus on the first tile
  Tap(tw::Key::Right);
  // A copy of the index, since the next key press changes it. The tile pointer taken below stays
  // usable because the scene is not reopened in this test.
  const int focused = Shop().selectedIndex;
  ASSERT_GE(focused, 1) << "moving the focus chose a tile";
  EXPECT_TRUE(Shown("Buy"));
  EXPECT_NE(Shop().descriptionText->text, hint);
  const UpgradeButton* tile = Shop().Tile(focused);
  EXPECT_TRUE(tile->IsSelected());
  EXPECT_NE(Shop().descriptionText->text.find(tile->upgradeDescriptionText), std::string::npos);
  // Down a row: another tile, its own details, no click for a mere move.
  Hush();
  Tap(tw::Key::Down);
  ASSERT_NE(Shop().selectedIndex, focused);
  const UpgradeButton* below = Shop().Tile(Shop().selectedIndex);
  EXPECT_TRUE(below->IsSelected());
  EXPECT_FALSE(tile->IsSelected());
  EXPECT_NE(Shop().descriptionText->text.find(below->upgradeDescriptionText), std::string::npos);
  EXPECT_FALSE(HeardClip("Click"));
}

TEST_F(UpgradeShopTest, BuyLooksDisabledWhenItCannotBuyAndSaysWhyWhenPressed) {
  const tw::Sprite* disabled = Shop().buyButtonDisabled;
  ASSERT_NE(disabled, nullptr);
  // Looks the sprite up at each call, because the same button switches between its normal and
  // disabled pictures during the test.
  auto look = [] { return Find("Buy")->GetComponent<tw::Image>()->sprite; };
  // The text counts only while the object is shown, so a hidden refusal reads as empty whatever
  // text it still holds.
  auto why = [] { return Shown("Refusal") ? Find("Refusal")->GetComponent<tw::Text>()->text : std::string(); };
  const int price = static_cast<int>(Item(Upgrade::Deal).money);

  // With a price of 200 this would leave 100 coins in hand and 100 missing. Taking half makes the
  // shortfall differ from a plain 1, so the message has to compute it.
  const int short_ = price / 2;
  ASSERT_GT(short_, 0);
  SetGold(price - short_);
  Choose(Upgrade::Deal);
  EXPECT_EQ(look(), disabled);
  EXPECT_EQ(why(), "") << "nothing to say before a press";
  ASSERT_TRUE(Press("Buy"));
  EXPECT_EQ(why(), "Not enough gold: " + std::to_string(short_) + " more needed");
  EXPECT_EQ(Level(Upgrade::Deal), 0);

  // Choosing again forgets the reason; with the gold, Buy looks itself and buys.
  SetGold(price);
  // Pressing the tile that is already chosen still refreshes the button and clears the refusal.
  Choose(Upgrade::Deal);
  EXPECT_EQ(why(), "");
  EXPECT_NE(look(), disabled);
  ASSERT_TRUE(Press("Buy"));
  EXPECT_EQ(Level(Upgrade::Deal), 1);
  EXPECT_EQ(why(), "");
  EXPECT_EQ(look(), disabled) << "the next level costs more than is left";

  const UpgradeData::UpgradeItem& skip = Item(Upgrade::Skip);
  // The level is changed behind the open shop's back, so choosing the tile afterwards has to read
  // it anew.
  DataManager::Instance().SetUpgrade(static_cast<int>(Upgrade::Skip), skip.max);
  // Ample gold leaves the maximum level as the one possible reason for the refusal.
  SetGold(1 << 30);
  Choose(Upgrade::Skip);
  EXPECT_EQ(look(), disabled) << "at its highest level whatever the gold";
  ASSERT_TRUE(Press("Buy"));
  EXPECT_EQ(why(), "Already at its highest level");
  EXPECT_EQ(Gold(), 1 << 30);

  tw::Localization::SetLanguage("German");
  // The purchase above raised this level to 1 and so doubled the price. Back at 0, price is the
  // right cost again and one coin is missing.
  DataManager::Instance().SetUpgrade(static_cast<int>(Upgrade::Deal), 0);
  SetGold(price - 1);
  Open("UpgradeScene");
  Choose(Upgrade::Deal);
  ASSERT_TRUE(Press("Buy"));
  EXPECT_EQ(why(), "Nicht genug Gold: noch 1 nötig");
  tw::Localization::SetLanguage("English");
}

TEST_F(UpgradeShopTest, PricesDoubleAndTheResetRefundsExactlyWhatWasPaid) {
  const int money = Item(Upgrade::Deal).money;
  // Three levels cost 1 + 2 + 4 = 7 times the base price, so the balance reaches zero exactly on
  // the third purchase.
  SetGold(money + 2 * money + 4 * money);
  Choose(Upgrade::Deal);
  EXPECT_TRUE(Shown("Buy"));
  // The label is checked before each purchase, which means it must already show the price of the
  // next level after the previous one was bought.
  for (int paid : {money, 2 * money, 4 * money}) {
    EXPECT_EQ(Shop().buyButtonText->text, std::to_string(paid));
    const int before = Gold();
    Shop().PurchaseUpgrade();
    EXPECT_EQ(Gold(), before - paid);
  }
  EXPECT_EQ(Gold(), 0) << "buying with exactly the price leaves nothing";
  EXPECT_EQ(Level(Upgrade::Deal), 3);
  EXPECT_EQ(Shop().Tile(1)->gauge, 3);
  EXPECT_EQ(Shop().levelText->text, "Level 3 of " + std::to_string(Item(Upgrade::Deal).max));
  // The reset pays back the sum of the rising prices, 7 * money, and not three times the base
  // price.
  Shop().InitUpgrades();
  EXPECT_EQ(Gold(), 7 * money);
  EXPECT_EQ(Level(Upgrade::Deal), 0);
  EXPECT_EQ(Shop().Tile(1)->gauge, 0);
}

TEST_F(UpgradeShopTest, BuyingWithTooLittleGoldOrBeforeAnyChoiceOnlyClicks) {
  SetGold(5000);
  // No tile has been chosen yet, so with 5000 coins in hand the missing choice alone must stop the
  // purchase.
  Shop().PurchaseUpgrade();
  EXPECT_EQ(Gold(), 5000) << "buy before any tile is chosen";
  SetGold(Item(Upgrade::Armor).money - 1);
  Choose(Upgrade::Armor);
  // Placed after Choose, so that the sounds of selecting the tile do not count as those of the
  // refused purchase.
  Hush();
  Shop().PurchaseUpgrade();
  EXPECT_EQ(Gold(), Item(Upgrade::Armor).money - 1);
  EXPECT_EQ(Level(Upgrade::Armor), 0);
  ASSERT_FALSE(Heard().empty());
  EXPECT_EQ(Heard().back(), "Click");
  EXPECT_FALSE(HeardClip("upgradebutton"));
}

TEST_F(UpgradeShopTest, TheLastLevelShowsTheMaximumAndPaysItsAchievementOnce) {
  const UpgradeData::UpgradeItem item = Item(Upgrade::Skip);
  // The full cost of reaching the maximum. With exactly this much gold, the purchases alone end at
  // zero.
  const int64_t all = UpgradeData::CostOfLevels(item.money, item.max);
  const std::string* id = AchievementIds::Find("achievement_complete_upgrading_skip");
  ASSERT_NE(id, nullptr);
  SetGold(static_cast<int>(all));
  Choose(Upgrade::Skip);
  for (int i = 0; i < item.max; ++i) Shop().PurchaseUpgrade();
  EXPECT_EQ(Level(Upgrade::Skip), item.max);
  EXPECT_TRUE(Shop().buyButtonTextMax->activeSelf());
  EXPECT_FALSE(Shop().buyButtonText->gameObject().activeSelf());
  EXPECT_TRUE(Shop().Tile(15)->ShowsComplete());
  EXPECT_EQ(Flag("Achievement_" + *id), 1);
  // The levels used up the whole starting sum, so whatever is left must have come from the
  // achievement.
  const int reward = Gold();  // what the achievement paid
  Shop().PurchaseUpgrade();
  EXPECT_EQ(Level(Upgrade::Skip), item.max) << "never past the maximum";
  EXPECT_EQ(Gold(), reward);
  // The chosen tile survives the reset, so the purchases below need no new choice. The refund adds
  // the full cost and the rebuy takes it again, which leaves the reward unless it is paid twice.
  Shop().InitUpgrades();
  for (int i = 0; i < item.max; ++i) Shop().PurchaseUpgrade();
  EXPECT_EQ(Gold(), reward) << "the rebuy costs what the refund paid, and the achievement pays once";
}

TEST_F(UpgradeShopTest, CompletingEachUpgradeUnlocksItsOwnAchievement) {
  // Ordered by upgrade index, with suffixes[i - 1] belonging to upgrade i: "damage" goes with 1
  // and "skip" with 15. Reordering the upgrades means reordering this list.
  const char* suffixes[] = {"damage",          "defense",          "max_hp",     "regeneration",
                            "attack_cooldown", "projectile_size",  "projectile_speed", "projectile_duration",
                            "projectile_amount", "movespeed",      "magnet",     "exp",
                            "gold_fanatic",    "refresh",          "skip",       "luck"};
  // Has to cover every level of all sixteen upgrades; running short would leave a level unbought
  // and its flag at 0.
  SetGold(1'000'000);
  for (int i = 1; i <= 16; ++i) {
    const std::string* id = AchievementIds::Find(std::string("achievement_complete_upgrading_") + suffixes[i - 1]);
    ASSERT_NE(id, nullptr) << suffixes[i - 1];
    Shop().Tile(i)->ButtonPressed();
    for (int level = 0; level < Shop().data->Item(i)->max; ++level) {
      // Checked before each purchase including the last, so the flag may turn to 1 only with the
      // purchase that reaches the maximum.
      EXPECT_EQ(Flag("Achievement_" + *id), 0) << "not before the last level of " << suffixes[i - 1];
      Shop().PurchaseUpgrade();
    }
    EXPECT_EQ(Flag("Achievement_" + *id), 1) << suffixes[i - 1];
  }
}

// A level above what the shop sells (an edited profile, another version's) counts as the
// highest level, in the shop as in a run, and is reported once.
TEST_F(UpgradeShopTest, AStoredLevelAboveTheMaximumIsHeldToItAndNeverBoughtFurther) {
  const int max = Item(Upgrade::Luck).max;
  DataManager::Instance().SetUpgrade(static_cast<int>(Upgrade::Luck), max + 1);
  // The largest balance rules out a lack of gold as the reason why nothing is bought.
  SetGold(std::numeric_limits<int32_t>::max());
  // Starts before the scene opens, because reading the stored level is what triggers the report.
  tw::LogCapture log;
  Open("UpgradeScene");
  UpgradeButton* tile = Shop().Tile(16);
  EXPECT_EQ(tile->gauge, max);
  // Maxed for the buy button, so maxed for the frame too: one rule for both.
  EXPECT_TRUE(tile->ShowsComplete());
  EXPECT_EQ(tile->frameImage->sprite, tile->completeFrame);
  EXPECT_EQ(tile->insideImage->sprite, tile->completeInside);
  // Handed a level past its marks, the tile still asks the buy button's rule.
  tile->SetGauge(max + 1);
  // The gauge alone can no longer tell that the tile is complete, since its value has gone past
  // the maximum; the answer has to come from the level rule.
  EXPECT_TRUE(tile->ShowsComplete());
  EXPECT_EQ(tile->frameImage->sprite, tile->completeFrame);
  // The dot is brought up to date as frames run, so one is needed before looking at it.
  Frames(1);
  EXPECT_FALSE(tile->redDot->activeSelf()) << "nothing left to buy, so no dot";
  Choose(Upgrade::Luck);
  EXPECT_TRUE(Shop().buyButtonTextMax->activeSelf());
  EXPECT_FALSE(Shop().buyButtonText->gameObject().activeSelf());
  Shop().PurchaseUpgrade();
  // Two views of one value: the game counts the level as max, while the preferences below still
  // hold max + 1.
  EXPECT_EQ(Level(Upgrade::Luck), max);
  EXPECT_EQ(tw::PlayerPrefs::GetInt("Upgrade_Luck"), max + 1) << "the stored value is left as it is";
  EXPECT_EQ(Gold(), std::numeric_limits<int32_t>::max());
  // Reported once a run of the game (an earlier test may have seen it first), not once a read.
  size_t reports = 0;
  // Each search begins one character after the last hit, so repeated mentions are counted and the
  // loop ends when no more are found.
  for (size_t at = log.Errors().find("Upgrade_Luck"); at != std::string::npos; at = log.Errors().find("Upgrade_Luck", at + 1)) {
    ++reports;
  }
  EXPECT_LE(reports, 1u) << log.Errors();
}

TEST_F(UpgradeShopTest, TheDotMarksExactlyTheAffordableTiles) {
  // With no level bought, a tile's price is its base money. The expected dots are worked out from
  // the data below, so other upgrades at or under this price must show one too.
  const int cheapest = Item(Upgrade::ItemArea).money;
  SetGold(cheapest);
  Open("UpgradeScene");
  Frames(1);
  for (int i = 1; i <= 16; ++i) {
    const UpgradeButton* tile = Shop().Tile(i);
    EXPECT_EQ(tile->redDot->activeSelf(), Shop().data->Item(i)->money <= cheapest) << tile->upgradeName;
  }
}

TEST_F(UpgradeShopTest, APurchaseWhoseSaveFailsChangesNothingNowOrAfterARestart) {
  SetGold(10000);
  Choose(Upgrade::Money);
  // Another connection holds the database's write lock: the purchase's single save cannot go
  // through, while reads still can.
  const std::string db = tw::PlayerPrefs::Store().Path().string();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
  // An immediate transaction takes the write lock at once, without having to write anything first.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    tw::LogCapture log;
    Shop().PurchaseUpgrade();
  }
  // The values in memory must be back to what they were as well; gold taken or a level granted
  // here would differ from the disk until the next launch.
  EXPECT_EQ(Gold(), 10000);
  EXPECT_EQ(Level(Upgrade::Money), 0);
  // The lock is given up before the profile is reopened, so the reads below meet a free database.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The process dies here; what is on disk is what the next launch sees.
  tw::PlayerPrefs::Close();
  // Opening the same profile again makes the checks below read stored data instead of values left
  // in memory.
  tw::PlayerPrefs::Open(dir_ / "profile");
  EXPECT_EQ(tw::PlayerPrefs::GetInt("Gold", 0), 10000);
  EXPECT_EQ(tw::PlayerPrefs::GetInt("Upgrade_Money", 0), 0);
}

TEST_F(UpgradeShopTest, APurchaseIsOnDiskTheMomentItIsMade) {
  SetGold(10000);
  Choose(Upgrade::Money);
  Shop().PurchaseUpgrade();
  // Worked out from the balance in memory before the store closes, then compared with what is
  // found on disk.
  const int paid = 10000 - Gold();
  tw::PlayerPrefs::Close();  // a crash right after: nothing more is saved
  tw::PlayerPrefs::Open(dir_ / "profile");
  EXPECT_EQ(tw::PlayerPrefs::GetInt("Gold", 0), 10000 - paid);
  EXPECT_EQ(tw::PlayerPrefs::GetInt("Upgrade_Money", 0), 1);
}

TEST_F(UpgradeShopTest, RefundsStopAtTheLargestBalance) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  DataManager& dm = DataManager::Instance();
  SetGold(kTop - 10);
  dm.SetUpgrade(1, 40);  // a level no one could have bought, from a damaged or edited profile
  // The refund is 200 * (2^40 - 1), about 2.2e14. That fits in 64 bits but is far above a 32-bit
  // balance, and just 10 coins of room are left, so the sum has to stop at kTop without wrapping
  // round.
  ASSERT_TRUE(dm.RefundUpgrade(1, UpgradeData::CostOfLevels(200, 40)));
  EXPECT_EQ(Gold(), kTop);
  EXPECT_EQ(dm.GetUpgrade(1), 0);
  EXPECT_FALSE(dm.PurchaseUpgrade(2, -5)) << "a negative price never pays the buyer";
  // A negative refund must be turned down too, or it would take gold away.
  EXPECT_FALSE(dm.RefundUpgrade(2, -5));
  EXPECT_EQ(Gold(), kTop);
}

TEST_F(UpgradeShopTest, BackReturnsToTheMenuWithAClick) {
  Shop();
  Tap(tw::Key::Escape);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
}

// The numbers of a run's stat sheet that the upgrades touch.
struct Sheet {
  // Plain copies, so the first run's numbers remain after its scene has given way to the shop and
  // the second run.
  float damageAdjust, heal, coolAdjust, projectileSize, projectileSpeed, projectileDuration, itemArea, expAdjust,
      goldAdjust, luck, speed, MaxHP;
  int playerArmor, projectileNumber, rerollRest, skipRest;
};

// The values are matched to the fields of Sheet by position. Most are floats, so two in the wrong
// order would still compile and quietly compare the wrong stats; change both lists together. Speed
// and MaxHP come from the player, the others from the game manager.
Sheet Capture(const GameManager& gm, const Player& p) {
  return {gm.damageAdjust, gm.heal,     gm.coolAdjust, gm.projectileSize, gm.projectileSpeed, gm.projectileDuration,
          gm.itemArea,     gm.expAdjust, gm.goldAdjust, gm.luck,          p.speed,            p.MaxHP,
          gm.playerArmor,  gm.projectileNumber, gm.rerollRest, gm.skipRest};
}

// A level bought in the shop changes the next run's stat sheet exactly as its upgrade says.
TEST_F(UpgradeShopTest, ALevelOfEachUpgradeChangesTheNextRun) {
  Select("Farmer", PlayerKind::Farmer);
  GameManager& first = StartRun();
  // Taken before any level is bought, as the baseline for the second run. Both runs use the same
  // hero, so the hero's own adjustments cancel out in the differences.
  const Sheet base = Capture(first, ThePlayer());
  const float baseSpeed = base.speed, baseMaxHP = base.MaxHP;

  SetGold(1'000'000);
  for (int i = 1; i <= 16; ++i) {
    // The first Shop() call leaves the run for the shop; later ones find it open and keep it.
    Shop().Tile(i)->ButtonPressed();
    Shop().PurchaseUpgrade();
    // Fatal, because a purchase that failed would otherwise show up later as a puzzling difference
    // in the stats.
    ASSERT_EQ(DataManager::Instance().GetUpgrade(i), 1) << DataManager::GetUpgradeName(i);
  }
  Select("Farmer", PlayerKind::Farmer);
  GameManager& gm = StartRun();
  EXPECT_NEAR(gm.damageAdjust - base.damageAdjust, 0.05f, 1e-5);
  EXPECT_EQ(gm.playerArmor - base.playerArmor, 1);
  // Health grows by a factor, unlike the others here, which add a fixed amount: a base of 100
  // would become 110.
  EXPECT_FLOAT_EQ(ThePlayer().MaxHP, baseMaxHP * 1.1f);
  EXPECT_NEAR(gm.heal - base.heal, 0.1f, 1e-5);
  // The cool-down level lowers its value, so the expected difference is negative.
  EXPECT_NEAR(gm.coolAdjust - base.coolAdjust, -0.02f, 1e-5);
  EXPECT_NEAR(gm.projectileSize - base.projectileSize, 0.05f, 1e-5);
  EXPECT_NEAR(gm.projectileSpeed - base.projectileSpeed, 0.1f, 1e-5);
  EXPECT_NEAR(gm.projectileDuration - base.projectileDuration, 0.1f, 1e-5);
  EXPECT_EQ(gm.projectileNumber - base.projectileNumber, 1);
  // Speed rises by a flat 0.1 whatever the hero's base speed, so it is compared as a difference
  // and not as a ratio.
  EXPECT_NEAR(ThePlayer().speed - baseSpeed, 0.1f, 1e-5);
  EXPECT_NEAR(gm.itemArea - base.itemArea, 0.3f, 1e-5);
  EXPECT_NEAR(gm.expAdjust - base.expAdjust, 0.02f, 1e-5);
  EXPECT_NEAR(gm.goldAdjust - base.goldAdjust, 2 * 0.05f, 1e-5) << "the Money level is doubled with the default";
  EXPECT_EQ(gm.rerollRest - base.rerollRest, 1);
  EXPECT_EQ(gm.skipRest - base.skipRest, 1);
  EXPECT_NEAR(gm.luck - base.luck, 0.1f, 1e-5);
}

}  // namespace
}  // namespace frontend_test
