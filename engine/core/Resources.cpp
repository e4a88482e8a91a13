/*
 * Finds data files under an ordered list of root folders and reads them whole. LoadText turns a
 * resource path into candidate names below "data/", Locate tries each name in every root, and
 * ReadFile loads the first match. The list is shared by all callers, so roots have to be added
 * before anything is looked up.
 */
#include "engine/core/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace tw {
namespace {
std::vector<std::string>& RootList() {
  static std::vector<std::string> roots;
  return roots;
}
}  // namespace

void Resources::AddRoot(const std::string& dir) { RootList().push_back(dir); }
void Resources::ClearRoots() { RootList().clear(); }
const std::vector<std::string>& Resources::Roots() { return RootList(); }

std::optional<std::string> Resources::ReadFile(const std::string& path) {
  // Opened without waiting and checked before reading: a FIFO would block until someone writes to
  // it, and a folder or device is no data file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  // The size is only a hint for the allocation; the loop below reads until the end, so a file that
  // grows or shrinks meanwhile still loads.
  text.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      // A signal interrupted the read before any data came; trying again loses nothing.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return text;
}

std::string Resources::Locate(std::string_view relative) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const std::string& root : RootList()) {
    fs::path p = fs::path(root) / std::string(relative);
    // With `ec` a missing or inaccessible path counts as no match instead of throwing, and the
    // next root is tried.
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  // Resource paths never climb out of the asset folders.
  if (path.empty() || path.find("..") != std::string_view::npos || path.front() == '/') return std::nullopt;
  const std::string base = "data/" + std::string(path);
  if (std::filesystem::path(base).has_extension()) {
    // Not finding it here is not final: "a.b" is tried as "data/a.b", then as "data/a.b.csv" and
    // so on.
    const std::string full = Locate(base);
    if (!full.empty()) return ReadFile(full);
  }
  // The extension outranks the root: a .csv in the last root wins over a .txt in the first.
  for (const char* ext : {".csv", ".txt", ".json"}) {
    const std::string full = Locate(base + ext);
    if (!full.empty()) return ReadFile(full);
  }
  return std::nullopt;
}

}  // namespace tw
