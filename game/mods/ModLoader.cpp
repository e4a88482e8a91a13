#include "game/mods/ModLoader.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Template.h"
#include "game/mods/ModLoad.h"
#include "game/mods/ModState.h"
#include "game/profile/DataManager.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

// ---- finding ----

// The mod folders below one search folder, in byte order; the folder itself when it is a mod.
std::vector<fs::path> ModFolders(const fs::path& search) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(search, ec)) return out;
  if (fs::exists(search / "mod.json", ec) || fs::is_symlink(search / "mod.json", ec)) return {search};
  for (fs::directory_iterator it(search, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    // A mod folder is a folder of its own; a link to one elsewhere is refused when listed.
    if (it->is_directory(ec) || it->is_symlink(ec)) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool Inside(const fs::path& resolved, const fs::path& root) {
  auto r = root.begin();
  auto p = resolved.begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == resolved.end() || *p != *r) return false;
  }
  return true;
}

// Lists every file of a mod folder that may be read: regular files (or links to them that stay
// inside the folder), within the folder depth and the caps.
void ListFiles(ModLoad& load, const fs::path& folder) {
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) {
    load.Refuse("", "", "the folder cannot be read", true);
    return;
  }
  // A mod folder that is a link may only lead to another folder beside it.
  if (fs::is_symlink(folder, ec) && !Inside(root, fs::canonical(folder.parent_path(), ec))) {
    load.Refuse("", "", "the mod folder is a link leading out of " + folder.parent_path().string(), true);
    return;
  }
  uintmax_t total = 0;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    // Worked out from the names alone: a link must not decide where its own name lies.
    const std::string rel = p.lexically_relative(root).generic_string();
    const fs::file_status link = it->symlink_status(ec);
    if (fs::is_symlink(link)) {
      it.disable_recursion_pending();
      const fs::path target = fs::canonical(p, ec);
      if (ec || !Inside(target, root)) {
        ec.clear();
        load.Refuse(rel, "", "a link leading out of the mod folder");
        continue;
      }
      if (!fs::is_regular_file(target, ec)) {
        load.Refuse(rel, "", "a link to something other than a file");
        continue;
      }
    } else if (fs::is_directory(link)) {
      if (it.depth() + 1 >= ModLimits::kMaxFolderDepth) {
        it.disable_recursion_pending();
        load.Refuse(rel, "", "folders nest deeper than " + std::to_string(ModLimits::kMaxFolderDepth));
      }
      continue;
    } else if (!fs::is_regular_file(link)) {
      load.Refuse(rel, "", "not a regular file");
      continue;
    }
    if (load.files.size() >= ModLimits::kMaxFiles) {
      load.Refuse(rel, "", "more than " + std::to_string(ModLimits::kMaxFiles) + " files; the rest are skipped");
      break;
    }
    const uintmax_t size = fs::file_size(p, ec);
    if (ec) {
      ec.clear();
      load.Refuse(rel, "", "cannot be read");
      continue;
    }
    total += size;
    if (total > ModLimits::kMaxModBytes) {
      load.Refuse(rel, "", "the mod holds more than " + std::to_string(ModLimits::kMaxModBytes >> 20) + " MB; the rest is skipped");
      break;
    }
    load.files.push_back({rel, p, size});
  }
  std::sort(load.files.begin(), load.files.end(), [](const ModFile& a, const ModFile& b) { return a.relative < b.relative; });
}

// Files a mod may hold but that the game never reads (its notes, its art sources).
bool Notes(std::string_view rel) {
  const auto ends = [rel](std::string_view ext) {
    return rel.size() >= ext.size() && rel.compare(rel.size() - ext.size(), ext.size(), ext) == 0;
  };
  return ends(".md") || ends(".txt");
}

// Every file must be one the loader reads or a note; anything else (programs, scripts, the
// deployment settings) is refused by name.
void RefuseForeignFiles(ModLoad& load) {
  const auto ends = [](std::string_view rel, std::string_view ext) {
    return rel.size() > ext.size() && rel.compare(rel.size() - ext.size(), ext.size(), ext) == 0;
  };
  for (const ModFile& f : load.files) {
    const std::string& rel = f.relative;
    const std::string name = fs::path(rel).filename().string();
    if (name == "deployment.json") {
      load.Refuse(rel, "", "the deployment settings are the game's; a mod may not hold them");
      continue;
    }
    const bool known = rel == "mod.json" || (rel.rfind("templates/", 0) == 0 && ends(rel, ".json")) ||
                       (rel.rfind("data/", 0) == 0 && ends(rel, ".csv")) ||
                       (rel.rfind("localization/", 0) == 0 && ends(rel, ".csv")) ||
                       (rel.rfind("art/", 0) == 0 && (ends(rel, ".json") || ends(rel, ".png")));
    if (!known && !Notes(rel)) load.Refuse(rel, "", "not a kind of file a mod may hold (data only: templates, tables, texts, sprite pages)");
  }
}

// ---- mod.json ----

bool ReadString(ModLoad& load, const nlohmann::json& j, const char* key, std::string& out, bool required, size_t max) {
  const auto it = j.find(key);
  if (it == j.end()) {
    if (required) load.Refuse("mod.json", key, "missing", true);
    return !required;
  }
  if (!it->is_string()) {
    load.Refuse("mod.json", key, std::string("expected text, got ") + it->type_name(), required);
    return !required;
  }
  std::string s = it->get<std::string>();
  const bool oneLine = s.find_first_of("\r\n") == std::string::npos;
  if (s.size() > max || !oneLine || (required && s.empty())) {
    load.Refuse("mod.json", key, s.empty() ? "empty" : !oneLine ? "more than one line" : "longer than " + std::to_string(max) + " bytes",
                required);
    return !required;
  }
  out = std::move(s);
  return true;
}

bool ReadModJson(ModLoad& load) {
  const ModFile* f = load.Find("mod.json");
  if (f == nullptr) {
    load.Refuse("mod.json", "", "missing: every mod names itself in a mod.json", true);
    return false;
  }
  if (f->size > ModLimits::kMaxTextBytes / 16) {
    load.Refuse("mod.json", "", "larger than " + std::to_string(ModLimits::kMaxTextBytes / 16) + " bytes", true);
    return false;
  }
  const std::optional<std::string> text = load.Read(*f);
  if (!text) {
    load.Info().refusals.back().wholeMod = true;
    return false;
  }
  std::string error;
  const std::optional<nlohmann::json> j = tw::ParseJsonText(*text, error, false, 4);
  if (!j || !j->is_object()) {
    load.Refuse("mod.json", "", j ? "not a JSON object" : "not JSON (" + error + ")", true);
    return false;
  }
  ModInfo& info = load.Info();
  bool ok = ReadString(load, *j, "name", info.name, true, 64);
  ok = ReadString(load, *j, "version", info.version, true, 32) && ok;
  ReadString(load, *j, "author", info.author, false, 64);
  ReadString(load, *j, "description", info.description, false, 200);
  if (const auto it = j->find("gameVersions"); it != j->end()) {
    if (!it->is_array() || it->size() > 16) {
      load.Refuse("mod.json", "gameVersions", "expected a list of at most 16 versions");
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& v = (*it)[i];
        if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>().size() > 32) {
          load.Refuse("mod.json", "gameVersions[" + std::to_string(i) + "]", "expected a version as text");
          continue;
        }
        info.gameVersions.push_back(v.get<std::string>());
      }
    }
  }
  if (ok) load.Took(*f, *text, false);
  return ok;
}

void LoadOne(ModInfo& info, bool load) {
  ModLoad work(info);
  ListFiles(work, info.folder);
  if (!info.refusals.empty() && info.refusals.back().wholeMod) return;
  if (!ReadModJson(work)) return;
  if (!load) return;
  RefuseForeignFiles(work);
  LoadSpritePages(work);
  LoadTemplates(work);
  LoadTables(work);
  LoadTexts(work);
  info.hash = work.Hash();
  info.loaded = work.TookContent();
  if (!info.loaded) info.refusals.push_back({info.id, "", "", "nothing of the mod could be taken", true});
}

}  // namespace

const ModReport& ModLoader::Load(const std::vector<fs::path>& searchFolders, bool useChoices) {
  Unload();
  ModStateData& state = State();
  // Our own sprites come first, so that a mod's sprite of the same name replaces ours rather
  // than being replaced when the game's atlas is read on first use.
  tw::Sprites::LoadDefault();
  std::vector<std::string> ids;
  // The readers' own lines about a mod's files come back as its refusals, named after the mod,
  // once: meanwhile they stay off standard error.
  const bool echo = tw::ErrorLogToStderr();
  tw::SetErrorLogToStderr(false);
  for (const fs::path& search : searchFolders) {
    for (const fs::path& folder : ModFolders(search)) {
      ModInfo info;
      info.id = folder.filename().string();
      info.folder = folder;
      if (std::find(ids.begin(), ids.end(), info.id) != ids.end()) {
        info.refusals.push_back({info.id, "", "", "a mod of this folder name was found before; this one is skipped", true});
        state.report.mods.push_back(std::move(info));
        continue;
      }
      ids.push_back(info.id);
      info.on = !useChoices || OnAtStart(info.id);
      LoadOne(info, info.on);
      if (info.loaded) state.active.push_back({info.id, info.version, info.hash});
      state.report.mods.push_back(std::move(info));
    }
  }
  tw::SetErrorLogToStderr(echo);
  std::string all;
  for (const ActiveMod& m : state.active) all += m.id + "\n" + m.version + "\n" + m.hash + "\n";
  state.setHash = state.active.empty() ? std::string() : Sha1Hex(all);
  DataManager::SetModdedSession(!state.active.empty());
  state.heroes = LoadedSoFar().heroes;
  state.maps = LoadedSoFar().maps;
  for (const ModRefusal& r : state.report.AllRefusals()) tw::LogError("mod " + r.Line());
  return state.report;
}

void ModLoader::Unload() {
  Loaded& loaded = LoadedSoFar();
  for (auto it = loaded.templates.rbegin(); it != loaded.templates.rend(); ++it) tw::Templates::Revert(*it);
  loaded = Loaded{};
  tw::Resources::ClearOverlays();
  tw::Resources::ClearContent();
  State() = ModStateData{};
  DataManager::SetModdedSession(false);
}

}  // namespace mods
