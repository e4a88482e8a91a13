// A run played in a real window (under Xvfb), with key presses put into the window's event queue
// at an uneven frame rate, plays again headless to the same summary.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "engine/core/Localization.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/Locales.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Register.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/Game.h"
#include "game/profile/RunTape.h"
#include "game/replays/Replays.h"
#include "game/run/RunCommandLine.h"
#include "tests/TestFolders.h"
#include "tests/engine/sdl/DriverAllocations.h"

namespace {

namespace fs = std::filesystem;

void Boot() {
  tw::Engine::Reset();
  tw::test::UseShippedAssets();
  tw::Localization::Clear();
  tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  tw::Localization::SetLanguage("English");
  tw::SetStandInLocales({});
  tw::RegisterEngineComponents();
  game::Register();
}

void PushKey(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
}

TEST(ReplayWindow, AWindowedRunAtAnUnevenFrameRatePlaysAgainHeadless) {
  const fs::path dir = tw::test::FreshTestFolder("tw-replay-window");
  tw::PlayerPrefs::Open(dir / "profile");
  Boot();
  Replay r;
  {
    // The window's drivers keep allocations of their own; the headless half below is leak-checked.
    twtest::DriverAllocations drivers;
    tw::SdlPlatform window;
    tw::SdlOptions o;
    o.width = 640;
    o.height = 360;
    o.fixedStep = true;
    o.audio = false;
    o.icon.clear();
    ASSERT_TRUE(window.Open(o));
    tw::Engine::SetPlatform(&window);
    ASSERT_TRUE(ConfigureRunFromCommandLine("Priestess", "Moor", false, false, "none", true));
    tw::Random::InitState(4);
    tw::SceneManager::LoadScene("GameScene");
    // Frames from 1 ms to 45 ms apart (about 22 to 1000 a second), so some frames step
    // several times and some not at all; keys go in by frame, not by step.
    const int gaps[] = {4, 25, 9, 45, 1, 16, 33, 2};
    struct Press {
      int frame;
      SDL_Keycode key;
      bool down;
    };
    const Press presses[] = {{10, SDLK_RIGHT, true}, {60, SDLK_UP, true}, {90, SDLK_RIGHT, false}, {130, SDLK_UP, false},
                             {140, SDLK_e, true},    {141, SDLK_e, false}, {150, SDLK_ESCAPE, true}, {151, SDLK_ESCAPE, false},
                             {200, SDLK_ESCAPE, true}, {201, SDLK_ESCAPE, false}, {230, SDLK_LEFT, true}, {255, SDLK_LEFT, false},
                             {260, SDLK_q, true},    {261, SDLK_q, false}, {265, SDLK_DOWN, true}, {290, SDLK_DOWN, false}};
    size_t next = 0;
    for (int frame = 0; frame < 300; ++frame) {
      while (next < std::size(presses) && presses[next].frame == frame) {
        PushKey(presses[next].key, presses[next].down);
        ++next;
      }
      tw::Engine::Frame();
      SDL_Delay(static_cast<Uint32>(gaps[frame % std::size(gaps)]));
    }
    Replays::FinishRun();
    std::string error;
    ASSERT_TRUE(Replays::Read(Replays::LastFile(), r, error)) << error;
    tw::Engine::Reset();
    tw::Engine::SetPlatform(nullptr);
  }
  EXPECT_TRUE(r.windowed);
  EXPECT_GT(r.moves.size(), 3u) << "the arrows walked";
  EXPECT_GT(r.steps, 200u);
  const auto pauses = std::count_if(r.events.begin(), r.events.end(),
                                    [](const RunTape::Event& e) { return e.kind == RunTape::Kind::PauseKey; });
  EXPECT_GE(pauses, 1) << "Escape paused the run";

  // Played headless, as `tarnwick replay FILE --check` does.
  Boot();
  tw::HeadlessPlatform headless;
  tw::Engine::SetPlatform(&headless);
  std::string error;
  const std::optional<nlohmann::json> played = Replays::PlayToEnd(r, error);
  ASSERT_TRUE(played.has_value()) << error;
  EXPECT_EQ(Replays::Differences(r.summary, *played), "");
  tw::Engine::Reset();
  tw::Engine::SetPlatform(nullptr);
  RestoreCommandLineBot({});
  tw::PlayerPrefs::Close();
  fs::remove_all(dir);
}

}  // namespace
