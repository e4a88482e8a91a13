#pragma once
#include <string>
#include <vector>

namespace tw {

/// The system's preferred locales through SDL ("de_DE", "en"), most wanted first; empty when the
/// system names none.
std::vector<std::string> SdlPreferredLocales();

}  // namespace tw
