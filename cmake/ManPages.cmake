# The manual pages valtorin(1) and valtorin-query(1), written in scdoc and
# built with the program (compressed as Debian installs them), and the bash
# completion of valtorin-query.

find_program(VLTR_SCDOC scdoc REQUIRED) # package scdoc
set(vltr_man_pages)
foreach(page valtorin valtorin-query)
  set(source "${CMAKE_BINARY_DIR}/man/${page}.1.scd")
  set(page_gz "${CMAKE_BINARY_DIR}/man/${page}.1.gz")
  configure_file("${PROJECT_SOURCE_DIR}/docs/man/${page}.1.scd.in" "${source}" @ONLY)
  add_custom_command(
    OUTPUT "${page_gz}"
    COMMAND sh -c "\"$0\" < \"$1\" | \"$2\" -9n > \"$3\"" "${VLTR_SCDOC}" "${source}" "${VLTR_GZIP}"
            "${page_gz}"
    DEPENDS "${source}"
    COMMENT "Making the manual page ${page}(1)"
    VERBATIM)
  list(APPEND vltr_man_pages "${page_gz}")
endforeach()
add_custom_target(man_pages ALL DEPENDS ${vltr_man_pages})
install(FILES ${vltr_man_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

install(FILES "${PROJECT_SOURCE_DIR}/assets/completion/valtorin-query"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
