// A mod's texts: localization/NAME.csv in the game's form ("Term" and a column a language). A
// term we have is replaced, a new one added; a new column is a new language the settings offer.
#include <algorithm>
#include <filesystem>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "game/mods/ModLoad.h"
#include "game/mods/ModLoader.h"
#include "game/profile/CSVReader.h"

namespace mods {

// A failed check refuses that one file and moves on to the next, before anything of it reaches
// Localization.
void LoadTexts(ModLoad& load) {
  for (const ModFile* f : load.FilesIn("localization", ".csv", true)) {
    if (std::filesystem::path(f->relative).parent_path() != "localization") {
      load.Refuse(f->relative, "", "text tables lie directly in localization/");
      continue;
    }
    if (f->size > ModLimits::kMaxTextBytes) {
      load.Refuse(f->relative, "", "larger than " + std::to_string(ModLimits::kMaxTextBytes) + " bytes");
      continue;
    }
    const std::optional<std::string> text = load.Read(*f);
    if (!text) continue;
    // Newlines are counted ahead of the parse, so an oversized table is turned away without
    // building its rows. The limit below is one higher than kMaxRows to leave room for the header
    // line.
    const size_t rows = static_cast<size_t>(std::count(text->begin(), text->end(), '\n'));
    if (rows > ModLimits::kMaxRows + 1) {
      load.Refuse(f->relative, "", "more than " + std::to_string(ModLimits::kMaxRows) + " rows");
      continue;
    }
    const CSVObject table = CSVReader::Read(*text);
    if (table.columns.empty() || table.columns[0] != "Term") {
      load.Refuse(f->relative, "row 1", "a text table starts with a \"Term\" column");
      continue;
    }
    if (table.columns.size() > ModLimits::kMaxLanguages + 1) {
      load.Refuse(f->relative, "row 1", "more than " + std::to_string(ModLimits::kMaxLanguages) + " languages");
      continue;
    }
    // A continue inside the loop would only move on to the next column, so the flag carries the
    // refusal out to the file loop.
    bool namesOk = true;
    for (size_t c = 1; c < table.columns.size() && namesOk; ++c) {
      if (!PlainName(table.columns[c], true)) {
        load.Refuse(f->relative, "row 1, column " + tw::LogQuoted(table.columns[c]), "a language is named plainly (letters, spaces, '-')");
        namesOk = false;
      }
    }
    if (!namesOk) continue;
    // Languages and terms must be noted before LoadText: afterwards the new ones could not be told
    // from those already there. A term on two rows is listed twice, both with the answer from
    // before the load.
    const std::vector<std::string> languagesBefore = tw::Localization::Languages();
    std::vector<std::pair<std::string, bool>> terms;
    for (const CSVRow& row : table.dict) {
      if (const auto term = CSVObject::Text(row, "Term"); term && !term->empty()) terms.emplace_back(*term, tw::Localization::Has(*term));
    }
    {
      // Errors logged during the load become refusals of this file, but they do not stop it: its
      // changes are still recorded and Took still follows.
      tw::LogCapture capture;
      tw::Localization::LoadText(*text, f->relative);
      load.RefuseLogged(f->relative, capture.Errors(), f->relative);
    }
    for (const std::string& language : tw::Localization::Languages()) {
      if (std::find(languagesBefore.begin(), languagesBefore.end(), language) == languagesBefore.end()) {
        load.Change(ModChange::Kind::Language, language, false);
      }
    }
    for (const auto& [term, had] : terms) load.Change(ModChange::Kind::Text, term, had);
    load.Took(*f, *text, false);
  }
}

}  // namespace mods
