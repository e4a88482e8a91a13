#pragma once
#include <sstream>
#include <string>

#include "engine/scene/World.h"
#include "game/frontend/ScriptPlayer.h"
#include "tests/game/core/RunFixture.h"

namespace frontend_test {

/// The whole game on the headless backend with an empty profile, driven like a player would.
class FrontEndTest : public core_test::RunTest {
 protected:
  /// Runs a script from the current state; fails the test with the script's message.
  void Play(const std::string& script) {
    ScriptPlayer player;
    std::string error;
    ASSERT_TRUE(player.Load(script, error)) << error;
    std::ostringstream out;
    ASSERT_TRUE(player.Run(platform_, out, error)) << error << "\n" << script;
    output_ += out.str();
  }

  /// Opens a scene and lets it build and start.
  static void Open(const std::string& scene) {
    tw::SceneManager::LoadScene(scene);
    Frames(2);
  }

  template <class T>
  static T* Find() {
    return tw::World::Get().FindObjectOfType<T>();
  }

  std::string output_;
};

}  // namespace frontend_test
