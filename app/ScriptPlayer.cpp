/*
 * Turns a text script into steps and plays them on the headless engine. Load checks the form of
 * the lines and keeps each verb and its words as text; Run hands the steps in order to Do, which
 * parses the words again and relies on Load having accepted them. Input steps queue platform
 * events stamped with frame numbers, then play the frames that deliver them. Whether a scene or
 * button exists is known only while playing, so those failures come from Do, through the engine's
 * shared state: the frame count, the active scene and the world's objects.
 */
#include "app/ScriptPlayer.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <sstream>

#include "app/SceneProblem.h"
#include "app/ShotSize.h"
#include "engine/core/Compat.h"
#include "engine/core/Quoted.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ProfileReport.h"

namespace {

constexpr int kFramesPerSecond = 60;
// One minute of game time, the limit for until and await when the script gives none.
constexpr int kUntilDefault = 3600;
// No script waits longer than an hour of game time in one step.
constexpr long kMaxWaitFrames = 60L * 60 * kFramesPerSecond;

// The whole word must be a number: "30x" stops before its end and "" does not parse, so both are
// refused. A refused value such as -5 may already be in `out`, so use it only after true.
bool ParseCount(const std::string& s, long& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && out >= 0 && out <= kMaxWaitFrames;
}

// "30" frames, or "2s" / "0.5s" seconds of frames.
bool ParseWait(const std::string& s, long& frames) {
  if (!s.empty() && s.back() == 's') {
    const char* end = s.data() + s.size() - 1;
    double seconds = -1;
    const auto [p, ec] = tw::FloatFromChars(s.data(), end, seconds);
    // Written as !(seconds >= 0) so that NaN, which fails every comparison, is refused too. The
    // limit is tested before the cast, as converting a double too large for long is undefined.
    if (ec != std::errc() || p != end || !(seconds >= 0) ||
        seconds * kFramesPerSecond > static_cast<double>(kMaxWaitFrames)) {
      return false;
    }
    // Rounds to the nearest frame: 0.5s gives 30.5, cut to 30, and 0.005s gives 0.8, cut to 0.
    frames = static_cast<long>(seconds * kFramesPerSecond + 0.5);
    return true;
  }
  return ParseCount(s, frames);
}

// The short script names are tried first and must match exactly in lower case; other names go to
// the engine's own lookup.
bool ParseKey(const std::string& name, tw::Key& key) {
  static const std::pair<const char*, tw::Key> names[] = {
      {"left", tw::Key::Left},     {"right", tw::Key::Right}, {"up", tw::Key::Up},       {"down", tw::Key::Down},
      {"w", tw::Key::W},           {"a", tw::Key::A},         {"s", tw::Key::S},         {"d", tw::Key::D},
      {"escape", tw::Key::Escape}, {"enter", tw::Key::Enter}, {"space", tw::Key::Space}, {"tab", tw::Key::Tab}};
  for (const auto& [n, k] : names) {
    if (name == n) {
      key = k;
      return true;
    }
  }
  return tw::KeyFromNameIgnoringCase(name, key);
}

// Stops early once a quit is requested, so steps after that no longer move time on.
void Frames(long n) {
  for (long i = 0; i < n && !tw::Engine::QuitRequested(); ++i) tw::Engine::Frame();
}

std::string LabelOf(const tw::GameObject& o) {
  if (const tw::Text* t = o.GetComponentInChildren<tw::Text>()) return t->text;
  return {};
}

// The first shown, pressable button whose object name or label is `name`. A tile's button is
// found by the tile's name too ("Character_Rogue", "Map_Moor").
tw::Button* FindButton(const std::string& name) {
  // The first object that matches in any of the three ways wins, in the world's order: a match by
  // parent name on an earlier object beats an exact name on a later one. `name` must not be empty,
  // since a button without text has the label "" and would match.
  for (const auto& o : tw::World::Get().objects()) {
    if (!o->activeInHierarchy() || o->destroying()) continue;
    tw::Button* b = o->GetComponent<tw::Button>();
    if (b == nullptr || !b->interactable) continue;
    if (o->name() == name || LabelOf(*o) == name) return b;
    const tw::Transform* parent = o->transform().parent();
    if (parent != nullptr && parent->gameObject().name() == name) return b;
  }
  return nullptr;
}

}  // namespace

// Shares the file's own search, so that the browser probe reports the same button a click step
// would press.
tw::Button* FindScriptButton(const std::string& name) { return FindButton(name); }

// Starts afresh on each call and stops at the first bad line. The steps before that line stay in
// steps_, so do not call Run after a false.
bool ScriptPlayer::Load(const std::string& text, std::string& error) {
  steps_.clear();
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A '#' cuts the line wherever it stands, inside a click label too.
    if (const size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    Step s;
    s.line = lineNo;
    // Blank and comment lines make no step but were counted above, so messages name the line as an
    // editor shows it.
    if (!(words >> s.verb)) continue;
    // The rest of a click line is one label, spaces and all.
    if (s.verb == "click") {
      std::string rest;
      std::getline(words >> std::ws, rest);
      while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\t')) rest.pop_back();
      if (!rest.empty()) s.args.push_back(rest);
    } else {
      // Words split at spaces here, so await takes a one-word name: in "await New Game" the second
      // word is read as the frame count and refused.
      for (std::string w; words >> w;) s.args.push_back(w);
    }
    auto bad = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    // These only receive the parsed values for checking; the step keeps its words, and Do parses
    // them again.
    long n = 0;
    tw::Key key{};
    if (s.verb == "wait") {
      if (s.args.size() != 1 || !ParseWait(s.args[0], n)) return bad("wait takes a number of frames or seconds (30, 2s)");
    } else if (s.verb == "key") {
      if (s.args.size() != 1 || !ParseKey(s.args[0], key)) return bad("key takes one key name");
    } else if (s.verb == "hold") {
      // A hold that rounds to 0 frames is refused, as its press and release would fall on the same
      // frame.
      if (s.args.size() != 2 || !ParseKey(s.args[0], key) || !ParseWait(s.args[1], n) || n == 0) {
        return bad("hold takes a key name and a number of frames or seconds");
      }
    } else if (s.verb == "pad") {
      static const char* buttons[] = {"a", "b", "up", "down", "left", "right"};
      if (s.args.size() != 1 || std::find(std::begin(buttons), std::end(buttons), s.args[0]) == std::end(buttons)) {
        return bad("pad takes a, b, up, down, left or right");
      }
    } else if (s.verb == "click") {
      if (s.args.empty()) return bad("click takes a button's name or label");
    } else if (s.verb == "load" || s.verb == "expect") {
      if (s.args.size() != 1) return bad(s.verb + " takes a scene name");
    } else if (s.verb == "await") {
      // The limit is a plain frame count, so "2s" is refused here. A limit of 0 is allowed and
      // looks once without playing a frame.
      if (s.args.empty() || s.args.size() > 2 || (s.args.size() == 2 && !ParseCount(s.args[1], n))) {
        return bad("await takes a button's name or label and at most a frame count");
      }
    } else if (s.verb == "until") {
      if (s.args.empty() || s.args.size() > 2 || (s.args.size() == 2 && !ParseCount(s.args[1], n))) {
        return bad("until takes a scene name and at most a frame count");
      }
    } else if (s.verb == "shot") {
      if (s.args.empty() || s.args.size() > 2) return bad("shot takes a file and at most a size (1280x720)");
      int w = 0, h = 0;
      if (s.args.size() == 2) {
        // Checking the size now makes a bad one fail before the game has played a frame.
        if (const std::string problem = app::ShotSizeProblem(s.args[1], w, h); !problem.empty()) {
          return bad("the size " + tw::Quoted(s.args[1]) + " " + problem);
        }
      }
    } else if (s.verb == "quit") {
      if (!s.args.empty()) return bad("quit takes nothing");
    } else if (s.verb == "profile") {
      if (s.args.size() > 1 || (s.args.size() == 1 && s.args[0] != "json")) return bad("profile takes nothing or json");
    } else {
      return bad("no step " + tw::Quoted(s.verb));
    }
    steps_.push_back(std::move(s));
  }
  return true;
}

// Do's messages carry no position; the line number is put in front here. The steps are not used up
// by a run.
bool ScriptPlayer::Run(tw::HeadlessPlatform& platform, std::ostream& out, std::string& error) {
  for (const Step& s : steps_) {
    if (!Do(s, platform, out, error)) {
      error = "line " + std::to_string(s.line) + ": " + error;
      return false;
    }
  }
  return true;
}

bool ScriptPlayer::Do(const Step& s, tw::HeadlessPlatform& platform, std::ostream& out, std::string& error) {
  using Event = tw::HeadlessPlatform::Event;
  // Read once, before any frame of the step, so that a release keeps its distance from its press.
  const uint64_t now = tw::Time::frameCount;
  if (s.verb == "wait") {
    long n = 0;
    // The result can be ignored here and in the branches below because Load has refused words that
    // do not parse.
    ParseWait(s.args[0], n);
    Frames(n);
  } else if (s.verb == "key") {
    tw::Key key{};
    ParseKey(s.args[0], key);
    platform.Push({now, Event::Kind::KeyDown, key, {}, tw::NavDirection::None});
    platform.Push({now + 1, Event::Kind::KeyUp, key, {}, tw::NavDirection::None});
    Frames(2);
  } else if (s.verb == "hold") {
    tw::Key key{};
    long n = 0;
    ParseKey(s.args[0], key);
    ParseWait(s.args[1], n);
    platform.Push({now, Event::Kind::KeyDown, key, {}, tw::NavDirection::None});
    platform.Push({now + static_cast<uint64_t>(n), Event::Kind::KeyUp, key, {}, tw::NavDirection::None});
    // One frame more than the hold, to reach the release: with now = 100 and n = 30 it is stamped
    // 130, and frames 100 to 130 are 31.
    Frames(n + 1);
  } else if (s.verb == "pad") {
    const std::string& b = s.args[0];
    // Starts as Submit, which is what "a" sends, so only "b" and the directions change it.
    Event e{now, Event::Kind::Submit, tw::Key::Count, {}, tw::NavDirection::None};
    if (b == "b") e.kind = Event::Kind::Back;
    if (b == "up" || b == "down" || b == "left" || b == "right") {
      e.kind = Event::Kind::Navigate;
      e.direction = b == "up" ? tw::NavDirection::Up
                    : b == "down" ? tw::NavDirection::Down
                    : b == "left" ? tw::NavDirection::Left
                                  : tw::NavDirection::Right;
    }
    platform.Push(e);
    Frames(1);
  } else if (s.verb == "click") {
    tw::Button* b = FindButton(s.args[0]);
    // A screen made this frame is laid out on the next; click where the button will be.
    if (b != nullptr && b->gameObject().GetComponent<tw::RectTransform>() != nullptr &&
        b->gameObject().GetComponent<tw::RectTransform>()->screenRect().w <= 0) {
      Frames(1);
      // Looked up again because the frame just played may have removed the button, which would
      // leave the old pointer dangling.
      b = FindButton(s.args[0]);
    }
    if (b == nullptr) {
      error = "no button " + tw::Quoted(s.args[0]) + " on " + tw::SceneManager::ActiveScene();
      return false;
    }
    const tw::RectTransform* rect = b->gameObject().GetComponent<tw::RectTransform>();
    // Without a rectangle there is no place to point at, so the button is pressed directly.
    if (rect == nullptr) {
      b->Press();
      Frames(1);
      return true;
    }
    const tw::Rect r = rect->screenRect();
    const tw::Vector2 middle{r.x + r.w / 2, r.y + r.h / 2};
    platform.Push({now, Event::Kind::PointerMove, tw::Key::Count, middle, tw::NavDirection::None});
    platform.Push({now, Event::Kind::PointerDown, tw::Key::Count, middle, tw::NavDirection::None});
    platform.Push({now + 1, Event::Kind::PointerUp, tw::Key::Count, middle, tw::NavDirection::None});
    Frames(2);
  } else if (s.verb == "load") {
    // Needed besides SceneProblem, which finds nothing wrong with an unknown name: it reports only
    // on GameScene and scenes that have a template.
    if (!tw::SceneManager::Exists(s.args[0])) {
      error = "no scene " + tw::Quoted(s.args[0]);
      return false;
    }
    if (const std::string problem = app::SceneProblem(s.args[0]); !problem.empty()) {
      error = problem;
      return false;
    }
    tw::SceneManager::LoadScene(s.args[0]);
    Frames(1);
  } else if (s.verb == "until") {
    long limit = kUntilDefault;
    if (s.args.size() == 2) ParseCount(s.args[1], limit);
    // The scene is compared before each frame, so none is played if it is already up. The test
    // after the loop tells success from a spent limit or a quit, and still accepts a scene that
    // came up on the last frame.
    for (long i = 0; i < limit && tw::SceneManager::ActiveScene() != s.args[0] && !tw::Engine::QuitRequested(); ++i) {
      tw::Engine::Frame();
    }
    if (tw::SceneManager::ActiveScene() != s.args[0]) {
      error = tw::Quoted(s.args[0]) + " did not come up; " + tw::SceneManager::ActiveScene() + " is";
      return false;
    }
  } else if (s.verb == "await") {
    long limit = kUntilDefault;
    if (s.args.size() == 2) ParseCount(s.args[1], limit);
    // FindButton skips hidden and disabled buttons, so this waits until the button can be pressed,
    // not merely until it exists.
    for (long i = 0; i < limit && FindButton(s.args[0]) == nullptr && !tw::Engine::QuitRequested(); ++i) {
      tw::Engine::Frame();
    }
    if (FindButton(s.args[0]) == nullptr) {
      error = "no button " + tw::Quoted(s.args[0]) + " came up on " + tw::SceneManager::ActiveScene();
      return false;
    }
  } else if (s.verb == "expect") {
    if (tw::SceneManager::ActiveScene() != s.args[0]) {
      error = "expected " + tw::Quoted(s.args[0]) + ", " + tw::SceneManager::ActiveScene() + " is up";
      return false;
    }
  } else if (s.verb == "shot") {
    int w = 1920, h = 1080;
    if (s.args.size() == 2) app::ShotSizeProblem(s.args[1], w, h);
    // Calling an empty std::function throws, so a missing renderer is reported as a failed step
    // instead.
    if (!shot_) {
      error = "this build cannot draw screenshots";
      return false;
    }
    if (!shot_(s.args[0], w, h)) {
      error = "cannot write " + tw::Quoted(s.args[0]);
      return false;
    }
  } else if (s.verb == "quit") {
    // As a player closing the window: the game settles what it must, and the script ends.
    tw::Engine::Quit();
    tw::Engine::RaiseQuit();
  } else if (s.verb == "profile") {
    const nlohmann::json report = ProfileReport();
    if (s.args.empty()) {
      out << ProfileReportText(report);
    } else {
      // Load lets only "json" through as an argument, and dump() without an indent keeps the
      // report on one line.
      out << report.dump() << "\n";
    }
  }
  return true;
}
