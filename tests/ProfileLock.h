#pragma once
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace tw::test {

/// Forks a process that holds the SQLite database at `db` locked (BEGIN EXCLUSIVE) for `millis`
/// from the moment this returns, as another copy of the game in the middle of a save would. The
/// child's id (wait for it), or -1 when the lock could not be taken.
inline pid_t HoldLocked(const std::filesystem::path& db, int millis) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    sqlite3* handle = nullptr;
    if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK ||
        sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      _exit(2);
    }
    const char ready = 1;
    if (::write(fds[1], &ready, 1) != 1) _exit(3);
    usleep(static_cast<useconds_t>(millis) * 1000);
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    _exit(0);
  }
  close(fds[1]);
  char ready = 0;
  const bool locked = read(fds[0], &ready, 1) == 1;
  close(fds[0]);
  if (!locked) {
    waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

}  // namespace tw::test
