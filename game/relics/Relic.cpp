/*
 * Converts relic kinds to stable names and back, and chooses which localisation terms a relic's
 * texts come from. One table, indexed by the kind's number, serves JSON in both directions as well
 * as template and icon names, so a renamed entry changes what templates must say.
 */
#include "game/relics/Relic.h"

#include <stdexcept>

#include "engine/core/Localization.h"

namespace {
// Kept in the order of the RelicKind numbers, which index it: Vampiric is 11 and so is its entry.
// The static_assert compares the counts alone; two swapped entries would still compile.
constexpr const char* kRelicNames[] = {"ProjectileSize", "ProjectileSpeed", "ProjectileNumber", "Speed",
                                       "Damage",         "CoolAdjust",      "Critical",         "Penetrate",
                                       "Exp",            "Armor",           "Heal",             "Vampiric",
                                       "Duration"};
constexpr int kRelicCount = static_cast<int>(sizeof kRelicNames / sizeof kRelicNames[0]);
static_assert(kRelicCount == Relic::kKindCount);
}  // namespace

const char* RelicKindName(RelicKind kind) {
  const int v = static_cast<int>(kind);
  return v >= 0 && v < kRelicCount ? kRelicNames[v] : "Nothing";
}

void from_json(const nlohmann::json& j, RelicKind& kind) {
  if (j.is_number_integer()) {
    const int v = j.get<int>();
    // Here -1 passes as Nothing and 12 as Duration, while 13 is refused.
    if (v < -1 || v >= kRelicCount) throw std::invalid_argument("no relic kind " + std::to_string(v));
    kind = static_cast<RelicKind>(v);
    return;
  }
  const std::string name = j.get<std::string>();
  if (name == "Nothing") {
    kind = RelicKind::Nothing;
    return;
  }
  for (int i = 0; i < kRelicCount; ++i) {
    if (name == kRelicNames[i]) {
      kind = static_cast<RelicKind>(i);
      return;
    }
  }
  throw std::invalid_argument("no relic kind \"" + name + "\"");
}

void to_json(nlohmann::json& j, RelicKind kind) { j = RelicKindName(kind); }

std::string Relic::TemplateName(RelicKind kind) { return std::string("Relic_") + RelicKindName(kind); }

std::string Relic::IconName(RelicKind kind) { return std::string("Icon/Relic/") + RelicKindName(kind); }

void Relic::AppendName(std::string& out) const {
  tw::Localization::AppendText(out, kind == RelicKind::Nothing ? relicDescription : relicName);
}

void Relic::AppendEffect(std::string& out) const {
  tw::Localization::AppendText(out, kind == RelicKind::Nothing ? relicCollectionDescription : relicDescription);
}
