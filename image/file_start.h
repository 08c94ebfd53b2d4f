// Reading the fixed-size start of a file, as the probes whose format has one header need.
#ifndef TENVO_IMAGE_FILE_START_H_
#define TENVO_IMAGE_FILE_START_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/io_error.h"
#include "base/short_string.h"
#include "runtime/byte_file.h"

namespace tenvo {

// Opens the file, reads its first N bytes and closes it again. True only when all N bytes
// came and nothing failed; no I/O error is left pending either way.
template <std::size_t N>
bool ReadFileStart(const Str255& path, std::array<std::uint8_t, N>& header) {
  ByteFile file;
  file.Open(path);
  std::size_t count = file.Read(header.data(), N);
  file.Close();
  return IoResult() == 0 && count == N;
}

}  // namespace tenvo

#endif  // TENVO_IMAGE_FILE_START_H_
