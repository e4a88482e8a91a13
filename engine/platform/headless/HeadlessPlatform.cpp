#include "engine/platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

#include "engine/core/Compat.h"
#include "engine/core/Log.h"
#include "engine/core/Quoted.h"
#include "engine/core/Time.h"

namespace tw {

namespace {
bool ParseKey(const std::string& name, Key& out) {
  static const std::pair<const char*, Key> names[] = {
      {"left", Key::Left},   {"right", Key::Right}, {"up", Key::Up},         {"down", Key::Down},
      {"w", Key::W},         {"a", Key::A},         {"s", Key::S},           {"d", Key::D},
      {"escape", Key::Escape}, {"enter", Key::Enter}, {"space", Key::Space}, {"backspace", Key::Backspace},
      {"tab", Key::Tab},     {"f11", Key::F11},     {"alt", Key::LeftAlt}, {"q", Key::Q},
      {"e", Key::E},         {"lb", Key::PadLeftShoulder}, {"rb", Key::PadRightShoulder}};
  for (const auto& [n, k] : names) {
    if (name == n) {
      out = k;
      return true;
    }
  }
  // Any other key by the name the game shows for it, in any case ("p", "f5", "left shift").
  return KeyFromNameIgnoringCase(name, out);
}

// The words of a line, split at blanks (a Windows line end is a blank too).
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  constexpr std::string_view kBlanks = " \t\r\v\f";
  for (size_t at = line.find_first_not_of(kBlanks); at != std::string_view::npos;
       at = line.find_first_not_of(kBlanks, at)) {
    const size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Whole text only: "-5" is no frame, "0.5x" no number, "nan" and "inf" are refused.
bool ReadFrame(std::string_view word, uint64_t& frame) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), frame);
  return ec == std::errc() && end == word.data() + word.size();
}

bool ReadNumber(std::string_view word, float& value) {
  const auto [end, ec] = FloatFromChars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

// What is wrong with the event the words describe ("" when nothing is, with `e` filled in).
std::string ParseEvent(const std::vector<std::string_view>& w, HeadlessPlatform::Event& e) {
  using Kind = HeadlessPlatform::Event::Kind;
  if (w.size() < 2 || !ReadFrame(w[0], e.frame)) return "expected a frame (a whole number from 0) and an event";
  const std::string_view what = w[1];
  auto words = [&](size_t n, const char* form) -> std::string {
    return w.size() == n ? std::string() : std::string(what) + " takes " + form;
  };
  if (what == "key") {
    if (std::string problem = words(4, "down or up and a key name"); !problem.empty()) return problem;
    if (w[2] != "down" && w[2] != "up") return "key takes down or up";
    if (!ParseKey(std::string(w[3]), e.key)) return "no such key";
    e.kind = w[2] == "down" ? Kind::KeyDown : Kind::KeyUp;
  } else if (what == "pointer") {
    if (std::string problem = words(5, "down, move or up and a position X Y"); !problem.empty()) return problem;
    if (w[2] == "down") e.kind = Kind::PointerDown;
    else if (w[2] == "move") e.kind = Kind::PointerMove;
    else if (w[2] == "up") e.kind = Kind::PointerUp;
    else return "pointer takes down, move or up";
    if (!ReadNumber(w[3], e.point.x) || !ReadNumber(w[4], e.point.y)) return "a pointer position is two numbers";
  } else if (what == "axes") {
    if (std::string problem = words(4, "two numbers X Y"); !problem.empty()) return problem;
    e.kind = Kind::Axes;
    if (!ReadNumber(w[2], e.point.x) || !ReadNumber(w[3], e.point.y) || std::abs(e.point.x) > 1 ||
        std::abs(e.point.y) > 1) {
      return "the stick's axes are two numbers in [-1, 1]";
    }
  } else if (what == "back" || what == "submit" || what == "pause") {
    if (std::string problem = words(2, "nothing more"); !problem.empty()) return problem;
    e.kind = what == "back" ? Kind::Back : what == "submit" ? Kind::Submit : Kind::Pause;
  } else if (what == "pad") {
    // "pad lost", "pad xbox", "pad playstation": a controller going away or arriving.
    if (std::string problem = words(3, "lost, xbox or playstation"); !problem.empty()) return problem;
    e.kind = w[2] == "lost" ? Kind::PadLost : Kind::PadFamily;
    e.family = w[2] == "xbox" ? PadFamily::Xbox : w[2] == "playstation" ? PadFamily::PlayStation : PadFamily::None;
    if (w[2] != "lost" && e.family == PadFamily::None) return "pad takes lost, xbox or playstation";
  } else if (what == "scroll") {
    if (std::string problem = words(3, "one number"); !problem.empty()) return problem;
    e.kind = Kind::Scroll;
    if (!ReadNumber(w[2], e.point.x)) return "scroll takes one number";
  } else if (what == "nav") {
    if (std::string problem = words(3, "left, right, up or down"); !problem.empty()) return problem;
    e.kind = Kind::Navigate;
    e.direction = w[2] == "left"    ? NavDirection::Left
                  : w[2] == "right" ? NavDirection::Right
                  : w[2] == "up"    ? NavDirection::Up
                  : w[2] == "down"  ? NavDirection::Down
                                    : NavDirection::None;
    if (e.direction == NavDirection::None) return "nav takes left, right, up or down";
  } else {
    return "no such event";
  }
  return {};
}
}  // namespace

void HeadlessPlatform::PollEvents() {
  InputState& in = Input::State();
  // The script is kept in frame order, so a poll reads on from where the last one stopped.
  for (; next_ < script_.size() && script_[next_].frame <= Time::frameCount; ++next_) {
    const Event& e = script_[next_];
    switch (e.kind) {
      case Event::Kind::KeyDown: in.SetKey(e.key, true); break;
      case Event::Kind::KeyUp: in.SetKey(e.key, false); break;
      case Event::Kind::PointerDown: in.PointerPress(e.point); break;
      case Event::Kind::PointerMove: in.PointerMove(e.point); break;
      case Event::Kind::PointerUp: in.PointerRelease(e.point); break;
      case Event::Kind::Axes: in.SetControllerAxes(e.point.x, e.point.y); break;
      case Event::Kind::Back: in.Back(); break;
      case Event::Kind::Submit: in.Submit(); break;
      case Event::Kind::Pause: in.Pause(); break;
      case Event::Kind::PadLost:
        in.PadDisconnected();
        in.SetPadFamily(PadFamily::None);
        break;
      case Event::Kind::PadFamily: in.SetPadFamily(e.family); break;
      case Event::Kind::Navigate: in.Navigate(e.direction); break;
      case Event::Kind::Scroll: in.Scroll(e.point.x); break;
    }
  }
  if (next_ == script_.size()) {
    script_.clear();
    next_ = 0;
  }
}

void HeadlessPlatform::Push(const Event& e) {
  // After every pending event of the same or an earlier frame, so that one frame's events apply
  // in the order they were given; ordering here rather than at each poll keeps polls cheap and
  // off the heap.
  const auto at = std::upper_bound(script_.begin() + static_cast<std::ptrdiff_t>(next_), script_.end(),
                                   e.frame, [](uint64_t frame, const Event& x) { return frame < x.frame; });
  script_.insert(at, e);
}

bool HeadlessPlatform::LoadScript(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool ok = true;
  std::vector<Event> parsed;
  while (std::getline(lines, line)) {
    ++number;
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    Event e;
    const std::string problem = ParseEvent(words, e);
    if (!problem.empty()) {
      LogError("input script line " + std::to_string(number) + ": " + problem + ": " + Quoted(line));
      ok = false;
      continue;
    }
    parsed.push_back(e);
  }
  // One sort for the whole script (scripts are long and mostly in order already).
  std::stable_sort(parsed.begin(), parsed.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
  for (const Event& e : parsed) Push(e);
  return ok;
}

}  // namespace tw
