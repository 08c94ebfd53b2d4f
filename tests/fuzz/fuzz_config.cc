// The configuration loader on a file's bytes: every entry stays within its capacity and an
// entry changes only through a line that names it. A listing style line with a value no style
// has ends the run by design, which a fuzz target must not do, so the input's "list" (the
// start of every style key) is spelt "lisX": no style line can count, and the listing's style
// must stay the classic one. The end-to-end tests cover the style lines.
#include <cstdlib>
#include <string>
#include <string_view>

#include "archive/extractor_config.h"
#include "archive/extractor_table.h"
#include "listing/listing_style.h"
#include "run/io_error.h"
#include "tests/fuzz/fuzz_input_file.h"

using namespace tenvo;

namespace {

bool MentionsKey(std::string_view data, std::string_view key) {
  // Without its letters in the file (in any case) a key cannot have been set.
  std::string lower_data(data), lower_key(key);
  for (char& c : lower_data) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  for (char& c : lower_key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return lower_data.find(lower_key) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Str255 defaults[kArchiveFamilyCount];
  static const bool ready = [] {
    LoadExtractorTableFrom(Str255(fuzz::DosPathOf(fuzz::ScratchDir() + "/none.cfg")));
    for (int i = 0; i < kArchiveFamilyCount; ++i) {
      defaults[i] = ExtractorCommand(static_cast<ArchiveFamily>(i));
    }
    return true;
  }();
  (void)ready;
  static constexpr std::string_view kKeys[kArchiveFamilyCount] = {
      "unARC", "unARJ", "unHAP", "unLHA",   "unPAK",   "unRAR", "unUC2",
      "unZIP", "unZOO", "unHA",  "unHPACK", "unHYPER", "unSQZ"};
  std::string input(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i + 4 <= input.size(); ++i) {
    std::string_view four(input.data() + i, 4);
    if (MentionsKey(four, "list")) input[i + 3] = 'X';
  }
  std::string path = fuzz::WriteInput(
      "tenvo.cfg", reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  LoadExtractorTableFrom(Str255(fuzz::DosPathOf(path)));
  if (IoErrorPending()) std::abort();
  const ListingStyle& style = CurrentListingStyle();
  if (style.continuation != ContinuationStyle::kClassic || !style.header ||
      style.names != NameStyle::kUpper) {
    std::abort();
  }
  std::string_view bytes(input);
  for (int i = 0; i < kArchiveFamilyCount; ++i) {
    const Str255& command = ExtractorCommand(static_cast<ArchiveFamily>(i));
    if (command.Length() > 80) std::abort();  // a value comes from one line of at most 80
    if (!(command == defaults[i]) && !MentionsKey(bytes, kKeys[i])) std::abort();
    if (!command.Empty() &&
        (command[0] == ' ' || command[0] == '\t' || command[0] == '\0' || command.Last() == ' ' ||
         command.Last() == '\t' || command.Last() == '\0')) {
      std::abort();  // values are trimmed
    }
  }
  return 0;
}
