#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

/// Values that differ from one deployment of the game to the next (cipher settings, platform
/// identifiers). They live in one JSON file installed beside the assets, never in the source:
///
///   { "cloudSave": { "password": "...", "salt": "...", "vector": "..." } }
///
/// The file is found, in this order: the path given on the command line (`--deployment FILE`),
/// the environment variable TARNWICK_DEPLOYMENT, then the build's default beside the assets.
/// Values are never written to a log: messages name the key, not what it holds.
class DeploymentSettings {
 public:
  /// The environment variable that overrides the file's path.
  static constexpr const char* kEnvironmentVariable = "TARNWICK_DEPLOYMENT";

  /// The path to read: `explicitPath` when not empty, else the environment variable when set and
  /// not empty, else `installed` when not empty, else the build's default.
  static std::filesystem::path Resolve(const std::string& explicitPath = {},
                                       const std::filesystem::path& installed = {});
  /// Reads the file, replacing what was loaded before. A missing or unreadable file, or one that
  /// is not a JSON object, is logged and leaves no settings; false then.
  static bool Load(const std::filesystem::path& path);
  /// Reads settings from a JSON text (tests); `source` names it in messages.
  static bool LoadText(std::string_view json, std::string_view source = "text");
  /// Forgets every setting.
  static void Clear();

  /// The text at a dotted path ("cloudSave.salt"), or nothing when the file has no such text.
  static std::optional<std::string> Get(std::string_view dottedKey);
  /// The file the settings came from ("" when none was loaded).
  static const std::string& Source();
};

}  // namespace tw
