# Assembles 65c816/SPC700 programs with ca65/ld65 into cartridge images at build time.
find_program(CA65 ca65)
find_program(LD65 ld65)

# wren_cartridge(NAME SOURCE CONFIG OUTPUT) assembles SOURCE and links it with CONFIG into OUTPUT.
function(wren_cartridge name source config output)
  get_filename_component(source_dir ${source} DIRECTORY)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.o)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CA65} --cpu 65816 -I ${source_dir} -I ${CMAKE_SOURCE_DIR}/tests/roms/include
            --create-dep ${object}.d -o ${object} ${source}
    COMMAND ${LD65} -C ${config} -o ${output} ${object}
    DEPENDS ${source} ${config}
    # ca65 lists the files the source includes, so a changed include file assembles it again.
    DEPFILE ${object}.d
    COMMENT "Assembling ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${output})
endfunction()
