/*
 * Turns DOS paths into absolute upper-case ones and cuts them into directory, name and extension.
 * ResolveFileSpec uses the other steps in turn: it adds a pattern to a directory, expands the
 * result and splits it. Joining the parts again gives the 8.3 form, because the name and extension
 * fields hold 8 and 4 characters.
 */
#include "run/path_helpers.h"

#include <string>

#include "dos/dos_services.h"
#include "run/file_helpers.h"

namespace tenvo {
namespace {

// Removes a "." or ".." component that has just ended at the end of the path. The drive
// and its colon (the first two characters) are no component, whatever the drive character.
void DropDotComponent(std::string& path) {
  std::size_t sep = path.rfind('\\');
  if (sep == std::string::npos || sep < 2) return;
  std::string_view component = std::string_view(path).substr(sep + 1);
  if (component == ".") {
    path.erase(sep);
  } else if (component == "..") {
    path.erase(sep);
    // The component before goes too, unless only the drive is left: never above the root.
    std::size_t before = path.rfind('\\');
    if (before != std::string::npos && before >= 2) path.erase(before);
  }
}

}  // namespace

Str255 ExpandPath(const Str255& path) {
  std::string text = path.ToStd();
  char drive;
  std::string rest;
  if (text.size() >= 2 && text[1] == ':') {
    drive = text[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 32);
    rest = text.substr(2);
  } else {
    drive = static_cast<char>('A' + CurrentDrive());
    rest = text;
  }
  std::string full(1, drive);
  full += ':';
  if (rest.empty() || rest[0] != '\\') {
    full += '\\';
    Str255 current;
    // Drives count from 1 here but from 0 in CurrentDrive: C is 3 here and 2 there. When the call
    // fails, the path starts at the root.
    if (GetCurrentDirectory(drive - 'A' + 1, current)) {
      full += current.View();
      if (!current.Empty()) full += '\\';
    }
  }
  full += rest;

  std::string out;
  out.reserve(full.size());
  for (char c : full) {
    if (c == '\\') {
      // A component is complete only when the next separator comes, so it is tested before that is
      // added: "C:\A\..\B" shrinks to "C:" at the third "\" and ends as "C:\B".
      DropDotComponent(out);
      out += c;
    } else {
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
  }
  DropDotComponent(out);
  if (!out.empty() && out.back() == ':') out += '\\';
  return Str255(out);
}

PathParts SplitPath(const Str255& path) {
  std::string_view text = path.View();
  std::size_t sep = text.find_last_of("\\:");
  std::size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
  // The first dot splits, not the last: "LONGNAMES.TAR.GZ" gives "LONGNAME" and ".TAR".
  std::size_t dot = text.find('.', name_start);
  PathParts parts;
  parts.directory = text.substr(0, name_start);
  if (dot == std::string_view::npos) {
    parts.name = text.substr(name_start);
  } else {
    parts.name = text.substr(name_start, dot - name_start);
    parts.extension = text.substr(dot);
  }
  return parts;
}

FileSpec ResolveFileSpec(const Str255& specification) {
  Str255 spec = specification;
  if (IsDirectory(spec)) {
    // "C:" gets no separator, so that it still means the current directory of C and not its root.
    if (spec.Empty() || (spec.Last() != ':' && spec.Last() != '\\')) spec += "\\";
    spec += "*.*";
  }
  PathParts parts = SplitPath(ExpandPath(spec));
  FileSpec result;
  result.full = parts.directory + parts.name + parts.extension;
  result.directory = parts.directory;
  return result;
}

}  // namespace tenvo
