#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"
#include "game/profile/GameKinds.h"

/// Character kinds in templates are written by name ("Priestess"); a plain number is read too.
/// An unknown name is a template error (logged by the settings reader), not a silent default.
void from_json(const nlohmann::json& j, PlayerKind& kind);
void to_json(nlohmann::json& j, PlayerKind kind);

/// The list of character templates of a run, on a scene object. The run driver picks the first
/// template whose Player.playerKind is the selected kind.
class PlayerData : public tw::Component {
 public:
  using PlayerKind = ::PlayerKind;

  std::vector<tw::TemplateRef> playerPrefabs;
  TW_SETTINGS(playerPrefabs)

  /// The first template of `playerPrefabs` whose Player component has this kind, or null. Reads
  /// the template data; nothing is made.
  const tw::Template* Find(PlayerKind kind) const;

  /// The PlayerKind spelled as the enumeration names it ("OldLady"); "" for Last or out of range.
  static std::string_view KindName(PlayerKind kind);
  /// The kind of that name, or nothing.
  static std::optional<PlayerKind> KindByName(std::string_view name);
  /// The settings of the Player component a template describes (an empty object when it has none).
  static const nlohmann::json& PlayerSettings(const tw::Template& t);
};
