/*
 * Picks the data folders at run time: those placed relative to the binary when their
 * assets/templates folder exists, otherwise the paths fixed at build time.
 */
#include "engine/core/DataFolders.h"

#include <system_error>

#ifndef TW_DATA_FROM_BINARY
#define TW_DATA_FROM_BINARY "../share/tarnwick"
#endif
#ifndef TW_DEPLOYMENT_FILE
#define TW_DEPLOYMENT_FILE "deployment.json"
#endif

namespace tw {

DataFolders DataFolders::Build() { return {TW_ASSET_DIR, TW_GENERATED_DIR, TW_DEPLOYMENT_FILE}; }

DataFolders DataFolders::Find(const std::filesystem::path& binaryDir) {
  if (!binaryDir.empty()) {
    const std::filesystem::path data = (binaryDir / TW_DATA_FROM_BINARY).lexically_normal();
    std::error_code ec;
    // With an error code, a folder that is missing gives false instead of an exception.
    if (std::filesystem::is_directory(data / "assets" / "templates", ec)) {
      return {data / "assets", data / "generated", data / "deployment.json"};
    }
  }
  return Build();
}

}  // namespace tw
