#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace tw {

/// The player's preferences: int, float and string entries keyed by string, kept in one SQLite
/// database file.
///
/// Writes (`Set*`, `DeleteKey`, `DeleteAll`) are pending: they are visible to this store's reads
/// at once but reach the file only when `Save` succeeds, in a single transaction, so an
/// acknowledged `Save` survives the process being killed (and a power cut). Nothing is saved
/// implicitly: pending writes are lost if the store is destroyed without a `Save`. Reads of keys
/// without a pending write go to the database through prepared statements, so another store on
/// the same file sees what this one saved. A new profile is made beside its path and renamed into
/// place whole, so the store never leaves an empty or half-made file.
///
/// Each entry has one type, the type it was last written with. Reading it as another type returns
/// the caller's default, exactly as an absent key does. When the file cannot be read for a moment
/// (a failed save waits to be rolled back and the disk will not take it), a read answers with what
/// this session last read or saved for the key.
///
/// The store never crashes on a bad file, and never costs the player a file that is merely out of
/// reach. Only a file SQLite finds is not a database or is damaged (or a database of something
/// else, or an empty file) is reported in the error log with its path, renamed aside to "<name>.corrupt-<timestamp>"
/// (with its journal files) and replaced by a fresh database, with a player notice (`Notices`)
/// saying where the old file went. Any other failure (no permission, a lock held by another
/// process, an unreadable journal, a path too long, a link to a missing file, a FIFO or folder of
/// that name) leaves the file untouched: the store keeps working in memory, the player is told,
/// and every `Save` (and a read, at most twice a second) tries the open again; once it succeeds,
/// reads see the file and the next save writes everything pending, newer values over older (but
/// a key written without its stored value having been read only where the file has none). A readable
/// file that cannot be written keeps serving reads; its saves fail with one logged error.
///
/// A value worked out from a stored one (a balance plus a reward, a count plus one) is changed
/// with `Update`, which reads and writes inside one write transaction of the file, so that two
/// processes on one profile never lose each other's changes. A write made while the file is out
/// of reach, of a key this session never read from it, may rest on a default where the file has
/// the player's value: when it reaches the file it fills the key only if the file has none, and
/// never replaces what the file holds.
///
/// Not thread-safe: use one store from one thread.
class PreferenceStore {
 public:
  /// Opens (or creates) the database at `dbPath`, creating missing parent folders. `vfsName` names
  /// a registered SQLite file system to reach the file through (tests use one that fails on
  /// command); empty means SQLite's default, which is what the game uses.
  explicit PreferenceStore(std::filesystem::path dbPath, std::string vfsName = {});
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  /// The value of `key`, or `defaultValue` when it is absent or holds another type.
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  /// The value of `key`, or nothing when it is absent or holds another type (HasKey tells which).
  std::optional<std::int32_t> FindInt(std::string_view key) const;
  std::optional<float> FindFloat(std::string_view key) const;
  std::optional<std::string> FindString(std::string_view key) const;

  /// Pending writes; each replaces whatever `key` held, whatever its type.
  void SetInt(std::string_view key, std::int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  /// True when `key` holds a value of any type (pending writes included).
  bool HasKey(std::string_view key) const;
  /// What `key` holds, whatever its type, as a log line may show it: a number ("7", "0.25",
  /// "nan"), a string quoted and cut by LogQuoted, "nothing", or "a value of no kind this store
  /// writes" (an entry written by something else).
  std::string Describe(std::string_view key) const;
  /// Pending removal of one key / of every key.
  void DeleteKey(std::string_view key);
  void DeleteAll();

  /// Writes every pending change in one transaction. True when they are durable (also when
  /// nothing was pending). On failure logs one error, keeps the changes pending and returns false;
  /// the first failure after a good save also leaves the player a notice (`Notices`). Inside an
  /// `Update` it does nothing and answers true: the update saves everything when it ends.
  bool Save();

  /// Runs `change` (a callable returning bool) as one read-modify-write of the file: inside a
  /// write transaction that every other store on the file waits for, so reads see the file as it
  /// is now (or this session's own pending writes) and nothing can change it before the writes
  /// land. When `change` returns true, its writes and every other pending write are saved in that
  /// transaction; when it returns false, or the file cannot be reached or written (after waiting
  /// for another process's lock), its writes are dropped, nothing of it reaches the file and the
  /// answer is false (with an error logged and, once, a player notice). An update inside another
  /// joins it: its writes go with the outer one's, and only its own are dropped when it returns
  /// false. Updates that change only keys already written or looked up since `KeepRoom` do not
  /// reach the heap.
  template <class Change>
  bool Update(Change&& change) {
    using Fn = std::remove_reference_t<Change>;
    return RunUpdate([](void* fn) { return static_cast<bool>((*static_cast<Fn*>(fn))()); },
                     static_cast<void*>(&change));
  }
  /// True while an `Update` runs.
  bool InUpdate() const { return updateDepth_ > 0; }

  /// True when a database is open; false when the store lives in memory only.
  bool HasDatabase() const { return db_ != nullptr; }
  /// True when there are writes that no `Save` has made durable yet.
  bool HasPendingChanges() const { return clearAll_ || !pending_.empty(); }
  /// Takes room for `keys` more entries written and read, each with a name of up to 63
  /// characters: until it is used up, writes of new keys, saves and first reads of a key do not
  /// reach the heap (a run calls it as it loads, so that an unlock in play saves without it).
  void KeepRoom(size_t keys);
  const std::filesystem::path& Path() const { return path_; }
  /// The open database, or null while the store lives in memory. Other records of the profile
  /// keep their own tables in the same file through it (never the preference table); inside an
  /// `Update` their statements join the update's transaction, so they land with it or not at all.
  sqlite3* Connection() const { return db_; }

 private:
  struct Deleted {};
  using Value = std::variant<Deleted, std::int32_t, float, std::string>;
  /// A stored entry no getter can read (a kind or storage class this store does not write).
  struct Odd {};
  /// What a read finds: absent (`Deleted`), present but unreadable, or a value.
  using Found = std::variant<Deleted, Odd, std::int32_t, float, std::string>;

  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };

  enum class OpenResult { Ok, BadFile, Failed };

  /// Opens the file, moving it aside first when SQLite finds it is no database or is damaged.
  /// `retry` is a later attempt from `Save`: it does not wait for locks nor report again.
  bool Open(bool retry, bool wait = false);
  OpenResult TryOpen(std::string& reason, int busyMs);
  /// Puts a database with an empty preference table at the path; false with the reason if not.
  bool CreateFresh(std::string& reason);
  /// Renames the file (and its journals) aside; the new path, or nothing when it could not be.
  std::optional<std::filesystem::path> MoveAside(std::string_view reason);
  bool PrepareStatements();
  void Close();
  void Put(std::string_view key, Value value);
  /// The pending value for `key`, or null when the key has no pending write.
  const Value* FindPending(std::string_view key) const;
  /// What `key` holds for this session: its pending write, else the file's entry.
  Found Lookup(std::string_view key) const;
  /// The file's entry for `key`, or nothing when the file cannot be read.
  std::optional<Found> ReadStored(std::string_view key) const;
  void Remember(std::string_view key, const Found& found) const;
  bool WriteTransaction(std::string& error);
  /// Writes every pending change inside the open transaction.
  bool WritePending(std::string& error);
  /// Rolls the open transaction back, keeping `error` (SQLite's message unless set already).
  bool FailTransaction(std::string& error);
  /// What a save that reached the file leaves: pending writes become what the session knows.
  void AfterSave();
  bool RunUpdate(bool (*change)(void*), void* fn);
  /// Puts back the pending writes an update made since entry `mark` of its journal.
  void UndoTo(size_t mark);

  /// Tells the player, once until a save succeeds again, that saves are failing.
  void NoticeSaveFailed(const std::string& reason);

  std::filesystem::path path_;
  std::string vfs_;
  /// The player has been told that this session's changes are not reaching the file.
  bool failureNoticed_ = false;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* lookup_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  /// Fills a key only where the file has none (a write this session made without reading it).
  sqlite3_stmt* insertNew_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> pending_;
  /// Every entry this session has read from the file or saved to it, as it was then. Reads go to
  /// the file; this answers only while the file cannot be read.
  mutable std::unordered_map<std::string, Found, KeyHash, std::equal_to<>> known_;
  /// Entries kept from earlier saves (and KeepRoom), reused for the next new keys.
  std::vector<decltype(pending_)::node_type> sparePending_;
  mutable std::vector<decltype(known_)::node_type> spareKnown_;
  bool clearAll_ = false;
  /// Keys written while the file was out of reach and never read from it: their pending values
  /// may rest on a default and must not replace what the file holds.
  std::unordered_map<std::string, bool, KeyHash, std::equal_to<>> blind_;
  /// One pending write an update made: how the key's pending entry was before it.
  struct JournalEntry {
    std::string key;
    bool hadPending = false;
    bool wasBlind = false;
    Value before;
  };
  /// The writes of the update under way; entries past `journalSize_` are kept for reuse.
  std::vector<JournalEntry> journal_;
  size_t journalSize_ = 0;
  int updateDepth_ = 0;
  /// How long (ms) a statement waits for another connection's lock.
  int busyLimitMs_ = 0;
  /// While no database is open, reads try to open it again at most this often.
  static constexpr std::chrono::milliseconds kReadRetryInterval{500};
  mutable std::chrono::steady_clock::time_point nextReadRetry_{};
};

}  // namespace tw
