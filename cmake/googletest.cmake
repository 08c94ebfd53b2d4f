# GoogleTest for the tests: the host's installed package for a native build; for a cross
# build, Debian's libgtest-dev sources (/usr/src/googletest) built for the target inside this
# tree, since the installed libraries are the build machine's. Nothing is downloaded.
if(CMAKE_CROSSCOMPILING)
  set(TENVO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest sources to build for the target of a cross build")
  if(NOT EXISTS ${TENVO_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${TENVO_GOOGLETEST_SOURCE} "
                        "(Debian package libgtest-dev); set TENVO_GOOGLETEST_SOURCE")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TENVO_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its code is not ours: none of our warning options, and its warnings are never errors.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "" COMPILE_WARNING_AS_ERROR OFF)
  # Newer GoogleTest sources name their targets as the installed package does; older ones not.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  # The tests are listed when CTest runs them (through the emulator), not at build time, so
  # that building for the target never needs to run target code.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
else()
  find_package(GTest REQUIRED)
endif()
