#include "config/config_file.h"

#include <cstddef>
#include <string>

#include "archive/extractor_table.h"
#include "base/stop.h"
#include "dos/dos_services.h"
#include "listing/listing_style.h"
#include "runtime/file_helpers.h"
#include "runtime/path_helpers.h"
#include "runtime/text_file.h"
#include "runtime/text_helpers.h"

namespace tenvo {
namespace {

// A line of this many characters or fewer, blanks included, never counts.
constexpr std::size_t kLongestIgnoredLine = 10;

// Hands one line of the file to the setting its key names; a line that names none is a
// comment.
void ApplyConfigLine(const Str255& config_path, const Str80& line) {
  if (line.Length() <= kLongestIgnoredLine) return;
  std::size_t equals = line.View().find('=');
  if (equals == std::string_view::npos) return;  // no key: names no setting
  Str80 key = TrimBoth(LowerCase(Str255(line.Slice(0, equals))));
  Str80 value = TrimBoth(Str255(line.Slice(equals + 1, line.Length())));
  if (key.Empty()) return;
  if (ApplyListingStyleLine(config_path, key, value)) return;
  ApplyExtractorSetting(key, value);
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

void LoadConfigurationFrom(const Str255& config_path) {
  ResetExtractorTable();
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

void LoadConfiguration() {
  LoadConfigurationFrom(ConfigFilePath());
}

}  // namespace tenvo
