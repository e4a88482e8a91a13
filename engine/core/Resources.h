#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

/// Text and data assets by resource path ("Characters" finds assets/data/Characters.csv).
/// Folders are searched in the order they were added; the game's asset folder comes first.
class Resources {
 public:
  static void AddRoot(const std::string& dir);
  static void ClearRoots();
  static const std::vector<std::string>& Roots();
  /// The text of the first "<root>/data/<path>" with extension .csv, .txt or .json (or the path
  /// as given when it has an extension), or nothing.
  static std::optional<std::string> LoadText(std::string_view path);
  /// Full path of a file below one of the roots ("art/sprites.json"), or empty.
  static std::string Locate(std::string_view relative);
  /// Reads a whole file; nothing when it cannot be read or is not a regular file (a FIFO, a
  /// folder, a device), which is refused at once rather than waited on.
  static std::optional<std::string> ReadFile(const std::string& path);
  /// SHA-256 (64 hex digits) of the content that decides how a run plays: every regular file
  /// below each root's "templates/" and "data/" folders, its path and its bytes, root by root in
  /// the order they were added and file by file in path order. Texts and art leave it alone.
  /// Worked out once for a set of roots; adding or clearing a root starts again.
  static const std::string& ContentHash();
};

}  // namespace tw
