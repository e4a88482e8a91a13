#pragma once
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace tw {

using Json = nlohmann::json;

/// The largest magnitude a number in a template may have. Every quantity the game reads from
/// templates (health, speeds, counts, seconds) is far below it; beyond it a value overflows the
/// sums and loops built on it, or, as a float, becomes infinite.
inline constexpr double kMaxSettingMagnitude = 1e6;

/// `j` as a float, when it is a finite number within kMaxSettingMagnitude; throws
/// std::out_of_range (reported like a type error) otherwise.
float CheckedFloat(const Json& j);

/// Reads one component's template settings. A field whose value has the wrong type, a reference
/// that names nothing and a key that names no field are each reported in the error log with the
/// template file, the object and the field; the field then keeps its default.
class SettingsReader {
 public:
  SettingsReader(const Json& settings, std::string where) : json_(settings), where_(std::move(where)) {}

  template <class T>
  void Field(const char* key, T& value) {
    auto it = json_.find(key);
    if (it == json_.end()) return;
    consumed_.insert(key);
    try {
      if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        if (it->is_number()) {
          const double number = CheckedFloat(*it);
          if (std::is_unsigned_v<T> && number < 0) throw std::out_of_range("a count cannot be negative");
        }
      }
      it->get_to(value);
    } catch (const std::exception& e) {
      Error(std::string(key) + ": " + e.what());
    }
  }

  /// A list of references. Each one is resolved later into the place it was read into, so the
  /// list is filled in place: the JSON library's own conversion would build it in a temporary.
  template <class T>
  void Field(const char* key, std::vector<Ref<T>>& value) {
    auto it = json_.find(key);
    if (it == json_.end()) return;
    consumed_.insert(key);
    if (!it->is_array()) {
      Error(std::string(key) + ": expected a list of references, got " + it->type_name());
      return;
    }
    value.assign(it->size(), Ref<T>());
    for (size_t i = 0; i < value.size(); ++i) {
      try {
        from_json((*it)[i], value[i]);
      } catch (const std::exception& e) {
        Error(std::string(key) + "[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }

  /// Reports keys that no field consumed.
  void CheckUnknownKeys();

  void Error(std::string_view message);
  void MissingAsset(std::string_view kind, std::string_view name);
  /// Object references are resolved once the whole template tree exists.
  void DeferReference(std::string path, std::function<bool(GameObject*)> assign,
                      std::string_view description);

  /// The reader of the component being read, for converters of reference types; null outside.
  static SettingsReader* Current();

  /// Set by the template builder while it reads one tree.
  struct Scope {
    std::string file;
    GameObject* root = nullptr;
    struct Pending {
      GameObject* scopeRoot;
      std::string path;
      std::function<bool(GameObject*)> assign;
      std::string where;
    };
    std::vector<Pending> pending;
  };
  static void SetScope(Scope* scope);
  static Scope* CurrentScope();

  class Guard {
   public:
    explicit Guard(SettingsReader* r);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    SettingsReader* previous_;
  };

 private:
  const Json& json_;
  std::string where_;
  std::set<std::string, std::less<>> consumed_;
};

/// Lists a component's template settings in its class body:
///   TW_SETTINGS(speed, sprite, target)
/// Use TW_SETTINGS_WITH_BASE(Base, fields...) when a base class has settings of its own.
#define TW_SETTINGS_FIELD(f) r.Field(#f, f);
#define TW_SETTINGS(...)                                              \
  void ReadSettings(::tw::SettingsReader& r) override {               \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TW_SETTINGS_FIELD, __VA_ARGS__)) \
  }
#define TW_SETTINGS_WITH_BASE(Base, ...)                              \
  void ReadSettings(::tw::SettingsReader& r) override {               \
    Base::ReadSettings(r);                                            \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(TW_SETTINGS_FIELD, __VA_ARGS__)) \
  }

/// A reference setting to an object of the same template tree, given as a path of names from the
/// template's root ("Canvas/Timer"; "" is the root itself), or "/Name" for an active object found
/// by name anywhere when the template is made. For a component type the component is taken from
/// the object found.
template <class T>
void from_json(const Json& j, Ref<T>& ref) {
  ref.Reset();
  if (j.is_null()) return;
  std::string path = j.get<std::string>();
  SettingsReader* reader = SettingsReader::Current();
  if (reader == nullptr) return;
  Ref<T>* target = &ref;
  reader->DeferReference(
      std::move(path),
      [target](GameObject* o) {
        if constexpr (std::is_same_v<T, GameObject>) {
          target->Reset(o);
        } else {
          target->Reset(o != nullptr ? o->GetComponent<T>() : nullptr);
        }
        return static_cast<bool>(*target);
      },
      std::is_same_v<T, GameObject> ? "object" : "component");
}

void from_json(const Json& j, Vector2& v);
void from_json(const Json& j, Vector3& v);
void from_json(const Json& j, Color& c);

}  // namespace tw
