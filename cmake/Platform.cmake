# The window layer of the wrenplayer executable: SDL2 and Dear ImGui from Debian (libsdl2-dev,
# libimgui-dev). Debian's libimgui.a holds the SDL2 platform back-end but not the SDL_Renderer one,
# whose source the package installs with its examples; it is compiled here as a small library.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

find_file(IMGUI_SDLRENDERER_SOURCE imgui_impl_sdlrenderer.cpp
  PATHS /usr/share/doc/libimgui-dev/examples/backends
  NO_DEFAULT_PATH)
find_path(IMGUI_BACKENDS_DIR imgui_impl_sdlrenderer.h PATHS /usr/include/imgui/backends NO_DEFAULT_PATH)
if(NOT IMGUI_SDLRENDERER_SOURCE OR NOT IMGUI_BACKENDS_DIR)
  message(FATAL_ERROR "Dear ImGui's SDL_Renderer back-end was not found: install libimgui-dev (scripts/setup)")
endif()

add_library(wrimgui_sdlrenderer STATIC ${IMGUI_SDLRENDERER_SOURCE})
target_include_directories(wrimgui_sdlrenderer PUBLIC ${IMGUI_BACKENDS_DIR})
target_link_libraries(wrimgui_sdlrenderer PUBLIC PkgConfig::IMGUI PkgConfig::SDL2)
target_compile_options(wrimgui_sdlrenderer PRIVATE -w) # not our code

# The start-screen picture goes into the program as a byte array.
set(WREN_SPLASH_BMP ${CMAKE_SOURCE_DIR}/assets/splash.bmp)
set(WREN_SPLASH_CPP ${CMAKE_BINARY_DIR}/generated/splash_image.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WREN_SPLASH_BMP})
file(READ ${WREN_SPLASH_BMP} wren_splash_hex HEX)
string(LENGTH "${wren_splash_hex}" wren_splash_digits)
math(EXPR wren_splash_bytes "${wren_splash_digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," wren_splash_array "${wren_splash_hex}")
file(CONFIGURE OUTPUT ${WREN_SPLASH_CPP} CONTENT
  "// Generated from assets/splash.bmp by cmake/Platform.cmake.\n#include <cstddef>\nextern const unsigned char SplashBmp[] = {${wren_splash_array}};\nextern const size_t SplashBmpBytes = ${wren_splash_bytes};\n")

target_sources(wrenplayer PRIVATE ${WREN_SPLASH_CPP})

# The built-in skins' pictures and the skin chooser's arrows, the same way: <name>_bmp, <name>_bmp_bytes.
foreach(wren_picture skin_four skin_six arrow_left arrow_right)
  set(wren_picture_bmp ${CMAKE_SOURCE_DIR}/assets/${wren_picture}.bmp)
  set(wren_picture_cpp ${CMAKE_BINARY_DIR}/generated/${wren_picture}_image.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${wren_picture_bmp})
  file(READ ${wren_picture_bmp} wren_picture_hex HEX)
  string(LENGTH "${wren_picture_hex}" wren_picture_digits)
  math(EXPR wren_picture_bytes "${wren_picture_digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," wren_picture_array "${wren_picture_hex}")
  file(CONFIGURE OUTPUT ${wren_picture_cpp} CONTENT
    "// Generated from assets/${wren_picture}.bmp by cmake/Platform.cmake.\n#include <cstddef>\nextern const unsigned char ${wren_picture}_bmp[] = {${wren_picture_array}};\nextern const size_t ${wren_picture}_bmp_bytes = ${wren_picture_bytes};\n")
  target_sources(wrenplayer PRIVATE ${wren_picture_cpp})
endforeach()
target_link_libraries(wrenplayer PRIVATE wrimgui_sdlrenderer PkgConfig::IMGUI PkgConfig::SDL2)
