/*
 * Reads the achievement table into one shared list of definitions and answers lookups by
 * identifier or by constant name. Instance loads the table while the list is empty, then refreshes
 * the icons if the atlas changed or an icon was not found, so icons are as current as the last
 * Instance call. Lookups return pointers into the list, which another Load would invalidate.
 */
#include "game/achievements/AchievementData.h"

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "game/profile/CSVReader.h"

namespace {
// The definitions are the achievement table itself, so that the identifiers have one home.
constexpr std::string_view kTable = "Achievement";
}  // namespace

AchievementData& AchievementData::Instance() {
  static AchievementData instance;
  if (instance.data.empty()) {
    if (const auto text = tw::Resources::LoadText(kTable)) {
      instance.Load(*text);
    } else {
      tw::LogError("AchievementData: the \"Achievement\" table was not found");
    }
  }
  if (instance.iconsMissing_ || instance.spriteGeneration_ != tw::Sprites::Generation()) instance.ResolveIcons();
  return instance;
}

void AchievementData::Load(std::string_view csvText) {
  data.clear();
  byConstant_.clear();
  const CSVObject table = CSVReader::Read(csvText, kTable);
  // Without its identifiers no achievement can be told apart: say so rather than run without any.
  if (table.dict.empty() || !table.RequireColumns({"Android Key", "Constant"})) return;
  for (size_t i = 0; i < table.dict.size(); ++i) {
    const CSVRow& row = table.dict[i];
    AchievementContainer c;
    c.key = CSVObject::Text(row, "Android Key").value_or("");
    c.constant = CSVObject::Text(row, "Constant").value_or("");
    if (c.key.empty()) {
      tw::LogError("AchievementData: a row without an identifier is skipped (" + c.constant + ")");
      continue;
    }
    c.text = CSVObject::Text(row, "Text").value_or("");
    c.description = CSVObject::Text(row, "Description").value_or("");
    // A blank or absent cell means no reward and never reaches the number parsing.
    c.gold = CSVObject::Text(row, "Gold").value_or("").empty() ? 0 : table.IntOr(i, "Gold", 0);
    if (c.gold < 0) {
      tw::LogError(table.Where(i, "Gold") + ": a reward cannot be negative; 0 is used");
      c.gold = 0;
    }
    const std::string hidden = CSVObject::Text(row, "Hidden").value_or("");
    // The letter "o" hides the achievement; an empty cell or the digit 0 does not.
    c.hidden = !hidden.empty() && hidden != "0";
    c.iconName = CSVObject::Text(row, "Icon").value_or("");
    // Stores the index this row is about to take rather than a pointer, since the vector may
    // reallocate while it grows. When a constant repeats, emplace keeps the first row.
    if (!c.constant.empty()) byConstant_.emplace(c.constant, data.size());
    data.push_back(std::move(c));
  }
  iconsMissing_ = true;
}

void AchievementData::ResolveIcons() {
  spriteGeneration_ = tw::Sprites::Generation();
  iconsMissing_ = false;
  for (AchievementContainer& c : data) {
    c.icon = c.iconName.empty() ? nullptr : tw::Sprites::Find(c.iconName);
    // A row that names no icon does not count as missing, or every Instance call would search the
    // atlas again.
    if (c.icon == nullptr && !c.iconName.empty()) iconsMissing_ = true;
  }
}

const AchievementData::AchievementContainer* AchievementData::GetAchievementFromKey(std::string_view key) const {
  for (const AchievementContainer& c : data) {
    if (c.key == key) return &c;
  }
  return nullptr;
}

const AchievementData::AchievementContainer* AchievementData::GetAchievementFromConstant(
    std::string_view constant) const {
  // The map's std::less<> comparator lets the view be searched for without building a string.
  const auto it = byConstant_.find(constant);
  return it == byConstant_.end() ? nullptr : &data[it->second];
}

std::vector<std::pair<std::string, std::string>> AchievementData::Catalogue() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(data.size());
  for (const AchievementContainer& c : data) out.emplace_back(c.key, tw::Localization::Get(c.text));
  return out;
}
