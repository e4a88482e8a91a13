#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Resources.h"
#include "engine/scene/Template.h"

namespace tw::test {

/// A temporary folder of the running test's own, emptied: `prefix`, the process, the suite and
/// the test (parameterised names' slashes made safe), so tests running side by side never meet.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string folder = prefix + "-" + std::to_string(getpid());
  if (info != nullptr) folder += std::string("-") + info->test_suite_name() + "-" + info->name();
  std::replace(folder.begin(), folder.end(), '/', '_');
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / folder;
  std::filesystem::remove_all(dir);
  return dir;
}

/// Adds `root` to the resource roots unless it is one already.
inline void AddRootOnce(const std::string& root) {
  const auto& roots = tw::Resources::Roots();
  if (std::find(roots.begin(), roots.end(), root) == roots.end()) tw::Resources::AddRoot(root);
}

/// The shipped assets as a resource root, with the generated art when it has been made, and the
/// shipped templates.
inline void UseShippedAssets() {
  AddRootOnce(TW_ASSET_DIR);
  if (std::filesystem::exists(std::filesystem::path(TW_GENERATED_DIR) / "art" / "sprites.json")) {
    AddRootOnce(TW_GENERATED_DIR);
  }
  tw::Templates::AddFolder(std::string(TW_ASSET_DIR) + "/templates");
}

}  // namespace tw::test
