// The first play of each of the game's effects in a run: made while the run loads, so that
// play itself never reaches the heap (counted as the simulator counts it; the sanitizer build
// has its own allocator and leaves the counting out).
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/scene/World.h"
#include "tests/engine/render/EngineFixture.h"
#ifdef TW_COUNT_ALLOCATIONS
#include "app/AllocationCounter.h"
#endif

namespace {

using namespace tw;

class FirstPlayTest : public twtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
#ifndef TW_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted in this build";
#endif
    const std::filesystem::path folder = std::filesystem::path(TW_ASSET_DIR) / "sound";
    ASSERT_TRUE(bank.LoadFolder(folder));
    AudioClip::UseSoundBank(&bank);
    for (const std::string& name : bank.Names()) {
      if (!bank.IsMusic(name)) effects.push_back(name);
    }
    ASSERT_GT(effects.size(), 20u);
    // A speaker for each effect, as the run has them on its objects (made before counting).
    for (size_t i = 0; i < effects.size(); ++i) sources.push_back(World::Get().Create("Speaker")->AddComponent<AudioSource>());
  }
  void TearDown() override {
    AudioClip::ClearAll();
    EngineTest::TearDown();
  }
  // Allocations made by looking up and playing `name` the way the run does: as a one-shot, and
  // as the source's own clip.
  static uint64_t AllocationsToPlay(const std::string& name, AudioSource& source) {
#ifdef TW_COUNT_ALLOCATIONS
    const uint64_t before = AllocationCount();
    const AudioClip* clip = AudioClip::Find(name);
    source.PlayOneShot(clip);
    source.clip = clip;
    source.Play();
    return AllocationCount() - before;
#else
    (void)name;
    (void)source;
    return 0;
#endif
  }

  SoundBank bank;
  std::vector<std::string> effects;
  std::vector<AudioSource*> sources;
};

TEST_F(FirstPlayTest, EveryEffectPreparedAtLoadPlaysFirstWithoutAllocating) {
  EXPECT_EQ(AudioClip::PrepareEffects(), static_cast<int>(effects.size()));
  for (size_t i = 0; i < effects.size(); ++i) {
    const std::string& name = effects[i];
    EXPECT_EQ(AllocationsToPlay(name, *sources[i]), 0u) << name;
    ASSERT_FALSE(audio.Voices().empty());
    EXPECT_EQ(audio.Voices().back().clip, AudioClip::Find(name)) << name;
  }
}

TEST_F(FirstPlayTest, AnEffectNotPreparedIsMadeOnItsFirstPlay) {
  // The counter sees the clip being synthesised when nothing made it before.
  const std::string& name = effects.front();
  EXPECT_GT(AllocationsToPlay(name, *sources[0]), 0u) << name;
  EXPECT_EQ(AllocationsToPlay(name, *sources[1]), 0u) << name;
}

}  // namespace
