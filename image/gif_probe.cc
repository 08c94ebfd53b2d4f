#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/io_error.h"
#include "image/byte_order.h"
#include "image/colour_text.h"
#include "image/image_probes.h"
#include "image/image_summary.h"
#include "runtime/byte_file.h"
#include "runtime/shown_text.h"

namespace tenvo {
namespace {

constexpr std::size_t kHeaderSize = 11;  // header and the first five bytes of the screen
constexpr std::size_t kScreenTail = 2;   // the two screen bytes the header read leaves out

template <std::size_t N>
bool BytesAre(const std::array<std::uint8_t, N>& bytes, std::string_view expected) {
  if (expected.size() > N) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (bytes[i] != static_cast<std::uint8_t>(expected[i])) return false;
  }
  return true;
}

}  // namespace

bool ProbeGif(const Str255& path) {
  ByteFile file;
  // The first reading of the result also takes a failure that was pending before the chain
  // started; the file is then not examined.
  if (!file.OpenReadingResult(path)) return false;
  std::array<std::uint8_t, kHeaderSize> header{};
  std::size_t count = file.Read(header.data(), header.size());
  std::int64_t position = file.Position();
  file.Close();
  if (IoResult() != 0 || count != kHeaderSize) return false;
  if (!BytesAre(header, "GIF")) return false;

  ImageSummary& summary = CurrentImageSummary();
  // The version bytes are shown as they stand, control bytes excepted: they come from the
  // upload and go into the listing and onto the console.
  Str255 type_text;
  for (std::size_t i = 0; i < 6; ++i) type_text += static_cast<char>(header[i]);
  summary.type_text = ShownText(type_text);
  summary.width = LittleEndian16<6>(header);
  summary.height = LittleEndian16<8>(header);
  // The size of the global colour table counts, whether or not the flag says it is there.
  auto colour_count = static_cast<std::uint16_t>(2u << (header[10] & 7u));
  summary.colour_text = CountColourText(colour_count);
  CheckGifLite(path, static_cast<std::uint32_t>(position) + kScreenTail, colour_count);
  return true;
}

void CheckGifLite(const Str255& path, std::uint32_t start, std::uint16_t colour_count) {
  ByteFile file;
  file.Open(path);
  // Blanks, so that nothing left over from elsewhere can ever pass for the block.
  std::array<std::uint8_t, 2> introducer;
  std::array<std::uint8_t, 7> identifier;
  introducer.fill(' ');
  identifier.fill(' ');
  // The table size in 16 bits and the offset in 32, as the header's own fields are sized.
  auto table_size = static_cast<std::uint16_t>(3u * colour_count);
  std::uint32_t block = start + table_size;
  bool identifier_read = false;
  file.Seek(block);  // fails, and so latches, when the open failed
  if (IoResult() == 0) {
    std::size_t count = file.Read(introducer.data(), introducer.size());
    if (IoResult() == 0 && count == introducer.size() && introducer[0] == 0x21 &&
        introducer[1] == 0xFF) {
      file.Seek(file.Position() + 1);  // the block size byte
      identifier_read = file.Read(identifier.data(), identifier.size()) == identifier.size();
    }
  }
  file.Close();
  if (IoResult() != 0 || !identifier_read) return;
  if (BytesAre(identifier, "GIFLITE")) CurrentImageSummary().lite_marker = "(LITE)";
}

}  // namespace tenvo
