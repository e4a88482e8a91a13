#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tw {

/// Where the user's preferred locales come from: the windowed backend asks the system through
/// SDL; without it (headless runs, tests) a stand-in list answers, empty unless one is set.
using LocaleSource = std::function<std::vector<std::string>()>;
void SetLocaleSource(LocaleSource source);
/// A fixed list as the stand-in ("de_DE", "en").
void SetStandInLocales(std::vector<std::string> locales);

/// The preferred locales, most wanted first, as "language" or "language_COUNTRY".
std::vector<std::string> PreferredLocales();

}  // namespace tw
