#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/audio/synth/Pcm.h"

namespace tw {

/// A RIFF/WAVE file image (16-bit PCM) of the clip. The playback layer can hand this to a
/// decoder that reads WAV from memory.
std::vector<uint8_t> EncodeWav(const Pcm& pcm);

/// Reads a 16-bit PCM WAV image; other chunks are skipped. Returns nothing (and logs why,
/// naming `source`) for anything else or a damaged image. `loop` is false on the result.
std::optional<Pcm> DecodeWav(std::span<const uint8_t> bytes, std::string_view source = "wav data");

/// Writes the clip as a WAV file; false (logged) when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const Pcm& pcm);

/// Reads a WAV file written by WriteWav or any 16-bit PCM WAV; nothing (logged) on failure.
std::optional<Pcm> ReadWav(const std::filesystem::path& path);

}  // namespace tw
