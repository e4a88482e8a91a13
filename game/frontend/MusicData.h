#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"

/// The music catalogue: every track the music player may be asked for by name. Read once from the
/// data asset "MusicData" (`{"clipList": ["titlescreen", ...]}`); a name that finds no clip is
/// logged and left out.
class MusicData {
 public:
  std::vector<const tw::AudioClip*> clipList;

  /// The catalogue, loaded on first use.
  static const MusicData& Instance();
  /// Reads the catalogue again (tests change the asset roots).
  static void Reload();
};
