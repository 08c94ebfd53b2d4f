// Mapping of DOS paths onto POSIX host paths, inside the DOS services only.
//
// Drive C: is the host root. Each component is looked up among the entries of its directory
// without regard to ASCII letter case, an exact-case match first; a component with no such
// entry keeps its text as given. The likely spellings are tried first and the names of
// one directory are remembered while it is unchanged, so a lookup costs the same in a
// directory of ten entries as in one of a hundred thousand.
#ifndef TENVO_DOS_HOST_PATHS_H_
#define TENVO_DOS_HOST_PATHS_H_

#include <string>
#include <string_view>
#include <vector>

#include "dos/ascii_case.h"

namespace tenvo::host {

// Resolves a DOS path (up to 255 characters, taken whole) to a host path. Each component is
// tried in the spelling given first, so a path typed by the user finds the entry it names. Returns
// 0, or the DOS error code 3 for a drive other than C:. A relative path stays relative to the
// working directory.
int ToHostPath(std::string_view dos_path, std::string& host_path);

// Every entry of the host directory whose name equals the DOS name without regard to ASCII
// letter case, exact-case match first.
std::vector<std::string> CaseVariants(const std::string& host_dir, std::string_view dos_name);

// The host name of a bare name in the host directory: false when no entry has that name in
// any case. A remembered table of the directory as it is now answers without a lookup.
bool FindInDirectory(const std::string& host_dir, std::string_view dos_name,
                     std::string& host_name);

// The search just found this entry; the next resolution of its DOS path in upper case, the
// form the program gives a found file, needs no lookup.
void NoteFound(std::string_view dos_path, const std::string& host_path);
// True when the DOS path is that of the entry the search found last.
bool IsLastFound(std::string_view dos_path);
// The host path of that entry; empty when there is none (or it was removed since).
std::string LastFoundHostPath();
// The program itself created or removed the entry, so a remembered table stays valid.
void NoteCreated(const std::string& host_path);
void NoteRemoved(const std::string& host_path);
// A child program may have changed any directory, and a directory's modification time moves
// only with the clock's coarse tick, so a change made within the tick of the last look is not
// seen in it: after a child program, what is remembered of directories is read anew.
void ForgetRememberedDirectories();

// Host name to DOS form at the boundary: every "/" becomes "\"; an absolute path gets "C:".
std::string ToDosForm(std::string_view host_path);

using tenvo::AsciiLower;
using tenvo::AsciiUpper;
using tenvo::FoldCase;

}  // namespace tenvo::host

#endif  // TENVO_DOS_HOST_PATHS_H_
