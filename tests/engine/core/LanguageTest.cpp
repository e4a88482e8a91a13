// Choosing the language from the system's locales, numbers in the language's own form, and texts
// that follow a change of language.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "engine/platform/Locales.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/UISystem.h"
#include "tests/CaseName.h"

namespace tw {
namespace {

// The quoted cells hold a comma as their text, since a bare comma would end the cell. English
// groups thousands with a comma and German with a full stop, and the decimal row has the two the
// other way round. PickLanguage matches locales against the Language_Code row.
constexpr const char* kTable =
    "Term,English,German\n"
    "Language_Name,English,Deutsch\n"
    "Language_Code,en,de\n"
    "Language_Thousands,\",\",.\n"
    "Language_Decimal,.,\",\"\n"
    "Menu_Start,Start,Los\n"
    "Menu_Kills,{0} defeated,{0} besiegt\n";

// Localization is reached through static calls, so its tables and its language outlive a test.
// Each test therefore starts from kTable in English and clears up behind itself, or the next one
// would inherit what it loaded.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Localization::Clear();
    Localization::SetLanguage("English");
    Localization::LoadText(kTable, "language.csv");
  }
  void TearDown() override {
    Localization::Clear();
    Localization::SetLanguage("English");
    SetStandInLocales({});
  }
};

// The locales stand in order of preference, and the language is the column name expected from the
// tables.
struct LocaleCase {
  std::vector<std::string> locales;
  const char* language;
};
// GoogleTest finds this through the type's namespace and prints the case with it when a check
// fails.
void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << "{";
  for (const auto& l : c.locales) *os << l << " ";
  *os << "} -> " << c.language;
}

class LocaleChoice : public LanguageTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LocaleChoice, TheFirstLocaleTheTablesKnowWinsElseEnglish) {
  EXPECT_EQ(Localization::PickLanguage(GetParam().locales), GetParam().language);
}

// Case, region and encoding do not matter, so "DE" and "de_CH.UTF-8" both match the code de. A
// locale without a column is passed over: fr_FR then de gives German, while en_GB then de_DE stops
// at English. "deu", "1de" and "_DE" hold the letters but are not the code. The index in front
// keeps the case names unique whatever CaseName makes of {} and {""}.
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleChoice,
    ::testing::Values(LocaleCase{{"de_DE"}, "German"}, LocaleCase{{"de-AT"}, "German"}, LocaleCase{{"DE"}, "German"},
                      LocaleCase{{"de_CH.UTF-8"}, "German"}, LocaleCase{{"fr_FR", "de"}, "German"},
                      LocaleCase{{"en_GB", "de_DE"}, "English"}, LocaleCase{{"fr_FR"}, "English"},
                      LocaleCase{{"ja", "pt_BR"}, "English"}, LocaleCase{{}, "English"}, LocaleCase{{""}, "English"},
                      LocaleCase{{"_DE", "1de", "deu"}, "English"}, LocaleCase{{"C", "POSIX"}, "English"}),
                         [](const auto& info) { return std::to_string(info.index) + "_" + test::CaseName(info.param.locales); });

TEST_F(LanguageTest, WithoutLanguageCodesEveryLocaleFallsBackToEnglish) {
  // LoadText adds to what is loaded, so without this the Language_Code row from SetUp would still
  // be there and de_DE would give German.
  Localization::Clear();
  Localization::LoadText("Term,English,German\nMenu_Start,Start,Los\n");
  EXPECT_EQ(Localization::PickLanguage({"de_DE"}), "English");
}

TEST_F(LanguageTest, TheStandInAnswersUntilASourceIsSet) {
  SetStandInLocales({"de_DE", "en"});
  EXPECT_EQ(PreferredLocales(), (std::vector<std::string>{"de_DE", "en"}));
  SetLocaleSource([] { return std::vector<std::string>{"fr"}; });
  EXPECT_EQ(PreferredLocales(), std::vector<std::string>{"fr"});
  SetStandInLocales({});
  EXPECT_TRUE(PreferredLocales().empty());
}

struct NumberCase {
  double value;
  int places;  ///< -1: a whole number
  const char* english;
  const char* german;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.value << " (" << c.places << ")"; }

class NumberForm : public LanguageTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberForm, SeparatorsFollowTheLanguage) {
  const NumberCase& c = GetParam();
  // Formats anew on every call, so the same lambda gives the English form first and the German one
  // after the switch. A negative places picks Number, and zero or more picks Decimal.
  auto shown = [&c] {
    return c.places < 0 ? Localization::Number(static_cast<long long>(c.value)) : Localization::Decimal(c.value, c.places);
  };
  EXPECT_EQ(shown(), c.english);
  Localization::SetLanguage("German");
  EXPECT_EQ(shown(), c.german);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberForm,
    ::testing::Values(NumberCase{0, -1, "0", "0"}, NumberCase{999, -1, "999", "999"}, NumberCase{1000, -1, "1,000", "1.000"},
                      NumberCase{1234567, -1, "1,234,567", "1.234.567"}, NumberCase{-45000, -1, "-45,000", "-45.000"},
                      NumberCase{1234.5, 1, "1,234.5", "1.234,5"}, NumberCase{0.15, 2, "0.15", "0,15"},
                      NumberCase{-2.5, 1, "-2.5", "-2,5"}, NumberCase{-0.04, 1, "0.0", "0,0"},
                      NumberCase{999.96, 1, "1,000.0", "1.000,0"}, NumberCase{7, 0, "7", "7"},
                      NumberCase{NAN, 1, "-", "-"}, NumberCase{INFINITY, 2, "-", "-"}),
                         [](const auto& info) { return test::CaseName(info.param.value) + (info.param.places >= 0 ? "_places" + std::to_string(info.param.places) : ""); });

// The shop and the hero screen write a table's number with the decimals it has and no more,
// the noise of a float (0.15f is 0.150000006) left out.
TEST_F(LanguageTest, AShortNumberHasTheDecimalsItNeeds) {
  struct Case {
    double value;
    int maxPlaces;
    const char* english;
    const char* german;
  };
  // maxPlaces is an upper limit and trailing zeros go: 100.0 * 0.15f is about 15.0000006, which at
  // three places is 15.000 and is shown as 15. A third is cut to 0.33 by its limit of two.
  const Case cases[] = {
      {5, 3, "5", "5"},           {0.1, 3, "0.1", "0,1"},       {100.0 * 0.15f, 3, "15", "15"},
      {0.25, 3, "0.25", "0,25"},  {12.5, 2, "12.5", "12,5"},    {1.0 / 3, 2, "0.33", "0,33"},
      {-0.3, 3, "-0.3", "-0,3"},  {1500, 3, "1,500", "1.500"},  {NAN, 2, "-", "-"},
  };
  for (const Case& c : cases) {
    // The previous case left German set, so each one has to choose English again.
    Localization::SetLanguage("English");
    EXPECT_EQ(Localization::Short(c.value, c.maxPlaces), c.english) << c.value;
    Localization::SetLanguage("German");
    EXPECT_EQ(Localization::Short(c.value, c.maxPlaces), c.german) << c.value;
  }
}

TEST_F(LanguageTest, TheSmallestNumberKeepsItsDigits) {
  // The magnitude of LLONG_MIN is one more than LLONG_MAX, so a formatter that simply negated the
  // value would overflow.
  EXPECT_EQ(Localization::Number(LLONG_MIN), "-9,223,372,036,854,775,808");
}

// The form the panels and the HUD write into their own room reads as Format with Number does.
TEST_F(LanguageTest, AppendedNumbersReadAsFormattedOnes) {
  for (const char* language : {"English", "German"}) {
    Localization::SetLanguage(language);
    for (const long long v : {0LL, 7LL, 1000LL, -45000LL, 1234567LL, LLONG_MIN}) {
      // The text already in the string must survive, which shows that the call appends and does
      // not overwrite.
      std::string out = "> ";
      Localization::AppendFormatted(out, "Menu_Kills", v);
      EXPECT_EQ(out, "> " + Localization::Format("Menu_Kills", {Localization::Number(v)})) << language << " " << v;
    }
    std::string plain;
    Localization::AppendFormatted(plain, "Menu_Start", 3);
    EXPECT_EQ(plain, Localization::Get("Menu_Start")) << "a text without a slot stays as it is";
    std::string unknown;
    // An unknown term is written as its own name, so a gap in the tables shows on screen and does
    // not leave an empty label.
    Localization::AppendFormatted(unknown, "No_Such_Term", 3);
    EXPECT_EQ(unknown, "No_Such_Term");
  }
}

TEST_F(LanguageTest, AMissingSeparatorRowFallsBackToTheEnglishForm) {
  Localization::Clear();
  Localization::LoadText("Term,English,German\nMenu_Start,Start,Los\n");
  Localization::SetLanguage("German");
  // German is the language here, but no row gives its separators, so the result is 12,345 and not
  // 12.345.
  EXPECT_EQ(Localization::Number(12345), "12,345");
}

TEST_F(LanguageTest, NamesCodesAndMissingTextsOfTheTables) {
  EXPECT_EQ(Localization::Languages(), (std::vector<std::string>{"English", "German"}));
  EXPECT_EQ(Localization::NativeName("German"), "Deutsch");
  EXPECT_EQ(Localization::NativeName("Klingon"), "Klingon");
  EXPECT_TRUE(Localization::MissingIn("German").empty());
  // This second table is added to the first, which is why Menu_Kills still formats below.
  // Menu_Quit has English but no German and counts as missing; Menu_Only has neither and does not.
  Localization::LoadText("Term,English,German\nMenu_Quit,Quit,\nMenu_Only,,\n");
  EXPECT_EQ(Localization::MissingIn("German"), std::vector<std::string>{"Menu_Quit"}) << "a term without English is no gap";
  Localization::SetLanguage("German");
  EXPECT_EQ(Localization::Get("Menu_Quit"), "Quit") << "the English stands in for a missing text";
  EXPECT_EQ(Localization::Format("Menu_Kills", {"1.234"}), "1.234 besiegt");
}

// Texts on a canvas, made through the UI as a screen makes them.
class FollowingText : public LanguageTest {
 protected:
  // The tables are loaded first, so texts made on the canvas can resolve their terms at once.
  void SetUp() override {
    LanguageTest::SetUp();
    Engine::Reset();
    UISystem::Clear();
    canvas_ = &ui::MakeCanvas("Canvas", 0)->transform();
  }
  void TearDown() override {
    Engine::Reset();
    UISystem::Clear();
    LanguageTest::TearDown();
  }
  Text* Make(const std::string& name) {
    return ui::AddText(ui::Make(name, canvas_, {0.5f, 0.5f}, {0, 0}, {400, 80}), "", 30);
  }
  // Not owned here: it belongs to the canvas object and is set afresh by each SetUp.
  Transform* canvas_ = nullptr;
};

TEST_F(FollowingText, TermsAndMadeTextsFollowASwitchBeforeTheNextLayoutAndFixedTextsStay) {
  Text* term = Make("Term");
  term->SetTerm("Menu_Start");
  Text* made = Make("Made");
  // The number is kept as a value and formatted inside the callback, so its separator changes with
  // the language too. Capturing finished text would leave 12,345 in the German line.
  made->SetLocalized([kills = 12345] { return Localization::Format("Menu_Kills", {Localization::Number(kills)}); });
  Text* fixed = Make("Fixed");
  fixed->SetText("05:07");
  Text* overridden = Make("Overridden");
  overridden->SetTerm("Menu_Start");
  // The order matters: SetText after SetTerm ends the link to the term, so the language switches
  // below leave this text alone.
  overridden->SetText("Level 3");
  EXPECT_EQ(term->text, "Start");
  EXPECT_EQ(made->text, "12,345 defeated");

  Localization::SetLanguage("German");
  UISystem::Rebuild();
  EXPECT_EQ(term->text, "Los");
  EXPECT_EQ(made->text, "12.345 besiegt");
  EXPECT_EQ(fixed->text, "05:07") << "the clock stays as it is";
  EXPECT_EQ(overridden->text, "Level 3") << "SetText stops the following";

  Localization::SetLanguage("English");
  UISystem::Rebuild();
  EXPECT_EQ(term->text, "Start");
  EXPECT_EQ(made->text, "12,345 defeated");
}

TEST_F(FollowingText, AHiddenTextCatchesUpWhenItIsShownAgain) {
  Text* term = Make("Term");
  term->SetTerm("Menu_Start");
  term->gameObject().SetActive(false);
  Localization::SetLanguage("German");
  // This layout runs while the text is inactive. The switch must not be lost for it, so the layout
  // after it is shown again has to bring Los.
  UISystem::Rebuild();
  term->gameObject().SetActive(true);
  UISystem::Rebuild();
  EXPECT_EQ(term->text, "Los");
}

TEST_F(FollowingText, ATemplateTermIsResolvedAtTheFirstLayout) {
  Text* t = Make("FromTemplate");
  t->text = "Start";  // what a template's "text" and "term" give before any code runs
  // The fields are written directly and SetTerm is not called, so the layout itself has to notice
  // the term and resolve it in the current language.
  t->term = "Menu_Start";
  Localization::SetLanguage("German");
  UISystem::Rebuild();
  EXPECT_EQ(t->text, "Los");
}

}  // namespace
}  // namespace tw
