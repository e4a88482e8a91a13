#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace tw {

/// The sprite look's parameters. The renderer knows three effects:
///  "_Glow"         a white flash over the sprite; 0 is none, 2 and above is pure white;
///  "_FadeAmount"   dissolve: -0.1 is whole, rising to 0.7 eats the sprite away through a noise
///                  mask with a glowing edge, fully gone at 0.7;
///  "OUTBASE_ON"    keyword: a coloured outline ("_OutlineColor") of thickness "_OutlineWidth",
///                  where 0.005 is two art pixels and anything smaller still draws one.
/// Other float names are kept and read back but draw nothing.
class Material {
 public:
  float glow = 0;
  float fadeAmount = -0.1f;
  float outlineWidth = 0;
  Color outlineColor{1.0f, 0.85f, 0.2f, 1.0f};
  bool outline = false;

  void SetFloat(std::string_view name, float value);
  /// The value last set, or the default of a known name, or 0.
  float GetFloat(std::string_view name) const;
  void SetColor(std::string_view name, Color c);
  Color GetColor(std::string_view name) const;
  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  /// True when any effect changes how the sprite is drawn.
  bool HasEffect() const { return glow > 0.001f || fadeAmount > -0.1f + 1e-4f || outline; }
  /// Outline thickness in art pixels (at least 1 while the keyword is on).
  float OutlinePixels() const;

 private:
  std::vector<std::pair<std::string, float>> extra_;
  std::vector<std::string> keywords_;
};

/// Template form: {"_Glow": 0, "_FadeAmount": -0.1, "_OutlineWidth": 0.005,
/// "_OutlineColor": "#ff0000", "OUTBASE_ON": true}.
void from_json(const nlohmann::json& j, Material& m);

}  // namespace tw
