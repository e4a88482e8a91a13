/*
 * Drives the music player and the effect player with synthetic clips and reads the outcome off
 * their audio sources. Music goes through the MusicManager singleton, which takes a tune by name
 * or as a clip; effects go through an AudioClips component, usually built by the Effects helper.
 * The cases set playback that replaces the current clip against one-shots that overlap, and cover
 * unknown names, stored volumes and the loss of the effect player on a scene change.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/audio/AudioClips.h"
#include "game/audio/MusicManager.h"
#include "game/profile/ProfileKeys.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

// Short clips of our own, so the players can be watched without the synthesiser.
const tw::AudioClip* Clip(const std::string& name, float seconds = 1) {
  // The sample count sets the length: at 8000 mono samples a second, 0.1 s comes to 800 samples.
  tw::Pcm pcm;
  pcm.sampleRate = 8000;
  pcm.channels = 1;
  pcm.samples.assign(static_cast<size_t>(8000 * seconds), 100);
  return tw::AudioClip::Add(name, std::move(pcm));
}

class AudioTest : public FrontEndTest {
 protected:
  AudioClips& Effects(std::vector<const tw::AudioClip*> clips) {
    tw::GameObject* o = tw::World::Get().Create("Effects");
    auto* a = o->AddComponent<AudioClips>();
    a->clips = std::move(clips);
    Frames(1);
    return *a;
  }
};

TEST_F(AudioTest, PlayMusicWithTheSameNameDoesNotRestart) {
  MusicManager& m = MusicManager::Instance();
  Clip("tune", 5);
  m.clipList = {"tune"};
  m.PlayMusic("tune");
  Frames(30);
  // Pausing tells the two outcomes apart: a restart would leave the source playing, so one that is
  // still paused was not touched.
  m.PauseMusic();
  m.PlayMusic("tune");
  EXPECT_TRUE(m.audioSource->isPaused()) << "the same clip is left as it is, paused or not";
  m.ResumeMusic();
  EXPECT_TRUE(m.audioSource->isPlaying());
}

TEST_F(AudioTest, PlayMusicWithAnUnknownNameLeavesTheMusicStopped) {
  MusicManager& m = MusicManager::Instance();
  Clip("tune", 5);
  m.clipList = {"tune"};
  m.PlayMusic("tune");
  m.PlayMusic("nothing");
  EXPECT_FALSE(m.audioSource->isPlaying());
}

TEST_F(AudioTest, PlayMusicByClipStartsItOver) {
  MusicManager& m = MusicManager::Instance();
  const tw::AudioClip* a = Clip("tune", 5);
  m.PlayMusic(a);
  Frames(30);
  m.PlayMusic(a);
  EXPECT_EQ(m.audioSource->clip, a);
  EXPECT_TRUE(m.audioSource->isPlaying());
}

TEST_F(AudioTest, VolumesComeFromTheProfileWithTheirDefaults) {
  MusicManager::Instance().Init();
  EXPECT_FLOAT_EQ(MusicManager::Instance().audioSource->volume, 0.7f);
  EXPECT_TRUE(MusicManager::Instance().audioSource->loop);
  AudioClips& fx = Effects({Clip("Click", 0.1f)});
  EXPECT_FLOAT_EQ(fx.gameObject().GetComponent<tw::AudioSource>()->volume, 1.0f);
  // The second player is created after this write, so its volume shows the stored value taking the
  // place of the default 1.0.
  tw::PlayerPrefs::SetFloat(ProfileKeys::soundVolume, 0.3f);
  AudioClips& fx2 = Effects({});
  EXPECT_FLOAT_EQ(fx2.gameObject().GetComponent<tw::AudioSource>()->volume, 0.3f);
}

TEST_F(AudioTest, PlayWithAMissingNameSilencesThePreviousEffect) {
  AudioClips& fx = Effects({Clip("coin", 2)});
  tw::AudioSource* s = fx.gameObject().GetComponent<tw::AudioSource>();
  fx.Play("coin");
  EXPECT_TRUE(s->isPlaying());
  // For Play a missing name is not a no-op: the source stops and its clip is cleared, though
  // "coin" had most of its 2 s left.
  fx.Play("missing");
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->clip, nullptr);
}

TEST_F(AudioTest, OneShotsOverlapAndAMissingOneDoesNothing) {
  AudioClips& fx = Effects({Clip("levelup", 2)});
  tw::AudioSource* s = fx.gameObject().GetComponent<tw::AudioSource>();
  fx.PlayOneShot("levelup");
  fx.PlayOneShot("levelup");
  fx.PlayOneShot("missing");
  // No frame passes between the calls, so both copies are still sounding, and the missing name
  // adds no third.
  EXPECT_EQ(s->oneShotCount(), 2);
}

TEST_F(AudioTest, TwoQuickPlaysLeaveOnlyTheSecond) {
  const tw::AudioClip* second = Clip("b", 2);
  AudioClips& fx = Effects({Clip("a", 2), second});
  fx.Play("a");
  fx.Play("b");
  EXPECT_EQ(fx.gameObject().GetComponent<tw::AudioSource>()->clip, second);
  // A count of zero shows that Play uses the source's single clip, which the second call replaces,
  // and not the one-shots.
  EXPECT_EQ(fx.gameObject().GetComponent<tw::AudioSource>()->oneShotCount(), 0);
}

TEST_F(AudioTest, TheEffectPlayerGoesWithItsScene) {
  Open("MainMenuScene");
  Frames(1);
  EXPECT_NE(AudioClips::Instance(), nullptr);
  // The scene's builder is empty, so nothing in it provides a new effect player.
  tw::SceneManager::Register("Silent", [] {});
  Open("Silent");
  EXPECT_EQ(AudioClips::Instance(), nullptr);
  AudioClips::PlayCurrent("Click");  // nobody to play it: nothing happens
  AudioClips::PlayOneShotCurrent("Click");
}

}  // namespace
}  // namespace frontend_test
