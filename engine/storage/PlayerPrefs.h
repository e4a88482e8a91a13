#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/storage/PreferenceStore.h"

namespace tw {

/// The game's one preference store, opened once at start-up in the profile folder
/// ("<profile>/profile.db"). Reads take a default; writes are pending until Save.
class PlayerPrefs {
 public:
  /// Opens (or reopens) the store in `profileDir`.
  static void Open(const std::filesystem::path& profileDir);
  /// Closes the store; unsaved writes are dropped, as a killed process would lose them.
  static void Close();
  static bool IsOpen();
  static PreferenceStore& Store();

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  /// The value, or nothing when the key is absent or holds another type.
  static std::optional<int32_t> FindInt(std::string_view key);
  static std::optional<float> FindFloat(std::string_view key);
  static std::optional<std::string> FindString(std::string_view key);
  static void SetInt(std::string_view key, int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  /// What `key` holds, for a log line (PreferenceStore::Describe).
  static std::string Describe(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static bool Save();
  /// PreferenceStore::Update on the game's store: `change` reads and writes inside one write
  /// transaction of the file, and all of it is saved, or none.
  template <class Change>
  static bool Update(Change&& change) {
    return Store().Update(std::forward<Change>(change));
  }
  static bool InUpdate() { return IsOpen() && Store().InUpdate(); }
};

}  // namespace tw
