// Shared pieces of the POSIX DOS services; nothing above the DOS services includes this.
#ifndef TENVO_DOS_DOS_INTERNAL_H_
#define TENVO_DOS_DOS_INTERNAL_H_

#include <string>
#include <string_view>

#include "run/short_string.h"

namespace tenvo {

// Host failure (errno) onto a DOS code; the path tells "no such file" from "no such path".
int DosCodeOf(int err, const std::string& host_path);
// Resolves a DOS name for a file operation; fails for other drives and for wildcards.
int ResolveName(const Str255& name, std::string& host);
bool IsScratchName(std::string_view dos_name);

// The file being examined is kept open between the examining opens of one found file, so
// that its identification and every image probe cost one host open and one read. Anything
// that may change files forgets it.
void ForgetExaminedFile();

}  // namespace tenvo

#endif  // TENVO_DOS_DOS_INTERNAL_H_
