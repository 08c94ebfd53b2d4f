#include "archive/extractor_table.h"

#include <array>
#include <cstddef>

#include "runtime/text_helpers.h"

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
    {"", "un7Z"},
    {"", "unTAR"},
}};

constexpr bool EveryFamilyHasItsDefault() {
  for (std::size_t i = 0; i < kDefaults.size(); ++i) {
    bool later = i >= static_cast<std::size_t>(ArchiveFamily::k7z);
    if (kDefaults[i].command.empty() != later || kDefaults[i].key.empty()) return false;
  }
  return true;
}
static_assert(EveryFamilyHasItsDefault(),
              "one key for each of the families, and a default for each but 7-Zip and TAR");

Str255 table[kArchiveFamilyCount];
Str255 further[kArchiveFamilyCount][kMostFurtherExtractors];
int further_count[kArchiveFamilyCount] = {};
Str255 unlisted[kArchiveFamilyCount];  // empty: the family's command serves
int time_limit_seconds = kDefaultTimeLimitSeconds;
bool in_process = false;

// "InProcess=" and yes or no in any case; any other value leaves the setting as it was. True
// when the key is this one.
bool ApplyInProcessSetting(const Str80& key, const Str80& value) {
  if (!(key == "inprocess")) return false;
  Str255 lowered = LowerCase(Str255(value));
  if (lowered == "yes") in_process = true;
  if (lowered == "no") in_process = false;
  return true;
}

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

}  // namespace

void ResetExtractorTable() {
  for (std::size_t i = 0; i < kDefaults.size(); ++i) {
    table[i] = kDefaults[i].command;
    further_count[i] = 0;
    unlisted[i] = Str255();
  }
  time_limit_seconds = kDefaultTimeLimitSeconds;
  in_process = false;
}

bool ApplyExtractorSetting(const Str80& key, const Str80& value) {
  if (ApplyTimeLimitSetting(key, value)) return true;
  if (ApplyInProcessSetting(key, value)) return true;
  char mark = key.Empty() ? '\0' : key[key.Length() - 1];
  bool adds = mark == '+';
  bool for_unlisted = mark == '?';
  Str80 family_key = key;
  if (adds || for_unlisted) family_key = TrimBoth(Str255(key.Slice(0, key.Length() - 1)));
  for (std::size_t i = 0; i < kDefaults.size(); ++i) {
    if (for_unlisted && family_key == LowerCase(Str255(kDefaults[i].key))) {
      if (value.View().find('\0') == std::string_view::npos) unlisted[i] = value;
      return true;
    }
    if (adds && family_key == LowerCase(Str255(kDefaults[i].key))) {
      if (value.Empty()) {
        further_count[i] = 0;
      } else if (value.View().find('\0') == std::string_view::npos &&
                 further_count[i] < kMostFurtherExtractors) {
        further[i][further_count[i]++] = value;
      }
      return true;
    }
    // The key is lowered already; only whole keys count, so "unHA" never takes HAP or HPACK.
    if (key == LowerCase(Str255(kDefaults[i].key))) {
      // The host would cut a command at a NUL and run it without the archive and the member.
      if (value.View().find('\0') == std::string_view::npos) table[i] = value;
      return true;
    }
  }
  return false;
}

const Str255& ExtractorCommand(ArchiveFamily family) {
  return table[static_cast<int>(family)];
}

int FurtherExtractorCount(ArchiveFamily family) {
  return further_count[static_cast<int>(family)];
}

const Str255& FurtherExtractor(ArchiveFamily family, int index) {
  return further[static_cast<int>(family)][index];
}

const Str255& UnlistedExtractor(ArchiveFamily family) {
  return unlisted[static_cast<int>(family)];
}

int ExtractorTimeLimit() {
  return time_limit_seconds;
}

bool ReadsArchivesInProcess() {
  return in_process;
}

}  // namespace tenvo
