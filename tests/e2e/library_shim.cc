// A stand-in for the archive library's reading of a member's data, preloaded into the program
// by the tests of its bounds: TENVO_LIBRARY_SHIM=hang never returns, =crash faults.
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" __attribute__((visibility("default"))) long archive_read_data(void*, void*,
                                                                         std::size_t) {
  const char* how = std::getenv("TENVO_LIBRARY_SHIM");
  if (how != nullptr && std::strcmp(how, "crash") == 0) raise(SIGSEGV);
  for (;;) pause();
}
