// Expansion and splitting of DOS paths, and the turning of a file specification from the
// command line into a full specification and its directory.
#ifndef TENVO_RUN_PATH_HELPERS_H_
#define TENVO_RUN_PATH_HELPERS_H_

#include "run/short_string.h"

namespace tenvo {

// Absolute, upper-case form of a path: drive, "\", the current directory for a relative
// path, "." and ".." removed (never climbing above the root). No capacity applies inside;
// the caller's cuts the result.
Str255 ExpandPath(const Str255& path);

struct PathParts {
  Str255 directory;  // up to and including the last "\" or ":"
  Str8 name;        // up to the first "." after the directory
  Str4 extension;   // from that "." to the end
};
PathParts SplitPath(const Str255& path);

struct FileSpec {
  Str255 full;       // absolute, upper case, last component in 8.3 form
  Str255 directory;  // its directory, ending with "\"
};
// A directory becomes that directory with the pattern "*.*".
FileSpec ResolveFileSpec(const Str255& specification);

}  // namespace tenvo

#endif  // TENVO_RUN_PATH_HELPERS_H_
