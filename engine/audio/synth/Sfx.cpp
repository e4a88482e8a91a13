/*
 * Synthesises sound effects from parameters: JSON is read into voices, each voice is rendered to
 * float samples, and a clip mixes its voices into 16-bit PCM. RenderSfx works sample by sample in
 * a fixed order: pitch, oscillator, phaser, low-pass, high-pass, then envelope and volume, with a
 * fade at the end. The readers collect errors in a list instead of stopping at the first. They
 * also check value ranges and step order, which RenderSfx relies on without testing, so parameters
 * built in code must keep to the same limits.
 */
#include "engine/audio/synth/Sfx.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tw {

namespace {
constexpr float kMinAttack = 0.001f;
constexpr float kMaxSeconds = 20.0f;
// Filter coefficients are refreshed this often while a cutoff sweeps: fine enough to be
// inaudible, and it keeps the tangent out of the per-sample loop.
constexpr int kFilterBlock = 16;
constexpr int kControlBlock = 8;
// Every effect ends on this fade, so a cut-off or a zero decay never leaves a click.
constexpr int kEndFadeSamples = 88;

// Counts back from the end: the final sample is multiplied by 0, the one before by 1/88, the 88th
// from the end by 87/88. A shorter sound fades over its whole length, and an empty one is left
// alone because n is 0.
void FadeEnd(std::vector<float>& s) {
  const std::size_t n = std::min<std::size_t>(kEndFadeSamples, s.size());
  for (std::size_t i = 0; i < n; ++i) {
    s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
  }
}
}  // namespace

float SfxDuration(const SfxParams& p) {
  return std::min(kMaxSeconds, std::max(p.attack, kMinAttack) + p.sustain + p.decay);
}

std::vector<float> RenderSfx(const SfxParams& p) {
  const double rate = kSynthSampleRate;
  // At least one sample, so the envelope's division by attackN never meets zero.
  const int attackN = std::max(1, static_cast<int>(std::lround(std::max(p.attack, kMinAttack) * rate)));
  const int sustainN = static_cast<int>(std::lround(p.sustain * rate));
  const int decayN = static_cast<int>(std::lround(p.decay * rate));
  const int total = std::min(attackN + sustainN + decayN, static_cast<int>(kMaxSeconds * rate));
  std::vector<float> out(static_cast<std::size_t>(total), 0.0f);

  synth::Oscillator osc(p.seed);
  synth::Svf lowPass;
  synth::Svf highPass;
  constexpr int kPhaserSize = 4096;  // ~93 ms, more than any sensible phaser delay
  std::array<float, kPhaserSize> phaser{};
  int phaserPos = 0;

  double octave = 0.0;
  double slide = p.slide;
  std::size_t arpIndex = 0;
  float arpSemitones = 0.0f;
  const int repeatN = p.repeat > 0.0f ? std::max(1, static_cast<int>(std::lround(p.repeat * rate))) : 0;
  int sinceRepeat = 0;
  double freq = p.startFrequency;
  float decayFrom = 1.0f;
  float decayTo = 1.0f;

  for (int i = 0; i < total; ++i) {
    const double t = i / rate;
    // A repeat restarts the pitch movement and the duty sweep alone. The envelope, vibrato, phaser
    // and filter sweeps run on i or t and carry on across it, and the oscillator keeps its state.
    if (repeatN > 0 && sinceRepeat >= repeatN) {
      sinceRepeat = 0;
      octave = 0.0;
      slide = p.slide;
      arpIndex = 0;
      arpSemitones = 0.0f;
    }
    const double local = sinceRepeat / rate;
    ++sinceRepeat;

    // The rate changes first, then the octave offset adds it up. A steady slide of -2 for half a
    // second gives octave = -1, which takes 440 Hz to 220.
    slide += p.deltaSlide / rate;
    octave += slide / rate;
    // The counter has just been raised, so 1 marks the first sample of the effect or of a repeat,
    // where the pitch must be recomputed at once.
    bool jumped = sinceRepeat == 1;
    // Several steps may fall due in one sample; the last one wins, since each replaces the offset.
    // The index only moves forward between repeats, so the steps must be sorted by time.
    while (arpIndex < p.arpeggio.size() && local >= p.arpeggio[arpIndex].time) {
      arpSemitones = p.arpeggio[arpIndex].semitones;
      ++arpIndex;
      jumped = true;
    }
    // Slides and vibrato are smooth enough to follow every few samples; jumps are exact.
    if (jumped || i % kControlBlock == 0) {
      double semis = arpSemitones;
      if (p.vibratoDepth > 0.0f) semis += p.vibratoDepth * std::sin(2.0 * synth::kPi * p.vibratoSpeed * t);
      freq = p.startFrequency * std::exp2(octave + semis / 12.0);
      // Tested on the pitch with vibrato and arpeggio included. The buffer is cut to the i samples
      // already written, so a start below the limit gives an empty result.
      if (p.minFrequency > 0.0f && freq < p.minFrequency) {
        out.resize(static_cast<std::size_t>(i));
        break;
      }
    }
    const float duty = std::clamp(p.duty + p.dutySweep * static_cast<float>(local), 0.02f, 0.98f);
    float s = osc.Next(p.wave, std::min(freq, 20000.0), duty);

    float env;
    if (i < attackN) {
      // Rising to the punch level itself: a jump at the end of the attack would click.
      env = (1.0f + p.punch) * static_cast<float>(i) / attackN;
    } else if (i < attackN + sustainN) {
      const float x = static_cast<float>(i - attackN) / static_cast<float>(sustainN);
      // With punch 0.5 the attack climbs to 1.5 and the hold falls from there towards 1.
      env = 1.0f + p.punch * (1.0f - x);
    } else {
      // The curve is evaluated every few samples and followed in straight lines between.
      const int k = i - attackN - sustainN;
      // At k = 13 the segment runs from 8 to 16 and the level lies 5/8 of the way along. k = 0
      // starts a segment, so both ends are set before their first use; an end past decayN counts
      // as 0.
      const int from = k - k % kControlBlock;
      auto curve = [&](int at) {
        const float x = decayN > 0 ? static_cast<float>(at) / static_cast<float>(decayN) : 1.0f;
        return p.decayCurve == 1.0f ? std::max(0.0f, 1.0f - x)
                                    : std::pow(std::max(0.0f, 1.0f - x), p.decayCurve);
      };
      if (k == from) {
        decayFrom = curve(from);
        decayTo = curve(from + kControlBlock);
      }
      env = decayFrom + (decayTo - decayFrom) * static_cast<float>(k - from) / kControlBlock;
    }

    if (p.phaserOffset > 0.0f || p.phaserSweep != 0.0f) {
      const double ms = std::clamp(p.phaserOffset + p.phaserSweep * t, 0.0, 80.0);
      const int delay = static_cast<int>(ms * rate / 1000.0);
      phaser[static_cast<std::size_t>(phaserPos)] = s;
      // The current sample is stored before the read, so a delay of 0 leaves s unchanged. Adding
      // kPhaserSize keeps the index from going negative: position 10 with delay 100 reads slot
      // 4006. Slots not yet written hold silence.
      s = 0.5f * (s + phaser[static_cast<std::size_t>((phaserPos - delay + kPhaserSize) % kPhaserSize)]);
      phaserPos = (phaserPos + 1) % kPhaserSize;
    }
    if (p.lowPass > 0.0f) {
      // Also true at i = 0, so the filter has its coefficients before its first sample.
      if (i % kFilterBlock == 0) lowPass.Set(p.lowPass * std::exp2(p.lowPassSweep * t), p.resonance);
      s = lowPass.Process(s);
    }
    if (p.highPass > 0.0f) {
      if (i % kFilterBlock == 0) highPass.Set(p.highPass * std::exp2(p.highPassSweep * t), 0.0f);
      float high = 0.0f;
      highPass.Process(s, &high);
      s = high;
    }
    out[static_cast<std::size_t>(i)] = s * env * p.volume;
  }
  FadeEnd(out);
  return out;
}

Pcm RenderSfxPcm(const SfxParams& p) {
  Pcm pcm;
  pcm.samples = FloatToPcm16(RenderSfx(p));
  return pcm;
}

// Leaves f.Finish to the caller, because ReadLayer still has delay and gain to read from the same
// object.
void ReadSfxParams(synth::JsonFields& f, SfxParams& out) {
  if (const nlohmann::json* w = f.Raw("wave")) {
    const auto wave = w->is_string() ? synth::ParseWave(w->get<std::string>()) : std::nullopt;
    if (wave) {
      out.wave = *wave;
    } else {
      f.Fail("'wave' = " + w->dump() + " is not one of square, saw, sine, noise, triangle");
    }
  }
  f.Float("attack", out.attack, 0.0f, 10.0f);
  f.Float("sustain", out.sustain, 0.0f, 10.0f);
  f.Float("punch", out.punch, 0.0f, 1.0f);
  f.Float("decay", out.decay, 0.0f, 10.0f);
  f.Float("decayCurve", out.decayCurve, 0.1f, 10.0f);
  f.Frequency("frequency", out.startFrequency, 1.0f, 20000.0f);
  f.Frequency("minFrequency", out.minFrequency, 0.0f, 20000.0f);
  f.Float("slide", out.slide, -100.0f, 100.0f);
  f.Float("deltaSlide", out.deltaSlide, -1000.0f, 1000.0f);
  f.Float("vibratoDepth", out.vibratoDepth, 0.0f, 24.0f);
  f.Float("vibratoSpeed", out.vibratoSpeed, 0.0f, 100.0f);
  if (const nlohmann::json* arp = f.Raw("arpeggio")) {
    if (!arp->is_array()) {
      f.Fail("'arpeggio' must be a list of {\"time\", \"semitones\"}");
    } else {
      out.arpeggio.clear();
      std::vector<std::string> errors;
      for (std::size_t i = 0; i < arp->size(); ++i) {
        synth::JsonFields step((*arp)[i], "arpeggio step " + std::to_string(i + 1), errors);
        ArpeggioStep s;
        step.Float("time", s.time, 0.0f, 20.0f);
        step.Float("semitones", s.semitones, -48.0f, 48.0f);
        step.Finish();
        // Equal times pass, and the later step then wins in RenderSfx.
        if (!out.arpeggio.empty() && s.time < out.arpeggio.back().time) {
          step.Fail("steps must be sorted by time");
        }
        out.arpeggio.push_back(s);
      }
      for (const std::string& e : errors) f.Fail(e);
    }
  }
  f.Float("duty", out.duty, 0.0f, 1.0f);
  f.Float("dutySweep", out.dutySweep, -10.0f, 10.0f);
  f.Float("repeat", out.repeat, 0.0f, 10.0f);
  f.Float("phaserOffset", out.phaserOffset, 0.0f, 80.0f);
  f.Float("phaserSweep", out.phaserSweep, -200.0f, 200.0f);
  f.Float("lowPass", out.lowPass, 0.0f, 20000.0f);
  f.Float("lowPassSweep", out.lowPassSweep, -50.0f, 50.0f);
  f.Float("resonance", out.resonance, 0.0f, 1.0f);
  f.Float("highPass", out.highPass, 0.0f, 20000.0f);
  f.Float("highPassSweep", out.highPassSweep, -50.0f, 50.0f);
  f.Float("volume", out.volume, 0.0f, 1.0f);
  // The field is read as a signed int, so the seed loses its top bit: a default of 0x80000005
  // becomes 5, even when the JSON has no seed.
  int seed = static_cast<int>(out.seed & 0x7fffffff);
  f.Int("seed", seed, 0, 0x7fffffff);
  out.seed = static_cast<uint32_t>(seed);
}

bool ReadSfxParams(const nlohmann::json& json, SfxParams& out, std::string& error) {
  std::vector<std::string> errors;
  synth::JsonFields f(json, "", errors);
  ReadSfxParams(f, out);
  f.Finish();
  error = synth::JoinErrors(errors);
  return errors.empty();
}

namespace {
void ReadLayer(synth::JsonFields& f, SfxLayer& layer, uint32_t seed) {
  layer.params.seed = seed;
  ReadSfxParams(f, layer.params);
  f.Float("delay", layer.delay, 0.0f, 10.0f);
  f.Float("gain", layer.gain, 0.0f, 4.0f);
}
}  // namespace

bool ReadSfxClip(const nlohmann::json& json, SfxClip& out, std::string& error, uint32_t defaultSeed) {
  std::vector<std::string> errors;
  synth::JsonFields f(json, "", errors);
  out = SfxClip{};
  std::string type = "sfx";
  f.String("type", type);
  if (type != "sfx") f.Fail("'type' = \"" + type + "\" where \"sfx\" was expected");
  f.Float("peak", out.peakDb, -60.0f, 0.0f);
  f.Float("transpose", out.transpose, -48.0f, 48.0f);
  if (const nlohmann::json* layers = f.Raw("layers")) {
    if (!layers->is_array() || layers->empty()) {
      f.Fail("'layers' must be a non-empty list of voices");
    } else {
      for (std::size_t i = 0; i < layers->size(); ++i) {
        synth::JsonFields lf((*layers)[i], "layer " + std::to_string(i + 1), errors);
        SfxLayer layer;
        // Consecutive seeds keep two noise voices of one clip from starting with the same seed.
        ReadLayer(lf, layer, defaultSeed + static_cast<uint32_t>(i));
        lf.Finish();
        out.layers.push_back(layer);
      }
    }
  } else {
    SfxLayer layer;
    ReadLayer(f, layer, defaultSeed);
    out.layers.push_back(layer);
  }
  f.Finish();
  error = synth::JoinErrors(errors);
  return errors.empty();
}

Pcm RenderSfxClip(const SfxClip& clip) {
  std::vector<float> mix;
  const float ratio = std::exp2(clip.transpose / 12.0f);
  for (const SfxLayer& layer : clip.layers) {
    SfxParams params = layer.params;
    params.startFrequency = std::min(20000.0f, params.startFrequency * ratio);
    // Scaled with the start pitch, so a transposed slide is cut off at the same moment unless the
    // 20000 Hz cap steps in; 0 stays 0, which means no cut-off.
    params.minFrequency *= ratio;
    const std::vector<float> voice = RenderSfx(params);
    const std::size_t start = static_cast<std::size_t>(std::lround(layer.delay * kSynthSampleRate));
    if (mix.size() < start + voice.size()) mix.resize(start + voice.size(), 0.0f);
    for (std::size_t i = 0; i < voice.size(); ++i) mix[start + i] += voice[i] * layer.gain;
  }
  // The float sums may exceed 1 until here. Scaling the finished mix once keeps the balance
  // between the layers.
  NormalizePeak(mix, clip.peakDb);
  Pcm pcm;
  pcm.samples = FloatToPcm16(mix);
  return pcm;
}

}  // namespace tw
