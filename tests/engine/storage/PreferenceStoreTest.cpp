#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Notices.h"
#include "app/AllocationCounter.h"
#include "engine/storage/PreferenceStore.h"
#include "FaultyVfs.h"
#include "tests/ProfileLock.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Entries in `dir` whose name starts with `prefix`.
std::vector<fs::path> EntriesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

void ExecSql(const fs::path& db, const char* sql) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &error);
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(handle);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::size_t CountLines(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = fs::path(::testing::TempDir()) /
           ("tw_prefs_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    db_ = dir_ / "profile.db";
    SetErrorLogToStderr(false);
  }

  void TearDown() override {
    SetErrorLogToStderr(true);
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Moves the test's folder into memory-backed storage when the system has some, for tests that
  // save thousands of times: a flush there costs nothing. Removed after the test like any other.
  void UseMemoryBackedFolder() {
    const fs::path shm = "/dev/shm";
    if (access(shm.c_str(), W_OK | X_OK) != 0) return;
    fs::remove_all(dir_);
    dir_ = shm / dir_.filename();
    fs::create_directories(dir_);
    db_ = dir_ / "profile.db";
  }

  fs::path dir_;
  fs::path db_;
};

TEST_F(PreferenceStoreTest, AbsentKeysReadAsTheDefaultAndAFreshFileIsCreated) {
  LogCapture log;
  PreferenceStore store(dir_ / "nested" / "folders" / "profile.db");
  EXPECT_TRUE(store.HasDatabase());
  EXPECT_TRUE(fs::exists(dir_ / "nested" / "folders" / "profile.db"));
  EXPECT_EQ(store.GetInt("missing", 42), 42);
  EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(log.Errors(), "");
}

TEST_F(PreferenceStoreTest, WritesStayPendingUntilSave) {
  PreferenceStore writer(db_);
  PreferenceStore reader(db_);
  writer.SetInt("gold", 120);
  writer.SetString("name", "Wren");

  EXPECT_EQ(writer.GetInt("gold", -1), 120);
  EXPECT_EQ(reader.GetInt("gold", -1), -1);
  EXPECT_FALSE(reader.HasKey("name"));

  ASSERT_TRUE(writer.Save());
  EXPECT_FALSE(writer.HasPendingChanges());
  EXPECT_EQ(reader.GetInt("gold", -1), 120);
  EXPECT_EQ(reader.GetString("name"), "Wren");

  // An overwrite that is not saved leaves the other store on the saved value.
  writer.SetInt("gold", 7);
  EXPECT_EQ(reader.GetInt("gold", -1), 120);
  ASSERT_TRUE(writer.Save());
  EXPECT_EQ(reader.GetInt("gold", -1), 7);
}

TEST_F(PreferenceStoreTest, KeptRoomSavesNewKeysUnderTheirOwnNamesWithoutAllocating) {
  PreferenceStore store(db_);
  store.SetInt("Gold", 10);
  ASSERT_TRUE(store.Save());
  store.KeepRoom(8);
  // Long names first, then short ones written into the entries the long ones leave behind.
  constexpr std::string_view kNames[] = {"Achievement_a_rather_long_identifier_of_the_game", "Unlock_Relic_Heal",
                                         "G", "Unlock_Weapon_WhipUlt"};
#ifdef TW_COUNT_ALLOCATIONS
  const uint64_t before = AllocationCount();
#endif
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      store.SetInt(kNames[(i + static_cast<size_t>(round)) % std::size(kNames)], round * 10 + static_cast<int>(i));
    }
    store.SetInt("Gold", 10 + round);
    ASSERT_TRUE(store.Save()) << round;
    EXPECT_EQ(store.GetInt("Never_written_but_read_once", -1), -1);
  }
#ifdef TW_COUNT_ALLOCATIONS
  EXPECT_EQ(AllocationCount() - before, 0u);
#endif
  PreferenceStore reader(db_);
  for (size_t i = 0; i < std::size(kNames); ++i) {
    EXPECT_EQ(reader.GetInt(kNames[(i + 2) % std::size(kNames)], -1), 20 + static_cast<int>(i)) << kNames[i];
  }
  EXPECT_EQ(reader.GetInt("Gold", -1), 12);
  // The room itself is never saved: the file holds the five keys written and nothing else.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs", -1, &count, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 5);
  sqlite3_finalize(count);
  sqlite3_close(db);
}

TEST_F(PreferenceStoreTest, DeletesStayPendingUntilSave) {
  {
    PreferenceStore seed(db_);
    seed.SetInt("a", 1);
    seed.SetInt("b", 2);
    seed.SetInt("c", 3);
    ASSERT_TRUE(seed.Save());
  }
  PreferenceStore writer(db_);
  PreferenceStore reader(db_);

  writer.DeleteKey("a");
  EXPECT_FALSE(writer.HasKey("a"));
  EXPECT_EQ(writer.GetInt("a", -1), -1);
  EXPECT_TRUE(reader.HasKey("a"));
  ASSERT_TRUE(writer.Save());
  EXPECT_FALSE(reader.HasKey("a"));
  EXPECT_TRUE(reader.HasKey("b"));

  // Writes made after DeleteAll survive it; everything saved before is gone.
  writer.DeleteAll();
  writer.SetInt("c", 30);
  EXPECT_FALSE(writer.HasKey("b"));
  EXPECT_EQ(writer.GetInt("c", -1), 30);
  EXPECT_EQ(reader.GetInt("b", -1), 2);
  ASSERT_TRUE(writer.Save());
  EXPECT_FALSE(reader.HasKey("b"));
  EXPECT_EQ(reader.GetInt("c", -1), 30);

  // A key deleted and written again in one batch ends up written.
  writer.DeleteKey("c");
  writer.SetString("c", "again");
  ASSERT_TRUE(writer.Save());
  EXPECT_EQ(reader.GetString("c"), "again");
}

TEST_F(PreferenceStoreTest, FailedSaveKeepsWritesPendingForTheNextSave) {
  PreferenceStore store(db_);
  ASSERT_TRUE(store.HasDatabase());
  store.SetInt("gold", 50);
  store.DeleteKey("absent");

  // Another process holding the write lock past the store's patience makes the save fail.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(CountLines(log.Errors(), "\n"), 1u) << log.Errors();
    EXPECT_TRUE(log.HasError(db_.string()));
  }
  EXPECT_TRUE(store.HasPendingChanges());
  EXPECT_EQ(store.GetInt("gold", -1), 50);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  ASSERT_TRUE(store.Save());
  PreferenceStore reopened(db_);
  EXPECT_EQ(reopened.GetInt("gold", -1), 50);
}

TEST_F(PreferenceStoreTest, UnsavedWritesAreLostWhenTheStoreCloses) {
  {
    PreferenceStore store(db_);
    store.SetInt("kept", 1);
    ASSERT_TRUE(store.Save());
    store.SetInt("dropped", 2);
  }
  PreferenceStore reopened(db_);
  EXPECT_EQ(reopened.GetInt("kept", -1), 1);
  EXPECT_FALSE(reopened.HasKey("dropped"));
}

// Each value is checked while pending, after a save through a second store, and after reopening.
struct TypedCase {
  const char* label;
  std::function<void(PreferenceStore&)> write;
  std::function<void(const PreferenceStore&)> check;
};
// Printed as its label, so that a failing row says which it was.
void PrintTo(const TypedCase& row, std::ostream* os) { *os << row.label; }

class PreferenceStoreTypesTest : public PreferenceStoreTest,
                                 public ::testing::WithParamInterface<TypedCase> {};

TEST_P(PreferenceStoreTypesTest, ValuesRoundTripExactly) {
  const TypedCase& c = GetParam();
  PreferenceStore store(db_);
  c.write(store);
  SCOPED_TRACE("pending");
  c.check(store);
  ASSERT_TRUE(store.Save());
  {
    SCOPED_TRACE("saved, read by the same store");
    c.check(store);
  }
  PreferenceStore reopened(db_);
  SCOPED_TRACE("reopened");
  c.check(reopened);
}

const std::string kBinaryText = std::string("nul\0inside", 10) + " \xc3\xa9t\xc3\xa9 \xe2\x9c\x93";

INSTANTIATE_TEST_SUITE_P(
    Values, PreferenceStoreTypesTest,
    ::testing::Values(
        TypedCase{"IntExtremes",
                  [](PreferenceStore& s) {
                    s.SetInt("min", std::numeric_limits<std::int32_t>::min());
                    s.SetInt("max", std::numeric_limits<std::int32_t>::max());
                    s.SetInt("zero", 0);
                  },
                  [](const PreferenceStore& s) {
                    EXPECT_EQ(s.GetInt("min", 1), std::numeric_limits<std::int32_t>::min());
                    EXPECT_EQ(s.GetInt("max", 1), std::numeric_limits<std::int32_t>::max());
                    EXPECT_EQ(s.GetInt("zero", 1), 0);
                  }},
        TypedCase{"FloatsKeepEveryBit",
                  [](PreferenceStore& s) {
                    s.SetFloat("third", 1.0f / 3.0f);
                    s.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
                    s.SetFloat("big", std::numeric_limits<float>::max());
                    s.SetFloat("negzero", -0.0f);
                    s.SetFloat("inf", -std::numeric_limits<float>::infinity());
                    s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
                    s.SetFloat("whole", 3.0f);
                  },
                  [](const PreferenceStore& s) {
                    EXPECT_EQ(s.GetFloat("third", 9), 1.0f / 3.0f);
                    EXPECT_EQ(s.GetFloat("tiny", 9), std::numeric_limits<float>::denorm_min());
                    EXPECT_EQ(s.GetFloat("big", 9), std::numeric_limits<float>::max());
                    EXPECT_TRUE(std::signbit(s.GetFloat("negzero", 9)));
                    EXPECT_EQ(s.GetFloat("inf", 9), -std::numeric_limits<float>::infinity());
                    EXPECT_TRUE(std::isnan(s.GetFloat("nan", 9)));
                    // A whole-number float is still a float, not an int.
                    EXPECT_EQ(s.GetFloat("whole", 9), 3.0f);
                    EXPECT_EQ(s.GetInt("whole", -1), -1);
                  }},
        TypedCase{"StringsKeepEveryByte",
                  [](PreferenceStore& s) {
                    s.SetString("empty", "");
                    s.SetString("binary", kBinaryText);
                    s.SetString("long", std::string(100000, 'x'));
                    s.SetString(std::string("key\0with nul", 12), "odd key");
                    s.SetString("digits", "123");
                  },
                  [](const PreferenceStore& s) {
                    EXPECT_TRUE(s.HasKey("empty"));
                    EXPECT_EQ(s.GetString("empty", "default"), "");
                    EXPECT_EQ(s.GetString("binary"), kBinaryText);
                    EXPECT_EQ(s.GetString("long"), std::string(100000, 'x'));
                    EXPECT_EQ(s.GetString(std::string("key\0with nul", 12)), "odd key");
                    EXPECT_FALSE(s.HasKey("key"));
                    // Text that looks like a number is not one.
                    EXPECT_EQ(s.GetInt("digits", -1), -1);
                  }},
        TypedCase{"ReadingAsAnotherTypeGivesTheDefault",
                  [](PreferenceStore& s) {
                    s.SetInt("i", 5);
                    s.SetFloat("f", 5.0f);
                    s.SetString("s", "5");
                  },
                  [](const PreferenceStore& s) {
                    EXPECT_EQ(s.GetFloat("i", -1), -1);
                    EXPECT_EQ(s.GetString("i", "d"), "d");
                    EXPECT_EQ(s.GetInt("f", -1), -1);
                    EXPECT_EQ(s.GetString("f", "d"), "d");
                    EXPECT_EQ(s.GetInt("s", -1), -1);
                    EXPECT_EQ(s.GetFloat("s", -1), -1);
                    EXPECT_TRUE(s.HasKey("i"));
                  }},
        TypedCase{"TheLastWriteDecidesTheType",
                  [](PreferenceStore& s) {
                    s.SetInt("k", 1);
                    s.SetString("k", "now text");
                  },
                  [](const PreferenceStore& s) {
                    EXPECT_EQ(s.GetInt("k", -1), -1);
                    EXPECT_EQ(s.GetString("k"), "now text");
                  }}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.label); });

TEST_F(PreferenceStoreTest, TypeChangeOfASavedKeyReplacesIt) {
  {
    PreferenceStore store(db_);
    store.SetFloat("volume", 0.75f);
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(db_);
  EXPECT_EQ(store.GetFloat("volume", -1), 0.75f);
  store.SetInt("volume", 3);
  ASSERT_TRUE(store.Save());
  PreferenceStore reopened(db_);
  EXPECT_EQ(reopened.GetInt("volume", -1), 3);
  EXPECT_EQ(reopened.GetFloat("volume", -1), -1);
}

// Ways a profile file can be unusable; each must be logged, kept aside and replaced.
struct BadFileCase {
  const char* label;
  std::function<void(const fs::path& db)> make;
  bool asideIsDirectory = false;
};
// Printed as its label, so that a failing row says which it was.
void PrintTo(const BadFileCase& row, std::ostream* os) { *os << row.label; }

class PreferenceStoreBadFileTest : public PreferenceStoreTest,
                                   public ::testing::WithParamInterface<BadFileCase> {};

std::string GarbageBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<char>(seed >> 24);
  }
  return bytes;
}

TEST_P(PreferenceStoreBadFileTest, BadFileIsLoggedKeptAsideAndReplaced) {
  const BadFileCase& c = GetParam();
  c.make(db_);
  Notices::Clear();
  std::string original;
  if (!c.asideIsDirectory) original = ReadBytes(db_);

  LogCapture log;
  {
    PreferenceStore store(db_);
    EXPECT_TRUE(log.HasError(db_.string())) << log.Errors();
    EXPECT_TRUE(store.HasDatabase());

    const auto aside = EntriesStartingWith(dir_, "profile.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(log.HasError(aside[0].string())) << log.Errors();
    if (c.asideIsDirectory) {
      EXPECT_TRUE(fs::is_directory(aside[0]));
    } else {
      EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the file kept aside is not the original";
    }

    // The player is told where the old file went.
    ASSERT_EQ(Notices::Pending().size(), 1u);
    EXPECT_EQ(Notices::Pending()[0].term, "Notice_ProfileMovedAside");
    EXPECT_EQ(Notices::Pending()[0].values, std::vector<std::string>{aside[0].string()});
    Notices::Clear();

    EXPECT_EQ(store.GetInt("gold", 5), 5);
    EXPECT_FALSE(store.HasKey("prefs"));
    store.SetInt("gold", 99);
    EXPECT_TRUE(store.Save());
  }

  log.Clear();
  PreferenceStore reopened(db_);
  EXPECT_EQ(reopened.GetInt("gold", 5), 99);
  EXPECT_EQ(log.Errors(), "");
  EXPECT_EQ(EntriesStartingWith(dir_, "profile.db.corrupt-").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreferenceStoreBadFileTest,
    ::testing::Values(
        BadFileCase{"GarbageBytes",
                    [](const fs::path& db) { WriteBytes(db, GarbageBytes(5000, 7)); }},
        BadFileCase{"EmptyFile", [](const fs::path& db) { WriteBytes(db, ""); }},
        BadFileCase{"ShortText",
                    [](const fs::path& db) { WriteBytes(db, "gold=120\nname=Wren\n"); }},
        BadFileCase{"DatabaseHeaderThenGarbage",
                    [](const fs::path& db) {
                      WriteBytes(db, std::string("SQLite format 3\0", 16) + GarbageBytes(8176, 3));
                    }},
        BadFileCase{"TruncatedDatabase",
                    [](const fs::path& db) {
                      ExecSql(db,
                              "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
                              "NULL, value);"
                              "CREATE TABLE other(x);"
                              "INSERT INTO prefs VALUES('gold', 1, 120);");
                      std::string bytes = ReadBytes(db);
                      ASSERT_GT(bytes.size(), 2000u);
                      // Keep the header, wipe the schema page's cell pointers and content.
                      for (std::size_t i = 100; i < bytes.size(); ++i) bytes[i] = '\xff';
                      WriteBytes(db, bytes);
                    }},
        BadFileCase{"SomeoneElsesDatabase",
                    [](const fs::path& db) {
                      ExecSql(db,
                              "CREATE TABLE scores(name TEXT, points INTEGER);"
                              "INSERT INTO scores VALUES('Wren', 10);");
                    }},
        BadFileCase{"PreferenceTableOfAnotherShape",
                    [](const fs::path& db) {
                      ExecSql(db,
                              "CREATE TABLE prefs(name TEXT, data BLOB);"
                              "INSERT INTO prefs VALUES('gold', x'01');");
                    }},
        BadFileCase{"DamagedPage",
                    [](const fs::path& db) {
                      ExecSql(db,
                              "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
                              "NULL, value);"
                              "INSERT INTO prefs VALUES('gold', 1, 120);");
                      std::string bytes = ReadBytes(db);
                      // The table's page (the second) loses its header: SQLite calls it corrupt.
                      for (std::size_t i = 4096; i < 4096 + 12 && i < bytes.size(); ++i) bytes[i] = '\x7f';
                      WriteBytes(db, bytes);
                    }}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) {
      return std::string(info.param.label);
    });

TEST_F(PreferenceStoreTest, JournalsOfABadFileGoAsideWithIt) {
  WriteBytes(db_, GarbageBytes(4096, 11));
  const std::string wal = GarbageBytes(3000, 12);
  const std::string journal = GarbageBytes(2000, 13);
  WriteBytes(dir_ / "profile.db-wal", wal);
  WriteBytes(dir_ / "profile.db-journal", journal);

  LogCapture log;
  PreferenceStore store(db_);
  const auto aside = EntriesStartingWith(dir_, "profile.db.corrupt-");
  ASSERT_EQ(aside.size(), 3u) << log.Errors();
  fs::path main = aside[0];
  for (const auto& p : aside) {
    if (p.string().size() < main.string().size()) main = p;
  }
  EXPECT_TRUE(ReadBytes(main.string() + "-wal") == wal);
  EXPECT_TRUE(ReadBytes(main.string() + "-journal") == journal);
  EXPECT_FALSE(fs::exists(dir_ / "profile.db-journal"));

  store.SetString("name", "Wren");
  ASSERT_TRUE(store.Save());
  PreferenceStore reopened(db_);
  EXPECT_EQ(reopened.GetString("name"), "Wren");
}

TEST_F(PreferenceStoreTest, ANewProfileComesIntoPlaceWhole) {
  // Made beside the path and renamed into place, so no moment leaves an empty or half-made file,
  // and an empty one found at start is a profile whose contents were lost.
  LogCapture log;
  {
    PreferenceStore store(db_);
    EXPECT_EQ(log.Errors(), "");
    const std::string bytes = ReadBytes(db_);
    EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_FALSE(fs::exists(dir_ / "profile.db.tmp"));
    store.SetInt("gold", 1);
    EXPECT_TRUE(store.Save());
  }
  PreferenceStore reopened(db_);
  EXPECT_EQ(reopened.GetInt("gold"), 1);
  EXPECT_EQ(log.Errors(), "");
}

TEST_F(PreferenceStoreTest, SecondBadFileIsKeptAsideBesideTheFirst) {
  WriteBytes(db_, GarbageBytes(4096, 1));
  { PreferenceStore store(db_); }
  WriteBytes(db_, GarbageBytes(4096, 2));
  { PreferenceStore store(db_); }
  const auto aside = EntriesStartingWith(dir_, "profile.db.corrupt-");
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_TRUE(ReadBytes(aside[0]) != ReadBytes(aside[1]));
}

// The store must keep the session going in memory when nothing can be written.
void ExpectWorksInMemory(const fs::path& db) {
  LogCapture log;
  PreferenceStore store(db);
  EXPECT_FALSE(store.HasDatabase());
  EXPECT_TRUE(log.HasError(db.string())) << log.Errors();

  EXPECT_EQ(store.GetInt("gold", 3), 3);
  store.SetInt("gold", 10);
  store.SetFloat("volume", 0.5f);
  store.SetString("name", "Wren");
  EXPECT_EQ(store.GetInt("gold", 3), 10);

  log.Clear();
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(CountLines(log.Errors(), "\n"), 1u) << log.Errors();
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(CountLines(log.Errors(), "\n"), 2u) << log.Errors();

  // Failed saves keep everything for the rest of the session.
  EXPECT_EQ(store.GetInt("gold", 3), 10);
  EXPECT_EQ(store.GetFloat("volume", 0), 0.5f);
  EXPECT_EQ(store.GetString("name"), "Wren");
  store.DeleteKey("gold");
  EXPECT_FALSE(store.HasKey("gold"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("name"));
  EXPECT_FALSE(fs::exists(db));
}

TEST_F(PreferenceStoreTest, ParentIsARegularFileSoTheStoreLivesInMemory) {
  WriteBytes(dir_ / "not-a-folder", "x");
  ExpectWorksInMemory(dir_ / "not-a-folder" / "profile.db");
  ExpectWorksInMemory(dir_ / "not-a-folder" / "deeper" / "profile.db");
  EXPECT_EQ(ReadBytes(dir_ / "not-a-folder"), "x");
}

// True when this process can create a file in `dir` despite its permission bits (root can).
bool WritesThroughPermissions(const fs::path& dir) {
  const fs::path probe = dir / "probe";
  const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// Root writes through permission bits, so for root the check runs in a child process that has
// given up its privileges (to the "nobody" user); its failures are reported on the shared output
// and turn into its exit status. Returns false when the privileges could not be dropped.
bool RunUnprivileged(const std::function<void()>& check) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(77);
    check();
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    ADD_FAILURE() << "the unprivileged check did not end normally";
    return true;
  }
  if (WEXITSTATUS(status) == 77) return false;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged check failed; see its output above";
  return true;
}

// Runs `check` as a user that the permission bits hold back, or skips the test if there is none.
#define TW_RUN_HELD_BACK_BY_PERMISSIONS(dir, check)                                       \
  do {                                                                                    \
    if (!WritesThroughPermissions(dir)) {                                                 \
      check();                                                                            \
    } else if (!RunUnprivileged(check)) {                                                 \
      GTEST_SKIP() << "permission bits do not hold this user back and it cannot drop to " \
                      "an unprivileged one";                                              \
    }                                                                                     \
  } while (false)

TEST_F(PreferenceStoreTest, ReadOnlyFolderSoTheStoreLivesInMemory) {
  const fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  fs::permissions(dir_, fs::perms(0755));
  fs::permissions(locked, fs::perms(0555));
  TW_RUN_HELD_BACK_BY_PERMISSIONS(locked, [&] { ExpectWorksInMemory(locked / "profile.db"); });
  fs::permissions(locked, fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(PreferenceStoreTest, BadFileInAReadOnlyFolderIsLeftAsItIs) {
  // It cannot be moved aside, so it is not replaced either: the session runs in memory.
  const fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  const std::string garbage = GarbageBytes(3000, 21);
  WriteBytes(locked / "profile.db", garbage);
  fs::permissions(dir_, fs::perms(0755));
  fs::permissions(locked, fs::perms(0555));
  TW_RUN_HELD_BACK_BY_PERMISSIONS(locked, [&] {
    Notices::Clear();
    LogCapture log;
    PreferenceStore store(locked / "profile.db");
    EXPECT_FALSE(store.HasDatabase());
    EXPECT_TRUE(log.HasError("could not be moved aside")) << log.Errors();
    ASSERT_EQ(Notices::Pending().size(), 1u);
    EXPECT_EQ(Notices::Pending()[0].term, "Notice_ProfileInMemory");
    store.SetInt("gold", 3);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(store.GetInt("gold"), 3);
    Notices::Clear();
  });
  fs::permissions(locked, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_TRUE(ReadBytes(locked / "profile.db") == garbage);
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

// Ways a healthy profile can be out of reach. None of them says the data is bad, so the file is
// left exactly as it is, the session runs in memory and the player is told.
struct KeptCase {
  const char* label;
  // Makes the situation; returns the path the store is given.
  std::function<fs::path(const fs::path& dir)> make;
};
// Printed as its label, so that a failing row says which it was.
void PrintTo(const KeptCase& row, std::ostream* os) { *os << row.label; }

class PreferenceStoreKeptTest : public PreferenceStoreTest, public ::testing::WithParamInterface<KeptCase> {};

// What a directory tree holds: every path with its kind and bytes (links by their target).
std::string Snapshot(const fs::path& dir) {
  std::string out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    out += p.string() + ":";
    if (fs::is_symlink(fs::symlink_status(p))) {
      out += "link " + fs::read_symlink(p).string();
    } else if (fs::is_regular_file(fs::symlink_status(p))) {
      out += ReadBytes(p);
    } else {
      out += std::to_string(static_cast<int>(fs::symlink_status(p).type()));
    }
    out += "\n";
  }
  return out;
}

fs::path HealthyProfile(const fs::path& db) {
  ExecSql(db,
          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
          "INSERT INTO prefs VALUES('gold', 1, 120);");
  return db;
}

TEST_P(PreferenceStoreKeptTest, FileIsLeftUntouchedAndTheSessionRunsInMemory) {
  const fs::path db = GetParam().make(dir_);
  const std::string before = Snapshot(dir_);
  Notices::Clear();
  LogCapture log;
  {
    PreferenceStore store(db);
    EXPECT_FALSE(store.HasDatabase());
    EXPECT_TRUE(log.HasError(db.string())) << log.Errors();
    ASSERT_EQ(Notices::Pending().size(), 1u);
    EXPECT_EQ(Notices::Pending()[0].term, "Notice_ProfileInMemory");
    store.SetInt("gold", 7);
    EXPECT_EQ(store.GetInt("gold"), 7);
    EXPECT_FALSE(store.Save());
  }
  EXPECT_EQ(Snapshot(dir_), before) << log.Errors();
  Notices::Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreferenceStoreKeptTest,
    ::testing::Values(
        KeptCase{"PathIsAFolder",
                 [](const fs::path& dir) {
                   fs::create_directories(dir / "profile.db" / "inside");
                   WriteBytes(dir / "profile.db" / "inside" / "keep.txt", "player data");
                   return dir / "profile.db";
                 }},
        KeptCase{"PathIsAFifo",
                 [](const fs::path& dir) {
                   ::mkfifo((dir / "profile.db").c_str(), 0600);
                   return dir / "profile.db";
                 }},
        KeptCase{"LinkToAMissingFile",
                 [](const fs::path& dir) {
                   // A synced folder that is not mounted.
                   fs::create_symlink(dir / "unmounted" / "profile.db", dir / "profile.db");
                   return dir / "profile.db";
                 }},
        KeptCase{"PathLongerThanTheDatabaseAllows",
                 [](const fs::path& dir) {
                   fs::path deep = dir;
                   for (int i = 0; i < 6; ++i) deep /= std::string(100, static_cast<char>('a' + i));
                   fs::create_directories(deep);
                   fs::rename(HealthyProfile(dir / "short.db"), deep / "profile.db");
                   return deep / "profile.db";
                 }}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.label); });

TEST_F(PreferenceStoreTest, UnreadableHealthyFileIsKept) {
  // Owned by another user, say: this user may not read it.
  HealthyProfile(db_);
  fs::permissions(db_, fs::perms::none);
  fs::permissions(dir_, fs::perms(0777));
  TW_RUN_HELD_BACK_BY_PERMISSIONS(dir_, [&] {
    LogCapture log;
    PreferenceStore store(db_);
    EXPECT_FALSE(store.HasDatabase()) << log.Errors();
    EXPECT_TRUE(EntriesStartingWith(dir_, "profile.db.corrupt-").empty());
  });
  fs::permissions(db_, fs::perms::owner_read | fs::perms::owner_write);
  PreferenceStore store(db_);
  EXPECT_EQ(store.GetInt("gold"), 120);
}

TEST_F(PreferenceStoreTest, HotJournalThatCannotBeReadIsKept) {
  // A save cut short left its journal, and this user may not read it.
  HealthyProfile(db_);
  const std::string journal = std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + GarbageBytes(4088, 5);
  WriteBytes(dir_ / "profile.db-journal", journal);
  fs::permissions(dir_ / "profile.db-journal", fs::perms::none);
  fs::permissions(db_, fs::perms(0666));
  fs::permissions(dir_, fs::perms(0777));
  TW_RUN_HELD_BACK_BY_PERMISSIONS(dir_, [&] {
    LogCapture log;
    PreferenceStore store(db_);
    EXPECT_EQ(store.GetInt("gold", -1), -1) << log.Errors();
    EXPECT_TRUE(EntriesStartingWith(dir_, "profile.db.corrupt-").empty()) << log.Errors();
  });
  fs::permissions(dir_ / "profile.db-journal", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(ReadBytes(dir_ / "profile.db-journal") == journal);
  EXPECT_TRUE(EntriesStartingWith(dir_, "profile.db.corrupt-").empty());
}

// A profile another process held locked while the game started: what the session set without
// ever reading the file may rest on a default (a balance of 0 plus a reward), so it fills only
// keys the file lacks and never replaces the player's values.
TEST_F(PreferenceStoreTest, LockedAtStartTheSessionIsSavedOnceTheLockIsGoneWithoutReplacingUnreadValues) {
  HealthyProfile(db_);
  ExecSql(db_, "INSERT INTO prefs VALUES('gems', 1, 4); INSERT INTO prefs VALUES('title', 3, 'Wren')");
  // Another process holds the lock for longer than the store waits.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  PreferenceStore store(db_);
  EXPECT_FALSE(store.HasDatabase());
  store.SetInt("gold", store.GetInt("gold") + 500);  // read as 0: the file is out of reach
  store.SetString("unlocked", "Whip");
  store.DeleteKey("title");
  EXPECT_FALSE(store.Save());  // still locked: tried again, and fails at once
  EXPECT_TRUE(store.HasPendingChanges());

  EXPECT_EQ(store.GetInt("gems", -1), -1);

  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Reads find the file again by themselves, so what the session works out from them is right.
  usleep(600 * 1000);
  EXPECT_EQ(store.GetInt("gems", -1), 4);
  EXPECT_EQ(store.GetInt("gold"), 500) << "until it is saved, the session sees its own value";
  store.SetInt("kills", 12);
  store.SetInt("gems", store.GetInt("gems") + 1);  // read from the file: the session's to change
  ASSERT_TRUE(store.Save()) << log.Errors();
  EXPECT_TRUE(store.HasDatabase());
  EXPECT_FALSE(store.HasPendingChanges());
  EXPECT_TRUE(log.HasError("\"gold\"")) << log.Errors();
  EXPECT_EQ(store.GetInt("gold"), 120) << "after the save, reads see what the file kept";

  // The file keeps every value the session never read; what it lacked, it has now.
  PreferenceStore reopened(db_);
  EXPECT_EQ(reopened.GetInt("gold"), 120);
  EXPECT_EQ(reopened.GetString("title"), "Wren");
  EXPECT_EQ(reopened.GetString("unlocked"), "Whip");
  EXPECT_EQ(reopened.GetInt("kills"), 12);
  EXPECT_EQ(reopened.GetInt("gems"), 5);
  Notices::Clear();
}

// An update needs the file: a store that started while another process held the lock waits for
// it at the update, and works from the file's values, not from defaults.
TEST_F(PreferenceStoreTest, AnUpdateOfAStoreStartedUnderALockWaitsForTheFile) {
  HealthyProfile(db_);
  // Held well past the store's own wait at start, so a busy machine cannot let the start in.
  const pid_t holder = test::HoldLocked(db_, 3500);
  ASSERT_GT(holder, 0);
  LogCapture log;
  PreferenceStore store(db_);  // waits 2 s, then runs in memory
  EXPECT_FALSE(store.HasDatabase());
  store.SetInt("volume", 3);
  const bool updated = store.Update([&] {
    store.SetInt("gold", store.GetInt("gold") + 500);
    return true;
  });
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(updated) << log.Errors();
  EXPECT_FALSE(store.HasPendingChanges());
  PreferenceStore reopened(db_);
  EXPECT_EQ(reopened.GetInt("gold"), 620);
  EXPECT_EQ(reopened.GetInt("volume"), 3) << "a key the file lacked is filled";
  Notices::Clear();
}

// What an update does when it gives up, when it is nested, and when the file stays out of reach.
TEST_F(PreferenceStoreTest, AnUpdateSavesAllOfItsWritesOrNone) {
  HealthyProfile(db_);
  PreferenceStore store(db_);
  PreferenceStore file(db_);

  // Given up: nothing of it stays, and writes pending from before stay pending.
  store.SetInt("volume", 7);
  EXPECT_FALSE(store.Update([&] {
    store.SetInt("gold", 1);
    store.SetInt("volume", 8);
    store.DeleteKey("gems");
    return false;
  }));
  EXPECT_EQ(store.GetInt("gold"), 120);
  EXPECT_EQ(store.GetInt("volume"), 7);
  EXPECT_TRUE(store.HasPendingChanges());
  EXPECT_FALSE(file.HasKey("volume"));

  // Nested: a save inside waits for the outer update; an inner update that gives up drops only
  // its own writes.
  EXPECT_TRUE(store.Update([&] {
    store.SetInt("gold", store.GetInt("gold") + 10);
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(file.HasKey("volume")) << "nothing reaches the file before the update ends";
    EXPECT_TRUE(store.Update([&] {
      store.SetInt("kills", 3);
      return true;
    }));
    EXPECT_FALSE(store.Update([&] {
      store.SetInt("gold", 0);
      store.SetInt("gems", 9);
      return false;
    }));
    return true;
  }));
  EXPECT_FALSE(store.HasPendingChanges());
  EXPECT_EQ(file.GetInt("gold"), 130);
  EXPECT_EQ(file.GetInt("kills"), 3);
  EXPECT_EQ(file.GetInt("volume"), 7) << "what was pending before goes with the update";
  EXPECT_FALSE(file.HasKey("gems"));

  // Locked for longer than it waits: refused, with nothing left behind.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    EXPECT_FALSE(store.Update([&] {
      store.SetInt("gold", store.GetInt("gold") + 10);
      return true;
    }));
    EXPECT_TRUE(log.HasError(db_.string())) << log.Errors();
  }
  EXPECT_FALSE(store.HasPendingChanges());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(store.GetInt("gold"), 130);
  Notices::Clear();
}

TEST_F(PreferenceStoreTest, ReadOnlyFileKeepsServingReadsButCannotSave) {
  {
    PreferenceStore seed(db_);
    seed.SetInt("gold", 120);
    ASSERT_TRUE(seed.Save());
  }
  fs::permissions(db_, fs::perms(0444));
  fs::permissions(dir_, fs::perms(0555));
  TW_RUN_HELD_BACK_BY_PERMISSIONS(dir_, [&] {
    LogCapture log;
    PreferenceStore store(db_);
    EXPECT_EQ(store.GetInt("gold", -1), 120);
    store.SetInt("gold", 5);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.HasError(db_.string())) << log.Errors();
    EXPECT_EQ(store.GetInt("gold", -1), 5);
    EXPECT_TRUE(EntriesStartingWith(dir_, "profile.db.corrupt-").empty())
        << "a readable file is the player's data, not a bad file";
  });
}

// Forks a child that opens the store at `db` and, for each `i` from `first(store)` to `end`,
// makes the writes `write(store, i)`, saves them and sends `i` down a pipe once the save is
// acknowledged. Returns the child (negative when it could not be started) and the pipe's reading
// end. A failed save ends the child with status 2.
std::pair<pid_t, int> StartSaving(const fs::path& db,
                                  const std::function<std::int32_t(const PreferenceStore&)>& first,
                                  std::int32_t end,
                                  const std::function<void(PreferenceStore&, std::int32_t)>& write) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, -1};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    SetErrorLogToStderr(false);
    PreferenceStore store(db);
    for (std::int32_t i = first(store); i < end; ++i) {
      write(store, i);
      if (!store.Save()) _exit(2);
      if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
    }
    _exit(0);
  }
  close(fds[1]);
  return {child, fds[0]};
}

// A child process writes and saves one value after another, telling the parent through a pipe
// after each acknowledged save, and is killed without warning. Every acknowledged value must be
// in the file afterwards, and the file must still open cleanly.
TEST_F(PreferenceStoreTest, AcknowledgedSavesSurviveAKilledProcess) {
  constexpr int kRounds = 8;
  constexpr int kSavesPerRound = 1000000;  // far more than a round gets through before the kill
  // The kill lands after some acknowledgements, plus a pause so that it strikes the child at
  // different points of a save.
  const int killAfter[kRounds] = {1, 3, 7, 12, 25, 40, 60, 90};
  const int pauseMicros[kRounds] = {0, 30, 100, 0, 250, 500, 50, 1000};

  std::vector<std::int32_t> lastAcked(kRounds, -1);
  for (int round = 0; round < kRounds; ++round) {
    const std::string prefix = "round" + std::to_string(round) + ".";
    const auto [child, acks] = StartSaving(
        db_, [](const PreferenceStore&) { return 0; }, kSavesPerRound,
        [&](PreferenceStore& store, std::int32_t i) {
          store.SetInt(prefix + std::to_string(i), i * 3);
          store.SetString(prefix + "text" + std::to_string(i), std::string(200, 'a' + i % 26));
          store.SetInt(prefix + "last", i);
        });
    ASSERT_GE(child, 0);

    std::int32_t acked = -1;
    std::int32_t value = 0;
    int received = 0;
    while (received < killAfter[round] && read(acks, &value, sizeof value) == sizeof value) {
      EXPECT_EQ(value, acked + 1);
      acked = value;
      ++received;
    }
    if (pauseMicros[round] > 0) usleep(pauseMicros[round]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with " << WEXITSTATUS(status);
    // Acknowledgements already in the pipe were sent before the kill and count too.
    while (read(acks, &value, sizeof value) == sizeof value) acked = value;
    close(acks);
    ASSERT_GE(acked, killAfter[round] - 1);
    lastAcked[round] = acked;
  }

  LogCapture log;
  PreferenceStore store(db_);
  EXPECT_EQ(log.Errors(), "");
  EXPECT_TRUE(EntriesStartingWith(dir_, "profile.db.corrupt-").empty());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string prefix = "round" + std::to_string(round) + ".";
    // The save in flight at the kill may or may not have landed, but nothing acknowledged is lost.
    const std::int32_t last = store.GetInt(prefix + "last", -1);
    EXPECT_GE(last, lastAcked[round]);
    EXPECT_LE(last, lastAcked[round] + 1);
    for (std::int32_t i = 0; i <= last; ++i) {
      ASSERT_EQ(store.GetInt(prefix + std::to_string(i), -1), i * 3) << "value " << i;
      ASSERT_EQ(store.GetString(prefix + "text" + std::to_string(i)),
                std::string(200, 'a' + i % 26));
    }
    EXPECT_FALSE(store.HasKey(prefix + std::to_string(last + 1)));
  }
}

// Kills at random moments while one profile takes 10,000 saves: a child resumes after the last
// save it finds, saves one value after another and reports each acknowledged save through a pipe
// until it is killed without warning at a random moment; then the file must hold every
// acknowledged value and open cleanly, and the next child carries on. In a memory-backed folder
// when there is one, so that the many saves are quick: a killed process leaves its writes to the
// operating system either way.
TEST_F(PreferenceStoreTest, TenThousandSavesKilledAtRandomMomentsLoseNothingAcknowledged) {
  constexpr std::int32_t kSaves = 10000;
  UseMemoryBackedFolder();
  const fs::path dir = dir_;
  const fs::path db = dir / "profile.db";
  std::mt19937 random(20261225);
  // The kill comes after a random number of acknowledgements and a random pause, so that it
  // strikes at any point of a save, and every round makes some hundred saves however fast they go.
  std::uniform_int_distribution<int> acksBeforeKill(1, 300);
  std::uniform_int_distribution<int> pauseMicros(0, 2000);

  auto text = [](std::int32_t i) { return std::string(50 + i % 150, static_cast<char>('a' + i % 26)); };
  std::int32_t acked = -1;
  int kills = 0;
  while (acked + 1 < kSaves) {
    const auto [child, acks] = StartSaving(
        db, [](const PreferenceStore& store) { return store.GetInt("last", -1) + 1; }, kSaves,
        [&](PreferenceStore& store, std::int32_t i) {
          store.SetInt("n" + std::to_string(i), i * 3);
          store.SetString("text" + std::to_string(i % 500), text(i));
          store.SetInt("last", i);
        });
    ASSERT_GE(child, 0);
    std::int32_t value = 0;
    for (int n = acksBeforeKill(random); n > 0 && read(acks, &value, sizeof value) == sizeof value; --n) {
      ASSERT_EQ(value, acked + 1);
      acked = value;
    }
    usleep(static_cast<useconds_t>(pauseMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    while (read(acks, &value, sizeof value) == sizeof value) {
      ASSERT_EQ(value, acked + 1);
      acked = value;
    }
    close(acks);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "a save failed";
    } else {
      ++kills;
    }

    LogCapture log;
    PreferenceStore store(db);
    ASSERT_EQ(log.Errors(), "");
    const std::int32_t last = store.GetInt("last", -1);
    ASSERT_GE(last, acked) << "an acknowledged save was lost";
    ASSERT_LE(last, acked + 1);
    acked = last;  // the save in flight at the kill may have landed
  }
  EXPECT_GE(kills, 5) << "the kills did not strike while the saves went on";

  LogCapture log;
  PreferenceStore store(db);
  EXPECT_EQ(log.Errors(), "");
  EXPECT_TRUE(EntriesStartingWith(dir, "profile.db.corrupt-").empty());
  for (std::int32_t i = 0; i < kSaves; ++i) {
    ASSERT_EQ(store.GetInt("n" + std::to_string(i), -1), i * 3) << "value " << i;
  }
  for (std::int32_t i = kSaves - 500; i < kSaves; ++i) {
    ASSERT_EQ(store.GetString("text" + std::to_string(i % 500)), text(i));
  }
}

// Two processes on one profile, each adding to the same balance many times: every addition is
// read and written in one transaction, so none is lost, however the two interleave.
TEST_F(PreferenceStoreTest, UpdatesFromTwoProcessesOnOneValueAllAddUp) {
  constexpr int kChildren = 2;
  constexpr int kRounds = 400;
  UseMemoryBackedFolder();
  HealthyProfile(db_);
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    const pid_t child = fork();
    if (child == 0) {
      SetErrorLogToStderr(false);
      std::mt19937 random(static_cast<unsigned>(c + 1));
      std::uniform_int_distribution<int> pause(0, 200);
      PreferenceStore store(db_);
      for (int i = 0; i < kRounds; ++i) {
        const bool ok = store.Update([&] {
          store.SetInt("gold", store.GetInt("gold") + 3);
          store.SetInt("runs" + std::to_string(c), store.GetInt("runs" + std::to_string(c)) + 1);
          return true;
        });
        if (!ok) _exit(2);
        usleep(static_cast<useconds_t>(pause(random)));
      }
      _exit(0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an update was refused";
  }
  PreferenceStore store(db_);
  EXPECT_EQ(store.GetInt("gold"), 120 + kChildren * kRounds * 3);
  for (int c = 0; c < kChildren; ++c) EXPECT_EQ(store.GetInt("runs" + std::to_string(c)), kRounds);
}

// Two copies of the game starting at once on a profile that does not exist yet: each makes a
// fresh one, the first placed is kept, and both work on that one (neither's file is replaced
// under the other, which would leave it writing to a file no one reads).
TEST_F(PreferenceStoreTest, TwoProcessesMakingTheSameProfileAtOnceShareOne) {
  constexpr int kRounds = 20;
  UseMemoryBackedFolder();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path db = dir_ / ("profile" + std::to_string(round) + ".db");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
      const pid_t child = fork();
      if (child == 0) {
        close(go[1]);
        char start = 0;
        if (read(go[0], &start, 1) != 1) _exit(3);  // both start together
        SetErrorLogToStderr(false);
        PreferenceStore store(db);
        store.SetInt("by" + std::to_string(c), 1);
        _exit(store.Save() ? 0 : 2);
      }
      ASSERT_GT(child, 0);
      children.push_back(child);
    }
    close(go[0]);
    const char start[2] = {1, 1};
    ASSERT_EQ(::write(go[1], start, 2), 2);
    close(go[1]);
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    PreferenceStore store(db);
    EXPECT_EQ(store.GetInt("by0"), 1);
    EXPECT_EQ(store.GetInt("by1"), 1);
    EXPECT_TRUE(EntriesStartingWith(dir_, db.filename().string() + ".tmp").empty());
  }
}

// --- The store over a file system that fails on command ---

using test::Fault;
using test::FaultOp;
using test::FaultyVfs;

// What a profile holds: each present key with its value.
using Held = std::map<std::string, std::variant<std::int32_t, std::string>>;

constexpr int kSweepSaves = 6;

std::vector<std::string> SweepKeys() {
  std::vector<std::string> keys = {"last", "story"};
  for (int i = 0; i < kSweepSaves; ++i) keys.push_back("save" + std::to_string(i));
  return keys;
}

// The writes of the sweep's save `i`, made on the store and on `held`. The story grows with every
// save, so the file grows and long values spill over several pages.
void SweepWrites(int i, PreferenceStore& store, Held& held) {
  auto setInt = [&](const std::string& key, std::int32_t v) {
    store.SetInt(key, v);
    held[key] = v;
  };
  auto setString = [&](const std::string& key, const std::string& v) {
    store.SetString(key, v);
    held[key] = v;
  };
  setInt("save" + std::to_string(i), i * 7 + 1);
  setInt("last", i);
  setString("story", std::string(1500 + 3000 * static_cast<std::size_t>(i), static_cast<char>('a' + i)));
  if (i == 3) {
    store.DeleteKey("save1");
    held.erase("save1");
  }
  if (i == 4) setString("save2", "now a text");
}

Held Holding(const PreferenceStore& store) {
  static const std::string kNone = "\x01none";
  Held held;
  for (const std::string& key : SweepKeys()) {
    if (!store.HasKey(key)) continue;
    std::string text = store.GetString(key, kNone);
    if (text != kNone) {
      held[key] = std::move(text);
    } else {
      held[key] = store.GetInt(key, -1);
    }
  }
  return held;
}

std::string Describe(const Held& held) {
  std::string out;
  for (const auto& [key, value] : held) {
    out += key + "=";
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      out += std::to_string(*i);
    } else {
      const std::string& s = std::get<std::string>(value);
      out += std::to_string(s.size()) + "x" + (s.empty() ? std::string() : s.substr(0, 1));
    }
    out += " ";
  }
  return out;
}

// What the game would find if it stopped now and started again: the profile and its journal as
// they lie on the disk, copied elsewhere and opened through the normal file system.
Held FoundOnRestart(const fs::path& db, const fs::path& scratch) {
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  for (const char* suffix : {"", "-journal"}) {
    fs::path from = db;
    from += suffix;
    if (fs::exists(from)) fs::copy_file(from, scratch / (std::string("profile.db") + suffix));
  }
  LogCapture log;
  PreferenceStore restarted(scratch / "profile.db");
  EXPECT_TRUE(restarted.HasDatabase()) << log.Errors();
  EXPECT_TRUE(EntriesStartingWith(scratch, "profile.db.corrupt-").empty()) << log.Errors();
  return Holding(restarted);
}

std::size_t FailureNotices() {
  std::size_t count = 0;
  for (const Notice& n : Notices::Pending()) {
    if (n.term == "Notice_ProfileSaveFailed" || n.term == "Notice_ProfileInMemory") ++count;
  }
  return count;
}

// One way the file system fails; the sweep fails each call of `op` in turn.
struct FaultCase {
  const char* label;
  FaultOp op;
  int code;
  // A full disk stays full: every later call fails too until room is made, after the save that
  // follows the first failure.
  bool sticky = false;
  // Failures planned beside the swept one, so that the swept calls happen at all.
  std::vector<Fault> also = {};
};
// Printed as its label, so that a failing row says which it was.
void PrintTo(const FaultCase& row, std::ostream* os) { *os << row.label; }

class PreferenceStoreFaultTest : public PreferenceStoreTest,
                                 public ::testing::WithParamInterface<FaultCase> {
 protected:
  static void SetUpTestSuite() { FaultyVfs::Install(); }

  void SetUp() override {
    PreferenceStoreTest::SetUp();
    // Hundreds of profiles are made, saved and reopened; in memory-backed folders their flushes
    // cost nothing. What a power cut leaves is not what these tests look at.
    UseMemoryBackedFolder();
  }

  void Plan(int call) {
    const FaultCase& c = GetParam();
    FaultyVfs::Reset();
    for (const Fault& f : c.also) FaultyVfs::Plan(f);
    if (call > 0) FaultyVfs::Plan({c.op, call, c.code, c.sticky});
  }

  struct Result {
    int injected = 0;  // failures of the swept operation reported
    int calls = 0;     // calls of the swept operation
  };

  // Runs the save sequence on a fresh profile with failure `call` of the swept operation (none
  // for 0).
  Result Run(int call) {
    SCOPED_TRACE(std::string("failing ") + FaultOpName(GetParam().op) + " " + std::to_string(call));
    const fs::path folder = dir_ / ("call" + std::to_string(call));
    const fs::path db = folder / "profile.db";
    Notices::Clear();
    LogCapture log;
    Plan(call);

    Result result;
    std::vector<bool> ok;  // how each step ended: the opening, then every save
    Held session;
    Held acknowledged;
    {
      PreferenceStore store(db, FaultyVfs::kName);
      ok.push_back(store.HasDatabase());
      bool healed = false;
      for (int i = 0; i < kSweepSaves; ++i) {
        SCOPED_TRACE("save " + std::to_string(i));
        SweepWrites(i, store, session);
        const bool saved = store.Save();
        ok.push_back(saved);
        if (saved) acknowledged = session;
        // The session never loses what it wrote, whatever became of the save.
        EXPECT_EQ(Describe(Holding(store)), Describe(session)) << log.Errors();
        // A save reported as done is on the disk; one reported as failed changed nothing there.
        EXPECT_EQ(Describe(FoundOnRestart(db, dir_ / "restart")), Describe(acknowledged)) << log.Errors();
        if (GetParam().sticky && !healed && std::count(ok.begin(), ok.end(), false) >= 2) {
          FaultyVfs::Heal(GetParam().op);
          healed = true;
        }
      }
      result = {FaultyVfs::Injected(GetParam().op), FaultyVfs::Calls(GetParam().op)};
      const int injected = FaultyVfs::Injected();
      // The fault is over: the next save, as the game makes at its next chance, takes everything.
      FaultyVfs::Reset();
      ok.push_back(store.Save());
      EXPECT_TRUE(ok.back()) << log.Errors();
      EXPECT_EQ(Describe(Holding(store)), Describe(session));

      // The player is told once for every run of failed steps.
      std::size_t runs = 0;
      for (std::size_t k = 0; k < ok.size(); ++k) {
        if (!ok[k] && (k == 0 || ok[k - 1])) ++runs;
      }
      EXPECT_EQ(FailureNotices(), runs) << log.Errors();
      EXPECT_EQ(runs > 0, injected > 0) << "a failure nobody heard of, or one from nowhere";
      Notices::Clear();
      log.Clear();
    }
    // Reopened with the normal file system, the profile holds everything, and nothing was
    // taken for a bad file.
    PreferenceStore reopened(db);
    EXPECT_EQ(log.Errors(), "");
    EXPECT_EQ(Describe(Holding(reopened)), Describe(session));
    EXPECT_TRUE(EntriesStartingWith(folder, "profile.db.corrupt-").empty());
    if (!HasFailure()) fs::remove_all(folder);
    return result;
  }
};

TEST_P(PreferenceStoreFaultTest, EverySavedValueSurvivesAFailureAtAnyCall) {
  // A run without the swept failure counts the calls there are to fail.
  const Result clean = Run(0);
  const int calls = clean.calls;
  ASSERT_GT(calls, 0) << "the save sequence never reaches a " << FaultOpName(GetParam().op);
  for (int call = 1; call <= calls; ++call) {
    EXPECT_GT(Run(call).injected, 0) << "call " << call << " was never failed";
    if (HasFailure()) break;  // one failing call says enough
  }
  Notices::Clear();
}

// An update is all of its writes or none, whichever call of the file system fails: after the
// failure the file holds the values from before, the session holds them too (nothing of the
// update stays pending to be saved later over a value another process may have changed), and the
// same update made again once the fault is over counts once.
TEST_P(PreferenceStoreFaultTest, AnUpdateFailingAtAnyCallIsInTheFileWholeOrNotAtAll) {
  auto read = [this](const fs::path& db, const char* key) {
    const fs::path scratch = dir_ / "restart";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    for (const char* suffix : {"", "-journal"}) {
      fs::path from = db;
      from += suffix;
      if (fs::exists(from)) fs::copy_file(from, scratch / (std::string("profile.db") + suffix));
    }
    PreferenceStore restarted(scratch / "profile.db");
    return restarted.GetInt(key, -1);
  };
  auto book = [](PreferenceStore& store) {
    return store.Update([&] {
      store.SetInt("gold", store.GetInt("gold") + 7);
      store.SetString("story", std::string(5000, 'b'));  // spills over pages: more calls to fail
      store.SetInt("runs", store.GetInt("runs") + 1);
      return true;
    });
  };
  int calls = 0;
  for (int call = 0; call == 0 || call <= calls; ++call) {
    SCOPED_TRACE(std::string("failing ") + FaultOpName(GetParam().op) + " " + std::to_string(call));
    const fs::path db = dir_ / ("update" + std::to_string(call)) / "profile.db";
    LogCapture log;
    FaultyVfs::Reset();
    PreferenceStore store(db, FaultyVfs::kName);
    store.SetInt("gold", 100);
    store.SetInt("runs", 10);
    ASSERT_TRUE(store.Save());
    Plan(call);
    const bool booked = book(store);
    if (call == 0) {
      // The failures planned beside the swept one may fail even this update.
      if (GetParam().also.empty()) {
        ASSERT_TRUE(booked) << log.Errors();
      }
      // An update that makes no call of this kind is checked with the failures beside it alone.
      calls = FaultyVfs::Calls(GetParam().op);
    }
    EXPECT_FALSE(store.HasPendingChanges());
    const int gold = read(db, "gold");
    EXPECT_EQ(gold, booked ? 107 : 100) << log.Errors();
    EXPECT_EQ(read(db, "runs"), booked ? 11 : 10);
    EXPECT_EQ(store.GetInt("gold"), gold) << "the session sees what the file holds";
    FaultyVfs::Reset();
    ASSERT_TRUE(book(store)) << log.Errors();
    EXPECT_EQ(read(db, "gold"), booked ? 114 : 107);
    EXPECT_EQ(read(db, "runs"), booked ? 12 : 11);
    Notices::Clear();
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PreferenceStoreFaultTest,
    ::testing::Values(
        FaultCase{"Write", FaultOp::Write, SQLITE_IOERR_WRITE},
        FaultCase{"FullDisk", FaultOp::Write, SQLITE_FULL},
        FaultCase{"DiskStaysFull", FaultOp::Write, SQLITE_FULL, true},
        FaultCase{"Sync", FaultOp::Sync, SQLITE_IOERR_FSYNC},
        FaultCase{"JournalDelete", FaultOp::Delete, SQLITE_IOERR_DELETE},
        // A truncate comes when a save that grew the file is rolled back: here the flush of the
        // database itself (each save's third flush, after its pages were written) fails in the
        // second save and in the fourth, whose long story needs new pages.
        FaultCase{"TruncateInARollback", FaultOp::Truncate, SQLITE_IOERR_TRUNCATE, false,
                  {{FaultOp::Sync, 6, SQLITE_IOERR_FSYNC}, {FaultOp::Sync, 12, SQLITE_IOERR_FSYNC}}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tw
