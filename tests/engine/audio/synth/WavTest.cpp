/*
 * Checks that 16-bit clips survive encoding and decoding as WAV, through a file and in memory. A
 * generated sample pattern serves as input; the tests then compare it with what comes back, or
 * change single bytes of an encoded clip at fixed header offsets. Those offsets rely on the
 * encoder writing a 44-byte header with the data chunk right after the format chunk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/synth/Wav.h"
#include "engine/core/Log.h"

namespace tw {
namespace {

class WavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tw-wav-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
    SetErrorLogToStderr(false);
  }
  void TearDown() override {
    SetErrorLogToStderr(true);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

// Fills interleaved samples with a sawtooth that starts at -32768, rises by 977 and wraps round
// after 67 steps: sample 67 is 32691, sample 68 is -31868. This covers nearly the whole int16
// range and makes lost or swapped samples easy to notice.
Pcm Ramp(int channels, std::size_t frames) {
  Pcm pcm;
  pcm.channels = channels;
  for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
    pcm.samples.push_back(static_cast<int16_t>(static_cast<int>(i * 977 % 65536) - 32768));
  }
  return pcm;
}

TEST_F(WavTest, MonoAndStereoSurviveAFileRoundTrip) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const Pcm pcm = Ramp(channels, 1001);
    const auto path = dir_ / "clip.wav";
    ASSERT_TRUE(WriteWav(path, pcm));
    // 44 header bytes and two per sample: 2046 for mono, 4048 for stereo.
    EXPECT_EQ(std::filesystem::file_size(path), 44 + pcm.samples.size() * 2);
    const auto back = ReadWav(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->channels, channels);
    EXPECT_EQ(back->sampleRate, 44100);
    EXPECT_EQ(back->samples, pcm.samples);
  }
}

TEST_F(WavTest, UnknownChunksAreSkipped) {
  std::vector<uint8_t> bytes = EncodeWav(Ramp(1, 10));
  // A three-byte "LIST" chunk (padded to four) between the format and the data.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 36 is where the data chunk begins: 12 bytes of RIFF header, then 8 + 16 for the format
  // chunk. The fourth content byte is padding that the size of 3 does not count, so a reader that
  // ignores it would land one byte off the data header.
  bytes.insert(bytes.begin() + 36, list.begin(), list.end());
  const auto back = DecodeWav(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->samples, Ramp(1, 10).samples);
}

TEST_F(WavTest, DamagedInputIsLoggedAndRejected) {
  const std::vector<uint8_t> good = EncodeWav(Ramp(2, 50));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* expected;
  };
  // The data chunk still announces 200 bytes, 50 stereo frames, but only 190 are left.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 10);
  std::vector<uint8_t> eightBit = good;
  // Byte 34 is the low byte of the bits-per-sample field in the format chunk.
  eightBit[34] = 8;
  std::vector<uint8_t> notRiff = good;
  notRiff[0] = 'X';
  const Case cases[] = {{"truncated", truncated, "runs past the end"},
                        {"8-bit", eightBit, "only 16-bit integer PCM"},
                        {"not riff", notRiff, "not a RIFF/WAVE file"},
                        {"empty", {}, "not a RIFF/WAVE file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    EXPECT_FALSE(DecodeWav(c.bytes, "test.wav").has_value());
    // The name passed to DecodeWav has to show up in the log, so that a bad file can be found.
    EXPECT_TRUE(log.HasError("test.wav")) << log.Errors();
    EXPECT_TRUE(log.HasError(c.expected)) << log.Errors();
  }
  LogCapture log;
  EXPECT_FALSE(ReadWav(dir_ / "missing.wav").has_value());
  EXPECT_TRUE(log.HasError("missing.wav"));
}

}  // namespace
}  // namespace tw
