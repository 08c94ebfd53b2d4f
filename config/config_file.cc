#include "config/config_file.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "archive/extractor_table.h"
#include "base/io_error.h"
#include "base/stop.h"
#include "base/sysop_report.h"
#include "config/description_settings.h"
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

// The value that switches a family's extractor off, in any letter case: the same as a line
// of the key with nothing after the equals sign, which must be padded past 10 characters to
// count ("unZIP=" alone is ignored), where "unZIP=off" counts however short it is.
constexpr std::string_view kSwitchedOff = "off";

// Hands one line of the file to the setting its key names; a line that names none is a
// comment.
void ApplyConfigLine(const Str255& config_path, const Str80& line) {
  std::size_t equals = line.View().find('=');
  if (equals == std::string_view::npos) return;  // no key: names no setting
  Str80 key = TrimBoth(LowerCase(Str255(line.Slice(0, equals))));
  Str80 value = TrimBoth(Str255(line.Slice(equals + 1, line.Length())));
  bool off = LowerCase(Str255(value)) == kSwitchedOff;
  if (line.Length() <= kLongestIgnoredLine && !off) return;
  if (key.Empty()) return;
  if (ApplyListingStyleLine(config_path, key, value)) return;
  if (ApplyDescriptionSetting(config_path, key, value)) return;
  ApplyExtractorSetting(key, off ? Str80() : value);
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

Str255 ConfigFilePathAsSpelled() {
  Str255 config = ConfigFilePath();
  std::string program = AbsolutePath(ArgumentText(0).View());
  std::size_t sep = program.rfind('\\');
  std::size_t dot = program.rfind('.');
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) program.erase(dot);
  program += ".cfg";
  // Only when it is the same path: a long program name is cut for the file that is read.
  if (program.size() <= Str255::kCapacity && LowerCase(Str255(program)) == LowerCase(config)) {
    return Str255(program);
  }
  return config;
}

void LoadConfigurationFrom(const Str255& config_path, bool must_exist) {
  ResetExtractorTable();
  ResetListingStyle();
  ResetDescriptionSettings();
  if (!FileExists(config_path)) {
    if (!must_exist) return;
    // Named by the sysop, so a missing one is a mistake, not the built-in defaults.
    if (IsDirectory(config_path)) {
      NoteHostFailure(HostPathForMessage(config_path), "Is a directory");
    } else {
      NoteHostFailure(HostPathForMessage(config_path), "No such file or directory");
    }
    Stop(kExitIoCheck);
  }
  // Messages name the file to edit: its host path, links resolved.
  Str255 shown_path(HostPathForMessage(config_path));

  TextFile config;
  config.Assign(config_path);
  config.Reset();
  if (IoErrorPending()) NoteHostFailureAt(HostPathForMessage(config_path));
  CheckIo();
  // A read failure makes Eof() answer true, so the loop ends and the check after closing
  // ends the run.
  while (!config.Eof()) {
    Str80 line;
    config.ReadLine(line);
    ApplyConfigLine(shown_path, line);
  }
  if (IoErrorPending()) NoteHostFailureAt(HostPathForMessage(config_path));
  config.Close();
  CheckIo();
}

void LoadConfiguration() {
  LoadConfigurationFrom(ConfigFilePath(), false);
}

}  // namespace tenvo
