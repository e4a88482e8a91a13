/*
 * Keeps each started voice as a record on unscaled real time and works out whether it still sounds
 * only when asked, so no update has to run. Play appends to the list with a growing id, and the
 * other calls find their voice again through that id. The device in use is one shared pointer,
 * with the recording device behind it while the pointer is null.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"

namespace tw {
namespace {
AudioDevice* current = nullptr;
RecordingAudioDevice& Fallback() {
  static RecordingAudioDevice d;
  return d;
}
}  // namespace

AudioDevice& AudioDevice::Current() { return current != nullptr ? *current : Fallback(); }
void AudioDevice::Set(AudioDevice* device) { current = device; }

VoiceId RecordingAudioDevice::Play(const AudioClip& clip, float volume, bool loop) {
  // A long session would otherwise remember every effect it ever played.
  if (voices_.size() >= kRemembered) {
    // Erasing keeps the remaining voices in id order, which Find relies on, but it moves them, so
    // earlier Voice pointers no longer hold.
    std::erase_if(voices_, [this](const Voice& old) { return !IsPlaying(old.id) && !IsPaused(old.id); });
  }
  Voice v;
  v.id = next_++;
  v.clip = &clip;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.loop = loop;
  v.started = Time::unscaledTime;
  voices_.push_back(v);
  return v.id;
}

RecordingAudioDevice::Voice* RecordingAudioDevice::Get(VoiceId id) {
  return const_cast<Voice*>(Find(id));
}

const RecordingAudioDevice::Voice* RecordingAudioDevice::Find(VoiceId id) const {
  if (id == 0) return nullptr;
  // Ids grow with the index, so search from the back, where the live voices are.
  for (auto it = voices_.rbegin(); it != voices_.rend(); ++it) {
    if (it->id == id) return &*it;
    // A smaller id means the voice was dropped: looking for 5 among 3 and 7 ends at 3.
    if (it->id < id) break;
  }
  return nullptr;
}

void RecordingAudioDevice::Stop(VoiceId id) {
  if (Voice* v = Get(id)) v->stopped = true;
}

void RecordingAudioDevice::Pause(VoiceId id) {
  Voice* v = Get(id);
  // A finished voice must not become paused, or Play would keep it as one still to resume.
  if (v == nullptr || v->paused || !IsPlaying(id)) return;
  v->paused = true;
  v->pausedAt = Time::unscaledTime;
}

void RecordingAudioDevice::Resume(VoiceId id) {
  Voice* v = Get(id);
  if (v == nullptr || !v->paused) return;
  v->paused = false;
  v->pausedTotal += Time::unscaledTime - v->pausedAt;
}

void RecordingAudioDevice::SetVolume(VoiceId id, float volume) {
  if (Voice* v = Get(id)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

bool RecordingAudioDevice::IsPlaying(VoiceId id) const {
  const Voice* v = Find(id);
  if (v == nullptr || v->stopped || v->paused) return false;
  if (v->loop) return true;
  // A 2 s clip started at 10 and paused from 11 to 14 ends at 15.
  return Time::unscaledTime - v->started - v->pausedTotal < static_cast<double>(v->clip->length());
}

bool RecordingAudioDevice::IsPaused(VoiceId id) const {
  const Voice* v = Find(id);
  return v != nullptr && !v->stopped && v->paused;
}

void RecordingAudioDevice::StopAll() {
  for (Voice& v : voices_) v.stopped = true;
}

std::vector<const RecordingAudioDevice::Voice*> RecordingAudioDevice::Playing() const {
  std::vector<const Voice*> out;
  for (const Voice& v : voices_) {
    if (IsPlaying(v.id)) out.push_back(&v);
  }
  return out;
}

}  // namespace tw
