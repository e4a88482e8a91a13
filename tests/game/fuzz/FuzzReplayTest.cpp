/*
 * Feeds the stored fuzz inputs to the fuzz entry points as ordinary tests, one test per target.
 * Each test gathers its target's regression files and then its seeds, passes their bytes to the
 * entry function in that order, and calls Finish afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;  ///< the folder under fuzz/corpus and fuzz/regressions
  void (*entry)(const uint8_t*, size_t);
};

// GoogleTest finds this overload by argument type and prints the folder name instead of the
// struct's raw bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

const Target kTargets[] = {
    {"csv", tw::fuzz::CsvTable},
    {"template", tw::fuzz::TemplateText},
    {"localization", tw::fuzz::LocalizationTable},
    {"cloud", tw::fuzz::CloudBlob},
    {"input_script", tw::fuzz::InputScript},
    {"game_script", tw::fuzz::GameScript},
    {"mod_folder", tw::fuzz::ModFolder},
    {"replay", tw::fuzz::ReplayFile},
};

std::vector<fs::path> Files(const fs::path& dir) {
  std::vector<fs::path> out;
  // A missing folder counts as empty, so a target without regressions needs no folder; the
  // iterator below would throw on it.
  if (!fs::is_directory(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) out.push_back(e.path());
  }
  // Directory order is unspecified; sorting keeps the replay order the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

class FuzzReplayTest : public ::testing::TestWithParam<Target> {
 protected:
  void TearDown() override { tw::fuzz::Finish(); }
};

// Every input a fuzz target once crashed on, and every seed, goes through the same entry point
// the target uses; under the sanitizer build a return to the old fault fails here.
TEST_P(FuzzReplayTest, KeptInputsRunCleanly) {
  const fs::path root = fs::path(TW_FUZZ_DIR);
  std::vector<fs::path> files = Files(root / "regressions" / GetParam().name);
  const std::vector<fs::path> seeds = Files(root / "corpus" / GetParam().name);
  files.insert(files.end(), seeds.begin(), seeds.end());
  // Only seeds are required. Without this check a misspelt folder name would pass with nothing
  // replayed.
  EXPECT_FALSE(seeds.empty()) << "no seed corpus for " << GetParam().name;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file arrives as size 0, and its pointer may be null.
    GetParam().entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
