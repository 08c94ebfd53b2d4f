# The Debian package of a cross build (cmake/aarch64-linux-gnu.cmake): its Architecture is
# the target's, not the build machine's, and its Depends come from the target's libraries.
# CPack's own dpkg-shlibdeps run knows only the build machine's, so for a cross build
# debian_cross_depends.cmake runs it when the package is made, on the built program, against
# the cross toolchain's libraries (TENVO_CROSS_LIBRARY_DIR, from the toolchain file). Their
# Debian cross packages name the target's packages with an architecture qualifier
# ("libc6:arm64") or by their own names ("libgcc-s1-arm64-cross"); an arm64 package's
# Depends names the target's packages plainly ("libc6", "libgcc-s1").
if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

if(NOT TENVO_DEBIAN_ARCHITECTURE)  # from cmake/target_host.cmake
  return()  # no Debian package for this target
endif()

set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TENVO_DEBIAN_ARCHITECTURE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
file(GENERATE OUTPUT ${TENVO_DEBIAN_BINARY}/cross_depends_settings.cmake CONTENT
"set(TENVO_CROSS_PROGRAM \"$<TARGET_FILE:tenvo>\")
set(TENVO_CROSS_LIBRARY_DIR \"${TENVO_CROSS_LIBRARY_DIR}\")
set(TENVO_CROSS_OBJDUMP \"${CMAKE_OBJDUMP}\")
set(TENVO_DEBIAN_ARCHITECTURE \"${TENVO_DEBIAN_ARCHITECTURE}\")
set(TENVO_CROSS_WORK \"${TENVO_DEBIAN_BINARY}/cross-depends\")
include(\"${CMAKE_CURRENT_LIST_DIR}/debian_cross_depends.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${TENVO_DEBIAN_BINARY}/cross_depends_settings.cmake)
