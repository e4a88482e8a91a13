#include "engine/platform/headless/HeadlessPlatform.h"

#include <algorithm>
#include <sstream>

#include "engine/core/Log.h"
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
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    Event e;
    std::string what, arg;
    if (!(in >> e.frame >> what)) {
      LogError("input script line " + std::to_string(number) + ": expected a frame and an event");
      ok = false;
      continue;
    }
    bool good = true;
    if (what == "key") {
      std::string name;
      good = static_cast<bool>(in >> arg >> name) && (arg == "down" || arg == "up") && ParseKey(name, e.key);
      e.kind = arg == "down" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    } else if (what == "pointer") {
      good = static_cast<bool>(in >> arg);
      if (arg == "down" || arg == "move" || arg == "up") {
        good = good && static_cast<bool>(in >> e.point.x >> e.point.y);
        e.kind = arg == "down" ? Event::Kind::PointerDown
                               : (arg == "move" ? Event::Kind::PointerMove : Event::Kind::PointerUp);
      } else {
        good = false;
      }
    } else if (what == "axes") {
      e.kind = Event::Kind::Axes;
      good = static_cast<bool>(in >> e.point.x >> e.point.y);
    } else if (what == "back") {
      e.kind = Event::Kind::Back;
    } else if (what == "submit") {
      e.kind = Event::Kind::Submit;
    } else if (what == "pause") {
      e.kind = Event::Kind::Pause;
    } else if (what == "pad") {
      // "pad lost", "pad xbox", "pad playstation": a controller going away or arriving.
      good = static_cast<bool>(in >> arg);
      e.kind = arg == "lost" ? Event::Kind::PadLost : Event::Kind::PadFamily;
      e.family = arg == "xbox" ? PadFamily::Xbox : arg == "playstation" ? PadFamily::PlayStation : PadFamily::None;
      good = good && (arg == "lost" || e.family != PadFamily::None);
    } else if (what == "scroll") {
      e.kind = Event::Kind::Scroll;
      good = static_cast<bool>(in >> e.point.x);
    } else if (what == "nav") {
      e.kind = Event::Kind::Navigate;
      good = static_cast<bool>(in >> arg);
      e.direction = arg == "left" ? NavDirection::Left
                    : arg == "right" ? NavDirection::Right
                    : arg == "up" ? NavDirection::Up
                    : arg == "down" ? NavDirection::Down : NavDirection::None;
      good = good && e.direction != NavDirection::None;
    } else {
      good = false;
    }
    if (!good) {
      LogError("input script line " + std::to_string(number) + ": cannot read \"" + line + "\"");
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
