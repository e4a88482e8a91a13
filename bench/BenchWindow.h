#pragma once
#include "engine/platform/sdl/SdlPlatform.h"

namespace bench {

/// The window every drawing benchmark draws in: the full 1920 x 1080 canvas, no vsync (so a
/// frame's own cost shows), no sound device.
inline tw::SdlOptions WindowOptions(const char* title) {
  tw::SdlOptions o;
  o.title = title;
  o.width = 1920;
  o.height = 1080;
  o.vsync = false;
  o.audio = false;
  return o;
}

}  // namespace bench
