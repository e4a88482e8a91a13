#pragma once
#include <functional>
#include <iosfwd>
#include <string>

namespace app {

/// What `tarnwick layout` checks and where it keeps its pictures.
struct LayoutOptions {
  std::string out;       ///< folder for the pictures and problems.txt
  std::string language;  ///< the language to check (empty: the active one)
  std::string only;      ///< one screen or panel by name (empty: all)
};

/// Shows every screen and panel of the game, lays each out at every screen size the game is
/// played at (16:9, 16:10, 4:3, 21:9 and a phone's 19.5:9, 1280 x 720 to 3840 x 2160 and more;
/// at UI scales 75 % and 150 % too) and checks that nothing visible lies outside the screen and
/// no text overflows its box (CheckFrameLayout). Writes a small picture of each at each shape.
/// `playRun` plays a short headless run to its results (for the results screen). Prints every
/// problem to `report`; the exit code is 0 when there are none, 1 when there are, 2 when a screen
/// cannot be shown at all.
int CheckEveryLayout(const LayoutOptions& options, const std::function<bool()>& playRun, std::ostream& report);

}  // namespace app
