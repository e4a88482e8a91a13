/*
 * Converts clips to and from 16-bit PCM WAV images, byte by byte, so the layout is little-endian
 * on any machine. EncodeWav writes a fixed 44-byte header followed by the samples; DecodeWav walks
 * the chunks until it has met a format and then data. WriteWav and ReadWav add the file access
 * around these two.
 */
#include "engine/audio/synth/Wav.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"

namespace tw {

namespace {
// Low byte first: 0x1234 is stored as 34 12. Bits above the low 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
uint32_t Get16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
// Reads four bytes without a length check, so the caller must know they are there.
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }
}  // namespace

std::vector<uint8_t> EncodeWav(const Pcm& pcm) {
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  const uint32_t channels = static_cast<uint32_t>(pcm.channels);
  const uint32_t rate = static_cast<uint32_t>(pcm.sampleRate);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and length field, 8 of the 44 header bytes. 100 samples
  // give 200 data bytes, 236 here and an image of 244 bytes.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // integer PCM
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, channels * 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (int16_t s : pcm.samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

std::optional<Pcm> DecodeWav(std::span<const uint8_t> bytes, std::string_view source) {
  auto fail = [&](const char* why) -> std::optional<Pcm> {
    LogError("WAV " + std::string(source) + ": " + why);
    return std::nullopt;
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return fail("not a RIFF/WAVE file");
  }
  Pcm pcm;
  bool haveFormat = false;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    const uint32_t size = Get32(chunk + 4);
    // The loop condition keeps this subtraction from going below zero, and a huge size cannot wrap
    // around as it might in a sum.
    if (size > bytes.size() - pos - 8) return fail("a chunk runs past the end of the file");
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return fail("format chunk too short");
      if (Get16(body) != 1 || Get16(body + 14) != 16) return fail("only 16-bit integer PCM is read");
      pcm.channels = static_cast<int>(Get16(body + 2));
      pcm.sampleRate = static_cast<int>(Get32(body + 4));
      // A rate of 2^31 or more turns negative in the cast and is refused here.
      if (pcm.channels < 1 || pcm.channels > 8 || pcm.sampleRate <= 0)
        return fail("bad channel count or rate");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return fail("data chunk before the format chunk");
      // The frame size depends on the channel count, which is why the format has to come first:
      // stereo takes 4 bytes a frame, so 10 bytes are refused. An empty data chunk passes and
      // gives a clip without samples.
      if (size % (2u * static_cast<uint32_t>(pcm.channels)) != 0)
        return fail("data is not a whole number of frames");
      pcm.samples.resize(size / 2);
      for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        pcm.samples[i] = static_cast<int16_t>(static_cast<uint16_t>(Get16(body + 2 * i)));
      }
      return pcm;
    }
    // A 5-byte chunk takes 8 + 5 + 1 = 14 bytes.
    pos += 8 + size + (size & 1u);  // chunks are padded to even sizes
  }
  return fail("no data chunk");
}

bool WriteWav(const std::filesystem::path& path, const Pcm& pcm) {
  const std::vector<uint8_t> bytes = EncodeWav(pcm);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // A failed open skips the write and meets the same check below as a failed write.
  if (file)
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    LogError("WAV " + path.string() + ": cannot be written");
    return false;
  }
  return true;
}

std::optional<Pcm> ReadWav(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    LogError("WAV " + path.string() + ": cannot be opened");
    return std::nullopt;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return DecodeWav(bytes, path.string());
}

}  // namespace tw
