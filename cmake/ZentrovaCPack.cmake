# The packages `cpack` makes from a build folder:
#   Linux    zentrova-<version>-Linux.tar.gz   the programs, for users (component archive)
#            libkvdbf-dev_<version>_<arch>.deb  the library, for developers (component library)
#            zentrova_<version>_<arch>.deb      the programs, for users (component programs)
#   Windows  zentrova-<version>-win32.zip       the programs (component archive)
# Each generator packs its own components; executables and the library's
# archive are stripped.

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

# The Debian packages: the library for developers, the programs for users.
# Each description's first line is its package's synopsis.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkvdbf-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "C++20 class that reads and writes dBASE III tables
KVDBF opens, creates, reads and writes dBASE III (.dbf) tables byte by byte, \
with optional OEM/DOS code-page conversion. This package holds its header, its static library, a CMake package \
(find_package(kvdbf CONFIG), target zentrova::kvdbf) and a pkg-config file (kvdbf).")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME zentrova)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
# The dependencies are those of the programs' shared libraries.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "check, inspect and mend dBASE III tables
zentrova checks whether a dBASE III (.dbf) table opens and writes 1 or 0 into its flag, or shows a window that \
lists a table's structure; zentrova-inspect says why a table does not open; zentrova-repair mends what the file's \
own bytes say without doubt. The flag is /var/lib/zentrova/flag, which the group users may write.")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The library's archive without its debugging symbols, as the programs are
# stripped.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ZentrovaStripArchives.cmake)
set(CPACK_ZENTROVA_STRIP ${CMAKE_STRIP})

# Read by cpack for each generator: which component it packs, and where.
file(WRITE ${PROJECT_BINARY_DIR}/ZentrovaCPackGenerators.cmake [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL library programs)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
  set(CPACK_COMPONENTS_ALL archive)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
]])
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/ZentrovaCPackGenerators.cmake)

include(CPack)
