#pragma once

/// Leaves the run for the results screen; while the game has none, for the main menu.
void LoadResultScene();
