#include "archive/extractor_table.h"

#include <array>
#include <cstddef>
#include <string>

#include "archive/extractor_config.h"
#include "dos/dos_services.h"
#include "listing/listing_style.h"
#include "run/file_helpers.h"
#include "run/path_helpers.h"
#include "run/stop.h"
#include "run/text_file.h"
#include "run/text_helpers.h"

namespace tenvo {
namespace {

struct FamilyDefault {
  std::string_view command;
  std::string_view key;  // configuration key, matched without regard to letter case
};

// In the order of ArchiveFamily. The HAP family is configured under "unHAP" although
// identification names its archives "PAH".
constexpr std::array<FamilyDefault, kArchiveFamilyCount> kDefaults = {{
    {"pkxarc", "unARC"},
    {"arj e -y", "unARJ"},
    {"pah e", "unHAP"},
    {"lha e -n2-m+c+", "unLHA"},
    {"pak e /wa", "unPAK"},
    {"rar e", "unRAR"},
    {"uc e -f", "unUC2"},
    {"pkunzip -# -o", "unZIP"},
    {"zoo -extract", "unZOO"},
    {"ha ety", "unHA"},
    {"hpack x -oa -r", "unHPACK"},
    {"hyper -xo", "unHYPER"},
    {"sqz e /o1", "unSQZ"},
}};

constexpr bool EveryFamilyHasItsDefault() {
  for (const FamilyDefault& family : kDefaults) {
    if (family.command.empty() || family.key.empty()) return false;
  }
  return true;
}
static_assert(EveryFamilyHasItsDefault(), "one default and one key for each of the families");

// A line of this many characters or fewer, blanks included, never counts.
constexpr std::size_t kLongestIgnoredLine = 10;

Str255 table[kArchiveFamilyCount];
int time_limit_seconds = kDefaultTimeLimitSeconds;

// The extractors' time limit: "TimeLimit=" and whole seconds from 1 to kLongestTimeLimit.
// Any other value leaves the limit as it was. True when the key is this one.
bool ApplyTimeLimitSetting(const Str80& key, const Str80& value) {
  if (!(key == "timelimit")) return false;
  if (value.Empty() || value.Length() > 5) return true;
  int seconds = 0;
  for (char c : value.View()) {
    if (c < '0' || c > '9') return true;
    seconds = seconds * 10 + (c - '0');
  }
  if (seconds >= 1 && seconds <= kLongestTimeLimitSeconds) time_limit_seconds = seconds;
  return true;
}

// Applies one line of the configuration file to the table, or to the listing's style.
void ApplyConfigLine(const Str255& config_path, const Str80& line) {
  if (line.Length() <= kLongestIgnoredLine) return;
  std::size_t equals = line.View().find('=');
  if (equals == std::string_view::npos) return;  // no key: names no family
  Str80 key = TrimBoth(LowerCase(Str255(line.Slice(0, equals))));
  Str80 value = TrimBoth(Str255(line.Slice(equals + 1, line.Length())));
  if (key.Empty()) return;
  if (ApplyListingStyleLine(config_path, key, value)) return;
  if (ApplyTimeLimitSetting(key, value)) return;
  // The host would cut a command at a NUL and run it without the archive and the member.
  if (value.View().find('\0') != std::string_view::npos) return;
  for (std::size_t i = 0; i < kDefaults.size(); ++i) {
    // The key is lowered already; only whole keys count, so "unHA" never takes HAP or HPACK.
    if (key == LowerCase(Str255(kDefaults[i].key))) {
      table[i] = value;
      return;
    }
  }
}

}  // namespace

Str255 ConfigFilePath() {
  // A cut path could name another file, and the run would go on with that file's commands.
  bool fits = ArgumentLength(0) <= Str255::kCapacity;
  std::string program = AbsolutePath(ArgumentText(0).View());
  PathParts parts = SplitPath(ExpandPath(Str255(program)));
  Str255 config = parts.directory + parts.name;
  if (!fits || program.size() > Str255::kCapacity || config.Length() + 4 > Str255::kCapacity) {
    StopPathTooLong(kExitIoCheck);
  }
  return config + ".cfg";
}

void LoadExtractorTableFrom(const Str255& config_path) {
  for (std::size_t i = 0; i < kDefaults.size(); ++i) table[i] = kDefaults[i].command;
  time_limit_seconds = kDefaultTimeLimitSeconds;
  ResetListingStyle();
  if (!FileExists(config_path)) return;

  TextFile config;
  config.Assign(config_path);
  config.Reset();
  CheckIo();
  // A read failure makes Eof() answer true, so the loop ends and the check after closing
  // ends the run.
  while (!config.Eof()) {
    Str80 line;
    config.ReadLine(line);
    ApplyConfigLine(config_path, line);
  }
  config.Close();
  CheckIo();
}

void LoadExtractorTable() {
  LoadExtractorTableFrom(ConfigFilePath());
}

const Str255& ExtractorCommand(ArchiveFamily family) {
  return table[static_cast<int>(family)];
}

int ExtractorTimeLimit() {
  return time_limit_seconds;
}

}  // namespace tenvo
