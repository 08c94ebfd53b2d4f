#include <array>
#include <cstddef>
#include <cstdint>

#include "image/byte_order.h"
#include "image/colour_text.h"
#include "image/image_probes.h"
#include "image/image_summary.h"
#include "run/byte_file.h"
#include "run/io_error.h"
#include "run/text_helpers.h"

namespace tenvo {
namespace {

constexpr std::size_t kHeaderSize = 54;  // file header 14, information header 40

// The colour word of the bits per pixel; empty for a depth that is not taken as a bitmap.
Str4 DepthWord(std::uint16_t bits_per_pixel) {
  switch (bits_per_pixel) {
    case 1:
      return "2";
    case 4:
      return "16";
    case 8:
      return "256";
    case 24:
      return "16m";
    default:
      return Str4();
  }
}

}  // namespace

bool ProbeBmp(const Str79& path) {
  ByteFile file;
  file.Open(path);
  std::array<std::uint8_t, kHeaderSize> header{};
  std::size_t count = file.Read(header.data(), header.size());
  file.Close();
  if (IoResult() != 0 || count != kHeaderSize) return false;
  if (header[0] != 'B' || header[1] != 'M') return false;

  // With both reserved fields clear the planes field is not looked at.
  bool reserved_clear = LittleEndian16<6>(header) == 0 && LittleEndian16<8>(header) == 0;
  if (!reserved_clear && LittleEndian16<26>(header) != 1) return false;
  Str4 colour_word = DepthWord(LittleEndian16<28>(header));
  if (colour_word.Empty()) return false;
  // A set colours-used field wins; the 4-character word keeps only its first characters.
  std::int32_t colours_used = AsSigned32(LittleEndian32<46>(header));
  if (colours_used != 0) colour_word = DecimalText(colours_used);

  ImageSummary& summary = CurrentImageSummary();
  summary.type_text = "wBMP";
  summary.width = AsSigned32(LittleEndian32<18>(header));
  summary.height = AsSigned32(LittleEndian32<22>(header));  // negative for a top-down bitmap
  summary.colour_text = ColourText(colour_word, " ]");
  return true;
}

}  // namespace tenvo
