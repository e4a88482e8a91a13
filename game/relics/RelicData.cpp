/*
 * Makes an inactive child object from each relic template of a run and looks relics up by kind.
 * Awake must have filled relicsUnlocked before Describe can find anything; Read takes the settings
 * straight from a template's JSON and needs no object.
 */
#include "game/relics/RelicData.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

void RelicData::Awake() {
  relicsUnlocked.clear();
  relicsUnlocked.reserve(relics.size());
  for (const tw::TemplateRef& ref : relics) {
    tw::GameObject* o = tw::Templates::Instantiate(ref, &transform());
    if (o == nullptr) continue;
    o->SetActive(false);
    if (Relic* r = o->GetComponent<Relic>()) {
      relicsUnlocked.emplace_back(r);
    } else {
      tw::LogError("RelicData: template " + ref.name + " has no Relic");
    }
  }
}

const tw::Template* RelicData::GetPrefab(RelicKind kind) const {
  for (size_t i = 0; i < relics.size() && i < relicsUnlocked.size(); ++i) {
    const Relic* r = relicsUnlocked[i].Get();
    if (r != nullptr && r->kind == kind) return relics[i].Get();
  }
  // A template that failed to load shifts nothing above: fall back to reading each one.
  for (const tw::TemplateRef& ref : relics) {
    Relic r;
    if (Read(ref.Get(), r) && r.kind == kind) return ref.Get();
  }
  return nullptr;
}

const Relic* RelicData::Describe(RelicKind kind) const {
  for (const tw::Ref<Relic>& r : relicsUnlocked) {
    if (r && r->kind == kind) return r.Get();
  }
  return nullptr;
}

// Uses the first component entry whose type is "Relic" and ignores later ones. If its settings
// throw, the error is logged and false returned, and `out` may be left partly filled.
bool RelicData::Read(const tw::Template* t, Relic& out) {
  if (t == nullptr) return false;
  const auto components = t->json.find("components");
  if (components == t->json.end() || !components->is_array()) return false;
  for (const tw::Json& c : *components) {
    if (!c.is_object() || c.value("type", std::string()) != "Relic") continue;
    tw::Json values = c;
    // The type names the component and is no setting, so the reader is given a copy without it.
    values.erase("type");
    tw::SettingsReader reader(values, t->file + ": Relic");
    tw::SettingsReader::Guard guard(&reader);
    try {
      out.ReadSettings(reader);
    } catch (const std::exception& e) {
      tw::LogError("RelicData: " + t->name + ": " + e.what());
      return false;
    }
    return true;
  }
  return false;
}
