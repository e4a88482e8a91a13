/*
 * Reads typed fields from one JSON object and collects messages instead of stopping at the first
 * fault. The readers look keys up through Find, which notes them as known; Finish then reports the
 * keys left over, so it must come after the last read. A rejected value leaves the caller's
 * default in place, and success shows only in the shared error list staying empty.
 */
#include "engine/audio/synth/JsonFields.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/synth/Dsp.h"

namespace tw::synth {

namespace {
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

JsonFields::JsonFields(const nlohmann::json& object, std::string where, std::vector<std::string>& errors)
    : object_(object), where_(std::move(where)), errors_(errors), isObject_(object.is_object()) {
  if (!isObject_) Fail("must be a JSON object");
}

std::string JsonFields::Place(const char* key) const {
  std::string place = where_.empty() ? std::string() : where_ + ": ";
  return place + "'" + key + "'";
}

void JsonFields::Fail(const std::string& message) {
  errors_.push_back(where_.empty() ? message : where_ + ": " + message);
}

// Does not mark the key as read: a key that is only tested here is still reported by Finish.
bool JsonFields::Has(const char* key) const { return isObject_ && object_.contains(key); }

const nlohmann::json* JsonFields::Find(const char* key) {
  if (!isObject_) return nullptr;
  // Marked before the lookup and whatever the type, so a value of the wrong type is not reported a
  // second time as an unknown field.
  used_.insert(key);
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

const nlohmann::json* JsonFields::Raw(const char* key) { return Find(key); }

void JsonFields::Float(const char* key, float& out, float min, float max) {
  const nlohmann::json* v = Find(key);
  if (v == nullptr) return;
  if (!v->is_number()) {
    errors_.push_back(Place(key) + " must be a number");
    return;
  }
  const double d = v->get<double>();
  if (!std::isfinite(d) || d < min || d > max) {
    errors_.push_back(Place(key) + " = " + v->dump() + " is outside " + Num(min) + " .. " + Num(max));
    return;
  }
  out = static_cast<float>(d);
}

void JsonFields::Int(const char* key, int& out, int min, int max) {
  const nlohmann::json* v = Find(key);
  if (v == nullptr) return;
  // 4 passes, but 4.0 is stored as a floating-point number and is refused.
  if (!v->is_number_integer()) {
    errors_.push_back(Place(key) + " must be a whole number");
    return;
  }
  const int64_t i = v->get<int64_t>();
  // Compared in 64 bits before narrowing; otherwise 4294967297 would turn into 1 and pass.
  if (i < min || i > max) {
    errors_.push_back(Place(key) + " = " + v->dump() + " is outside " + std::to_string(min) + " .. " +
                      std::to_string(max));
    return;
  }
  out = static_cast<int>(i);
}

void JsonFields::Bool(const char* key, bool& out) {
  const nlohmann::json* v = Find(key);
  if (v == nullptr) return;
  if (!v->is_boolean()) {
    errors_.push_back(Place(key) + " must be true or false");
    return;
  }
  out = v->get<bool>();
}

void JsonFields::String(const char* key, std::string& out) {
  const nlohmann::json* v = Find(key);
  if (v == nullptr) return;
  if (!v->is_string()) {
    errors_.push_back(Place(key) + " must be a string");
    return;
  }
  out = v->get<std::string>();
}

void JsonFields::Frequency(const char* key, float& hz, float min, float max) {
  const nlohmann::json* v = Find(key);
  if (v == nullptr) return;
  if (v->is_string()) {
    const auto midi = ParseNoteName(v->get<std::string>());
    if (!midi) {
      errors_.push_back(Place(key) + " = " + v->dump() + " is not a note name like \"C4\" or \"F#5\"");
      return;
    }
    // The range applies to the resulting pitch: "A5" is 880 Hz, so a maximum of 800 refuses it and
    // hz keeps its value.
    const double f = MidiToFrequency(*midi);
    if (f < min || f > max) {
      errors_.push_back(Place(key) + " = " + v->dump() + " is outside the allowed pitch range");
      return;
    }
    hz = static_cast<float>(f);
    return;
  }
  used_.erase(key);
  Float(key, hz, min, max);
}

void JsonFields::Finish() {
  // The constructor has already reported a value that is not an object.
  if (!isObject_) return;
  for (const auto& [key, value] : object_.items()) {
    if (!used_.contains(key)) errors_.push_back(Place(key.c_str()) + " is not a known field");
  }
}

std::string JoinErrors(const std::vector<std::string>& errors) {
  std::string out;
  for (const std::string& e : errors) {
    if (!out.empty()) out += "; ";
    out += e;
  }
  return out;
}

}  // namespace tw::synth
