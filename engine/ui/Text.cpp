/*
 * Fills a text from a term or a maker function, and remembers the localisation version so that it
 * is rebuilt only when that changes.
 */
#include "engine/ui/Text.h"

#include "engine/core/Localization.h"

namespace tw {

void Text::SetTerm(std::string_view t) {
  term.assign(t.data(), t.size());
  // Setting one source drops the other, so Relocalize has one to follow.
  maker_ = nullptr;
  text.clear();
  Localization::AppendText(text, term);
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
  if (term.empty()) {
    text = maker_();
  } else {
    text.clear();
    Localization::AppendText(text, term);
  }
}

}  // namespace tw
