#include "listing/sauce_line.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/io_error.h"
#include "runtime/byte_file.h"

namespace tenvo {
namespace {

constexpr std::size_t kRecordSize = 128;
// Where the fields lie in the record, and how long each is.
constexpr std::size_t kTitleAt = 7, kTitleLength = 35;
constexpr std::size_t kAuthorAt = 42, kAuthorLength = 20;
constexpr std::size_t kGroupAt = 62, kGroupLength = 20;

bool sauce_lines = false;

// A field as text: blanks and NULs trimmed from both ends (the format pads with either), a
// control byte inside as "_".
std::string Field(const char* record, std::size_t at, std::size_t length) {
  std::string_view field(record + at, length);
  auto padding = [](char c) { return c == ' ' || c == '\0'; };
  while (!field.empty() && padding(field.back())) field.remove_suffix(1);
  while (!field.empty() && padding(field.front())) field.remove_prefix(1);
  std::string text;
  for (char c : field) {
    auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7F ? '_' : c;
  }
  return text;
}

}  // namespace

void SetSauceLines(bool on) {
  sauce_lines = on;
}

bool SauceLines() {
  return sauce_lines;
}

bool ReadSauceLine(const Str255& path, std::size_t width, Str255& line) {
  ByteFile file;
  if (!file.OpenReadingResult(path)) return false;
  char record[kRecordSize] = {};
  std::int64_t size = file.Size();
  bool read = IoResult() == 0 && size >= static_cast<std::int64_t>(kRecordSize);
  if (read) {
    file.Seek(size - static_cast<std::int64_t>(kRecordSize));
    read = IoResult() == 0 && file.Read(record, kRecordSize) == kRecordSize && IoResult() == 0;
  }
  file.Close();
  IoResult();
  if (!read || std::string_view(record, 7) != "SAUCE00") return false;
  std::string title = Field(record, kTitleAt, kTitleLength);
  std::string author = Field(record, kAuthorAt, kAuthorLength);
  std::string group = Field(record, kGroupAt, kGroupLength);
  std::string by = author;
  if (!author.empty() && !group.empty()) by += "/";
  by += group;
  std::string text = title;
  if (!title.empty() && !by.empty()) text += " - ";
  text += by;
  if (text.empty()) return false;
  if (text.size() > width) text.resize(width);
  line = Str255(std::string_view(text));
  return true;
}

}  // namespace tenvo
