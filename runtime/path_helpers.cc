#include "runtime/path_helpers.h"

#include <string>

#include "dos/dos_services.h"
#include "runtime/file_helpers.h"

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

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = UpperChar(c);
  return text;
}

}  // namespace

std::string AbsolutePath(std::string_view path) {
  char drive;
  std::string_view rest;
  if (path.size() >= 2 && path[1] == ':') {
    drive = UpperChar(path[0]);
    rest = path.substr(2);
  } else {
    drive = static_cast<char>('A' + CurrentDrive());
    rest = path;
  }
  std::string full(1, drive);
  full += ':';
  if (rest.empty() || rest[0] != '\\') {
    full += '\\';
    Str255 current;
    if (GetCurrentDirectory(drive - 'A' + 1, current)) {
      full += current.View();
      if (!current.Empty()) full += '\\';
    }
  }
  full += rest;

  std::string out;
  out.reserve(full.size());
  for (char c : full) {
    if (c == '\\') DropDotComponent(out);
    out += c;
  }
  DropDotComponent(out);
  if (!out.empty() && out.back() == ':') out += '\\';
  return out;
}

Str255 ExpandPath(const Str255& path) {
  return Str255(UpperCase(AbsolutePath(path.View())));
}

PathParts SplitPath(const Str255& path) {
  std::string_view text = path.View();
  std::size_t sep = text.find_last_of("\\:");
  std::size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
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

FileSpec ResolveFileSpec(std::string_view specification) {
  std::string spec(specification);
  // A path longer than a ShortString is never a directory that fits.
  bool directory_given =
      spec.size() <= Str255::kCapacity && IsDirectory(Str255(std::string_view(spec)));
  if (directory_given) {
    if (spec.empty() || (spec.back() != ':' && spec.back() != '\\')) spec += '\\';
    spec += "*.*";
  }
  // The last component is taken whole: a long name names that file, as the search lists it,
  // and a listing not yet there is created under the name as typed. What is left must fit
  // whole, the name counted in the characters it is shown in, as the search's names are.
  std::string absolute = AbsolutePath(spec);
  std::string_view whole = absolute;
  std::size_t name_start = whole.find_last_of("\\:") + 1;  // there is always a "C:\"
  std::string_view directory = whole.substr(0, name_start);
  if (directory.size() + ShownLength(whole.substr(name_start)) > Str255::kCapacity) {
    return FileSpec();
  }
  FileSpec result;
  result.spelled = whole;
  result.full = UpperCase(result.spelled);
  result.directory = UpperCase(std::string(directory));
  result.directory_given = directory_given;
  result.fits = true;
  return result;
}

}  // namespace tenvo
