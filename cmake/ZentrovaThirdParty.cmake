# CLI11 and nlohmann-json, from their CMake packages, for the diagnosis and
# the tools. Both are header-only, so a cross build takes the build
# machine's, found outside its root.
if(CMAKE_CROSSCOMPILING)
  set(zentrova_package_mode ${CMAKE_FIND_ROOT_PATH_MODE_PACKAGE})
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
endif()
find_package(CLI11 CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ${zentrova_package_mode})
  # Their headers lie in the build machine's /usr/include, whose C library
  # must not come before the target's: the cross build searches their
  # folders after its own system folders (-idirafter), where they add
  # nothing but these two libraries.
  foreach(package CLI11::CLI11 nlohmann_json::nlohmann_json)
    get_target_property(folders ${package} INTERFACE_INCLUDE_DIRECTORIES)
    list(REMOVE_DUPLICATES folders)
    list(TRANSFORM folders PREPEND "SHELL:-idirafter ")
    set_target_properties(${package} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "")
    set_property(TARGET ${package} APPEND PROPERTY INTERFACE_COMPILE_OPTIONS ${folders})
  endforeach()
endif()
