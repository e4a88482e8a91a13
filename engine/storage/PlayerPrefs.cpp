/*
 * Keeps one PreferenceStore for the whole process and forwards reads, writes and saves to it; such
 * a call with no store open first opens one in a scratch folder.
 */
#include "engine/storage/PlayerPrefs.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"

namespace tw {
namespace {
std::unique_ptr<PreferenceStore>& Instance() {
  static std::unique_ptr<PreferenceStore> store;
  return store;
}
}  // namespace

void PlayerPrefs::Open(const std::filesystem::path& profileDir) {
  // The old store goes first, so its database is closed before the new one opens, perhaps on the
  // same file; its unsaved writes are lost.
  Instance().reset();
  Instance() = std::make_unique<PreferenceStore>(profileDir / "profile.db");
}

void PlayerPrefs::Close() { Instance().reset(); }
// Also true when the file could not be opened and the store holds values in memory.
bool PlayerPrefs::IsOpen() { return Instance() != nullptr; }

// The reference dies at the next Open or Close.
PreferenceStore& PlayerPrefs::Store() {
  if (!Instance()) {
    // Nothing opened a profile (a tool or a test): keep the data in a scratch folder.
    const auto dir = std::filesystem::temp_directory_path() / "tarnwick-scratch-profile";
    LogError("preference store used before a profile was opened; using " + dir.string());
    Open(dir);
  }
  return *Instance();
}

// A value of another type counts as absent: with 2.5f stored, GetInt(key, 7) gives 7.
int32_t PlayerPrefs::GetInt(std::string_view key, int32_t d) { return Store().GetInt(key, d); }
float PlayerPrefs::GetFloat(std::string_view key, float d) { return Store().GetFloat(key, d); }
std::string PlayerPrefs::GetString(std::string_view key, std::string_view d) { return Store().GetString(key, d); }
std::optional<int32_t> PlayerPrefs::FindInt(std::string_view key) { return Store().FindInt(key); }
std::optional<float> PlayerPrefs::FindFloat(std::string_view key) { return Store().FindFloat(key); }
std::optional<std::string> PlayerPrefs::FindString(std::string_view key) { return Store().FindString(key); }
void PlayerPrefs::SetInt(std::string_view key, int32_t v) { Store().SetInt(key, v); }
void PlayerPrefs::SetFloat(std::string_view key, float v) { Store().SetFloat(key, v); }
void PlayerPrefs::SetString(std::string_view key, std::string_view v) { Store().SetString(key, v); }
bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }
std::string PlayerPrefs::Describe(std::string_view key) { return Store().Describe(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
// Inside an Update this returns true with nothing written yet; the outermost update commits.
bool PlayerPrefs::Save() { return Store().Save(); }

}  // namespace tw
