# lxsuite_man_page(TARGET NAME SUMMARY): <build>/share/man/man1/NAME.1 made
# by help2man from the program's --help and --version (with NAME.h2m beside
# the sources for the sections --help does not hold), installed. Without
# help2man, or in a cross build whose programs cannot run here, there is no
# man page.
find_program(LXSUITE_HELP2MAN help2man)

function(lxsuite_man_page target summary)
  if(NOT LXSUITE_HELP2MAN OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/share/man/man1/${target}.1)
  set(include_file ${CMAKE_CURRENT_SOURCE_DIR}/${target}.h2m)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/share/man/man1
    COMMAND ${LXSUITE_HELP2MAN} --no-info --section=1 --name=${summary}
      --include=${include_file} --output=${page} $<TARGET_FILE:${target}>
    DEPENDS ${target} ${include_file}
    COMMENT "Man page ${target}.1"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
