/*
 * Keeps one process-wide callback and one fallback list; a query calls the callback afresh if one
 * is set, otherwise it copies the list.
 */
#include "engine/platform/Locales.h"

namespace tw {
namespace {
LocaleSource& Source() {
  static LocaleSource source;
  return source;
}
std::vector<std::string>& StandIn() {
  static std::vector<std::string> locales;
  return locales;
}
}  // namespace

void SetLocaleSource(LocaleSource source) { Source() = std::move(source); }

void SetStandInLocales(std::vector<std::string> locales) {
  // A source left in place would keep hiding the new list.
  Source() = nullptr;
  StandIn() = std::move(locales);
}

std::vector<std::string> PreferredLocales() { return Source() ? Source()() : StandIn(); }

}  // namespace tw
