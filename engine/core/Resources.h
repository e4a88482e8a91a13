#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  /// An overlay (players' content, SetOverlay) of the path comes before every root.
  static std::optional<std::string> LoadText(std::string_view path);
  /// As LoadText, from the game's own roots only: what decides profile keys and the cloud save's
  /// format reads this, so players' content can never change them.
  static std::optional<std::string> LoadOwnText(std::string_view path);
  /// Players' content: the text LoadText gives for the resource path `path` ("Characters",
  /// "Stage1"), in place of any root's file. Replaces an earlier overlay of the path.
  static void SetOverlay(const std::string& path, std::string text);
  /// Forgets every overlay.
  static void ClearOverlays();
  /// The resource paths that have an overlay, in byte order.
  static std::vector<std::string> Overlays();
  /// Players' content that is no file below a root (a mod's template or table, named `label`):
  /// it counts in ContentHash after the roots, in the order added.
  static void AddContent(std::string label, std::string bytes);
  /// Forgets the content AddContent added.
  static void ClearContent();
  /// Full path of a file below one of the roots ("art/sprites.json"), or empty.
  static std::string Locate(std::string_view relative);
  /// Reads a whole file; nothing when it cannot be read or is not a regular file (a FIFO, a
  /// folder, a device), which is refused at once rather than waited on.
  static std::optional<std::string> ReadFile(const std::string& path);
  /// SHA-256 (64 hex digits) of the content that decides how a run plays: every regular file
  /// below each root's "templates/" and "data/" folders, its path and its bytes, root by root in
  /// the order they were added and file by file in path order, then the players' content of
  /// AddContent in the order added. Texts and art leave it alone.
  /// Worked out once for a set of roots; adding or clearing a root starts again.
  static const std::string& ContentHash();
  /// SHA-256 (64 hex digits) of every regular file below each of `folders` (an empty name: the
  /// whole root) of each root, then of each labelled piece of `content`, as ContentHash reads
  /// them; empty when the digest cannot be made.
  static std::string FilesHash(const std::vector<std::string>& roots, const std::vector<std::string>& folders,
                               const std::vector<std::pair<std::string, std::string>>& content = {});
};

}  // namespace tw
