// Archive identification on a file's bytes: always one of the tokens, nothing left pending.
#include <cstdlib>
#include <string_view>

#include "archive/archive_identification.h"
#include "base/io_error.h"
#include "tests/fuzz/fuzz_input_file.h"

using namespace tenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Str255 path(fuzz::DosPathOf(fuzz::WriteInput("archive", data, size)));
  ArchiveKind kind = IdentifyArchive(path);
  if (IoErrorPending()) std::abort();
  static constexpr std::string_view kTokens[] = {"",      "ARC", "ARJ", "HA",  "HPACK",
                                                 "HYPER", "LHA", "PAH", "PAK", "RAR",
                                                 "SQZ",   "UC2", "ZIP", "ZOO"};
  bool known = false;
  for (std::string_view token : kTokens) known = known || kind == token;
  if (!known) std::abort();  // "Error" is only for files that cannot be opened
  // The first bytes decide: a ZIP signature is ZIP whatever follows.
  if (size >= 2 && data[0] == 'P' && data[1] == 'K' && !(kind == "ZIP")) std::abort();
  Str255 header(std::string_view(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
  Str255 hex = HexOfText(header, static_cast<std::uint8_t>(header.Length()));
  if (hex.Length() != 2 * header.Length()) std::abort();
  return 0;
}
