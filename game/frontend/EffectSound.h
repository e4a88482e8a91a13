#pragma once
#include <string_view>

/// Plays a named sound effect of the front end ("Click", "firework1") on the scene's effect
/// player at the stored sound volume ("soundVolume"). The player is an audio source on an object
/// named "EffectPlayer", made in the scene on first use and gone with the scene. `oneShot` plays
/// over what is sounding; otherwise the clip replaces the player's last one. An unknown name
/// plays nothing.
void PlayEffect(std::string_view clip, bool oneShot = false);
