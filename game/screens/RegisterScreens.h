#pragma once

/// Registers the settings popup, the achievements and collection screens, the decorative
/// effects and the scenes "AchievementScene" and "CollectionScene".
void RegisterScreens();
