#include "engine/ui/Text.h"

#include "engine/core/Localization.h"

namespace tw {

void Text::SetTerm(std::string t) {
  term = std::move(t);
  maker_ = nullptr;
  text = Localization::Get(term);
  madeAt_ = Localization::Version();
}

void Text::SetLocalized(std::function<std::string()> make) {
  term.clear();
  maker_ = std::move(make);
  text = maker_ ? maker_() : std::string();
  madeAt_ = Localization::Version();
}

void Text::Relocalize() {
  if (term.empty() && !maker_) return;
  const uint64_t now = Localization::Version();
  if (madeAt_ == now) return;
  madeAt_ = now;
  text = term.empty() ? maker_() : Localization::Get(term);
}

}  // namespace tw
