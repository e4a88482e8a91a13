#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tw {
class Button;
class HeadlessPlatform;
}

/// The first shown, pressable button whose object name or label is `name`, as `click` finds it
/// (a tile's button by the tile's name too); null when there is none.
tw::Button* FindScriptButton(const std::string& name);

/// Plays the whole game headless from a plain text script of timed steps, one step a line
/// ('#' starts a comment):
///
///   wait N               N frames of 1/60 s          wait 2s      two seconds of frames
///   key NAME             press and release a key (escape, enter, space, left, right, up, down, w, a, s, d)
///   hold NAME N          hold a key down for N frames (or Ns seconds), then let go
///   pad BUTTON           a controller button: a (confirm), b (back), up, down, left, right
///   click TEXT           click the middle of the first shown button whose object name or label is TEXT
///   load SCENE           load a scene straight away (it is built at the end of the next frame)
///   until SCENE [N]      run frames until SCENE is up (at most N frames, default 3600)
///   await NAME [N]       run frames until a button of that name or label shows (same limit)
///   expect SCENE         fail unless SCENE is up
///   shot FILE [WxH]      save what the screen shows as a PNG (1920x1080 by default)
///   profile [json]       print the profile's values and unlocked achievements
///   quit                 close the game as a player would (what it settles on quitting is settled)
///
/// Steps run in order; only waits move time on. A step that cannot be done (a widget not found,
/// an expectation not met, a line not understood) stops the script with a message naming the line.
class ScriptPlayer {
 public:
  /// Draws the current frame into a PNG; set by a build with a renderer.
  using ShotFn = std::function<bool(const std::string& file, int width, int height)>;

  struct Step {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
  };

  /// Parses the script. False, with `error` naming the line, when a line is not a step.
  bool Load(const std::string& text, std::string& error);
  /// Runs the steps on the platform (which the engine must be using). False, with `error`, when a
  /// step fails; output of profile steps goes to `out`.
  bool Run(tw::HeadlessPlatform& platform, std::ostream& out, std::string& error);

  void SetShot(ShotFn fn) { shot_ = std::move(fn); }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  bool Do(const Step& s, tw::HeadlessPlatform& platform, std::ostream& out, std::string& error);
  std::vector<Step> steps_;
  ShotFn shot_;
};
