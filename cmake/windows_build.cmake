# The Windows build, cross-compiled with MinGW-w64 (cmake/mingw-w64-x86_64.cmake):
# the core, the compiled-in settings, the Win32 shell (shell/win32), the
# program ixel-desktop.exe, the core's unit tests and the Win32 shell's tests
# (tests/win32), run under Wine. The GTK shell and the other test suites are
# Linux's.
#
# Its libraries come from Debian as sources or headers, built here for
# Windows: nlohmann-json's headers (package nlohmann-json3-dev), GoogleTest
# from /usr/src/googletest (package googletest) and Brotli's C library from
# its source package (fetched by scripts/install-deps.sh). The embedded asset
# table is the one Linux builds (tools/assetgen), written by the build
# machine's asset generator (IXEL_ASSETGEN).

# nlohmann-json is header-only; its installed CMake package would add all of
# the build machine's /usr/include, so only its own folder is made visible.
set(IXEL_JSON_HEADERS /usr/include/nlohmann)
if(NOT EXISTS ${IXEL_JSON_HEADERS}/json.hpp)
  message(FATAL_ERROR "nlohmann-json headers not found in ${IXEL_JSON_HEADERS} (Debian package nlohmann-json3-dev)")
endif()
set(json_include ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${json_include})
file(CREATE_LINK ${IXEL_JSON_HEADERS} ${json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${json_include})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# GoogleTest and GoogleMock from Debian's sources (they define the GTest:: names).
set(IXEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
if(NOT EXISTS ${IXEL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${IXEL_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${IXEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/third_party/googletest EXCLUDE_FROM_ALL SYSTEM)

# Brotli from Debian's source package, unpacked by scripts/install-deps.sh:
# the decoder for the core (the name it links on Linux, PkgConfig::BROTLIDEC)
# and the encoder for the tests' streams (PkgConfig::ASSETGEN_BROTLI).
set(IXEL_BROTLI_SOURCE /usr/local/src/ixel-brotli CACHE PATH "Brotli's C sources (scripts/install-deps.sh --test)")
if(NOT EXISTS ${IXEL_BROTLI_SOURCE}/c/dec/decode.c OR NOT EXISTS ${IXEL_BROTLI_SOURCE}/c/enc/encode.c)
  message(FATAL_ERROR "Brotli sources not found in ${IXEL_BROTLI_SOURCE}: run scripts/install-deps.sh --test, "
                      "which unpacks Debian's brotli source package into /usr/local/src/ixel-brotli")
endif()
file(GLOB brotli_decoder_sources ${IXEL_BROTLI_SOURCE}/c/common/*.c ${IXEL_BROTLI_SOURCE}/c/dec/*.c)
add_library(ixel_brotlidec STATIC ${brotli_decoder_sources})
target_include_directories(ixel_brotlidec SYSTEM PUBLIC ${IXEL_BROTLI_SOURCE}/c/include)
add_library(PkgConfig::BROTLIDEC ALIAS ixel_brotlidec)
file(GLOB brotli_encoder_sources ${IXEL_BROTLI_SOURCE}/c/enc/*.c)
add_library(ixel_brotlienc STATIC EXCLUDE_FROM_ALL ${brotli_encoder_sources})
target_link_libraries(ixel_brotlienc PUBLIC ixel_brotlidec)
add_library(PkgConfig::ASSETGEN_BROTLI ALIAS ixel_brotlienc)

find_package(Threads REQUIRED)
# The program's resources (app/program_icon.rc), through MinGW's windres.
enable_language(RC)

# Test programs run through Wine with a prefix inside this build folder
# (ctest runs them through the target's emulator).
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix)

add_subdirectory(core)
add_subdirectory(tools/assetgen)
add_subdirectory(app)
add_subdirectory(shell/win32)
# The per-user installer (makensis), beside the program.
add_subdirectory(packaging/windows)
if(IXEL_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
