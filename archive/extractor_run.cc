#include "archive/extractor_run.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "archive/archive_identification.h"
#include "archive/extractor_table.h"
#include "base/sysop_report.h"
#include "dos/dos_services.h"
#include "runtime/file_helpers.h"
#include "runtime/text_file.h"

namespace tenvo {
namespace {

struct KindEntry {
  std::string_view kind;
  ArchiveFamily family;
};

// Kinds are compared exactly, letter case included. "Error" and the empty kind have no row.
constexpr std::array<KindEntry, 15> kEntryForKind = {{
    {"ARC", ArchiveFamily::kArc},
    {"ARJ", ArchiveFamily::kArj},
    {"LHA", ArchiveFamily::kLha},
    {"PAH", ArchiveFamily::kHap},
    {"PAK", ArchiveFamily::kPak},
    {"RAR", ArchiveFamily::kRar},
    {"UC2", ArchiveFamily::kUc2},
    {"ZIP", ArchiveFamily::kZip},
    {"ZOO", ArchiveFamily::kZoo},
    {"HA", ArchiveFamily::kHa},
    {"HPACK", ArchiveFamily::kHpack},
    {"HYPER", ArchiveFamily::kHyper},
    {"SQZ", ArchiveFamily::kSqz},
    {"7Z", ArchiveFamily::k7z},
    {"TAR", ArchiveFamily::kTar},
}};

}  // namespace

bool FamilyOfKind(const ArchiveKind& kind, ArchiveFamily& family) {
  for (const KindEntry& entry : kEntryForKind) {
    if (kind == entry.kind) {
      family = entry.family;
      return true;
    }
  }
  return false;
}

Str255 CommandForFile(const Str255& path) {
  ArchiveKind kind;
  return CommandForFile(path, kind);
}

Str255 CommandForFile(const Str255& path, ArchiveKind& kind) {
  kind = IdentifyArchive(path);
  Str255 command;
  if (kind == "Error") return command;
  for (const KindEntry& entry : kEntryForKind) {
    if (kind == entry.kind) {
      command = ExtractorCommand(entry.family);
      break;
    }
  }
  // A family whose entry the configuration file emptied is as silent as an unknown file.
  if (!command.Empty()) {
    TextFile& console = TextFile::Console();
    console.Write("Assuming file is a: ");
    console.WriteLn(kind);
  }
  return command;
}

bool IsPlainWords(std::string_view command) {
  static constexpr std::string_view kWordCharacters = "-_./=+,:@%";
  bool any_word = false;
  for (char c : command) {
    bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (c == ' ') continue;
    if (!letter_or_digit && kWordCharacters.find(c) == std::string_view::npos) return false;
    any_word = true;
  }
  return any_word;
}

Extraction RunExtractor(const Str255& path, const Str255& member, const Str255& command) {
  return RunExtractorFor(path, member, member, command);
}

Extraction RunExtractorFor(const Str255& path, const Str255& member, const Str255& scratch_name,
                           const Str255& command) {
  int seconds = ExtractorTimeLimit();
  ChildEnd end = ChildEnd::kNotStarted;
  if (InterpreterIsTheSystems() && IsPlainWords(command.View())) {
    // Plain words mean nothing to a shell: the extractor is started itself, with the
    // archive's path and the member's name as arguments of their own, so no character of a
    // file name can change what runs, and the shell's start is saved.
    end = RunProgramWords(command, path, member, seconds);
  } else {
    // The archive's path goes into the line as the quoted host path, so that no character of
    // a file name can change what the interpreter does. The line goes whole to the
    // interpreter: a full path may have 255 characters, more once quoted, and a cut line would
    // lose the member's name, and an extractor given only the archive extracts everything.
    std::string line = command.ToStd() + " " + QuotedHostPath(path) + " " + member.ToStd();
    end = RunProgram(CommandInterpreter(), line, seconds);
  }
  // Whatever an extractor stopped at its time limit, beyond what one extraction may leave or
  // at the file-size limit left behind is not a description.
  if (end == ChildEnd::kStopped) {
    Warn(HostPathForMessage(path),
         "extraction stopped at the time limit of " + std::to_string(seconds) + " seconds");
  }
  if (end == ChildEnd::kOverBound) {
    Warn(HostPathForMessage(path),
         "extraction stopped: it left more than 64 MiB or 10,000 entries in the scratch folder");
  }
  // A file cut at the size limit is no description; as at the other limits, the tries for the
  // archive end there.
  if (end == ChildEnd::kFileTooLarge) {
    Warn(HostPathForMessage(path), "extraction stopped: a file reached the limit of 64 MiB");
  }
  if (end == ChildEnd::kStopped || end == ChildEnd::kOverBound || end == ChildEnd::kFileTooLarge) {
    return Extraction::kStopped;
  }
  // What an extractor that a signal ended wrote may be cut anywhere: no description from it,
  // but the next try may bring one.
  if (end == ChildEnd::kSignalled) {
    Warn(HostPathForMessage(path),
         "extraction ended by " + EndingSignal().ToStd() + "; no description from it");
    return Extraction::kAbsent;
  }
  // The member's bare name looks in the scratch folder, where the extractor put it.
  return FileExists(scratch_name) ? Extraction::kPresent : Extraction::kAbsent;
}

}  // namespace tenvo
