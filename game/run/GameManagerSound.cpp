// The run's music (the stage track, paused and resumed by the panels) and its sound effects.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "game/audio/AudioClips.h"
#include "game/audio/MusicManager.h"
#include "game/enemies/EnemySpawner.h"
#include "game/run/GameManager.h"

void GameManager::PlayMusic() {
  const EnemySpawner* s = spawner.Get();
  if (s == nullptr || s->music.empty()) return;
  // The music player outlives the scene: the stage track takes over from the title track.
  MusicManager& music = MusicManager::Instance();
  music.Init();
  if (const tw::AudioClip* clip = tw::AudioClip::Find(s->music)) music.PlayMusic(clip);
}

void GameManager::PauseMusic() { MusicManager::Instance().PauseMusic(); }

void GameManager::ResumeMusic() { MusicManager::Instance().ResumeMusic(); }

void GameManager::StopMusic() { MusicManager::Instance().StopMusic(); }

void GameManager::PlaySound(std::string_view clip) {
  if (AudioClips* clips = soundSource ? soundSource->gameObject().GetComponent<AudioClips>() : nullptr) {
    clips->PlayOneShot(clip);
    return;
  }
  tw::AudioSource* s = soundSource.Get();
  if (s == nullptr) return;
  if (const tw::AudioClip* c = tw::AudioClip::Find(clip)) s->PlayOneShot(c);
}

void GameManager::PlayEffect(std::string_view clip) {
  if (AudioClips* clips = soundSource ? soundSource->gameObject().GetComponent<AudioClips>() : nullptr) {
    clips->Play(clip);
    return;
  }
  if (tw::AudioSource* s = soundSource.Get()) {
    s->clip = tw::AudioClip::Find(clip);
    if (s->clip != nullptr) s->Play();
  }
}
