# The browser build's libraries, from the prefix scripts/web-deps.sh builds (TW_WEB_PREFIX): the
# same targets the native build gets from pkg-config and CMake's own finders.
if(NOT TW_WEB_PREFIX)
  message(FATAL_ERROR "TW_WEB_PREFIX names the browser libraries' prefix (scripts/web-deps.sh prints it)")
endif()
list(PREPEND CMAKE_PREFIX_PATH "${TW_WEB_PREFIX}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${TW_WEB_PREFIX}")
# zlib first: the replays use it, and the prefix's freetype was built against it.
find_package(ZLIB REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
# SDL2_image reads PNG with its bundled decoder here, yet its CMake file still asks for libpng.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2_image::SDL2_image-static SDL2_ttf::SDL2_ttf-static
  SDL2_mixer::SDL2_mixer-static SDL2::SDL2-static)
# SDL's own headers are included as <SDL.h>, as pkg-config gives them natively.
target_include_directories(PkgConfig::SDL2 INTERFACE "${TW_WEB_PREFIX}/include/SDL2")

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${TW_WEB_PREFIX}/lib/libsqlite3.a"
  INTERFACE_INCLUDE_DIRECTORIES "${TW_WEB_PREFIX}/include")
add_library(OpenSSL::Crypto STATIC IMPORTED)
set_target_properties(OpenSSL::Crypto PROPERTIES IMPORTED_LOCATION "${TW_WEB_PREFIX}/lib/libcrypto.a"
  INTERFACE_INCLUDE_DIRECTORIES "${TW_WEB_PREFIX}/include")

# The header-only libraries are Debian's own, copied beside the build: the browser build must not
# see the rest of the system's headers.
set(TW_WEB_HEADERS "${CMAKE_BINARY_DIR}/system-headers")
file(COPY /usr/include/nlohmann /usr/include/CLI DESTINATION "${TW_WEB_HEADERS}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${TW_WEB_HEADERS}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE "${TW_WEB_HEADERS}")
add_library(Threads::Threads INTERFACE IMPORTED)

# The game catches what the JSON reader and the file system throw.
add_compile_options(-fexceptions)
# The library's coroutines are still the experimental ones, which clang 14 warns about.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
