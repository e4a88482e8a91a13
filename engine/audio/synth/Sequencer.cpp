/*
 * Turns a JSON song description into a time-ordered list of notes, then renders that list into one
 * PCM clip. ReadSong drives a SongReader through instruments, channels and patterns, in that order
 * for the first two because channels look instruments up by name. Problems gather in one shared
 * error list, and the order list is expanded and compiled into SongEvents when that list is still
 * empty. RenderSong works from the finished Song alone: it synthesises each distinct voice, mixes
 * copies at their start frames, adds echo, normalises and converts to 16 bits. Times after
 * compilation are in frames at kSynthSampleRate, so tempo and swing no longer matter to the
 * renderer.
 */
#include "engine/audio/synth/Sequencer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "engine/audio/synth/JsonFields.h"
#include "engine/core/Compat.h"

namespace tw {

namespace {

using synth::JsonFields;

// Samples between updates of pitch, duty and filter cutoff in RenderVoice; 16 samples at 44100 Hz
// is about 0.36 ms.
constexpr int kFilterBlock = 16;
// Far longer than any piece needs; it catches a runaway repeat count before it eats memory.
constexpr int64_t kMaxSongSeconds = 600;
// Limits what includes can expand to. A ten-step pattern included with *9999 would be 99990 steps,
// past the 65536 allowed, and is refused before anything is copied.
constexpr std::size_t kMaxPatternSteps = 1 << 16;

// Reads one of two shapes. With an 'sfx' block the instrument is a one-shot whose sound comes from
// those parameters, and just volume, pan and echo are read beside it. Otherwise it is a
// synthesised voice. The ranges given here are what RenderVoice relies on for its divisions and
// loop counts.
void ReadInstrument(JsonFields& f, Instrument& in) {
  if (const nlohmann::json* sfx = f.Raw("sfx")) {
    in.oneShot = true;
    // The instrument's own seed goes in first, so ReadSfxParams starts from it.
    in.sfx.seed = in.seed;
    // Errors of the nested block collect in a local list and are then passed through the
    // instrument's Fail, because this function has no access to the list behind f.
    std::vector<std::string> errors;
    JsonFields sf(*sfx, "'sfx'", errors);
    ReadSfxParams(sf, in.sfx);
    sf.Finish();
    for (const std::string& e : errors) f.Fail(e);
    f.Float("volume", in.volume, 0.0f, 4.0f);
    f.Float("pan", in.pan, -1.0f, 1.0f);
    f.Float("echo", in.echo, 0.0f, 1.0f);
    return;
  }
  if (const nlohmann::json* w = f.Raw("wave")) {
    // A value that is not a string becomes nullopt as well, so it ends in the same message as an
    // unknown name.
    const auto wave = w->is_string() ? synth::ParseWave(w->get<std::string>()) : std::nullopt;
    if (wave) {
      in.wave = *wave;
    } else {
      f.Fail("'wave' = " + w->dump() + " is not one of square, saw, sine, noise, triangle");
    }
  }
  f.Float("duty", in.duty, 0.0f, 1.0f);
  f.Float("pwmDepth", in.pwmDepth, 0.0f, 0.5f);
  f.Float("pwmSpeed", in.pwmSpeed, 0.0f, 50.0f);
  f.Float("attack", in.attack, 0.0f, 10.0f);
  f.Float("decay", in.decay, 0.0f, 10.0f);
  f.Float("sustain", in.sustain, 0.0f, 1.0f);
  f.Float("release", in.release, 0.0f, 10.0f);
  f.Float("volume", in.volume, 0.0f, 4.0f);
  f.Float("pan", in.pan, -1.0f, 1.0f);
  f.Int("octave", in.octave, -4, 4);
  // At least one, because RenderVoice divides the gain by this count.
  f.Int("unison", in.unison, 1, 8);
  f.Float("detune", in.detune, 0.0f, 100.0f);
  f.Float("vibratoDepth", in.vibratoDepth, 0.0f, 12.0f);
  f.Float("vibratoSpeed", in.vibratoSpeed, 0.0f, 50.0f);
  f.Float("vibratoDelay", in.vibratoDelay, 0.0f, 10.0f);
  // Zero turns the filter off: RenderVoice tests for a cutoff above zero. The same holds for
  // highPass.
  f.Float("lowPass", in.lowPass, 0.0f, 20000.0f);
  f.Float("resonance", in.resonance, 0.0f, 1.0f);
  f.Float("filterEnv", in.filterEnv, -8.0f, 8.0f);
  // The lower bound is above zero because RenderVoice divides by this time; pitchDecay has the
  // same bound for the same reason.
  f.Float("filterDecay", in.filterDecay, 0.001f, 10.0f);
  f.Float("highPass", in.highPass, 0.0f, 20000.0f);
  f.Float("pitchEnv", in.pitchEnv, -48.0f, 48.0f);
  f.Float("pitchDecay", in.pitchDecay, 0.001f, 10.0f);
  f.Float("noise", in.noise, 0.0f, 1.0f);
  f.Float("echo", in.echo, 0.0f, 1.0f);
}

// One thing that plays in a kit channel when its token comes up.
struct KitEntry {
  // Index into Song::instruments, or -1 when the name was not found.
  int instrument = -1;
  float velocity = 1.0f;
  // MIDI note 60 is middle C, used when the entry gives no note.
  int midi = 60;
};

// Plays either a kit, where each token picks its own instrument, or one instrument with note
// names. The position of a channel in SongReader::channels is also its column in every row of
// cues.
struct Channel {
  std::string name;
  bool isKit = false;
  int instrument = -1;
  int transpose = 0;
  float volume = 1.0f;
  std::map<std::string, KitEntry, std::less<>> kit;
};

// A parsed pattern step: what starts there, or a hold / rest.
struct Step {
  // Hold has to stay the default: ParsePattern appends a plain Step{} for each extra step of a
  // note's length.
  enum Kind { Hold, Rest, Play } kind = Hold;
  std::vector<std::string> items;  // note names or kit keys
  float velocity = 1.0f;
  int transpose = 0;  // from the include that brought the step in
};

// A pattern that ParsePattern returns has at least one step, and Compile depends on that when it
// takes a remainder by the step count.
struct Pattern {
  std::vector<Step> steps;
};

// Splits on spaces, tabs and line breaks. The results are views into the text, so the text must
// outlive them. Trailing whitespace yields an empty range, which the j > i test drops.
std::vector<std::string_view> SplitTokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\n' && text[j] != '\r') ++j;
    if (j > i) out.push_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// Accepts one to four digits, so the value is at most 9999 and cannot overflow. Zero returns false
// but is still written to out, so a caller must not use out after a failure.
bool ParsePositive(std::string_view s, int& out) {
  if (s.empty() || s.size() > 4) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return v > 0;
}

// The whole string has to be consumed, so "0.5x" fails. The range test is negated as a whole so
// that NaN, for which both comparisons are false, is refused too.
bool ParseVelocity(std::string_view s, float& out) {
  float v = 0.0f;
  const auto [end, ec] = FloatFromChars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !(v >= 0.0f && v <= 4.0f)) return false;
  out = v;
  return true;
}

// Takes an optional sign and one to three digits, giving -999 to 999. Unlike ParsePositive it
// accepts zero.
bool ParseSigned(std::string_view s, int& out) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 3) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = negative ? -v : v;
  return true;
}

// Looks up another pattern for an include; null (with `error` set) when it cannot be had.
using PatternLookup = std::function<const Pattern*(const std::string& name, std::string& error)>;

// Parses one pattern; the text has already been joined from its lines.
std::optional<Pattern> ParsePattern(std::string_view text, int stepsPerBar, const PatternLookup& lookup,
                                    std::string& error) {
  Pattern p;
  int barStart = 0;
  bool sawBarLine = false;
  int tokenIndex = 0;
  // Compares the steps since the last bar line with a full bar, and moves barStart on when they
  // match. With 16 steps to a bar, a line at step 16 passes; the next one at step 30 fails with 14
  // steps. A bar line at the very start, or two in a row, fails with 0 steps.
  auto checkBar = [&](int end) {
    if (end - barStart != stepsPerBar) {
      error = "bar ending at step " + std::to_string(end) + " has " + std::to_string(end - barStart) +
              " steps where a bar has " + std::to_string(stepsPerBar);
      return false;
    }
    barStart = end;
    return true;
  };
  for (std::string_view token : SplitTokens(text)) {
    ++tokenIndex;
    if (token == "|") {
      sawBarLine = true;
      if (!checkBar(static_cast<int>(p.steps.size()))) return std::nullopt;
      continue;
    }
    const std::string where = "token " + std::to_string(tokenIndex) + " '" + std::string(token) + "'";
    if (token[0] == '=') {
      // "=name^T*N": another pattern, transposed by T semitones, N times over.
      std::string_view rest = token.substr(1);
      // The name ends at the first mark. For "=riff^-5*2" the name is "riff", the loop below first
      // reads '^' with value "-5", then '*' with value "2". The marks may come in either order,
      // and a repeated mark overrides the earlier one.
      const std::size_t mark = rest.find_first_of("^*");
      const std::string name(rest.substr(0, mark));
      int transpose = 0;
      int times = 1;
      rest = mark == std::string_view::npos ? std::string_view() : rest.substr(mark);
      while (!rest.empty()) {
        const char kind = rest[0];
        rest.remove_prefix(1);
        const std::size_t next = rest.find_first_of("^*");
        const std::string_view value = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
        // The mark chooses the parser: signed for '^', so that a transposition down or by zero is
        // possible, and positive for '*', so that an include cannot vanish.
        if (kind == '^' ? !ParseSigned(value, transpose) : !ParsePositive(value, times)) {
          error = where + ": an include is written =name, =name^semitones, =name*times";
          return std::nullopt;
        }
      }
      std::string includeError;
      const Pattern* included = lookup(name, includeError);
      if (included == nullptr) {
        error = where + ": " + includeError;
        return std::nullopt;
      }
      // Tested before copying, so an oversized repeat costs no memory.
      if (p.steps.size() + included->steps.size() * static_cast<std::size_t>(times) > kMaxPatternSteps) {
        error = where + ": the pattern grows past " + std::to_string(kMaxPatternSteps) + " steps";
        return std::nullopt;
      }
      for (int n = 0; n < times; ++n) {
        // Each step is taken by value, so the included pattern stays unchanged for its other
        // users. Transpositions of nested includes add up: +5 inside an include of -12 gives -7.
        for (Step st : included->steps) {
          st.transpose += transpose;
          p.steps.push_back(std::move(st));
        }
      }
      continue;
    }
    int length = 1;
    if (const std::size_t colon = token.rfind(':'); colon != std::string_view::npos) {
      if (!ParsePositive(token.substr(colon + 1), length)) {
        error = where + ": the length after ':' must be a whole number of steps";
        return std::nullopt;
      }
      token = token.substr(0, colon);
    }
    Step step;
    if (const std::size_t at = token.rfind('@'); at != std::string_view::npos) {
      if (!ParseVelocity(token.substr(at + 1), step.velocity)) {
        error = where + ": the velocity after '@' must be a number from 0 to 4";
        return std::nullopt;
      }
      token = token.substr(0, at);
    }
    if (token == "-") {
      step.kind = Step::Hold;
    } else if (token == ".") {
      step.kind = Step::Rest;
    } else {
      step.kind = Step::Play;
      std::size_t start = 0;
      // The bound is <= so that a '+' at the end still yields one more item, an empty one, which
      // is reported. A token with nothing before its ':' or '@' is caught the same way.
      while (start <= token.size()) {
        const std::size_t plus = token.find('+', start);
        const std::string_view item =
            token.substr(start, plus == std::string_view::npos ? token.size() - start : plus - start);
        if (item.empty()) {
          error = where + ": empty note in a chord";
          return std::nullopt;
        }
        step.items.emplace_back(item);
        if (plus == std::string_view::npos) break;
        start = plus + 1;
      }
    }
    p.steps.push_back(step);
    // The rest of the length is made of holds, so "C4:4" equals "C4 - - -". After a rest the holds
    // keep the silence, since no note is open.
    for (int i = 1; i < length; ++i) p.steps.push_back(Step{});
  }
  if (p.steps.empty()) {
    error = "has no steps";
    return std::nullopt;
  }
  // Once a pattern uses bar lines, its last bar must be full even without a closing line. A
  // closing line has already moved barStart to the end, so the check is not run twice. A pattern
  // with no bar lines is not checked here.
  if (sawBarLine && barStart != static_cast<int>(p.steps.size()) &&
      !checkBar(static_cast<int>(p.steps.size()))) {
    return std::nullopt;
  }
  return p;
}

// What a row of the order list asks one channel to play.
struct Cue {
  // Null means that the channel is silent for the whole row.
  const Pattern* pattern = nullptr;
  int transpose = 0;
};

// Holds the name tables and the error list that the reading stages share. Call ReadInstruments,
// ReadChannels and ReadPatterns before ReadOrder, and Compile last. Most stages go on after an
// error so that one run reports as much as it can, and callers test errors between the stages.
struct SongReader {
  SongReader(Song& s, uint32_t seedValue) : song(s), seed(seedValue) {}
  Song& song;
  uint32_t seed;
  std::vector<std::string> errors;
  std::map<std::string, int, std::less<>> instrumentIndex;
  std::vector<Channel> channels;
  // Cues and includes keep pointers to these patterns. A std::map leaves its elements in place
  // when others are inserted, which a vector would not.
  std::map<std::string, Pattern, std::less<>> patterns;
  // Joined source text of every pattern, collected before any is parsed, so that a pattern may
  // include one that comes later.
  std::map<std::string, std::string, std::less<>> patternText;
  std::vector<std::string> resolving;  // includes being expanded, to catch loops
  // Patterns that did not parse, remembered so that they are not parsed and reported again.
  std::set<std::string> failed;

  void Fail(std::string message) { errors.push_back(std::move(message)); }

  // Frame at which a step starts, with every odd step delayed by the swing fraction. With 5513
  // frames per step and swing 0.25, step 3 starts at 16539 + 1378 = 17917. Swing is at most half a
  // step, so an odd step stays before the next even one. The song's end is exempt, since an odd
  // total would otherwise end the last notes after lengthFrames.
  int64_t StepFrame(int64_t step, int64_t totalSteps) const {
    int64_t frame = step * song.framesPerStep;
    if (step % 2 == 1 && step != totalSteps)
      frame += std::llround(song.swing * static_cast<double>(song.framesPerStep));
    return frame;
  }

  void ReadInstruments(const nlohmann::json* json) {
    if (json == nullptr || !json->is_object() || json->empty()) {
      Fail("'instruments' must be an object of named instruments");
      return;
    }
    for (const auto& [name, def] : json->items()) {
      Instrument in;
      in.name = name;
      // The index is added so that instruments do not share a noise sequence. nlohmann::json
      // iterates an object in key order, so adding a name that sorts earlier shifts the seeds of
      // those after it.
      in.seed = seed + static_cast<uint32_t>(song.instruments.size());
      JsonFields f(def, "instrument '" + name + "'", errors);
      ReadInstrument(f, in);
      f.Finish();
      // Registered even when its fields had errors, so that channels using it do not add a
      // misleading "not defined" message.
      instrumentIndex[name] = static_cast<int>(song.instruments.size());
      song.instruments.push_back(in);
    }
  }

  // Records the error itself and returns -1, so callers can store the result and go on reading.
  int FindInstrument(const std::string& name, const std::string& where) {
    auto it = instrumentIndex.find(name);
    if (it == instrumentIndex.end()) {
      Fail(where + ": instrument '" + name + "' is not defined");
      return -1;
    }
    return it->second;
  }

  void ReadChannels(const nlohmann::json* json) {
    if (json == nullptr || !json->is_object() || json->empty()) {
      Fail("'channels' must be an object of named channels");
      return;
    }
    for (const auto& [name, def] : json->items()) {
      Channel ch;
      ch.name = name;
      const std::string where = "channel '" + name + "'";
      JsonFields f(def, where, errors);
      f.Float("volume", ch.volume, 0.0f, 4.0f);
      if (const nlohmann::json* kit = f.Raw("kit")) {
        ch.isKit = true;
        if (!kit->is_object() || kit->empty()) {
          f.Fail("'kit' must map tokens to instruments");
        } else {
          for (const auto& [token, entry] : kit->items()) {
            const std::string kwhere = where + " kit '" + token + "'";
            // These characters already have a meaning in pattern text: '+' joins a chord, '@' and
            // ':' start suffixes, '|' is a bar line, '.' a rest and '-' a hold. A token containing
            // one could not be found again after ParsePattern has split it.
            if (token.empty() || token.find_first_of("+@:|.- ") != std::string::npos || token == "-") {
              Fail(kwhere + ": a kit token may not contain spaces or + @ : | . -");
              continue;
            }
            KitEntry k;
            std::string instrument;
            // A bare string is short for an entry with that instrument, velocity 1 and note 60.
            if (entry.is_string()) {
              instrument = entry.get<std::string>();
            } else {
              JsonFields kf(entry, kwhere, errors);
              kf.String("instrument", instrument);
              kf.Float("velocity", k.velocity, 0.0f, 4.0f);
              if (const nlohmann::json* note = kf.Raw("note")) {
                const auto midi =
                    note->is_string() ? synth::ParseNoteName(note->get<std::string>()) : std::nullopt;
                if (midi) {
                  k.midi = *midi;
                } else {
                  kf.Fail("'note' = " + note->dump() + " is not a note name");
                }
              }
              kf.Finish();
            }
            k.instrument = FindInstrument(instrument, kwhere);
            ch.kit[token] = k;
          }
        }
      } else {
        std::string instrument;
        f.String("instrument", instrument);
        f.Int("transpose", ch.transpose, -48, 48);
        if (instrument.empty()) {
          f.Fail("needs an 'instrument' or a 'kit'");
        } else {
          ch.instrument = FindInstrument(instrument, where);
        }
      }
      f.Finish();
      channels.push_back(std::move(ch));
    }
  }

  // Works in two passes: first all texts are stored, then each is resolved, so the order of
  // definition does not matter to includes.
  void ReadPatterns(const nlohmann::json* json) {
    if (json == nullptr || !json->is_object() || json->empty()) {
      Fail("'patterns' must be an object of named patterns");
      return;
    }
    for (const auto& [name, def] : json->items()) {
      std::string text;
      if (def.is_string()) {
        text = def.get<std::string>();
      } else if (def.is_array() &&
                 std::all_of(def.begin(), def.end(), [](const auto& v) { return v.is_string(); })) {
        // The added space keeps the last token of one line from merging with the first of the
        // next.
        for (const auto& line : def) text += line.template get<std::string>() + " ";
      } else {
        Fail("pattern '" + name + "' must be a string or a list of strings");
        continue;
      }
      patternText[name] = std::move(text);
    }
    for (const auto& [name, text] : patternText) {
      std::string error;
      // A pattern that failed while being expanded for another already has its reason inside that
      // one's message, so it is skipped here.
      if (!failed.contains(name) && Resolve(name, error) == nullptr) Fail(error);
    }
  }

  // Parses a pattern once, expanding its includes first. An error is reported only by the
  // pattern where it happens, so a bad pattern included ten times is one message.
  const Pattern* Resolve(const std::string& name, std::string& error) {
    if (auto done = patterns.find(name); done != patterns.end()) return &done->second;
    if (failed.contains(name)) {
      error = "pattern '" + name + "' has errors";
      return nullptr;
    }
    auto text = patternText.find(name);
    if (text == patternText.end()) {
      error = "pattern '" + name + "' is not defined";
      return nullptr;
    }
    // The name is still on the stack when includes form a loop. If A includes B and B includes A,
    // the inner call for A stops here, and both are marked as failed while the calls unwind.
    // Without this test the recursion would not end.
    if (std::find(resolving.begin(), resolving.end(), name) != resolving.end()) {
      error = "pattern '" + name + "' includes itself";
      return nullptr;
    }
    resolving.push_back(name);
    const PatternLookup lookup = [this](const std::string& other, std::string& err) {
      return Resolve(other, err);
    };
    std::string parseError;
    auto pattern = ParsePattern(text->second, song.stepsPerBeat * song.beatsPerBar, lookup, parseError);
    // Popped before the result is examined, so the stack is balanced on success and failure alike.
    resolving.pop_back();
    if (!pattern) {
      error = "pattern '" + name + "': " + parseError;
      failed.insert(name);
      return nullptr;
    }
    return &(patterns[name] = std::move(*pattern));
  }

  // Expands the order list into rows of cues, one cue per channel.
  std::vector<std::vector<Cue>> ReadOrder(const nlohmann::json* order, const nlohmann::json* sections) {
    // A string item stands for all rows of the named section, expanded in place; an object item is
    // a row itself. The result holds pointers into patterns, which must not be changed while the
    // rows are in use.
    std::vector<std::vector<Cue>> rows;
    if (order == nullptr || !order->is_array() || order->empty()) {
      Fail("'order' must be a non-empty list of rows and section names");
      return rows;
    }
    if (sections != nullptr && !sections->is_object()) {
      Fail("'sections' must be an object of named lists of rows");
      // With the pointer cleared, a section name takes the "not defined" path below instead of
      // being looked up in something that is not an object.
      sections = nullptr;
    }
    for (std::size_t i = 0; i < order->size(); ++i) {
      const nlohmann::json& item = (*order)[i];
      const std::string where = "order item " + std::to_string(i + 1);
      if (item.is_string()) {
        const std::string name = item.get<std::string>();
        // The contains test must come first: operator[] on a const json object has undefined
        // behaviour for a missing key.
        if (sections == nullptr || !sections->contains(name) || !(*sections)[name].is_array()) {
          Fail(where + ": section '" + name + "' is not defined");
          continue;
        }
        const nlohmann::json& list = (*sections)[name];
        for (std::size_t r = 0; r < list.size(); ++r) {
          ReadRow(list[r], "section '" + name + "' row " + std::to_string(r + 1), rows);
        }
      } else {
        ReadRow(item, where, rows);
      }
    }
    return rows;
  }

  void ReadRow(const nlohmann::json& row, const std::string& where, std::vector<std::vector<Cue>>& rows) {
    if (!row.is_object() || row.empty()) {
      Fail(where + ": a row must name the pattern of at least one channel");
      return;
    }
    // One cue for each channel, in channel order. Those the row does not name keep a null pattern
    // and stay silent.
    std::vector<Cue> cues(channels.size());
    for (const auto& [channelName, cueJson] : row.items()) {
      auto ch = std::find_if(channels.begin(), channels.end(),
                             [&name = channelName](const Channel& c) { return c.name == name; });
      if (ch == channels.end()) {
        Fail(where + ": channel '" + channelName + "' is not defined");
        continue;
      }
      Cue cue;
      std::string patternName;
      if (cueJson.is_string()) {
        patternName = cueJson.get<std::string>();
      } else {
        JsonFields f(cueJson, where + " channel '" + channelName + "'", errors);
        f.String("pattern", patternName);
        f.Int("transpose", cue.transpose, -48, 48);
        f.Finish();
      }
      auto p = patterns.find(patternName);
      if (p == patterns.end()) {
        Fail(where + ": pattern '" + patternName + "' is not defined");
        continue;
      }
      cue.pattern = &p->second;
      cues[static_cast<std::size_t>(ch - channels.begin())] = cue;
    }
    rows.push_back(std::move(cues));
  }

  // Lays every row out in time and turns the steps into notes.
  void Compile(const std::vector<std::vector<Cue>>& rows) {
    // Works in two passes. The first gives each row its start and length in steps and checks the
    // layout; the second walks channel by channel through the rows and emits events. A row lasts
    // as long as its longest pattern and shorter ones repeat to fill it, so 16 steps play twice
    // against 32, while 12 against 32 is an error.
    std::vector<int64_t> rowStart;
    std::vector<int64_t> rowLength;
    int64_t total = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      int64_t length = 0;
      for (const Cue& c : rows[r]) {
        if (c.pattern != nullptr)
          length = std::max<int64_t>(length, static_cast<int64_t>(c.pattern->steps.size()));
      }
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const Cue& cue = rows[r][c];
        if (cue.pattern != nullptr && length % static_cast<int64_t>(cue.pattern->steps.size()) != 0) {
          Fail("order row " + std::to_string(r + 1) + ": channel '" + channels[c].name +
               "' plays a pattern of " + std::to_string(cue.pattern->steps.size()) +
               " steps, which does not divide the row's " + std::to_string(length) + " steps");
        }
      }
      rowStart.push_back(total);
      rowLength.push_back(length);
      total += length;
    }
    const int stepsPerBar = song.stepsPerBeat * song.beatsPerBar;
    // The whole song must fill its bars, which also makes the division for song.bars exact.
    if (total % stepsPerBar != 0) {
      Fail("the order list lasts " + std::to_string(total) + " steps, not a whole number of " +
           std::to_string(stepsPerBar) + "-step bars");
    }
    if (total * song.framesPerStep > kMaxSongSeconds * kSynthSampleRate) {
      Fail("the order list lasts " + std::to_string(total * song.framesPerStep / kSynthSampleRate) +
           " s; a song may last " + std::to_string(kMaxSongSeconds) + " s at most");
    }
    // Layout errors from all rows are gathered before stopping, and no event is made from a faulty
    // layout.
    if (!errors.empty()) return;
    song.bars = static_cast<int>(total / stepsPerBar);
    song.lengthFrames = total * song.framesPerStep;

    for (std::size_t c = 0; c < channels.size(); ++c) {
      const Channel& ch = channels[c];
      // Notes that have started but whose end is not yet known. The list lives across rows, so a
      // pattern that begins with a hold carries on the note from the row before.
      std::vector<SongEvent> open;
      auto closeAll = [&](int64_t step) {
        for (SongEvent& e : open) {
          // Both ends go through StepFrame, so swing changes the lengths: at 5513 frames per step
          // and swing 0.25, a note on step 0 lasts 6891 frames and one on step 1 lasts 4135.
          e.gate = StepFrame(step, total) - e.start;
          song.events.push_back(e);
        }
        open.clear();
      };
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const Cue& cue = rows[r][c];
        for (int64_t s = 0; s < rowLength[r]; ++s) {
          const int64_t step = rowStart[r] + s;
          // A row without a pattern for this channel cuts its notes at the row's first step; the
          // later calls find nothing open.
          if (cue.pattern == nullptr) {
            closeAll(step);
            continue;
          }
          const Step& st =
              cue.pattern
                  ->steps[static_cast<std::size_t>(s % static_cast<int64_t>(cue.pattern->steps.size()))];
          if (st.kind == Step::Hold) continue;
          // A new note or a rest ends everything this channel still holds, so the notes that
          // overlap within one gate are those of a single chord.
          closeAll(step);
          if (st.kind == Step::Rest) continue;
          for (const std::string& item : st.items) {
            SongEvent e;
            e.start = StepFrame(step, total);
            e.velocity = st.velocity * ch.volume;
            int midi = 0;
            if (ch.isKit) {
              auto k = ch.kit.find(item);
              if (k == ch.kit.end()) {
                Fail("channel '" + ch.name + "' at bar " + std::to_string(step / stepsPerBar + 1) + ": '" +
                     item + "' is not in its kit");
                // Goes on to the next item to collect further errors. ReadSong clears the events
                // if there were any.
                continue;
              }
              e.instrument = k->second.instrument;
              e.velocity *= k->second.velocity;
              // Kit notes keep the pitch of their entry: channel, cue and include transpositions
              // do not apply to them.
              midi = k->second.midi;
            } else {
              const auto note = synth::ParseNoteName(item);
              if (!note) {
                Fail("channel '" + ch.name + "' at bar " + std::to_string(step / stepsPerBar + 1) + ": '" +
                     item + "' is not a note name");
                continue;
              }
              e.instrument = ch.instrument;
              // The three transpositions add up: note 60 with channel -12, cue +5 and include 0
              // gives 53. The instrument's octave is added below for both kinds of channel.
              midi = *note + ch.transpose + cue.transpose + st.transpose;
            }
            if (e.instrument < 0) continue;
            midi += 12 * song.instruments[static_cast<std::size_t>(e.instrument)].octave;
            e.frequency = static_cast<float>(synth::MidiToFrequency(midi));
            if (e.frequency > 16000.0f || e.frequency < 8.0f) {
              Fail("channel '" + ch.name + "' at bar " + std::to_string(step / stepsPerBar + 1) + ": '" +
                   item + "' is out of the audible range");
              continue;
            }
            open.push_back(e);
          }
        }
      }
      // Notes held to the end stop exactly at lengthFrames; in a looping song their release then
      // wraps round to the start.
      closeAll(total);
    }
    // Events were appended channel by channel as their notes ended, so they need sorting by start.
    // The stable sort keeps equal starts in a fixed order, which keeps the mix repeatable.
    std::stable_sort(song.events.begin(), song.events.end(),
                     [](const SongEvent& a, const SongEvent& b) { return a.start < b.start; });
  }
};

}  // namespace

// Returns true when no error was found. Otherwise error holds the joined messages and out has no
// events, though its other fields may be filled in. The reader writes straight into out, which is
// reset first.
bool ReadSong(const nlohmann::json& json, Song& out, std::string& error, uint32_t seed) {
  out = Song{};
  SongReader reader(out, seed);
  JsonFields f(json, "", reader.errors);
  std::string type;
  f.String("type", type);
  if (type != "music") f.Fail("'type' must be \"music\" for a song");
  f.Float("tempo", out.tempo, 20.0f, 400.0f);
  f.Int("stepsPerBeat", out.stepsPerBeat, 1, 16);
  f.Int("beatsPerBar", out.beatsPerBar, 1, 16);
  f.Float("swing", out.swing, 0.0f, 0.5f);
  f.Bool("loop", out.loop);
  bool stereo = true;
  f.Bool("stereo", stereo);
  out.channels = stereo ? 2 : 1;
  f.Float("peak", out.peakDb, -60.0f, 0.0f);
  // Every later time is a multiple of this, so it must be set before the echo block and Compile
  // use it. Rounding to whole frames keeps steps equal: tempo 120 with 4 steps per beat gives
  // 5512.5, so 5513.
  out.framesPerStep = std::llround(kSynthSampleRate * 60.0 / (out.tempo * out.stepsPerBeat));
  if (const nlohmann::json* echo = f.Raw("echo")) {
    JsonFields ef(*echo, "'echo'", reader.errors);
    float steps = 3.0f;
    ef.Float("steps", steps, 0.25f, 64.0f);
    ef.Float("feedback", out.echoFeedback, 0.0f, 0.9f);
    ef.Float("level", out.echoLevel, 0.0f, 1.0f);
    ef.Finish();
    // The delay is given in steps so that echoes follow the tempo. At least one frame is needed
    // because RunEcho uses it as the size of its delay line.
    out.echoDelayFrames = std::max<int64_t>(1, std::llround(steps * static_cast<double>(out.framesPerStep)));
  }
  reader.ReadInstruments(f.Raw("instruments"));
  reader.ReadChannels(f.Raw("channels"));
  reader.ReadPatterns(f.Raw("patterns"));
  const nlohmann::json* order = f.Raw("order");
  const nlohmann::json* sections = f.Raw("sections");
  f.Finish();
  // Rows are read against complete tables. With a channel or pattern missing, each row using it
  // would add an error that merely follows from the first.
  if (reader.errors.empty()) {
    const auto rows = reader.ReadOrder(order, sections);
    if (reader.errors.empty()) reader.Compile(rows);
  }
  error = synth::JoinErrors(reader.errors);
  if (!reader.errors.empty()) out.events.clear();
  return reader.errors.empty();
}

namespace {

// Renders one mono note of gate plus release samples. Volume is included, but velocity, pan and
// echo are left to the mixer, so RenderSong can share the result between events.
std::vector<float> RenderVoice(const Instrument& in, double frequency, int64_t gate, uint32_t seed) {
  const double rate = kSynthSampleRate;
  // Attack and release last at least 44 samples, about 1 ms, so that a setting of zero does not
  // click.
  const int64_t attackN = std::max<int64_t>(44, std::llround(in.attack * rate));
  const int64_t releaseN = std::max<int64_t>(44, std::llround(in.release * rate));
  const int64_t length = gate + releaseN;
  std::vector<float> out(static_cast<std::size_t>(length));

  std::vector<synth::Oscillator> oscs;
  std::vector<double> detuneRatio;
  for (int u = 0; u < in.unison; ++u) {
    // Spreads the copies evenly over detune cents, centred on the note: three copies with detune
    // 20 sit at -10, 0 and +10 cents. A single copy is not detuned, which also avoids dividing by
    // zero.
    const double spread = in.unison > 1 ? (static_cast<double>(u) / (in.unison - 1) - 0.5) * in.detune : 0.0;
    detuneRatio.push_back(std::exp2(spread / 1200.0));
    oscs.emplace_back(seed + static_cast<uint32_t>(u), in.unison > 1 ? std::fmod(u * 0.381966, 1.0) : 0.0);
  }
  synth::Rng noise(seed ^ 0x5bd1e995u);
  synth::Svf lowPass;
  synth::Svf highPass;
  if (in.highPass > 0.0f) highPass.Set(in.highPass, 0.0f);
  // Per-sample factor of an exponential decay, so decay is a time constant and not the time to
  // reach sustain. With sustain 0.5 the envelope is at about 0.68 after decay seconds. The inner
  // maximum keeps a decay of zero from dividing by zero.
  const double decayMul = std::exp(-1.0 / std::max(1.0, in.decay * rate));
  double decayLevel = 1.0;
  float level = 0.0f;
  const float gain = in.volume / static_cast<float>(in.unison);
  double f = frequency;
  float duty = in.duty;

  for (int64_t i = 0; i < length; ++i) {
    float env;
    if (i < gate) {
      if (i < attackN) {
        env = static_cast<float>(i) / static_cast<float>(attackN);
      } else {
        env = in.sustain + (1.0f - in.sustain) * static_cast<float>(decayLevel);
        decayLevel *= decayMul;
      }
      // Remembers the last value before the gate closes, so that the release starts from there. A
      // note half as long as its attack is released from about 0.5 instead of jumping to full
      // level.
      level = env;
    } else {
      // Falls from 1 towards 0 and is squared below, so halfway through the release a quarter of
      // the level is left.
      const float x = 1.0f - static_cast<float>(i - gate) / static_cast<float>(releaseN);
      env = level * x * x;
    }
    // Pitch, duty and filter move slowly next to the waveform: updating them every block
    // keeps the transcendental functions out of the per-sample work.
    if (i % kFilterBlock == 0) {
      const double t = static_cast<double>(i) / rate;
      double semis = 0.0;
      if (in.pitchEnv != 0.0f) semis += in.pitchEnv * std::exp(-t / in.pitchDecay);
      if (in.vibratoDepth > 0.0f && t > in.vibratoDelay) {
        // Vibrato fades in over 0.2 s, and its sine starts at zero when the delay is over, so the
        // pitch does not jump.
        const double fade = std::min(1.0, (t - in.vibratoDelay) / 0.2);
        semis +=
            fade * in.vibratoDepth * std::sin(2.0 * synth::kPi * in.vibratoSpeed * (t - in.vibratoDelay));
      }
      f = frequency * (semis != 0.0 ? std::exp2(semis / 12.0) : 1.0);
      if (in.pwmDepth > 0.0f)
        duty = in.duty + in.pwmDepth * static_cast<float>(std::sin(2.0 * synth::kPi * in.pwmSpeed * t));
      if (in.lowPass > 0.0f) {
        // filterEnv is in octaves and dies away over filterDecay: lowPass 500 with filterEnv 2
        // starts at 2000 Hz and sinks back to 500. This also runs for sample 0, so the filter is
        // set before its first Process call.
        const double cutoff = in.filterEnv != 0.0f
                                  ? in.lowPass * std::exp2(in.filterEnv * std::exp(-t / in.filterDecay))
                                  : in.lowPass;
        lowPass.Set(cutoff, in.resonance);
      }
    }
    float s = 0.0f;
    for (std::size_t u = 0; u < oscs.size(); ++u) s += oscs[u].Next(in.wave, f * detuneRatio[u], duty);
    // The noise is scaled up by the number of copies because gain divides by it; otherwise a
    // larger unison would make the noise quieter.
    if (in.noise > 0.0f)
      s = s * (1.0f - in.noise) + in.noise * noise.Signed() * static_cast<float>(in.unison);
    if (in.lowPass > 0.0f) s = lowPass.Process(s);
    if (in.highPass > 0.0f) {
      float high = 0.0f;
      highPass.Process(s, &high);
      s = high;
    }
    out[static_cast<std::size_t>(i)] = s * env * gain;
  }
  return out;
}

// A delay whose output feeds back into itself; in stereo each repeat crosses to the other side.
void RunEcho(const std::vector<float>& send, std::vector<float>& mix, int channels, int64_t frames,
             int64_t delay, float feedback, float level, bool cyclic) {
  // The delay must be at least one frame. In stereo the input is summed into the left line and the
  // right line is fed by the left's output alone, so one sound repeats left at level, right at
  // level times feedback, left at level times feedback squared, and so on.
  std::vector<float> lineL(static_cast<std::size_t>(delay), 0.0f);
  std::vector<float> lineR(static_cast<std::size_t>(delay), 0.0f);
  const std::size_t size = static_cast<std::size_t>(delay);
  const std::size_t n = static_cast<std::size_t>(frames);
  // Kept from one pass to the next, so that the second pass carries on exactly where the delay
  // line stood at the loop point.
  std::size_t pos = 0;
  // A looping song is echoed twice round: the first pass only fills the delay line with the
  // end of the song, so the echoes that spill over the loop point are heard at its start.
  const int passes = cyclic ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const float wet = pass == passes - 1 ? level : 0.0f;
    if (channels == 2) {
      for (std::size_t i = 0; i < n; ++i) {
        const float outL = lineL[pos];
        const float outR = lineR[pos];
        // Both outputs were read above because this frame overwrites both cells.
        lineL[pos] = 0.5f * (send[2 * i] + send[2 * i + 1]) + feedback * outR;
        lineR[pos] = feedback * outL;
        mix[2 * i] += wet * outL;
        mix[2 * i + 1] += wet * outR;
        if (++pos == size) pos = 0;
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const float out = lineL[pos];
        lineL[pos] = send[i] + feedback * out;
        mix[i] += wet * out;
        if (++pos == size) pos = 0;
      }
    }
  }
}

}  // namespace

// Expects a Song whose event instruments are valid indices, as ReadSong produces. A song without
// length gives an empty clip, which also keeps the wrap length below from being zero.
Pcm RenderSong(const Song& song) {
  Pcm pcm;
  pcm.channels = song.channels;
  pcm.loop = song.loop;
  if (song.lengthFrames <= 0) return pcm;
  const int ch = song.channels;

  // Music repeats itself: render each distinct note once and mix copies of it.
  std::map<std::tuple<int, int64_t, uint32_t>, std::vector<float>> voices;
  // One clip per instrument, since a one-shot sounds the same whatever note or gate the event has.
  // An empty vector means not rendered yet.
  std::vector<std::vector<float>> oneShots(song.instruments.size());
  auto voiceFor = [&](const SongEvent& e) -> const std::vector<float>& {
    const Instrument& in = song.instruments[static_cast<std::size_t>(e.instrument)];
    if (in.oneShot) {
      auto& v = oneShots[static_cast<std::size_t>(e.instrument)];
      if (v.empty()) {
        v = RenderSfx(in.sfx);
        for (float& s : v) s *= in.volume;
      }
      return v;
    }
    // Velocity and pan are applied while mixing and so are not part of the key. The frequency is
    // compared by its bits, so just exactly equal pitches share a voice.
    const auto key = std::make_tuple(e.instrument, e.gate, BitCast<uint32_t>(e.frequency));
    auto it = voices.find(key);
    if (it == voices.end()) {
      it = voices.emplace(key, RenderVoice(in, e.frequency, e.gate, in.seed)).first;
    }
    return it->second;
  };

  // Releases and one-shots may ring on past the last step, so the latest voice end sets the
  // length. This loop also fills the voice cache for the mixing loop.
  int64_t end = song.lengthFrames;
  for (const SongEvent& e : song.events)
    end = std::max<int64_t>(end, e.start + static_cast<int64_t>(voiceFor(e).size()));
  int64_t echoTail = 0;
  const bool echo = song.echoLevel > 0.0f && song.echoDelayFrames > 0;
  if (echo && !song.loop) {
    // Counts repeats until the echo has fallen by 60 dB. Feedback 0.5 gives 9.97, rounded up to
    // 10, plus one: 11. The tail is then capped at ten seconds, since feedback 0.9 would need 67
    // repeats.
    const double repeats =
        song.echoFeedback > 0.0f ? std::ceil(std::log(1e-3) / std::log(song.echoFeedback)) + 1.0 : 1.0;
    echoTail = std::min<int64_t>(static_cast<int64_t>(repeats) * song.echoDelayFrames, 10 * kSynthSampleRate);
  }
  const int64_t frames = song.loop ? song.lengthFrames : end + echoTail;
  std::vector<float> mix(static_cast<std::size_t>(frames * ch), 0.0f);
  std::vector<float> send(echo ? mix.size() : 0, 0.0f);

  // Without looping, the buffer already reaches past every voice's end, so no voice is split
  // below.
  const int64_t wrap = song.loop ? song.lengthFrames : frames;
  for (const SongEvent& e : song.events) {
    const Instrument& in = song.instruments[static_cast<std::size_t>(e.instrument)];
    const std::vector<float>& v = voiceFor(e);
    // Equal-power panning: -1 to 1 maps to 0 to 90 degrees, and the centre gives both sides about
    // 0.707. In mono the pan is ignored.
    const float angle = static_cast<float>((in.pan + 1.0) * synth::kPi / 4.0);
    const float gl = ch == 2 ? std::cos(angle) * e.velocity : e.velocity;
    const float gr = std::sin(angle) * e.velocity;
    const float sendGain = echo ? in.echo : 0.0f;
    // The tail of what still rings at the loop point belongs to the loop's start, so the voice
    // is mixed in pieces that wrap round.
    std::size_t done = 0;
    int64_t frame = e.start % wrap;
    while (done < v.size()) {
      // Each piece ends at the loop point at the latest. With a loop of 100 frames, a voice of 250
      // starting at 80 is mixed as 20, 100, 100 and 30 frames; a voice longer than the loop
      // overlaps itself.
      const std::size_t n = std::min<std::size_t>(v.size() - done, static_cast<std::size_t>(wrap - frame));
      const float* __restrict src = v.data() + done;
      float* __restrict out = mix.data() + static_cast<std::size_t>(frame) * static_cast<std::size_t>(ch);
      if (ch == 2) {
        for (std::size_t i = 0; i < n; ++i) {
          out[2 * i] += src[i] * gl;
          out[2 * i + 1] += src[i] * gr;
        }
      } else {
        for (std::size_t i = 0; i < n; ++i) out[i] += src[i] * gl;
      }
      // The echo input is taken after velocity and pan, and wraps in the same pieces as the dry
      // sound.
      if (sendGain > 0.0f) {
        float* __restrict to = send.data() + static_cast<std::size_t>(frame) * static_cast<std::size_t>(ch);
        const float sl = gl * sendGain;
        const float sr = gr * sendGain;
        if (ch == 2) {
          for (std::size_t i = 0; i < n; ++i) {
            to[2 * i] += src[i] * sl;
            to[2 * i + 1] += src[i] * sr;
          }
        } else {
          for (std::size_t i = 0; i < n; ++i) to[i] += src[i] * sl;
        }
      }
      done += n;
      frame = 0;
    }
  }
  if (echo)
    RunEcho(send, mix, ch, frames, song.echoDelayFrames, song.echoFeedback, song.echoLevel, song.loop);

  // Comes after the echo so that the echo counts towards the peak, and before trimming because the
  // threshold below is relative to full scale.
  NormalizePeak(mix, song.peakDb);
  int64_t kept = frames;
  if (!song.loop) {
    // Echo repeats and releases below -60 dBFS are inaudible: the clip ends where they start.
    const float floor = 0.001f;
    std::size_t last = 0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
      if (std::fabs(mix[i]) > floor) last = i;
    }
    // last is a sample index, so it is divided by the channel count to get a frame. Another 10 ms
    // are kept after it, as far as the buffer reaches. A looping clip skips all this because its
    // length must stay exact.
    kept = std::min<int64_t>(frames, static_cast<int64_t>(last) / ch + 1 + kSynthSampleRate / 100);
    mix.resize(static_cast<std::size_t>(kept * ch));
    // Fades the last 441 frames, or the whole clip if it is shorter. The loop runs backwards from
    // the end, so i = 0 makes the final frame exactly zero.
    const int64_t fade = std::min<int64_t>(441, kept);
    for (int64_t i = 0; i < fade; ++i) {
      const float g = static_cast<float>(i) / static_cast<float>(fade);
      for (int c = 0; c < ch; ++c) mix[static_cast<std::size_t>((kept - 1 - i) * ch + c)] *= g;
    }
  }
  pcm.samples = FloatToPcm16(mix);
  return pcm;
}

}  // namespace tw
