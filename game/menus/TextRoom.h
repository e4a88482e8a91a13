#pragma once
#include <cstddef>
#include <string>
#include <string_view>

/// Room for texts the game did not write (a player's mod names, descriptions, file paths) in
/// boxes sized before anything is drawn. The estimates never fall short of how the font lays a
/// text out: every letter is taken as wide as it comes to at any size the screens draw it (the
/// font's hinting rounds advances to whole pixels), so a box sized from them holds the text at
/// every screen size; the price is a little room to spare.
namespace menu::text_room {

/// Canvas units a line of text at `fontSize` takes, spacing included.
float LineHeight(float fontSize);

/// The width `text` (one line, no breaks) needs at `fontSize`, at most.
float WidthOf(std::string_view text, float fontSize, bool bold);

/// The lines `text` needs when wrapped at spaces (and at "\n") into `width`, at most.
int LinesFor(std::string_view text, float fontSize, bool bold, float width);

/// The height a box of `width` needs for `text`: its lines and a little room.
float HeightFor(std::string_view text, float fontSize, bool bold, float width);

/// `text` made safe to show in a box of `width`: control characters become spaces, it is cut to
/// `maxLetters` letters (ending in "…"), and a word too wide for a line loses its middle to "…"
/// (the font would have to break it, and a path keeps its start and end that way).
std::string Fit(std::string_view text, float fontSize, bool bold, float width, std::size_t maxLetters);

}  // namespace menu::text_room
