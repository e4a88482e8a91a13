#include "engine/storage/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/core/Browser.h"

namespace tw {
namespace fs = std::filesystem;

namespace {

bool SyncFolder(const fs::path& folder, std::string& error) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the folder to flush it: " + std::string(std::strerror(errno));
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  if (!ok) error = "cannot flush the folder: " + std::string(std::strerror(errno));
  ::close(fd);
  if (ok) Browser::KeepFiles();
  return ok;
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool EntryExists(const fs::path& path) {
  std::error_code ec;
  // Links are not followed, so a dangling link still occupies its name. An error counts as no
  // entry, which also ends the search in AsideName.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

}  // namespace

fs::path AsideName(const fs::path& path) {
  const std::string stamp = Timestamp();
  fs::path aside = path;
  aside += ".corrupt-" + stamp;
  for (int n = 2; EntryExists(aside); ++n) {
    aside = path;
    aside += ".corrupt-" + stamp + "-" + std::to_string(n);
  }
  return aside;
}

namespace {

// Writes `bytes` to a new file `temp`, flushed to the disk. False with the reason otherwise.
bool WriteFlushed(const fs::path& temp, std::string_view bytes, std::string& error) {
  const fs::path folder = temp.parent_path();
  std::error_code ec;
  if (!folder.empty()) {
    fs::create_directories(folder, ec);
    if (ec) {
      error = "cannot make the folder: " + ec.message();
      return false;
    }
  }
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  auto fail = [&](const std::string& what) {
    error = what + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write " + temp.string());
    }
    done += static_cast<size_t>(wrote);
  }
  if (::fsync(fd) != 0) return fail("cannot flush " + temp.string());
  if (::close(fd) != 0) {
    error = "cannot close " + temp.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// Moves `temp` to `path` only if nothing is at `path`; errno EEXIST when something is.
int MoveIntoFreePlace(const fs::path& temp, const fs::path& path) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
#ifdef __EMSCRIPTEN__
  // The browser's file system has no hard links, and only this page's one thread writes to it:
  // a look and a move cannot be raced.
  struct stat taken;
  if (::lstat(path.c_str(), &taken) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(temp.c_str(), path.c_str());
#endif
  // A file system without the no-replace move: a hard link fails just as well when the name is
  // taken.
  if (::link(temp.c_str(), path.c_str()) != 0) return -1;
  ::unlink(temp.c_str());
  return 0;
}

}  // namespace

bool WriteFileDurably(const fs::path& path, std::string_view bytes, std::string& error) {
  fs::path temp = path;
  temp += ".tmp";
  if (!WriteFlushed(temp, bytes, error)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return SyncFolder(path.parent_path(), error);
}

bool PlaceNewFileDurably(const fs::path& path, std::string_view bytes, std::string& error, bool* existed) {
  if (existed != nullptr) *existed = false;
  // Each process writes its own temporary file: two making the profile at once never share one.
  fs::path temp = path;
  temp += ".tmp-" + std::to_string(::getpid());
  if (!WriteFlushed(temp, bytes, error)) return false;
  if (MoveIntoFreePlace(temp, path) != 0) {
    const int why = errno;
    ::unlink(temp.c_str());
    if (why == EEXIST) {
      if (existed != nullptr) *existed = true;
      return true;
    }
    error = "cannot place " + path.string() + ": " + std::strerror(why);
    return false;
  }
  return SyncFolder(path.parent_path(), error);
}

}  // namespace tw
