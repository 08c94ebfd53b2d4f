#include <array>
#include <cstddef>
#include <cstdint>

#include "base/io_error.h"
#include "image/byte_order.h"
#include "image/colour_text.h"
#include "image/image_probes.h"
#include "image/image_summary.h"
#include "runtime/byte_file.h"

namespace tenvo {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47,
                                                       0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kSearchSize = 1000;  // bytes after the signature searched for IHDR
constexpr std::size_t kIhdrSize = 13;
constexpr std::array<std::uint8_t, 4> kIhdr = {0x49, 0x48, 0x44, 0x52};

// Reads the IHDR data at the file's position and fills the summary only when all of it came.
void ReadPngHeader(ByteFile& file) {
  std::array<std::uint8_t, kIhdrSize> data{};
  std::size_t count = file.Read(data.data(), data.size());
  if (IoResult() != 0 || count != kIhdrSize) return;
  ImageSummary& summary = CurrentImageSummary();
  summary.type_text = "PiNG";
  summary.width = AsSigned32(BigEndian32<0>(data));
  summary.height = AsSigned32(BigEndian32<4>(data));
  std::uint8_t colour_type = data[9];
  Str4 depth = DepthWord(data[8]);
  summary.colour_text =
      ColourText(depth.Empty() ? Str4("???") : depth, colour_type <= 1 ? "g]" : "c]");
}

// Position of the first IHDR in the n bytes read, or -1. The positions tested run from 0 to
// n - 10 (0 when fewer than 10 bytes came); a match needs all four bytes within what came.
std::int64_t FindIhdr(const std::array<std::uint8_t, kSearchSize>& area, std::size_t n) {
  std::size_t last = n >= 10 ? n - 10 : 0;
  for (std::size_t j = 0; j <= last && j + kIhdr.size() <= n; ++j) {
    if (area[j] == kIhdr[0] && area[j + 1] == kIhdr[1] && area[j + 2] == kIhdr[2] &&
        area[j + 3] == kIhdr[3]) {
      return static_cast<std::int64_t>(j);
    }
  }
  return -1;
}

}  // namespace

bool ProbePng(const Str255& path) {
  ByteFile file;
  file.Open(path);
  std::array<std::uint8_t, kPngSignature.size()> signature{};
  std::size_t count = file.Read(signature.data(), signature.size());
  bool answer = false;
  if (IoResult() == 0 && count == signature.size() && signature == kPngSignature) {
    std::array<std::uint8_t, kSearchSize> area{};
    std::size_t n = file.Read(area.data(), area.size());  // 0 after a failed read
    std::int64_t j = FindIhdr(area, n);
    if (j >= 0) {
      // Yes on the letters alone: data that cannot be read leaves the summary untouched.
      answer = true;
      file.Seek(static_cast<std::int64_t>(kPngSignature.size() + kIhdr.size()) + j);
      ReadPngHeader(file);
    }
  }
  file.Close();
  IoResult();
  return answer;
}

}  // namespace tenvo
