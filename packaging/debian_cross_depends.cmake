# Read by cpack (CPACK_PROJECT_CONFIG_FILE) for a cross build's Debian package: the Depends
# field from dpkg-shlibdeps run on the built program against the target's libraries. See
# debian_cross.cmake.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(TENVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT TENVO_DPKG_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is needed for the Depends")
endif()
if(NOT EXISTS "${TENVO_CROSS_PROGRAM}")
  message(FATAL_ERROR "${TENVO_CROSS_PROGRAM} is not built yet")
endif()
# dpkg-shlibdeps wants to run where a debian/control is.
file(MAKE_DIRECTORY "${TENVO_CROSS_WORK}/debian")
file(TOUCH "${TENVO_CROSS_WORK}/debian/control")
execute_process(
  COMMAND ${TENVO_DPKG_SHLIBDEPS} -O "-l${TENVO_CROSS_LIBRARY_DIR}" "${TENVO_CROSS_PROGRAM}"
  WORKING_DIRECTORY "${TENVO_CROSS_WORK}"
  RESULT_VARIABLE tenvo_status
  OUTPUT_VARIABLE tenvo_output
  ERROR_VARIABLE tenvo_errors)
if(NOT tenvo_status EQUAL 0 OR NOT tenvo_output MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps failed on ${TENVO_CROSS_PROGRAM}: ${tenvo_errors}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
string(REPLACE ":${TENVO_DEBIAN_ARCHITECTURE}" "" CPACK_DEBIAN_PACKAGE_DEPENDS
  "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
string(REPLACE "-${TENVO_DEBIAN_ARCHITECTURE}-cross" "" CPACK_DEBIAN_PACKAGE_DEPENDS
  "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
message(STATUS "Depends of the ${TENVO_DEBIAN_ARCHITECTURE} package: "
  "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
