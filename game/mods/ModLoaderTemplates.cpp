// A mod's templates: templates/**/NAME.json, each replacing ours of the same name or adding one.
// Checked twice: the tree's shape here, then every setting by the game's own template reader,
// the tree built under an inactive holder so that no component comes to life.
#include <algorithm>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "game/mods/ModLoad.h"
#include "game/mods/ModLoader.h"

namespace mods {

namespace {

using nlohmann::json;

// The stage components a map's stage template may carry.
constexpr std::string_view kStageTypes[] = {"TableStage", "Stage1", "Stage2", "Stage3"};

struct Shape {
  const std::set<std::string, std::less<>>& ownNames;  // the mod's own templates
  size_t objects = 0;
};

bool KnownTemplate(const Shape& shape, const std::string& name) {
  return tw::Templates::Exists(name) || shape.ownNames.count(name) > 0;
}

// The first problem of one object of the tree, as {object path, reason}.
std::pair<std::string, std::string> NodeProblem(const json& node, const std::string& at, Shape& shape) {
  if (!node.is_object()) return {at.empty() ? "(root)" : at, "an object of the tree is not a JSON object"};
  if (++shape.objects > ModLimits::kMaxObjects) return {at, "more than " + std::to_string(ModLimits::kMaxObjects) + " objects"};
  const std::string prefix = at.empty() ? "" : at + ".";
  for (const char* key : {"template", "base"}) {
    if (const auto t = node.find(key); t != node.end()) {
      if (!t->is_string()) return {prefix + key, "expected a template name"};
      if (!KnownTemplate(shape, t->get<std::string>())) return {prefix + key, "names a template that does not exist: " + tw::LogQuoted(t->get<std::string>())};
    }
  }
  if (const auto n = node.find("name"); n != node.end() && !n->is_string()) return {prefix + "name", "expected text"};
  if (const auto c = node.find("components"); c != node.end()) {
    if (!c->is_array()) return {prefix + "components", "expected a list of components"};
    for (size_t i = 0; i < c->size(); ++i) {
      const json& comp = (*c)[i];
      const std::string cat = prefix + "components[" + std::to_string(i) + "]";
      if (!comp.is_object()) return {cat, "a component is a JSON object"};
      const auto type = comp.find("type");
      if (type == comp.end() || !type->is_string()) return {cat + ".type", "every component names its type"};
      if (tw::ComponentRegistry::Find(type->get<std::string>()) == nullptr) {
        return {cat + ".type", "names a component that does not exist: " + tw::LogQuoted(type->get<std::string>())};
      }
    }
  }
  if (const auto ch = node.find("children"); ch != node.end()) {
    if (!ch->is_array()) return {prefix + "children", "expected a list of objects"};
    for (size_t i = 0; i < ch->size(); ++i) {
      auto problem = NodeProblem((*ch)[i], prefix + "children[" + std::to_string(i) + "]", shape);
      if (!problem.second.empty()) return problem;
    }
  }
  return {};
}

const json* ComponentOf(const json& node, std::string_view type) {
  if (!node.contains("components") || !node["components"].is_array()) return nullptr;
  for (const json& c : node["components"]) {
    if (c.is_object() && c.value("type", std::string()) == type) return &c;
  }
  return nullptr;
}

struct Candidate {
  const ModFile* file;
  std::string name;
  std::string text;
};

}  // namespace

void LoadTemplates(ModLoad& load) {
  std::vector<Candidate> candidates;
  std::set<std::string, std::less<>> names;
  for (const ModFile* f : load.FilesIn("templates", ".json", true)) {
    const std::string name = std::filesystem::path(f->relative).stem().string();
    if (!PlainName(name)) {
      load.Refuse(f->relative, "", "a template's file name is letters, digits and '_' (at most 64)");
      continue;
    }
    if (names.count(name) > 0) {
      load.Refuse(f->relative, "", "another file of the mod already holds the template " + tw::LogQuoted(name));
      continue;
    }
    if (f->size > ModLimits::kMaxTextBytes) {
      load.Refuse(f->relative, "", "larger than " + std::to_string(ModLimits::kMaxTextBytes) + " bytes");
      continue;
    }
    std::optional<std::string> text = load.Read(*f);
    if (!text) continue;
    names.insert(name);
    candidates.push_back({f, name, std::move(*text)});
  }
  // The shape first: every template of the mod is known by name while the others are checked.
  std::vector<Candidate> shaped;
  for (Candidate& c : candidates) {
    std::string error;
    const std::optional<json> j = tw::ParseJsonText(c.text, error, true, ModLimits::kMaxNesting);
    if (!j || !j->is_object()) {
      load.Refuse(c.file->relative, "", j ? "a template is a JSON object" : "not JSON (" + error + ")");
      names.erase(c.name);
      continue;
    }
    Shape shape{names};
    if (const auto [at, why] = NodeProblem(*j, "", shape); !why.empty()) {
      load.Refuse(c.file->relative, at, why);
      names.erase(c.name);
      continue;
    }
    shaped.push_back(std::move(c));
  }
  std::vector<bool> replaces;
  for (const Candidate& c : shaped) {
    replaces.push_back(tw::Templates::Exists(c.name));
    tw::Templates::Override(c.name, c.text, c.file->relative);
    LoadedSoFar().templates.push_back(c.name);
  }
  // Then every setting, by building each tree where nothing wakes. A template refused puts ours
  // back, which may spoil another that used it: the rest are built again until none is refused.
  tw::GameObject* holder = tw::World::Get().Create("ModCheck");
  holder->SetActive(false);
  std::vector<bool> refused(shaped.size(), false);
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < shaped.size(); ++i) {
      if (refused[i]) continue;
      const Candidate& c = shaped[i];
      std::string errors;
      {
        tw::LogCapture capture;
        if (tw::GameObject* built = tw::Templates::Instantiate(c.name, &holder->transform())) tw::Destroy(built);
        // A reference to an object found by name in the running scene cannot be looked for here.
        std::string kept;
        size_t start = 0;
        const std::string& all = capture.Errors();
        while (start < all.size()) {
          size_t end = all.find('\n', start);
          if (end == std::string::npos) end = all.size();
          const std::string line = all.substr(start, end - start + 1);
          if (line.find("reference \"/") == std::string::npos) kept += line;
          start = end + 1;
        }
        errors = std::move(kept);
      }
      if (errors.empty()) continue;
      load.RefuseLogged(c.file->relative, errors, c.file->relative);
      tw::Templates::Revert(c.name);
      auto& overridden = LoadedSoFar().templates;
      if (const auto last = std::find(overridden.rbegin(), overridden.rend(), c.name); last != overridden.rend()) {
        overridden.erase(std::next(last).base());
      }
      refused[i] = true;
      again = true;
    }
  }
  tw::Destroy(holder);
  for (size_t i = 0; i < shaped.size(); ++i) {
    if (refused[i]) continue;
    const Candidate& c = shaped[i];
    load.Change(ModChange::Kind::Template, c.name, replaces[i]);
    load.Took(*c.file, c.text, true);
    load.templates.push_back(c.name);
    const tw::Template* t = tw::Templates::Find(c.name);
    if (t == nullptr) continue;
    if (const json* player = ComponentOf(t->json, "Player")) {
      const std::string code = player->value("charName", std::string());
      if (!code.empty()) load.heroTemplates[code] = c.name;
    }
    for (std::string_view type : kStageTypes) {
      if (ComponentOf(t->json, type) != nullptr) load.stageTemplates.push_back(c.name);
    }
  }
}

}  // namespace mods
