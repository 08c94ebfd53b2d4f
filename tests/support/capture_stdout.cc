/*
 * Points descriptor 1 at a temporary file while the body runs, then restores it and returns the
 * bytes that reached the file.
 */
#include "tests/support/capture_stdout.h"

#include <unistd.h>

#include <cstdio>

#include "tests/support/temp_dir.h"

namespace tenvo::testing {

std::string CaptureStdout(const std::function<void()>& body) {
  TempDir dir;
  std::string path = dir / "stdout";
  // Text buffered earlier must leave for the old target first, or it could land in the capture.
  std::fflush(stdout);
  int saved = dup(1);
  FILE* file = std::fopen(path.c_str(), "wb");
  dup2(fileno(file), 1);
  body();
  dup2(saved, 1);
  close(saved);
  std::fclose(file);
  return ReadFileBytes(path);
}

}  // namespace tenvo::testing
