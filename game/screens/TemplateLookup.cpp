/*
 * Reads single settings out of a template's JSON, turning an absent key or a value that is not
 * text into an empty string and an empty name into a null sprite.
 */
#include "game/screens/TemplateLookup.h"

namespace TemplateLookup {

std::string TextOf(const tw::Json& c, const char* key) {
  const auto it = c.find(key);
  return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const tw::Sprite* SpriteOf(const tw::Json& c, const char* key) {
  const std::string name = TextOf(c, key);
  return name.empty() ? nullptr : tw::Sprites::Find(name);
}

bool IsType(const tw::Json& c, const char* type) { return TextOf(c, "type") == type; }

std::optional<WeaponCard> WeaponOf(const tw::TemplateRef& ref) {
  // The first component with the key decides, even when its value is not text; the card's name is
  // then empty.
  const tw::Json* w = ComponentOf(ref, [](const tw::Json& j) { return j.contains("weaponName"); });
  if (w == nullptr) return std::nullopt;
  return WeaponCard{TextOf(*w, "weaponName"), SpriteOf(*w, "weaponIcon"), SpriteOf(*w, "weaponIconUpgraded")};
}

}  // namespace TemplateLookup
