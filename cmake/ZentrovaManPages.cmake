# The programs' manual pages, each made by help2man from the program's own
# --help and --version and an include file of further sections kept beside
# its source. help2man runs the program, so the pages come with native
# builds only.
find_program(ZENTROVA_HELP2MAN help2man REQUIRED)
# help2man makes no folder; not every generator makes an output's.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)

# zentrova_man_page(target include): makes <target>.1 with every build of
# the program target, installs it under share/man/man1/ (component
# programs) and at the top of the archive, and, with the tests, adds the
# test ManPage.<target>, which reads it as lexgrog and man do.
function(zentrova_man_page target include)
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${ZENTROVA_HELP2MAN} --include=${include} --output=${page} $<TARGET_FILE:${target}>
    # The help's "Exit status:" list, the last of its paragraphs, is the
    # page's section EXIT STATUS.
    COMMAND sed -i "s/^\\.SS \"Exit status:\"$/.SH \"EXIT STATUS\"/" ${page}
    DEPENDS ${target} ${include}
    COMMENT "Making the manual page ${target}.1"
    VERBATIM)
  add_custom_target(${target}_man_page ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
  install(FILES ${page} DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
  if(ZENTROVA_TESTS)
    add_test(NAME ManPage.${target} COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/ManPageCheck.sh ${page} ${target})
  endif()
endfunction()
