// The configuration loader on a file's bytes: every entry stays within its capacity, an entry
// changes only through a line that names it, no command holds a line end or a NUL, the time
// limit stays within its range, and the same file with its CR LF line ends made LF, or made
// CR, reads the same. A listing style line with a value no style has ends the run by design,
// which a fuzz target must not do, so the input's "list" (the start of every style key) is
// spelt "lisX": no style line can count, and the listing's style must stay the classic one.
// The description settings' keys are spelt alike. The end-to-end tests cover those lines.
#include <cstdlib>
#include <string>
#include <string_view>

#include "archive/extractor_table.h"
#include "base/io_error.h"
#include "config/config_file.h"
#include "listing/listing_style.h"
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

struct Loaded {
  Str255 commands[kArchiveFamilyCount];
  int time_limit = 0;
  bool operator==(const Loaded& other) const {
    for (int i = 0; i < kArchiveFamilyCount; ++i) {
      if (!(commands[i] == other.commands[i])) return false;
    }
    return time_limit == other.time_limit;
  }
};

Loaded Load(std::string_view bytes) {
  std::string path = fuzz::WriteInput(
      "tenvo.cfg", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  LoadConfigurationFrom(Str255(fuzz::DosPathOf(path)));
  if (IoErrorPending()) std::abort();
  Loaded loaded;
  for (int i = 0; i < kArchiveFamilyCount; ++i) {
    loaded.commands[i] = ExtractorCommand(static_cast<ArchiveFamily>(i));
  }
  loaded.time_limit = ExtractorTimeLimit();
  return loaded;
}

// The bytes with every CR LF replaced by END.
std::string WithLineEnds(std::string_view bytes, std::string_view end) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += end;
      ++i;
    } else {
      out += bytes[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Str255 defaults[kArchiveFamilyCount];
  static const bool ready = [] {
    LoadConfigurationFrom(Str255(fuzz::DosPathOf(fuzz::ScratchDir() + "/none.cfg")));
    for (int i = 0; i < kArchiveFamilyCount; ++i) {
      defaults[i] = ExtractorCommand(static_cast<ArchiveFamily>(i));
    }
    return true;
  }();
  (void)ready;
  static constexpr std::string_view kKeys[kArchiveFamilyCount] = {
      "unARC", "unARJ", "unHAP",   "unLHA",   "unPAK", "unRAR", "unUC2", "unZIP",
      "unZOO", "unHA",  "unHPACK", "unHYPER", "unSQZ", "un7Z",  "unTAR"};
  std::string input(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i + 4 <= input.size(); ++i) {
    std::string_view four(input.data() + i, 4);
    // The description settings ("ImageLines", "DescriptionFiles", "DescriptionsInFolders",
    // "SauceLines") stop the run at a value they do not take, as the style lines do.
    if (MentionsKey(four, "list") || MentionsKey(four, "imag") || MentionsKey(four, "desc") ||
        MentionsKey(four, "sauc")) {
      input[i + 3] = 'X';
    }
  }
  std::string_view bytes(input);
  Loaded loaded = Load(bytes);
  const ListingStyle& style = CurrentListingStyle();
  if (style.continuation != ContinuationStyle::kClassic || !style.header ||
      style.names != NameStyle::kUpper) {
    std::abort();
  }
  if (loaded.time_limit < 1 || loaded.time_limit > kLongestTimeLimitSeconds) std::abort();
  if (loaded.time_limit != kDefaultTimeLimitSeconds && !MentionsKey(bytes, "timelimit")) {
    std::abort();
  }
  for (int i = 0; i < kArchiveFamilyCount; ++i) {
    const Str255& command = loaded.commands[i];
    if (command.View().find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
      std::abort();  // a line end or a NUL would reach the shell
    }
    if (command.Length() > 80) std::abort();  // a value comes from one line of at most 80
    if (!(command == defaults[i]) && !MentionsKey(bytes, kKeys[i])) std::abort();
    if (!command.Empty() &&
        (command[0] == ' ' || command[0] == '\t' || command[0] == '\0' || command.Last() == ' ' ||
         command.Last() == '\t' || command.Last() == '\0')) {
      std::abort();  // values are trimmed
    }
  }
  // A file saved with other line ends reads alike. A lone CR or LF elsewhere could pair up
  // with a changed line end into one CR LF, so only files whose line ends are all CR LF are
  // compared.
  std::string without = WithLineEnds(bytes, "");
  if (without.find_first_of("\r\n") == std::string::npos) {
    if (!(Load(WithLineEnds(bytes, "\n")) == loaded)) std::abort();
    if (!(Load(WithLineEnds(bytes, "\r")) == loaded)) std::abort();
  }
  return 0;
}
