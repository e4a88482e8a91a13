#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tw {

/// An achievement as the game-services platform reports it.
struct ServiceAchievement {
  std::string id;
  bool completed = false;
};

/// A saved game opened on the platform.
struct SavedGameHandle {
  std::string name;
  bool isOpen = false;
  int64_t modifiedTicks = 0;  ///< 100-ns ticks since 0001-01-01 00:00, UTC
};

/// The game-services client: sign-in, achievements and saved games. Every completion is called on
/// a later frame, never inside the call that asked; an error text is empty on success.
class GameServices {
 public:
  virtual ~GameServices() = default;
  /// Initialises the client; a player who signed in before is signed in again silently.
  virtual void Initialize() = 0;
  /// Initialises with an interactive sign-in when needed.
  virtual void ManagedInitialize(std::function<void(bool signedIn)> done) = 0;
  virtual bool IsInitialized() const = 0;
  virtual void ReportProgress(const std::string& id, double percent, std::function<void(bool ok)> done) = 0;
  virtual void LoadAchievements(std::function<void(std::vector<ServiceAchievement>)> done) = 0;
  /// Opens a saved game by name, resolving conflicts automatically.
  virtual void OpenSavedGame(const std::string& name,
                             std::function<void(SavedGameHandle, std::string error)> done) = 0;
  virtual void ReadSavedGame(const SavedGameHandle& handle,
                             std::function<void(SavedGameHandle, std::vector<uint8_t>, std::string error)> done) = 0;
  virtual void WriteSavedGame(const SavedGameHandle& handle, std::vector<uint8_t> data,
                              std::function<void(SavedGameHandle, std::string error)> done) = 0;

  /// The client in use (the local stand-in unless a real platform client was installed).
  static GameServices& Get();
  static void Install(std::unique_ptr<GameServices> client);
  /// Installs `client` and hands back the one it replaces (to put back later; may be null).
  static std::unique_ptr<GameServices> Exchange(std::unique_ptr<GameServices> client);
};

/// The stand-in client of this build: the player's achievements and saved games live in files of
/// the profile folder ("services/"). When it records an achievement it shows its own notice, as a
/// platform would, through the notifier (the engine's toast in the windowed game).
class LocalGameServices : public GameServices {
 public:
  explicit LocalGameServices(std::filesystem::path folder);

  void Initialize() override;
  void ManagedInitialize(std::function<void(bool)> done) override;
  bool IsInitialized() const override { return initialized_; }
  void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override;
  void LoadAchievements(std::function<void(std::vector<ServiceAchievement>)> done) override;
  void OpenSavedGame(const std::string& name, std::function<void(SavedGameHandle, std::string)> done) override;
  void ReadSavedGame(const SavedGameHandle& handle,
                     std::function<void(SavedGameHandle, std::vector<uint8_t>, std::string)> done) override;
  void WriteSavedGame(const SavedGameHandle& handle, std::vector<uint8_t> data,
                      std::function<void(SavedGameHandle, std::string)> done) override;

  /// Where the saved games live: any folder (one a sync client carries between machines, say),
  /// so that profiles sharing it exchange progress. Default: "saves" in the stand-in's folder.
  void SetSavesFolder(std::filesystem::path folder) { saves_ = std::move(folder); }
  const std::filesystem::path& SavesFolder() const { return saves_; }

  /// Whether sign-in succeeds (a player may refuse, or the service be down); default true.
  void SetAvailable(bool available) { available_ = available; }
  /// Signs out (the next Initialize stays signed out until a managed sign-in).
  void SignOut();
  /// Called with the catalogue title of each achievement the first time it is reported done, so
  /// the caller can word the platform's notice in the player's language.
  void SetNotifier(std::function<void(const std::string& title)> notify) { notify_ = std::move(notify); }
  /// The achievements the platform knows for this game (its configured identifiers), with a
  /// title for each notice.
  void SetCatalogue(std::vector<std::pair<std::string, std::string>> idsAndTitles) {
    catalogue_ = std::move(idsAndTitles);
  }

 private:
  bool ReadRecord(nlohmann::json& out) const;
  bool WriteRecord(const nlohmann::json& record) const;
  std::filesystem::path SavePath(const std::string& name) const;

  std::filesystem::path folder_;
  std::filesystem::path saves_;
  bool initialized_ = false;
  bool available_ = true;
  std::function<void(const std::string&)> notify_;
  std::vector<std::pair<std::string, std::string>> catalogue_;
};

/// The name a saved game may have: letters, digits, '-' and '_' (it becomes a file name).
bool IsValidSavedGameName(const std::string& name);

}  // namespace tw
