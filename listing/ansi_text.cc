#include "listing/ansi_text.h"

#include <cstddef>

namespace tenvo {
namespace {

constexpr char kEscape = '\x1B';
constexpr char kCtrlZ = '\x1A';
constexpr std::size_t kSauceSize = 128;
constexpr std::size_t kCommentLine = 64;
constexpr std::size_t kMostBlanks = 255;

// The bytes before the SAUCE record and the comment block in front of it, if the file ends in
// one.
std::string_view WithoutSauce(std::string_view bytes) {
  if (bytes.size() < kSauceSize) return bytes;
  std::size_t record = bytes.size() - kSauceSize;
  if (bytes.substr(record, 7) != "SAUCE00") return bytes;
  std::size_t comments = static_cast<unsigned char>(bytes[record + 104]);
  std::size_t block = 5 + comments * kCommentLine;
  if (comments > 0 && record >= block && bytes.substr(record - block, 5) == "COMNT") {
    record -= block;
  }
  return bytes.substr(0, record);
}

}  // namespace

std::string PlainTextOfAnsi(std::string_view bytes, bool whole) {
  if (whole) bytes = WithoutSauce(bytes);
  bytes = bytes.substr(0, bytes.find(kCtrlZ));
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && text.size() < kLargestAnsiText;) {
    if (bytes[i] != kEscape) {
      text += bytes[i++];
      continue;
    }
    if (i + 1 >= bytes.size()) break;
    if (bytes[i + 1] != '[') {
      i += 2;  // a two-byte sequence (ESC and one byte)
      continue;
    }
    // A control sequence: parameter bytes 30-3F, intermediate bytes 20-2F, one final byte.
    std::size_t at = i + 2;
    std::size_t count = 0;
    bool digits_only = true;
    while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3F) {
      if (bytes[at] >= '0' && bytes[at] <= '9') {
        if (count <= kMostBlanks) count = count * 10 + static_cast<std::size_t>(bytes[at] - '0');
      } else {
        digits_only = false;
      }
      ++at;
    }
    while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;
    if (at >= bytes.size()) break;  // cut short: nothing of it is text
    if (bytes[at] == 'C' && digits_only) {
      if (count == 0) count = 1;
      if (count > kMostBlanks) count = kMostBlanks;
      text.append(count, ' ');
    }
    i = at + 1;
  }
  if (text.size() > kLargestAnsiText) text.resize(kLargestAnsiText);
  return text;
}

}  // namespace tenvo
