#pragma once
#include <string>

#include <nlohmann/json.hpp>

/// The profile's run history, for the shell: every run (newest first, with its details and
/// whether its replay is still there), the best run per character and map, the lifetime figures,
/// the daily runs' days, and what is wrong with the history if anything ("problem", empty when
/// nothing is). Reads the open profile.
nlohmann::json RunsReport();
/// The same as lines for a person to read.
std::string RunsReportText(const nlohmann::json& report);
