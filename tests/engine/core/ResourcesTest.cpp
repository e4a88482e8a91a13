/*
 * Checks how Resources finds files under an ordered list of root folders, and what its content
 * hash depends on. Each test works in a temporary tree with a game and a mod root, added in that
 * order, so the game's file wins where both have one. The roots are shared by the whole process,
 * so the fixture puts the earlier ones back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Resources.h"

namespace tw {
namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    // Must be read before ClearRoots, as TearDown adds these back in the same order.
    saved = Resources::Roots();
    Resources::ClearRoots();
    // The process id keeps test processes that run at the same time out of each other's folders.
    base = fs::temp_directory_path() / ("tw_res_" + std::to_string(::getpid()));
    fs::create_directories(base / "game" / "data");
    fs::create_directories(base / "mod" / "data");
    std::ofstream(base / "game" / "data" / "Characters.csv") << "game";
    std::ofstream(base / "mod" / "data" / "Characters.csv") << "mod";
    std::ofstream(base / "mod" / "data" / "Maps.json") << "{}";
    // Lies beside the two roots and inside neither, so "../secret.txt" from either root would
    // reach a file that really exists.
    std::ofstream(base / "secret.txt") << "no";
    Resources::AddRoot((base / "game").string());
    Resources::AddRoot((base / "mod").string());
  }
  void TearDown() override {
    Resources::ClearRoots();
    for (const auto& r : saved) Resources::AddRoot(r);
    std::filesystem::remove_all(base);
  }
  std::vector<std::string> saved;
  std::filesystem::path base;
};

TEST_F(ResourcesTest, FindsTheFirstRootsFileWithOrWithoutExtension) {
  EXPECT_EQ(Resources::LoadText("Characters"), "game");
  EXPECT_EQ(Resources::LoadText("Characters.csv"), "game");
  // Only the mod has Maps.json, so the search has to go on to the second root.
  EXPECT_EQ(Resources::LoadText("Maps"), "{}");
  EXPECT_FALSE(Resources::LoadText("Nothing"));
  EXPECT_FALSE(Resources::Locate("data/Maps.json").empty());
  EXPECT_TRUE(Resources::Locate("data/Nope.json").empty());
}

TEST_F(ResourcesTest, NeverClimbsOutOfTheRoots) {
  EXPECT_FALSE(Resources::LoadText("../secret.txt"));
  EXPECT_FALSE(Resources::LoadText("../../secret"));
  EXPECT_FALSE(Resources::LoadText("/etc/passwd"));
  EXPECT_FALSE(Resources::LoadText(""));
}

TEST_F(ResourcesTest, ContentHashFollowsTheDataAndTemplatesOnly) {
  namespace fs = std::filesystem;
  fs::create_directories(base / "game" / "templates" / "enemies");
  fs::create_directories(base / "game" / "localization");
  std::ofstream(base / "game" / "templates" / "enemies" / "Bat.json") << R"({"speed": 1})";
  std::ofstream(base / "game" / "localization" / "Texts.csv") << "Key,English";
  // Adding the roots again drops any hash kept from before the new folders were written.
  Resources::ClearRoots();
  Resources::AddRoot((base / "game").string());
  Resources::AddRoot((base / "mod").string());
  const std::string first = Resources::ContentHash();
  ASSERT_EQ(first.size(), 64u);
  EXPECT_EQ(Resources::ContentHash(), first);

  struct Change {
    const char* what;
    fs::path file;
    const char* text;
    bool changesHash;
  };
  const Change changes[] = {
      {"a template's number", "game/templates/enemies/Bat.json", R"({"speed": 2})", true},
      {"a table of a later root", "mod/data/Maps.json", R"({"x": 1})", true},
      {"a new table", "game/data/Stage9.csv", "a,b", true},
      {"a text", "game/localization/Texts.csv", "Key,English,German", false},
  };
  // The changes pile up on disk, so each hash is compared with the one just before it and not with
  // the first.
  std::string before = first;
  for (const Change& c : changes) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // hash is taken.
    std::ofstream(base / c.file) << c.text;
    // The hash is kept for a set of roots; the same roots added again work it out afresh.
    Resources::ClearRoots();
    Resources::AddRoot((base / "game").string());
    Resources::AddRoot((base / "mod").string());
    const std::string after = Resources::ContentHash();
    EXPECT_EQ(after != before, c.changesHash) << c.what;
    before = after;
  }

  // The same content elsewhere on disk hashes the same; the same files in another order do not.
  fs::create_directories(base / "moved");
  fs::copy(base / "game", base / "moved" / "game", fs::copy_options::recursive);
  fs::copy(base / "mod", base / "moved" / "mod", fs::copy_options::recursive);
  Resources::ClearRoots();
  Resources::AddRoot((base / "moved" / "game").string());
  Resources::AddRoot((base / "moved" / "mod").string());
  // The expected value is the hash after all four changes, since the copies were made from that
  // state. Only the folder above the roots differs.
  EXPECT_EQ(Resources::ContentHash(), before);
  Resources::ClearRoots();
  // With the mod first, its Characters.csv would win over the game's, so the order of the roots
  // has to count in the hash.
  Resources::AddRoot((base / "moved" / "mod").string());
  Resources::AddRoot((base / "moved" / "game").string());
  EXPECT_NE(Resources::ContentHash(), before);
}

}  // namespace
}  // namespace tw
