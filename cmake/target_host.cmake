# TENVO_BUILT_FOR: the host a build's binaries run on, in the words a sysop uses ("Linux
# x86-64", "Linux arm64", "Windows x86-64"). Taken from the target system of the build, so a
# cross build names the host it was built for, not the one it was built on.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" tenvo_processor)
if(tenvo_processor MATCHES "^(x86_64|amd64|x64)$")
  set(tenvo_processor_name x86-64)
elseif(tenvo_processor MATCHES "^(aarch64|arm64)$")
  set(tenvo_processor_name arm64)
elseif(tenvo_processor MATCHES "^(i[3-6]86|x86)$")
  set(tenvo_processor_name x86)
elseif(tenvo_processor MATCHES "^arm")
  set(tenvo_processor_name arm)
else()
  set(tenvo_processor_name ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(TENVO_BUILT_FOR "${CMAKE_SYSTEM_NAME} ${tenvo_processor_name}")
unset(tenvo_processor)
unset(tenvo_processor_name)
