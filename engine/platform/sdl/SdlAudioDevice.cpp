/*
 * Plays clips on SDL_mixer channels and gives each sound a voice id. Play gets a converted chunk
 * from ChunkFor, starts it on a free channel and records the id in owner_; the calls that take a
 * voice turn it back into a channel through Channel and leave the mixer alone if that channel now
 * has another owner. Open comes first, because it records the format the mixer really got, which
 * the conversions aim for. Converted sound stays cached until Close.
 */
#include "engine/platform/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/synth/Pcm.h"
#include "engine/core/Log.h"

namespace tw {

// Voice ids carry their channel in the low bits, so a finished channel reused by another sound
// never answers for the old voice.
namespace {
// Ten bits allow 1024 channels. Serial 3 on channel 5 gives 3 * 1024 + 5 = 3077.
constexpr int kChannelBits = 10;
constexpr VoiceId kChannelMask = (1u << kChannelBits) - 1;
}  // namespace

// The chunk points into bytes without owning them, so the two live and die together; the
// destructor frees the chunk while bytes still exists.
struct SdlAudioDevice::Converted {
  std::vector<uint8_t> bytes;
  Mix_Chunk* chunk = nullptr;
  ~Converted() {
    if (chunk != nullptr) Mix_FreeChunk(chunk);
  }
};

SdlAudioDevice::SdlAudioDevice() = default;
SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open() {
  if (open_) return true;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogDebug(std::string("audio: no device: ") + SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    LogDebug(std::string("audio: cannot open the mixer: ") + Mix_GetError());
    return false;
  }
  int freq = 0, ch = 0;
  Uint16 fmt = 0;
  // The device may settle on another rate or channel count than the one requested.
  Mix_QuerySpec(&freq, &fmt, &ch);
  rate_ = freq;
  channels_ = ch;
  format_ = fmt;
  // The mixer marks a paused channel with the tick count, so a pause at tick 0 would not hold.
  while (SDL_GetTicks64() == 0) SDL_Delay(1);
  Mix_AllocateChannels(32);
  // One entry per mixer channel; its size must follow every Mix_AllocateChannels call.
  owner_.assign(32, 0);
  open_ = true;
  return true;
}

void SdlAudioDevice::Close() {
  if (!open_) return;
  // Channels stop before the chunks go, because the mixer reads their bytes while playing.
  Mix_HaltChannel(-1);
  chunks_.clear();
  Mix_CloseAudio();
  open_ = false;
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const Pcm& pcm) {
  // Keyed by the address of the Pcm, so clips sharing one Pcm share one conversion.
  auto it = chunks_.find(&pcm);
  if (it != chunks_.end()) return it->second->chunk;
  auto conv = std::make_unique<Converted>();
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), pcm.sampleRate, format_,
                                      static_cast<Uint8>(channels_), rate_);
  const size_t bytes = pcm.samples.size() * sizeof(int16_t);
  if (built < 0) {
    LogError(std::string("audio: cannot convert a clip: ") + SDL_GetError());
    return nullptr;
  }
  if (built == 0) {
    conv->bytes.resize(bytes);
    std::memcpy(conv->bytes.data(), pcm.samples.data(), bytes);
  } else {
    cvt.len = static_cast<int>(bytes);
    // SDL converts in place and may need more room on the way: going from mono to stereo doubles
    // the bytes.
    conv->bytes.resize(bytes * static_cast<size_t>(cvt.len_mult));
    std::memcpy(conv->bytes.data(), pcm.samples.data(), bytes);
    cvt.buf = conv->bytes.data();
    if (SDL_ConvertAudio(&cvt) != 0) {
      LogError(std::string("audio: cannot convert a clip: ") + SDL_GetError());
      return nullptr;
    }
    conv->bytes.resize(static_cast<size_t>(cvt.len_cvt));
  }
  // Taken after the last resize, because the chunk keeps a bare pointer to the bytes.
  conv->chunk = Mix_QuickLoad_RAW(conv->bytes.data(), static_cast<Uint32>(conv->bytes.size()));
  Mix_Chunk* c = conv->chunk;
  chunks_[&pcm] = std::move(conv);
  return c;
}

// Gives -1 for voice 0, for a channel beyond the table and for a voice that no longer owns its
// channel.
int SdlAudioDevice::Channel(VoiceId voice) const {
  if (voice == 0) return -1;
  const int ch = static_cast<int>(voice & kChannelMask);
  if (ch >= static_cast<int>(owner_.size()) || owner_[static_cast<size_t>(ch)] != voice) return -1;
  return ch;
}

// Returns 0 when nothing was started; serial_ begins at 1, so the first voice on channel 0 is 1024
// and not 0.
VoiceId SdlAudioDevice::Play(const AudioClip& clip, float volume, bool loop) {
  if (!open_ || clip.pcm == nullptr || clip.pcm->samples.empty()) return 0;
  Mix_Chunk* chunk = ChunkFor(*clip.pcm);
  if (chunk == nullptr) return 0;
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 && owner_.size() < (1u << kChannelBits)) {
    // Every channel is busy: add more rather than drop the sound.
    const int more = static_cast<int>(std::min<size_t>(owner_.size() * 2, 1u << kChannelBits));
    Mix_AllocateChannels(more);
    owner_.resize(static_cast<size_t>(more), 0);
    ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (ch < 0) return 0;
  // A channel keeps the volume of its previous sound, so each play sets it. A volume of 0.5
  // becomes 64 of the mixer's 128.
  Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  const VoiceId id = (serial_++ << kChannelBits) | static_cast<VoiceId>(ch);
  owner_[static_cast<size_t>(ch)] = id;
  return id;
}

void SdlAudioDevice::Stop(VoiceId voice) {
  const int ch = Channel(voice);
  if (ch >= 0) {
    Mix_HaltChannel(ch);
    owner_[static_cast<size_t>(ch)] = 0;
  }
}

void SdlAudioDevice::Pause(VoiceId voice) {
  const int ch = Channel(voice);
  if (ch >= 0) Mix_Pause(ch);
}

void SdlAudioDevice::Resume(VoiceId voice) {
  const int ch = Channel(voice);
  if (ch >= 0) Mix_Resume(ch);
}

void SdlAudioDevice::SetVolume(VoiceId voice, float volume) {
  const int ch = Channel(voice);
  if (ch >= 0) Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool SdlAudioDevice::IsPlaying(VoiceId voice) const {
  const int ch = Channel(voice);
  // Mix_Playing also counts paused channels, so the pause state has to be asked for separately.
  return ch >= 0 && Mix_Playing(ch) != 0 && Mix_Paused(ch) == 0;
}

bool SdlAudioDevice::IsPaused(VoiceId voice) const {
  const int ch = Channel(voice);
  return ch >= 0 && Mix_Playing(ch) != 0 && Mix_Paused(ch) != 0;
}

void SdlAudioDevice::StopAll() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  std::fill(owner_.begin(), owner_.end(), 0);
}

}  // namespace tw
