// The mixer-backed device on SDL's dummy driver: it plays to nowhere in real time.
#include <SDL.h>

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/Pcm.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/scene/World.h"
#include "tests/engine/render/EngineFixture.h"
#include "tests/engine/sdl/DriverAllocations.h"

namespace {

using namespace tw;

// One device for the suite: starting SDL's audio again and again makes D-Bus allocate anew.
class SdlAudioTest : public twtest::EngineTest {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    twtest::DriverAllocations drivers;
    shared = new SdlAudioDevice();
    if (!shared->Open()) {
      delete shared;
      shared = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
    SDL_Quit();  // also lets go of the D-Bus connection audio start-up may open
  }
  void SetUp() override {
    EngineTest::SetUp();
    if (shared == nullptr) GTEST_SKIP() << "no audio: " << SDL_GetError();
    AudioDevice::Set(shared);
    Pcm pcm;
    pcm.samples.assign(static_cast<size_t>(pcm.sampleRate / 10), 1000);  // 0.1 s
    shortClip = AudioClip::Add("Short", std::move(pcm));
  }
  void TearDown() override {
    if (shared != nullptr) shared->StopAll();
    EngineTest::TearDown();
  }
  static SdlAudioDevice* shared;
  SdlAudioDevice& device = *shared;
  const AudioClip* shortClip = nullptr;
};

SdlAudioDevice* SdlAudioTest::shared = nullptr;

TEST_F(SdlAudioTest, VoicesPlayPauseResumeAndEnd) {
  const VoiceId v = device.Play(*shortClip, 0.5f, false);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(device.IsPlaying(v));
  device.Pause(v);
  EXPECT_TRUE(device.IsPaused(v));
  EXPECT_FALSE(device.IsPlaying(v));
  SDL_Delay(250);
  EXPECT_TRUE(device.IsPaused(v));  // paused time does not count
  device.Resume(v);
  EXPECT_TRUE(device.IsPlaying(v));
  SDL_Delay(400);
  EXPECT_FALSE(device.IsPlaying(v));
}

TEST_F(SdlAudioTest, LoopsGoOnUntilStoppedAndAFinishedVoiceIsNotConfusedWithItsChannelsNext) {
  const VoiceId loop = device.Play(*shortClip, 1, true);
  SDL_Delay(300);
  EXPECT_TRUE(device.IsPlaying(loop));
  device.Stop(loop);
  EXPECT_FALSE(device.IsPlaying(loop));
  const VoiceId next = device.Play(*shortClip, 1, false);  // likely on the same channel
  EXPECT_NE(next, loop);
  EXPECT_FALSE(device.IsPlaying(loop));
  EXPECT_TRUE(device.IsPlaying(next));
}

TEST_F(SdlAudioTest, ManyOneShotsAllSound) {
  // More than the device's first 32 channels, from sources that each stay within their own limit.
  std::vector<AudioSource*> sources;
  for (int s = 0; s < 3; ++s) sources.push_back(World::Get().Create("S")->AddComponent<AudioSource>());
  for (AudioSource* source : sources) {
    for (int i = 0; i < 27; ++i) source->PlayOneShot(shortClip);
  }
  for (AudioSource* source : sources) EXPECT_EQ(source->oneShotCount(), 27);
  for (AudioSource* source : sources) {
    source->Stop();
    EXPECT_EQ(source->oneShotCount(), 0);
  }
}

}  // namespace
