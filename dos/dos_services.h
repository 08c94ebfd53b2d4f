// The DOS services the program relies on: directory search, attributes, erase, current
// drive and directory, environment, running a child program, packed dates, arguments, and
// the handle-based file input and output beneath text and byte files.
//
// This is the only layer that touches the host. Everything above it speaks DOS paths
// (drive letter, "\" separators, upper-case names) and DOS error codes. The POSIX
// implementation maps drive C: onto the host root and looks names up without regard to
// ASCII letter case.
#ifndef TENVO_DOS_DOS_SERVICES_H_
#define TENVO_DOS_DOS_SERVICES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_string.h"

namespace tenvo {

// DOS error codes as the services report them.
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosNoMoreFiles = 18;
constexpr int kDosDiskFull = 101;
constexpr int kDosWriteProtected = 150;
constexpr int kDosGeneralFailure = 162;

// File attribute bits.
constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrVolumeLabel = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrArchive = 0x20;

// Owned by the search; callers leave it alone between FindFirstEntry and FindNextEntry.
struct SearchState {
  void* directory = nullptr;  // the open host directory stream
  Str255 name_pattern;        // last component's name part (before its last dot)
  Str255 ext_pattern;         // last component's extension part (after its last dot)
  std::uint8_t mask = 0;
  Str255 dos_directory;        // the pattern's directory part, as given
  std::string host_directory;  // the same directory on the host
  // When the last component names an entry and the search takes such a name literally: that
  // entry's host name, the search's one match; empty for a search by the patterns.
  std::string literal_name;
};

// One match of the directory search. The name is the host name with a-z upper-cased; a name
// that is not in 8.3 form is kept whole. The size is the host size, also at 2 GiB and more.
// The host name is the same name as the host spells it, for a listing that shows names that
// way (on POSIX its UTF-8, which a listing for a UTF-8 system keeps); file operations take the
// DOS name, which the search has already tied to this entry.
struct FileEntry {
  SearchState search;
  std::uint8_t attributes = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::int64_t size = 0;
  Str255 name;
  Str255 host_name;
  std::size_t host_name_width = 0;  // the host name's characters, which may be several bytes
};

struct DateTimeParts {
  std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Outcome of the last search, attribute or run service: 0 on success, else a DOS error code.
int DosErrorCode();

// The order in which the directory search returns the files of one directory: by their names
// as the listing shows them (without regard to letter case, then by the host's bytes), the
// same on every host; or as the host's directory hands them out.
enum class SearchOrder { kName, kDirectory };
void SetSearchOrder(SearchOrder order);

// How the search reads the last component of its pattern.
enum class SearchNames {
  kPattern,  // "*" and "?" are wildcards by DOS rules
  // A last component that names an existing entry (looked up as a path's components are:
  // the spelling given first, then without regard to letter case) is that entry alone,
  // whatever characters its name holds; only one that names nothing is a pattern.
  kLiteralFirst,
};
// Directory search. The pattern is a DOS path whose directory part holds up to 255
// characters; its last component is a pattern or a name, as NAMES says. Mask kAttrArchive
// returns ordinary files only.
void FindFirstEntry(std::string_view pattern, std::uint8_t mask, FileEntry& entry,
                    SearchNames names = SearchNames::kPattern);
void FindNextEntry(FileEntry& entry);

// Attributes of a name (0 and a non-zero DosErrorCode when no entry has that exact name).
std::uint8_t GetAttributes(const Str255& name);
// Only the read-only bit has a host meaning: clear gives the owner write permission. Links
// are never followed.
void SetAttributes(const Str255& name, std::uint8_t attributes);
// Erases a file; a failure latches the pending I/O error (never for a scratch name).
void EraseFile(const Str255& name);

// Current drive (0 is A:) and a drive's current directory without drive and leading "\"
// (drive 0 is the current drive, 1 is A:). False for an invalid drive.
int CurrentDrive();
bool GetCurrentDirectory(int drive, Str255& directory);

// The value of the environment entry whose name equals the given name upper-cased.
Str255 GetEnvValue(std::string_view name);

// The command interpreter: COMSPEC when set and not empty, otherwise the system shell.
Str255 CommandInterpreter();
// Whether that interpreter is the system's own: COMSPEC unset or empty, or on Windows (where
// it is always set) naming the system's cmd.exe. Only then may a command of plain words be
// started without it (RunProgramWords): an interpreter the sysop chose runs every line.
bool InterpreterIsTheSystems();
// A DOS path in the form the command interpreter needs inside a command line, quoted so that
// no character of it can change what the line does. The file itself is handed over, held open
// until the next child program has run: the path is a link to it under its own name, in a
// private folder beside the scratch folder (on POSIX a link to "/dev/fd/N", the descriptor the
// child inherits), so that no extractor can read another file in its place; on POSIX a name
// holding a character that extractors read as a pattern or a separator ("*", "?", "[", "]",
// "\") is "/dev/fd/N" itself. RunProgramWords hands the file over alike. The quoted path can
// be longer than the path (every quote in it takes several characters), so it is a host text,
// not a ShortString.
std::string QuotedHostPath(const Str255& dos_path);

// How a child program's run ended.
enum class ChildEnd {
  kNotStarted,    // it could not be started (DosErrorCode says why)
  kFinished,      // it ended by itself
  kStopped,       // it was still running at its time limit and was stopped
  kOverBound,     // it left more in the scratch folder than one extraction may, and was stopped
  kFileTooLarge,  // it was ended as a file it wrote reached kChildFileSizeLimit
  kSignalled,     // another signal ended it (EndingSignal says which)
};
// The signal behind the last kSignalled, for the sysop ("signal 9 (SIGKILL)"); empty after
// any other end.
Str255 EndingSignal();

// Every child program runs in a session and process group of its own, with no controlling
// terminal, standard input and output on the null device and the program's standard error; it
// may write no file larger than kChildFileSizeLimit and is stopped, its whole process group,
// once it has run for the time limit (in seconds). Nothing it started outlives it. A break
// while it runs is passed on to its whole group, and is handled once no process of the group
// is left. The child runs with the signal handling in force before the program started.
constexpr std::int64_t kChildFileSizeLimit = std::int64_t{64} * 1024 * 1024;

// Runs INTERPRETER -c LINE and waits for it. The line is a host text: a command, a full path
// of up to 255 characters quoted and a member name do not fit a ShortString, and a cut line
// would lose its end.
ChildEnd RunProgram(const Str255& interpreter, std::string_view line, int time_limit_seconds);
// Starts the program that the first of the blank-separated words names, found on the search
// path as the interpreter would find it, with the words, the host path of FILE and LAST as its
// arguments, and waits for it: what the interpreter would run for the words, the quoted path
// and LAST, without the interpreter's own start. Words that the interpreter would read as its
// own (a keyword, a built-in command, an assignment) go through it instead.
ChildEnd RunProgramWords(const Str255& words, const Str255& file, const Str255& last,
                         int time_limit_seconds);

DateTimeParts UnpackDateTime(std::uint32_t packed);

// Why the host has no DOS path for an argument (a Windows UNC path, "\\server\share"), as
// a sentence for the sysop; empty when it has one.
Str255 UnsupportedPathReason(const Str255& argument);

// The words of --help that follow the host's conventions: the folder of its example, and the
// lines on how the host's shell wants a wildcard specification written.
struct HostHelpTexts {
  std::string_view example_folder;
  std::string_view wildcard_lines[2];
  std::string_view help_option;  // the host's own way of asking for help, empty when none
};
const HostHelpTexts& HelpTextsOfHost();
// True for an argument that asks for help the host's own way ("/?" on Windows; POSIX has
// none, "/?" is a file there).
bool AsksForHostHelp(const Str255& argument);

// Command-line arguments; argument 0 is the running executable's full path in DOS form.
void SetArguments(int argc, char** argv);
int ArgumentCount();
Str255 ArgumentText(int n);
// The length of argument n as given, which may be more than ArgumentText holds.
std::size_t ArgumentLength(int n);
// Argument n whole, in DOS form.
std::string ArgumentWhole(int n);

// How many characters a name from the host has as the listing and the console show it, after
// its conversion to the listing's code page: the measure of the 255-character limits. (On
// POSIX a UTF-8 sequence is one character; on Windows names already are single bytes of the
// OEM code page.)
std::size_t ShownLength(std::string_view host_name);

// The run's private scratch folder: a new directory, readable by the user alone, under TMPDIR
// (/tmp when unset; on Windows the user's temp folder). Once it is made, every child program
// runs in it and the scratch names are its entries; before, they are those of the current
// directory. Returns the reason, naming the folder and the host's error, when it cannot be
// made; empty on success. On POSIX the folder is known by a handle from then on, never by its
// name, so no rename or link under TMPDIR can make the run remove, read or write anything
// outside it. Refused: a TMPDIR that other accounts may write and that has no sticky bit, and
// one so long that a DOS name in the scratch folder would make a path longer than the host
// takes (the reason then comes first, so that no cut of it loses what it says).
Str255 MakeScratchFolder();
// Where the scratch folder is made, for the sysop: "TMPDIR /path", or the folder used when
// TMPDIR is unset, so named.
std::string ScratchBaseForMessage();
// Whether a file of SIZE bytes fits on the scratch folder's file system now, as the host
// reports it for this process (its blocks, and an inode where the host counts them); true
// when there is no folder or the host does not say. Zero bytes asks for an inode alone.
bool ScratchRoomFor(std::int64_t size);
// What is free there for this process, as a phrase for the sysop ("0 bytes free", "no inode
// free").
std::string ScratchFreeText();
// Removes every entry of the folder, whatever its name and kind: what an extractor matched by
// its own rules of letter case goes too.
void EmptyScratchFolder();
// Removes the folder and everything in it; the scratch names are then those of the current
// directory again. Safe to call at any end of the run.
void RemoveScratchFolder();
// What one extraction may leave in the folder, in total: beyond either bound the child's whole
// process group is stopped and the extraction counts as failed.
constexpr std::size_t kScratchEntryLimit = 10000;
constexpr std::int64_t kScratchByteLimit = std::int64_t{64} * 1024 * 1024;

// Declares a bare name (no drive, no "\") as a scratch file of the scratch folder: it is
// looked up without regard to case, and erasing it erases every entry of that name in any case
// and of any kind (a directory with what it holds), never following a link and never stopping
// the run. An entry that is a link or anything but a regular file is never read, followed or
// changed (a link is removed) and counts as absent; an unreadable one is made readable by its
// owner when it has no other name, and otherwise counts as absent. Setting its attributes
// never changes a file that has another name.
void DeclareScratchName(std::string_view name);
// Removes every entry of a scratch name from the scratch folder, as erasing it does; true
// when none is left.
bool RemoveScratchEntries(std::string_view name);
// Moves the plain file an extractor left at STORED_PATH ("/" or "\\" between folders) inside
// the scratch folder to the scratch name at its top, which must be free; never through a link.
// False, and nothing moved, when there is no such file.
bool LiftScratchMember(std::string_view stored_path, std::string_view scratch_name);

// While held, a file opened for reading only stays open after it is closed, and opening it
// again is served from that same open file and its first bytes, without asking the host
// again; anything that may change files (a search step, a child program, creating, erasing,
// writing) lets it go. The program holds it while it examines one found file, so that
// identifying it and probing it for five image formats costs one open and one read.
void HoldExaminedFiles(bool hold);

// A file's identity on the host (device and inode; volume and file ID on Windows), links
// followed: two names of one file, however spelt or reached, have the same identity.
struct FileIdentity {
  bool known = false;
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity& other) const {
    return known && other.known && volume == other.volume && index == other.index;
  }
};
FileIdentity IdentifyFile(const Str255& name);

// Handle-based file input and output. Each returns 0 or a DOS error code. Names are DOS
// paths of up to 255 characters.
enum class OpenAccess { kRead, kWrite, kReadWrite };
int DosCreate(const Str255& name, int& handle);
int DosOpen(const Str255& name, OpenAccess access, int& handle);
int DosClose(int handle);
int DosRead(int handle, void* buffer, std::size_t count, std::size_t& delivered);
int DosWrite(int handle, const void* buffer, std::size_t count);
int DosSeek(int handle, std::int64_t position);
int DosFileSize(int handle, std::int64_t& size);
// Cuts the file at the current position.
int DosTruncate(int handle);
// Commits what was written to the handle to the disk itself, as DOS's commit-file service does.
int DosCommit(int handle);

// Standard output. A failed console write is dropped: it never stops the run. The report is
// text in the listing's code page; on a terminal that shows another character set (UTF-8 on
// POSIX, any code page on a Windows console) it is shown as DOS showed it: converted, so the
// box line reads as a line and no byte can form a control sequence there. Written to a file
// or a pipe, or to a terminal of the C locale, every byte goes out as it is.
void ConsoleWrite(const char* bytes, std::size_t count);
// Whether the console text that follows is the host's own (a path as the host spells it, the
// help that names one) rather than the report: that text is never converted.
void ConsoleTextIsHosts(bool hosts);
// The sysop's channel, standard error: one line, its line end added. A failed write is
// dropped like a console write.
void SysopWrite(std::string_view line);
// The host path of a DOS path, for a message to the sysop: absolute, links resolved where
// the entry exists, so that the sysop sees the file to edit.
std::string HostPathForMessage(const Str255& dos_path);
// The same for a DOS path of any length, one too long for the program's texts included.
std::string WholePathForMessage(std::string_view dos_path);
// The host path of the entry the search has just found, for a message to the sysop: its
// folder's path resolved, and its name as the host spells it.
std::string FoundPathForMessage(const FileEntry& entry);

// A user break (Ctrl-C, SIGTERM) is noticed at the next service call, which then calls the
// handler (it does not return). While a child program runs, the break waits for its end.
void SetBreakHandler(void (*handler)());
void InstallBreakSignals();
// What the latest break was, for the sysop: the signal ("SIGTERM", "SIGHUP") or, on Windows,
// the console's event ("Ctrl-C", "Ctrl-Break").
Str255 BreakName();
void PollBreak();

// Ends the process with the exit code; nothing runs after it.
[[noreturn]] void DosTerminate(int code);

}  // namespace tenvo

#endif  // TENVO_DOS_DOS_SERVICES_H_
