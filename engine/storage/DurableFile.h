#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tw {

/// Replaces the file at `path` with `bytes` so that a crash or power cut at any moment leaves
/// either the old file or the new one whole: the bytes go to a temporary file beside it, which is
/// flushed to the disk, renamed over `path`, and the folder flushed so the rename itself holds.
/// Missing folders are made. False, with the reason in `error`, when any step fails; the old file
/// is then untouched.
bool WriteFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string& error);

/// A free name beside `path` for keeping a damaged file aside: "<name>.corrupt-<local time>", with
/// "-2", "-3"... when one of that second exists already.
std::filesystem::path AsideName(const std::filesystem::path& path);

}  // namespace tw
