#pragma once
#include <cstddef>
#include <cstdint>

// One entry point per reader of outside data. The fuzz targets call them with generated inputs;
// the test suite calls them with every kept crash input, so a fixed crash stays fixed.
namespace tw::fuzz {

void CsvTable(const uint8_t* data, size_t size);
void TemplateText(const uint8_t* data, size_t size);
void LocalizationTable(const uint8_t* data, size_t size);
/// The first byte chooses: even feeds the rest as a cloud blob as it comes from the services;
/// odd enciphers the rest first, so the blob's JSON checks see it.
void CloudBlob(const uint8_t* data, size_t size);
void InputScript(const uint8_t* data, size_t size);
void GameScript(const uint8_t* data, size_t size);
/// A mod folder: the text up to the first line "@@ PATH" is its mod.json, each such line starts
/// the next file (paths are made safe to write; at most 32 files). The folder is loaded as a
/// start would, after the game's own data, and taken back.
void ModFolder(const uint8_t* data, size_t size);
/// A replay file as a player might be handed one: read whole, its header alone, and encoded again
/// when it reads (which must read back the same).
void ReplayFile(const uint8_t* data, size_t size);

/// Puts the engine, the profile store and the log back as they were before the first entry.
void Finish();

}  // namespace tw::fuzz
