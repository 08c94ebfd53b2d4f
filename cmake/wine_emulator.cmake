# Runs the Windows test programs through Wine: headless (WINEDEBUG=-all), in a Wine prefix
# of the build tree's own, so that the tests neither see nor change the user's ~/.wine.
find_program(TENVO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT TENVO_WINE)
  find_program(TENVO_WINE NAMES wine64 wine)
endif()
if(TENVO_WINE)
  set(TENVO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
else()
  # Without Wine a test run says what is missing, and how to build without the tests.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/no-wine.sh.in ${CMAKE_BINARY_DIR}/no-wine.sh @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/no-wine.sh)
  if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
    message(WARNING "Wine is not installed: the Windows tests cannot run here "
                    "(apt-get install wine wine64, or configure with -DBUILD_TESTING=OFF)")
  endif()
endif()
