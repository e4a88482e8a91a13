#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

/// Text from outside (a script line, a label, a value) as an error message shows it: in double
/// quotes, at most `keep` characters of it followed by its full length when it is longer, and
/// every byte that is not printable text (control bytes, broken UTF-8) written as \xNN. A 10 MB
/// line of binary makes a short line on the terminal, never a flood or escape sequences.
std::string Quoted(std::string_view text, size_t keep = 120);

}  // namespace tw
