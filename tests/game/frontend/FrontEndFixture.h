#pragma once
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/World.h"
#include "game/frontend/ScriptPlayer.h"
#include "tests/game/run/RunFixture.h"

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

  /// The clips started since the last Hush() (or the test's start), by name, oldest first: what a
  /// player would have heard, effects and music alike.
  std::vector<std::string> Heard() const {
    std::vector<std::string> names;
    const auto* rec = dynamic_cast<const tw::RecordingAudioDevice*>(&tw::AudioDevice::Current());
    if (rec == nullptr) return names;
    for (const auto& v : rec->Voices()) {
      if (v.id > hushedAt_ && v.clip != nullptr) names.push_back(v.clip->name);
    }
    return names;
  }
  void Hush() {
    const auto* rec = dynamic_cast<const tw::RecordingAudioDevice*>(&tw::AudioDevice::Current());
    hushedAt_ = rec != nullptr && !rec->Voices().empty() ? rec->Voices().back().id : 0;
  }
  bool HeardClip(std::string_view clip) const {
    for (const std::string& n : Heard()) {
      if (n == clip) return true;
    }
    return false;
  }

  std::string output_;

 private:
  tw::VoiceId hushedAt_ = 0;
};

}  // namespace frontend_test
