#pragma once

/// Registers the settings popup, the achievements and collection screens, the decorative
/// effects and their scenes ("AchievementScene", "CollectionScene", and "FrontEndPreview", a
/// small menu that opens them all).
void RegisterScreens();
