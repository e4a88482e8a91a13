#pragma once
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/World.h"
#include "app/ScriptPlayer.h"
#include "tests/game/run/RunFixture.h"
#include "engine/core/Localization.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"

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

/// The front-end fixture with the localised texts loaded and the screens driven by hand: scenes by
/// name, buttons pressed by object name, keys and pad buttons as input events.
class HandDrivenTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  }

  /// Loads a scene and runs the frames its screen needs to build itself and lay out.
  void Open(const std::string& scene) {
    tw::SceneManager::LoadScene(scene);
    Frames(3);
  }

  /// The active object of that name in the scene, or null.
  static tw::GameObject* Find(std::string_view name) { return tw::World::Get().Find(name); }

  template <class T>
  static T* FindComponent() {
    return FrontEndTest::Find<T>();
  }

  /// Presses the Button on an object, or on its first child that has one; false when there is none
  /// (or it is hidden).
  static bool Press(std::string_view name) {
    tw::GameObject* o = Find(name);
    if (o == nullptr || !o->activeInHierarchy()) return false;
    tw::Button* b = o->GetComponentInChildren<tw::Button>();
    if (b == nullptr || !b->IsInteractable()) return false;
    b->Press();
    return true;
  }

  static bool Shown(std::string_view name) {
    tw::GameObject* o = Find(name);
    return o != nullptr && o->activeInHierarchy();
  }

  /// One key tap: down this frame, up the next.
  void Tap(tw::Key key) {
    using E = tw::HeadlessPlatform::Event;
    E down;
    down.frame = tw::Time::frameCount + 1;
    down.kind = E::Kind::KeyDown;
    down.key = key;
    platform_.Push(down);
    E up = down;
    up.frame = down.frame + 1;
    up.kind = E::Kind::KeyUp;
    platform_.Push(up);
    Frames(2);
  }

  /// A controller event (d-pad direction, confirm or back) on the next frame.
  void Pad(tw::HeadlessPlatform::Event::Kind kind, tw::NavDirection d = tw::NavDirection::None) {
    tw::HeadlessPlatform::Event e;
    e.frame = tw::Time::frameCount + 1;
    e.kind = kind;
    e.direction = d;
    platform_.Push(e);
    Frames(1);
  }

  static void SetGold(int gold) {
    tw::PlayerPrefs::SetInt("Gold", gold);
    tw::PlayerPrefs::Save();
  }
  static int Gold() { return DataManager::Instance().GetGold(); }
  static int Flag(const std::string& key) { return tw::PlayerPrefs::GetInt(key, 0); }
};

}  // namespace frontend_test

