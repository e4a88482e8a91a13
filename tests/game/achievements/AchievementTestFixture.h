#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/Register.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/services/GameServices.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"
#include "game/achievements/AchievementAlert.h"
#include "game/achievements/AchievementData.h"
#include "game/achievements/AchievementManager.h"
#include "game/achievements/Register.h"
#include "game/profile/DataManager.h"
#include "game/profile/Register.h"
#include "tests/TestFolders.h"

namespace achievements_test {

namespace fs = std::filesystem;

/// An alert as the player saw it: when it came and went (game time) and what it showed.
struct SeenAlert {
  tw::Liveness::Id id;
  std::string title;
  double appeared = 0;
  double lastSeen = 0;
};

/// A fresh engine on the headless backend, an empty profile in a folder of its own, the shipped
/// assets, and a local game-services stand-in that starts signed out.
class AchievementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::Engine::Reset();
    tw::Engine::SetPlatform(&platform_);
    dir_ = tw::test::FreshTestFolder("tw-ach");
    tw::PlayerPrefs::Open(dir_ / "profile");
    tw::test::UseShippedAssets();
    tw::Localization::Clear();
    tw::RegisterEngineComponents();
    RegisterProfileComponents();
    RegisterAchievementComponents();
    auto services = std::make_unique<tw::LocalGameServices>(dir_ / "services");
    services_ = services.get();
    tw::GameServices::Install(std::move(services));
  }

  void TearDown() override {
    tw::Engine::Reset();
    tw::Engine::SetPlatform(nullptr);
    tw::Time::timeScale = 1;
    tw::GameServices::Install(nullptr);
    DataManager::SetAchievementUnlocker(nullptr);
    tw::PlayerPrefs::Close();
    fs::remove_all(dir_);
  }


  /// Signs the player in to the stand-in (the answer is posted, the state is immediate).
  void SignIn() {
    services_->ManagedInitialize(nullptr);
    ASSERT_TRUE(services_->IsInitialized());
    tw::Engine::Frame();
  }

  static tw::GameObject* MakeCanvas() { return tw::ui::MakeCanvas("Canvas", 10); }

  /// The identifier of an achievement from the shipped table, by its constant's name.
  static std::string Id(const char* constant) {
    const auto* c = AchievementData::Instance().GetAchievementFromConstant(constant);
    EXPECT_NE(c, nullptr) << constant;
    return c != nullptr ? c->key : std::string();
  }
  static int GoldOf(const std::string& id) {
    const auto* c = AchievementData::Instance().GetAchievementFromKey(id);
    return c != nullptr ? c->gold : 0;
  }

  static std::vector<AchievementAlert*> LiveAlerts() {
    std::vector<AchievementAlert*> out;
    for (const auto& o : tw::World::Get().objects()) {
      if (o->destroying() || !o->activeInHierarchy()) continue;
      if (auto* a = o->GetComponent<AchievementAlert>()) out.push_back(a);
    }
    return out;
  }

  /// Runs frames for `seconds` of game time, noting every alert that shows up and the most shown
  /// at once.
  void Watch(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds / tw::HeadlessPlatform::kStep));
    for (int i = 0; i < frames; ++i) {
      tw::Engine::Frame();
      const auto live = LiveAlerts();
      maxAtOnce_ = std::max(maxAtOnce_, live.size());
      for (AchievementAlert* a : live) {
        const auto id = a->gameObject().liveId();
        // The same alert seen again after a gap (a run keeps one for all its alerts) is a new one.
        auto it = std::find_if(seen_.rbegin(), seen_.rend(), [&](const SeenAlert& s) {
          return s.id.slot == id.slot && s.id.generation == id.generation;
        });
        if (it != seen_.rend() && tw::Time::time - it->lastSeen > 1.5 * tw::HeadlessPlatform::kStep) it = seen_.rend();
        if (it == seen_.rend()) {
          seen_.push_back({id, a->text ? a->text->text : std::string("<no text>"), tw::Time::time, tw::Time::time});
        } else {
          it->lastSeen = tw::Time::time;
        }
      }
    }
  }

  tw::HeadlessPlatform platform_;
  tw::LocalGameServices* services_ = nullptr;
  fs::path dir_;
  std::vector<SeenAlert> seen_;
  size_t maxAtOnce_ = 0;
};

}  // namespace achievements_test
