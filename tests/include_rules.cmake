# The layers' include rules, checked over the source tree (ctest: include_rules):
# - core/memory/ is the bottom of the core: the memory map and its buffers. Its files include no
#   header of core/coproc/, core/persist/, core/sound/ or core/picture/ (the bus routing that reaches
#   every device is core/bus.cpp, the cartridge loader core/cartridge/).
# - core/ and archive/ include nothing of shell/; nothing outside shell/sdl/ includes SDL or ImGui.
# Run as: cmake -DSOURCE_DIR=<tree> -P include_rules.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "include_rules: SOURCE_DIR is not set")
endif()

set(broken "")
function(check_folder globs pattern why)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${globs})
  foreach(file ${files})
    file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "${pattern}")
        set(broken "${broken}\n  ${file}: ${line} (${why})")
      endif()
    endforeach()
  endforeach()
  set(broken "${broken}" PARENT_SCOPE)
endfunction()

check_folder("${SOURCE_DIR}/core/memory/*.h;${SOURCE_DIR}/core/memory/*.cpp"
  "\"core/(coproc|persist|sound|picture)/" "core/memory/ stays below the chips")
check_folder("${SOURCE_DIR}/core/*.h;${SOURCE_DIR}/core/*.cpp;${SOURCE_DIR}/archive/*.h;${SOURCE_DIR}/archive/*.cpp"
  "\"shell/" "the core knows no shell")
check_folder("${SOURCE_DIR}/core/*.h;${SOURCE_DIR}/core/*.cpp;${SOURCE_DIR}/archive/*.h;${SOURCE_DIR}/archive/*.cpp"
  "[<\"](SDL|imgui)" "only shell/sdl/ uses SDL and ImGui")
file(GLOB_RECURSE shell_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/shell/*.h ${SOURCE_DIR}/shell/*.cpp)
list(FILTER shell_files EXCLUDE REGEX "^shell/sdl/")
foreach(file ${shell_files})
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|imgui)")
  foreach(line ${lines})
    set(broken "${broken}\n  ${file}: ${line} (only shell/sdl/ uses SDL and ImGui)")
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "include rules broken:${broken}")
endif()
message(STATUS "include rules hold")
