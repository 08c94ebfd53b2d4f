// The description copier on a description file's bytes: a well-formed listing body, the very
// body that the reading rules give (CR, CR LF and a lone LF end a line, Ctrl-Z ends the text,
// blank lines go, lines are cut at 255 with their indent, at most 1,000 lines and 64 KiB), and
// the file gone afterwards.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/io_error.h"
#include "dos/dos_services.h"
#include "listing/description_copier.h"
#include "runtime/text_file.h"
#include "tests/fuzz/fuzz_input_file.h"

using namespace tenvo;

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\0';
}

// The body the copier must write, told from the bytes by a model of its own.
std::string ExpectedBody(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t end = text.find('\x1A');
  if (end != std::string::npos) text.resize(end);
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    pending = true;
  }
  if (pending) lines.push_back(line);

  std::string body;
  int written = 0;
  for (std::string read : lines) {
    if (read.size() > 255) read.resize(255);
    std::size_t first = 0;
    while (first < read.size() && IsBlank(read[first])) ++first;
    if (first == read.size()) continue;
    std::string out = (written == 0 ? std::string() : std::string(33, ' ')) + read;
    if (out.size() > 255) out.resize(255);
    while (!out.empty() && IsBlank(out.back())) out.pop_back();
    if (written == 1000 || body.size() + out.size() + 2 > 65536) break;
    // A NUL left inside the line is written as "_", so that the listing stays text.
    for (char& c : out) {
      if (c == '\0') c = '_';
    }
    body += out + "\r\n";
    ++written;
  }
  return written == 0 ? "Description not found\r\n" : body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    if (chdir(fuzz::ScratchDir().c_str()) != 0) std::abort();
    DeclareScratchName("FILE_ID.DIZ");
    return true;
  }();
  (void)ready;
  fuzz::WriteInput("FILE_ID.DIZ", data, size);
  std::string listing_path =
      fuzz::ScratchDir() +
      "/LISTING.BBS";  // as DosPathOf spells it: a new file keeps the name as typed
  {
    TextFile listing;
    listing.Assign(Str255(fuzz::DosPathOf(listing_path)));
    listing.Rewrite();
    CopyDescription(listing, "FILE_ID.DIZ");
    listing.Close();
  }
  if (IoResult() != 0) std::abort();
  if (access("FILE_ID.DIZ", F_OK) == 0) std::abort();
  std::ifstream in(listing_path, std::ios::binary);
  std::stringstream body;
  body << in.rdbuf();
  std::string text = body.str();
  if (text != ExpectedBody(data, size)) std::abort();
  if (text.size() > 65536 + 2) std::abort();
  // Lines of at most 255 characters, each ending in CR LF; later lines indented by 33.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) std::abort();
  std::size_t start = 0;
  bool first = true;
  int count = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) std::abort();
    std::string line = text.substr(start, end - start);
    if (line.size() > 255 || line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (line.empty()) std::abort();  // blank lines are never written
    if (!first && line.compare(0, 33, std::string(33, ' ')) != 0) std::abort();
    if (line.find('\0') != std::string::npos) std::abort();
    char last = line.back();
    if (last == ' ' || last == '\t') std::abort();
    first = false;
    start = end + 2;
    if (++count > 1000) std::abort();
  }
  return 0;
}
