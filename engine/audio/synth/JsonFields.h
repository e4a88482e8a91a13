#pragma once
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace tw::synth {

/// Reads the fields of one JSON object of a sound definition. Every problem (wrong type, value
/// out of range, a key nobody reads) is appended to a shared list of messages, so a typo in
/// the data is reported with its place instead of silently turning into a default.
/// Absent keys leave the output untouched: the caller's value is the default.
class JsonFields {
 public:
  /// `where` prefixes every message ("layer 1", "instrument 'bass'"); may be empty.
  /// `errors` must outlive the reader.
  JsonFields(const nlohmann::json& object, std::string where, std::vector<std::string>& errors);

  bool Has(const char* key) const;
  void Float(const char* key, float& out, float min, float max);
  void Int(const char* key, int& out, int min, int max);
  void Bool(const char* key, bool& out);
  void String(const char* key, std::string& out);
  /// A frequency in Hz, given as a number or as a note name ("A4" = 440 Hz).
  void Frequency(const char* key, float& hz, float min, float max);
  /// The value of `key`, or null when absent; the key counts as read.
  const nlohmann::json* Raw(const char* key);
  /// Records a problem at this object.
  void Fail(const std::string& message);
  /// Reports every key that was never read. Call once, after reading.
  void Finish();

  const std::string& Where() const { return where_; }

 private:
  const nlohmann::json* Find(const char* key);
  std::string Place(const char* key) const;

  const nlohmann::json& object_;
  std::string where_;
  std::vector<std::string>& errors_;
  std::set<std::string> used_;
  bool isObject_;
};

/// Joins messages with "; ".
std::string JoinErrors(const std::vector<std::string>& errors);

}  // namespace tw::synth
