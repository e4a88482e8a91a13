/*
 * Drives an audio source and reads the result back from the recording device of the engine
 * fixture, so sound is checked as a list of voices and not by ear. `SetUp` registers three silent
 * clips of different lengths and puts one source on an object; a test then calls the source, steps
 * frames and compares voices. Time passes only through the frame calls, at 60 frames a second, so
 * a clip's length decides how many frames it lasts. `Playing` leaves out paused voices, while
 * `VoiceOf` can still find them.
 */
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/synth/Wav.h"
#include "engine/core/Log.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "tests/engine/render/EngineFixture.h"

namespace {

using namespace tw;

// A clip of silence `seconds` long.
const AudioClip* Clip(const std::string& name, double seconds, bool music = false) {
  Pcm pcm;
  // The buffer is mono, so the sample count is simply the seconds times the rate; 0.25 s needs a
  // quarter of `sampleRate` samples.
  pcm.samples.assign(static_cast<size_t>(seconds * pcm.sampleRate), 0);
  return AudioClip::Add(name, std::move(pcm), music);
}

class AudioSourceTest : public twtest::EngineTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, since the clips and the speaker are made on top of it.
    EngineTest::SetUp();
    music = Clip("Music", 2, true);
    hit = Clip("Hit", 0.25);
    jingle = Clip("Jingle", 1);
    source = World::Get().Create("Speaker")->AddComponent<AudioSource>();
  }
  const RecordingAudioDevice::Voice& VoiceOf(const AudioClip* clip) {
    // Searches from the newest voice back, because a clip that was played again has more than one
    // voice on record and the tests mean the latest.
    for (auto it = audio.Voices().rbegin(); it != audio.Voices().rend(); ++it) {
      if (it->clip == clip) return *it;
    }
    // Records the failure without ending the test; a reference must still be returned, so the
    // first voice stands in.
    ADD_FAILURE() << "no voice for " << clip->name;
    return audio.Voices().front();
  }
  size_t Playing() const { return audio.Playing().size(); }

  const AudioClip *music, *hit, *jingle;
  AudioSource* source;
};

TEST_F(AudioSourceTest, PlayReplacesWhatTheSourceWasPlaying) {
  source->clip = music;
  source->Play();
  source->clip = jingle;
  source->Play();
  EXPECT_EQ(Playing(), 1u);
  EXPECT_EQ(audio.Playing()[0]->clip, jingle);
  EXPECT_TRUE(source->isPlaying());
  source->Play();  // the same clip again starts over, still alone
  EXPECT_EQ(Playing(), 1u);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndThePlayedClip) {
  source->clip = music;
  source->Play();
  source->PlayOneShot(hit);
  source->PlayOneShot(hit);
  EXPECT_EQ(Playing(), 3u);
  EXPECT_EQ(source->oneShotCount(), 2);
  source->Play();  // replaces the music only
  EXPECT_EQ(Playing(), 3u);
  // 20 frames are 0.33 s, past the 0.25 s of the hits but well inside the 2 s of the restarted
  // music.
  Frames(20);  // the hits (0.25 s) are over, the music goes on
  EXPECT_EQ(source->oneShotCount(), 0);
  EXPECT_TRUE(source->isPlaying());
  source->PlayOneShot(nullptr);
  EXPECT_EQ(Playing(), 1u);
}

TEST_F(AudioSourceTest, ACrowdOfOneShotsStopsTheOldestOnceTheSourceIsFull) {
  source->clip = music;
  source->Play();
  const size_t extra = 5;
  // Rising volumes mark the order of the plays: the first gets 0.01, the second 0.02, and so on,
  // so a volume tells later which plays survived.
  for (size_t i = 0; i < AudioSource::kMaxOneShots + extra; ++i) source->PlayOneShot(jingle, 0.01f * static_cast<float>(i + 1));
  EXPECT_EQ(source->oneShotCount(), static_cast<int>(AudioSource::kMaxOneShots));
  EXPECT_EQ(Playing(), AudioSource::kMaxOneShots + 1) << "the played clip is never taken";
  // The ones stopped are the oldest: the quietest volumes are gone, the loudest still sound.
  float quietest = 1;
  for (const auto* v : audio.Playing()) {
    if (v->clip == jingle) quietest = std::min(quietest, v->volume);
  }
  // With five plays too many, those at 0.01 to 0.05 are stopped and 0.06 is the quietest left.
  EXPECT_FLOAT_EQ(quietest, 0.01f * static_cast<float>(extra + 1));
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, VolumeAppliesToEverythingAndFollowsChangesWhileSounding) {
  source->volume = 0.5f;
  source->clip = music;
  source->Play();
  source->PlayOneShot(jingle, 0.5f);
  EXPECT_FLOAT_EQ(VoiceOf(music).volume, 0.5f);
  // A one-shot's own volume is multiplied by the source's: 0.5 * 0.5 = 0.25 here, and 0.2 * 0.5 =
  // 0.1 after the change below.
  EXPECT_FLOAT_EQ(VoiceOf(jingle).volume, 0.25f);
  source->volume = 0.2f;  // the game writes the field; the next frame carries it over
  Frame();
  EXPECT_FLOAT_EQ(VoiceOf(music).volume, 0.2f);
  EXPECT_FLOAT_EQ(VoiceOf(jingle).volume, 0.1f);
  // The setter limits 3 to 1 and reaches the sounding voice at once, with no frame in between,
  // unlike a write to the field.
  source->SetVolume(3);
  EXPECT_FLOAT_EQ(VoiceOf(music).volume, 1);
  source->mute = true;
  Frame();
  EXPECT_FLOAT_EQ(VoiceOf(music).volume, 0);
  EXPECT_FLOAT_EQ(VoiceOf(jingle).volume, 0);
}

TEST_F(AudioSourceTest, LoopingMusicPausesResumesAndStops) {
  source->clip = music;
  source->loop = true;
  source->Play();
  Frames(60 * 5);  // longer than the 2 s clip
  EXPECT_TRUE(source->isPlaying());
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  EXPECT_TRUE(audio.IsPaused(VoiceOf(music).id));
  // Half a second spent paused must not end the voice, or `UnPause` would have nothing to resume.
  Frames(30);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(Playing(), 0u);
}

TEST_F(AudioSourceTest, AClipWithoutLoopEndsAfterItsLengthAndPausesDoNotCount) {
  source->clip = jingle;
  source->Play();
  Frames(30);
  source->Pause();
  Frames(60);
  source->UnPause();
  Frames(24);  // 0.9 s played in all
  EXPECT_TRUE(source->isPlaying());
  // 30 + 24 + 12 = 66 played frames make 1.1 s, past the clip's 1 s; the 60 paused frames are left
  // out of the sum.
  Frames(12);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsOneShotsTooAndStopEndsThem) {
  source->PlayOneShot(jingle);
  source->Pause();
  EXPECT_EQ(Playing(), 0u);
  source->UnPause();
  EXPECT_EQ(Playing(), 1u);
  source->Stop();
  EXPECT_EQ(Playing(), 0u);
}

TEST_F(AudioSourceTest, DisablingTheObjectStopsItsSounds) {
  source->clip = music;
  source->loop = true;
  source->Play();
  source->PlayOneShot(hit);
  source->gameObject().SetActive(false);
  // No frame is stepped first, so switching the object off must itself stop both the loop and the
  // one-shot.
  EXPECT_EQ(Playing(), 0u);
}

TEST_F(AudioSourceTest, TemplatesNameClipsAndPlayOnAwake) {
  Templates::AddText("Radio", R"({"name": "Radio", "components": [
      {"type": "AudioSource", "clip": "Music", "loop": true, "volume": 0.4, "playOnAwake": true}]})");
  GameObject* o = Templates::Instantiate("Radio");
  ASSERT_NE(o, nullptr);
  auto* s = o->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPlaying());
  // Voices are matched by clip pointer, so finding one here also shows that the name "Music" led
  // to the clip registered in `SetUp`.
  EXPECT_FLOAT_EQ(VoiceOf(music).volume, 0.4f);
  EXPECT_TRUE(VoiceOf(music).loop);
}

TEST_F(AudioSourceTest, ClipsLoadFromWavFilesAndMissingNamesAreReportedOnce) {
  Pcm pcm;
  pcm.channels = 2;
  pcm.samples.assign(static_cast<size_t>(pcm.sampleRate), 100);  // half a second of stereo
  const auto path = std::filesystem::path(::testing::TempDir()) / "tone.wav";
  ASSERT_TRUE(WriteWav(path, pcm));
  const AudioClip* wav = AudioClip::LoadWav("Tone", path.string());
  ASSERT_NE(wav, nullptr);
  EXPECT_EQ(AudioClip::Find("Tone"), wav);
  EXPECT_EQ(wav->channels(), 2);
  EXPECT_NEAR(wav->length(), 0.5f, 1e-4);
  // The error is expected, so it is kept off the console while the capture collects it, and
  // switched back on afterwards.
  SetErrorLogToStderr(false);
  LogCapture log;
  EXPECT_EQ(AudioClip::Find("NoSuchClip"), nullptr);
  EXPECT_EQ(AudioClip::Find("NoSuchClip"), nullptr);
  SetErrorLogToStderr(true);
  // The first and last positions are equal only if the name does not occur twice, though it was
  // looked up twice.
  EXPECT_EQ(log.Errors().find("NoSuchClip"), log.Errors().rfind("NoSuchClip"));
  EXPECT_EQ(AudioClip::LoadWav("Broken", (std::filesystem::path(::testing::TempDir()) / "none.wav").string()), nullptr);
}

}  // namespace
