// Pieces the POSIX files of the DOS services share.
#ifndef TENVO_DOS_POSIX_INTERNAL_H_
#define TENVO_DOS_POSIX_INTERNAL_H_

#include <string>

#include "run/short_string.h"

namespace tenvo {

// Host failure (errno) onto a DOS code; the path tells "no such file" from "no such path".
int DosCodeOf(int err, const std::string& host_path);
// Resolves a DOS name for a file operation; fails for other drives and for wildcards.
int ResolveName(const Str255& name, std::string& host);
// True while a user break waits to be handled.
bool BreakPending();

}  // namespace tenvo

#endif  // TENVO_DOS_POSIX_INTERNAL_H_
