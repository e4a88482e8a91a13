/*
 * Keeps one process-wide JSON object of settings and answers lookups by dotted path. Resolve only
 * picks a path; Load reads that file as text and hands it to LoadText, which parses it and fills
 * the shared state that Get and Source read. Both loaders clear the state before anything can
 * fail, so a failed load leaves no settings rather than the earlier ones.
 */
#include "engine/core/DeploymentSettings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

#ifndef TW_DEPLOYMENT_FILE
#define TW_DEPLOYMENT_FILE "deployment.json"
#endif

namespace tw {

namespace {

struct State {
  nlohmann::json values = nlohmann::json::object();
  std::string source;
};

// Built on first use, so it is ready even when another file's static initialiser asks for it.
State& Settings() {
  static State state;
  return state;
}

}  // namespace

std::filesystem::path DeploymentSettings::Resolve(const std::string& explicitPath,
                                                  const std::filesystem::path& installed) {
  // The first non-empty candidate wins without a check that it exists; a wrong path shows up as an
  // error in Load, not as a fall-through to the next.
  if (!explicitPath.empty()) return explicitPath;
  if (const char* env = std::getenv(kEnvironmentVariable); env != nullptr && *env != '\0') return env;
  if (!installed.empty()) return installed;
  return TW_DEPLOYMENT_FILE;
}

bool DeploymentSettings::Load(const std::filesystem::path& path) {
  Clear();
  std::error_code ec;
  // Only a regular file: a FIFO or a folder must not block or confuse start-up.
  if (!std::filesystem::is_regular_file(path, ec)) {
    LogError("deployment settings not found: " + path.string());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogError("deployment settings cannot be read: " + path.string());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), path.string());
}

bool DeploymentSettings::LoadText(std::string_view json, std::string_view source) {
  Clear();
  // With exceptions off, malformed text comes back as a discarded value, which the next test
  // catches together with valid JSON such as an array.
  nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    LogError("deployment settings are not a JSON object: " + std::string(source));
    return false;
  }
  Settings().values = std::move(parsed);
  Settings().source = std::string(source);
  return true;
}

void DeploymentSettings::Clear() {
  Settings().values = nlohmann::json::object();
  Settings().source.clear();
}

// Walks one object level per key part: "cloudSave.salt" finds "cloudSave", then "salt" inside it.
// A number, an object or an empty key gives nothing, since only a string is returned.
std::optional<std::string> DeploymentSettings::Get(std::string_view dottedKey) {
  const nlohmann::json* node = &Settings().values;
  while (!dottedKey.empty()) {
    const size_t dot = dottedKey.find('.');
    const std::string part(dottedKey.substr(0, dot));
    if (!node->is_object()) return std::nullopt;
    const auto it = node->find(part);
    if (it == node->end()) return std::nullopt;
    node = &*it;
    dottedKey = dot == std::string_view::npos ? std::string_view{} : dottedKey.substr(dot + 1);
  }
  if (!node->is_string()) return std::nullopt;
  return node->get<std::string>();
}

const std::string& DeploymentSettings::Source() { return Settings().source; }

}  // namespace tw
