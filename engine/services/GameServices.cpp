#include "engine/services/GameServices.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace tw {

namespace {
std::unique_ptr<GameServices>& Client() {
  static std::unique_ptr<GameServices> client;
  return client;
}

int64_t NowTicks() {
  // .NET-style ticks: 100 ns since 0001-01-01; the Unix epoch is 621355968000000000 of them.
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return 621355968000000000LL + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}
int64_t FileTicks(std::filesystem::file_time_type t) {
  const auto since = std::chrono::file_clock::to_sys(t).time_since_epoch();
  return 621355968000000000LL + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}
}  // namespace

GameServices& GameServices::Get() {
  if (!Client()) {
    const auto dir = std::filesystem::temp_directory_path() / "tarnwick-scratch-profile" / "services";
    Client() = std::make_unique<LocalGameServices>(dir);
  }
  return *Client();
}

void GameServices::Install(std::unique_ptr<GameServices> client) { Client() = std::move(client); }

bool IsValidSavedGameName(const std::string& name) {
  if (name.empty() || name.size() > 100) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

LocalGameServices::LocalGameServices(std::filesystem::path folder) : folder_(std::move(folder)), saves_(folder_ / "saves") {}

bool LocalGameServices::ReadRecord(nlohmann::json& out) const {
  out = nlohmann::json::object();
  std::ifstream in(folder_ / "services.json");
  if (!in) return true;  // nothing recorded yet
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LogError("game services record is unreadable: " + (folder_ / "services.json").string());
    return false;
  }
  out = std::move(j);
  return true;
}

bool LocalGameServices::WriteRecord(const nlohmann::json& record) const {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const auto path = folder_ / "services.json";
  const auto temp = folder_ / "services.json.tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) return false;
    out << record.dump(2);
    if (!out) return false;
  }
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

void LocalGameServices::Initialize() {
  nlohmann::json r;
  ReadRecord(r);
  initialized_ = available_ && r.value("signedIn", false);
}

void LocalGameServices::ManagedInitialize(std::function<void(bool)> done) {
  if (available_) {
    nlohmann::json r;
    ReadRecord(r);
    r["signedIn"] = true;
    initialized_ = WriteRecord(r);
  }
  const bool ok = initialized_;
  Engine::Post([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

void LocalGameServices::SignOut() {
  nlohmann::json r;
  ReadRecord(r);
  r["signedIn"] = false;
  WriteRecord(r);
  initialized_ = false;
}

void LocalGameServices::ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) {
  bool ok = false;
  bool fresh = false;
  if (initialized_) {
    nlohmann::json r;
    if (ReadRecord(r)) {
      nlohmann::json& a = r["achievements"];
      if (!a.is_object()) a = nlohmann::json::object();
      fresh = percent >= 100 && !a.value(id, false);
      if (percent >= 100) a[id] = true;
      ok = WriteRecord(r);
    }
  }
  std::string title = id;
  for (const auto& [cid, t] : catalogue_) {
    if (cid == id) title = t;
  }
  Engine::Post([done = std::move(done), ok, fresh, title, notify = notify_] {
    if (ok && fresh && notify) notify("Achievement unlocked: " + title);
    if (done) done(ok);
  });
}

void LocalGameServices::LoadAchievements(std::function<void(std::vector<ServiceAchievement>)> done) {
  std::vector<ServiceAchievement> list;
  if (initialized_) {
    nlohmann::json r;
    ReadRecord(r);
    const nlohmann::json a = r.value("achievements", nlohmann::json::object());
    for (const auto& [id, title] : catalogue_) {
      list.push_back({id, a.is_object() && a.value(id, false)});
    }
  }
  Engine::Post([done = std::move(done), list = std::move(list)]() mutable {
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
    h.isOpen = true;
    h.modifiedTicks = r.value("saves", nlohmann::json::object()).value(name, int64_t{0});
    // In a shared folder another profile may have written it last: the file's own time tells.
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(SavePath(name), ec);
    if (!ec) h.modifiedTicks = FileTicks(written);
  }
  Engine::Post([done = std::move(done), h, error] {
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
    std::ifstream in(SavePath(handle.name), std::ios::binary);
    if (in) data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Engine::Post([done = std::move(done), handle, data = std::move(data), error]() mutable {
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
    std::error_code ec;
    std::filesystem::create_directories(SavePath(h.name).parent_path(), ec);
    const auto temp = SavePath(h.name).string() + ".tmp";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
      error = "cannot write the saved game";
    } else {
      std::filesystem::rename(temp, SavePath(h.name), ec);
      if (ec) error = "cannot write the saved game: " + ec.message();
    }
    if (error.empty()) {
      nlohmann::json r;
      ReadRecord(r);
      h.modifiedTicks = NowTicks();
      r["saves"][h.name] = h.modifiedTicks;
      if (!WriteRecord(r)) error = "cannot record the saved game";
    }
  }
  Engine::Post([done = std::move(done), h, error] {
    if (done) done(h, error);
  });
}

}  // namespace tw
