// The signatures of the 7-Zip and TAR families, which came after the DOS ones: 7-Zip's six
// bytes at the start, and the ustar magic at offset 257 of a TAR, plain or compressed.
#include <zlib.h>

#include <cstddef>
#include <cstring>

#include "archive/archive_identification.h"

namespace tenvo {
namespace {

constexpr std::size_t kUstarAt = 257;
constexpr std::size_t kUstarEnd = kUstarAt + 5;

bool HasUstar(const unsigned char* bytes, std::size_t count) {
  return count >= kUstarEnd && std::memcmp(bytes + kUstarAt, "ustar", 5) == 0;
}

bool StartsWith(const unsigned char* start, std::size_t count, const char* bytes,
                std::size_t length) {
  return count >= length && std::memcmp(start, bytes, length) == 0;
}

// Inflates a gzip stream's start far enough to see the ustar magic. Only the bytes read for
// identification are given, so the work is bounded by them.
bool GzipHoldsTar(const unsigned char* start, std::size_t count) {
  unsigned char out[kUstarEnd];
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<unsigned char*>(start);
  stream.avail_in = static_cast<uInt>(count);
  stream.next_out = out;
  stream.avail_out = sizeof out;
  int status = Z_OK;
  while (status == Z_OK && stream.avail_out > 0 && stream.avail_in > 0) {
    status = inflate(&stream, Z_NO_FLUSH);
  }
  bool holds = stream.avail_out == 0 && HasUstar(out, sizeof out);
  inflateEnd(&stream);
  return holds;
}

}  // namespace

ArchiveKind IdentifyLaterFamily(const unsigned char* start, std::size_t count) {
  if (StartsWith(start, count, "7z\xBC\xAF\x27\x1C", 6)) return "7Z";
  if (HasUstar(start, count)) return "TAR";
  if (StartsWith(start, count, "\x1F\x8B\x08", 3) && GzipHoldsTar(start, count)) return "TAR";
  // bzip2: "BZh", the block size digit and the magic of the first block (or of the stream's
  // end, for an empty one).
  if (count >= 10 && StartsWith(start, count, "BZh", 3) && start[3] >= '1' && start[3] <= '9' &&
      (std::memcmp(start + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
       std::memcmp(start + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0)) {
    return "TAR";
  }
  if (StartsWith(start, count,
                 "\xFD"
                 "7zXZ\x00",
                 6))
    return "TAR";
  return ArchiveKind();
}

}  // namespace tenvo
