// Pieces the Windows files of the DOS services share. Host types stay out of this header:
// <windows.h> is included by the *_win32.cc files alone.
#ifndef TENVO_DOS_WIN32_INTERNAL_H_
#define TENVO_DOS_WIN32_INTERNAL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_string.h"
#include "dos/dos_services.h"

namespace tenvo::win {

// Text in the console's OEM code page to UTF-16 and back; a character the code page cannot
// show becomes "_".
std::wstring OemToWide(std::string_view text);
std::string WideToOem(std::wstring_view text);
// UTF-16 to UTF-8, for keys that must tell every name apart.
std::string WideToUtf8(std::wstring_view text);

// Resolves a DOS path (up to 255 characters) to a host path: "/" is "\", and the entry the
// search found last keeps its own UTF-16 name. Returns 0, or 3 for a UNC path or a path with
// an empty component.
int ToHostPath(std::string_view dos_path, std::wstring& host_path);
// The search just found this entry; the next resolution of its DOS path gives its host name.
void NoteFound(std::string_view dos_path, const std::wstring& host_path);
// The found entry's host name is forgotten only when that very file is erased: removing a
// scratch name or running a child leaves it, so the found file is opened by its own UTF-16
// name throughout its processing, even when the code page cannot show that name.
void ForgetFoundIf(const std::wstring& host_path);
// Forgets it whatever it is, for an operation that renames files at the end of the run.
void ForgetFound();
// The host path of the entry the search found last; empty when there is none.
std::wstring FoundHostPath();

// Notes a failed host operation on the path (GetLastError's code) for the sysop's channel,
// with the host's own text (FormatMessageW).
void NoteHostError(const std::wstring& host_path, unsigned long error);
// The host's own text for an error, without its line end and final full stop; and a path made
// absolute, both in the OEM code page, for the sysop.
std::string HostErrorText(unsigned long error);
std::string FullHostPath(const std::wstring& host_path);
// A Windows error (GetLastError) onto a DOS code.
int DosCodeOf(unsigned long error);
// Resolves a DOS name for a file operation; fails for wildcards, which name no single file.
int ResolveName(const Str255& name, std::wstring& host);

// Removes an entry of any kind under a scratch name: a directory with what it holds, a
// read-only file, a link or junction itself, never what it points to. False when something
// could not be removed.
bool RemoveScratchEntry(const std::wstring& host);

// The run's scratch folder (empty before it is made), and a name of it as a host path (the
// name alone, in the current directory, before).
const std::wstring& ScratchFolder();
std::wstring InScratchFolder(const std::wstring& name);
// True when the folder holds more than one extraction may leave.
bool ScratchFolderOverBound();
// A hard link named NAME to the file TARGET for the next child program, in a folder of the
// run's own beside the scratch folder (never in it, where the child works and which cmd.exe
// searches for programs first): its host path, or empty when there is no scratch folder or
// the link cannot be made (another volume, a file system without hard links).
std::wstring LinkForChild(const std::wstring& name, const std::wstring& target);
// Removes that link; one that another program's open file keeps is tried again after each
// later child, and at the end of the run.
void RemoveLinkForChild();

// The folders a run makes under the temp folder are held open for the run, by a handle that
// shares no deletion: a later run that can open one for deletion knows its run has ended.
// False when the folder cannot be held (another run is removing it as a leftover).
bool HoldRunFolder(const std::wstring& folder);
// Lets the folder go, before the run removes it.
void ReleaseRunFolder(const std::wstring& folder);
// Names of a folder's entries, "." and ".." left out, at most one more than one extraction
// may leave (kScratchEntryLimit), so that a caller can tell a folder over that bound.
std::vector<std::wstring> FolderEntries(const std::wstring& folder);
// Removes from BASE the folders "tenvo.XXXXXX" of runs that have ended: held by no run, and
// unchanged for some minutes, for a run of an earlier version, which holds none.
void RemoveLeftoversOfEndedRuns(const std::wstring& base);
// Takes a host file handle (a HANDLE's value) into the table of DOS handles; 0 or 4 when
// the table is full, which closes it.
int AdoptHandle(void* host, int& handle);
// A name for a file of the run's own that nobody can guess: "~tenvo-", random hex digits and
// ".tmp". The file is made hidden, which keeps it out of every directory search.
std::wstring UnguessableName();
// The identity (volume and file ID) of an open handle, and of the file a path leads to.
FileIdentity IdentityOfHandle(void* host);
FileIdentity IdentityOfPath(const std::wstring& host);

// Whether COMSPEC is unset, empty or the system's own cmd.exe.
bool SystemInterpreterInForce();
// The program that cmd.exe would run for a command's first word, when that is an .exe found
// in a full folder of PATH (never the current directory): true and its full path then. False
// for a path, a word cmd.exe reads as its own, a name whose first match is a script, and a
// name found nowhere: those go to cmd.exe.
bool FindProgramToStart(std::string_view word, std::wstring& program);

}  // namespace tenvo::win

#endif  // TENVO_DOS_WIN32_INTERNAL_H_
