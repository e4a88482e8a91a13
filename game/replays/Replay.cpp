/*
 * Packs a recorded run into a compressed byte string and unpacks it again, checking ranges on the
 * way in. Encode writes the JSON header, the movement columns and the event records into one
 * payload and deflates it behind a short plain prefix. Decode goes the same way back: Inflate,
 * ParseHeaderJson, ReadHeader, then Reader over the binary rest. The header has to come first
 * because its step count bounds the inputs after it. Writer and reader share no description of the
 * layout, so a change to one needs the same change in the other.
 */
#include "game/replays/Replay.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <zlib.h>

#include "engine/core/JsonText.h"

namespace {

// 13 bytes: the magic at 0 to 7, the format at 8, the length at 9 to 12. Inflate uses the offsets
// 8 and 9 directly, so they must move with this sum.
constexpr size_t kPrefix = 8 + 1 + 4;  // magic, format, payload length
// More inputs than any run can consume: a file claiming more is refused before anything is made.
constexpr uint32_t kMaxEvents = 1u << 20;
constexpr uint32_t kMaxSteps = 60u * 60u * 60u * 24u;  // a day of play
// 4 MiB, half of what a whole payload may take. It bounds how much DecodeHeader inflates on the
// word of a length field.
constexpr size_t kMaxHeaderBytes = 4u << 20;

// Writes the low byte first whatever the machine's own byte order: 0x0102 becomes 02 01 00 00.
// GetU32 and Reader::U32 undo it.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Seven bits to a byte, lowest group first, with the top bit set while more follow. 300 becomes AC
// 02: its low seven bits are 2C, marked as continued, and the rest is 2. Values below 128 take one
// byte, which is why steps are stored as gaps.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Folds the sign into the lowest bit, so that 0, -1, 1, -2 become 0, 1, 2, 3. A small negative
// value then stays one varint byte, where its plain 64-bit form would take ten.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
// The low bit chooses the sign: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Reads what the payload holds, never past its end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool U8(uint8_t& v) {
    if (at_ >= bytes_.size()) return false;
    v = static_cast<uint8_t>(bytes_[at_++]);
    return true;
  }
  bool U32(uint32_t& v) {
    // Written as a subtraction because at_ never passes the size, so it cannot wrap, whereas at_ +
    // n in the same test in Bytes could for a large n.
    if (bytes_.size() - at_ < 4) return false;
    v = 0;
    // The inner cast to an unsigned byte matters where char is signed: 0x80 would otherwise spread
    // its sign over the higher bytes.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_++])) << (8 * i);
    return true;
  }
  bool Varint(uint64_t& v) {
    v = 0;
    // Shifts run from 0 to 63, so at most ten bytes are taken; a tenth that still claims a
    // successor ends the loop and fails.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = 0;
      if (!U8(b)) return false;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool Bytes(size_t n, std::string_view& out) {
    if (bytes_.size() - at_ < n) return false;
    // A view into the payload, not a copy: it is good for as long as the payload string lives
    // unchanged.
    out = bytes_.substr(at_, n);
    at_ += n;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

uint32_t GetU32(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + static_cast<size_t>(i)])) << (8 * i);
  return v;
}

// Lower-case digits without prefix or leading zeros: 255 becomes "ff". 64 bits need at most 16
// digits. to_chars writes no terminator, so the string is built from the end it returns.
std::string Hex(uint64_t v) {
  char text[17];
  const auto end = std::to_chars(text, text + sizeof text, v, 16).ptr;
  return std::string(text, end);
}

bool FromHex(const nlohmann::json& j, uint64_t& out) {
  if (!j.is_string()) return false;
  const std::string& s = j.get_ref<const std::string&>();
  // Up to 16 digits always fit 64 bits. The test of `end` below refuses text with anything after
  // the digits, such as "12xy".
  if (s.empty() || s.size() > 16) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return ec == std::errc() && end == s.data() + s.size();
}

// Checks the start of a file and inflates its payload, or as much of it as `want` asks for
// (0: all of it, which must then be exactly the length the file gives).
bool Inflate(std::string_view bytes, size_t want, std::string& payload, std::string& error) {
  if (bytes.size() < Replay::kMagic.size() || bytes.substr(0, Replay::kMagic.size()) != Replay::kMagic) {
    error = "not a replay file";
    return false;
  }
  if (bytes.size() < kPrefix) {
    error = "the replay file is cut short";
    return false;
  }
  if (static_cast<uint8_t>(bytes[8]) != Replay::kFormat) {
    error = "the replay file is of another format (" + std::to_string(static_cast<uint8_t>(bytes[8])) +
            "; this game reads format " + std::to_string(Replay::kFormat) + ")";
    return false;
  }
  const uint32_t length = GetU32(bytes, 9);
  // Tested before the buffer is sized from it, so a false length cannot ask for more than
  // kMaxPayloadBytes.
  if (length > Replay::kMaxPayloadBytes) {
    error = "the replay file claims more than any run records";
    return false;
  }
  // A partial read never asks for more than the file claims: want 504 of a payload of 300 gives
  // 300, and the caller has to notice the shortfall.
  const size_t target = want == 0 ? length : std::min<size_t>(want, length);
  payload.assign(target, '\0');
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = "cannot start decompressing";
    return false;
  }
  const std::string_view packed = bytes.substr(kPrefix);
  // zlib declares its input pointer without const, but inflate only reads through it.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(payload.data());
  z.avail_out = static_cast<uInt>(payload.size());
  // The loop stops at a full buffer, at the end of the stream or at an error. Input that runs out
  // gives Z_BUF_ERROR, so a short file cannot keep it spinning.
  int rc = Z_OK;
  while (rc == Z_OK && z.avail_out > 0) rc = inflate(&z, Z_NO_FLUSH);
  const size_t got = payload.size() - z.avail_out;
  // A whole read must end the stream exactly where the payload ends, with nothing after it.
  if (want == 0 && rc == Z_OK && z.avail_in > 0) {
    // The buffer can be full before inflate has taken in the stream's closing bytes. One spare
    // byte of output lets it go on to Z_STREAM_END; if that byte gets filled, the stream holds
    // more than the stated length and counts as damaged.
    unsigned char extra = 0;
    z.next_out = &extra;
    z.avail_out = 1;
    rc = inflate(&z, Z_NO_FLUSH);
    if (z.avail_out == 0) rc = Z_DATA_ERROR;
  }
  // Input still unread once the stream has ended is what the file carries after it.
  const uInt left = z.avail_in;
  inflateEnd(&z);
  // Z_BUF_ERROR is left out of this list on purpose of the message: it means missing input, which
  // the two tests below report as cut short.
  if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
    error = "the replay file is damaged";
    return false;
  }
  if (got < target) {
    error = "the replay file is cut short";
    return false;
  }
  // Only a whole read can demand the stream's end, and with it zlib's checksum. A partial read
  // normally stops in mid-stream, so its bytes are not covered by that check.
  if (want == 0 && (rc != Z_STREAM_END || left != 0)) {
    error = rc == Z_STREAM_END ? "the replay file has bytes after its end" : "the replay file is cut short";
    return false;
  }
  return true;
}

// On success `used` is 4 + the header's length, the offset where the movement count begins.
bool ParseHeaderJson(std::string_view payload, nlohmann::json& header, size_t& used, std::string& error) {
  if (payload.size() < 4) {
    error = "the replay file is cut short";
    return false;
  }
  const uint32_t length = GetU32(payload, 0);
  // The subtraction relies on the size test above; with fewer than four bytes it would wrap to a
  // huge number.
  if (length > kMaxHeaderBytes || length > payload.size() - 4) {
    error = length > kMaxHeaderBytes ? "the replay's header is too large" : "the replay file is cut short";
    return false;
  }
  std::string parseError;
  std::optional<nlohmann::json> parsed = tw::ParseJsonText(payload.substr(4, length), parseError, false, 16);
  if (!parsed || !parsed->is_object()) {
    error = "the replay's header is damaged" + (parseError.empty() ? std::string() : ": " + parseError);
    return false;
  }
  header = std::move(*parsed);
  used = 4 + length;
  return true;
}

}  // namespace

nlohmann::json Replay::Header() const {
  nlohmann::json h;
  h["format"] = kFormat;
  h["version"] = version;
  h["content"] = content;
  if (!mods.empty()) {
    nlohmann::json list = nlohmann::json::array();
    for (const mods::ActiveMod& m : mods) list.push_back({{"id", m.id}, {"version", m.version}, {"hash", m.hash}});
    h["mods"] = {{"set", modSet}, {"mods", std::move(list)}};
  }
  // 64-bit values go out as hex text, the form FromHex requires. It also survives tools that hold
  // JSON numbers as doubles, which are exact only up to 2^53.
  h["seed"] = Hex(seed);
  h["character"] = character;
  h["map"] = map;
  h["hard"] = hard;
  h["settings"] = {{"choiceDelay", choiceDelay}, {"debug", debug}, {"developer", developer},
                   {"invincible", invincible}, {"bot", bot}};
  // Skips slot 0, so 16 levels are stored and upgrade 1 comes first. ReadHeader puts entry i back
  // at i + 1.
  h["upgrades"] = std::vector<int>(upgrades.begin() + 1, upgrades.end());
  h["windowed"] = windowed;
  h["recorded"] = recorded;
  h["steps"] = steps;
  h["origin"] = {{"time", origin.time},
                 {"unscaledTime", origin.unscaledTime},
                 {"deltaTime", origin.deltaTime},
                 {"unscaledDeltaTime", origin.unscaledDeltaTime},
                 {"timeScale", origin.timeScale},
                 {"frameCount", origin.frameCount},
                 {"random", {Hex(origin.random.s[0]), Hex(origin.random.s[1]), Hex(origin.random.s[2]), Hex(origin.random.s[3])}}};
  h["summary"] = summary;
  return h;
}

// Fields are assigned as they pass, so a failure leaves the object partly overwritten. Keys it
// does not know are ignored, and "format" is left to Decode. Adding a required field here makes
// files without it unreadable.
bool Replay::ReadHeader(const nlohmann::json& h, std::string& error) {
  auto fail = [&error](const char* field) {
    error = std::string("the replay's header has no valid \"") + field + "\"";
    return false;
  };
  // `most` counts bytes, not characters, and a text of exactly that size still passes.
  auto text = [&h](const char* key, std::string& out, size_t most) {
    const auto it = h.find(key);
    if (it == h.end() || !it->is_string() || it->get_ref<const std::string&>().size() > most) return false;
    out = *it;
    return true;
  };
  if (!text("version", version, 64)) return fail("version");
  if (!text("content", content, 256)) return fail("content");
  // No "mods": a run without mods (and every file from before they were named).
  mods.clear();
  modSet.clear();
  if (const auto m = h.find("mods"); m != h.end()) {
    if (!m->is_object()) return fail("mods");
    const auto set = m->find("set");
    const auto list = m->find("mods");
    if (set == m->end() || !set->is_string() || set->get_ref<const std::string&>().size() > 64) return fail("mods");
    // An empty list is refused because Header leaves "mods" out altogether when there are none.
    if (list == m->end() || !list->is_array() || list->empty() || list->size() > kMaxMods) return fail("mods");
    modSet = *set;
    for (const nlohmann::json& e : *list) {
      if (!e.is_object()) return fail("mods");
      mods::ActiveMod mod;
      auto field = [&e](const char* key, std::string& out, size_t most) {
        const auto it = e.find(key);
        if (it == e.end() || !it->is_string() || it->get_ref<const std::string&>().size() > most) return false;
        out = *it;
        return true;
      };
      if (!field("id", mod.id, 128) || mod.id.empty() || !field("version", mod.version, 64) || !field("hash", mod.hash, 64)) {
        return fail("mods");
      }
      mods.push_back(std::move(mod));
    }
  }
  if (!h.contains("seed") || !FromHex(h["seed"], seed)) return fail("seed");
  if (!text("character", character, 64)) return fail("character");
  if (!text("map", map, 64)) return fail("map");
  if (!h.contains("hard") || !h["hard"].is_boolean()) return fail("hard");
  hard = h["hard"];
  const auto s = h.find("settings");
  if (s == h.end() || !s->is_object()) return fail("settings");
  const auto delay = s->find("choiceDelay");
  // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
  if (delay == s->end() || !delay->is_number() || !(delay->get<double>() >= 0 && delay->get<double>() <= 1)) return fail("choiceDelay");
  choiceDelay = delay->get<float>();
  // Pairs each key with the address of its member, so a failure can name the very key that was
  // wrong.
  for (auto [key, field] : {std::pair{"debug", &debug}, std::pair{"developer", &developer}, std::pair{"invincible", &invincible}}) {
    const auto it = s->find(key);
    if (it == s->end() || !it->is_boolean()) return fail(key);
    *field = *it;
  }
  const auto b = s->find("bot");
  if (b == s->end() || !b->is_string() || b->get_ref<const std::string&>().size() > 32) return fail("bot");
  bot = *b;
  const auto u = h.find("upgrades");
  if (u == h.end() || !u->is_array() || u->size() != kUpgrades - 1) return fail("upgrades");
  upgrades[0] = 0;
  for (size_t i = 0; i + 1 < kUpgrades; ++i) {
    const nlohmann::json& v = (*u)[i];
    // The range is tested at 64 bits, before narrowing: 4294967297 is refused here instead of
    // turning into 1 as an int.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 1000) return fail("upgrades");
    upgrades[i + 1] = v.get<int>();
  }
  if (!h.contains("windowed") || !h["windowed"].is_boolean()) return fail("windowed");
  windowed = h["windowed"];
  if (!text("recorded", recorded, 64)) return fail("recorded");
  const auto st = h.find("steps");
  // The JSON parser marks whole numbers without a sign as unsigned, so -1 and 1.0 both fail. The
  // bound keeps the value within 32 bits.
  if (st == h.end() || !st->is_number_unsigned() || st->get<uint64_t>() > kMaxSteps) return fail("steps");
  steps = st->get<uint32_t>();
  const auto o = h.find("origin");
  if (o == h.end() || !o->is_object()) return fail("origin");
  auto number = [&o](const char* key, double& out, double lo, double hi) {
    const auto it = o->find(key);
    if (it == o->end() || !it->is_number()) return false;
    out = it->get<double>();
    return out >= lo && out <= hi;
  };
  // These three are float members, so they are read and range-checked as doubles first and
  // narrowed once all have passed.
  double dt = 0, udt = 0, scale = 0;
  if (!number("time", origin.time, 0, 1e9) || !number("unscaledTime", origin.unscaledTime, 0, 1e9) ||
      !number("deltaTime", dt, 0, 1) || !number("unscaledDeltaTime", udt, 0, 1) || !number("timeScale", scale, 0, 100)) {
    return fail("origin");
  }
  origin.deltaTime = static_cast<float>(dt);
  origin.unscaledDeltaTime = static_cast<float>(udt);
  origin.timeScale = static_cast<float>(scale);
  const auto fc = o->find("frameCount");
  if (fc == o->end() || !fc->is_number_unsigned()) return fail("origin");
  origin.frameCount = fc->get<uint64_t>();
  const auto r = o->find("random");
  if (r == o->end() || !r->is_array() || r->size() != 4) return fail("origin");
  for (size_t i = 0; i < 4; ++i) {
    if (!FromHex((*r)[i], origin.random.s[i])) return fail("origin");
  }
  const auto sum = h.find("summary");
  if (sum == h.end() || !sum->is_object()) return fail("summary");
  summary = *sum;
  return true;
}

// Payload order: header length, header, move count, step gaps, low heading bytes, high heading
// bytes, lengths, event count, events. Steps must not decrease within moves or within events. The
// gaps are unsigned, so step 5 after step 7 would become 4294967294, which Decode refuses as past
// the end.
std::string Replay::Encode() const {
  std::string payload;
  const std::string header = Header().dump();
  PutU32(payload, static_cast<uint32_t>(header.size()));
  payload += header;
  // The movement in columns (step gaps, then each axis as the change from the one before), which
  // the compressor packs far better than records.
  PutU32(payload, static_cast<uint32_t>(moves.size()));
  uint32_t step = 0;
  for (const RunTape::Move& m : moves) {
    // Steps 10, 12, 12 are stored as 10, 2, 0.
    PutVarint(payload, m.step - step);
    step = m.step;
  }
  // The heading as its turn from the one before (low bytes, then high bytes, which keeps the
  // small turns together), then the lengths.
  for (int half = 0; half < 2; ++half) {
    // Starts again at 0 for each half, so both passes compute the same turns and their bytes
    // belong together.
    uint16_t last = 0;
    for (const RunTape::Move& m : moves) {
      // kHeadings is added first because the remainder of a negative number is negative in C++.
      // Going from heading 5 to 2 gives kHeadings - 3, a turn forward round the circle.
      const auto d = static_cast<uint16_t>((m.heading - last + RunTape::kHeadings) % RunTape::kHeadings);
      payload.push_back(static_cast<char>(half == 0 ? d & 0xFF : d >> 8));
      last = m.heading;
    }
  }
  for (const RunTape::Move& m : moves) payload.push_back(static_cast<char>(m.length));
  PutU32(payload, static_cast<uint32_t>(events.size()));
  // The events count their gaps from step 0 again, independent of the movement.
  step = 0;
  for (const RunTape::Event& e : events) {
    PutVarint(payload, e.step - step);
    step = e.step;
    payload.push_back(static_cast<char>(e.kind));
    PutVarint(payload, ZigZag(e.value));
    // The root is a fixed array ended by a zero; the text before that zero is stored, with its
    // length in front.
    const size_t rootLength = std::find(e.root.begin(), e.root.end(), '\0') - e.root.begin();
    payload.push_back(static_cast<char>(rootLength));
    payload.append(e.root.data(), rootLength);
    payload.push_back(static_cast<char>(e.depth));
    // Only the first `depth` entries of the path are written; Decode reads the same number.
    for (int i = 0; i < e.depth; ++i) PutVarint(payload, e.path[static_cast<size_t>(i)]);
  }

  // The upper bound for any input of this size. compress2 takes it as the room available and
  // replaces it with the size used, to which the string is then trimmed.
  uLongf packedSize = compressBound(static_cast<uLong>(payload.size()));
  std::string out(kMagic);
  out.push_back(static_cast<char>(kFormat));
  // The uncompressed length: Inflate sizes its buffer by it and, on a whole read, holds the stream
  // to exactly that.
  PutU32(out, static_cast<uint32_t>(payload.size()));
  const size_t at = out.size();
  out.resize(at + packedSize);
  compress2(reinterpret_cast<Bytef*>(out.data() + at), &packedSize, reinterpret_cast<const Bytef*>(payload.data()),
            static_cast<uLong>(payload.size()), Z_BEST_COMPRESSION);
  out.resize(at + packedSize);
  return out;
}

bool Replay::DecodeHeader(std::string_view bytes, nlohmann::json& header, std::string& error) {
  // The header's length first, then as much as it says (bounded).
  std::string start;
  if (!Inflate(bytes, 4, start, error)) return false;
  const uint32_t length = GetU32(start, 0);
  if (length > kMaxHeaderBytes) {
    error = "the replay's header is too large";
    return false;
  }
  std::string payload;
  // Inflates from the beginning again, as Inflate keeps nothing between calls. A header of 500
  // bytes asks for 504, its length field included, and the inputs behind it are not unpacked in
  // full.
  if (!Inflate(bytes, 4 + static_cast<size_t>(length), payload, error)) return false;
  size_t used = 0;
  return ParseHeaderJson(payload, header, used, error);
}

bool Replay::Decode(std::string_view bytes, Replay& out, std::string& error) {
  if (bytes.size() > kMaxFileBytes) {
    error = "the replay file is larger than any run records";
    return false;
  }
  std::string payload;
  if (!Inflate(bytes, 0, payload, error)) return false;
  nlohmann::json header;
  size_t used = 0;
  if (!ParseHeaderJson(payload, header, used, error)) return false;
  const auto format = header.find("format");
  // The format stands in the prefix and in the header, and both must be kFormat.
  if (format == header.end() || !format->is_number_unsigned() || format->get<uint64_t>() != kFormat) {
    error = "the replay's header names another format";
    return false;
  }
  // Must run before the inputs are read: out.steps limits the move count and each step below.
  if (!out.ReadHeader(header, error)) return false;

  Reader r(std::string_view(payload).substr(used));
  auto cut = [&error] {
    error = "the replay's inputs are cut short or damaged";
    return false;
  };
  uint32_t moveCount = 0;
  if (!r.U32(moveCount)) return cut();
  // Steps 0 to out.steps give steps + 1 places for a move. The test comes before the vector is
  // sized from the count.
  if (moveCount > out.steps + 1u) {
    error = "the replay holds more movement than steps";
    return false;
  }
  out.moves.assign(moveCount, {});
  uint64_t step = 0;
  for (RunTape::Move& m : out.moves) {
    uint64_t gap = 0;
    if (!r.Varint(gap)) return cut();
    step += gap;
    if (step > out.steps) {
      error = "the replay's inputs run past its end";
      return false;
    }
    m.step = static_cast<uint32_t>(step);
  }
  // All low bytes come before the first high byte, so they are held here until their other halves
  // arrive.
  std::vector<uint8_t> low(moveCount);
  for (uint8_t& b : low) {
    if (!r.U8(b)) return cut();
  }
  uint32_t heading = 0;
  for (size_t i = 0; i < out.moves.size(); ++i) {
    uint8_t high = 0;
    if (!r.U8(high)) return cut();
    const uint32_t turn = low[i] | (static_cast<uint32_t>(high) << 8);
    if (turn >= RunTape::kHeadings) {
      error = "the replay's movement is out of range";
      return false;
    }
    // Adds up the turns from heading 0, the same start Encode uses. A wrong turn would shift every
    // heading after it.
    heading = (heading + turn) % RunTape::kHeadings;
    out.moves[i].heading = static_cast<uint16_t>(heading);
  }
  for (RunTape::Move& m : out.moves) {
    if (!r.U8(m.length)) return cut();
    if (m.length > RunTape::kLengths) {
      error = "the replay's movement is out of range";
      return false;
    }
  }
  uint32_t eventCount = 0;
  if (!r.U32(eventCount)) return cut();
  if (eventCount > kMaxEvents) {
    error = "the replay holds more inputs than any run consumes";
    return false;
  }
  out.events.clear();
  // Reserves for at most 65536 events whatever count the file claims; beyond that the vector grows
  // with events that were really read.
  out.events.reserve(std::min<uint32_t>(eventCount, 1u << 16));
  step = 0;
  for (uint32_t i = 0; i < eventCount; ++i) {
    RunTape::Event e;
    uint64_t gap = 0, value = 0;
    uint8_t kind = 0, rootLength = 0, depth = 0;
    std::string_view root;
    if (!r.Varint(gap) || !r.U8(kind) || !r.Varint(value) || !r.U8(rootLength)) return cut();
    step += gap;
    if (step > out.steps) {
      error = "the replay's inputs run past its end";
      return false;
    }
    // Kinds run from 1 to kLastKind, so 0 is refused too.
    if (kind == 0 || kind > RunTape::kLastKind) {
      error = "the replay holds an input of an unknown kind (" + std::to_string(kind) + ")";
      return false;
    }
    const int64_t v = UnZigZag(value);
    // Tested while still 64 bits wide, before the cast to int16_t below, and before the root's
    // bytes are fetched and copied.
    if (v < INT16_MIN || v > INT16_MAX || rootLength >= RunTape::kRootName) {
      error = "the replay holds an input out of range";
      return false;
    }
    if (!r.Bytes(rootLength, root) || !r.U8(depth)) return cut();
    // Bounds the loop that writes into e.path.
    if (depth > RunTape::kMaxDepth) {
      error = "the replay holds an input out of range";
      return false;
    }
    for (int d = 0; d < depth; ++d) {
      uint64_t index = 0;
      if (!r.Varint(index)) return cut();
      if (index > UINT16_MAX) {
        error = "the replay holds an input out of range";
        return false;
      }
      e.path[static_cast<size_t>(d)] = static_cast<uint16_t>(index);
    }
    e.step = static_cast<uint32_t>(step);
    e.kind = static_cast<RunTape::Kind>(kind);
    e.value = static_cast<int16_t>(v);
    std::memcpy(e.root.data(), root.data(), root.size());
    e.depth = depth;
    out.events.push_back(e);
  }
  // The counts must use up the payload exactly; bytes left over mean that they and the data
  // disagree.
  if (!r.AtEnd()) {
    error = "the replay has bytes after its inputs";
    return false;
  }
  return true;
}
