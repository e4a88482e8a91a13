#include "engine/core/Resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

namespace tw {
namespace {
std::vector<std::string>& RootList() {
  static std::vector<std::string> roots;
  return roots;
}

/// The hash of the current roots, empty until asked for.
std::string& HashOfRoots() {
  static std::string hash;
  return hash;
}

/// The folders below a root whose files make up the content hash.
constexpr const char* kHashedFolders[] = {"templates", "data"};
std::map<std::string, std::string, std::less<>>& OverlayMap() {
  static std::map<std::string, std::string, std::less<>> overlays;
  return overlays;
}
std::vector<std::pair<std::string, std::string>>& ContentList() {
  static std::vector<std::pair<std::string, std::string>> content;
  return content;
}
}  // namespace

void Resources::AddContent(std::string label, std::string bytes) {
  ContentList().emplace_back(std::move(label), std::move(bytes));
  HashOfRoots().clear();
}
void Resources::ClearContent() {
  ContentList().clear();
  HashOfRoots().clear();
}

void Resources::SetOverlay(const std::string& path, std::string text) { OverlayMap()[path] = std::move(text); }
void Resources::ClearOverlays() { OverlayMap().clear(); }
std::vector<std::string> Resources::Overlays() {
  std::vector<std::string> out;
  for (const auto& [path, text] : OverlayMap()) out.push_back(path);
  return out;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  if (const auto it = OverlayMap().find(path); it != OverlayMap().end()) return it->second;
  return LoadOwnText(path);
}

void Resources::AddRoot(const std::string& dir) {
  RootList().push_back(dir);
  HashOfRoots().clear();
}
void Resources::ClearRoots() {
  RootList().clear();
  HashOfRoots().clear();
}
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

const std::string& Resources::ContentHash() {
  std::string& hash = HashOfRoots();
  if (hash.empty()) hash = FilesHash(RootList(), {std::begin(kHashedFolders), std::end(kHashedFolders)}, ContentList());
  return hash;
}

std::string Resources::FilesHash(const std::vector<std::string>& roots, const std::vector<std::string>& folders,
                                 const std::vector<std::pair<std::string, std::string>>& content) {
  namespace fs = std::filesystem;
  std::string hash;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return hash;
  // Each piece goes in with its length first, so that no two different sets of files can give
  // the same stream of bytes.
  auto feed = [&ctx](std::string_view bytes) {
    const uint64_t size = bytes.size();
    EVP_DigestUpdate(ctx.get(), &size, sizeof size);
    EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
  };
  for (const std::string& root : roots) {
    feed("root");
    for (const std::string& folder : folders) {
      const fs::path base = folder.empty() ? fs::path(root) : fs::path(root) / folder;
      std::vector<std::string> files;
      std::error_code ec;
      // Links are not followed: the hash is of what the folder itself holds.
      for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(fs::relative(it->path(), root, ec).generic_string());
      }
      std::sort(files.begin(), files.end());
      for (const std::string& relative : files) {
        feed(relative);
        feed(ReadFile((fs::path(root) / relative).string()).value_or(std::string()));
      }
    }
  }
  // Players' content after all the roots: a mod changes the hash as a changed file would.
  for (const auto& [label, bytes] : content) {
    feed("content");
    feed(label);
    feed(bytes);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return hash;
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    hash.push_back(kHex[digest[i] >> 4]);
    hash.push_back(kHex[digest[i] & 15]);
  }
  return hash;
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

std::optional<std::string> Resources::LoadOwnText(std::string_view path) {
  // Resource paths never climb out of the asset folders.
  if (path.empty() || path.find("..") != std::string_view::npos || path.front() == '/') return std::nullopt;
  const std::string base = "data/" + std::string(path);
  if (std::filesystem::path(base).has_extension()) {
    const std::string full = Locate(base);
    if (!full.empty()) return ReadFile(full);
  }
  for (const char* ext : {".csv", ".txt", ".json"}) {
    const std::string full = Locate(base + ext);
    if (!full.empty()) return ReadFile(full);
  }
  return std::nullopt;
}

}  // namespace tw
