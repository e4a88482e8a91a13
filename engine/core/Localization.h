#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

/// Texts shown to the player, by term, from assets/localization/*.csv. Each file's first row is
/// "Term" followed by language names ("English", "German"); a text missing in the chosen language
/// shows the English one, and a term missing altogether shows the term itself.
///
/// Each language's column also describes the language itself: "Language_Name" (how the language
/// calls itself, for the settings), "Language_Code" (the ISO 639 code a system locale starts with),
/// "Language_Thousands" and "Language_Decimal" (the separators of its numbers).
class Localization {
 public:
  /// Reads every .csv file in the folder; later files add to and override earlier ones.
  static void LoadFolder(const std::string& dir);
  /// Parses one table's text (tests, generated tables).
  static void LoadText(std::string_view csv, std::string_view source = "text");
  static void SetLanguage(std::string language);
  static const std::string& Language();
  static std::string Get(std::string_view term);
  /// The term's text with "{0}", "{1}"... replaced by `values`.
  static std::string Format(std::string_view term, const std::vector<std::string>& values);
  static bool Has(std::string_view term);
  static void Clear();

  /// Counts changes of language and of the tables: a text made from terms is out of date when the
  /// number it was made at differs.
  static uint64_t Version();
  /// The languages the tables have columns for, in the order they first appear (English first).
  static std::vector<std::string> Languages();
  /// The language `language` calls itself ("Deutsch"); the column name when the tables lack it.
  static std::string NativeName(std::string_view language);
  /// The first language of the tables that one of `locales` (most preferred first, as the system
  /// gives them: "de_DE", "de-AT", "en") asks for; English when none does.
  static std::string PickLanguage(const std::vector<std::string>& locales);
  /// Terms that have an English text but none in `language` (a table is incomplete).
  static std::vector<std::string> MissingIn(std::string_view language);

  /// A whole number with the chosen language's thousands separator ("12,345" / "12.345").
  static std::string Number(long long value);
  /// A number with `places` decimals and the chosen language's separators ("1,234.5" / "1.234,5").
  static std::string Decimal(double value, int places);
  /// As Decimal with as few decimals as the value needs, at most `maxPlaces` ("5", "0.1", "0,25").
  static std::string Short(double value, int maxPlaces = 3);
  /// Appends the term's text with `value` (as Number writes it) in its "{0}": Format for a single
  /// number, written into `out`'s own room, so a text kept for it (a panel's, the HUD's) changes
  /// without allocating.
  static void AppendFormatted(std::string& out, std::string_view term, long long value);
  /// The term's text with "{0}", "{1}"... (one digit each) replaced by `values`, appended to `out`
  /// in its own room: numbers written with AppendNumber or AppendDecimal into texts kept for them.
  static void AppendFormatted(std::string& out, std::string_view term, std::initializer_list<std::string_view> values);
  /// Number and Decimal, appended to `out` in its own room.
  static void AppendNumber(std::string& out, long long value);
  static void AppendDecimal(std::string& out, double value, int places);
  /// Appends the term's text (as Get gives it) to `out`, in `out`'s own room.
  static void AppendText(std::string& out, std::string_view term);
};

}  // namespace tw
