#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Resources::Locate(std::string_view relative) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const std::string& root : RootList()) {
    fs::path p = fs::path(root) / std::string(relative);
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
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
