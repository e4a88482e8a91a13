#pragma once
#include <string>

#include <nlohmann/json.hpp>

/// What a profile holds, for the shell: gold, lifetime totals, upgrade levels, the characters and
/// maps unlocked, the front end's counters, the volumes and the achievements unlocked (by constant
/// name, with the identifier). Reads the open preference store and the shipped tables.
nlohmann::json ProfileReport();
/// The same as lines of "name: value" for a person to read.
std::string ProfileReportText(const nlohmann::json& report);
