#pragma once
#include <string>
#include <vector>


/// The music catalogue: every track the music player may be asked for by name. Read once from the
/// data asset "MusicData" (`{"clipList": ["titlescreen", ...]}`). Tracks are synthesised when
/// first played, not when the catalogue is read, so the title screen never waits for the stage
/// music.
class MusicData {
 public:
  std::vector<std::string> clipList;

  /// The catalogue, loaded on first use.
  static const MusicData& Instance();
  /// Reads the catalogue again (tests change the asset roots).
  static void Reload();
};
