#pragma once
#include <optional>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Template.h"

/// Reading a template's settings without making an object from it: the collection and the hero
/// screen show a weapon, a relic or a character from what its template says.
namespace TemplateLookup {

/// The settings of the first component of `ref`'s template that satisfies `match`, or null.
template <class Match>
const tw::Json* ComponentOf(const tw::TemplateRef& ref, Match match) {
  const tw::Template* t = ref.Get();
  if (t == nullptr || !t->json.is_object()) return nullptr;
  const auto it = t->json.find("components");
  if (it == t->json.end() || !it->is_array()) return nullptr;
  for (const tw::Json& c : *it) {
    if (c.is_object() && match(c)) return &c;
  }
  return nullptr;
}

/// The text setting `key` of a component's settings; "" when absent or not text.
std::string TextOf(const tw::Json& c, const char* key);
/// The sprite named by the setting `key`; null when absent or unknown.
const tw::Sprite* SpriteOf(const tw::Json& c, const char* key);
bool IsType(const tw::Json& c, const char* type);

/// What a weapon template shows of its weapon: its code and its two icons.
struct WeaponCard {
  std::string weaponName;
  const tw::Sprite* weaponIcon = nullptr;
  const tw::Sprite* weaponIconUpgraded = nullptr;
};
/// The card of the weapon template `ref` (its first component with a "weaponName"); none when
/// the template is missing or carries no weapon.
std::optional<WeaponCard> WeaponOf(const tw::TemplateRef& ref);

}  // namespace TemplateLookup
