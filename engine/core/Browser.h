#pragma once
// The page around the browser build. Natively these do nothing.

namespace tw::Browser {

/// Files of the profile were written: the page copies the profile folder into the browser's
/// storage (IndexedDB), where it outlives the page. Several calls in a row make one copy.
void KeepFiles();
/// The game has stopped (the player quit): the page says so in place of the game.
void Stopped();

}  // namespace tw::Browser
