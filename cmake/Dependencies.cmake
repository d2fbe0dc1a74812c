# Debian 12 packages; the Makefile's install step provides them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glm REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenGL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(SDL2 REQUIRED)

pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(BOX2D REQUIRED IMPORTED_TARGET box2d)
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
find_package(ZLIB REQUIRED)  # the engine writes PNG pictures through zlib
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(GIFLIB REQUIRED IMPORTED_TARGET libgif)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)

# Libraries only some runs use are opened at run time by their library name (engine/platform/SharedLibrary),
# not linked: their targets give the headers only.
function(tovrik_headers_only name from)
  add_library(${name} INTERFACE IMPORTED)
  get_target_property(dirs ${from} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)  # none when the headers are in the compiler's own search path
    target_include_directories(${name} INTERFACE ${dirs})
  endif()
endfunction()
tovrik_headers_only(tovrik::curl_headers CURL::libcurl)
tovrik_headers_only(tovrik::zip_headers PkgConfig::LIBZIP)  # opened at the first bundle (publisher/AssetBundle.cpp)
tovrik_headers_only(tovrik::gif_headers PkgConfig::GIFLIB)  # these two at the first GIF (packages/gif/GifEncoder.cpp)
tovrik_headers_only(tovrik::imagequant_headers PkgConfig::IMAGEQUANT)
# On x86-64 Linux SDL2 is opened at its first call (engine/platform/LazySdl.cpp defines the functions the
# programs call); other targets, or TOVRIK_LINK_SDL=ON, link it as usual.
option(TOVRIK_LINK_SDL "Link SDL2 at build time instead of opening it at its first call" OFF)
if(NOT TOVRIK_LINK_SDL AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  tovrik_headers_only(tovrik::sdl2_headers SDL2::SDL2)
else()
  add_library(tovrik::sdl2_headers INTERFACE IMPORTED)
  target_link_libraries(tovrik::sdl2_headers INTERFACE SDL2::SDL2)
  target_compile_definitions(tovrik::sdl2_headers INTERFACE TOVRIK_LINK_SDL)
endif()

# Debian's Bullet ships only a .pc file; give it a stable target name.
add_library(tovrik::bullet INTERFACE IMPORTED)
target_link_libraries(tovrik::bullet INTERFACE PkgConfig::BULLET)
target_compile_options(tovrik::bullet INTERFACE -Wno-unused-variable -Wno-deprecated-copy)

# Recast/Detour: headers under /usr/include/recastnavigation, no CMake package.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
add_library(tovrik::recast INTERFACE IMPORTED)
target_include_directories(tovrik::recast INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(tovrik::recast INTERFACE ${RECAST_LIB} ${DETOUR_LIB})

# Dear ImGui: Debian ships the core and its backends (SDL2 and OpenGL3 among them) as one static library.
find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(IMGUI_LIB imgui REQUIRED)
add_library(tovrik::imgui INTERFACE IMPORTED)
target_include_directories(tovrik::imgui INTERFACE ${IMGUI_INCLUDE_DIR})
target_link_libraries(tovrik::imgui INTERFACE ${IMGUI_LIB})

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
# Debian's libstb carries the implementations (image, image write, truetype, rect pack), so no target
# defines STB_*_IMPLEMENTATION itself.
find_library(STB_LIB stb REQUIRED)
add_library(tovrik::stb INTERFACE IMPORTED)
target_include_directories(tovrik::stb INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(tovrik::stb INTERFACE ${STB_LIB})

find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
# Debian builds cpp-httplib as a shared library: tests that start a loopback server link it.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
