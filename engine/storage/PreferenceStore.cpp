#include "engine/storage/PreferenceStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <chrono>
#include <cstdint>
#include <optional>
#include <limits>
#include <string>
#include <system_error>

#include "engine/core/Browser.h"
#include "engine/core/Compat.h"
#include "engine/core/Log.h"
#include "engine/core/Notices.h"
#include "engine/storage/DurableFile.h"

namespace tw {
namespace fs = std::filesystem;

namespace {

// How each entry's type is recorded in the `kind` column. The value column has no declared type,
// so SQLite keeps every value in the storage class it was written with.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;

// Another instance of the game may hold the write lock for a moment; wait rather than fail.
constexpr int kBusyTimeoutMs = 2000;
// An update (a booking, a purchase) waits longer: giving up costs the player the change.
constexpr int kUpdateWaitMs = 5000;

// While another connection holds the lock, look again every millisecond until `limit` ms have
// passed. SQLite's own wait backs off to 100 ms between looks, and a process that saves often
// can then keep the lock from a waiting one for the whole wait.
int WaitForLock(void* limit, int tries) {
  if (tries >= *static_cast<const int*>(limit)) return 0;
  ::usleep(1000);
  return 1;
}

// How many keys a log line names before it gives only the count of the rest.
constexpr size_t kKeysNamed = 5;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";

std::string Quoted(const fs::path& path) {
  // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "\"" + string.
  std::string out;
  out.reserve(path.native().size() + 2);
  out.push_back('"');
  out.append(path.string());
  out.push_back('"');
  return out;
}

bool EntryExists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Why `path` is no file SQLite should open, or nothing when it is a regular file or absent. A FIFO
// would block the open for ever; a link to a missing file (a synced folder that is not mounted)
// would have a fresh database made behind it.
std::optional<std::string> NotARegularFile(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISREG(info.st_mode)) return std::nullopt;
    return std::string(S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file");
  }
  if (errno == ENOENT && ::lstat(path.c_str(), &info) == 0) return std::string("it is a link to a missing file");
  return std::nullopt;  // absent, or SQLite reports why it cannot be reached
}

// True when the file at `path` is a regular file that does not start like a database. Caught
// before SQLite sees it: SQLite discards journals it cannot make sense of, and those may hold the
// last of the player's changes. An empty file counts: the store never leaves one (a new profile
// comes into place whole), so an empty profile is one whose contents were lost.
bool LacksDatabaseHeader(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;  // SQLite reports why it cannot be opened
  struct stat info {};
  bool lacks = false;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its terminating NUL: 16 bytes
    char header[sizeof kMagic] = {};
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    lacks = got != static_cast<ssize_t>(sizeof header) ||
            std::char_traits<char>::compare(header, kMagic, sizeof kMagic) != 0;
  }
  ::close(fd);
  return lacks;
}

// Only SQLite's own verdict that the file is not a database or is damaged lets a file be moved
// aside. Everything else (no permission, a journal that cannot be read, a path too long, a lock
// held by another process, a full disk) says nothing about the player's data, which stays where
// it is.
bool IsBadFileCode(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return true;
    default:
      return false;
  }
}

// Runs a statement to completion; `firstText` receives the first column of the first row.
int Run(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  bool first = true;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && firstText != nullptr) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *firstText = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    first = false;
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The bytes of a database holding an empty preference table, or nothing when SQLite cannot make
// one (out of memory).
std::optional<std::string> FreshDatabaseImage(std::string& error) {
  sqlite3* db = nullptr;
  std::optional<std::string> image;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
      Run(db, kCreateTable) == SQLITE_OK) {
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    if (bytes != nullptr) {
      image.emplace(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
      sqlite3_free(bytes);
    }
  }
  if (!image) error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
  sqlite3_close(db);
  return image;
}

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

PreferenceStore::PreferenceStore(fs::path dbPath, std::string vfsName)
    : path_(std::move(dbPath)), vfs_(std::move(vfsName)) {
  Open(false);
}

PreferenceStore::~PreferenceStore() { Close(); }

bool PreferenceStore::Open(bool retry, bool wait) {
  // A retry runs inside a save: it must neither wait for a lock (unless an update needs the file
  // and asks it to) nor repeat the start-up report.
  auto keepInMemory = [&](const std::string& reason) {
    Close();
    if (retry) {
      LogDebug("PreferenceStore: " + Quoted(path_) + " still cannot be opened (" + reason + ")");
      return false;
    }
    LogError("PreferenceStore: cannot open " + Quoted(path_) + " (" + reason +
             "); it is left untouched and preferences are kept in memory until it can be opened");
    Notices::Add({"Notice_ProfileInMemory", {path_.string(), reason}});
    failureNoticed_ = true;
    return false;
  };

  const fs::path parent = path_.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return keepInMemory("the folder " + Quoted(parent) + " cannot be made: " + ec.message());
  }
  if (const std::optional<std::string> odd = NotARegularFile(path_)) return keepInMemory(*odd);
  if (!EntryExists(path_)) {
    std::string why;
    if (!CreateFresh(why)) return keepInMemory(why);
  }

  const int busyMs = retry && !wait ? 0 : kBusyTimeoutMs;
  std::string reason;
  switch (TryOpen(reason, busyMs)) {
    case OpenResult::Ok:
      if (retry) LogDebug("PreferenceStore: " + Quoted(path_) + " can be opened again; saving this session's changes");
      return true;
    case OpenResult::Failed:
      return keepInMemory(reason);
    case OpenResult::BadFile:
      Close();
      break;
  }

  const std::optional<fs::path> aside = MoveAside(reason);
  if (!aside) return keepInMemory("it is unusable (" + reason + ") and could not be moved aside");
  Notices::Add({"Notice_ProfileMovedAside", {aside->string()}});
  std::string freshReason;
  if (!CreateFresh(freshReason) || TryOpen(freshReason, busyMs) != OpenResult::Ok) {
    Close();
    LogError("PreferenceStore: cannot create a fresh database at " + Quoted(path_) + " (" +
             freshReason + "); preferences are kept in memory only");
    return false;
  }
  return true;
}

bool PreferenceStore::CreateFresh(std::string& reason) {
  // Written beside the path, flushed and moved into place: a crash or a full disk never leaves a
  // profile that is empty or half made.
  const fs::path parent = path_.parent_path().empty() ? fs::path(".") : path_.parent_path();
  if (::access(parent.c_str(), W_OK | X_OK) != 0) {
    reason = std::string("its folder cannot be written: ") + std::strerror(errno);
    return false;
  }
  const std::optional<std::string> image = FreshDatabaseImage(reason);
  if (!image) {
    reason = "a new profile cannot be made: " + reason;
    return false;
  }
  // Another copy of the game may be making the same profile this moment: the first one placed
  // stays, and both use it.
  if (!PlaceNewFileDurably(path_, *image, reason)) {
    reason = "a new profile cannot be made: " + reason;
    return false;
  }
  return true;
}

PreferenceStore::OpenResult PreferenceStore::TryOpen(std::string& reason, int busyMs) {
  if (LacksDatabaseHeader(path_)) {
    reason = "file is not a database";
    return OpenResult::BadFile;
  }
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           vfs_.empty() ? nullptr : vfs_.c_str());
  if (rc != SQLITE_OK) {
    reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return IsBadFileCode(rc) ? OpenResult::BadFile : OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  busyLimitMs_ = busyMs;
  sqlite3_busy_handler(db_, WaitForLock, &busyLimitMs_);

  auto failure = [&](int code) {
    reason = sqlite3_errmsg(db_);
    if (reason.empty() || reason == "not an error") reason = sqlite3_errstr(code);
    return IsBadFileCode(code) ? OpenResult::BadFile : OpenResult::Failed;
  };

  // Reading the schema is the first real read of the file; a file that is not a database shows
  // itself here.
  std::string objects;
  std::string hasTable;
  rc = Run(db_, "SELECT count(*) FROM sqlite_master", &objects);
  if (rc != SQLITE_OK) return failure(rc);
  rc = Run(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
           &hasTable);
  if (rc != SQLITE_OK) return failure(rc);
  const bool fresh = objects == "0";
  if (!fresh && hasTable == "0") {
    reason = "it is a database without a preference table";
    return OpenResult::BadFile;
  }

  if (!fresh) {
    std::string check;
    rc = Run(db_, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return failure(rc);
    if (check != "ok") {
      reason = "the database is damaged: " + check;
      return OpenResult::BadFile;
    }
  }

  const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
  if (readOnly && fresh) {
    reason = "the file is read-only and holds no preferences";
    return OpenResult::Failed;
  }
  if (fresh) {
    rc = Run(db_, kCreateTable);
    if (rc != SQLITE_OK) return failure(rc);
  }
  if (!PrepareStatements()) {
    // The table is there but not in the shape we write.
    reason = std::string("its preference table does not match (") + sqlite3_errmsg(db_) + ")";
    return OpenResult::BadFile;
  }

  busyLimitMs_ = kBusyTimeoutMs;
  // Only now that the file is known to be ours may its header change.
  if (readOnly) {
    LogError("PreferenceStore: " + Quoted(path_) +
             " is read-only; preferences are read from it but cannot be saved");
  } else {
    // A rollback journal with full sync: a committed save survives a killed process and a power
    // cut, and, unlike WAL, a copy of the file on read-only media can still be read on its own.
    // A file we cannot switch keeps its own mode; saves report any trouble that comes of it.
    if (Run(db_, "PRAGMA journal_mode = DELETE") != SQLITE_OK ||
        Run(db_, "PRAGMA synchronous = FULL") != SQLITE_OK) {
      LogDebug("PreferenceStore: could not set the journal of " + Quoted(path_) + " (" +
               sqlite3_errmsg(db_) + ")");
    }
  }
  return OpenResult::Ok;
}

bool PreferenceStore::PrepareStatements() {
  auto prepare = [this](const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) == SQLITE_OK;
  };
  return prepare("SELECT kind, value FROM prefs WHERE key = ?1", &lookup_) &&
         prepare("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", &upsert_) &&
         prepare("INSERT OR IGNORE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", &insertNew_) &&
         prepare("DELETE FROM prefs WHERE key = ?1", &erase_) &&
         prepare("DELETE FROM prefs", &eraseAll_);
}

std::optional<fs::path> PreferenceStore::MoveAside(std::string_view reason) {
  const fs::path aside = AsideName(path_);

  std::error_code ec;
  fs::rename(path_, aside, ec);
  if (ec) {
    LogError("PreferenceStore: " + Quoted(path_) + " could not be moved aside (" + ec.message() + ")");
    return std::nullopt;
  }
  // A journal left beside the old file would be replayed into the fresh database, and it may hold
  // the last of the player's changes: it goes with the file it belongs to.
  for (const char* suffix : {"-wal", "-journal", "-shm"}) {
    fs::path from = path_;
    from += suffix;
    if (!EntryExists(from)) continue;
    fs::path to = aside;
    to += suffix;
    fs::rename(from, to, ec);
    if (ec) {
      LogError("PreferenceStore: could not move " + Quoted(from) + " aside (" + ec.message() + ")");
    }
  }
  LogError("PreferenceStore: " + Quoted(path_) + " is unusable (" + std::string(reason) +
           "); moved it to " + Quoted(aside) + " and starting from defaults");
  return aside;
}

void PreferenceStore::Close() {
  for (sqlite3_stmt** stmt : {&lookup_, &upsert_, &insertNew_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

namespace {
/// Inserts `key` with `value` into `map`, in a spare entry when there is one.
template <class Map, class Spares, class V>
void InsertNew(Map& map, Spares& spares, std::string_view key, V&& value) {
  if (spares.empty()) {
    map.emplace(std::string(key), std::forward<V>(value));
    return;
  }
  auto node = std::move(spares.back());
  spares.pop_back();
  node.key().assign(key.data(), key.size());
  node.mapped() = std::forward<V>(value);
  map.insert(std::move(node));
}

/// Makes spare entries for `map` until there are `count`, each with room for a long key.
template <class Map, class Spares>
void MakeSpares(Map& map, Spares& spares, size_t count) {
  spares.reserve(count);
  map.reserve(map.size() + count);
  while (spares.size() < count) {
    std::string room;
    room.reserve(64);
    room.assign("\x01spare");
    auto [it, made] = map.try_emplace(std::move(room));
    if (!made) break;
    spares.push_back(map.extract(it));
  }
}
}  // namespace

void PreferenceStore::KeepRoom(size_t keys) {
  MakeSpares(pending_, sparePending_, keys);
  MakeSpares(known_, spareKnown_, keys);
  journal_.reserve(keys);
  while (journal_.size() < keys) {
    journal_.emplace_back();
    journal_.back().key.reserve(64);
  }
}

void PreferenceStore::Put(std::string_view key, Value value) {
  auto blind = blind_.find(key);
  if (updateDepth_ > 0) {
    // Remembered first, so that a change that gives up (or cannot be saved) leaves no trace.
    if (journalSize_ == journal_.size()) journal_.emplace_back();
    JournalEntry& entry = journal_[journalSize_++];
    entry.key.assign(key.data(), key.size());
    const Value* before = FindPending(key);
    entry.hadPending = before != nullptr;
    entry.before = before != nullptr ? *before : Value{};
    entry.wasBlind = blind != blind_.end();
    // Written from what the update read in its transaction: the value is the file's own.
    if (blind != blind_.end()) blind_.erase(blind);
  } else if (db_ == nullptr && !clearAll_ && blind == blind_.end() && known_.find(key) == known_.end()) {
    blind_.emplace(std::string(key), true);
  }
  auto it = pending_.find(key);
  if (it != pending_.end()) {
    it->second = std::move(value);
  } else {
    InsertNew(pending_, sparePending_, key, std::move(value));
  }
}

const PreferenceStore::Value* PreferenceStore::FindPending(std::string_view key) const {
  auto it = pending_.find(key);
  return it != pending_.end() ? &it->second : nullptr;
}

PreferenceStore::Found PreferenceStore::Lookup(std::string_view key) const {
  // An update reads what the file holds, never a value this session set without reading it.
  const bool blind = updateDepth_ > 0 && blind_.find(key) != blind_.end();
  if (const Value* value = FindPending(key); value != nullptr && !blind) {
    return std::visit([](const auto& v) -> Found { return v; }, *value);
  }
  // After DeleteAll the saved entries are gone as far as this store is concerned.
  if (clearAll_) return Deleted{};
  if (std::optional<Found> stored = ReadStored(key)) {
    Remember(key, *stored);
    return std::move(*stored);
  }
  // The file cannot be read just now (a save that failed must be rolled back first, and the disk
  // will not take it): what this session last knew of the key is still the player's value, where
  // a default would let a value worked out from it be saved over the real one.
  auto it = known_.find(key);
  return it != known_.end() ? it->second : Found{Deleted{}};
}

std::optional<PreferenceStore::Found> PreferenceStore::ReadStored(std::string_view key) const {
  // While the file is out of reach, reads try it again now and then: a value worked out from a
  // default (gold plus a reward) must not be saved over the player's real one once it is back.
  if (db_ == nullptr) {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextReadRetry_) return std::nullopt;
    nextReadRetry_ = now + kReadRetryInterval;
    if (!const_cast<PreferenceStore*>(this)->Open(true)) return std::nullopt;
  }
  int rc = BindText(lookup_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(lookup_);
  std::optional<Found> found;
  if (rc == SQLITE_ROW) {
    found = Odd{};
    const int kind = sqlite3_column_int(lookup_, 0);
    const int type = sqlite3_column_type(lookup_, 1);
    if (kind == kKindInt && type == SQLITE_INTEGER) {
      const sqlite3_int64 stored = sqlite3_column_int64(lookup_, 1);
      if (stored >= INT32_MIN && stored <= INT32_MAX) found = static_cast<std::int32_t>(stored);
    } else if (kind == kKindFloat) {
      // SQLite turns a NaN into NULL when it is bound.
      found = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                  : static_cast<float>(sqlite3_column_double(lookup_, 1));
    } else if (kind == kKindString) {
      const auto* text = static_cast<const char*>(sqlite3_column_blob(lookup_, 1));
      const int size = sqlite3_column_bytes(lookup_, 1);
      found = text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }
  } else if (rc == SQLITE_DONE) {
    found = Deleted{};
  } else {
    LogError("PreferenceStore: cannot read \"" + std::string(key) + "\" from " + Quoted(path_) +
             " (" + sqlite3_errmsg(db_) + ")");
  }
  sqlite3_reset(lookup_);
  sqlite3_clear_bindings(lookup_);
  return found;
}

void PreferenceStore::Remember(std::string_view key, const Found& found) const {
  auto it = known_.find(key);
  if (it != known_.end()) {
    it->second = found;
  } else {
    InsertNew(known_, spareKnown_, key, found);
  }
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  return FindInt(key).value_or(defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  return FindFloat(key).value_or(defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::optional<std::string> s = FindString(key);
  return s ? std::move(*s) : std::string(defaultValue);
}

std::optional<std::int32_t> PreferenceStore::FindInt(std::string_view key) const {
  const Found found = Lookup(key);
  const auto* i = std::get_if<std::int32_t>(&found);
  return i != nullptr ? std::optional<std::int32_t>(*i) : std::nullopt;
}

std::optional<float> PreferenceStore::FindFloat(std::string_view key) const {
  const Found found = Lookup(key);
  const auto* f = std::get_if<float>(&found);
  return f != nullptr ? std::optional<float>(*f) : std::nullopt;
}

std::optional<std::string> PreferenceStore::FindString(std::string_view key) const {
  Found found = Lookup(key);
  auto* s = std::get_if<std::string>(&found);
  return s != nullptr ? std::optional<std::string>(std::move(*s)) : std::nullopt;
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { Put(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Put(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return !std::holds_alternative<Deleted>(Lookup(key));
}

std::string PreferenceStore::Describe(std::string_view key) const {
  const Found found = Lookup(key);
  if (const auto* i = std::get_if<std::int32_t>(&found)) return std::to_string(*i);
  if (const auto* f = std::get_if<float>(&found)) {
    char digits[32];
    const auto end = FloatToChars(digits, digits + sizeof digits, *f).ptr;
    return std::string(digits, end);
  }
  if (const auto* text = std::get_if<std::string>(&found)) return "the text " + LogQuoted(*text);
  if (std::holds_alternative<Odd>(found)) return "a value of no kind this store writes";
  return "nothing";
}

void PreferenceStore::DeleteKey(std::string_view key) { Put(key, Deleted{}); }

void PreferenceStore::DeleteAll() {
  pending_.clear();
  blind_.clear();
  clearAll_ = true;
}

bool PreferenceStore::Save() {
  if (updateDepth_ > 0) return true;  // the update under way saves everything as it ends
  // The file may have become usable since (a lock released, a folder mounted): what the session
  // holds is written as soon as it is, its newer values over the file's.
  if (db_ == nullptr && !Open(true)) {
    LogError("PreferenceStore: cannot save preferences to " + Quoted(path_) +
             ": no database could be opened; changes are kept and saved when it can be");
    NoticeSaveFailed("no database could be opened");
    return false;
  }
  if (!HasPendingChanges()) {
    failureNoticed_ = false;
    return true;
  }
  std::string error;
  if (!WriteTransaction(error)) {
    LogError("PreferenceStore: cannot save preferences to " + Quoted(path_) + " (" + error +
             "); changes stay pending");
    NoticeSaveFailed(error);
    return false;
  }
  AfterSave();
  Browser::KeepFiles();
  return true;
}

void PreferenceStore::AfterSave() {
  // What is now in the file is what this session knows, should a later read fail.
  if (clearAll_) known_.clear();
  for (auto& [key, value] : pending_) {
    if (blind_.find(key) != blind_.end()) {
      // The file may have kept its own value: the next read asks it.
      if (auto it = known_.find(key); it != known_.end()) known_.erase(it);
      continue;
    }
    Remember(key, std::visit([](auto& v) -> Found { return std::move(v); }, value));
  }
  // The written entries are kept for the next new keys, as far as there is room to keep them.
  while (!pending_.empty() && sparePending_.size() < sparePending_.capacity()) {
    sparePending_.push_back(pending_.extract(pending_.begin()));
  }
  pending_.clear();
  blind_.clear();
  clearAll_ = false;
  failureNoticed_ = false;
}

bool PreferenceStore::RunUpdate(bool (*change)(void*), void* fn) {
  if (updateDepth_ > 0) {
    // Joins the update under way; gives up only its own writes.
    const size_t mark = journalSize_;
    ++updateDepth_;
    const bool ok = change(fn);
    --updateDepth_;
    if (!ok) UndoTo(mark);
    return ok;
  }
  auto refuse = [&](const std::string& reason) {
    LogError("PreferenceStore: cannot change preferences in " + Quoted(path_) + " (" + reason +
             "); nothing of this change was made");
    NoticeSaveFailed(reason);
    return false;
  };
  // A change worked out from a default would be a change of the wrong value: without the file
  // there is nothing to work from. Another process's lock is waited for.
  if (db_ == nullptr && !Open(true, true)) return refuse("no database could be opened");
  std::string error;
  busyLimitMs_ = kUpdateWaitMs;
  const int begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  busyLimitMs_ = kBusyTimeoutMs;
  if (begun != SQLITE_OK) {
    FailTransaction(error);
    return refuse(error);
  }
  journalSize_ = 0;
  updateDepth_ = 1;
  const bool ok = change(fn);
  updateDepth_ = 0;
  if (!ok) {
    UndoTo(0);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  if (!WritePending(error) || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    FailTransaction(error);
    UndoTo(0);
    return refuse(error);
  }
  journalSize_ = 0;
  AfterSave();
  return true;
}

void PreferenceStore::UndoTo(size_t mark) {
  while (journalSize_ > mark) {
    JournalEntry& entry = journal_[--journalSize_];
    auto it = pending_.find(entry.key);
    if (entry.hadPending) {
      if (it != pending_.end()) {
        it->second = std::move(entry.before);
      } else {
        InsertNew(pending_, sparePending_, entry.key, std::move(entry.before));
      }
    } else if (it != pending_.end()) {
      auto node = pending_.extract(it);
      if (sparePending_.size() < sparePending_.capacity()) sparePending_.push_back(std::move(node));
    }
    entry.before = Value{};
    if (entry.wasBlind && blind_.find(entry.key) == blind_.end()) blind_.emplace(entry.key, true);
  }
}

void PreferenceStore::NoticeSaveFailed(const std::string& reason) {
  if (failureNoticed_) return;
  failureNoticed_ = true;
  Notices::Add({"Notice_ProfileSaveFailed", {path_.string(), reason}});
}

bool PreferenceStore::FailTransaction(std::string& error) {
  if (error.empty()) error = sqlite3_errmsg(db_);
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool PreferenceStore::WriteTransaction(std::string& error) {
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return FailTransaction(error);
  if (!WritePending(error)) return FailTransaction(error);
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return FailTransaction(error);
  return true;
}

bool PreferenceStore::WritePending(std::string& error) {
  auto fail = [&]() {
    error = sqlite3_errmsg(db_);
    return false;
  };
  auto step = [](sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
  };

  if (clearAll_ && !step(eraseAll_)) return fail();
  size_t kept = 0;
  std::string keptNames;
  for (const auto& [key, value] : pending_) {
    const bool blind = blind_.find(key) != blind_.end();
    // A value set without reading the file fills an absent key only; a removal of one is dropped.
    if (blind && std::holds_alternative<Deleted>(value)) continue;
    sqlite3_stmt* stmt = blind ? insertNew_ : upsert_;
    int rc = SQLITE_OK;
    if (std::holds_alternative<Deleted>(value)) {
      stmt = erase_;
      rc = BindText(stmt, 1, key);
    } else {
      rc = BindText(stmt, 1, key);
      if (const auto* i = std::get_if<std::int32_t>(&value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, kKindInt);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 3, *i);
      } else if (const auto* f = std::get_if<float>(&value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, kKindFloat);
        if (rc == SQLITE_OK) rc = sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
      } else {
        const std::string& s = std::get<std::string>(value);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, kKindString);
        if (rc == SQLITE_OK) rc = BindText(stmt, 3, s);
      }
    }
    if (rc != SQLITE_OK) {
      sqlite3_clear_bindings(stmt);
      return fail();
    }
    if (!step(stmt)) return fail();
    if (blind && sqlite3_changes(db_) == 0) {
      if (++kept <= kKeysNamed) keptNames.append(keptNames.empty() ? "\"" : ", \"").append(key).append("\"");
    }
  }
  if (kept > 0) {
    if (kept > kKeysNamed) keptNames += " and " + std::to_string(kept - kKeysNamed) + " more";
    LogError("PreferenceStore: " + Quoted(path_) + " keeps its own value of " + keptNames +
             ": this session set them while the file was out of reach, without knowing what it held");
  }
  return true;
}

}  // namespace tw
