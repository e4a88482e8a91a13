#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/mods/Mods.h"
#include "game/profile/RunTape.h"

/// One recorded run as a replay file holds it: what the run was (version, content, seed,
/// character, map, hard mode, the settings and permanent upgrades that change play, where the
/// clock and the generator stood), every input it consumed (RunTape), how many steps it lasted and
/// the run summary it ended with.
///
/// The file: the 8 bytes "TWREPLAY", a format byte (kFormat), the payload's length (4 bytes, little
/// endian), then the payload compressed with zlib. The payload is the header as JSON (its length
/// first, 4 bytes), then the movement and the other inputs in a compact binary form.
struct Replay {
  static constexpr uint8_t kFormat = 1;
  static constexpr std::string_view kMagic = "TWREPLAY";
  /// Files larger than this are not read; payloads larger than this are refused.
  static constexpr size_t kMaxFileBytes = 16u << 20;
  static constexpr size_t kMaxPayloadBytes = 8u << 20;
  /// The most mods a header may name.
  static constexpr size_t kMaxMods = 256;
  /// Upgrade levels by UpgradeName (1 to 16; 0 unused).
  static constexpr int kUpgrades = 17;

  std::string version;
  std::string content;
  /// The mods the run played with (Mods::Active()), in load order, and their set hash
  /// (Mods::ActiveSetHash()); both empty for a run without mods. The header holds them under
  /// "mods" only when there were any, so a file from before mods were named reads as made
  /// without them.
  std::vector<mods::ActiveMod> mods;
  std::string modSet;
  uint64_t seed = 0;
  std::string character;
  std::string map;
  bool hard = false;
  /// The settings that change play.
  float choiceDelay = 0;
  bool debug = false;
  bool developer = false;
  bool invincible = false;
  /// The simulator's bot ("kite", ...); empty when a person played.
  std::string bot;
  std::array<int, kUpgrades> upgrades{};
  bool windowed = false;
  /// When the run ended (UTC, "2027-01-04T02:15:00Z").
  std::string recorded;
  uint32_t steps = 0;
  RunTape::Origin origin;
  nlohmann::json summary = nlohmann::json::object();
  std::vector<RunTape::Event> events;
  std::vector<RunTape::Move> moves;

  /// The header as the file stores it (everything but the inputs).
  nlohmann::json Header() const;
  /// The whole file.
  std::string Encode() const;
  /// Reads a whole file; false, with the reason in `error`, when it is not a replay, is cut short,
  /// damaged, or holds anything out of range. `out` is only meaningful on success.
  static bool Decode(std::string_view bytes, Replay& out, std::string& error);
  /// Reads only the header of a file (for listing and keeping); false with the reason.
  static bool DecodeHeader(std::string_view bytes, nlohmann::json& header, std::string& error);
  /// Fills the fields from a header; false with the reason when one is missing or of a wrong kind.
  bool ReadHeader(const nlohmann::json& header, std::string& error);
};
