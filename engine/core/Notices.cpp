#include "engine/core/Notices.h"

#include "engine/core/Localization.h"

namespace tw {
namespace {
std::vector<Notice>& List() {
  static std::vector<Notice> list;
  return list;
}
}  // namespace

std::string Notice::Text() const {
  std::string text = Localization::Get(term);
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string slot = "{" + std::to_string(i) + "}";
    for (size_t at = text.find(slot); at != std::string::npos; at = text.find(slot, at + values[i].size())) {
      text.replace(at, slot.size(), values[i]);
    }
  }
  return text;
}

void Notices::Add(Notice notice) { List().push_back(std::move(notice)); }
const std::vector<Notice>& Notices::Pending() { return List(); }
std::vector<Notice> Notices::Take() {
  std::vector<Notice> out;
  out.swap(List());
  return out;
}
void Notices::Clear() { List().clear(); }

}  // namespace tw
