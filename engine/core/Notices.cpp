/*
 * Keeps one queue of notices for the whole process; a notice stores only its term and values, so
 * its text follows the language at the time it is read.
 */
#include "engine/core/Notices.h"

#include "engine/core/Localization.h"

namespace tw {
namespace {
std::vector<Notice>& List() {
  static std::vector<Notice> list;
  return list;
}
}  // namespace

std::string Notice::Text() const { return Localization::Format(term, values); }

void Notices::Add(Notice notice) { List().push_back(std::move(notice)); }
const std::vector<Notice>& Notices::Pending() { return List(); }
std::vector<Notice> Notices::Take() {
  std::vector<Notice> out;
  // Swapping with an empty vector empties the queue without copying any notice.
  out.swap(List());
  return out;
}
void Notices::Clear() { List().clear(); }

}  // namespace tw
