#include <array>
#include <cstddef>
#include <cstdint>

#include "base/io_error.h"
#include "image/byte_order.h"
#include "image/colour_text.h"
#include "image/file_start.h"
#include "image/image_probes.h"
#include "image/image_summary.h"
#include "runtime/byte_file.h"

namespace tenvo {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::uint8_t kManufacturer = 10;

bool IsKnownVersion(std::uint8_t version) {
  return version == 0 || (version >= 2 && version <= 5);
}

// The window size from its corners, in 16 bits: a maximum below the minimum wraps around
// instead of going negative.
std::uint16_t Extent(std::uint16_t low, std::uint16_t high) {
  return static_cast<std::uint16_t>(static_cast<unsigned>(high) - low + 1u);
}

// 2 to the power of bits per pixel times planes, held in 16 bits: 0 from 16 bits on. The
// product reaches 65,025, so the shift is only made where it stays within the count.
std::uint16_t ColourCount(std::uint8_t bits_per_pixel, std::uint8_t planes) {
  unsigned bits = static_cast<unsigned>(bits_per_pixel) * planes;
  if (bits >= 16) return 0;
  return static_cast<std::uint16_t>(1u << bits);
}

}  // namespace

bool ProbePcx(const Str255& path) {
  std::array<std::uint8_t, kHeaderSize> header{};
  if (!ReadFileStart(path, header)) return false;
  if (header[0] != kManufacturer || !IsKnownVersion(header[1])) return false;

  ImageSummary& summary = CurrentImageSummary();
  summary.type_text = "PCX";
  summary.width = Extent(LittleEndian16<4>(header), LittleEndian16<8>(header));
  summary.height = Extent(LittleEndian16<6>(header), LittleEndian16<10>(header));
  summary.colour_text = CountColourText(ColourCount(header[3], header[65]));
  return true;
}

}  // namespace tenvo
