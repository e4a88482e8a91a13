#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace frontend_test {
namespace {

// A text the table did not hold shows its own term ("Relic_Hat_Name", "Tip4"): on a finished
// screen every word comes from the table or from the screen itself.
class FrontEndTextsTest : public FrontendTest {
 protected:
  /// Every text of the scene now up, shown or hidden (popups, locked tiles), that reads like a
  /// term the table does not hold.
  static std::vector<std::string> RawTerms() {
    static const std::regex term(R"(^([A-Z][A-Za-z0-9]*_[A-Za-z0-9_]+|Tip[0-9]+)$)");
    std::vector<std::string> raw;
    for (const auto& o : tw::World::Get().objects()) {
      if (o->destroying()) continue;
      for (const auto& c : o->components()) {
        const auto* t = dynamic_cast<const tw::Text*>(c.get());
        if (t != nullptr && std::regex_match(t->text, term)) raw.push_back(o->name() + ": " + t->text);
      }
    }
    return raw;
  }
};

TEST_F(FrontEndTextsTest, EveryFrontEndScreenFindsAllItsTerms) {
  Select("Priestess", PlayerKind::Priestess);
  DataManager::Instance().timeElased = 1200.5f;
  for (const std::string scene : {"MainMenuScene", "CharacterScene", "MapScene", "UpgradeScene", "AchievementScene",
                                  "CollectionScene", "ResultScene", "LoadingScene"}) {
    // The loading screen gives way to the run within a few frames: one is enough to fill it.
    tw::SceneManager::LoadScene(scene);
    Frames(scene == "LoadingScene" ? 1 : 3);
    ASSERT_EQ(tw::SceneManager::ActiveScene(), scene);
    const std::vector<std::string> raw = RawTerms();
    EXPECT_TRUE(raw.empty()) << scene << " shows " << raw.size() << " untranslated terms, first: " << raw.front();
  }
}

TEST_F(FrontEndTextsTest, EveryLoadingTipIsInTheTable) {
  for (int i = 1; i <= 9; ++i) EXPECT_TRUE(tw::Localization::Has("Tip" + std::to_string(i))) << i;
}

}  // namespace
}  // namespace frontend_test
