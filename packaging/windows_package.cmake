# Windows package
# `cpack` in a Windows build directory makes tenvo-<version>-win64.zip: tenvo.exe, the
# Windows tenvo.cfg beside it (where the program looks for it), the README, the licence and
# the manual as text files with CR LF line ends, as Notepad and every Windows editor expect.

set(TENVO_WINDOWS_DOCS ${CMAKE_CURRENT_BINARY_DIR}/windows-docs)
# Made here, not by whichever rule below runs first: the shell's redirection into it cannot
# make the directory, and in a parallel build of a fresh tree it would race the README.
file(MAKE_DIRECTORY ${TENVO_WINDOWS_DOCS})

set(TENVO_CRLF_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake)
add_custom_command(OUTPUT ${TENVO_WINDOWS_DOCS}/README.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md
          -DOUT=${TENVO_WINDOWS_DOCS}/README.txt -P ${TENVO_CRLF_SCRIPT}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${TENVO_CRLF_SCRIPT}
  VERBATIM)
add_custom_command(OUTPUT ${TENVO_WINDOWS_DOCS}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/LICENSE
          -DOUT=${TENVO_WINDOWS_DOCS}/LICENSE.txt -P ${TENVO_CRLF_SCRIPT}
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${TENVO_CRLF_SCRIPT}
  VERBATIM)
set(TENVO_WINDOWS_DOC_FILES ${TENVO_WINDOWS_DOCS}/README.txt ${TENVO_WINDOWS_DOCS}/LICENSE.txt)

# The manual page rendered as plain text, without the overstrikes a terminal would show, in
# UTF-8 as README.txt is, so that its accented letters and the rest reach the reader.
find_program(TENVO_GROFF groff)
if(TENVO_GROFF)
  add_custom_command(OUTPUT ${TENVO_WINDOWS_DOCS}/tenvo.txt
    COMMAND ${CMAKE_COMMAND} -E env GROFF_NO_SGR=1
            ${TENVO_GROFF} -man -Tutf8 -P-c -P-b -P-u -P-o
            ${PROJECT_SOURCE_DIR}/docs/tenvo.1 > ${TENVO_WINDOWS_DOCS}/tenvo.lf.txt
    COMMAND ${CMAKE_COMMAND} -DIN=${TENVO_WINDOWS_DOCS}/tenvo.lf.txt
            -DOUT=${TENVO_WINDOWS_DOCS}/tenvo.txt -P ${TENVO_CRLF_SCRIPT}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/tenvo.1 ${TENVO_CRLF_SCRIPT}
    VERBATIM)
  list(APPEND TENVO_WINDOWS_DOC_FILES ${TENVO_WINDOWS_DOCS}/tenvo.txt)
else()
  message(WARNING "groff not found: the Windows package will hold no manual")
endif()
add_custom_target(tenvo_windows_docs ALL DEPENDS ${TENVO_WINDOWS_DOC_FILES})

install(TARGETS tenvo RUNTIME DESTINATION . COMPONENT Tenvo)
install(FILES ${TENVO_SHIPPED_CONFIG} DESTINATION . COMPONENT Tenvo)
install(FILES ${TENVO_WINDOWS_DOC_FILES} DESTINATION . COMPONENT Tenvo)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tenvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tenvo-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
# The packaged tenvo.exe goes without its symbols (install/strip, with the toolchain's
# x86_64-w64-mingw32-strip); the one in the build tree keeps them for debugging.
set(CPACK_STRIP_FILES ON)
include(CPack)
