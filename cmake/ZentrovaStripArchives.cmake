# Run by cpack once the files to pack are staged: takes the debugging
# symbols out of every static library among them.
file(GLOB_RECURSE archives "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.a")
foreach(archive ${archives})
  execute_process(COMMAND ${CPACK_ZENTROVA_STRIP} --strip-debug ${archive} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot strip ${archive}")
  endif()
endforeach()
