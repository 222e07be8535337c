# GoogleTest, and add_zentrova_test for the test programs each folder
# defines beside its sources. Included by the top-level file for the tests
# and the fuzzers, whose shared helpers (testing/) print through
# GoogleTest.
enable_testing()
if(CMAKE_CROSSCOMPILING)
  # No GoogleTest for the target system comes with the cross compiler:
  # build it from the source that Debian's googletest package installs.
  set(ZENTROVA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source for a cross build")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${ZENTROVA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# add_zentrova_test(name source... [PROPERTIES property value...]): one test
# executable, its cases registered with CTest, each with the properties
# given.
function(add_zentrova_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE zentrova_testing GTest::gtest_main)
  zentrova_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${arg_PROPERTIES})
endfunction()
