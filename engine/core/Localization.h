#pragma once
#include <string>
#include <string_view>

namespace tw {

/// Texts shown to the player, by term, from assets/localization/*.csv. Each file's first row is
/// "Term" followed by language names; a term that is missing shows the term itself.
class Localization {
 public:
  /// Reads every .csv file in the folder; later files add to and override earlier ones.
  static void LoadFolder(const std::string& dir);
  /// Parses one table's text (tests, generated tables).
  static void LoadText(std::string_view csv, std::string_view source = "text");
  static void SetLanguage(std::string language);
  static const std::string& Language();
  static std::string Get(std::string_view term);
  static bool Has(std::string_view term);
  static void Clear();
};

}  // namespace tw
