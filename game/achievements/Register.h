#pragma once

/// Registers the achievement components ("AchievementManager", "AchievementAlert") with the
/// engine's component registry and lets the profile layer unlock achievements through the
/// scene's AchievementManager (first relic pickups).
void RegisterAchievementComponents();
