#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "engine/platform/Locales.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/Register.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/services/GameServices.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/Game.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/profile/CSVReader.h"
#include "game/profile/DataManager.h"
#include "tests/TestFolders.h"

namespace core_test {

namespace fs = std::filesystem;

/// A fresh engine on the headless backend with the shipped assets and templates, an empty profile
/// of its own, and the game registered. `StartRun` loads "GameScene" as the front end would after
/// a selection.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::Engine::Reset();
    tw::Engine::SetPlatform(&platform_);
    dir_ = tw::test::FreshTestFolder("tw-run");
    tw::PlayerPrefs::Open(dir_ / "profile");
    tw::test::UseShippedAssets();
    // The shipped tables, in English whatever the machine's locale.
    tw::Localization::Clear();
    tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
    tw::Localization::SetLanguage("English");
    tw::SetStandInLocales({});
    tw::RegisterEngineComponents();
    game::Register();
  }

  void TearDown() override {
    tw::Engine::Reset();
    tw::Engine::SetPlatform(nullptr);
    tw::Time::timeScale = 1;
    tw::GameServices::Install(nullptr);
    Player::SetAchievementUnlocker(nullptr);
    DataManager::SetAchievementUnlocker(nullptr);
    tw::PlayerPrefs::Close();
    fs::remove_all(dir_);
  }

  /// Selects a character and a map from the shipped tables, as the selection screens do.
  static void Select(const std::string& code, PlayerKind kind, const std::string& map = "Moor", bool hard = false) {
    DataManager& dm = DataManager::Instance();
    ASSERT_TRUE(dm.SelectCharacter(code, kind)) << code;
    ASSERT_TRUE(dm.SelectMap(map, hard)) << map;
  }

  /// A table row from a header and one line of cells.
  static CSVRow Row(const std::string& header, const std::string& cells) {
    const CSVObject t = CSVReader::Read(header + "\n" + cells + "\n");
    EXPECT_EQ(t.dict.size(), 1u);
    return t.dict.empty() ? CSVRow{} : t.dict.front();
  }

  /// Loads "GameScene" and runs frames until its GameManager has built the run and the character
  /// has started.
  GameManager& StartRun() {
    tw::SceneManager::LoadScene("GameScene");
    for (int i = 0; i < 5 && Run() == nullptr; ++i) tw::Engine::Frame();
    // The character is made by the run driver's first update and starts its own part (level 1,
    // starting weapon) on the frame after.
    tw::Engine::Frame();
    GameManager* gm = Run();
    // A test cannot go on without its run; gtest reports the exception as this test's failure.
    if (gm == nullptr) throw std::runtime_error("the run did not start");
    return *gm;
  }

  static GameManager* Run() { return DataManager::Instance().gameManager.Get(); }
  static Player& ThePlayer() { return *Run()->player.Get(); }
  static tw::Vector3 Holder() { return Run()->playerParent->transform().position(); }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) tw::Engine::Frame();
  }

  /// An input event of the keys or the pad on the next frame, then `frames` frames.
  void Send(tw::HeadlessPlatform::Event::Kind kind, tw::NavDirection d = tw::NavDirection::None, int frames = 1) {
    tw::HeadlessPlatform::Event e;
    e.frame = tw::Time::frameCount + 1;
    e.kind = kind;
    e.direction = d;
    platform_.Push(e);
    Frames(frames);
  }

  tw::HeadlessPlatform platform_;
  fs::path dir_;
};

}  // namespace core_test
