#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace tw::test {

/// Every line a Tracer (or a test) writes, in order: "A:Awake", "B:Update", ...
inline std::vector<std::string>& Trace() {
  static std::vector<std::string> lines;
  return lines;
}

/// Writes each lifecycle call it receives into Trace(), prefixed by `label` (the object's name
/// when the label is empty).
class Tracer : public Component {
 public:
  std::string label;
  TW_SETTINGS(label)

  int updates = 0;

 protected:
  void Write(const char* what) {
    Trace().push_back((label.empty() ? gameObject().name() : label) + ":" + what);
  }
  void Awake() override { Write("Awake"); }
  void OnEnable() override { Write("OnEnable"); }
  void Start() override { Write("Start"); }
  void Update() override {
    ++updates;
    Write("Update");
  }
  void OnDisable() override { Write("OnDisable"); }
  void OnDestroy() override { Write("OnDestroy"); }
};

/// A clean engine on the headless backend for every test: no objects, clock at zero, time scale
/// 1, a fixed seed, and the test components registered.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Engine::SetPlatform(&platform);
    Random::InitState(12345);
    Templates::Clear();
    Trace().clear();
    ComponentRegistry::Add<Tracer>("Tracer");
  }
  void TearDown() override {
    Engine::Reset();
    Engine::SetPlatform(nullptr);
    Templates::Clear();
    Trace().clear();
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame();
  }
  /// Trace lines written since the last call.
  static std::vector<std::string> TakeTrace() {
    std::vector<std::string> out;
    out.swap(Trace());
    return out;
  }

  HeadlessPlatform platform;
};

}  // namespace tw::test
