/*
 * Reads the list of track names from a JSON asset and caches it; a missing or malformed asset is
 * logged and gives an empty list.
 */
#include "game/audio/MusicData.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace {

MusicData Load() {
  MusicData data;
  const auto text = tw::Resources::LoadText("MusicData");
  if (!text) {
    tw::LogError("MusicData not found: no music plays");
    return data;
  }
  // The flags turn parse exceptions off and allow comments; broken text gives a discarded value,
  // which fails the is_object test.
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false, true);
  if (!j.is_object() || !j.contains("clipList") || !j["clipList"].is_array()) {
    tw::LogError("MusicData: expected {\"clipList\": [names]}; no music plays");
    return data;
  }
  for (const auto& name : j["clipList"]) {
    if (!name.is_string()) continue;
    data.clipList.push_back(name.get<std::string>());
  }
  return data;
}

MusicData& Cached() {
  static MusicData data = Load();
  return data;
}

}  // namespace

const MusicData& MusicData::Instance() { return Cached(); }

// Assigns into the cached object, so references from Instance() stay valid.
void MusicData::Reload() { Cached() = Load(); }
