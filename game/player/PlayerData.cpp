/*
 * Translates character kinds between their names, their numbers and the JSON of templates, and
 * searches a run's template list by kind. One name table serves both directions: from_json looks
 * names up through KindByName, to_json writes them through KindName. Find runs from_json on the
 * raw settings that PlayerSettings digs out, so no character has to be made to learn its kind.
 */
#include "game/player/PlayerData.h"

#include <array>
#include <stdexcept>

namespace {
// Indexed by the numeric value of PlayerKind, so the order must follow the enumeration; the
// assertion below checks only the count.
constexpr auto kKindNames = std::to_array<std::string_view>({
    "Archaeologist", "AssassinBomber", "Bard",    "Cyclops", "Dancer",    "DwarfSmith",
    "Farmer",        "Genie",          "OldLady", "Paladin", "Priestess", "Rogue"});
static_assert(kKindNames.size() == static_cast<size_t>(PlayerKind::Last), "one name per character kind");
}  // namespace

void from_json(const nlohmann::json& j, PlayerKind& kind) {
  if (j.is_number_integer()) {
    const int v = j.get<int>();
    if (v < 0 || v >= static_cast<int>(PlayerKind::Last)) throw std::invalid_argument("no PlayerKind " + j.dump());
    kind = static_cast<PlayerKind>(v);
    return;
  }
  const std::optional<PlayerKind> k = PlayerData::KindByName(j.get<std::string>());
  if (!k) throw std::invalid_argument("no PlayerKind " + j.dump());
  kind = *k;
}

void to_json(nlohmann::json& j, PlayerKind kind) { j = std::string(PlayerData::KindName(kind)); }

std::string_view PlayerData::KindName(PlayerKind kind) {
  // A negative kind turns into a huge index here, so the single upper bound rejects it too.
  const auto i = static_cast<size_t>(kind);
  return i < kKindNames.size() ? kKindNames[i] : std::string_view();
}

std::optional<PlayerKind> PlayerData::KindByName(std::string_view name) {
  for (size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) return static_cast<PlayerKind>(i);
  }
  return std::nullopt;
}

const nlohmann::json& PlayerData::PlayerSettings(const tw::Template& t) {
  // Static, because callers get a reference that must outlive this call.
  static const nlohmann::json empty = nlohmann::json::object();
  const auto it = t.json.find("components");
  if (it == t.json.end() || !it->is_array()) return empty;
  for (const nlohmann::json& c : *it) {
    if (c.is_object() && c.value("type", "") == "Player") return c;
  }
  return empty;
}

const tw::Template* PlayerData::Find(PlayerKind kind) const {
  for (const tw::TemplateRef& ref : playerPrefabs) {
    const tw::Template* t = ref.Get();
    if (t == nullptr) continue;
    const nlohmann::json& settings = PlayerSettings(*t);
    const auto it = settings.find("playerKind");
    // A template that leaves playerKind out is passed over; the default in Player is not assumed.
    if (it == settings.end()) continue;
    PlayerKind k;
    try {
      from_json(*it, k);
    } catch (const std::exception&) {
      continue;  // the settings reader reports it when the template is made
    }
    if (k == kind) return t;
  }
  return nullptr;
}
