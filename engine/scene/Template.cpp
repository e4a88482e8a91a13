/*
 * Turns JSON templates into live object trees. Templates are registered as a path or as text and
 * parsed on their first lookup: read, stripped of values of the wrong shape, merged over their
 * base and then kept. Building walks the merged JSON depth first, creating objects and letting
 * components read their settings, while references are queued in a scope and resolved once the
 * tree exists. The reader and scope in use are plain globals without a lock, saved and restored
 * around nested use, so building belongs on one thread at a time.
 */
#include "engine/scene/Template.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/scene/World.h"

namespace tw {

namespace {
// Converters called by the JSON library get no reader argument, so they reach the component being
// read through this.
SettingsReader* currentReader = nullptr;
// Points at a Scope on the stack of Build, which puts the outer one back before it resolves
// references.
SettingsReader::Scope* currentScope = nullptr;

struct RegistryEntry {
  std::string name;
  ComponentRegistry::Factory factory;
};
// A function-local static exists from its first use, so components may be registered while other
// statics are still being initialised. Map nodes do not move, which lets Find hand out pointers to
// the names.
std::map<std::string, RegistryEntry, std::less<>>& Registry() {
  static std::map<std::string, RegistryEntry, std::less<>> r;
  return r;
}
std::unordered_map<std::type_index, std::string>& TypeNames() {
  static std::unordered_map<std::type_index, std::string> r;
  return r;
}

// With neither `parsed` nor `failed` set, the template has not been tried since it was added or
// last forgotten.
struct TemplateFile {
  std::string file;  // empty for templates added as text
  std::string text;
  std::unique_ptr<Template> parsed;
  // Remembers a failure so that later lookups return null without reading and logging again.
  bool failed = false;
  bool merging = false;  // guards against a template that is its own base
  std::string shown;     // how log lines name a template added as text (a mod's file)
};
// Parse holds a reference to one entry while it looks up the base in the same map; this works
// because map entries stay in place.
std::map<std::string, TemplateFile, std::less<>>& Library() {
  static std::map<std::string, TemplateFile, std::less<>> lib;
  return lib;
}
std::map<std::string, std::string, std::less<>>& Aliases() {  // "enemies/Bat" -> "Bat"
  static std::map<std::string, std::string, std::less<>> a;
  return a;
}
}  // namespace

// ---- settings ----

void SettingsReader::CheckUnknownKeys() {
  for (auto it = json_.begin(); it != json_.end(); ++it) {
    const std::string& key = it.key();
    // BuildNode handles these two keys itself, so they need not appear among the consumed ones.
    if (key == "type" || key == "enabled") continue;
    if (consumed_.find(key) == consumed_.end()) Error(key + ": no such setting");
  }
}

void SettingsReader::Error(std::string_view message) {
  // The message is expected to start with the field's key: "a.json: Door: Mover" and "speed: ..."
  // join to "a.json: Door: Mover.speed: ...".
  LogError(where_ + "." + std::string(message));
}

void SettingsReader::MissingAsset(std::string_view kind, std::string_view name) {
  Error(std::string("missing ") + std::string(kind) + " \"" + std::string(name) + "\"");
}

void SettingsReader::DeferReference(std::string path, std::function<bool(GameObject*)> assign,
                                    std::string_view description) {
  // The root is recorded now because BuildNode changes it on entering and leaving a nested
  // template. `where_` goes along as text, since the reader is gone by the time the reference is
  // resolved. Outside a build there is no tree to search, and the request is dropped.
  Scope* scope = currentScope;
  if (scope == nullptr) return;
  scope->pending.push_back(
      {scope->root, std::move(path), std::move(assign), where_ + " (" + std::string(description) + ")"});
}

SettingsReader* SettingsReader::Current() { return currentReader; }
void SettingsReader::SetScope(Scope* scope) { currentScope = scope; }
SettingsReader::Scope* SettingsReader::CurrentScope() { return currentScope; }

// Guards nest: if reading one component builds another template, the outer component's reader is
// current again afterwards.
SettingsReader::Guard::Guard(SettingsReader* r) : previous_(currentReader) { currentReader = r; }
SettingsReader::Guard::~Guard() { currentReader = previous_; }

float CheckedFloat(const Json& j) {
  if (!j.is_number()) return j.get<float>();  // the library's own type error
  const double d = j.get<double>();
  // The finite test is needed besides the limit, because a comparison with NaN is false and would
  // let it through. 1000000 passes; 1000001 throws.
  if (!std::isfinite(d) || std::fabs(d) > kMaxSettingMagnitude) {
    throw std::out_of_range(j.dump() + " is out of range (at most 1e6 either way)");
  }
  return static_cast<float>(d);
}

void from_json(const Json& j, Vector2& v) {
  if (j.is_array()) {
    // at() throws on a list of fewer than two entries; entries past the second are ignored.
    v = {CheckedFloat(j.at(0)), CheckedFloat(j.at(1))};
  } else {
    // The defaults are Json values so that value() returns the raw entry and CheckedFloat can
    // apply its range check. A missing key reads as 0.
    v = {CheckedFloat(j.value("x", Json(0.0))), CheckedFloat(j.value("y", Json(0.0)))};
  }
}

void from_json(const Json& j, Vector3& v) {
  if (j.is_array()) {
    // Two numbers are enough and give a z of 0; BuildNode corrects that for scales.
    v = {CheckedFloat(j.at(0)), CheckedFloat(j.at(1)), j.size() > 2 ? CheckedFloat(j.at(2)) : 0.0f};
  } else {
    v = {CheckedFloat(j.value("x", Json(0.0))), CheckedFloat(j.value("y", Json(0.0))),
         CheckedFloat(j.value("z", Json(0.0)))};
  }
}

void from_json(const Json& j, Color& c) {
  if (j.is_string()) {
    // "#rrggbb" or "#rrggbbaa"
    const std::string s = j.get<std::string>();
    const std::string hex = s.size() > 0 && s[0] == '#' ? s.substr(1) : s;
    if (hex.size() != 6 && hex.size() != 8) throw std::invalid_argument("colour must be #rrggbb[aa]");
    // "#ff8000" gives 0xff8000: red 255/255 = 1, green 128/255 = about 0.5, blue 0. Eight digits
    // still fit, as unsigned long has at least 32 bits.
    const unsigned long v = std::stoul(hex, nullptr, 16);
    if (hex.size() == 6) {
      c = {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1.0f};
    } else {
      // With eight digits the alpha takes the lowest byte, so each colour sits 8 bits higher than
      // in the short form.
      c = {((v >> 24) & 255) / 255.0f, ((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f,
           (v & 255) / 255.0f};
    }
  } else {
    // List entries are used as they are, not divided by 255. Three entries give an opaque colour.
    c = {CheckedFloat(j.at(0)), CheckedFloat(j.at(1)), CheckedFloat(j.at(2)), j.size() > 3 ? CheckedFloat(j.at(3)) : 1.0f};
  }
}

// ---- registry ----

void ComponentRegistry::Add(const std::string& name, std::type_index type, Factory factory) {
  // Adding a name again replaces its factory.
  Registry()[name] = {name, factory};
  TypeNames()[type] = name;
}

// The pointer returned refers to the registry's own copy of the name, so it outlives the caller's
// `name`. `factory` may be null, and is left untouched when nothing is found.
const std::string* ComponentRegistry::Find(std::string_view name, Factory* factory) {
  auto it = Registry().find(name);
  if (it == Registry().end()) return nullptr;
  if (factory != nullptr) *factory = it->second.factory;
  return &it->second.name;
}

const std::string* ComponentRegistry::NameOf(std::type_index type) {
  auto it = TypeNames().find(type);
  return it == TypeNames().end() ? nullptr : &it->second;
}

// ---- library ----

namespace {

const char* TypeName(const Json& j) {
  return j.type_name();
}

// Drops every value of an object tree whose JSON type the builder cannot use, with a log line
// naming the file, the object and the key, so that merging and building can rely on the shape:
// "name", "tag", "template" and "base" are strings, "active" is a boolean, "components" and
// "children" are arrays of objects, and each component has a string "type". Settings inside a
// component are left to the component's own reader.
void Sanitize(Json& node, const std::string& where) {
  // Logs before erasing, because the message needs the type of the value about to go.
  auto drop = [&](const char* key, const char* wanted) {
    LogError(where + ": \"" + key + "\" must be " + wanted + ", not " + TypeName(node[key]) + "; ignored");
    node.erase(key);
  };
  for (const char* key : {"name", "tag", "template", "base"}) {
    if (node.contains(key) && !node[key].is_string()) drop(key, "a string");
  }
  if (node.contains("active") && !node["active"].is_boolean()) drop("active", "true or false");
  // Taken after the loop above, so a name still present is a string and get cannot throw. It is
  // passed down as the children's `where`, so names pile up: "a.json: Root: Arm".
  const std::string here = where + ": " + (node.contains("name") ? node["name"].get<std::string>() : "?");
  if (node.contains("components")) {
    if (!node["components"].is_array()) {
      drop("components", "an array");
    } else {
      Json& comps = node["components"];
      // Runs from the back so that erasing an entry does not shift those still to be checked, and
      // the logged number is the position in the original list.
      for (size_t i = comps.size(); i-- > 0;) {
        const Json& c = comps[i];
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
          // `c` refers into the array, so the message has to be made before the erase.
          LogError(here + ": component " + std::to_string(i) + " is " +
                   (c.is_object() ? "without a \"type\" name" : std::string("not an object but ") + TypeName(c)) +
                   "; skipped");
          comps.erase(i);
        }
      }
    }
  }
  if (node.contains("children")) {
    if (!node["children"].is_array()) {
      drop("children", "an array");
    } else {
      Json& children = node["children"];
      for (size_t i = children.size(); i-- > 0;) {
        if (!children[i].is_object()) {
          LogError(here + ": child " + std::to_string(i) + " is not an object but " + TypeName(children[i]) +
                   "; skipped");
          children.erase(i);
        } else {
          Sanitize(children[i], here);
        }
      }
    }
  }
}

// A derived node overrides the base's keys; components of the same type are merged field by
// field, new components and children are appended.
Json Merge(const Json& base, const Json& derived) {
  // Works on a copy: the base is a cached template that others may be merged with or built from.
  Json out = base;
  for (auto it = derived.begin(); it != derived.end(); ++it) {
    const std::string& key = it.key();
    // These keys say what to merge with and are already dealt with by the caller.
    if (key == "template" || key == "base") continue;
    if (key == "components" && out.contains("components") && it->is_array()) {
      Json& comps = out["components"];
      for (const Json& c : *it) {
        bool merged = false;
        for (Json& bc : comps) {
          // The differing defaults keep two components without a type from matching each other.
          if (bc.value("type", "") == c.value("type", "?")) {
            // A merge patch treats null as removal: {"speed": 2, "range": 5} patched with
            // {"speed": 3, "range": null} leaves speed 3 and no range, so that field falls back to
            // its default. Nested objects merge, while lists are replaced whole.
            bc.merge_patch(c);
            merged = true;
            break;
          }
        }
        if (!merged) comps.push_back(c);
      }
    } else if (key == "children" && out.contains("children") && it->is_array()) {
      // Children are not matched by name: one named like a child of the base becomes a second
      // child.
      for (const Json& c : *it) out["children"].push_back(c);
    } else {
      out[key] = *it;
    }
  }
  return out;
}

// Returns the cached template, or makes it on first use. The result is owned by `f`; null means
// that it could not be read or is already being merged further up the call chain.
const Template* Parse(const std::string& name, TemplateFile& f) {
  if (f.parsed) return f.parsed.get();
  if (f.failed || f.merging) {
    // With A based on B and B on A, asking for A parses B, whose lookup of A is refused here. B is
    // then kept without a base, and A is merged over it.
    if (f.merging) LogError("template " + name + ": its base chain comes back to itself");
    return nullptr;
  }
  std::string text = f.text;
  if (!f.file.empty()) {
    std::optional<std::string> read = Resources::ReadFile(f.file);
    if (!read) {
      LogError(f.file + ": cannot read template");
      f.failed = true;
      return nullptr;
    }
    text = std::move(*read);
  }
  const std::string where = !f.file.empty() ? f.file : !f.shown.empty() ? f.shown : name;
  std::string error;
  std::optional<Json> parsed = ParseJsonText(text, error, true);
  if (!parsed || !parsed->is_object()) {
    LogError(where + ": template is not a JSON object" + (parsed ? std::string() : " (" + error + ")"));
    f.failed = true;
    return nullptr;
  }
  Json j = std::move(*parsed);
  Sanitize(j, where);
  if (j.contains("base")) {
    // Set just around the lookup, which calls Parse again for the base and comes back to this
    // entry if the chain is a loop.
    f.merging = true;
    const Template* base = Templates::Find(j["base"].get<std::string>());
    f.merging = false;
    // A missing base is not fatal: the template stands with its own keys.
    if (base == nullptr) {
      LogError(where + ": missing base template " + j["base"].dump());
    } else {
      j = Merge(base->json, j);
    }
  }
  // `where` is stored as the template's file, which Instantiate later passes on as the start of
  // log lines.
  f.parsed = std::make_unique<Template>(Template{name, where, std::move(j)});
  return f.parsed.get();
}

}  // namespace

void Templates::AddFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    LogError("template folder not found: " + dir);
    return;
  }
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the same file win each time two share a name.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    const std::string name = p.stem().string();
    auto& lib = Library();
    if (auto it = lib.find(name); it != lib.end() && it->second.file != p.string()) {
      LogError(p.string() + ": template name \"" + name + "\" is already used by " + it->second.file);
      continue;
    }
    lib[name] = TemplateFile{p.string(), {}, nullptr, false, false, {}};
    // "enemies/Bat.json" is registered as "Bat" with the alias "enemies/Bat". A file directly in
    // the folder has the same name both ways and needs none.
    std::string rel = fs::relative(p, dir, ec).replace_extension().generic_string();
    if (!ec && rel != name) Aliases()[rel] = name;
  }
}

void Templates::AddText(const std::string& name, const std::string& jsonText) {
  // The text is not parsed here, so a mistake in it is first logged when the template is looked
  // up.
  Library()[name] = TemplateFile{{}, jsonText, nullptr, false, false, {}};
}

namespace {
// What each override replaced, newest last; nothing for a template that was added.
std::map<std::string, std::vector<std::optional<TemplateFile>>, std::less<>>& Replaced() {
  static std::map<std::string, std::vector<std::optional<TemplateFile>>, std::less<>> r;
  return r;
}
// Parsed templates no longer in the library: someone may still hold a pointer to one.
std::vector<std::unique_ptr<Template>>& Retired() {
  static std::vector<std::unique_ptr<Template>> r;
  return r;
}
// A changed template may be the base of others: every merged form is made again on next use.
void ForgetParsed() {
  for (auto& [name, f] : Library()) {
    if (f.parsed) Retired().push_back(std::move(f.parsed));
    f.failed = false;
  }
}
}  // namespace

void Templates::Override(const std::string& name, const std::string& jsonText, const std::string& shownAs) {
  auto& lib = Library();
  auto it = lib.find(name);
  std::optional<TemplateFile> before;
  if (it != lib.end()) before = std::move(it->second);
  // An empty optional records that the name did not exist before, which tells Revert to erase it.
  Replaced()[name].push_back(std::move(before));
  ForgetParsed();
  lib[name] = TemplateFile{{}, jsonText, nullptr, false, false, shownAs};
}

void Templates::Revert(const std::string& name) {
  auto r = Replaced().find(name);
  if (r == Replaced().end() || r->second.empty()) return;
  std::optional<TemplateFile> before = std::move(r->second.back());
  r->second.pop_back();
  ForgetParsed();
  auto& lib = Library();
  if (auto it = lib.find(name); it != lib.end() && it->second.parsed) Retired().push_back(std::move(it->second.parsed));
  // Overrides come off newest first: after overriding with X and then Y, one Revert brings back X
  // and the next what stood before X.
  if (before) {
    before->parsed.reset();
    before->failed = false;
    lib[name] = std::move(*before);
  } else {
    lib.erase(name);
  }
}

const Template* Templates::Find(std::string_view name) {
  auto& lib = Library();
  auto it = lib.find(name);
  if (it == lib.end()) {
    // Names win over aliases. An alias leads to a name and not to an entry, so an override of
    // "Bat" is also seen through "enemies/Bat".
    auto a = Aliases().find(name);
    if (a == Aliases().end()) return nullptr;
    it = lib.find(a->second);
    if (it == lib.end()) return nullptr;
  }
  return Parse(it->first, it->second);
}

bool Templates::Exists(std::string_view name) {
  // Does not parse, so a template that exists here can still come back null from Find.
  return Library().count(name) > 0 || Aliases().count(name) > 0;
}

std::vector<std::string> Templates::Names() {
  std::vector<std::string> out;
  for (const auto& [name, f] : Library()) out.push_back(name);
  return out;
}

void Templates::Clear() {
  // Destroys the parsed templates held here, so pointers obtained from Find must not be kept
  // across this call. Retired ones are left alone.
  Library().clear();
  Replaced().clear();
  Aliases().clear();
}

// Looks the name up on each call instead of keeping a pointer, so an override takes effect on the
// next use.
const Template* TemplateRef::Get() const { return name.empty() ? nullptr : Templates::Find(name); }

void from_json(const Json& j, TemplateRef& ref) {
  ref.name = j.is_null() ? std::string() : j.get<std::string>();
  // Exists is used rather than Find so that reading a setting does not parse another template; one
  // that refers to itself this way does not recurse. The name is kept even when missing.
  if (!ref.name.empty() && !Templates::Exists(ref.name)) {
    if (SettingsReader* r = SettingsReader::Current()) r->MissingAsset("template", ref.name);
  }
}

// ---- building ----

namespace {

// Names from `root` down to `o`, both included, such as "HUD/Canvas/Timer". If `root` is not among
// the parents, the path starts at the topmost one.
std::string PathOf(const GameObject* o, const GameObject* root) {
  std::string path = o->name();
  if (o == root) return path;
  for (const Transform* p = o->transform().parent(); p != nullptr; p = p->parent()) {
    path = p->gameObject().name() + "/" + path;
    if (&p->gameObject() == root) break;
  }
  return path;
}

// Makes one object, its components and then its children. During the call `scope.root` is the root
// of the innermost template, from which reference paths start. Null means that no object was made.
GameObject* BuildNode(const Json& in, SettingsReader::Scope& scope, Transform* parent, int depth) {
  // The count runs through nested templates too, so a template that contains itself ends here:
  // depth 64 is still built, 65 is not.
  if (depth > 64) {
    LogError(scope.file + ": template nesting is too deep (a template contains itself?)");
    return nullptr;
  }
  Json node;
  GameObject* previousRoot = scope.root;
  std::string previousFile = scope.file;
  bool nested = false;
  std::string missing;  // a nested template that does not exist
  if (in.is_object() && in.contains("template")) {
    const Json& t = in["template"];
    const Template* base = t.is_string() ? Templates::Find(t.get<std::string>()) : nullptr;
    nested = true;
    if (base != nullptr) {
      // The outer node counts as the derived one, so its name, position and component fields win
      // over the nested template's, and its children are added after.
      node = Merge(base->json, in);
    } else {
      // Still make its place in the tree, with what the outer template says of it, so that the
      // rest of the tree and the references into it hold.
      missing = t.dump();
      node = in;
      node.erase("template");
      if (!node.contains("name") && t.is_string()) node["name"] = t.get<std::string>();
    }
  } else {
    node = in;
  }
  if (!node.is_object()) {
    const std::string at = parent != nullptr ? PathOf(&parent->gameObject(), scope.root) : std::string("root");
    LogError(scope.file + ": " + at + ": a child in the template is not a JSON object");
    return nullptr;
  }

  GameObject* o = World::Get().CreateDetached(node.value("name", std::string("GameObject")));
  if (parent != nullptr) o->transform().SetParent(parent, false);
  // Made after the parent is set, which the path needs, and before `scope.root` changes, so the
  // path of a nested template's root still starts at the enclosing template's root.
  const std::string where = scope.file + ": " + PathOf(o, scope.root != nullptr ? scope.root : o);
  if (nested || scope.root == nullptr) scope.root = o;
  if (!missing.empty()) LogError(where + ": missing template " + missing);
  // One bad value ends this block: a faulty position leaves rotation and scale at their defaults,
  // while components and children are still built.
  try {
    if (node.contains("tag")) o->SetTag(node["tag"].get<std::string>());
    if (node.contains("active")) o->SetActive(node["active"].get<bool>());
    if (node.contains("position")) o->transform().SetLocalPosition(node["position"].get<Vector3>());
    if (node.contains("rotation")) o->transform().SetLocalRotation(CheckedFloat(node["rotation"]));
    if (node.contains("scale")) {
      const Json& s = node["scale"];
      // A single number scales x and y only: 2 gives (2, 2, 1).
      Vector3 scale = s.is_number() ? Vector3{CheckedFloat(s), CheckedFloat(s), 1} : s.get<Vector3>();
      // A 2D scale [x, y] leaves depth alone rather than flattening it to 0.
      if (s.is_array() && s.size() == 2) scale.z = 1;
      o->transform().SetLocalScale(scale);
    }
  } catch (const std::exception& e) {
    LogError(where + ": " + e.what());
  }

  if (node.contains("components")) {
    for (const Json& cj : node["components"]) {
      const std::string type = cj.is_object() ? cj.value("type", std::string()) : std::string();
      ComponentRegistry::Factory factory = nullptr;
      const std::string* typeName = ComponentRegistry::Find(type, &factory);
      if (typeName == nullptr) {
        LogError(where + ": unknown component \"" + type + "\"");
        continue;
      }
      std::unique_ptr<Component> c = factory();
      // Attached before its settings are read. Deferred references keep the address of fields
      // inside the component, so it has to stay at this address until Build has resolved them.
      Component* raw = o->Attach(std::move(c), typeName, false);
      SettingsReader reader(cj, where + ": " + type);
      SettingsReader::Guard guard(&reader);
      try {
        raw->ReadSettings(reader);
        if (cj.contains("enabled")) raw->SetEnabled(cj["enabled"].get<bool>());
      } catch (const std::exception& e) {
        // Catches what Field does not handle itself, such as an "enabled" that is not a boolean.
        reader.Error(e.what());
      }
      // Has to follow ReadSettings, which fills the set of consumed keys.
      reader.CheckUnknownKeys();
    }
  }
  if (node.contains("children")) {
    // The result is not needed: a child that cannot be made has logged why, and its siblings go
    // on.
    for (const Json& child : node["children"]) BuildNode(child, scope, &o->transform(), depth + 1);
  }
  // Siblings that follow a nested template must again resolve against the enclosing root. The
  // outermost call has no previous root and leaves its own object.
  scope.root = previousRoot != nullptr ? previousRoot : o;
  scope.file = previousFile;
  return o;
}

GameObject* Build(const Json& node, const std::string& file, Transform* parent) {
  SettingsReader::Scope scope;
  scope.file = file;
  // Building may start inside another build, from a component reading its settings; saving the
  // outer scope keeps the two lists of pending references apart.
  SettingsReader::Scope* outer = SettingsReader::CurrentScope();
  SettingsReader::SetScope(&scope);
  GameObject* root = BuildNode(node, scope, nullptr, 0);
  SettingsReader::SetScope(outer);
  if (root == nullptr) return nullptr;
  // Waiting until now lets a reference name an object that comes later in the file than the
  // component holding it.
  for (auto& p : scope.pending) {
    GameObject* target = nullptr;
    if (!p.path.empty() && p.path[0] == '/') {
      target = World::Get().Find(std::string_view(p.path).substr(1));
    } else if (p.path.empty() || p.path == ".") {
      // The root of the template the component was built in, which for a nested template is not
      // the root of the whole tree.
      target = p.scopeRoot;
    } else if (Transform* t = p.scopeRoot->transform().Find(p.path)) {
      target = &t->gameObject();
    }
    // Called with null as well, which empties the reference. It also returns false when the object
    // is found but lacks the wanted component.
    if (!p.assign(target)) {
      LogError(p.where + ": reference \"" + p.path + "\" finds nothing");
    }
  }
  // Joined to the parent and handed to the world last, when the references inside the tree are
  // already set.
  if (parent != nullptr) root->transform().SetParent(parent, false);
  World::Get().Adopt(root);
  return root;
}

}  // namespace

GameObject* Templates::Instantiate(const Template* t, Transform* parent) {
  if (t == nullptr) return nullptr;
  return Build(t->json, t->file, parent);
}

GameObject* Templates::Instantiate(std::string_view name, Transform* parent) {
  const Template* t = Find(name);
  if (t == nullptr) {
    LogError("missing template \"" + std::string(name) + "\"");
    return nullptr;
  }
  return Instantiate(t, parent);
}

GameObject* Templates::InstantiateJson(const Json& node, const std::string& file, Transform* parent) {
  if (!node.is_object()) {
    LogError(file + ": an object tree must be a JSON object, not " + std::string(node.type_name()));
    return nullptr;
  }
  // Sanitize erases entries, so it gets a copy. Library templates went through it in Parse; JSON
  // passed in here has not. A "base" key is not followed on this path, while "template" keys are.
  Json checked = node;
  Sanitize(checked, file);
  return Build(checked, file, parent);
}

}  // namespace tw
