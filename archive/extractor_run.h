// Choosing the extractor command for a file and running it.
#ifndef TENVO_ARCHIVE_EXTRACTOR_RUN_H_
#define TENVO_ARCHIVE_EXTRACTOR_RUN_H_

#include <string_view>

#include "archive/archive_identification.h"
#include "archive/extractor_table.h"
#include "base/short_string.h"

namespace tenvo {

// The extractor command for the file, empty when no extraction is to be tried. For a
// non-empty command the console gets "Assuming file is a: " and the archive kind.
Str255 CommandForFile(const Str255& path);
// The same, giving the archive kind that chose the command as well.
Str255 CommandForFile(const Str255& path, ArchiveKind& kind);
// The family whose extractor serves the kind; false for "Error" and an unknown kind.
bool FamilyOfKind(const ArchiveKind& kind, ArchiveFamily& family);
// What one extractor run brought.
enum class Extraction {
  kPresent,  // a file of the member's name is in the current directory
  kAbsent,   // none is
  kStopped,  // the extractor was stopped at a limit: the archive gives no description
};

// Runs the command to extract the member into the current directory. With the system's own
// interpreter in force and a command of plain words the extractor is started itself,
// otherwise through the command interpreter; either way it gets the same arguments.
Extraction RunExtractor(const Str255& path, const Str255& member, const Str255& command);
// The same, asking for the member under its stored spelling and looking for the scratch name
// (in any case) afterwards.
Extraction RunExtractorFor(const Str255& path, const Str255& stored_name,
                           const Str255& scratch_name, const Str255& command);

// True when the command is only words of letters, digits and "-_./=+,:@%" separated by
// blanks: nothing in it that a command interpreter would read.
bool IsPlainWords(std::string_view command);

}  // namespace tenvo

#endif  // TENVO_ARCHIVE_EXTRACTOR_RUN_H_
