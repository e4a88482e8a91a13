#include "engine/core/Localization.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace tw {
namespace {
struct Table {
  std::string language = "English";
  // term -> language -> text
  std::map<std::string, std::map<std::string, std::string>, std::less<>> entries;
};
Table& T() {
  static Table t;
  return t;
}

// One CSV record; quoted cells may hold commas, doubled quotes and line breaks. `closed` turns
// false when a quoted cell runs to the end of the text.
std::vector<std::string> ReadRecord(std::string_view text, size_t& pos, bool& closed) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  while (pos < text.size()) {
    const char ch = text[pos++];
    if (quoted) {
      if (ch == '"') {
        if (pos < text.size() && text[pos] == '"') {
          cell.push_back('"');
          ++pos;
        } else {
          quoted = false;
        }
      } else {
        cell.push_back(ch);
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      cells.push_back(std::move(cell));
      cell.clear();
    } else if (ch == '\n' || ch == '\r') {
      if (ch == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
      break;
    } else {
      cell.push_back(ch);
    }
  }
  closed = !quoted;
  cells.push_back(std::move(cell));
  return cells;
}

// Where the line after the one holding `pos` begins.
size_t NextLine(std::string_view text, size_t pos) {
  const size_t end = text.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) return text.size();
  return end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

int LineOf(std::string_view text, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}
}  // namespace

void Localization::LoadText(std::string_view csv, std::string_view source) {
  size_t pos = 0;
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  bool closed = true;
  const std::vector<std::string> header = ReadRecord(csv, pos, closed);
  if (header.empty() || header[0] != "Term") {
    LogError(std::string(source) + ": localisation table must start with a \"Term\" column");
    return;
  }
  while (pos < csv.size()) {
    const size_t start = pos;
    std::vector<std::string> row = ReadRecord(csv, pos, closed);
    if (!closed) {
      // A quote that never closes would swallow every row after it: only its own line is lost.
      LogError(std::string(source) + ": line " + std::to_string(LineOf(csv, start)) +
               ": a quoted cell is never closed; the row is skipped");
      pos = NextLine(csv, start);
      continue;
    }
    if (row.size() == 1 && row[0].empty()) continue;
    if (row[0].empty()) continue;
    auto& texts = T().entries[row[0]];
    for (size_t i = 1; i < header.size() && i < row.size(); ++i) texts[header[i]] = row[i];
  }
}

void Localization::LoadFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".csv") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    if (auto text = Resources::ReadFile(p.string())) {
      LoadText(*text, p.string());
    } else {
      LogError(p.string() + ": cannot be read as a localisation table (not a regular, readable file); skipped");
    }
  }
}

void Localization::SetLanguage(std::string language) { T().language = std::move(language); }
const std::string& Localization::Language() { return T().language; }

std::string Localization::Get(std::string_view term) {
  const auto it = T().entries.find(term);
  if (it == T().entries.end()) return std::string(term);
  const auto text = it->second.find(T().language);
  if (text == it->second.end() || text->second.empty()) return std::string(term);
  return text->second;
}

bool Localization::Has(std::string_view term) { return T().entries.count(term) > 0; }
void Localization::Clear() { T().entries.clear(); }

}  // namespace tw
