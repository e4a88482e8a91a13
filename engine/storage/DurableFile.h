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

/// Puts a new file with `bytes` at `path`, unless a file is there already, so that a crash or
/// power cut never leaves a half-written file at `path` and two processes making the same file at
/// once never replace each other's: the bytes go to a temporary file of this process beside it,
/// flushed, then moved into place only where nothing is. True when a file is now at `path` (this
/// one, or one another process put there first, then `existed` is set); false, with the reason in
/// `error`, when none could be put there.
bool PlaceNewFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                         bool* existed = nullptr);

/// A free name beside `path` for keeping a damaged file aside: "<name>.corrupt-<local time>", with
/// "-2", "-3"... when one of that second exists already.
std::filesystem::path AsideName(const std::filesystem::path& path);

}  // namespace tw
