#include <array>
#include <cstddef>
#include <cstdint>

#include "base/io_error.h"
#include "image/byte_order.h"
#include "image/forward_reader.h"
#include "image/image_probes.h"
#include "image/image_settings.h"
#include "image/image_summary.h"
#include "runtime/byte_file.h"

namespace tenvo {
namespace {

constexpr std::size_t kStartSize = 11;  // start of image, APP0 marker and length, "JFIF\0"
constexpr std::size_t kHeadSize = 4;    // a segment head: FF, marker code, length
constexpr std::size_t kFrameSize = 11;  // the frame header up to the first component
constexpr std::uint8_t kBaselineFrame = 0xC0;

// The colour text of an image whose size the walk could not find: the colours are unknown,
// and the column keeps its 7 characters and its bracket.
constexpr const char* kUnknownColours = " ???? ]";

bool IsJfifStart(const std::array<std::uint8_t, kStartSize>& start) {
  return start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF && start[3] == 0xE0 &&
         start[6] == 'J' && start[7] == 'F' && start[8] == 'I' && start[9] == 'F' &&
         start[10] == 0x00;
}

// A camera's Exif JPEG (APP1 first) or an Adobe one (APP14 first) has no JFIF segment.
bool IsExifOrAdobeStart(const std::array<std::uint8_t, kStartSize>& start) {
  return start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF &&
         (start[3] == 0xE1 || start[3] == 0xEE);
}

// Every start-of-frame marker: C0 to CF but C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic conditioning).
bool IsFrameMarker(std::uint8_t marker, bool every_kind) {
  if (!every_kind) return marker == kBaselineFrame;
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Steps from segment to segment by their lengths, looking only at their heads, until a
// frame marker (a baseline one alone unless EVERY_KIND). Gives its position, or -1 when the file
// ends first or a seek or read fails. Every step moves at least 2 bytes forward, so the walk ends
// at the end of the file; the heads come from the reader's buffer, so a file of zeros, which steps
// 2 bytes at a time, costs one read of the file and not one read per step. Positions are 64-bit: in
// a file of more than 4 GiB a chain of long segments passes any 32-bit limit, and a wrapped
// position would start the walk over.
std::int64_t FindFrame(ForwardReader& reader, std::int64_t position, bool every_kind) {
  for (;;) {
    std::array<std::uint8_t, kHeadSize> head{};
    if (!reader.Get(position, head.data(), head.size())) return -1;
    if (IsFrameMarker(head[1], every_kind)) return position;
    position += 2 + static_cast<std::int64_t>(BigEndian16<2>(head));
  }
}

}  // namespace

bool ProbeJpeg(const Str255& path) {
  ByteFile file;
  file.Open(path);
  // The start alone decides, so every other file costs only these few bytes.
  std::array<std::uint8_t, kStartSize> start{};
  std::size_t count = file.Read(start.data(), start.size());
  bool every = EveryJpeg();
  if (IoResult() != 0 || count != kStartSize ||
      !(IsJfifStart(start) || (every && IsExifOrAdobeStart(start)))) {
    file.Close();
    IoResult();
    return false;
  }

  // From here on the file is a JPEG, whatever the walk finds.
  ImageSummary& summary = CurrentImageSummary();
  summary.type_text = "JPEG";
  summary.width = 0;
  summary.height = 0;
  summary.colour_text = kUnknownColours;
  ForwardReader reader(file);
  std::int64_t frame =
      FindFrame(reader, 4 + static_cast<std::int64_t>(BigEndian16<4>(start)), every);
  if (frame >= 0) {
    std::array<std::uint8_t, kFrameSize> header{};
    if (reader.Get(frame + 2, header.data(), header.size())) {
      summary.height = BigEndian16<3>(header);
      summary.width = BigEndian16<5>(header);
      summary.colour_text = header[7] >= 2 ? " color]" : " grey ]";
    }
  }
  // A failure of the walk, of the frame read or of the close only cost the size.
  file.Close();
  IoResult();
  return true;
}

}  // namespace tenvo
