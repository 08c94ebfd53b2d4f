// Little-endian fields and exact reads, for the readers of archive directories.
#ifndef TENVO_ARCHIVE_ARCHIVE_BYTES_H_
#define TENVO_ARCHIVE_ARCHIVE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/io_error.h"
#include "runtime/byte_file.h"

namespace tenvo {

inline std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads exactly count bytes at the position; false (and nothing pending) when the file ends
// sooner or the read fails.
inline bool ReadExactly(ByteFile& file, std::int64_t position, void* buffer, std::size_t count) {
  file.Seek(position);
  std::size_t got = IoResult() == 0 ? file.Read(buffer, count) : 0;
  return IoResult() == 0 && got == count;
}

// True when the name is the description name in some ASCII letter case.
inline bool IsNameInAnyCase(std::string_view name, std::string_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char a = name[i], b = wanted[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_ARCHIVE_BYTES_H_
