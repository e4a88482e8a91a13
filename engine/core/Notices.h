#pragma once
#include <string>
#include <vector>

namespace tw {

/// Something the player must be told that happened outside any scene (a profile that could not be
/// read and was kept aside, a profile that runs in memory). Services add them as they find them;
/// a scene shows them when it opens (see `ShowPendingNotices`).
struct Notice {
  std::string term;                 ///< localisation term of the text; "{0}", "{1}"... are values
  std::vector<std::string> values;  ///< filled into the text, such as a file's path
  /// The text in the current language with the values filled in.
  std::string Text() const;
};

/// The notices not yet shown, oldest first.
class Notices {
 public:
  static void Add(Notice notice);
  static const std::vector<Notice>& Pending();
  /// Removes and returns every pending notice.
  static std::vector<Notice> Take();
  static void Clear();
};

}  // namespace tw
