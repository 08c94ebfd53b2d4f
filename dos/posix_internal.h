// Pieces the POSIX files of the DOS services share.
#ifndef TENVO_DOS_POSIX_INTERNAL_H_
#define TENVO_DOS_POSIX_INTERNAL_H_

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "base/short_string.h"

namespace tenvo {

// Host failure (errno) onto a DOS code; the path tells "no such file" from "no such path".
int DosCodeOf(int err, const std::string& host_path);
// The host path for a message: absolute, links resolved where the entry exists.
std::string ResolvedHostPath(const std::string& host);
// Notes a host failure (errno) of a path for the sysop's channel.
void NoteHostError(int err, const std::string& host_path);
// Resolves a DOS name for a file operation; fails for other drives and for wildcards.
int ResolveName(const Str255& name, std::string& host);
// The entry of a scratch name in the current directory, when it is a regular file that can be
// read: 0 with its host name and status, else a DOS code. A link is removed; an unreadable
// file that has no other name is made readable by its owner first.
int ScratchFileStatus(std::string_view dos_name, std::string& host, struct stat& st);
// The scratch folder's host path ("." before it is made), and a name of it as a host path.
const std::string& ScratchFolder();
std::string InScratchFolder(const std::string& name);
// True when the folder holds more than one extraction may leave (kScratchEntryLimit entries,
// kScratchByteLimit bytes) or a tree deeper than any description needs.
bool ScratchFolderOverBound();
// A link named NAME to TARGET for the next child program, in a folder of the run's own beside
// the scratch folder (never in it, where the child works): its host path, or empty when there
// is no scratch folder or the link cannot be made.
std::string LinkForChild(const std::string& name, const std::string& target);
// Removes that link.
void RemoveLinkForChild();
// True while a user break waits to be handled.
bool BreakPending();
// Names the host file behind a descriptor open for writing, for the sysop's lines.
void NoteWriter(int fd, const std::string& host);
// True for the descriptor of the fresh listing that has no name yet: closing it is no loss.
bool IsUnnamedFresh(int fd);
// A name for a file of the run's own that nobody can guess: ".tenvo-" and random hex digits.
// The dot keeps it out of every directory search.
std::string UnguessableName();

}  // namespace tenvo

#endif  // TENVO_DOS_POSIX_INTERNAL_H_
