// The description copier on a description file's bytes: a well-formed listing body, and the
// file gone afterwards.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "listing/description_copier.h"
#include "dos/dos_services.h"
#include "run/io_error.h"
#include "run/text_file.h"
#include "tests/fuzz/fuzz_input_file.h"

using namespace tenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    if (chdir(fuzz::ScratchDir().c_str()) != 0) std::abort();
    DeclareScratchName("FILE_ID.DIZ");
    return true;
  }();
  (void)ready;
  fuzz::WriteInput("FILE_ID.DIZ", data, size);
  std::string listing_path = fuzz::ScratchDir() + "/listing.bbs";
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
  // Lines of at most 255 characters, each ending in CR LF; later lines indented by 33.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) std::abort();
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) std::abort();
    std::string line = text.substr(start, end - start);
    if (line.size() > 255 || line.find('\r') != std::string::npos) std::abort();
    if (line.empty()) std::abort();  // blank lines are never written
    if (!first && line.compare(0, 33, std::string(33, ' ')) != 0) std::abort();
    char last = line.back();
    if (last == ' ' || last == '\t' || last == '\0') std::abort();
    first = false;
    start = end + 2;
  }
  return 0;
}
