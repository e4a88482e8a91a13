/*
 * Turns raw byte buffers into input for the readers of tables, templates, texts, replays, scripts,
 * cloud blobs and mod folders, where a crash or an abort marks a failure. Entries that need the
 * engine call Platform(), which builds one headless engine per process and keeps it between
 * inputs. Entries that change shared tables clear them again, so that one input does not colour
 * the next. CloudBlob and ModFolder also keep scratch folders under the system's temporary
 * directory. Finish() undoes the lasting setup, after which an entry can build it anew.
 */
#include "fuzz/FuzzEntries.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/Register.h"
#include "engine/scene/Template.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/replays/Replay.h"
#include "game/achievements/Register.h"
#include "game/run/Register.h"
#include "game/screens/Register.h"
#include "app/ScriptPlayer.h"
#include "game/profile/CSVReader.h"
#include "game/profile/Cryptography.h"
#include "game/profile/DataManager.h"
#include "game/profile/Register.h"
#include "engine/render/Sprite.h"
#include "game/mods/ModLoader.h"

namespace tw::fuzz {
namespace {

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Handed out by reference so that Platform() can fill the slot and Finish() can empty it; null
// means the next Platform() call builds a new engine.
HeadlessPlatform*& PlatformSlot() {
  static HeadlessPlatform* platform = nullptr;
  return platform;
}

// The process id keeps fuzzers running side by side out of each other's folder, and lets the exit
// handler and Finish() work out the same path again.
std::filesystem::path CloudFolder() {
  return std::filesystem::temp_directory_path() / ("tw-fuzz-cloud-" + std::to_string(getpid()));
}

DataManager*& CloudManager() {
  static DataManager* dm = nullptr;
  return dm;
}

// A quiet engine on the headless backend with the game's components known, made once.
HeadlessPlatform& Platform() {
  HeadlessPlatform*& platform = PlatformSlot();
  if (platform == nullptr) {
    SetErrorLogToStderr(false);
    platform = new HeadlessPlatform();
    Engine::Reset();
    Engine::SetPlatform(platform);
    RegisterEngineComponents();
    RegisterProfileComponents();
    RegisterCoreComponents();
    RegisterAchievementComponents();
    RegisterFrontEndComponents();
  }
  return *platform;
}

}  // namespace

void CsvTable(const uint8_t* data, size_t size) {
  Platform();
  const std::string text = Text(data, size);
  CSVObject table = CSVReader::Read(text, "Fuzz");
  for (const CSVRow& row : table.dict) {
    for (const auto& [column, cell] : row) {
      (void)column;
      (void)cell;
    }
  }
  // The typing rules see every line of the text as one cell too.
  size_t start = 0;
  // With <= an empty text still gives one empty cell, and so does the end of a text after its last
  // newline: "a\n" gives "a", then "" at start 2, and stops at start 3.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view cell(text.data() + start, end - start);
    (void)CSVReader::ParseInt(cell);
    (void)CSVReader::ParseFloat(cell);
    start = end + 1;
  }
}

void TemplateText(const uint8_t* data, size_t size) {
  Platform();
  // A "base" names the one other template there is, so merging is reached as well.
  Templates::Clear();
  Templates::AddText("FuzzBase", R"({"name": "Base", "tag": "Enemy", "components": [{"type": "SpriteRenderer"}],
                                     "children": [{"name": "Shadow"}]})");
  Templates::AddText("Fuzz", Text(data, size));
  if (GameObject* made = Templates::Instantiate("Fuzz")) (void)made;
  Engine::Reset();
  // Platform() hands the platform to the engine only when it builds it, so after a reset it has to
  // be handed over again here.
  Engine::SetPlatform(&Platform());
  Templates::Clear();
}

void LocalizationTable(const uint8_t* data, size_t size) {
  Platform();
  Localization::Clear();
  const std::string text = Text(data, size);
  Localization::LoadText(text, "fuzz");
  // The text up to its first comma serves as a lookup key. Without a comma find() gives npos and
  // the whole text is the key.
  for (const char* language : {"English", "Japanese", ""}) {
    Localization::SetLanguage(language);
    (void)Localization::Get("Term");
    (void)Localization::Get(text.substr(0, text.find(',')));
  }
  // The table's own language rows: the locale choice, number forms and the gaps of each column.
  (void)Localization::PickLanguage({text.substr(0, 8), "de_DE", ""});
  for (const std::string& language : Localization::Languages()) {
    Localization::SetLanguage(language);
    (void)Localization::Number(-1234567);
    (void)Localization::Decimal(-1234.5678, 3);
    (void)Localization::NativeName(language);
    (void)Localization::MissingIn(language);
    (void)Localization::Format(text.substr(0, text.find(',')), {"a", "b"});
  }
  Localization::Clear();
}

// Aborts on two broken promises: a decoded replay that does not survive encoding and decoding with
// equal events, moves, steps and header, and a refusal without an error text.
void ReplayFile(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Replay r;
  std::string error;
  if (Replay::Decode(bytes, r, error)) {
    // What reads must write back to what reads the same.
    Replay again;
    if (!Replay::Decode(r.Encode(), again, error) || again.events != r.events || again.moves != r.moves ||
        again.steps != r.steps || again.Header() != r.Header()) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  // Runs for refused replays too, since the header can be read without the rest.
  nlohmann::json header;
  (void)Replay::DecodeHeader(bytes, header, error);
}

void CloudBlob(const uint8_t* data, size_t size) {
  DataManager*& dm = CloudManager();
  // The setup runs once and is kept, as opening a store for every input would be slow. Finish()
  // empties the slot, so a later call sets it up again.
  if (dm == nullptr) {
    Platform();
    PlayerPrefs::Open(CloudFolder() / "profile");
    // A fuzz run ends by exiting, not through Finish(); the scratch profile goes with it.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(CloudFolder(), ignored);
    });
    Resources::AddRoot(TW_ASSET_DIR);
    DataManager::ConfigureCloudSave("Pw10charsX", "SaltSaltSaltSalt", "VectorVector1234");
    dm = &DataManager::Instance();
  }
  // The first byte is read below as the selector, so an empty input ends here, after the setup.
  if (size == 0) return;
  const std::string rest = Text(data + 1, size - 1);
  using Crypto = DataManager::Cryptography;
  std::string blob;
  if (data[0] % 2 == 0) {
    blob = rest;
    (void)Crypto::FromBase64(rest);
  } else {
    // Has to be the password configured above, or the blob would fail to decipher and its contents
    // would not be reached.
    blob = Crypto::Encrypt(rest, "Pw10charsX");
  }
  (void)dm->SavedDataToProfile(std::vector<uint8_t>(blob.begin(), blob.end()));
}

void InputScript(const uint8_t* data, size_t size) {
  // A platform of its own, so a loaded script does not linger in the shared one.
  HeadlessPlatform platform;
  (void)platform.LoadScript(Text(data, size));
}

void GameScript(const uint8_t* data, size_t size) {
  ScriptPlayer player;
  std::string error;
  (void)player.Load(Text(data, size), error);
}

namespace {
std::filesystem::path ModFolderRoot() {
  return std::filesystem::temp_directory_path() / ("tw-fuzz-mods-" + std::to_string(getpid()));
}

// A path a fuzzed input names, fit to write below the mod folder: plain characters, no way up.
std::string SafePath(std::string path, size_t index) {
  // "sprites/a.png" passes unchanged, while "../a" as the file with index 3 becomes "junk3", so a
  // refused name still yields a file inside the mod folder.
  const bool plain = !path.empty() && path.size() <= 100 && path.front() != '/' && path.find("..") == std::string::npos &&
                     path.back() != '/' && path.find("//") == std::string::npos &&
                     path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-") == std::string::npos;
  return plain ? path : "junk" + std::to_string(index);
}
}  // namespace

void ModFolder(const uint8_t* data, size_t size) {
  Platform();
  namespace fs = std::filesystem;
  if (std::find(Resources::Roots().begin(), Resources::Roots().end(), TW_ASSET_DIR) == Resources::Roots().end()) {
    Resources::AddRoot(TW_ASSET_DIR);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(ModFolderRoot(), ignored);
    });
  }
  // Asked on every input, because TemplateText() and Finish() clear the templates that an earlier
  // call loaded.
  if (!Templates::Exists("CharacterBase")) Templates::AddFolder(std::string(TW_ASSET_DIR) + "/templates");
  const fs::path mod = ModFolderRoot() / "Fuzz";
  std::error_code ec;
  // Removes the previous input's files, which would otherwise be loaded as part of this mod.
  fs::remove_all(ModFolderRoot(), ec);
  fs::create_directories(mod, ec);
  const std::string text = Text(data, size);
  std::string name = "mod.json";
  size_t start = 0, files = 0;
  // Each pass writes one file and then reads the next one's name. For "{}\n@@ a.txt\nhi" the first
  // pass writes "{}" to mod.json, takes "a.txt" from between the marker's four characters and the
  // next newline, and the second pass writes "hi".
  for (;;) {
    size_t mark = text.find("\n@@ ", start);
    const size_t end = mark == std::string::npos ? text.size() : mark;
    const fs::path file = mod / SafePath(name, files);
    fs::create_directories(file.parent_path(), ec);
    // A path can already be a folder: "." is the mod folder itself, and "a" is one once "a/b" has
    // been written. Such a file is skipped.
    if (!fs::is_directory(file, ec)) std::ofstream(file, std::ios::binary) << text.substr(start, end - start);
    if (mark == std::string::npos || ++files >= 32) break;
    const size_t nameEnd = text.find('\n', mark + 4);
    name = text.substr(mark + 4, nameEnd == std::string::npos ? std::string::npos : nameEnd - mark - 4);
    // A name line that ends the text leaves start at the text's end, so that file is written
    // empty.
    start = nameEnd == std::string::npos ? text.size() : nameEnd + 1;
  }
  mods::ModLoader::Load({ModFolderRoot()}, false);
  (void)mods::Mods::Report().Text();
  mods::ModLoader::Unload();
  // What a mod adds to the texts and sprites stays until cleared: each input starts afresh.
  Localization::Clear();
  Sprites::Clear();
  Engine::Reset();
  Engine::SetPlatform(&Platform());
}

// Undoes only what was set up, so it may be called when no entry has run, or twice.
void Finish() {
  std::error_code gone;
  std::filesystem::remove_all(ModFolderRoot(), gone);
  if (CloudManager() != nullptr) {
    // Only the slot is emptied; the manager belongs to DataManager::Instance() and is not deleted
    // here.
    CloudManager() = nullptr;
    DataManager::ConfigureCloudSave(std::nullopt, std::nullopt, std::nullopt);
    PlayerPrefs::Close();
    std::error_code ignored;
    std::filesystem::remove_all(CloudFolder(), ignored);
  }
  if (HeadlessPlatform*& platform = PlatformSlot(); platform != nullptr) {
    Engine::Reset();
    // The engine must let go of the platform before it is deleted below, or it would keep a
    // dangling pointer.
    Engine::SetPlatform(nullptr);
    Templates::Clear();
    Localization::Clear();
    delete platform;
    platform = nullptr;
    SetErrorLogToStderr(true);
  }
}

}  // namespace tw::fuzz
