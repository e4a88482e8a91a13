/*
 * Keeps a sprite's look parameters behind string names. The names the renderer acts on are routed
 * to the public fields, while other floats and keywords go to small lists searched linearly.
 * Reading a template passes each JSON entry to the matching setter, chosen by the value's type, so
 * templates and code share the same name rules.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/scene/Settings.h"

namespace tw {

void Material::SetFloat(std::string_view name, float value) {
  if (name == "_Glow") {
    glow = value;
  } else if (name == "_FadeAmount") {
    fadeAmount = value;
  } else if (name == "_OutlineWidth") {
    outlineWidth = value;
  } else {
    // Updating in place keeps one entry per name, which GetFloat relies on because it returns the
    // first match.
    for (auto& [n, v] : extra_) {
      if (n == name) {
        v = value;
        return;
      }
    }
    extra_.emplace_back(std::string(name), value);
  }
}

float Material::GetFloat(std::string_view name) const {
  if (name == "_Glow") return glow;
  if (name == "_FadeAmount") return fadeAmount;
  if (name == "_OutlineWidth") return outlineWidth;
  for (const auto& [n, v] : extra_) {
    if (n == name) return v;
  }
  return 0;
}

void Material::SetColor(std::string_view name, Color c) {
  if (name == "_OutlineColor") outlineColor = c;
}

Color Material::GetColor(std::string_view name) const {
  return name == "_OutlineColor" ? outlineColor : Color::White();
}

void Material::EnableKeyword(std::string_view keyword) {
  if (keyword == "OUTBASE_ON") {
    outline = true;
    return;
  }
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
  if (keyword == "OUTBASE_ON") {
    outline = false;
    return;
  }
  std::erase(keywords_, std::string(keyword));
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  if (keyword == "OUTBASE_ON") return outline;
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// 0.005 gives 0.005 * 400 = 2 pixels, while 0.001 gives 0.4 and is raised to 1.
float Material::OutlinePixels() const { return std::max(1.0f, outlineWidth * 400.0f); }

void from_json(const nlohmann::json& j, Material& m) {
  for (const auto& [key, value] : j.items()) {
    if (value.is_boolean()) {
      if (value.get<bool>()) {
        m.EnableKeyword(key);
      } else {
        m.DisableKeyword(key);
      }
    } else if (value.is_number()) {
      m.SetFloat(key, value.get<float>());
    } else {
      // A value that is neither boolean nor number is read as a colour; SetColor then ignores it
      // unless the key is "_OutlineColor".
      Color c;
      from_json(value, c);
      m.SetColor(key, c);
    }
  }
}

}  // namespace tw
