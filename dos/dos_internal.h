// Pieces of the DOS services that every host shares, and what the shared pieces ask of the
// host; nothing above the DOS services includes this.
#ifndef TENVO_DOS_DOS_INTERNAL_H_
#define TENVO_DOS_DOS_INTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_string.h"

namespace tenvo {

// The error latch behind DosErrorCode.
void SetDosError(int code);
// The latch behind EndingSignal.
void SetEndingSignal(const Str255& text);

// The argument store behind ArgumentCount and ArgumentText: argument 0 first, all in DOS form.
void StoreArguments(std::vector<std::string> dos_forms);

// True for a name with neither drive nor "\": a scratch file of the current directory.
bool IsBareName(std::string_view dos_path);
bool IsScratchName(std::string_view dos_name);

// A child's standard error as the sysop is shown it: cut into its lines (at LF, or CR LF), each
// written to the sysop's channel as "tenvo: SUBJECT: PROGRAM: TEXT", where SUBJECT is the host
// path of the file the child was handed and PROGRAM the file name of the program. HANDED, the
// path by which the file was handed, is written as SUBJECT wherever the text names it, before
// the text is cut, so that a line end in the name cuts nothing. A CR that is not just before
// an LF is a "_", as every control byte is on that channel; blank lines are left out, and a
// line longer than kMostLineBytes is cut into several. A CR at the end of a chunk, and what
// may be the start of HANDED, wait for the next chunk; what is left without a line end is
// written at Finish, or when the lines go.
class ChildErrorLines {
 public:
  static constexpr std::size_t kMostLineBytes = 4096;
  ChildErrorLines(std::string subject, std::string handed, std::string program);
  ~ChildErrorLines();
  ChildErrorLines(const ChildErrorLines&) = delete;
  ChildErrorLines& operator=(const ChildErrorLines&) = delete;
  void Take(std::string_view chunk);
  void Finish();

 private:
  void Replace(bool at_end);
  void Cut(std::string_view text);
  void Emit();
  std::string subject_;
  std::string shown_subject_;
  std::string handed_;
  std::string program_;
  std::string raw_;   // what came and has not been cut into lines yet
  std::string line_;  // the line being cut
  bool held_cr_ = false;
};

// The file being examined is kept open between the examining opens of one found file, so
// that its identification and every image probe cost one host open and one read. Anything
// that may change files forgets it.
void ForgetExaminedFile();
// True while the program examines one found file.
bool ExaminedFilesHeld();
// A found file that cannot be opened for examining: one warning per file.
void WarnUnreadable(const std::string& host_path, std::string_view reason);
// A child program that cannot be started (not found, not runnable): one warning per
// program, however often it is tried.
void WarnProgramNotStarted(std::string_view program, std::string_view reason);

// A host file open for reading: a descriptor, or a handle's value.
using HostFile = std::intptr_t;
constexpr HostFile kNoHostFile = -1;

// What the examined-file cache asks of the host. HostReadAt reads until count bytes came or
// the file ended.
int HostReadAt(HostFile file, char* out, std::size_t count, std::int64_t position,
               std::size_t& delivered);
void HostCloseFile(HostFile file);
int HostFileSize(HostFile file, std::int64_t& size);

// The examined-file cache, keyed by the host path. An open for reading asks IsExamined; if
// not, and the examined file is not busy, it forgets it, opens the host file and begins it
// (a busy one leaves the new open a plain host handle); then a reader handle is opened.
bool IsExamined(const std::string& host);
bool ExaminedFileBusy();
void BeginExamined(HostFile file, const std::string& host, std::int64_t size_at_open);
int OpenReader(int& handle);
bool IsReaderHandle(int handle);
int CloseReader(int handle);
int ReadReader(int handle, char* out, std::size_t count, std::size_t& delivered);
int SeekReader(int handle, std::int64_t position);
int ReaderFileSize(int handle, std::int64_t& size);
int WriteReader(int handle);

}  // namespace tenvo

#endif  // TENVO_DOS_DOS_INTERNAL_H_
