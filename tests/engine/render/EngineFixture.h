#pragma once
#include <functional>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/runtime/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/GeneratedAtlas.h"
#include "engine/runtime/Register.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Template.h"
#include "engine/ui/UISystem.h"

namespace twtest {

/// A backend for tests: fixed 1/60 s frames whose input is whatever the test writes.
class ScriptedPlatform : public tw::Platform {
 public:
  std::function<void(tw::InputState&)> next;
  float FrameSeconds() override { return 1.0f / 60.0f; }
  void PollEvents() override {
    if (next) next(tw::Input::State());
    next = nullptr;
  }
  void Present() override {}
  bool QuitRequested() const override { return false; }
  bool IsHeadless() const override { return true; }
};

/// A clean engine with the engine's components registered and a generated atlas ("T/...").
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::Engine::Reset();
    tw::UISystem::Clear();
    tw::Sprites::Clear();
    tw::AudioClip::ClearAll();
    tw::AudioDevice::Set(&audio);
    tw::RegisterEngineComponents();
    tw::AddGeneratedAtlas("T/");
    tw::Engine::SetPlatform(&platform);
  }
  void TearDown() override {
    tw::Engine::Reset();
    tw::UISystem::Clear();
    tw::AudioDevice::Set(nullptr);
    tw::Engine::SetPlatform(nullptr);
  }
  /// Runs one frame with `input` applied at its start.
  void Frame(std::function<void(tw::InputState&)> input = {}) {
    platform.next = std::move(input);
    tw::Engine::Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  ScriptedPlatform platform;
  tw::RecordingAudioDevice audio;
};

}  // namespace twtest
