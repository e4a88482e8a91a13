// The work on one mod while it loads, and the small helpers every step of the load shares.
#include "game/mods/ModLoad.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "engine/core/Resources.h"

namespace mods {

// Runs the bytes through OpenSSL's EVP calls; the unique_ptr frees the context on every return. A
// failing step gives an empty string, whereas empty input still gives a full 40-digit hash.
std::string Sha1Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, so the byte 0xA3 becomes "a3".
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

// Compares plain ASCII ranges, so the locale plays no part; '.', '/' and every byte of a non-ASCII
// UTF-8 letter fail.
bool PlainName(std::string_view name, bool spaces) {
  if (name.empty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [spaces](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           (spaces && (c == ' ' || c == '-'));
  });
}

// Built on the first call and shared by reference, so what a caller changes here is what Unload
// later reverts.
Loaded& LoadedSoFar() {
  static Loaded loaded;
  return loaded;
}

// ---- ModLoad ----

void ModLoad::Refuse(std::string file, std::string where, std::string reason, bool wholeMod) {
  // Only records the refusal under the mod's id; `wholeMod` stops nothing by itself, so the caller
  // has to return.
  info_.refusals.push_back({info_.id, std::move(file), std::move(where), std::move(reason), wholeMod});
}

void ModLoad::Change(ModChange::Kind kind, std::string name, bool replaces) {
  info_.changes.push_back({kind, std::move(name), replaces});
}

// Each failure adds exactly one refusal, as the last entry: ReadModJson marks refusals.back() as
// wholeMod after a failed Read.
std::optional<std::string> ModLoad::Read(const ModFile& f) {
  std::optional<std::string> text = tw::Resources::ReadFile(f.path.string());
  if (!text) {
    Refuse(f.relative, "", "cannot be read");
    return std::nullopt;
  }
  // The file may have grown since it was listed.
  if (text->size() != f.size) {
    Refuse(f.relative, "", "changed while it was read");
    return std::nullopt;
  }
  return text;
}

void ModLoad::Took(const ModFile& f, const std::string& bytes, bool decidesPlay) {
  // Entries stay in the order of the calls, which Hash depends on. ReadModJson takes mod.json
  // first, hence the "more than one" test in TookContent.
  taken_.emplace_back(f.relative, Sha1Hex(bytes));
  if (decidesPlay) tw::Resources::AddContent(info_.id + "/" + f.relative, bytes);
}

// The pointers lead into `files`, so they hold only while that vector is neither grown nor sorted.
std::vector<const ModFile*> ModLoad::FilesIn(std::string_view folder, std::string_view ext, bool recursive) const {
  std::vector<const ModFile*> out;
  const std::string prefix = std::string(folder) + "/";
  for (const ModFile& f : files) {
    const std::string_view rel = f.relative;
    // `<=` asks for at least one letter between folder and extension: "data/.csv" has 9 bytes, 5 +
    // 4, and is left out, while "data/a.csv" with 10 goes on.
    if (rel.size() <= prefix.size() + ext.size() || rel.compare(0, prefix.size(), prefix) != 0) continue;
    if (rel.compare(rel.size() - ext.size(), ext.size(), ext) != 0) continue;
    // Looks for a slash only after the prefix, so "data/x/a.csv" is dropped and "data/a.csv" kept.
    if (!recursive && rel.find('/', prefix.size()) != std::string_view::npos) continue;
    out.push_back(&f);
  }
  return out;
}

const ModFile* ModLoad::Find(std::string_view relative) const {
  for (const ModFile& f : files) {
    if (f.relative == relative) return &f;
  }
  return nullptr;
}

size_t ModLoad::RefuseLogged(const std::string& file, const std::string& errors, const std::string& prefix) {
  size_t count = 0;
  size_t start = 0;
  while (start < errors.size()) {
    size_t end = errors.find('\n', start);
    // The last line may lack its line break; it then runs to the end of the text.
    if (end == std::string::npos) end = errors.size();
    std::string line = errors.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    // The reader names the file the way it was given; the refusal names it once, in front.
    if (!prefix.empty() && line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    while (!line.empty() && (line.front() == ':' || line.front() == ' ')) line.erase(0, 1);
    std::string where;
    std::string reason = line;
    // Splits at the last ": ", so "row 3: speed: not a number" gives the place "row 3: speed" and
    // the reason "not a number". Without one the whole line is the reason.
    if (const size_t colon = line.rfind(": "); colon != std::string::npos) {
      where = line.substr(0, colon);
      reason = line.substr(colon + 2);
    }
    Refuse(file, std::move(where), std::move(reason));
    ++count;
  }
  return count;
}

std::string ModLoad::Hash() const {
  if (taken_.empty()) return {};
  std::string all;
  // Names go in beside the hashes, so renaming a file changes the result even when its bytes stay
  // the same.
  for (const auto& [rel, sha] : taken_) all += rel + "\n" + sha + "\n";
  return Sha1Hex(all);
}

}  // namespace mods
