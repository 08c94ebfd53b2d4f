// Shared pieces of the POSIX DOS services; nothing above the DOS services includes this.
#ifndef TENVO_DOS_DOS_INTERNAL_H_
#define TENVO_DOS_DOS_INTERNAL_H_

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "run/short_string.h"

namespace tenvo {

// Host failure (errno) onto a DOS code; the path tells "no such file" from "no such path".
int DosCodeOf(int err, const std::string& host_path);
// Resolves a DOS name for a file operation; fails for other drives and for wildcards.
int ResolveName(const Str79& name, std::string& host);
bool IsScratchName(std::string_view dos_name);
// The entry of a scratch name in the current directory, when it is a regular file that can be
// read: 0 with its host name and status, else a DOS code. A link is removed; an unreadable
// file that has no other name is made readable by its owner first.
int ScratchFileStatus(std::string_view dos_name, std::string& host, struct stat& st);

// The file being examined is kept open between the examining opens of one found file, so
// that its identification and every image probe cost one host open and one read. Anything
// that may change files forgets it.
void ForgetExaminedFile();

}  // namespace tenvo

#endif  // TENVO_DOS_DOS_INTERNAL_H_
