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
#include "runtime/text_helpers.h"

namespace tenvo {
namespace {

constexpr std::size_t kHeaderSize = 54;  // file header 14, information header 40

}  // namespace

bool ProbeBmp(const Str255& path) {
  std::array<std::uint8_t, kHeaderSize> header{};
  if (!ReadFileStart(path, header)) return false;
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
