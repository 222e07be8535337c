# Install rules of the library: its header (include/kvdbf/KVDBF.h, so
# that it cannot clash with another library's), the archive, a CMake
# package (find_package(kvdbf CONFIG) gives zentrova::kvdbf), a pkg-config
# file and the license. Component library: the libkvdbf-dev package holds
# it alone.

include(CMakePackageConfigHelpers)

set(ZENTROVA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kvdbf)

set_target_properties(kvdbf PROPERTIES PUBLIC_HEADER ${PROJECT_SOURCE_DIR}/table/include/KVDBF.h)
install(TARGETS kvdbf EXPORT kvdbfTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kvdbf COMPONENT library)
install(EXPORT kvdbfTargets NAMESPACE zentrova:: DESTINATION ${ZENTROVA_CMAKE_DIR} COMPONENT library)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kvdbfConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kvdbfConfig.cmake INSTALL_DESTINATION ${ZENTROVA_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kvdbfConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kvdbfConfig.cmake ${PROJECT_BINARY_DIR}/kvdbfConfigVersion.cmake
  DESTINATION ${ZENTROVA_CMAKE_DIR} COMPONENT library)

# The paths relative to the file's own folder, so that the installed tree
# can be moved.
file(RELATIVE_PATH ZENTROVA_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ZENTROVA_PC_TO_PREFIX "${ZENTROVA_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/kvdbf.pc.in ${PROJECT_BINARY_DIR}/kvdbf.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kvdbf.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)

# The license, where a Debian package keeps it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libkvdbf-dev RENAME copyright
  COMPONENT library)
