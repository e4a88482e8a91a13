// The shipped tables speak every language they name, and the templates only ask for terms the
// tables hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Localization.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = TW_ASSET_DIR;

// Searches subfolders too and compares the extension with its dot, so callers pass ".csv", not
// "csv". A missing folder throws from the iterator, which fails the test instead of giving an
// empty list. The order of the result is unspecified.
std::vector<fs::path> Files(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
  }
  return out;
}

// The tables and the current language are global to the process, so each test starts from a fresh
// load of the whole localization folder in English, and leaves no terms and no German behind for
// the next test.
class LanguageTables : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::Localization::Clear();
    tw::Localization::LoadFolder((kAssets / "localization").string());
    tw::Localization::SetLanguage("English");
  }
  void TearDown() override {
    tw::Localization::Clear();
    tw::Localization::SetLanguage("English");
  }
};

TEST_F(LanguageTables, EveryTableHasAnEnglishAndAGermanColumn) {
  const std::vector<fs::path> tables = Files(kAssets / "localization", ".csv");
  ASSERT_FALSE(tables.empty());
  for (const fs::path& p : tables) {
    std::ifstream in(p);
    std::string header;
    std::getline(in, header);
    // getline strips only the line feed; a table saved with CRLF endings would keep a carriage
    // return and fail the exact comparison below.
    if (!header.empty() && header.back() == '\r') header.pop_back();
    EXPECT_EQ(header, "Term,English,German") << p.filename();
  }
}

TEST_F(LanguageTables, EveryEnglishTermHasAGermanText) {
  // The terms are gathered into one message so that a single failing run names each missing
  // translation.
  const std::vector<std::string> missing = tw::Localization::MissingIn("German");
  std::ostringstream list;
  for (const std::string& term : missing) list << "\n  " << term;
  EXPECT_TRUE(missing.empty()) << missing.size() << " terms have no German text:" << list.str();
  EXPECT_EQ(tw::Localization::Languages(), (std::vector<std::string>{"English", "German"}));
  EXPECT_EQ(tw::Localization::NativeName("German"), "Deutsch");
  // A regional locale code has to resolve to the plain language column: Austrian German gets
  // "German".
  EXPECT_EQ(tw::Localization::PickLanguage({"de_AT"}), "German");
}

// "{0}" slots, "<br>" breaks and line breaks are what the code fills in and lays out: a text that
// loses one shows a raw slot or runs into one line.
TEST_F(LanguageTables, GermanKeepsTheSlotsAndBreaksOfTheEnglish) {
  // Collects the marks into a multiset, so their number counts but their order does not: "{0} of
  // {1}<br>" gives "{0}", "{1}" and "<br>", and a German sentence may swap the two slots. Only
  // slots with a single digit are recognised.
  auto marksOf = [](const std::string& s) {
    std::multiset<std::string> out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\n') {
        out.insert("\n");
      } else if (s[i] == '{' && i + 2 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) != 0 && s[i + 2] == '}') {
        out.insert(s.substr(i, 3));
      } else if (s[i] == '<') {
        // A tag is taken whole, attributes included, so "<size=20>" and "<size=24>" count as
        // different marks. A "<" that is never closed is ordinary text.
        const size_t end = s.find('>', i);
        if (end != std::string::npos) out.insert(s.substr(i, end + 1 - i));
      }
    }
    return out;
  };
  for (const fs::path& p : Files(kAssets / "localization", ".csv")) {
    // With only this table loaded, the Has check below cannot be satisfied by a term from another
    // file.
    tw::Localization::Clear();
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    tw::Localization::LoadText(text.str(), p.string());
    // The terms of this table only: each read through both languages.
    std::stringstream lines(text.str());
    std::string line;
    // Drops the header row, which holds column names and no term.
    std::getline(lines, line);
    std::set<std::string> terms;
    while (std::getline(lines, line)) {
      // This is not a full CSV parse: a quoted text with a line break in it spills onto further
      // lines, whose beginnings are not terms. The Has check sorts those out, and a line without a
      // comma is tried as a whole.
      const std::string term = line.substr(0, line.find(','));
      if (!term.empty() && term[0] != '"' && tw::Localization::Has(term)) terms.insert(term);
    }
    for (const std::string& term : terms) {
      // Get answers in the current language, so the language is switched before each of the two
      // reads.
      tw::Localization::SetLanguage("English");
      const std::string english = tw::Localization::Get(term);
      tw::Localization::SetLanguage("German");
      const std::string german = tw::Localization::Get(term);
      EXPECT_EQ(marksOf(english), marksOf(german)) << p.filename() << ": " << term << "\n  " << english << "\n  " << german;
    }
  }
}

// What a level of a permanent upgrade adds is written once, in the table the run applies; the
// shop fills it into the description's "{0}". A number typed into a text would go stale.
TEST_F(LanguageTables, UpgradeDescriptionsTakeTheirNumbersFromTheShop) {
  std::ifstream in(kAssets / "localization" / "Upgrades.csv");
  std::string line;
  int described = 0;
  while (std::getline(in, line)) {
    const std::string term = line.substr(0, line.find(','));
    if (!term.starts_with("Upgrade_") || !term.ends_with("_Description")) continue;
    ++described;
    for (const char* language : {"English", "German"}) {
      tw::Localization::SetLanguage(language);
      std::string text = tw::Localization::Get(term);
      // The slot itself contains a digit, so it is cut out before counting: "+{0}% armor" becomes
      // "+% armor" and passes, while "+5% armor" still has its 5 and fails. Any slot other than
      // "{0}" would be counted as a typed number.
      for (size_t at; (at = text.find("{0}")) != std::string::npos;) text.erase(at, 3);
      EXPECT_EQ(std::count_if(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }), 0)
          << term << " in " << language << ": " << tw::Localization::Get(term);
    }
  }
  // Guards against a pass without any check, should the file fail to open or its terms be renamed.
  EXPECT_GT(described, 0);
}

// Walks the whole document depth first and appends each string stored under a "term" key, at any
// depth. From {"term": "A", "items": [{"term": "B"}]} it collects A, then B. Duplicates stay, and
// a "term" that is not a string is not collected but still searched.
void CollectTerms(const nlohmann::json& j, std::vector<std::string>& out) {
  if (j.is_object()) {
    if (const auto t = j.find("term"); t != j.end() && t->is_string()) out.push_back(t->get<std::string>());
    for (const auto& [key, value] : j.items()) CollectTerms(value, out);
  } else if (j.is_array()) {
    for (const auto& value : j) CollectTerms(value, out);
  }
}

TEST_F(LanguageTables, EveryTermATemplateAsksForIsInTheTables) {
  int found = 0;
  for (const fs::path& p : Files(kAssets / "templates", ".json")) {
    std::ifstream in(p);
    // With exceptions turned off, a malformed template comes back as a discarded value, so the
    // assertion can name the file.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << p;
    std::vector<std::string> terms;
    CollectTerms(j, terms);
    for (const std::string& term : terms) {
      ++found;
      EXPECT_TRUE(tw::Localization::Has(term)) << p.filename() << " asks for " << term;
    }
  }
  EXPECT_GT(found, 0) << "the templates' texts come from the tables";
}

}  // namespace
