#pragma once

#include <filesystem>

namespace tw {

/// Where the game's data lies: the source assets, the generated ones (atlases) and the deployment
/// settings file. An installed game keeps them in its data folder beside the binary's folder
/// (bin/../share/tarnwick); a build run from its build folder uses the folders it was built from.
struct DataFolders {
  std::filesystem::path assets;
  std::filesystem::path generated;
  std::filesystem::path deployment;

  /// The installed layout found from `binaryDir` (the running binary's folder) when its data
  /// folder holds the templates; else the build's own folders.
  static DataFolders Find(const std::filesystem::path& binaryDir);
  /// The folders the build was made from.
  static DataFolders Build();
};

}  // namespace tw
