// Tests for and deletion of files, and the one check that turns a pending I/O error into the
// end of the run.
#ifndef TENVO_RUNTIME_FILE_HELPERS_H_
#define TENVO_RUNTIME_FILE_HELPERS_H_

#include "base/short_string.h"

namespace tenvo {

// Reads and clears the pending I/O error; when there was one, ends the run with exit code 7.
void CheckIo();
// A directory that exists (never for a missing name, a bad path or a wildcard).
bool IsDirectory(const Str255& name);
// A file that exists and is not a directory.
bool FileExists(const Str255& name);
// Clears the attributes of an existing file (so read-only ones go too), erases it and checks
// the outcome; a missing name or a directory is left alone.
void DeleteIfExists(const Str255& name);

}  // namespace tenvo

#endif  // TENVO_RUNTIME_FILE_HELPERS_H_
