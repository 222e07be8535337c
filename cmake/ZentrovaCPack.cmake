# The packages `cpack` makes from a build folder:
#   Linux    zentrova-<version>-Linux.tar.gz   the programs, for users (component archive)
#            libkvdbf-dev_<version>_<arch>.deb  the library, for developers (component library)
#   Windows  zentrova-<version>-win32.zip       the programs (component archive)
# Each generator packs its own component; executables are stripped.

set(CPACK_PACKAGE_NAME zentrova)
set(CPACK_PACKAGE_VENDOR "Zentrova")
set(CPACK_PACKAGE_CONTACT "Zentrova developers <zentrova@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME})
endif()

# The archives: one folder named like the archive, the programs at its top.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_ARCHIVE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})

# The Debian package of the library.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkvdbf-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libdevel)
# Only the Debian package shows the summary: it is the library's synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "C++20 class that reads and writes dBASE III tables")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "KVDBF opens, creates, reads and writes dBASE III (.dbf) tables byte by byte, \
with optional OEM/DOS code-page conversion. This package holds its header, its static library, a CMake package \
(find_package(kvdbf CONFIG), target zentrova::kvdbf) and a pkg-config file (kvdbf).")

# Read by cpack for each generator: which component it packs, and where.
file(WRITE ${PROJECT_BINARY_DIR}/ZentrovaCPackGenerators.cmake [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL library)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_COMPONENTS_ALL archive)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
]])
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/ZentrovaCPackGenerators.cmake)

include(CPack)
