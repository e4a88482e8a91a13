#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

// A text the table did not hold shows its own term ("Relic_Hat_Name", "Tip4"): on a finished
// screen every word comes from the table or from the screen itself.
class FrontEndTextsTest : public HandDrivenTest {
 protected:
  /// "Relic_Hat_Name", "Map_Moor_Name", "Tip4": a capital, then letters, digits and underscores
  /// with at least one underscore; or "Tip" and a number.
  static bool LooksLikeATerm(const std::string& s) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    if (s.size() > 3 && s.starts_with("Tip") &&
        std::all_of(s.begin() + 3, s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
      return true;
    }
    return !s.empty() && std::isupper(static_cast<unsigned char>(s[0])) != 0 && std::all_of(s.begin(), s.end(), word) &&
           s.find('_') != std::string::npos && s.back() != '_';
  }

  /// Every text of the scene now up, shown or hidden (popups, locked tiles), that reads like a
  /// term the table does not hold.
  static std::vector<std::string> RawTerms() {
    std::vector<std::string> raw;
    for (const auto& o : tw::World::Get().objects()) {
      if (o->destroying()) continue;
      for (const auto& c : o->components()) {
        const auto* t = dynamic_cast<const tw::Text*>(c.get());
        if (t != nullptr && LooksLikeATerm(t->text)) raw.push_back(o->name() + ": " + t->text);
      }
    }
    return raw;
  }
};

TEST_F(FrontEndTextsTest, EveryFrontEndScreenFindsAllItsTerms) {
  Select("Priestess", PlayerKind::Priestess);
  DataManager::Instance().timeElased = 1200.5f;
  for (const std::string scene : {"MainMenuScene", "CharacterScene", "MapScene", "UpgradeScene", "AchievementScene",
                                  "CollectionScene", "ModsScene", "ResultScene", "LoadingScene"}) {
    // The loading screen gives way to the run within a few frames: one is enough to fill it.
    tw::SceneManager::LoadScene(scene);
    Frames(scene == "LoadingScene" ? 1 : 3);
    ASSERT_EQ(tw::SceneManager::ActiveScene(), scene);
    const std::vector<std::string> raw = RawTerms();
    EXPECT_TRUE(raw.empty()) << scene << " shows " << raw.size() << " untranslated terms, first: " << raw.front();
  }
}

TEST_F(FrontEndTextsTest, EveryFrontEndScreenFindsAllItsTermsInGerman) {
  tw::Localization::SetLanguage("German");
  Select("Priestess", PlayerKind::Priestess);
  DataManager::Instance().timeElased = 1200.5f;
  for (const std::string scene : {"MainMenuScene", "CharacterScene", "MapScene", "UpgradeScene", "AchievementScene",
                                  "CollectionScene", "ModsScene", "ResultScene"}) {
    tw::SceneManager::LoadScene(scene);
    Frames(3);
    ASSERT_EQ(tw::SceneManager::ActiveScene(), scene);
    const std::vector<std::string> raw = RawTerms();
    EXPECT_TRUE(raw.empty()) << scene << " shows " << raw.size() << " untranslated terms, first: " << raw.front();
  }
  tw::SceneManager::LoadScene("MainMenuScene");
  Frames(3);
  const tw::GameObject* start = tw::World::Get().Find("StartButton");
  ASSERT_NE(start, nullptr);
  const tw::Text* label = start->GetComponentInChildren<tw::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, tw::Localization::Get("UI_Start"));
  EXPECT_NE(label->text, "Start") << "the title screen's buttons speak German";
}

TEST_F(FrontEndTextsTest, EveryLoadingTipIsInTheTable) {
  for (int i = 1; i <= 9; ++i) EXPECT_TRUE(tw::Localization::Has("Tip" + std::to_string(i))) << i;
}

}  // namespace
}  // namespace frontend_test
