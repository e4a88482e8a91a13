#pragma once
#include <string>

namespace tw {

/// Adds a small atlas drawn in code, under names starting with `prefix`: "<prefix>Square",
/// "<prefix>Circle", "<prefix>Diamond", "<prefix>Ring" (16 x 16 art pixels each, centre pivot),
/// "<prefix>Tile/0..3" (16 x 16 ground tiles), "<prefix>Panel" (24 x 24 with an 8-pixel 9-slice
/// border), "<prefix>Walker/Walk/0..3" with the animation "<prefix>Walker/Walk" at 8 fps, and
/// "<prefix>Blob" (a 20 x 20 creature with a dark outline, pivot near its feet). Used by tests and
/// by the demo scene when the game's own art is missing. Returns the page index.
int AddGeneratedAtlas(const std::string& prefix = "Gen/");

}  // namespace tw
