#include "game/profile/DataManager.h"

// The instance and the run record: what the front end chose and what the run leaves for the
// results screen. The damage records, the profile rules and the cloud save have files of their
// own (DataManagerDeals.cpp, DataManagerProfile.cpp, DataManagerCloud.cpp).
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/profile/CSVReader.h"

namespace {

// Shared by Instance, Existing, Awake and BecomeInstance; only BecomeInstance sets it.
tw::Ref<DataManager>& InstanceRef() {
  static tw::Ref<DataManager> instance;
  return instance;
}

// The ranges of the character and map modifiers; any other column is a fraction added to a
// multiplier, between -100 % and +1000 %.
struct ModifierRange {
  std::string_view column;
  float min;
  float max;
};
// Matched by exact column name. The bounds are whole numbers, which lets LoadRow turn a held value
// back into an integer without loss, and 0 lies in every range, so a cell replaced by 0 needs no
// range check.
constexpr ModifierRange kModifierRanges[] = {
    {"Price", 0, 10000000}, {"Heal", 0, 10}, {"Armor", -10, 10}, {"ProjectileNumber", 0, 10}};
// The empty name is a placeholder that is not compared with anything: RangeOf returns this entry
// when its search finds no match.
constexpr ModifierRange kDefaultModifierRange{"", -1, 10};

// Returns a reference to one of the constants above, so it stays valid for the whole program.
const ModifierRange& RangeOf(std::string_view column) {
  for (const ModifierRange& r : kModifierRanges) {
    if (r.column == column) return r;
  }
  return kDefaultModifierRange;
}

// Finds the row with this code and returns a copy whose modifier cells are all numbers within
// their ranges. It gives nothing when the table, its "Code" column or the row is missing. The
// table is loaded and parsed again on each call.
std::optional<CSVRow> LoadRow(std::string_view table, std::string_view code) {
  const auto text = tw::Resources::LoadText(table);
  if (!text) {
    tw::LogError(std::string(table) + " table not found");
    return std::nullopt;
  }
  const CSVObject csv = CSVReader::Read(*text, table);
  if (csv.dict.empty() || !csv.RequireColumns({"Code"})) return std::nullopt;
  const CSVRow* row = csv.GetDictByCode("Code", code);
  if (row == nullptr) {
    tw::LogError(std::string(table) + " table has no row with code " + std::string(code));
    return std::nullopt;
  }
  // Every other cell of the character and map tables is a modifier the run adds up: a cell that
  // is no number would be read as 0 without a word, so it is reported and made a 0.
  CSVRow checked = *row;
  // The row's position in dict, worked out from its address, so that Where can name the place in
  // the table for the messages below. This needs `row` to point into csv.dict and not into the
  // copy.
  const size_t index = static_cast<size_t>(row - csv.dict.data());
  for (auto& [column, value] : checked) {
    if (column == "Code" || column == "Name") continue;
    if (std::holds_alternative<std::string>(value)) {
      tw::LogError(csv.Where(index, column) + ": \"" + std::get<std::string>(value) + "\" is not a number; 0 is used");
      value = 0;
      continue;
    }
    const ModifierRange& range = RangeOf(column);
    // The conversion to float does not blur the comparison: integers up to 2^24 = 16777216 are
    // exact, and the largest bound is 10000000.
    const float number = std::holds_alternative<int32_t>(value) ? static_cast<float>(std::get<int32_t>(value))
                                                                 : std::get<float>(value);
    if (number >= range.min && number <= range.max) continue;
    const float held = std::clamp(number, range.min, range.max);
    tw::LogError(csv.Where(index, column) + ": " + CSVObject::Text(value) + " is outside [" +
                 CSVObject::Text(CSVValue(range.min)) + ", " + CSVObject::Text(CSVValue(range.max)) + "]; " +
                 CSVObject::Text(CSVValue(held)) + " is used");
    // The cell keeps its type: an integer Armor of 12 becomes the integer 10, and 12.5 becomes
    // 10.0. Code that asks which type a cell holds sees no change.
    if (std::holds_alternative<int32_t>(value)) {
      value = static_cast<int32_t>(held);
    } else {
      value = held;
    }
  }
  return checked;
}

}  // namespace

// Creates the manager on first use and gives the same one afterwards. Use Existing() where merely
// asking must not create it.
DataManager& DataManager::Instance() {
  if (DataManager* existing = InstanceRef().Get()) return *existing;
  tw::GameObject* object = tw::World::Get().Create("DataManager");
  DataManager* created = object->AddComponent<DataManager>();
  // Awake normally registered it already; registering here too keeps this sound if the object's
  // wake-up is ever deferred.
  if (!InstanceRef()) created->BecomeInstance();
  return *InstanceRef().Get();
}

DataManager* DataManager::Existing() { return InstanceRef().Get(); }

void DataManager::Awake() {
  if (!InstanceRef()) {
    BecomeInstance();
    return;
  }
  // A second manager (say, one placed in a scene) is not kept across scenes, so re-entering that
  // scene does not pile up copies; the first instance stays the one everyone reaches.
  if (InstanceRef().Get() != this)
    tw::LogDebug("DataManager: an instance exists already; this one stays in its scene");
}

// Registers the object before Initialize runs, so a call to Instance() made during the set-up
// finds this object instead of creating a second one.
void DataManager::BecomeInstance() {
  InstanceRef().Reset(this);
  tw::World::Get().DontDestroyOnLoad(&gameObject());
  Initialize();
}

bool DataManager::SelectCharacter(std::string_view code, PlayerKind kind) {
  selectedCharacter = std::string(code);
  selectedCharacterKind = kind;
  selectedCharacterTemplate.clear();
  selectedCharacterAdjust = LoadRow("Characters", code);
  return selectedCharacterAdjust.has_value();
}

// Works like SelectCharacter; a false result means the map is selected but has no modifiers.
bool DataManager::SelectMap(std::string_view code, bool hard) {
  selectedMap = std::string(code);
  mapIsHard = hard;
  selectedMapAdjust = LoadRow("Maps", code);
  return selectedMapAdjust.has_value();
}

std::optional<std::string> DataManager::GetCharacterNameByCode(std::string_view code) const {
  const auto text = tw::Resources::LoadText("Characters");
  if (!text) {
    tw::LogError("Characters table not found");
    return std::nullopt;
  }
  for (const CSVRow& row : CSVReader::Read(*text, "Characters").dict) {
    // Compares the cell's text form, as codes made of digits are stored as numbers by the reader.
    // The first matching row decides, even if it has no name, in which case the result is empty.
    if (CSVObject::Text(row, "Code") == code) return CSVObject::Text(row, "Name");
  }
  return std::nullopt;
}
