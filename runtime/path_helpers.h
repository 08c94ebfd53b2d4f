// Expansion and splitting of DOS paths, and the turning of a file specification from the
// command line into a full specification and its directory.
#ifndef TENVO_RUNTIME_PATH_HELPERS_H_
#define TENVO_RUNTIME_PATH_HELPERS_H_

#include <string>
#include <string_view>

#include "base/short_string.h"

namespace tenvo {

// Absolute form of a path: drive, "\", the current directory for a relative path, "." and
// ".." removed (never climbing above the root). The drive letter is upper-cased; the other
// letters stay as given. No capacity applies: the caller tells whether it fits.
std::string AbsolutePath(std::string_view path);
// The same, upper case, cut at 255 characters.
Str255 ExpandPath(const Str255& path);

struct PathParts {
  Str255 directory;  // up to and including the last "\" or ":"
  Str8 name;         // up to the first "." after the directory
  Str4 extension;    // from that "." to the end
};
PathParts SplitPath(const Str255& path);

struct FileSpec {
  std::string full;  // absolute, upper case, the last component whole
  Str255 directory;  // its directory, ending with "\"
  // The full specification with its letters as the user typed them, for the file
  // operations: a name is looked up in the user's spelling first.
  std::string spelled;
  // True when the specification named a directory, which became that directory with the
  // pattern "*.*".
  bool directory_given = false;
  // False when the full specification is longer than a path holds: its directory as held, and
  // its last component in the characters it is shown in (a UTF-8 name counts its characters,
  // not its bytes), more than 255. The texts are then empty, since a path cut short would
  // name another file.
  bool fits = false;
};
// A directory becomes that directory with the pattern "*.*". The specification may be longer
// than a ShortString: it is taken whole, and only then measured.
FileSpec ResolveFileSpec(std::string_view specification);

}  // namespace tenvo

#endif  // TENVO_RUNTIME_PATH_HELPERS_H_
