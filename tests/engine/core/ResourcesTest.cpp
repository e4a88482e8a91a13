/*
 * Builds two resource roots in a temporary folder and checks which file a name finds and that no
 * name leads outside them. The roots are shared by the whole process, so the fixture saves the
 * current list, works with its own, and puts the saved one back in its old order.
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
    saved = Resources::Roots();
    Resources::ClearRoots();
    base = fs::temp_directory_path() / ("tw_res_" + std::to_string(::getpid()));
    fs::create_directories(base / "game" / "data");
    fs::create_directories(base / "mod" / "data");
    std::ofstream(base / "game" / "data" / "Characters.csv") << "game";
    std::ofstream(base / "mod" / "data" / "Characters.csv") << "mod";
    std::ofstream(base / "mod" / "data" / "Maps.json") << "{}";
    // Lies beside the roots and really exists, so a path that climbed out would find it.
    std::ofstream(base / "secret.txt") << "no";
    // Added first, so its Characters.csv wins over the one in mod, while Maps is found only in the
    // second root.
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

}  // namespace
}  // namespace tw
