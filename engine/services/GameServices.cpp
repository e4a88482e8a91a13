/*
 * Stands in for an online game service with files in one folder. Sign-in, achievements and save
 * times share one JSON record, services.json, while each saved game has its own file under saves.
 * A change to the record reads it whole, edits it and writes it back, and is dropped when
 * ReadRecord returns false. Achievements and saved games need initialized_ to be set; reading or
 * writing a save also needs an open handle, which OpenSavedGame gives. The file work is done
 * within the call, and the outcome reaches the completion through LoopRequests::Post.
 */
#include "engine/services/GameServices.h"

#include <chrono>
#include <optional>

#include "engine/core/Compat.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/LoopRequests.h"
#include "engine/core/Resources.h"
#include "engine/storage/DurableFile.h"

namespace tw {

namespace {
std::unique_ptr<GameServices>& Client() {
  static std::unique_ptr<GameServices> client;
  return client;
}

int64_t NowTicks() {
  // .NET-style ticks: 100 ns since 0001-01-01; the Unix epoch is 621355968000000000 of them.
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // Nanoseconds divided by 100 give ticks: one second past the Unix epoch adds 1000000000 / 100 =
  // 10000000.
  return 621355968000000000LL + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}
int64_t FileTicks(std::filesystem::file_time_type t) {
  // The file clock may count from another epoch, so the time is first converted to the system
  // clock; the result is then on the same scale as NowTicks.
  const auto since = FileTimeToSystem(t).time_since_epoch();
  return 621355968000000000LL + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}
}  // namespace

GameServices& GameServices::Get() {
  if (!Client()) {
    // The fallback folder has a fixed name under the system's temporary directory, so a later run
    // can find what an earlier one recorded.
    const auto dir = std::filesystem::temp_directory_path() / "tarnwick-scratch-profile" / "services";
    Client() = std::make_unique<LocalGameServices>(dir);
  }
  return *Client();
}

void GameServices::Install(std::unique_ptr<GameServices> client) { Client() = std::move(client); }

// Hands the previous client to the caller instead of destroying it as Install does, so it can be
// put back later. The result is null if none was set.
std::unique_ptr<GameServices> GameServices::Exchange(std::unique_ptr<GameServices> client) {
  std::unique_ptr<GameServices> old = std::move(Client());
  Client() = std::move(client);
  return old;
}

// The name becomes a file name in SavePath, so only ASCII letters, digits, hyphen and underscore
// pass: "slot_1" is accepted, "slot 1" and "a/b" are not. The length limit is 100 bytes.
bool IsValidSavedGameName(const std::string& name) {
  if (name.empty() || name.size() > 100) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

LocalGameServices::LocalGameServices(std::filesystem::path folder) : folder_(std::move(folder)), saves_(folder_ / "saves") {}

// The result says whether the record may be written afterwards: false means a file is still in
// place that could not be read or moved aside. In every case `out` is an object, so callers that
// only read may ignore the result and see an empty record.
bool LocalGameServices::ReadRecord(nlohmann::json& out) const {
  out = nlohmann::json::object();
  const std::filesystem::path path = folder_ / "services.json";
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link counts as present and goes on
  // to the read below instead of passing for a record not yet made.
  if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
    return true;  // nothing recorded yet
  }
  const std::optional<std::string> text = Resources::ReadFile(path.string());
  if (!text) {
    LogError("game services record " + path.string() +
             " cannot be read (not a regular, readable file); it is left as it is and nothing is recorded");
    return false;
  }
  std::string error;
  std::optional<nlohmann::json> j = ParseJsonText(*text, error);
  if (j && j->is_object()) {
    out = std::move(*j);
    return true;
  }
  // A damaged record is kept aside, as a damaged profile is, and the record starts afresh.
  const std::filesystem::path aside = AsideName(path);
  std::filesystem::rename(path, aside, ec);
  // Without the move the next WriteRecord would replace the damaged file, so a failed rename has
  // to forbid writing.
  if (ec) {
    LogError("game services record " + path.string() + " is damaged and cannot be moved aside (" + ec.message() +
             "); nothing is recorded");
    return false;
  }
  LogError("game services record " + path.string() + " is damaged (" + (j ? "not a JSON object" : error) +
           "); moved it to " + aside.string());
  return true;
}

bool LocalGameServices::WriteRecord(const nlohmann::json& record) const {
  std::string error;
  if (WriteFileDurably(folder_ / "services.json", record.dump(2), error)) return true;
  LogError("game services record cannot be written: " + error);
  return false;
}

namespace {
// Typed reads of the record: a value of another type reads as absent.
bool FlagIn(const nlohmann::json& object, const std::string& key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A missing key is created as null by operator[], and like any other value that is not an object
// it becomes an empty one. The reference points into `record`, so edits made through it are part
// of what WriteRecord saves.
nlohmann::json& ObjectIn(nlohmann::json& record, const std::string& key) {
  nlohmann::json& value = record[key];
  if (!value.is_object()) value = nlohmann::json::object();
  return value;
}

int64_t TicksIn(const nlohmann::json& record, const std::string& name) {
  const auto saves = record.find("saves");
  if (saves == record.end() || !saves->is_object()) return 0;
  const auto it = saves->find(name);
  return it != saves->end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}
}  // namespace

// Restores an earlier sign-in but never makes one. An unreadable record leaves `r` empty, which
// reads as signed out.
void LocalGameServices::Initialize() {
  nlohmann::json r;
  ReadRecord(r);
  initialized_ = available_ && FlagIn(r, "signedIn");
}

void LocalGameServices::ManagedInitialize(std::function<void(bool)> done) {
  if (available_) {
    nlohmann::json r;
    if (ReadRecord(r)) {
      r["signedIn"] = true;
      // The sign-in holds only if it was written; a failed write is reported as a failed sign-in.
      initialized_ = WriteRecord(r);
    }
  }
  // The result is copied now, so a SignOut before the posted call runs does not change what is
  // reported.
  const bool ok = initialized_;
  LoopRequests::Post([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

void LocalGameServices::SignOut() {
  nlohmann::json r;
  if (ReadRecord(r)) {
    r["signedIn"] = false;
    WriteRecord(r);
  }
  initialized_ = false;
}

void LocalGameServices::ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) {
  bool ok = false;
  bool fresh = false;
  if (initialized_) {
    nlohmann::json r;
    if (ReadRecord(r)) {
      nlohmann::json& a = ObjectIn(r, "achievements");
      // Must be worked out before the next line sets the flag. The first report of 100 is fresh
      // and notifies, a second one is not; a report of 50 stores no flag yet still succeeds if the
      // record is written.
      fresh = percent >= 100 && !FlagIn(a, id);
      if (percent >= 100) a[id] = true;
      ok = WriteRecord(r);
    }
  }
  // An id that is not in the catalogue is announced by the id itself.
  std::string title = id;
  for (const auto& [cid, t] : catalogue_) {
    if (cid == id) title = t;
  }
  LoopRequests::Post([done = std::move(done), ok, fresh, title, notify = notify_] {
    if (ok && fresh && notify) notify(title);
    if (done) done(ok);
  });
}

void LocalGameServices::LoadAchievements(std::function<void(std::vector<ServiceAchievement>)> done) {
  std::vector<ServiceAchievement> list;
  if (initialized_) {
    nlohmann::json r;
    ReadRecord(r);
    const nlohmann::json& a = ObjectIn(r, "achievements");
    // The list follows the catalogue: an entry never recorded comes out as false, and a recorded
    // id outside the catalogue is left out. When signed out the list is empty.
    for (const auto& [id, title] : catalogue_) list.push_back({id, FlagIn(a, id)});
  }
  LoopRequests::Post([done = std::move(done), list = std::move(list)]() mutable {
    if (done) done(std::move(list));
  });
}

std::filesystem::path LocalGameServices::SavePath(const std::string& name) const {
  return saves_ / (name + ".dat");
}

void LocalGameServices::OpenSavedGame(const std::string& name,
                                      std::function<void(SavedGameHandle, std::string)> done) {
  SavedGameHandle h;
  h.name = name;
  std::string error;
  if (!initialized_) {
    error = "not signed in";
  } else if (!IsValidSavedGameName(name)) {
    error = "invalid saved game name";
  } else {
    nlohmann::json r;
    ReadRecord(r);
    // The file need not exist: a new name opens too, with a time of 0 if none is recorded.
    h.isOpen = true;
    h.modifiedTicks = TicksIn(r, name);
    // In a shared folder another profile may have written it last: the file's own time tells.
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(SavePath(name), ec);
    // If there is no file yet the query fails, and the recorded time stands.
    if (!ec) h.modifiedTicks = FileTicks(written);
  }
  LoopRequests::Post([done = std::move(done), h, error] {
    if (done) done(h, error);
  });
}

void LocalGameServices::ReadSavedGame(const SavedGameHandle& handle,
                                      std::function<void(SavedGameHandle, std::vector<uint8_t>, std::string)> done) {
  std::vector<uint8_t> data;
  std::string error;
  if (!initialized_ || !handle.isOpen || !IsValidSavedGameName(handle.name)) {
    error = "saved game is not open";
  } else {
    const std::filesystem::path path = SavePath(handle.name);
    std::error_code ec;
    // A save that was never written is not an error: the completion gets empty data and an empty
    // error. Only a file that is present but unreadable fails.
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
      if (const std::optional<std::string> bytes = Resources::ReadFile(path.string())) {
        data.assign(bytes->begin(), bytes->end());
      } else {
        error = "cannot read the saved game";
      }
    }
  }
  LoopRequests::Post([done = std::move(done), handle, data = std::move(data), error]() mutable {
    if (done) done(handle, std::move(data), error);
  });
}

void LocalGameServices::WriteSavedGame(const SavedGameHandle& handle, std::vector<uint8_t> data,
                                       std::function<void(SavedGameHandle, std::string)> done) {
  SavedGameHandle h = handle;
  std::string error;
  if (!initialized_ || !handle.isOpen || !IsValidSavedGameName(handle.name)) {
    error = "saved game is not open";
  } else {
    std::string why;
    // The save goes first and its time second. If the save fails, the record keeps the old time;
    // if only the record fails, the new data is already on disk although an error is reported.
    if (!WriteFileDurably(SavePath(h.name), std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                          why)) {
      error = "cannot write the saved game: " + why;
    }
    if (error.empty()) {
      nlohmann::json r;
      if (ReadRecord(r)) {
        h.modifiedTicks = NowTicks();
        ObjectIn(r, "saves")[h.name] = h.modifiedTicks;
        if (!WriteRecord(r)) error = "cannot record the saved game";
      } else {
        error = "cannot record the saved game";
      }
    }
  }
  // The caller's handle is left unchanged; the new time is in the copy passed to the completion.
  LoopRequests::Post([done = std::move(done), h, error] {
    if (done) done(h, error);
  });
}

}  // namespace tw
