#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/Settings.h"

namespace tw {

/// Component types that templates can name. Each library registers its own at start-up.
class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();
  template <class T>
  static void Add(const std::string& name) {
    Add(name, typeid(T), [] { return std::unique_ptr<Component>(new T()); });
  }
  static void Add(const std::string& name, std::type_index type, Factory factory);
  /// The registered name, or null for an unknown type name.
  static const std::string* Find(std::string_view name, Factory* factory = nullptr);
  static const std::string* NameOf(std::type_index type);
};

/// One template: a JSON description of an object tree (see assets/templates/README.md).
struct Template {
  std::string name;
  std::string file;
  Json json;  ///< with any "base" template merged in
};

/// A setting that names a template ("enemies/Bat" or just "Bat"); reported when it names none.
struct TemplateRef {
  std::string name;
  const Template* Get() const;
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const TemplateRef&) const = default;
};
void from_json(const Json& j, TemplateRef& ref);

/// The template library: every *.json under the template folders, by file name without the
/// extension. Files are parsed on first use.
class Templates {
 public:
  /// Adds every template file below `dir` (the default folder is the game's assets/templates).
  static void AddFolder(const std::string& dir);
  /// Adds a template from text (tests, generated content). Replaces one of the same name.
  static void AddText(const std::string& name, const std::string& jsonText);
  /// Players' content: puts `jsonText` in place of the template `name` (or adds it), named
  /// `shownAs` in log lines. What it replaces is kept for Revert. Every template is merged with
  /// its base again on next use, since a replaced base changes the templates built on it;
  /// pointers handed out before stay valid (to the old form).
  static void Override(const std::string& name, const std::string& jsonText, const std::string& shownAs);
  /// Puts back what the latest Override of `name` replaced, or removes the template it added.
  static void Revert(const std::string& name);
  static const Template* Find(std::string_view name);
  static bool Exists(std::string_view name);
  static std::vector<std::string> Names();
  static void Clear();

  /// Makes a fresh object tree from a template under `parent` (local values from the template).
  /// Returns null when the template does not exist; bad contents are logged and skipped.
  static GameObject* Instantiate(const Template* t, Transform* parent = nullptr);
  static GameObject* Instantiate(std::string_view name, Transform* parent = nullptr);
  static GameObject* Instantiate(const TemplateRef& ref, Transform* parent = nullptr) {
    return Instantiate(ref.Get(), parent);
  }
  /// Makes a tree from a JSON node directly (scenes described in code use this).
  static GameObject* InstantiateJson(const Json& node, const std::string& file,
                                     Transform* parent = nullptr);
};

}  // namespace tw
