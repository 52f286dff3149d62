# Assembles 65c816/SPC700 programs with ca65/ld65 into cartridge images at build time.
find_program(CA65 ca65)
find_program(LD65 ld65)

# wren_assemble(SOURCE OBJECT) assembles SOURCE into OBJECT. ca65 lists every file it read (.include and
# .incbin) in a dependency file beside OBJECT, so a change to any of them assembles SOURCE again.
function(wren_assemble source object)
  get_filename_component(source_dir ${source} DIRECTORY)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${CA65} --cpu 65816 -I ${source_dir} -I ${CMAKE_SOURCE_DIR}/tests/roms/include
            --bin-include-dir ${source_dir} --create-full-dep ${object}.d -o ${object} ${source}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "Assembling ${name}"
    VERBATIM)
endfunction()

# wren_cartridge(NAME SOURCE CONFIG OUTPUT) assembles SOURCE and links it with CONFIG into OUTPUT.
function(wren_cartridge name source config output)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}.o)
  wren_assemble(${source} ${object})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${LD65} -C ${config} -o ${output} ${object}
    DEPENDS ${object} ${config}
    COMMENT "Linking ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${output})
endfunction()
