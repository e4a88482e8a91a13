#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tw {

/// Deeper nesting than any of the game's files uses; outside files that nest deeper are refused
/// before they are parsed, since copying or walking such a tree recurses once per level.
inline constexpr int kMaxJsonDepth = 128;

/// Parses JSON text that came from outside the program (templates, saved records, settings).
/// Nothing, with the reason in `error`, when the text is not JSON or nests deeper than `maxDepth`
/// arrays and objects. `comments` allows // and /* */ comments.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string& error, bool comments = false,
                                            int maxDepth = kMaxJsonDepth);

}  // namespace tw
